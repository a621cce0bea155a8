#pragma once
// The utility library's padding of a text on its left, for the columns of the receipt.
#include <QChar>
#include <QString>

// The text with the character repeated in front of it until it is `largura` characters long;
// a text already that long or longer comes back unchanged, never cut.
QString PreencheEsquerda(const QString& texto, QChar caractere, int largura);
