#pragma once
// Excel number formats for the grid's display masks, so a spreadsheet shows a number, date or
// time the way the grid does while the cell keeps the value.
//
// Number masks are read the way the program's formatter reads them: "0" and "#" digits, "."
// the decimal point, "," thousands grouping anywhere in the integer part, quoted text, and any
// other character (a "%" too: the value is not scaled) as it stands; up to three sections
// separated by ";" (positive, negative, zero). Date masks: d, m, y, h, n (minutes), s, z
// (milliseconds), c, t, tt, am/pm, "/" and ":" and quoted text.
#include <QString>

// "General" for an empty mask.
QString excelNumberFormat(const QString& mask);
QString excelDateFormat(const QString& mask);
