/*
 * Turns a double into its decimal form of 15 significant digits, rounds that form at a given
 * number of places, and turns it back into a double. DecimalDe reads the digits and exponent from
 * a scientific-notation text, ArredondarDecimal works only on the digit string, and
 * DecimalParaDouble rebuilds a text for from_chars.
 */
#include "posprinter/util/kvutil_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSignificantDigits = 15;

void stripTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

} // namespace

TDecimal DecimalDe(double valor) {
    TDecimal d;
    d.negativo = std::signbit(valor);
    // "d.dddddddddddddde+XX": one digit, the point, 14 digits, the exponent.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor),
                                 std::chars_format::scientific, kSignificantDigits - 1);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    // The point is skipped. For 1.005, "1.00500000000000e+00" gives "1005" after stripping, with
    // exponent 0 + 1 = 1, that is 0.1005 × 10^1.
    d.digitos = text.substr(0, 1) + text.substr(2, e - 2);
    d.expoente = std::atoi(text.c_str() + e + 1) + 1;
    stripTrailingZeros(d.digitos);
    if (d.zero())
        d.expoente = 0;
    return d;
}

void ArredondarDecimal(TDecimal& d, int casas) {
    // keep is the count of digits that stay. For 1.005 at 2 places it is 1 + 2 = 3, so the '5' at
    // index 3 rounds "100" up to "101", which is 1.01.
    const long keep = static_cast<long>(d.expoente) + casas;
    if (d.zero() || keep >= static_cast<long>(d.digitos.size()))
        return;
    if (keep < 0) {
        d.digitos.clear();
        d.expoente = 0;
        return;
    }
    const bool up = d.digitos[static_cast<std::size_t>(keep)] >= '5';
    d.digitos.resize(static_cast<std::size_t>(keep));
    if (up) {
        // A carry runs over the nines. For 0.999 at 2 places, "99" is kept, both nines drop, and
        // the result is "1" with exponent 1.
        while (!d.digitos.empty() && d.digitos.back() == '9')
            d.digitos.pop_back();
        if (d.digitos.empty()) {
            d.digitos = "1";
            ++d.expoente;
        } else {
            ++d.digitos.back();
        }
    }
    stripTrailingZeros(d.digitos);
    if (d.zero())
        d.expoente = 0;
}

double DecimalParaDouble(const TDecimal& d) {
    if (d.zero())
        return 0.0;
    const std::string text = "0." + d.digitos + "e" + std::to_string(d.expoente);
    double value = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only the exponent can leave the range, so a positive one gives infinity and a negative one
    // gives zero.
    if (r.ec == std::errc::result_out_of_range)
        value = d.expoente > 0 ? HUGE_VAL : 0.0;
    return d.negativo ? -value : value;
}
