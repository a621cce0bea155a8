#include "platform/report/rpmetrics.h"

#include "platform/report/rpfonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Measuring happens on a 1200 dpi image: fine enough that rounding inside the font engine is
// far below a report pixel.
constexpr double kMeasureDpi = 1200.0;

QPaintDevice& measureDevice() {
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return image;
}

bool sameMetrics(const ReportFont& a, const ReportFont& b) {
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.name == b.name;
}

// One font's metrics and the widths measured with it. A report measures the same texts many
// times over (a memo's lines at its height, at its layout and at its drawing; captions on
// every page), and shaping a text costs far more than finding it again.
struct FontMeasures {
    ReportFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> widths;

    double width(const QString& text) {
        if (const auto it = widths.constFind(text); it != widths.constEnd())
            return *it;
        if (widths.size() >= kMaxWidths) // a bound on the memory of long runs
            widths.clear();
        return *widths.insert(text, metrics->horizontalAdvance(text));
    }
    static constexpr qsizetype kMaxWidths = 8192;
};

// A report uses a handful of fonts and measures thousands of texts: a short list compared
// field by field finds them without building a key for every measurement.
FontMeasures& measuresFor(const ReportFont& font) {
    static std::vector<std::unique_ptr<FontMeasures>> cache;
    static std::size_t last = 0;
    if (last < cache.size() && sameMetrics(cache[last]->font, font))
        return *cache[last];
    for (last = 0; last < cache.size(); ++last)
        if (sameMetrics(cache[last]->font, font))
            return *cache[last];
    cache.push_back(std::make_unique<FontMeasures>(FontMeasures{
        font,
        std::make_unique<QFontMetricsF>(ReportMetrics::toQFont(font), &measureDevice()),
        {}}));
    return *cache[last];
}

const QFontMetricsF& metricsFor(const ReportFont& font) {
    return *measuresFor(font).metrics;
}

constexpr double kToReport = kReportDpi / kMeasureDpi;

void wrapParagraph(const ReportFont& font, const QString& para, double width, QStringList& out) {
    const QStringList words = para.split(QLatin1Char(' '));
    QString line;
    for (const QString& word : words) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (ReportMetrics::textWidth(font, candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            out << line;
        // A word wider than the line on its own is cut character by character.
        QString rest = word;
        while (!rest.isEmpty() && ReportMetrics::textWidth(font, rest) > width) {
            qsizetype n = 1;
            while (n < rest.size() && ReportMetrics::textWidth(font, rest.left(n + 1)) <= width)
                ++n;
            out << rest.left(n);
            rest = rest.mid(n);
        }
        line = rest;
    }
    out << line;
}

} // namespace

namespace ReportMetrics {

QFont toQFont(const ReportFont& font) {
    QFont f(reportFontFamily(font.name));
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setKerning(false);
    return f;
}

double textWidth(const ReportFont& font, const QString& text) {
    return measuresFor(font).width(text) * kToReport;
}

double ascent(const ReportFont& font) {
    return metricsFor(font).ascent() * kToReport;
}

double lineHeight(const ReportFont& font) {
    return metricsFor(font).height() * kToReport;
}

QStringList wrap(const ReportFont& font, const QString& text, double width, bool wordWrap) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    if (!wordWrap)
        return paragraphs;
    QStringList lines;
    for (const QString& para : paragraphs)
        wrapParagraph(font, para, width, lines);
    return lines;
}

} // namespace ReportMetrics

namespace {

constexpr QChar kEllipsis = QChar(0x2026);

// The lines of the text at this font when they all fit the box whole (no word cut), else none.
std::optional<QStringList> wholeFit(const ReportFont& font, const QString& text, const QSizeF& box,
                                    bool wordWrap) {
    const QStringList lines = ReportMetrics::wrap(font, text, box.width(), wordWrap);
    const double lh = ReportMetrics::lineHeight(font);
    if (lines.size() * lh > box.height() + ReportMetrics::kLeadingOverhang * lh + 0.01)
        return std::nullopt;
    if (wordWrap) {
        QString words = text;
        words.replace(u'\r', u' ').replace(u'\n', u' ');
        // A word wider than the box would be cut inside it: not a fit.
        for (const QString& word : words.split(u' '))
            if (ReportMetrics::textWidth(font, word) > box.width() + 0.01)
                return std::nullopt;
    }
    for (const QString& line : lines)
        if (ReportMetrics::textWidth(font, line) > box.width() + 0.01)
            return std::nullopt;
    return lines;
}

// The longest start of the words that fits the width with an ellipsis after it; a first word
// too long on its own is cut where it must be.
QString cutWithEllipsis(const ReportFont& font, const QStringList& words, double width) {
    QString line;
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (ReportMetrics::textWidth(font, candidate + kEllipsis) > width)
            break;
        line = candidate;
    }
    if (line.isEmpty() && !words.isEmpty()) {
        const QString first = words.join(u' ');
        qsizetype n = first.size();
        while (n > 0 && ReportMetrics::textWidth(font, first.left(n) + kEllipsis) > width)
            --n;
        line = first.left(n);
    }
    return line + kEllipsis;
}

} // namespace

namespace ReportMetrics {

// A line counts as held when its glyphs are: the leading under the last may overhang.
int linesInHeight(const ReportFont& font, double height) {
    const double lh = lineHeight(font);
    return qMax(1, int((height + kLeadingOverhang * lh + 0.01) / lh));
}

FittedText fitText(const ReportFont& font, const QString& text, const QSizeF& box,
                   double minimumSize, bool wordWrap) {
    FittedText fitted{font, {}};
    const double minimum = qMin(font.size, qMax(1.0, minimumSize));
    for (double size = font.size;; size = qMax(minimum, size - 0.5)) {
        fitted.font.size = size;
        if (const auto lines = wholeFit(fitted.font, text, box, wordWrap)) {
            fitted.lines = *lines;
            return fitted;
        }
        if (size <= minimum)
            break;
    }
    const QStringList all = wrap(fitted.font, text, box.width(), wordWrap);
    const int room = linesInHeight(fitted.font, box.height());
    fitted.lines = all.mid(0, room - 1);
    // The rest of the text, from the first line that has no room of its own.
    QString rest = text;
    rest.replace(QLatin1String("\r\n"), QLatin1String(" "));
    rest.replace(u'\r', u' ');
    rest.replace(u'\n', u' ');
    QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    qsizetype used = 0;
    for (const QString& line : fitted.lines)
        used += line.split(u' ', Qt::SkipEmptyParts).size();
    const QString last = words.mid(used).join(u' ');
    fitted.lines << (textWidth(fitted.font, last) <= box.width()
                         ? last
                         : cutWithEllipsis(fitted.font, words.mid(used), box.width()));
    return fitted;
}

} // namespace ReportMetrics
