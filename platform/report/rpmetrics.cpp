#include "platform/report/rpmetrics.h"

#include "platform/report/rpfonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>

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

QString fontKey(const ReportFont& f) {
    return f.name + QLatin1Char('|') + QString::number(f.size, 'g', 10) + QLatin1Char('|') +
           QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') +
           QLatin1Char(f.underline ? 'u' : '-');
}

const QFontMetricsF& metricsFor(const ReportFont& font) {
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = fontKey(font);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(
            key, std::make_shared<QFontMetricsF>(ReportMetrics::toQFont(font), &measureDevice()));
    return **it;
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
    return metricsFor(font).horizontalAdvance(text) * kToReport;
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
