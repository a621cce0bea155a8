#include "nfe/kvcurrency.h"

#include "posprinter/kvexception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A decimal number as written: its significant digits and the power of ten of the last one.
struct Decimal {
    bool negativo = false;
    QString digitos; // without leading zeros; empty for zero
    qint64 expoente = 0;
};

// The exponents of real amounts are tiny; anything beyond this bound is zero or overflow
// either way, and clamping keeps the arithmetic below from overflowing itself.
constexpr qint64 LimiteExpoente = 1'000'000;

// Every "." and "," but the last one groups thousands and disappears; the last becomes ".".
QString NormalizarSeparadores(QStringView texto) {
    QString s = texto.toString();
    const qsizetype ultimo = std::max(s.lastIndexOf(u'.'), s.lastIndexOf(u','));
    for (qsizetype i = ultimo - 1; i >= 0; --i) {
        if (s[i] == u'.' || s[i] == u',')
            s.remove(i, 1);
    }
    if (ultimo >= 0)
        s.replace(u',', u'.');
    return s;
}

bool EhDigitoAscii(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool LerExpoente(QStringView s, qint64& expoente) {
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negativo = s[i++] == u'-';
    if (i == s.size())
        return false;
    qint64 valor = 0;
    for (; i < s.size(); ++i) {
        if (!EhDigitoAscii(s[i]))
            return false;
        valor = std::min(valor * 10 + (s[i].unicode() - u'0'), LimiteExpoente);
    }
    expoente = negativo ? -valor : valor;
    return true;
}

// Splits "[sign]digits[.digits][(e|E)[sign]digits]" into a Decimal.
bool LerDecimal(QStringView texto, Decimal& d) {
    const QString s = NormalizarSeparadores(texto.trimmed());
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        d.negativo = s[i++] == u'-';
    bool temDigito = false, depoisDoPonto = false;
    qint64 casasDecimais = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (EhDigitoAscii(c)) {
            temDigito = true;
            if (!d.digitos.isEmpty() || c != u'0')
                d.digitos += c;
            if (depoisDoPonto)
                ++casasDecimais;
        } else if (c == u'.' && !depoisDoPonto) {
            depoisDoPonto = true;
        } else {
            break;
        }
    }
    if (!temDigito)
        return false;
    qint64 expoente = 0;
    if (i < s.size()) {
        if (s[i] != u'e' && s[i] != u'E')
            return false;
        if (!LerExpoente(QStringView(s).mid(i + 1), expoente))
            return false;
    }
    d.expoente = expoente - casasDecimais;
    return true;
}

// Appends one digit to a magnitude; false on overflow of the unsigned range.
bool AcrescentarDigito(quint64& valor, int digito) {
    return !__builtin_mul_overflow(valor, 10u, &valor) &&
           !__builtin_add_overflow(valor, static_cast<quint64>(digito), &valor);
}

// Whether the digits dropped by rounding push the kept magnitude up: above half, or exactly
// half with an odd magnitude (ties go to the even last digit).
bool ArredondaParaCima(QStringView descartados, quint64 mantidos) {
    if (descartados.isEmpty() || descartados[0] < u'5')
        return false;
    if (descartados[0] > u'5')
        return true;
    for (QChar c : descartados.mid(1)) {
        if (c != u'0')
            return true;
    }
    return (mantidos % 2) == 1;
}

// The magnitude of the decimal in ten-thousandths, rounded; false when it exceeds the range.
bool Escalar(const Decimal& d, quint64& magnitude) {
    magnitude = 0;
    if (d.digitos.isEmpty())
        return true;
    const qint64 deslocamento = d.expoente + 4; // power of ten of the last digit, scaled
    const qint64 inteiros = d.digitos.size() + deslocamento;
    for (qint64 i = 0; i < inteiros; ++i) {
        const int digito = i < d.digitos.size() ? d.digitos[i].unicode() - u'0' : 0;
        if (!AcrescentarDigito(magnitude, digito))
            return false;
    }
    if (inteiros >= d.digitos.size())
        return true;
    // A negative count of kept digits means implied zeros in front: less than half a unit.
    const QStringView descartados =
        inteiros < 0 ? QStringView() : QStringView(d.digitos).mid(inteiros);
    if (ArredondaParaCima(descartados, magnitude))
        return !__builtin_add_overflow(magnitude, 1u, &magnitude);
    return true;
}

Currency Falha(bool* ok) {
    if (ok)
        *ok = false;
    return Currency();
}

} // namespace

Currency Currency::fromText(QStringView texto, bool* ok) {
    Decimal d;
    quint64 magnitude = 0;
    if (!LerDecimal(texto, d) || !Escalar(d, magnitude))
        return Falha(ok);
    constexpr quint64 maximo = std::numeric_limits<std::int64_t>::max();
    if (magnitude > maximo + (d.negativo ? 1 : 0))
        return Falha(ok);
    if (ok)
        *ok = true;
    // Negating in the unsigned range keeps the most negative value representable.
    return fromRaw(d.negativo ? static_cast<std::int64_t>(0 - magnitude)
                              : static_cast<std::int64_t>(magnitude));
}

Currency Currency::fromDouble(double valor, bool* ok) {
    char texto[64];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, valor);
    if (erro != std::errc() || !std::isfinite(valor))
        return Falha(ok);
    return fromText(QString::fromLatin1(texto, fim - texto), ok);
}

QString Currency::toString() const {
    const quint64 magnitude = raw_ < 0 ? 0 - static_cast<quint64>(raw_) : raw_;
    return QStringLiteral("%1%2.%3")
        .arg(raw_ < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / Escala)
        .arg(magnitude % Escala, 4, 10, QChar(u'0'));
}

Currency Currency::operator+(Currency outro) const {
    std::int64_t soma = 0;
    if (__builtin_add_overflow(raw_, outro.raw_, &soma))
        throw Exception(QStringLiteral("Arithmetic overflow"));
    return fromRaw(soma);
}

Currency Currency::operator-(Currency outro) const {
    std::int64_t diferenca = 0;
    if (__builtin_sub_overflow(raw_, outro.raw_, &diferenca))
        throw Exception(QStringLiteral("Arithmetic overflow"));
    return fromRaw(diferenca);
}

Currency Currency::operator-() const {
    return Currency() - *this;
}
