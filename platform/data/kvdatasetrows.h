#pragma once
// Rows given to a dataset without running its query: the rows an open dataset holds, and rows
// fetched apart (by a DetachedOpen of a dataset declared alike, say) made its content, as
// rows the server has. Lets a dataset on screen grow by rows fetched in the background:
//
//   std::vector<QVariantList> rows = RowsOf(ds);
//   for (int r = 0; r < fetched.recordCount(); ++r)
//       rows.push_back(RowAs(fetched, r, ds));
//   SetRows(ds, std::move(rows));
#include "platform/data/kvremotedataset.h"

#include <vector>

// The values of every record of a dataset, in field order.
std::vector<QVariantList> RowsOf(const RemoteDataSet& ds);

// The values of one record of `from` in the field order of `to`: fields are matched by name,
// and a field `from` lacks is NULL.
QVariantList RowAs(const RemoteDataSet& from, int row, const RemoteDataSet& to);

// Makes `rows` (values in field order) the content of a dataset that declares its fields, open
// or closed: it is open in browse state afterwards, on its first record, with no pending change;
// its fields keep the origins of its last open, and its data sources hear of the new rows as
// they do after an open. The open handlers do not run. Raises EDatabase while the dataset is
// being edited or holds pending changes (they would be lost) and when it declares no fields.
void SetRows(RemoteDataSet& ds, std::vector<QVariantList> rows);

// The rows of an open dataset, taken out as they are (nothing copied) while the dataset closes,
// to be given back by GiveRowsBack: a reload that may be given up keeps what the screen showed.
// Nothing is kept of a closed dataset, nor of one being edited or holding pending changes (a
// reload drops those, as closing does); the dataset stays as it is then.
struct KeptRows {
    RemoteDataSet::OpenResult rows;
    int recNo = 0; // 0: the dataset was closed
};
KeptRows TakeRows(RemoteDataSet& ds);

// Makes kept rows the content of their dataset again, on the record it was on; nothing for rows
// of a closed dataset. The open handlers do not run.
void GiveRowsBack(RemoteDataSet& ds, KeptRows kept);
