#pragma once
// Code 128, drawn by the engine itself: subset C (two digits a symbol) for digits, subset B for
// text with letters.
#include <QList>
#include <QString>

namespace Code128 {

// The symbol values of a digit string in subset C: start C (105), one value per digit pair, the
// check value and the stop symbol (106). A string of odd length gets a leading "0". Throws
// Exception for text that is empty or not made of digits.
QList<int> encodeC(const QString& digits);

// The symbol values of a text of printable ASCII characters: subset C over its runs of digits
// long enough to gain from it (the whole text when it is an even number of digits, as
// encodeC gives), subset B for the rest, so a reader decodes the very text. Throws Exception
// for text that is empty or holds other characters.
QList<int> encode(const QString& text);

// The widths, in modules, of the alternating bars and spaces of symbols (bar first); each
// symbol is 11 modules wide, the stop symbol 13 (its final bar included).
QList<int> moduleWidths(const QList<int>& symbols);

// Total width in modules of the widths above.
int totalModules(const QList<int>& widths);

} // namespace Code128
