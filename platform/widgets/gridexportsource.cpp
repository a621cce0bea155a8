#include "platform/widgets/gridexportsource.h"

#include "platform/widgets/gridmodel.h"
#include "platform/widgets/gridview.h"

namespace {

QList<ExportColumn> visibleColumns(const QList<GridColumn>& declared) {
    QList<ExportColumn> result;
    for (int i = 0; i < declared.size(); ++i) {
        const GridColumn& column = declared[i];
        if (column.visible)
            result.append({i, column.field, column.caption, column.alignment, column.width});
    }
    return result;
}

} // namespace

GridExportSource::GridExportSource(const GridView& grid)
    : grid_(grid), master_(grid.treeModel().master()), detail_(grid.treeModel().detail()),
      columns_(visibleColumns(master_.columns())),
      detailColumns_(grid.hasDetail() ? visibleColumns(detail_.columns()) : QList<ExportColumn>()),
      hasFooter_(!grid.summaries().isEmpty()) {}

int GridExportSource::rowCount() const {
    return master_.rowCount();
}

QString GridExportSource::text(int row, int column) const {
    return master_.displayText(row, columns_[column].index);
}

bool GridExportSource::showsDetail(int row) const {
    return grid_.hasDetail() && grid_.isExpanded(row);
}

QList<int> GridExportSource::detailRows(int row) const {
    return grid_.detailRows(row);
}

QString GridExportSource::detailText(int detailRow, int column) const {
    return detail_.displayText(detailRow, detailColumns_[column].index);
}

QString GridExportSource::emptyDetailText() const {
    return grid_.emptyText();
}

QString GridExportSource::footerText(int column) const {
    return grid_.footerText(columns_[column].field);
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
