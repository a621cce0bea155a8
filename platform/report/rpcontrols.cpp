/*
 * Lays out and emits the controls a band prints, as page items in a BandOutput. prepareContent
 * runs first: labels and memos resolve their text into resolved_, apply autoSize, and fit the text
 * when asked. emitItems then writes items from that state, so the two calls must come in that
 * order. Page-number texts are appended with an entry in the deferred list, so their text can be
 * filled in once the page count is known. Calcs register with a section through setSource, and
 * their sum or count lives in the calc until reset. Barcodes turn their text into bars through
 * Code128.
 */
#include "platform/report/rpcontrols.h"

#include "platform/report/rpband.h"
#include "platform/report/rpcode128.h"
#include "platform/report/rpdatasource.h"
#include "platform/report/rpmetrics.h"
#include "platform/report/rpreport.h"

#include <QFile>

namespace {

// Builds one text item. origin is the baseline start: x comes from the horizontal alignment and
// the given width, and y is lineTop plus the font's ascent.
PageItem textItem(const ReportFont& font, const QString& text, const QRectF& box,
                  Qt::Alignment alignment, double lineTop, bool clip, double width) {
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.text = text;
    item.font = font;
    // Clipped at the box's sides only: a box drawn a little shorter than the font's line must
    // not cut the glyphs.
    const double lh = ReportMetrics::lineHeight(font);
    // The rect is stretched up to lineTop and to at least one line tall. A 10 px box holding a
    // font with a 12 px line gets a 12 px rect.
    item.rect = QRectF(box.left(), qMin(box.top(), lineTop), box.width(), qMax(box.height(), lh));
    item.clip = clip;
    double x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    item.origin = QPointF(x, lineTop + ReportMetrics::ascent(font));
    return item;
}

// Measures the text itself, for callers that have not measured it already.
PageItem textItem(const ReportFont& font, const QString& text, const QRectF& box,
                  Qt::Alignment alignment, double lineTop, bool clip) {
    return textItem(font, text, box, alignment, lineTop, clip,
                    ReportMetrics::textWidth(font, text));
}

// Gives the top of a block textHeight tall inside the box. With a box top of 0, a height of 30, a
// 12 px block and AlignVCenter, the result is 9.
double lineTopIn(const QRectF& box, double textHeight, Qt::Alignment alignment) {
    if (alignment & Qt::AlignBottom)
        return box.bottom() - textHeight;
    if (alignment & Qt::AlignVCenter)
        return box.top() + (box.height() - textHeight) / 2;
    return box.top();
}

QString fieldText(const Report* report, ReportDataSource* source, const QString& field,
                  const QString& format) {
    const QVariant v = source->value(field);
    // A control outside a report falls back to reportFormatter.
    return report ? report->format(v, format) : reportFormatter()(v, format);
}

} // namespace

// ---- ReportControl ----

ReportControl::ReportControl(ReportBand* band, QString name) : name(std::move(name)), band_(band) {}

Report* ReportControl::report() const {
    // With no band there is no report, and callers then format without one.
    return band_ ? band_->report() : nullptr;
}

void ReportControl::bringToFront() {
    if (band_)
        band_->bringToFront(this);
}

// The fill has a zero-width pen and is appended ahead of the control's own items.
void ReportControl::emitBackground(BandOutput& out) const {
    if (!background.isValid())
        return;
    PageItem item;
    item.kind = PageItem::Kind::Rect;
    item.rect = rect;
    item.pen.width = 0;
    item.fill = background;
    out.items << item;
}

// ---- ReportLabel ----

QString ReportLabel::currentText() const {
    // textFunc takes precedence over the data field, and the field over the fixed text.
    if (textFunc)
        return textFunc();
    if (dataSource && !dataField.isEmpty())
        return fieldText(report(), dataSource, dataField, displayFormat);
    return text;
}

void ReportLabel::adjustSize() {
    // Page texts are measured as page 1 of 1, because the real numbers are not known yet.
    const QString t = pageTextFunc ? pageTextFunc(1, 1) : currentText();
    const double width = ReportMetrics::textWidth(font, t);
    // Right alignment keeps the right edge and left alignment keeps the left edge. Centring moves
    // both sides by half the difference: a 100 px box around a 60 px text moves each side in by
    // 20.
    if (alignment & Qt::AlignRight)
        rect.setLeft(rect.right() - width);
    else if (alignment & Qt::AlignHCenter)
        rect.adjust((rect.width() - width) / 2, 0, -(rect.width() - width) / 2, 0);
    else
        rect.setWidth(width);
    rect.setHeight(ReportMetrics::lineHeight(font));
}

double ReportLabel::prepareContent() {
    // A page text stays empty here; the engine writes it later through the deferred entry.
    resolved_ = pageTextFunc ? QString() : currentText();
    if (autoSize)
        adjustSize();
    fitted_.lines.clear();
    // Fitting applies only to a fixed box holding a known, non-empty text that does not fit as it
    // is.
    if (fitText && !autoSize && !pageTextFunc && !resolved_.isEmpty() && !fitsBox())
        fitted_ = ReportMetrics::fitText(font, resolved_, rect.size(), minimumFontSize, true);
    // A label never grows its band; it needs just its own rect.
    return rect.bottom();
}

namespace {

// Fitted lines as a block placed in the box by the alignment.
void emitFitted(const ReportMetrics::FittedText& fitted, const QRectF& rect,
                Qt::Alignment alignment, BandOutput& out) {
    const double lh = ReportMetrics::lineHeight(fitted.font);
    // All the fitted lines form one block, which the vertical alignment places as a whole.
    double top = lineTopIn(rect, lh * fitted.lines.size(), alignment);
    for (const QString& line : fitted.lines) {
        out.items << textItem(fitted.font, line, rect, alignment, top, false);
        top += lh;
    }
}

} // namespace

bool ReportLabel::fitsBox() const {
    const double lh = ReportMetrics::lineHeight(font);
    // The height may fall short by the leading's overhang, plus 0.01 for rounding.
    return ReportMetrics::textWidth(font, currentText()) <= rect.width() &&
           lh <= rect.height() + ReportMetrics::kLeadingOverhang * lh + 0.01;
}

void ReportLabel::emitItems(BandOutput& out) const {
    emitBackground(out);
    if (!fitted_.lines.isEmpty()) {
        emitFitted(fitted_, rect, alignment, out);
        return;
    }
    const double top = lineTopIn(rect, ReportMetrics::lineHeight(font), alignment);
    // Only a text wider than its box by measure is cut at the box's sides: one that fits
    // would only lose its last letters where a screen draws the font a little wider than it
    // measures (the preview's "129,9(" for 129,90).
    const double width = ReportMetrics::textWidth(font, resolved_);
    // An autoSize box was sized to the text, so it never clips.
    const bool clip = !autoSize && width > rect.width();
    out.items << textItem(font, resolved_, rect, alignment, top, clip, width);
    if (pageTextFunc)
        out.deferred << BandOutput::Deferred{out.items.size() - 1, pageTextFunc, rect, alignment};
}

// ---- ReportSystemInfo ----

double ReportSystemInfo::prepareContent() {
    // The prefix is copied into each lambda, so the page function keeps the text as it was at
    // prepare time.
    const QString prefix = text;
    const Report* r = report();
    switch (info) {
    case Info::PageNumber:
        pageTextFunc = [prefix](int page, int) { return prefix + QString::number(page); };
        break;
    case Info::LastPageNumber:
        pageTextFunc = [prefix](int, int last) { return prefix + QString::number(last); };
        break;
    case Info::PageOfLast:
        pageTextFunc = [prefix](int page, int last) {
            return prefix + QString::number(page) + QLatin1Char('/') + QString::number(last);
        };
        break;
    case Info::Date:
        textFunc = [prefix, r] {
            return prefix + r->reportDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        };
        break;
    case Info::Time:
        textFunc = [prefix, r] {
            return prefix + r->reportDateTime().time().toString(QStringLiteral("HH:mm:ss"));
        };
        break;
    case Info::Title:
        textFunc = [prefix, r] { return prefix + r->title; };
        break;
    }
    // The base class then resolves the text through the function set above.
    return ReportLabel::prepareContent();
}

// ---- ReportCalc ----

ReportCalc::ReportCalc(ReportBand* band, QString name) : ReportLabel(band, std::move(name)) {}

void ReportCalc::setSource(ReportSection* section, const QString& field) {
    // Removing the calc from its previous section first keeps it in the list of at most one
    // section, and only once.
    if (section_)
        section_->calcs_.removeAll(this);
    section_ = section;
    field_ = field;
    if (section_)
        section_->calcs_.append(this);
}

void ReportCalc::reset() {
    sum_ = 0;
    count_ = 0;
}

void ReportCalc::accumulate() {
    const ReportDataSource* source = section_ ? section_->dataSource() : nullptr;
    // With no section or no field, the value is invalid, which Count still counts when there is no
    // field.
    const QVariant v = source && !field_.isEmpty() ? source->value(field_) : QVariant();
    if (operation == Operation::Count) {
        // Without a field, each call counts. With a field, only valid, non-null values count, and
        // Sum skips the same values.
        if (field_.isEmpty() || (v.isValid() && !v.isNull()))
            ++count_;
    } else if (v.isValid() && !v.isNull()) {
        sum_ += v.toDouble();
    }
}

QString ReportCalc::currentText() const {
    // The label's own text, field and textFunc are ignored; only the accumulated value is shown.
    const QVariant v = operation == Operation::Count ? QVariant(count_) : QVariant(sum_);
    const Report* r = report();
    return r ? r->format(v, displayFormat) : reportFormatter()(v, displayFormat);
}

// ---- ReportMemo ----

QStringList ReportMemo::lines() const {
    return text.split(QLatin1Char('\n'));
}

void ReportMemo::setLines(const QStringList& lines) {
    text = lines.join(QLatin1Char('\n'));
}

QString ReportMemo::currentText() const {
    if (textFunc)
        return textFunc();
    if (dataSource && !dataField.isEmpty())
        return fieldText(report(), dataSource, dataField, QString());
    return text;
}

QStringList ReportMemo::wrappedLines() const {
    // A null resolved_ means the memo has not been prepared, so the text is taken live.
    return ReportMetrics::wrap(font, resolved_.isNull() ? currentText() : resolved_, rect.width(),
                               wordWrap);
}

double ReportMemo::requiredHeight() const {
    const QString t = resolved_.isNull() ? currentText() : resolved_;
    // An empty text needs no height, so an autoSize memo collapses to zero.
    if (t.isEmpty())
        return 0;
    return ReportMetrics::wrap(font, t, rect.width(), wordWrap).size() *
           ReportMetrics::lineHeight(font);
}

void ReportMemo::shrinkFontToFit(double minimumSize) {
    // With size 10 and minimum 7.5, the loop goes 10, 9, 8, 7.5 and stops there even if the text
    // is still too wide.
    const double minimum = qMax(1.0, minimumSize);
    QString whole = currentText();
    // Newlines become spaces so the whole text is measured as one line.
    whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (font.size > minimum && ReportMetrics::textWidth(font, whole) > rect.width())
        font.size = qMax(minimum, font.size - 1);
}

double ReportMemo::prepareContent() {
    resolved_ = currentText();
    if (autoSize)
        rect.setHeight(requiredHeight());
    fitted_.lines.clear();
    // The need is compared with at least one line's height, so a box shorter than one line does
    // not trigger fitting for a single line.
    if (fitText && !autoSize && !resolved_.isEmpty() &&
        requiredHeight() > qMax(rect.height(), ReportMetrics::lineHeight(font)) + 0.01)
        fitted_ = ReportMetrics::fitText(font, resolved_, rect.size(), minimumFontSize, wordWrap);
    // With autoSize this bottom includes the height just computed, so the band can grow to it.
    return rect.bottom();
}

void ReportMemo::emitItems(BandOutput& out) const {
    emitBackground(out);
    if (!fitted_.lines.isEmpty()) {
        emitFitted(fitted_, rect, alignment, out);
        return;
    }
    const QStringList wrapped = wrappedLines();
    const double lh = ReportMetrics::lineHeight(font);
    double top = rect.top();
    // Wrapped whole lines fit the box by measure already; clipping them would only cut the
    // last letters where a screen draws the font a little wider than it measures.
    const bool clip = !autoSize && !(wordWrap && wholeLines);
    for (const QString& line : wrapped) {
        // The first line whose bottom passes the box ends the output; 0.01 allows for rounding.
        if (!autoSize && wholeLines && top + lh > rect.bottom() + 0.01)
            break;
        out.items << textItem(font, line, rect, alignment, top, clip);
        top += lh;
    }
}

// ---- ReportImage ----

bool ReportImage::loadFromFile(const QString& fileName) {
    // The picture is cleared first, so a failed load leaves no picture.
    picture = QImage();
    return QFile::exists(fileName) && picture.load(fileName);
}

bool ReportImage::loadFromData(const QByteArray& data) {
    picture = QImage();
    return picture.loadFromData(data);
}

QRectF ReportImage::targetRect() const {
    if (picture.isNull() || stretch)
        return rect;
    QSizeF size = picture.size();
    // A 200×100 picture in a 50×50 box scales to 50×25; with center it then moves down by 12.5.
    if (scaled)
        size.scale(rect.size(), Qt::KeepAspectRatio);
    QPointF topLeft = rect.topLeft();
    if (center)
        topLeft += QPointF((rect.width() - size.width()) / 2, (rect.height() - size.height()) / 2);
    return QRectF(topLeft, size);
}

void ReportImage::emitItems(BandOutput& out) const {
    emitBackground(out);
    if (picture.isNull())
        return;
    const QRectF target = targetRect();
    // A picture at its own size that is larger than the box is cut to the part inside the box.
    const QRectF visible = target.intersected(rect);
    if (visible.isEmpty())
        return;
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.rect = visible;
    if (visible == target) {
        item.image = picture;
    } else {
        // A picture larger than its box shows only the part inside the box.
        const double sx = picture.width() / target.width();
        const double sy = picture.height() / target.height();
        const QRectF src((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                         visible.width() * sx, visible.height() * sy);
        item.image = picture.copy(src.toAlignedRect());
    }
    out.items << item;
}

// ---- ReportDraw ----

void ReportDraw::emitItems(BandOutput& out) const {
    PageItem item;
    item.pen = pen;
    item.kind = PageItem::Kind::Line;
    const double cx = rect.left() + rect.width() / 2;
    const double cy = rect.top() + rect.height() / 2;
    switch (shape) {
    case Shape::Rectangle: {
        // The frame's pen stays inside the box.
        const double half = pen.width > 0 ? pen.width / 2 : 0;
        item.kind = PageItem::Kind::Rect;
        item.rect = rect.adjusted(half, half, -half, -half);
        item.fill = fill;
        break;
    }
    case Shape::HorizontalLine:
        // A line item carries its two ends as the rect's corners. DiagonalUp is built from the
        // bottom-left corner to the top-right, so its height is negative.
        item.rect = QRectF(QPointF(rect.left(), cy), QPointF(rect.right(), cy));
        break;
    case Shape::VerticalLine:
        item.rect = QRectF(QPointF(cx, rect.top()), QPointF(cx, rect.bottom()));
        break;
    case Shape::DiagonalDown:
        item.rect = rect;
        break;
    case Shape::DiagonalUp:
        item.rect = QRectF(rect.bottomLeft(), rect.topRight());
        break;
    }
    out.items << item;
}

// ---- ReportBarcode ----

QList<QRectF> ReportBarcode::bars() const {
    // encode throws for an empty text or one with non-ASCII characters, and the exception passes
    // through bars().
    const QList<int> widths = Code128::moduleWidths(Code128::encode(text));
    const double available = rect.width() - marginLeft - marginRight;
    // Modules share the box width less the margins: 46 modules in 92 px make each module 2 px
    // wide.
    const double module = available / Code128::totalModules(widths);
    QList<QRectF> out;
    double x = rect.left() + marginLeft;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * module;
        // Even indices are bars and odd ones are spaces; a space adds no rect but still advances
        // x.
        if (i % 2 == 0)
            out << QRectF(x, rect.top(), w, rect.height());
        x += w;
    }
    return out;
}

void ReportBarcode::emitItems(BandOutput& out) const {
    emitBackground(out);
    for (const QRectF& bar : bars()) {
        PageItem item;
        item.kind = PageItem::Kind::Rect;
        item.rect = bar;
        // Each bar is a filled rect with no pen, so its width stays exactly the module width.
        item.pen.width = 0;
        item.fill = barColor;
        out.items << item;
    }
}
