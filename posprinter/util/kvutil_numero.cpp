/*
 * Converts between numbers and text through regional formats. Reading maps "." and "," onto the
 * current decimal separator before ConverterTextoParaNumero. Writing formats with the current or a
 * Brazilian format, then removes or swaps separators. Rounding works on the decimal form
 * (TDecimal), and truncation and tolerance comparisons round to nine places first, so binary noise
 * does not decide them. Version comparison left-pads numeric parts so that text order follows
 * number order.
 */
#include "posprinter/util/kvutil_numero.h"

#include "posprinter/util/kvutil_decimal.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_regional.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace {

// The decimal separator stands for "." and ","; all but the last one are dropped as
// thousands separators.
QString keepLastSeparator(const QString& text, QChar decimal) {
    QString t = text;
    if (decimal != u'.')
        t.replace(u'.', decimal);
    if (decimal != u',')
        t.replace(u',', decimal);
    // With no separator, or one only at index 0, nothing is dropped. With ",", "1.234,56" becomes
    // "1,234,56", last is 5, and the result is "1234,56".
    const qsizetype last = t.lastIndexOf(decimal);
    if (last <= 0)
        return t;
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] != decimal || i == last)
            out.append(t[i]);
    return out;
}

// A copy of the current regional format with only its two separators forced.
TFormatoRegional brazilianSeparators() {
    TFormatoRegional f = CopiarFormatoRegional();
    f.separadorDecimal = u',';
    f.separadorMilhar = u'.';
    return f;
}

QStringList versionParts(const QString& version, QChar separator, qsizetype count) {
    QStringList parts = version.split(separator);
    // Missing parts become empty strings, which NormalizarParteVersao turns into nine zeros, so
    // "1.2" and "1.2.0" compare as equal.
    while (parts.size() < count)
        parts.append(QString());
    return parts;
}

} // namespace

double TextoParaNumero(const QString& texto) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    return ConverterTextoParaNumero(keepLastSeparator(Aparar(texto), f.separadorDecimal), f);
}

double TextoParaNumeroPadrao(const QString& texto, double padrao) {
    // Only an empty text skips conversion; other text falls back to the default only on
    // EConvertError.
    if (texto.isEmpty())
        return padrao;
    try {
        return TextoParaNumero(texto);
    } catch (const EConvertError&) {
        return padrao;
    }
}

double DecimalImplicitoParaNumero(const QString& texto, int decimais) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    if (decimais <= 0)
        return ConverterTextoParaNumero(texto, f);
    // Pads on the left to at least `decimais` digits so the separator always has digits after it.
    // For example, "5" with 2 becomes "05" and is read as separator + "05", while "1234" gives
    // "12" + separator + "34".
    const QString padded =
        CompletarEsquerda(texto, std::max<qsizetype>(texto.size(), decimais), u'0');
    const qsizetype split = padded.size() - decimais;
    return ConverterTextoParaNumero(padded.left(split) + f.separadorDecimal + padded.mid(split), f);
}

QString NumeroParaTexto(double valor, QChar decimal, const QString& mascara) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    QString text = mascara.isEmpty() ? FormatarNumeroGeral(valor, f)
                                     : FormatarNumeroComMascara(valor, mascara, f);
    // When both separators are the same character, removing it would also take the decimal one, so
    // the removal is skipped.
    if (f.separadorMilhar != f.separadorDecimal)
        text.remove(f.separadorMilhar);
    if (decimal != f.separadorDecimal)
        text.replace(f.separadorDecimal, decimal);
    return text;
}

namespace {

const TFormatoRegional& Brasil() {
    // Built at the first call and kept, so later regional changes are not seen here.
    static const TFormatoRegional brasil = brazilianSeparators();
    return brasil;
}

QString MascaraOuPadrao(const QString& mascara) {
    return mascara.isEmpty() ? MascaraDecimais(2, true) : mascara;
}

} // namespace

QString FormatarNumeroBrasil(double valor, const QString& mascara) {
    return FormatarNumeroComMascara(valor, MascaraOuPadrao(mascara), Brasil());
}

QString FormatarNumeroBrasil(const TDecimal& valor, const QString& mascara) {
    return FormatarDecimalComMascara(valor, MascaraOuPadrao(mascara), Brasil());
}

QString MascaraDecimais(int decimais, bool milhar) {
    if (decimais <= 0)
        return QStringLiteral("0");
    return (milhar ? QStringLiteral(",0.") : QStringLiteral("0.")) + QString(decimais, u'0');
}

QString FormatarValorPadrao(double valor, int indice) {
    static const std::array<const char*, 9> masks = {"#,##0.00",
                                                     "#,###,##0.00",
                                                     "###,###,##0.00",
                                                     "#,###,###,##0.00",
                                                     "#,###,###,###,##0.00",
                                                     "###,###,###,###,##0.00",
                                                     ",0.000",
                                                     ",0.0000",
                                                     "#00%"};
    // A negative or too-large index takes the default mask through an empty string.
    const bool known = indice >= 0 && indice < static_cast<int>(masks.size());
    return FormatarNumeroBrasil(valor, known ? QLatin1String(masks[indice]) : QString());
}

double ArredondarPara(double valor, int expoente) {
    // NaN and infinities come back unchanged, never converted to a decimal.
    if (!std::isfinite(valor))
        return valor;
    TDecimal d = DecimalDe(valor);
    // The exponent is negated, so -2 asks for 2 decimal places.
    ArredondarDecimal(d, -expoente);
    return DecimalParaDouble(d);
}

qint64 TruncarArredondado(double valor) {
    // Rounding to nine places first stops float error from losing a unit: 2.9999999999 rounds to 3
    // and truncates to 3, not 2.
    const double whole = std::trunc(ArredondarPara(valor, -9));
    if (std::isnan(whole))
        return 0;
    // Limits of the 64-bit range instead of undefined behaviour beyond it.
    if (whole >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (whole <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

int CompararComTolerancia(double primeiro, double segundo, double tolerancia) {
    // The difference is rounded to nine places, so 0.1 + 0.2 against 0.3 with tolerance 0 gives 0.
    if (ArredondarPara(std::fabs(primeiro - segundo), -9) <= tolerancia)
        return 0;
    return primeiro >= segundo ? 1 : -1;
}

double CompararVersoes(const QString& primeira, const QString& segunda, QChar separador) {
    const QString a = Aparar(primeira);
    const QString b = Aparar(segunda);
    if (a == b)
        return 0;
    // k is the larger separator count; both sides are split into k + 1 parts.
    const qsizetype k = std::max(a.count(separador), b.count(separador));
    const QStringList partsA = versionParts(a, separador, k + 1);
    const QStringList partsB = versionParts(b, separador, k + 1);
    double result = 0;
    for (qsizetype i = 0; i <= k; ++i) {
        const QString pa = NormalizarParteVersao(partsA[i]);
        const QString pb = NormalizarParteVersao(partsB[i]);
        const int order = pa.compare(pb);
        // Part i weighs 10^(k - i), more than all later parts together can add, so the sign
        // follows the first differing part. For example, "1.10" against "1.9" gives +1 from the
        // second part.
        if (order != 0)
            result += (order > 0 ? 1 : -1) * std::pow(10.0, static_cast<double>(k - i));
    }
    return result;
}

QString NormalizarParteVersao(const QString& parte) {
    const QString t = Aparar(parte);
    if (t.isEmpty())
        return QString(9, u'0');
    // Digit-only parts shorter than nine characters are left-padded, so "000000010" sorts after
    // "000000009". Other parts compare as plain text.
    if (EhSoDigitos(t) && t.size() < 9)
        return CompletarEsquerda(t, 9, u'0');
    return t;
}
