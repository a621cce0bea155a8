#pragma once
// What a screen declares about a grid: its columns, its footer summaries and the hooks through
// which it formats values and colours rows. Columns name dataset fields; the model given to the
// grid carries each field's name as its horizontal header text and each value in Qt::EditRole.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Turns a value into the text the grid shows, under a display mask such as "#,##0.00" or
// "dd/mm/yyyy" (the mask may be empty). Null values never reach it: they show as empty text.
using GridFormatter = std::function<QString(const QVariant& value, const QString& format)>;

// One value of a column that shows a fixed text and picture per value (the status columns).
struct GridValueItem {
    QVariant value;
    QString text;
    QIcon icon;
    // What a picture shown without text stands for: the exports write it in the picture's place.
    QString description = QString();
};

struct GridColumn {
    QString field;
    QString caption;
    bool visible = true;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    QString format;             // display mask handed to the formatter
    QColor foreground;          // text colour of the column's cells, when valid
    QColor background;          // background of the column's cells, when valid
    QList<GridValueItem> items; // when not empty, the value picks the text and the icon
};

enum class GridSummaryKind { Count, Sum };

// A footer summary: computed over every row of the field `field`, shown under the column of
// `column` (the same field when empty).
struct GridSummary {
    QString field;
    GridSummaryKind kind = GridSummaryKind::Sum;
    QString format;
    QString column;
};

// Colours a row; invalid colours leave the column's own style.
struct GridRowStyle {
    QColor foreground;
    QColor background;
};

// Called with the model row being drawn; fills in the row's colours.
using GridRowStyleHook = std::function<void(int row, GridRowStyle& style)>;
