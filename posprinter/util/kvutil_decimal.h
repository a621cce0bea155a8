#pragma once
// A double seen as the decimal number the user reads: 15 significant digits, correctly rounded
// from the binary value. Masks and ArredondarPara round this decimal, so 1.005 at two places
// gives 1.01 and 2.675 gives 2.68, where rounding the binary double would give 1.00 and 2.67.
#include <string>

struct TDecimal {
    bool negativo = false;
    std::string digitos; // significant digits without leading or trailing zeros; empty = zero
    int expoente = 0;    // the value is 0.digitos times ten to this power

    bool zero() const { return digitos.empty(); }
};

// Finite values only.
TDecimal DecimalDe(double valor);
// Rounds to `casas` places after the decimal point (a negative count rounds to tens,
// hundreds...), halves away from zero.
void ArredondarDecimal(TDecimal& d, int casas);
double DecimalParaDouble(const TDecimal& d);
