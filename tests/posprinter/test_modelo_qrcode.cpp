// QR-code data on every model whose command counts it in two bytes: the longest data that fits
// is sent whole, one byte more is refused rather than sent with a wrapped count.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(QrCodeModelos, LengthMustFitTheTwoCountBytes) {
    struct Case {
        const char* modelo;
        std::function<TKvPosPrinterClass&(ImpressoraModelo&)> usar;
        qsizetype maior; // the longest data whose count fits
    } cases[] = {
        {"Diebold",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscDiebold>(); },
         65532},
        {"CustomPos",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscCustomPos>(); },
         65532},
        {"ZJiang",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscZJiang>(); },
         65535},
        {"Datecs",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscDatecs>(); },
         65535},
        {"Bematech",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscBematech>(); },
         65535},
        {"Daruma",
         [](ImpressoraModelo& i) -> TKvPosPrinterClass& { return i.UsarModelo<TKvEscDaruma>(); },
         65533},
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
