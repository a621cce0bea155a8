#pragma once
// The receipt the receipt benchmarks print: an order of kLinhasRecibo lines with a logo, accents,
// right-aligned amounts, a barcode, a QR code and the cut.
#include "posprinter/models/kvbmp.h"

#include <QString>
#include <QStringList>

inline constexpr int kLinhasRecibo = 200;

// A 384 x 96 monochrome logo: a frame and diagonal stripes, as a Base64 BMP for "<bmp>".
inline QString Logo() {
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

// An order receipt of kLinhasRecibo lines: the logo, a header, items with accents and right-aligned
// amounts, totals, the order's barcode and QR code, the cut.
inline QStringList Recibo() {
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
    for (int item = 1; r.size() + 3 <= kLinhasRecibo - final.size(); ++item) {
        r << QStringLiteral("%1 MES-0042 Mesa de jantar extensível").arg(item)
          << QStringLiteral("4471 Carvalho 1,80m - Coleção Pátio")
          << QStringLiteral("<ad>1 x  1.250,00  - 50,00      = 1.200,00</ad>");
    }
    while (r.size() < kLinhasRecibo - final.size())
        r << QStringLiteral("Observação: entrega em até 30 dias");
    return r + final;
}
