#include "nfe/model/kvcurrency.h"

#include "posprinter/util/kvexception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A decimal number as written, read in place: its sign, its significant digits (from the
// first one that is not zero to the end of the digits; the separators among them are skipped
// when they are read), how many there are, and the power of ten of the last one.
struct Decimal {
    bool negativo = false;
    QStringView digitos; // empty for zero
    qint64 quantos = 0;
    qint64 expoente = 0;
};

// The exponents of real amounts are tiny; anything beyond this bound is zero or overflow
// either way, and clamping keeps the arithmetic below from overflowing itself.
constexpr qint64 LimiteExpoente = 1'000'000;

bool EhDigitoAscii(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool EhSeparador(QChar c) {
    return c == u'.' || c == u',';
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

// Splits "[sign]digits[.digits][(e|E)[sign]digits]" into a Decimal. Every "." and "," but
// the last one groups thousands and reads as nothing; the last one is the decimal point.
bool LerDecimal(QStringView texto, Decimal& d) {
    const QStringView s = texto.trimmed();
    const qsizetype ponto = std::max(s.lastIndexOf(u'.'), s.lastIndexOf(u','));
    const auto seguinte = [&](qsizetype i) {
        while (i < ponto && EhSeparador(s[i]))
            ++i;
        return i;
    };
    qsizetype i = seguinte(0);
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        d.negativo = s[i] == u'-';
        i = seguinte(i + 1);
    }
    bool temDigito = false, depoisDoPonto = false;
    qint64 casasDecimais = 0;
    qsizetype primeiro = -1;
    for (; i < s.size(); i = seguinte(i + 1)) {
        const QChar c = s[i];
        if (EhDigitoAscii(c)) {
            temDigito = true;
            if (primeiro < 0 && c != u'0')
                primeiro = i;
            d.quantos += primeiro >= 0;
            casasDecimais += depoisDoPonto;
        } else if (i == ponto) {
            depoisDoPonto = true;
        } else {
            break;
        }
    }
    if (!temDigito)
        return false;
    if (primeiro >= 0)
        d.digitos = s.sliced(primeiro, i - primeiro);
    qint64 expoente = 0;
    if (i < s.size()) {
        if (s[i] != u'e' && s[i] != u'E')
            return false;
        if (!LerExpoente(s.sliced(i + 1), expoente))
            return false;
    }
    d.expoente = expoente - casasDecimais;
    return true;
}

// Reads the digits of a Decimal one by one, past the separators among them.
class Digitos {
public:
    explicit Digitos(QStringView texto) : texto_(texto) {}
    int Proximo() {
        while (!EhDigitoAscii(texto_[posicao_]))
            ++posicao_;
        return texto_[posicao_++].unicode() - u'0';
    }
    // Skips what is left to the next digit (false at the end).
    bool Algum() {
        while (posicao_ < texto_.size() && !EhDigitoAscii(texto_[posicao_]))
            ++posicao_;
        return posicao_ < texto_.size();
    }

private:
    QStringView texto_;
    qsizetype posicao_ = 0;
};

// Appends one digit to a magnitude; false on overflow of the unsigned range.
bool AcrescentarDigito(quint64& valor, int digito) {
    return !__builtin_mul_overflow(valor, 10u, &valor) &&
           !__builtin_add_overflow(valor, static_cast<quint64>(digito), &valor);
}

// Whether the digits dropped by rounding push the kept magnitude up: above half, or exactly
// half with an odd magnitude (ties go to the even last digit).
bool ArredondaParaCima(Digitos& descartados, quint64 mantidos) {
    if (!descartados.Algum())
        return false;
    const int primeiro = descartados.Proximo();
    if (primeiro != 5)
        return primeiro > 5;
    while (descartados.Algum())
        if (descartados.Proximo() != 0)
            return true;
    return (mantidos % 2) == 1;
}

// The magnitude of the decimal in ten-thousandths, rounded; false when it exceeds the range.
bool Escalar(const Decimal& d, quint64& magnitude) {
    magnitude = 0;
    if (d.quantos == 0)
        return true;
    const qint64 inteiros = d.quantos + d.expoente + 4; // digits left of the fourth decimal
    Digitos digitos(d.digitos);
    for (qint64 i = 0; i < inteiros; ++i) {
        if (!AcrescentarDigito(magnitude, i < d.quantos ? digitos.Proximo() : 0))
            return false;
    }
    // A negative count of kept digits means implied zeros in front: less than half a unit.
    if (inteiros >= d.quantos || inteiros < 0)
        return true;
    if (ArredondaParaCima(digitos, magnitude))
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
    char16_t largo[sizeof texto];
    std::copy(texto, fim, largo);
    return fromText(QStringView(largo, fim - texto), ok);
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
