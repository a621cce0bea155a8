// Times the two utility paths under every receipt line and DANFE field: justifying receipt
// lines and formatting amounts with "#,##0.00". Prints one line per figure.
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_preenchimento.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady-clock time as fractional milliseconds.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The lines are built before the clock starts, so only JustificarTexto is timed; i = 7 gives
// "000007 CAMISETA GOLA V 8x|R$ 7,07".
void justification() {
    constexpr int kLines = 100000;
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.append(QStringLiteral("%1 CAMISETA GOLA V %2x|R$ %3,%4")
                         .arg(i, 6, 10, QChar(u'0'))
                         .arg(i % 9 + 1)
                         .arg(i % 1000)
                         .arg(i % 100, 2, 10, QChar(u'0')));
    // Summing and printing the lengths keeps each call's result in use.
    qsizetype total = 0;
    const Clock::time_point start = Clock::now();
    for (const QString& line : std::as_const(lines))
        total += JustificarTexto(line, 48).size();
    const double ms = millisecondsSince(start);
    std::printf("JustificarTexto: %d linhas de 48 colunas em %.1f ms (%lld caracteres)\n", kLines,
                ms, static_cast<long long>(total));
}

void numberFormatting() {
    constexpr int kNumbers = 1000000;
    const QString mask = QStringLiteral("#,##0.00");
    qsizetype total = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kNumbers; ++i)
        total += FormatarNumeroBrasil(i * 12.345 - 500000.0, mask).size();
    const double ms = millisecondsSince(start);
    std::printf("FormatarNumeroBrasil \"#,##0.00\": %d números em %.1f ms (%lld caracteres)\n",
                kNumbers, ms, static_cast<long long>(total));
}

} // namespace

int main() {
    justification();
    numberFormatting();
    return 0;
}
