#pragma once
// The program's fonts. The Windows names the reports and forms ask for (Arial, Arial Narrow,
// Tahoma, Times New Roman, Courier New) map to metric-compatible free fonts compiled into the
// program, so a text measures the same on every machine and layout decisions that depend on
// text width (shrinking, wrapping, splitting) never change with the fonts a machine happens to
// have installed.
#include <QString>
#include <QStringList>

// Registers the compiled-in fonts with Qt and sets the family substitutions. Safe to call more
// than once (later calls do nothing); call it, after the application object exists, before
// anything is laid out in these fonts. Throws Exception when a compiled-in font cannot be
// registered.
void registerReportFonts();
// Only the font the screens draw with (Tahoma): registering the others takes longer than the
// rest of the start of the program, and only reports need them.
void registerScreenFonts();
// Only the files of registerScreenFonts(), without the substitutions: safe on any thread once
// the application object exists, so the start-up does it on a thread of its own. The
// interface thread still calls registerScreenFonts() afterwards.
void addScreenFontFiles();

// The machine's font configuration, which Qt's font list reads through fontconfig the first
// time a font is looked up: parsing it takes milliseconds, so the start of the program has it
// read on a thread of its own while the application object connects to the display.
// startReadingFontConfiguration() starts that thread (once, before anything looks up a font);
// waitForFontConfiguration() returns when it is done, at once when it was never started.
void startReadingFontConfiguration();
void waitForFontConfiguration();

// The family actually used for a requested family name: the free stand-in for one of the five
// Windows names (compared without regard to case), the name itself otherwise.
QString reportFontFamily(const QString& requested);

// The families registerReportFonts() made available, e.g. "Liberation Sans".
QStringList reportFontFamilies();
