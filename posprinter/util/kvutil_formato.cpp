/*
 * Formats numbers by mask or in general form, and parses numeric text, using the given regional
 * separators. A masked value goes through DecimalDe and ArredondarDecimal, so rounding acts on
 * decimal digits rather than on the binary double. splitSections and scanSection read the mask,
 * and SectionWriter walks the chosen section's text again, filling each placeholder from the
 * rounded digits. Parsing rebuilds the number in C form for std::from_chars.
 */
#include "posprinter/util/kvutil_formato.h"

#include "posprinter/util/kvutil_decimal.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_texto.h"

#include <QStringView>

#include <charconv>
#include <cmath>
#include <vector>

namespace {

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// Index just past the quoted text that starts at `i` (the closing quote, or the end).
qsizetype skipQuoted(QStringView s, qsizetype i) {
    const QChar quote = s[i];
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != quote)
        ++j;
    // An unclosed quote runs to the end of the text.
    return j < s.size() ? j + 1 : j;
}

std::vector<QStringView> splitSections(QStringView mask) {
    std::vector<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < mask.size();) {
        if (isQuote(mask[i])) {
            i = skipQuoted(mask, i);
        } else if (mask[i] == u';') {
            // A ';' inside quotes is passed over with the quoted text. A trailing ';' leaves an
            // empty last section, which callers treat as missing.
            sections.push_back(mask.mid(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    sections.push_back(mask.mid(start));
    return sections;
}

using Section = TSecaoMascara;

// Example: "#,##0.0#" gives casasInteiras 4 and minimoInteiras 1 (the first '0' is placeholder 3,
// and 4 - 3 = 1). It also gives casasDecimais 2, minimoDecimais 1 and agrupa set.
Section scanSection(QStringView text) {
    Section s;
    s.texto = text;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (isQuote(c)) {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.casasDecimais;
                if (c == u'0')
                    s.minimoDecimais = s.casasDecimais;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.casasInteiras;
                ++s.casasInteiras;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            s.agrupa = true;
        } else if (c == u'%') {
            s.percentual = true;
        }
        ++i;
    }
    s.minimoInteiras = firstZero < 0 ? 0 : s.casasInteiras - firstZero;
    return s;
}

// Writes the section with the rounded magnitude's digits.
class SectionWriter {
public:
    // Splits the rounded digits at the point. Digits "15" with exponent 3 give whole "150" and no
    // fraction; digits "5" with exponent -1 give fraction "05". The fraction is then padded on the
    // right to minimoDecimais, and the whole part on the left to minimoInteiras. offset_ is how
    // many whole digits there are beyond the placeholders, and it is negative when there are
    // fewer.
    SectionWriter(const Section& s, const TDecimal& d, const TFormatoRegional& f) : s_(s), f_(f) {
        if (!d.zero()) {
            const int e = d.expoente;
            if (e > 0) {
                intDigits_ = d.digitos.substr(0, static_cast<std::size_t>(e));
                intDigits_.resize(static_cast<std::size_t>(e), '0');
                if (static_cast<std::size_t>(e) < d.digitos.size())
                    frac_ = d.digitos.substr(static_cast<std::size_t>(e));
            } else {
                frac_ = std::string(static_cast<std::size_t>(-e), '0') + d.digitos;
            }
        }
        if (frac_.size() < static_cast<std::size_t>(s.minimoDecimais))
            frac_.resize(static_cast<std::size_t>(s.minimoDecimais), '0');
        if (intDigits_.size() < static_cast<std::size_t>(s.minimoInteiras))
            intDigits_.insert(0, static_cast<std::size_t>(s.minimoInteiras) - intDigits_.size(),
                              '0');
        offset_ = static_cast<qsizetype>(intDigits_.size()) - s.casasInteiras;
    }

    QString write(bool negative) {
        out_.reserve(s_.texto.size() + static_cast<qsizetype>(intDigits_.size() * 4 / 3) + 4);
        // The sign goes before everything, literal text included.
        if (negative)
            out_.append(u'-');
        const QStringView t = s_.texto;
        for (qsizetype i = 0; i < t.size();) {
            const QChar c = t[i];
            if (isQuote(c)) {
                const qsizetype end = skipQuoted(t, i);
                // closed marks a quote that ends before the text does; its closing mark is dropped
                // along with the opening one.
                const bool closed = end - 1 > i && t[end - 1] == c;
                out_.append(t.mid(i + 1, end - i - 1 - (closed ? 1 : 0)));
                i = end;
                continue;
            }
            if (c == u'0' || c == u'#')
                placeholder();
            else if (c == u'.')
                point();
            else if (c == u'%')
                out_.append(u'%');
            else if (c != u',')
                out_.append(c);
            ++i;
        }
        return out_;
    }

private:
    void placeholder() {
        if (afterPoint_) {
            // A placeholder past the fraction's digits prints nothing. Padding to minimoDecimais
            // has already given each '0' a digit.
            if (fracIndex_ < frac_.size())
                out_.append(QLatin1Char(frac_[fracIndex_]));
            ++fracIndex_;
            return;
        }
        // Placeholders take the digits right-aligned; the first one takes any extra digits.
        const qsizetype k = intPlaceholder_++;
        const qsizetype to = k + offset_ + 1;
        putIntDigits(k == 0 ? 0 : to - 1, to);
    }

    void point() {
        if (afterPoint_)
            return;
        afterPoint_ = true;
        // A mask with no whole placeholders, such as ".00", still prints the whole digits here.
        if (s_.casasInteiras == 0)
            putIntDigits(0, static_cast<qsizetype>(intDigits_.size()));
        // The separator is written only when a fraction digit will follow, so "#.##" prints 12 as
        // "12".
        if (!frac_.empty())
            out_.append(f_.separadorDecimal);
    }

    void putIntDigits(qsizetype from, qsizetype to) {
        const qsizetype n = static_cast<qsizetype>(intDigits_.size());
        for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) {
            out_.append(QLatin1Char(intDigits_[static_cast<std::size_t>(i)]));
            // rest is the count of digits still to come. A separator follows a digit when rest is
            // a multiple of three, giving 1.234.567.
            const qsizetype rest = n - 1 - i;
            if (s_.agrupa && rest > 0 && rest % 3 == 0)
                out_.append(f_.separadorMilhar);
        }
    }

    const Section& s_;
    const TFormatoRegional& f_;
    std::string intDigits_;
    std::string frac_;
    qsizetype offset_ = 0;
    qsizetype intPlaceholder_ = 0;
    std::size_t fracIndex_ = 0;
    bool afterPoint_ = false;
    QString out_;
};

QString notFinite(double valor) {
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString digitsText(const std::string& digits) {
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

[[noreturn]] void invalidNumber(const QString& texto) {
    throw EConvertError(
        TextoNativo(QString::fromUtf8("'%1' não é um valor de ponto flutuante válido").arg(texto)));
}

// Roughly the power of ten of a parsed number: positive when it has whole digits.
long decimalMagnitude(const std::string& whole, const std::string& fraction,
                      const std::string& exponent) {
    long magnitude = 0;
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string::npos) {
        magnitude = static_cast<long>(whole.size() - firstWhole);
    } else {
        const std::size_t firstFraction = fraction.find_first_not_of('0');
        // Example: "0.001e5" has no whole digit, and its first non-zero fraction digit is at index
        // 2, giving -2; adding the exponent 5 gives 3.
        magnitude = firstFraction == std::string::npos ? 0 : -static_cast<long>(firstFraction);
    }
    long e = 0;
    for (char c : exponent)
        if (c >= '0' && c <= '9')
            e = std::min(e * 10 + (c - '0'), 1000000000L);
    return magnitude + (exponent.starts_with('-') ? -e : e);
}

} // namespace

QString FormatarNumeroComMascara(double valor, const QString& mascara,
                                 const TFormatoRegional& formato) {
    if (mascara.isEmpty())
        return FormatarNumeroGeral(valor, formato);
    if (!std::isfinite(valor))
        return notFinite(valor);
    return FormatarDecimalComMascara(DecimalDe(valor), mascara, formato);
}

QString FormatarDecimalComMascara(const TDecimal& valor, const QString& mascara,
                                  const TFormatoRegional& formato) {
    if (mascara.isEmpty())
        return FormatarNumeroGeral(DecimalParaDouble(valor), formato);
    const std::vector<QStringView> sections = splitSections(mascara);
    auto usable = [&](std::size_t i) { return i < sections.size() && !sections[i].isEmpty(); };
    TDecimal magnitude = valor;
    magnitude.negativo = false;
    const bool negative = valor.negativo && !valor.zero();
    std::size_t index = 0;
    // The zero section is chosen by the value before rounding. So 0.001 under "0.00;;'zero'" uses
    // the first section and prints 0.00 with the settings' separator.
    if (magnitude.zero() && usable(2))
        index = 2;
    else if (negative && usable(1))
        index = 1;
    const Section section = scanSection(sections[index]);
    TDecimal d = magnitude;
    // A percentage multiplies by 100 by raising the exponent; a zero keeps exponent 0.
    if (section.percentual && !d.zero())
        d.expoente += 2;
    ArredondarDecimal(d, section.casasDecimais);
    // The minus applies to the first section only, and is dropped when rounding left zero. For
    // example, -0.004 under "0.00" prints 0.00.
    const bool minus = index == 0 && negative && !d.zero();
    return SectionWriter(section, d, formato).write(minus);
}

std::vector<QStringView> SecoesDaMascara(QStringView mascara) {
    return splitSections(mascara);
}

TSecaoMascara LerSecaoMascara(QStringView secao) {
    return scanSection(secao);
}

QString FormatarNumeroGeral(double valor, const TFormatoRegional& formato) {
    if (!std::isfinite(valor))
        return notFinite(valor);
    const TDecimal d = DecimalDe(valor);
    // Zero, negative zero included, prints as 0 with no sign.
    if (d.zero())
        return QStringLiteral("0");
    QString out;
    if (d.negativo)
        out.append(u'-');
    const int e = d.expoente;
    const auto n = static_cast<int>(d.digitos.size());
    // e is one more than the scientific exponent. So e < -4 means below 0.00001, and e > 15 means
    // more than 15 whole digits. For example, 1.5e20 has digits "15" and e = 21, and prints
    // 1,5E20.
    if (e < -4 || e > 15) {
        out.append(QLatin1Char(d.digitos[0]));
        if (n > 1)
            out.append(formato.separadorDecimal).append(digitsText(d.digitos.substr(1)));
        out.append(u'E').append(QString::number(e - 1));
    } else if (e <= 0) {
        out.append(u'0').append(formato.separadorDecimal);
        out.append(QString(-e, u'0')).append(digitsText(d.digitos));
    } else {
        out.append(digitsText(d.digitos.substr(0, static_cast<std::size_t>(std::min(e, n)))));
        if (e > n)
            out.append(QString(e - n, u'0'));
        else if (e < n)
            out.append(formato.separadorDecimal)
                .append(digitsText(d.digitos.substr(static_cast<std::size_t>(e))));
    }
    return out;
}

double ConverterTextoParaNumero(const QString& texto, const TFormatoRegional& formato) {
    const QString s = Aparar(texto);
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto digits = [&](std::string& into) {
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            into += static_cast<char>(s[i++].unicode());
    };
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    std::string whole;
    std::string fraction;
    digits(whole);
    // Only the settings' decimal separator is accepted; a thousands separator leaves characters
    // unread, and the text is rejected.
    if (i < n && s[i] == formato.separadorDecimal) {
        ++i;
        digits(fraction);
    }
    // There must be a digit on at least one side: ",5" and "5," pass, but "," alone does not.
    if (whole.empty() && fraction.empty())
        invalidNumber(texto);
    std::string exponent;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            exponent += static_cast<char>(s[i++].unicode());
        const std::size_t signLength = exponent.size();
        digits(exponent);
        if (exponent.size() == signLength)
            invalidNumber(texto);
    }
    if (i != n)
        invalidNumber(texto);
    // The number is rebuilt with '.' and both sides filled, so "-,5e3" becomes "-0.5e3", which is
    // -500.
    const std::string buf = (negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." +
                            (fraction.empty() ? "0" : fraction) +
                            (exponent.empty() ? "" : "e" + exponent);
    double value = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to tell from zero reads as zero; too large cannot be held.
        if (decimalMagnitude(whole, fraction, exponent) > 0)
            invalidNumber(texto);
        // An underflow keeps the sign as a signed zero.
        return negative ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || r.ptr != buf.data() + buf.size())
        invalidNumber(texto);
    return value;
}
