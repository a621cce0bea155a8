#pragma once
// The system ANSI code page of the Portuguese systems the program serves: Windows-1252,
// through one table of our own so every byte maps both ways exactly as Windows maps it
// (iconv rejects the five bytes Windows leaves undefined: 0x81, 0x8D, 0x8F, 0x90, 0x9D).
#include <QByteArray>
#include <QString>

// Decodes ANSI bytes; every byte gives exactly one character.
QString AnsiParaTexto(const QByteArray& bytes);

// Encodes text as ANSI bytes; a character the page lacks (a surrogate pair counts as one)
// becomes "?", the conversion's substitute character.
QByteArray TextoParaAnsi(const QString& text);

// The character of one ANSI byte.
QChar AnsiParaCaractere(unsigned char byte);
