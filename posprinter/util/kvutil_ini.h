#pragma once
// Telling INI text, XML text and file names apart, and loading INI settings from either INI
// text or a file.
#include "posprinter/util/kvinifile.h"

#include <QByteArray>
#include <QString>

// Holds "[", "]" and "=".
bool PareceIni(const QString& texto);
// Holds "<" and ">".
bool PareceXML(const QString& texto);
// Not empty, neither XML nor INI text, at most 254 characters.
bool PareceNomeArquivo(const QString& texto);

// The text as ANSI bytes with every "\x" and two hexadecimal digits turned into that byte,
// in one pass from left to right (a byte produced is never read again); any other "\x" stays.
QByteArray DecodificarEscapesHexa(const QString& texto);

// INI text is decoded with DecodificarEscapesHexa and becomes the lines of `ini`; otherwise
// the source names a file whose lines are loaded. Raises Exception with "String INI informada
// não é válida." or "Arquivo: <source> não encontrado."; errors reading the file propagate.
void CarregarIni(const QString& origem, IniFile& ini);
