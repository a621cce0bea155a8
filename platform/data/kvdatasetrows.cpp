/*
 * Copies a dataset's rows out as QVariant lists, reorders a row from another dataset by field
 * name, and installs rows as a dataset's content without running its query. SetRows and
 * GiveRowsBack both check the dataset with checkRowsCanChange and hand an OpenResult to
 * DataSetWire::install. That result carries the fields' current origins, so installing keeps them.
 * TakeRows moves the records out while closing, for GiveRowsBack to put back.
 */
#include "platform/data/kvdatasetrows.h"

#include "platform/data/kvdatasetwire.h"

std::vector<QVariantList> RowsOf(const RemoteDataSet& ds) {
    std::vector<QVariantList> rows;
    rows.reserve(size_t(ds.recordCount()));
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVariantList values;
        values.reserve(ds.fieldCount());
        for (int f = 0; f < ds.fieldCount(); ++f)
            values.append(ds.valueAt(r, f));
        rows.push_back(std::move(values));
    }
    return rows;
}

QVariantList RowAs(const RemoteDataSet& from, int row, const RemoteDataSet& to) {
    QVariantList values;
    values.reserve(to.fieldCount());
    for (int f = 0; f < to.fieldCount(); ++f) {
        // Fields match by name: from holding B and to holding B, C gives [from's B, NULL].
        const Field* source = from.findField(to.field(f).fieldName());
        values.append(source ? from.valueAt(row, source->index()) : QVariant());
    }
    return values;
}

namespace {

// Rows may be replaced only in browse state, with nothing pending, on declared fields.
void checkRowsCanChange(const RemoteDataSet& ds) {
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        throw EDatabase(QStringLiteral("%1 está em edição").arg(ds.name()));
    if (ds.active() && ds.pendingChanges() > 0)
        throw EDatabase(
            QStringLiteral("%1 tem alterações não gravadas; grave-as antes de trocar as linhas")
                .arg(ds.name()));
    if (ds.fieldCount() == 0)
        throw EDatabase(QStringLiteral("%1 não declara campos").arg(ds.name()));
}

// An open's result that keeps the origins the dataset's fields have now.
RemoteDataSet::OpenResult withCurrentOrigins(const RemoteDataSet& ds) {
    RemoteDataSet::OpenResult result;
    for (int f = 0; f < ds.fieldCount(); ++f) {
        const Field& field = ds.field(f);
        result.origins.push_back({field.originTable(), field.originColumn(), field.serverKey()});
    }
    return result;
}

} // namespace

void SetRows(RemoteDataSet& ds, std::vector<QVariantList> rows) {
    checkRowsCanChange(ds);
    RemoteDataSet::OpenResult result = withCurrentOrigins(ds);
    result.rows.reserve(rows.size());
    for (QVariantList& values : rows) {
        RemoteDataSet::Record record;
        // Short rows are padded with NULLs and long ones cut: with three fields, [1, 2] becomes
        // [1, 2, NULL] and [1, 2, 3, 4] becomes [1, 2, 3].
        values.resize(ds.fieldCount());
        record.values = PackedRow(values);
        result.rows.push_back(std::move(record));
    }
    DataSetWire::install(ds, std::move(result));
}

KeptRows TakeRows(RemoteDataSet& ds) {
    // Unlike SetRows, a refusal here throws nothing: it returns a KeptRows with recNo 0 and leaves
    // the dataset untouched.
    if (!ds.active() || ds.state() != DataSetState::Browse || ds.pendingChanges() > 0 ||
        ds.fieldCount() == 0)
        return {};
    // A recNo below 1 becomes 1, so 0 only ever marks rows that were not kept.
    KeptRows kept{withCurrentOrigins(ds), qMax(1, ds.recNo())};
    kept.rows.rows = DataSetWire::takeRecords(ds);
    return kept;
}

void GiveRowsBack(RemoteDataSet& ds, KeptRows kept) {
    if (kept.recNo == 0)
        return;
    checkRowsCanChange(ds);
    DataSetWire::install(ds, std::move(kept.rows));
    // install leaves the dataset on its first record, so only a later record needs moving to.
    if (kept.recNo > 1)
        ds.setRecNo(kept.recNo);
}
