// QR-code data on every model whose command counts it in two bytes: the longest data that fits
// is sent whole, one byte more is refused rather than sent with a wrapped count.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

TEST(QrCodeModelos, LengthMustFitTheTwoCountBytes) {
    struct Case {
        const char* modelo;
        UsarModeloFn usar;
        qsizetype maior; // the longest data whose count fits
    } cases[] = {
        {"Diebold", Usar<TKvEscDiebold>, 65532},   {"CustomPos", Usar<TKvEscCustomPos>, 65532},
        {"ZJiang", Usar<TKvEscZJiang>, 65535},     {"Datecs", Usar<TKvEscDatecs>, 65535},
        {"Bematech", Usar<TKvEscBematech>, 65535}, {"Daruma", Usar<TKvEscDaruma>, 65533},
    };
    for (const Case& k : cases) {
        ImpressoraModelo impressora;
        TKvPosPrinterClass& modelo = k.usar(impressora);
        const QByteArray cabe(k.maior, 'q');
        const QByteArray r = modelo.ComandoQrCode(cabe);
        EXPECT_TRUE(r.contains(cabe)) << k.modelo;
        // Every model's count then reaches 65535.
        EXPECT_TRUE(r.contains(Hex("FF FF"))) << k.modelo;
        try {
            modelo.ComandoQrCode(cabe + 'q');
            ADD_FAILURE() << k.modelo << " accepted data whose count wraps";
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("QRCode com %1 bytes, acima do máximo de %2 "
                                                  "bytes do comando")
                                       .arg(k.maior + 1)
                                       .arg(k.maior))
                << k.modelo;
        }
    }
}

} // namespace
