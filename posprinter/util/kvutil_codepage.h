#pragma once
// Conversions between text, UTF-8, the system ANSI page and the printers' code pages; the
// reduction of text to plain ASCII; the readable rendering of printer command bytes.
// None of them raises: what a page cannot hold becomes the conversion's substitute.
#include "posprinter/util/kvutil_ansi.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows code-page numbers with a meaning of their own here.
constexpr int kPaginaCodigoAnsiSistema = 0; // Windows-1252 on the systems the program serves
constexpr int kPaginaCodigoWindows1252 = 1252;
constexpr int kPaginaCodigoUTF8 = 65001;

// The text narrowed to the ANSI page and widened again.
QString ConverterParaAnsi(const QString& texto);

QByteArray TextoParaUTF8(const QString& texto);

// The bytes as UTF-8. A byte that starts no valid UTF-8 sequence becomes "?" and the valid
// sequences around it keep their letters; bytes with no valid multi-byte sequence at all are
// an ANSI text, and are read through the ANSI page.
QString UTF8ParaTexto(QByteArrayView bytes);

QString BytesParaTexto(const QByteArray& bytes, bool utf8);

// The text in a code page (0 and 1252 the ANSI table, 65001 UTF-8, any other through
// iconv's "CP<number>"). A character the page lacks becomes its best fit (typographic quotes,
// dashes, the ellipsis and the bullet their plain forms ' " - ... *) or "?"; a page iconv
// does not know gives an empty result.
QByteArray TextoParaPaginaCodigo(const QString& texto, int paginaCodigo);

// The bytes read from a code page; a byte the page leaves undefined becomes U+FFFD.
QString PaginaCodigoParaTexto(const QByteArray& bytes, int paginaCodigo);

QByteArray ConverterPaginaCodigo(const QByteArray& bytes, int paginaDestino, int paginaOrigem);

// The plain letter of an ANSI byte from 192 up ("Ç" gives "C", "Ø" the digit "0"); bytes
// below 192 map to themselves.
unsigned char LetraSemAcento(unsigned char byte);

// Plain printable ASCII for a printer without a code page: accents stripped, typographic
// punctuation in its plain forms, the ordinal, degree, section and euro signs and the
// superscript digits as the letter or digit they read as ("Nº 1ª via 25°C" prints
// "No 1a via 25oC"), and every other character but BS, LF, CR and 32 to 126 a blank.
QString RemoverAcentos(const QString& texto);

// Each byte readable: "[ESC]", "[LF]" and the other control names, "[" decimal "]" for the
// rest of the unprintable bytes, 32 to 126 as they are.
QString TraduzirNaoImprimiveis(const QByteArray& bytes);
