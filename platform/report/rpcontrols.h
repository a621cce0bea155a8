#pragma once
// The controls placed on report bands: labels, memos, images, draws, system information,
// Code 128 barcodes and computed values. Positions are report pixels from the band's top-left
// corner. A control's beforePrint hook runs each time its band prints and may change it (its
// text, position, font) or keep it off the page.
#include "platform/report/rpcore.h"
#include "platform/report/rpmetrics.h"
#include "platform/report/rppage.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Report;
class ReportBand;
class ReportControl;
class ReportDataSource;
class ReportSection;

// What a band's controls produce when the band prints: items relative to the band and texts
// that can only be written once the page count is known.
struct BandOutput {
    struct Deferred {
        qsizetype item; // index in items
        std::function<QString(int pageNumber, int lastPageNumber)> text;
        QRectF box;
        Qt::Alignment alignment;
    };
    QList<PageItem> items;
    QList<Deferred> deferred;
};

// How a control follows its band when the band grows past its design height.
enum class ReportAnchor {
    Top,     // stays where it is
    Stretch, // its bottom follows the band's bottom (vertical rules of a growing row)
    Bottom,  // moves down with the band's bottom (a rule closing a growing row)
};

class ReportControl {
public:
    using PrintHook = std::function<void(ReportControl& control, bool& printIt)>;

    explicit ReportControl(ReportBand* band, QString name);
    virtual ~ReportControl() = default;
    ReportControl(const ReportControl&) = delete;
    ReportControl& operator=(const ReportControl&) = delete;

    QString name;
    int tag = 0;
    bool visible = true;
    QRectF rect;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor background; // invalid: transparent
    ReportAnchor anchor = ReportAnchor::Top;
    PrintHook beforePrint;

    ReportBand* band() const { return band_; }
    Report* report() const;
    // Draws this control after the band's other controls.
    void bringToFront();

    // Lays the control out for printing (resolving data and texts); returns the bottom it needs
    // inside the band (a growing memo may need more than its rect).
    virtual double prepareContent() { return rect.bottom(); }
    // Writes the control's items; rect already holds the final position.
    virtual void emitItems(BandOutput& out) const = 0;

protected:
    void emitBackground(BandOutput& out) const;

private:
    ReportBand* band_;
};

// One line of text: a fixed text, a data field or a function; a text wider than its box is
// clipped to it unless autoSize fits the box to the text, or fitText fits the text to the box
// (ReportMetrics::fitText: smaller, wrapped where the box is tall enough, cut at a word with an
// ellipsis, never below minimumFontSize).
class ReportLabel : public ReportControl {
public:
    using ReportControl::ReportControl;

    QString text;
    bool autoSize = false;
    bool fitText = false;
    double minimumFontSize = 5;
    // A data field shown instead of text, through the report's formatter.
    ReportDataSource* dataSource = nullptr;
    QString dataField;
    QString displayFormat;
    // Computes the text when the band prints (takes precedence over the field and text).
    std::function<QString()> textFunc;
    // Computes the text once the page count is known (page numbers).
    std::function<QString(int pageNumber, int lastPageNumber)> pageTextFunc;

    // The text the label prints now.
    virtual QString currentText() const;
    // Whether that text fits the box at the label's font (its leading may overhang).
    bool fitsBox() const;
    // Applies autoSize to the current text at once (a layout may need the size before
    // printing): width and height fit the text, the edge given by the alignment stays.
    void adjustSize();

    double prepareContent() override;
    void emitItems(BandOutput& out) const override;

protected:
    QString resolved_;                 // the text of the current printing
    ReportMetrics::FittedText fitted_; // its lines when fitText fitted it to the box
};

// Page numbers, dates and the report title, after an optional text.
class ReportSystemInfo : public ReportLabel {
public:
    enum class Info { PageNumber, LastPageNumber, PageOfLast, Date, Time, Title };
    using ReportLabel::ReportLabel;

    Info info = Info::PageNumber;

    double prepareContent() override;
};

// A computed value: the sum or the count of a field over the records of a section printed since
// the value was last printed (so a group footer counts its group and a footer after the whole
// body counts everything). Counting without a field counts records; with a field, records whose
// value is not null.
class ReportCalc : public ReportLabel {
public:
    enum class Operation { Sum, Count };
    ReportCalc(ReportBand* band, QString name);

    Operation operation = Operation::Sum;
    bool resetAfterPrint = true; // the engine resets the value once it is on the page

    // The section whose records are totalled, and the field.
    void setSource(ReportSection* section, const QString& field);
    double value() const { return operation == Operation::Count ? double(count_) : sum_; }
    void reset();
    void accumulate();

    QString currentText() const override;

private:
    ReportSection* section_ = nullptr;
    QString field_;
    double sum_ = 0;
    qint64 count_ = 0;
};

// Lines of text wrapped to the width. autoSize makes the height fit the text; a fixed memo
// prints only the lines that fit whole, or, with fitText, its text fitted into the box as a
// label's.
class ReportMemo : public ReportControl {
public:
    using ReportControl::ReportControl;

    QString text;
    bool wordWrap = true;
    bool autoSize = false;
    bool wholeLines = true;
    bool fitText = false;
    double minimumFontSize = 5;
    ReportDataSource* dataSource = nullptr;
    QString dataField;
    std::function<QString()> textFunc;

    QStringList lines() const;
    void setLines(const QStringList& lines);
    QString currentText() const;
    // The wrapped lines and the height they need at the current width and font.
    QStringList wrappedLines() const;
    double requiredHeight() const;
    // Lowers the font size a point at a time, not below minimum, while the whole text measured
    // as one line is wider than the memo.
    void shrinkFontToFit(double minimumSize);

    double prepareContent() override;
    void emitItems(BandOutput& out) const override;

private:
    QString resolved_;
    ReportMetrics::FittedText fitted_;
};

// A picture: at its own size (one image pixel a report pixel), scaled into the box keeping its
// proportions, or stretched to the box; centred or from the top-left corner.
class ReportImage : public ReportControl {
public:
    using ReportControl::ReportControl;

    QImage picture;
    bool scaled = false;
    bool stretch = false;
    bool center = false;

    // Loads the picture from a file or from image bytes; false (and no picture) when they hold
    // no readable image.
    bool loadFromFile(const QString& fileName);
    bool loadFromData(const QByteArray& data);
    // Where the picture lands, relative to the band.
    QRectF targetRect() const;

    void emitItems(BandOutput& out) const override;
};

// Rectangles and lines.
class ReportDraw : public ReportControl {
public:
    enum class Shape { Rectangle, HorizontalLine, VerticalLine, DiagonalDown, DiagonalUp };
    using ReportControl::ReportControl;

    Shape shape = Shape::Rectangle;
    ReportPen pen;
    QColor fill; // invalid: no fill

    void emitItems(BandOutput& out) const override;
};

// A Code 128 barcode over the box's width less the side margins: subset C for digits, subset
// B where letters appear.
class ReportBarcode : public ReportControl {
public:
    using ReportControl::ReportControl;

    QString text; // printable ASCII
    double marginLeft = mmToPx(1);
    double marginRight = mmToPx(1);
    QColor barColor = Qt::black;

    // The bars, relative to the band.
    QList<QRectF> bars() const;
    void emitItems(BandOutput& out) const override;
};
