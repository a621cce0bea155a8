/*
 * Draws prepared pages with a QPainter. renderReportPage turns each item's report-pixel geometry
 * into device units by one factor k, the device's vertical logical resolution over kReportDpi.
 * Text goes to drawText, lines and rectangles to drawShape, and images straight to the painter.
 * renderReportPageImage builds a white image sized to the page at a chosen resolution, records
 * that resolution in the image so the same k comes out again, and renders into it. drawText and
 * drawShape save and restore the painter, so a clip, pen or brush set for one item never reaches
 * the next.
 */
#include "platform/report/rppage.h"

#include "platform/report/rpmetrics.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

// Only Text items are collected; lines, rectangles and images are skipped, and a page without text
// gives an empty list.
QStringList PreparedPage::texts() const {
    QStringList out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text)
            out << item.text;
    return out;
}

namespace {

QPen toQPen(const ReportPen& pen, double k) {
    // A width of zero or less means no outline at all. Otherwise the width scales with k like
    // positions do, and flat caps keep line ends from running past their end points.
    if (pen.width <= 0)
        return Qt::NoPen;
    QPen p(pen.color, pen.width * k, pen.style, Qt::FlatCap, Qt::MiterJoin);
    return p;
}

QRectF scaled(const QRectF& r, double k) {
    // Origin and size scale alike: a 100×50 box at (10,20) with k = 2 becomes 200×100 at (20,40).
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

void drawText(QPainter& p, const PageItem& item, double k) {
    // Empty text draws nothing, so no painter state is saved for it.
    if (item.text.isEmpty())
        return;
    p.save();
    if (item.clip)
        p.setClipRect(scaled(item.rect, k));
    // Points become device pixels by the device's own resolution, the same k as positions.
    p.setFont(ReportMetrics::toQFont(item.font));
    p.setPen(item.font.color);
    // The origin is the baseline, which is how QPainter::drawText with a point places text.
    p.drawText(QPointF(item.origin.x() * k, item.origin.y() * k), item.text);
    p.restore();
}

void drawShape(QPainter& p, const PageItem& item, double k) {
    p.save();
    p.setPen(toQPen(item.pen, k));
    if (item.kind == PageItem::Kind::Line) {
        // A Line runs between the rect's two corners, so a rect of zero height gives a horizontal
        // line.
        p.drawLine(item.rect.topLeft() * k, item.rect.bottomRight() * k);
    } else {
        // An invalid fill colour draws the rectangle as an outline only.
        p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        p.drawRect(scaled(item.rect, k));
    }
    p.restore();
}

} // namespace

void renderReportPage(QPainter& painter, const PreparedPage& page) {
    // Only the vertical resolution is read, and it scales both axes; a device at twice kReportDpi
    // doubles every coordinate.
    const double k = painter.device()->logicalDpiY() / kReportDpi;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            drawText(painter, item, k);
            break;
        case PageItem::Kind::Line:
        case PageItem::Kind::Rect:
            drawShape(painter, item, k);
            break;
        case PageItem::Kind::Image:
            painter.drawImage(scaled(item.rect, k), item.image);
            break;
        }
    }
}

QImage renderReportPageImage(const PreparedPage& page, double dpi) {
    const double k = dpi / kReportDpi;
    // Each side is rounded to whole pixels and kept at least 1, so a zero page size still gives a
    // valid image.
    QImage image(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
                 QImage::Format_RGB32);
    // Storing the resolution in the image lets renderReportPage derive the same k from
    // logicalDpiY.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The image is filled white first because a new QImage's pixels are not initialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderReportPage(painter, page);
    return image;
}
