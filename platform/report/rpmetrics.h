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

} // namespace ReportMetrics
