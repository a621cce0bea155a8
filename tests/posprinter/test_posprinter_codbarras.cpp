// Barcodes and QR codes beyond the ESC/POS command table: the Code 128 without selector of
// the models that take none, and the length bytes that never wrap.
#include "posprinter/models/kvescpos.h"

#include "test_kvposprinter_harness.h"

#include <gtest/gtest.h>

namespace {

TEST(CodBarras, Code128WithoutSelector) {
    const QByteArray ajustes = Hex("1D 77 02 1D 68 32 1D 48 00");
    const struct {
        const char* shows;
        const char* tag;
        QByteArray codigo;
        QByteArray esperado;
    } cases[] = {
        {"Code 128", "<code128>", "4711", ajustes + Hex("1D 6B 49 04") + "4711"},
        {"A, B and C are all plain Code 128", "<code128a>", "AB",
         ajustes + Hex("1D 6B 49 02") + "AB"},
        {"no digit pairs for C", "<code128c>", "12345", ajustes + Hex("1D 6B 49 05") + "12345"},
        {"a selector of its own is kept", "<CODE128B>", "{A12",
         ajustes + Hex("1D 6B 49 04") + "{A12"},
        {"empty code", "<code128>", "", ajustes + Hex("1D 6B 49 00")},
        {"other symbologies as on ESC/POS", "<ean8>", "1234567",
         ajustes + Hex("1D 6B 44 07") + "1234567"},
        {"no symbology: the code as text", "<std>", "99", "99"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ComandoCode128Simples(QString::fromLatin1(k.tag), k.codigo, false, 0, 0),
                  k.esperado)
            << k.shows;
}

TEST(CodBarras, QrLengthNeverWraps) {
    ImpressoraDeTeste impressora;
    TKvEscPosEpson& epson = impressora.UsarModelo<TKvEscPosEpson>();
    // 65,532 bytes of data and the 3 of the function fill the two length bytes exactly.
    const QByteArray maior(65532, 'x');
    const QByteArray r = epson.ComandoQrCode(maior);
    EXPECT_NE(r.indexOf(Hex("1D 28 6B FF FF 31 50 30")), -1);
    EXPECT_TRUE(r.endsWith(maior + Hex("1D 28 6B 03 00 31 51 30")));
    try {
        epson.ComandoQrCode(maior + 'x');
        FAIL() << "one byte more would wrap the length";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("QRCode com 65533 bytes, acima do máximo de 65532 bytes do comando"));
    }
}

TEST(CodBarras, BarcodeTooLongForItsCountIsAClearError) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    // The tag text goes through the data adjustment (cut at 255) and then gets its selector.
    try {
        impressora.Decodificar("<code128>" + QByteArray(300, '1') + "</code128>");
        FAIL() << "257 bytes do not fit the count";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral(
                      "Código de barras com 257 bytes, acima do máximo de 255 bytes do comando"));
    }
    EXPECT_NO_THROW(impressora.Decodificar("<code128>" + QByteArray(253, '1') + "</code128>"));
}

} // namespace
