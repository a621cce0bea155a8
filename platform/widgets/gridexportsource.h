#pragma once
// What every export format writes, read from a grid in the order the screen shows it.
#include "platform/widgets/gridtypes.h"

#include <QList>
#include <QString>
#include <QVariant>

class GridView;
class GridLevel;

struct ExportColumn {
    int index = 0; // declared column of its level
    QString field;
    QString caption;
    Qt::Alignment alignment;
    int width = 0;           // pixels on screen
    QString format;          // the display mask of its values
    bool fixedTexts = false; // shows a fixed text (and picture) per value, not the value
};

// A value as the grid shows it: under this display mask.
struct ExportValue {
    QVariant value;
    QString mask;
};

class GridExportSource {
public:
    explicit GridExportSource(const GridView& grid);

    const QList<ExportColumn>& columns() const { return columns_; }
    const QList<ExportColumn>& detailColumns() const { return detailColumns_; }
    int rowCount() const;
    QString text(int row, int column) const; // column: position in columns()
    // The value behind a cell; none where the column shows fixed texts.
    ExportValue value(int row, int column) const;

    // Detail rows are written only under master rows that stand open in the grid.
    bool showsDetail(int row) const;
    QList<int> detailRows(int row) const;
    QString detailText(int detailRow, int column) const; // column: position in detailColumns()
    ExportValue detailValue(int detailRow, int column) const;
    QString emptyDetailText() const;

    bool hasFooter() const { return hasFooter_; }
    QString footerText(int column) const;
    // The summary under the column when there is exactly one.
    ExportValue footerValue(int column) const;

private:
    const GridView& grid_;
    const GridLevel& master_;
    const GridLevel& detail_;
    QList<ExportColumn> columns_;
    QList<ExportColumn> detailColumns_;
    bool hasFooter_ = false;
};

// Text safe for XML 1.0 and HTML: control characters other than tab and line ends dropped.
QString exportableText(const QString& text);
