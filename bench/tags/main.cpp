// Times the decoding of a tagged receipt into ESC/POS bytes through the printer component's own
// tag handlers, as a print runs them with no log configured: a 2,000-line receipt decoded 1,000
// times, and whether decoding grows linearly with the text. The linear check runs 2,000 lines
// ten times against 20,000 lines once (each side five times a round), in alternating rounds
// after a warm-up; the goal is a median ratio of at most 12. Prints one line per figure and the
// peak memory; exits 1 when the goal is missed.
#include "bench/common/rounds.h"
#include "posprinter/kvposprinter.h"

#include <QByteArray>

#include <cstdio>

namespace {

constexpr double kMetaLinear = 12;
constexpr int kRodadas = 7;
// Each side of a round decodes its text this many times: rounds of some 50 ms, so the load of a
// shared machine does not decide the ratio.
constexpr int kRepeticoes = 5;

// A receipt of about the given number of lines in the shape the order receipt has: a header,
// items of three lines each (the third a right-aligned block), totals, a barcode and a cut.
QByteArray Recibo(int linhas) {
    QByteArray r = "</zera>\n<ce><n>Moveis Zarazorede Decoracao Ltda</n></ce>\n"
                   "</linha_simples>\n<ad>15/03/2024 14:32:05</ad>\n<n>ORCAMENTO : 4711</n>\n"
                   "</linha_dupla>\n";
    int escritas = 6;
    for (int item = 1; escritas + 3 <= linhas - 8; ++item, escritas += 3) {
        r += QByteArray::number(item) + " MES-0042 Mesa de jantar extensivel\n";
        r += "4471 Carvalho 1,80m\n";
        r += "<ad>         1 x  1.250,00  - 50,00      = 1.200,00</ad>\n";
    }
    r += "</linha_dupla>\n</fn></ce><n>Total R$ 1.899,60</n>\n"
         "</fn></ce>TOTAL A PAGAR : <e>1.819,60</e></fn></ce>\n</ae>\n"
         "</ce><code128>4711</code128>\n</linha_simples>\n</fn></ce><n>Assinatura\n"
         "</corte_total>\n";
    return r;
}

qsizetype Traduzir(TKvPosPrinter& impressora, const QByteArray& texto, int vezes) {
    qsizetype bytes = 0;
    for (int i = 0; i < vezes; ++i)
        bytes += impressora.TagProcessor().DecodificarTagsFormatacao(texto).size();
    return bytes;
}

} // namespace

int main() {
    // The real component and its real log path: no log handler, no log file.
    TKvPosPrinter impressora;
    impressora.SetModelo(ppEscPosEpson);
    qsizetype bytes = 0;

    const QByteArray recibo = Recibo(2000);
    const int linhas = static_cast<int>(recibo.count('\n'));
    constexpr int kVezes = 1000;
    const double ms = BenchMilliseconds([&] { bytes += Traduzir(impressora, recibo, kVezes); });
    std::printf("recibo de %d linhas traduzido %d vezes: %.0f ms, %.0f linhas/s\n", linhas, kVezes,
                ms, linhas * double(kVezes) / (ms / 1000.0));

    // Ten times the lines should take about ten times as long.
    const QByteArray grande = Recibo(20000);
    const BenchRatios r = BenchAlternate(
        kRodadas, [&] { bytes += Traduzir(impressora, grande, kRepeticoes); },
        [&] { bytes += Traduzir(impressora, recibo, 10 * kRepeticoes); });
    std::printf("20.000 linhas, %d vezes: %.2f ms\n", kRepeticoes, r.sideMs);
    std::printf("2.000 linhas, %d vezes: %.2f ms\n", 10 * kRepeticoes, r.yardstickMs);
    std::printf("razao 20.000 / (10 x 2.000) linhas, mediana de %d rodadas: %.2f (limite %.0f)\n",
                kRodadas, r.median * 10, kMetaLinear);
    std::printf("razao minima: %.2f\n", r.minimum * 10);
    std::printf("pico de memoria (MiB): %.1f\n", BenchPeakMemoryMiB());
    std::printf("(%lld bytes traduzidos)\n", static_cast<long long>(bytes));
    if (r.median * 10 > kMetaLinear) {
        std::printf("META NAO ATINGIDA: a traducao nao cresce linearmente com o texto\n");
        return 1;
    }
    return 0;
}
