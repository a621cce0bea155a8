#pragma once
// Tests and filters of texts, characters and numbers. Letters are the ASCII letters only
// (no accented letters); hexadecimal digits are "0"-"9", "A"-"F", "a"-"f"; Base64 characters
// are letters, digits, "+" and "/".
#include <QChar>
#include <QString>

// True when the text has no characters (a text of blanks is not empty).
bool TextoVazio(const QString& texto);
bool TextoPreenchido(const QString& texto);
// The text itself when not empty (after trimming, with aparar), otherwise the alternative.
QString TextoOuAlternativo(const QString& texto, const QString& alternativo, bool aparar = true);

bool EhZero(double valor);
bool DiferenteDeZero(double valor);
bool InteiroEhZero(qint64 valor);

bool EhDigito(QChar c);
bool EhLetra(QChar c);
bool EhLetraOuDigito(QChar c);
bool EhDigitoHexa(QChar c);
bool EhDigitoBinario(QChar c);
bool EhCaractereBase64(QChar c);

// Not empty and digits only.
bool EhSoDigitos(const QString& texto);
// These three hold for an empty text.
bool EhAlfanumerico(const QString& texto);
bool EhHexa(const QString& texto);
bool EhBinario(const QString& texto);
// A positive multiple of 4 long, at most two "=" at the end, Base64 characters before them.
bool EhBase64(const QString& texto);

QString SomenteDigitos(const QString& texto);
QString SomenteLetrasEDigitos(const QString& texto);
// Only the characters of the set; the set holds 8-bit characters, so a character above 255
// (in the text or in the set) never belongs.
QString SomenteCaracteres(const QString& texto, const QString& conjunto);
