#pragma once
// The money kind of the NF-e model: a fixed-point decimal with four places held in 64 bits
// (the value times 10,000). Monetary values, quantities, rates and percentages use it. Text
// and doubles become currency through their decimal digits, never through binary arithmetic,
// so "0.1" is exactly 0.1000 and the largest totals of an NF-e keep every cent.
#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <cstdint>

class Currency {
public:
    static constexpr std::int64_t Escala = 10000;

    constexpr Currency() = default;
    // A whole amount (Currency(5) is 5.0000). Doubles must go through fromDouble, which
    // rounds in decimal; an implicit conversion would truncate silently.
    template <std::integral T> constexpr explicit Currency(T inteiro) : raw_(inteiro * Escala) {}
    template <std::floating_point T> Currency(T) = delete;

    // The value from its raw count of ten-thousandths.
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }

    // Reads a decimal text: blanks around it, an optional sign, digits with "." or "," as the
    // decimal separator (when both occur, every separator but the last one groups thousands,
    // so "1.234,56" and "1,234.56" are 1234.56) and an optional exponent ("1.5E3"). More than
    // four decimals round to the nearest, a tie to the even last digit. Anything else, or a
    // value outside the 64-bit range, gives 0 with *ok false.
    static Currency fromText(QStringView texto, bool* ok = nullptr);
    // The double's shortest decimal text (the digits that print it exactly back), read as
    // above; infinities, NaN and values outside the range give 0 with *ok false.
    static Currency fromDouble(double valor, bool* ok = nullptr);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Escala; }
    // The value with exactly four decimals and "." as the separator ("-12.3400").
    QString toString() const;

    // Sums and differences; a result outside the 64-bit range throws Exception.
    Currency operator+(Currency outro) const;
    Currency operator-(Currency outro) const;
    Currency operator-() const;
    Currency& operator+=(Currency outro) { return *this = *this + outro; }
    Currency& operator-=(Currency outro) { return *this = *this - outro; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};
