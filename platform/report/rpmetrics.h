#pragma once
// Text measuring for layout. Every width and height comes from the program's fonts at a fixed
// reference resolution without hinting, so the numbers are the same on every machine and do
// not depend on the screen or the printer the report goes to.
#include "platform/report/rpcore.h"

#include <QFont>
#include <QStringList>

namespace ReportMetrics {

// The Qt font for a report font (family mapped to the program's fonts, size in points).
QFont toQFont(const ReportFont& font);

// Width of one line of text, in report pixels.
double textWidth(const ReportFont& font, const QString& text);
// Ascent (top of the line to the baseline) and line height, in report pixels.
double ascent(const ReportFont& font);
double lineHeight(const ReportFont& font);

// Breaks a text into lines: at each line break ("\r\n", "\n" or "\r") and, with wordWrap, at
// blanks so that no line is wider than width; a word wider than the width alone is cut where
// it must be. Without wordWrap only the text's own line breaks count.
QStringList wrap(const ReportFont& font, const QString& text, double width, bool wordWrap);

// How many lines of the font a box of this height holds (at least one): a line whose leading
// alone overhangs the box counts.
constexpr double kLeadingOverhang = 0.2;
int linesInHeight(const ReportFont& font, double height);

// A text fitted into a box: the font it prints in and its lines.
struct FittedText {
    ReportFont font;
    QStringList lines;
};

// Fits a text into a box so that nothing of it is drawn outside: at the font's own size when it
// fits the box's width and height; else at the largest size, half a point at a time down to
// minimumSize, at which it fits (wrapped at blanks when wordWrap allows and the box holds more
// than one line); else at
// minimumSize, with the lines the box holds, the last one cut after a whole word and ended
// with an ellipsis. A box lower than one line still takes one.
FittedText fitText(const ReportFont& font, const QString& text, const QSizeF& box,
                   double minimumSize, bool wordWrap);

} // namespace ReportMetrics
