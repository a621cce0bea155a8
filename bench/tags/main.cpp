// Times the decoding of a tagged receipt into ESC/POS bytes: a 2,000-line receipt translated
// 1,000 times, and the same translation of 2,000 and 20,000 lines to show it grows linearly
// with the text. Prints one line per figure.
#include "posprinter/models/kvescpos.h"
#include "posprinter/models/kvposprinter_base.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The component's side without a port: the decoding never reads from the printer.
class Impressora : public TKvPosPrinterBase {
public:
    Impressora() : modelo_(std::make_unique<TKvEscPosEpson>(this)) { SetPosPrinter(modelo_.get()); }
    bool Ativo() const override { return true; }
    void Ativar() override {}
    QByteArray TxRx(const QByteArray&, quint8, int, bool) override { return {}; }
    int TemCheque() override { return 0; }
    void GravarLog(const QByteArray&, bool, bool) override {}

private:
    std::unique_ptr<TKvEscPosEpson> modelo_;
};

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

double Traduzir(Impressora& impressora, const QByteArray& texto, int vezes, qsizetype& bytes) {
    const Clock::time_point inicio = Clock::now();
    for (int i = 0; i < vezes; ++i)
        bytes += impressora.TagProcessor().DecodificarTagsFormatacao(texto).size();
    return millisecondsSince(inicio);
}

} // namespace

int main() {
    Impressora impressora;
    qsizetype bytes = 0;

    const QByteArray recibo = Recibo(2000);
    const int linhas = static_cast<int>(recibo.count('\n'));
    constexpr int kVezes = 1000;
    const double ms = Traduzir(impressora, recibo, kVezes, bytes);
    std::printf("recibo de %d linhas traduzido %d vezes: %.0f ms, %.0f linhas/s\n", linhas, kVezes,
                ms, linhas * double(kVezes) / (ms / 1000.0));

    // Linear growth: ten times the lines should take about ten times as long. Each size is
    // timed over the same amount of text, in several rounds, keeping the best round, so a
    // busy machine disturbs the ratio less.
    const QByteArray pequeno = Recibo(2000);
    const QByteArray grande = Recibo(20000);
    double msPequeno = 1e300;
    double msGrande = 1e300;
    for (int rodada = 0; rodada < 5; ++rodada) {
        msPequeno = std::min(msPequeno, Traduzir(impressora, pequeno, 10, bytes) / 10);
        msGrande = std::min(msGrande, Traduzir(impressora, grande, 1, bytes));
    }
    std::printf("2.000 linhas: %.2f ms\n", msPequeno);
    std::printf("20.000 linhas: %.2f ms\n", msGrande);
    std::printf("razao 20.000 / 2.000 linhas: %.2f (limite 12)\n", msGrande / msPequeno);
    std::printf("(%lld bytes traduzidos)\n", static_cast<long long>(bytes));
    return 0;
}
