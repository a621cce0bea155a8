/*
 * Turns the text of a field into dates, times and numbers for the reader. Dates are read at fixed
 * 1-based positions through Copiar and Parte, which LerDataHora and LerDataHoraCFe place for each
 * layout. MoedaSimples and NumeroSimples parse the common plain decimals directly and return
 * nothing for any other form, leaving the caller to the general conversions. TValorLeitor converts
 * whichever of text, int, qint64 or double it holds, and answers 0 where a text does not parse or
 * a number does not fit.
 */
#include "nfe/reader/kvleitor_valores.h"

#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ValoresDoLeitor {

// The position is 1-based, so 1 is the first character; mid cuts a range that runs past the end,
// so a short text gives a shorter or empty copy.
QString Copiar(const QString& texto, qsizetype posicao, qsizetype quantos) {
    return texto.mid(posicao - 1, quantos);
}

int Parte(const QString& valor, qsizetype posicao, qsizetype quantos) {
    return TextoParaInteiro(Copiar(valor, posicao, quantos));
}

TDateTime LerData(const QString& v, int pAno, int pMes, int pDia, int tamanhoAno) {
    return CodificarData(Parte(v, pAno, tamanhoAno), Parte(v, pMes, 2), Parte(v, pDia, 2));
}

namespace {

// A negative date has the time subtracted, so the time always moves the value away from zero, as
// it does for a positive date.
TDateTime ComHora(TDateTime data, TDateTime hora) {
    return data >= 0 ? data + hora : data - hora;
}

} // namespace

TDateTime LerDataHora(const QString& v) {
    const bool comBarra = v.contains(u'/');
    const bool separado = v.size() >= 11 && (v[10] == u'T' || v[10] == u' ');
    // Positions for the form with "-": year at 1, month at 6, day at 9, hour at 12, minute at 15,
    // seconds at 18.
    int pDia = 9, pMes = 6, pAno = 1, pHora = 12;
    // With "/" the day comes first: day 1, month 4, year 7. The hour is at 12 after a "T" or blank
    // at index 10, and at 11 when the time follows the year directly.
    if (comBarra) {
        pDia = 1;
        pMes = 4;
        pAno = 7;
        pHora = separado ? 12 : 11;
    }
    // Seconds are optional: a text that ends after the minutes gives an empty copy, toInt fails
    // and the seconds become 0.
    bool segundoOk = false;
    int segundo = Copiar(v, pHora + 6, 2).toInt(&segundoOk);
    if (!segundoOk || segundo < 0)
        segundo = 0;
    const TDateTime data = LerData(v, pAno, pMes, pDia);
    return ComHora(data, CodificarHora(Parte(v, pHora, 2), Parte(v, pHora + 3, 2), segundo));
}

// Fixed positions of "AAAAMMDDhhmmss": year 1, month 5, day 7, hour 9, minute 11, second 13.
TDateTime LerDataHoraCFe(const QString& v) {
    const TDateTime data = LerData(v, 1, 5, 7);
    return ComHora(data, CodificarHora(Parte(v, 9, 2), Parte(v, 11, 2), Parte(v, 13, 2)));
}

int CasasDoTipo(TpcnTipoCampo tipo) {
    switch (tipo) {
    case tcDe2:
        return 2;
    case tcDe3:
        return 3;
    case tcDe4:
        return 4;
    case tcDe5:
        return 5;
    case tcDe6:
        return 6;
    case tcDe7:
        return 7;
    case tcDe8:
        return 8;
    case tcDe10:
        return 10;
    default:
        return 0;
    }
}

// A plain decimal (digits with at most one point and four places after it) read straight
// into currency: exact, so what Currency::fromText gives, without its copies; this is how
// nearly every amount of a document is written. Anything else (a sign, a comma, an
// exponent, more places, too many digits) is left to Currency::fromText.
std::optional<Currency> MoedaSimples(QStringView valor) {
    // raw holds the value scaled to four places: "12.5" is 125 after the loop and 125000 after
    // scaling.
    qint64 raw = 0;
    int casas = -1; // none before the point
    bool algumDigito = false;
    for (QChar c : valor) {
        // Only the first point sets casas; a second one fails the digit test below.
        if (c == u'.' && casas < 0) {
            casas = 0;
            continue;
        }
        // casas == 4 means four places have been read already, so a fifth place sends the text to
        // the general path.
        if (c < u'0' || c > u'9' || casas == 4)
            return std::nullopt;
        if (casas >= 0)
            ++casas;
        algumDigito = true;
        // An overflow sends the text to Currency::fromText instead of wrapping.
        if (__builtin_mul_overflow(raw, 10, &raw) ||
            __builtin_add_overflow(raw, c.unicode() - u'0', &raw))
            return std::nullopt;
    }
    // Rejects an empty text and a lone ".".
    if (!algumDigito)
        return std::nullopt;
    // Scales to four places: "7" (casas -1) is multiplied by 10 four times, giving 70000; "12.5"
    // is multiplied three times.
    for (int k = std::max(casas, 0); k < 4; ++k) {
        if (__builtin_mul_overflow(raw, 10, &raw))
            return std::nullopt;
    }
    return Currency::fromRaw(raw);
}

bool NumeroBemEscrito(QStringView valor, bool decimal) {
    // A lone sign leaves no digit, so it is rejected.
    if (!valor.isEmpty() && (valor.front() == u'-' || valor.front() == u'+'))
        valor = valor.sliced(1);
    bool digito = false, separador = false;
    for (QChar c : valor) {
        if (c >= u'0' && c <= u'9')
            digito = true;
        else if (decimal && !separador && (c == u'.' || c == u','))
            separador = true;
        else
            return false;
    }
    // The separator may come first or last: ".5" and "5." both count.
    return digito;
}

// A plain decimal (digits with at most one point, as amounts are written) read as
// TextoParaNumeroPadrao reads it, without its copies; anything else is left to it.
std::optional<double> NumeroSimples(QStringView valor) {
    char buffer[64];
    // Texts of 62 or more characters are refused, so every character fits the buffer.
    if (valor.isEmpty() || valor.size() >= qsizetype(sizeof buffer) - 2)
        return std::nullopt;
    qsizetype n = 0;
    bool ponto = false, digito = false;
    for (QChar c : valor) {
        if (c == u'.' && !ponto) {
            ponto = true;
        } else if (c >= u'0' && c <= u'9') {
            digito = true;
        } else {
            return std::nullopt;
        }
        // Only ASCII digits and "." reach here, so narrowing to char keeps them exactly.
        buffer[n++] = char(c.unicode());
    }
    if (!digito)
        return std::nullopt;
    double numero = 0;
    // from_chars reads "." as the point whatever the locale; the end check refuses a text it reads
    // only in part.
    const auto r = std::from_chars(buffer, buffer + n, numero);
    if (r.ec != std::errc() || r.ptr != buffer + n)
        return std::nullopt;
    return numero;
}

} // namespace ValoresDoLeitor

QString TValorLeitor::Texto() const {
    if (const QString* t = std::get_if<QString>(&valor_))
        return *t;
    if (const int* i = std::get_if<int>(&valor_))
        return QString::number(*i);
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return QString::number(*l);
    return NumeroParaTexto(std::get<double>(valor_));
}

int TValorLeitor::Inteiro() const {
    const qint64 v = Inteiro64();
    // A value outside the int range gives 0 rather than a wrapped one: 3000000000 yields 0.
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()
               ? 0
               : static_cast<int>(v);
}

qint64 TValorLeitor::Inteiro64() const {
    if (const QString* t = std::get_if<QString>(&valor_)) {
        bool ok = false;
        // The text is trimmed first; one that is not a whole number, such as "1.5", gives 0.
        const qint64 v = Aparar(*t).toLongLong(&ok);
        return ok ? v : 0;
    }
    if (const int* i = std::get_if<int>(&valor_))
        return *i;
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return *l;
    const double d = std::trunc(std::get<double>(valor_));
    // Truncates toward zero. NaN, infinities and magnitudes of 9.2e18 or more, near the qint64
    // limit, give 0 instead of an out-of-range cast.
    return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<qint64>(d) : 0;
}

double TValorLeitor::Numero() const {
    if (const QString* t = std::get_if<QString>(&valor_))
        return TextoParaNumeroPadrao(*t, 0);
    if (const int* i = std::get_if<int>(&valor_))
        return *i;
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return static_cast<double>(*l);
    return std::get<double>(valor_);
}
