#pragma once
// The program's fonts. The Windows names the reports and forms ask for (Arial, Arial Narrow,
// Tahoma, Times New Roman, Courier New) map to metric-compatible free fonts compiled into the
// program, so a text measures the same on every machine and layout decisions that depend on
// text width (shrinking, wrapping, splitting) never change with the fonts a machine happens to
// have installed.
#include <QString>
#include <QStringList>

// Registers the compiled-in fonts with Qt and sets the family substitutions. Safe to call more
// than once (later calls do nothing); call it once at start, after the application object
// exists. Throws Exception when a compiled-in font cannot be registered.
void registerReportFonts();

// The family actually used for a requested family name: the free stand-in for one of the five
// Windows names (compared without regard to case), the name itself otherwise.
QString reportFontFamily(const QString& requested);

// The families registerReportFonts() made available, e.g. "Liberation Sans".
QStringList reportFontFamilies();
