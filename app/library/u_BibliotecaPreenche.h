#pragma once
// The utility library's layout of text in the columns of the receipt: padding on the left, and
// free text broken into lines at word breaks.
#include <QChar>
#include <QString>
#include <QStringList>

// The text with the character repeated in front of it until it is `largura` characters long;
// a text already that long or longer comes back unchanged, never cut.
QString PreencheEsquerda(const QString& texto, QChar caractere, int largura);

// The text in lines of at most `colunas` characters, broken at blanks (the blanks at a break
// go; every other blank stays, the text's own spacing included); a word longer than a line is
// broken where the line ends. A text that fits, and an empty text, is one line as it is;
// `colunas` below 1 breaks nothing.
QStringList QuebraEmPalavras(const QString& texto, int colunas);
