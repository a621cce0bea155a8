// Prints a 200-line receipt with a QR code and a 384-dot-wide logo 1,000 times through the
// whole component (buffer, code page, line feeds, tags, image conversion, port) to a file
// port, and reports receipts per second and the process's peak memory. One line per figure.
#include "posprinter/kvposprinter.h"
#include "posprinter/models/kvbmp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecibos = 1000;
constexpr int kLinhas = 200;

// A 384 x 96 monochrome logo: a frame and diagonal stripes, as a Base64 BMP for "<bmp>".
QString Logo() {
    TKvBitmap bmp;
    bmp.Largura = 384;
    bmp.Altura = 96;
    bmp.BitsPorPixel = 1;
    bmp.Paleta = {0x000000, 0xFFFFFF};
    for (int y = 0; y < bmp.Altura; ++y)
        for (int x = 0; x < bmp.Largura; ++x) {
            const bool borda = x < 4 || y < 4 || x >= bmp.Largura - 4 || y >= bmp.Altura - 4;
            bmp.Pixels.push_back(borda || (x + y) % 16 < 4 ? 0x000000 : 0xFFFFFF);
        }
    return QString::fromLatin1(GravarBitmapMonocromatico(bmp).toBase64());
}

// An order receipt of kLinhas lines: the logo, a header, items with accents and right-aligned
// amounts, totals, the order's barcode and QR code, the cut.
QStringList Recibo() {
    QStringList r = {QStringLiteral("</zera>"),
                     QStringLiteral("</ce><bmp>") + Logo() + QStringLiteral("</bmp>"),
                     QStringLiteral("<ce><n>Móveis Zarazorede Decoração Ltda</n></ce>"),
                     QStringLiteral("</linha_simples>"),
                     QStringLiteral("<ad>15/03/2024 14:32:05</ad>"),
                     QStringLiteral("<n>ORÇAMENTO : 4711</n>"),
                     QStringLiteral("</linha_dupla>")};
    const QStringList final = {
        QStringLiteral("</linha_dupla>"),
        QStringLiteral("</fn></ce><n>Total R$ 1.899,60</n>"),
        QStringLiteral("</fn></ce>TOTAL A PAGAR : <e>1.819,60</e></fn></ce>"),
        QStringLiteral("</ae>"),
        QStringLiteral("</ce><code128>4711</code128>"),
        QStringLiteral("<qrcode>https://zarazorede.com.br/pedido/4711?loja=01</qrcode>"),
        QStringLiteral("</corte_total>"),
    };
    for (int item = 1; r.size() + 3 <= kLinhas - final.size(); ++item) {
        r << QStringLiteral("%1 MES-0042 Mesa de jantar extensível").arg(item)
          << QStringLiteral("4471 Carvalho 1,80m - Coleção Pátio")
          << QStringLiteral("<ad>1 x  1.250,00  - 50,00      = 1.200,00</ad>");
    }
    while (r.size() < kLinhas - final.size())
        r << QStringLiteral("Observação: entrega em até 30 dias");
    return r + final;
}

long PicoMemoriaKiB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

} // namespace

int main() {
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return 1;
    const QString arquivo = pasta.filePath(QStringLiteral("recibos.prn"));
    const QStringList recibo = Recibo();

    TKvPosPrinter impressora;
    impressora.SetModelo(ppEscPosEpson);
    impressora.SetPorta(arquivo);
    impressora.LinhasEntreCupons = 4;
    impressora.Ativar();

    const Clock::time_point inicio = Clock::now();
    for (int i = 0; i < kRecibos; ++i) {
        impressora.Buffer().Assign(recibo);
        impressora.Imprimir(QString(), false, true, true, 1);
    }
    const double segundos = std::chrono::duration<double>(Clock::now() - inicio).count();
    impressora.Desativar();

    const qint64 bytes = QFile(arquivo).size();
    std::printf("receipt lines: %d\n", static_cast<int>(recibo.size()));
    std::printf("bytes per receipt: %lld\n", static_cast<long long>(bytes / kRecibos));
    std::printf("receipts per second: %.1f\n", kRecibos / segundos);
    std::printf("peak memory (MiB): %.1f\n", PicoMemoriaKiB() / 1024.0);
    return 0;
}
