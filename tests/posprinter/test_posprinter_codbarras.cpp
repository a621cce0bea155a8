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
    const auto erro = [](int bytes) {
        return QStringLiteral(
                   "Código de barras com %1 bytes, acima do máximo de 255 bytes do comando")
            .arg(bytes);
    };
    const struct {
        const char* shows;
        QByteArray texto;
        int bytes; // of the command's code; 0 when it fits
    } cases[] = {
        {"Code 128: the code and its selector", "<code128>" + QByteArray(300, '1') + "</code128>",
         302},
        {"Code 128 that just fits", "<code128>" + QByteArray(253, '1') + "</code128>", 0},
        {"Code 128 one byte over", "<code128>" + QByteArray(254, '1') + "</code128>", 256},
        // Set C packs two digits a byte: 600 digits are 300 bytes, never a shorter number.
        {"Code 128 set C", "<code128c>" + QByteArray(600, '9') + "</code128c>", 302},
        {"Code 128 set C that just fits", "<code128c>" + QByteArray(506, '9') + "</code128c>", 0},
        {"Code 128 set C one pair over", "<code128c>" + QByteArray(508, '9') + "</code128c>", 256},
        {"Code 39 is not cut either", "<code39>" + QByteArray(300, 'A') + "</code39>", 300},
    };
    for (const auto& k : cases) {
        ImpressoraDeTeste impressora;
        impressora.UsarModelo<TKvEscPosEpson>();
        if (k.bytes == 0) {
            EXPECT_NO_THROW(impressora.Decodificar(k.texto)) << k.shows;
            continue;
        }
        try {
            impressora.Decodificar(k.texto);
            ADD_FAILURE() << k.shows << ": printed a code its count cannot hold";
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), erro(k.bytes)) << k.shows;
        }
    }
}

// The set C digits reach the printer whole: 506 digits are 253 pairs after the selector.
TEST(CodBarras, LongCode128SetCKeepsEveryDigit) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    QByteArray digitos;
    QByteArray pares;
    for (int i = 0; i < 253; ++i) {
        digitos += QByteArray::number(10 + i % 90);
        pares += static_cast<char>(10 + i % 90);
    }
    EXPECT_EQ(impressora.Decodificar("<code128c>" + digitos + "</code128c>"),
              Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 FF") + "{C" + pares);
}

} // namespace
