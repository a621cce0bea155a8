#pragma once
// Numbers to and from text with given regional settings. The routines of kvutil_numero.h use
// these with the current (Brazilian) settings or a changed copy.
//
// Number masks: "0" a digit always printed, "#" a digit printed only when significant, the
// first "." the place of the decimal separator, a "," turns on grouping by thousands, "%"
// multiplies the value by 100 and prints "%", text in single or double quotes and any other
// character print as they stand. Up to three sections separated by ";": positive, negative
// (printed without the "-"), zero; an empty or missing section falls back to the first. The
// value is rounded at the section's last decimal place, halves away from zero, on the decimal
// value (15 significant digits), and a negative value gets a leading "-" unless it rounds to
// zero.
#include "posprinter/util/kvutil_decimal.h"
#include "posprinter/util/kvutil_regional.h"

#include <QString>
#include <QStringView>

#include <vector>

QString FormatarNumeroComMascara(double valor, const QString& mascara,
                                 const TFormatoRegional& formato);
// The same for a number given by its decimal digits, every one of them kept: a value of more
// significant digits than a double holds prints as it is written.
QString FormatarDecimalComMascara(const TDecimal& valor, const QString& mascara,
                                  const TFormatoRegional& formato);
// One section of a number mask as FormatarNumeroComMascara reads it, for writers of the same
// mask in other forms (spreadsheet number formats).
struct TSecaoMascara {
    QStringView texto;
    int casasInteiras = 0;  // digit placeholders before the decimal point
    int minimoInteiras = 0; // from the first "0" before the point on
    int casasDecimais = 0;  // digit placeholders after it
    int minimoDecimais = 0; // up to the last "0" after it
    bool agrupa = false;
    bool percentual = false;
};
// The mask's sections, split at each ";" outside quotes (one at least).
std::vector<QStringView> SecoesDaMascara(QStringView mascara);
TSecaoMascara LerSecaoMascara(QStringView secao);

// The shortest general form: up to 15 significant digits, exponent form ("1,5E20", "2,5E-7")
// below 0.00001 or beyond 15 whole digits. Also what an empty mask gives.
QString FormatarNumeroGeral(double valor, const TFormatoRegional& formato);
// Optional sign, digits, at most one decimal separator of the settings, optional exponent;
// blanks around are ignored. Anything else raises EConvertError.
double ConverterTextoParaNumero(const QString& texto, const TFormatoRegional& formato);
