#pragma once
// Code 128 in its numeric subset C: two digits a symbol, drawn by the engine itself.
#include <QList>
#include <QString>

namespace Code128 {

// The symbol values of a digit string in subset C: start C (105), one value per digit pair, the
// check value and the stop symbol (106). A string of odd length gets a leading "0". Throws
// Exception for text that is empty or not made of digits.
QList<int> encodeC(const QString& digits);

// The widths, in modules, of the alternating bars and spaces of symbols (bar first); each
// symbol is 11 modules wide, the stop symbol 13 (its final bar included).
QList<int> moduleWidths(const QList<int>& symbols);

// Total width in modules of the widths above.
int totalModules(const QList<int>& widths);

} // namespace Code128
