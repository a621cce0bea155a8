#pragma once
// The system ANSI code page of the Portuguese systems the program serves: Windows-1252,
// through one table of our own so every byte maps both ways exactly as Windows maps it
// (iconv rejects the five bytes Windows leaves undefined: 0x81, 0x8D, 0x8F, 0x90, 0x9D).
#include <QByteArray>
#include <QString>

// Decodes ANSI bytes; every byte gives exactly one character.
QString AnsiParaTexto(const QByteArray& bytes);

// Encodes text as ANSI bytes. A character the page lacks (a surrogate pair counts as one)
// becomes its best fit when it has one (see CaractereAproximado), else "?", the
// conversion's substitute character, as Windows' own conversion does by default.
QByteArray TextoParaAnsi(const QString& text);

// The character of one ANSI byte.
QChar AnsiParaCaractere(unsigned char byte);

// True when every character of the text is on the ANSI page, so that TextoParaAnsi gives
// bytes that AnsiParaTexto turns back into the same text.
bool CabeEmAnsi(const QString& text);

// The best fit of a character for a code page that lacks it: the letter its canonical
// decomposition starts with ("ő" gives "o", "ǖ" gives "ü"), or 0 when there is none. A
// converter tries the fit of the fit while the page still lacks it.
char32_t CaractereAproximado(char32_t c);
