#pragma once
// Prepared pages: what a report looks like once laid out, as positioned drawing items in report
// pixels. One painter routine draws them on the preview, the printer and the PDF writer, so all
// three show the same page.
#include "platform/report/rpcore.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

struct PageItem {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    // Text: the box that clips the line (when clip is set); Rect and Image: the area; Line:
    // from rect.topLeft() to rect.bottomRight().
    QRectF rect;
    // Text: one line starting at origin (its baseline), in font.
    QString text;
    QPointF origin;
    ReportFont font;
    bool clip = false;
    // Line and Rect: the pen (no pen when width is 0) and the fill (none when invalid).
    ReportPen pen;
    QColor fill;
    QImage image;
};

struct PreparedPage {
    QSizeF size{794, 1123}; // report pixels
    QList<PageItem> items;
    int pageNumber = 1;     // within its numbering (a chained report may restart it)
    int lastPageNumber = 1; // the last page number of that numbering

    // All text items' texts, in drawing order (for tests and searches).
    QStringList texts() const;
};

// Draws a page on a painter whose device maps report pixels by its own resolution: the page's
// top-left corner is the device's origin.
void renderReportPage(QPainter& painter, const PreparedPage& page);

// The page drawn on an image at the given resolution, white background.
QImage renderReportPageImage(const PreparedPage& page, double dpi);
