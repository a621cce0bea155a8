#pragma once
// Numbers to and from text for receipts and NF-e documents: "," is the decimal separator
// whatever the machine, text accepts "." or ",", masks as described in kvutil_formato.h.
// Conversion failures raise EConvertError (kvutil_erros.h).
#include <QChar>
#include <QString>

struct TDecimal;

// "." or "," as decimal separator; when several appear the last one is the decimal one
// ("1.234,56" and "1,234.56" both give 1234.56).
double TextoParaNumero(const QString& texto);
// The default for an empty or unreadable text.
double TextoParaNumeroPadrao(const QString& texto, double padrao);
// Digits with `decimais` implied decimal places: "1234" with 2 gives 12.34. With 0 or fewer
// places the digits are read as a whole number.
double DecimalImplicitoParaNumero(const QString& texto, int decimais);
// The mask (or the general form when empty) without thousands separators and with the given
// decimal character: 4 with "#0.00" and "." gives "4.00".
QString NumeroParaTexto(double valor, QChar decimal = u'.', const QString& mascara = QString());
// The mask with "," as decimal and "." as thousands separator; an empty mask means ",0.00".
QString FormatarNumeroBrasil(double valor, const QString& mascara = QString());
// The same for a number given by its decimal digits (kvutil_decimal.h), each digit kept.
QString FormatarNumeroBrasil(const TDecimal& valor, const QString& mascara = QString());
// (2, true) gives ",0.00"; (3, false) "0.000"; 0 or fewer places "0".
QString MascaraDecimais(int decimais, bool milhar = true);
// Fixed masks by index: 0 "#,##0.00" ... 8 "#00%"; any other index ",0.00".
QString FormatarValorPadrao(double valor, int indice);

// Rounded to a multiple of ten to the power of the exponent (-2: two decimal places), halves
// away from zero, on the decimal value.
double ArredondarPara(double valor, int expoente);
// The whole part of the value rounded to 9 decimal places.
qint64 TruncarArredondado(double valor);
// 0 when the difference is within the tolerance, else 1 (first >= second) or -1.
int CompararComTolerancia(double primeiro, double segundo, double tolerancia);

// Positive when the first version is higher, negative when lower, 0 when equal: "1.10" is
// higher than "1.9".
double CompararVersoes(const QString& primeira, const QString& segunda, QChar separador = u'.');
QString NormalizarParteVersao(const QString& parte);
