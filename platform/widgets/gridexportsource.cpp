/*
 * Reads a grid for the exporters. The constructor takes the master and detail levels from the
 * grid's tree model and keeps only their visible columns. Every column argument after that is a
 * position in this shorter list, and ExportColumn::index maps it back to the declared column.
 * Texts come from GridLevel::exportText, values are the raw model values with the column's mask,
 * and footer values come from the tree model's summaries.
 */
#include "platform/widgets/gridexportsource.h"

#include "platform/widgets/gridmodel.h"
#include "platform/widgets/gridview.h"

namespace {

// Keeps the declared position i so the level can still be read by it; declared columns A, hidden B
// and C give positions 0 and 1 with indexes 0 and 2.
QList<ExportColumn> visibleColumns(const QList<GridColumn>& declared) {
    QList<ExportColumn> result;
    for (int i = 0; i < declared.size(); ++i) {
        const GridColumn& column = declared[i];
        if (column.visible) {
            result.append({i, column.field, column.caption, column.alignment, column.width,
                           column.format, !column.items.isEmpty()});
        }
    }
    return result;
}

ExportValue valueOf(const GridLevel& level, int row, const ExportColumn& column) {
    // A column with fixed texts shows an item per value rather than the value, so no raw value
    // goes out for it.
    if (column.fixedTexts)
        return {};
    return {level.value(row, column.index), column.format};
}

} // namespace

// columns_ is built from master_, which is declared before it, so the member order matters here.
GridExportSource::GridExportSource(const GridView& grid)
    : grid_(grid), master_(grid.treeModel().master()), detail_(grid.treeModel().detail()),
      columns_(visibleColumns(master_.columns())),
      detailColumns_(grid.hasDetail() ? visibleColumns(detail_.columns()) : QList<ExportColumn>()),
      hasFooter_(!grid.summaries().isEmpty()) {}

int GridExportSource::rowCount() const {
    return master_.rowCount();
}

QString GridExportSource::text(int row, int column) const {
    return master_.exportText(row, columns_[column].index);
}

ExportValue GridExportSource::value(int row, int column) const {
    return valueOf(master_, row, columns_[column]);
}

bool GridExportSource::showsDetail(int row) const {
    return grid_.hasDetail() && grid_.isExpanded(row);
}

QList<int> GridExportSource::detailRows(int row) const {
    return grid_.detailRows(row);
}

QString GridExportSource::detailText(int detailRow, int column) const {
    return detail_.exportText(detailRow, detailColumns_[column].index);
}

ExportValue GridExportSource::detailValue(int detailRow, int column) const {
    return valueOf(detail_, detailRow, detailColumns_[column]);
}

QString GridExportSource::emptyDetailText() const {
    return grid_.emptyText();
}

QString GridExportSource::footerText(int column) const {
    return grid_.footerText(columns_[column].field);
}

ExportValue GridExportSource::footerValue(int column) const {
    const GridTreeModel& tree = grid_.treeModel();
    const QList<int> shown = tree.summariesUnder(columns_[column].index);
    // With no summary under the column, or several, there is no single value to give.
    if (shown.size() != 1)
        return {};
    return {tree.summaryValue(shown[0]), tree.summaries()[shown[0]].format};
}

QString exportableText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
        if (!control && u != 0xFFFE && u != 0xFFFF)
            result.append(c);
    }
    return result;
}
