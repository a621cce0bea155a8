// Barcodes and QR codes beyond the ESC/POS command table: the Code 128 without selector of
// the models that take none, and the length bytes that never wrap.
#include "posprinter/models/kvescpos.h"

#include "device_pares.h"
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

// The QR codes of the program's settings (model 2, module 4, level L) on 48 columns: data one
// byte past what a symbol holds is refused, and a symbol wider than the 576 printable dots gets
// a narrower module, so the printer never skips it.
TEST(CodBarras, QrCodeTheProgramPrintsFitsThePaper) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    const auto qr = [](qsizetype bytes) {
        return "<qrcode>" + QByteArray(bytes, 'x') + "</qrcode>";
    };
    const auto modulo = [](int pontos) { return Hex("1D 28 6B 03 00 31 43") + char(pontos); };
    EXPECT_TRUE(impressora.Decodificar(qr(1840)).contains(modulo(4)));
    EXPECT_TRUE(impressora.Decodificar(qr(1952)).contains(modulo(3)));
    EXPECT_TRUE(impressora.Decodificar(qr(2953)).contains(modulo(3)));
    EXPECT_EQ(device_teste::MensagemDoErro<EPosPrinterException>(
                  [&] { impressora.Decodificar(qr(2954)); }),
              QStringLiteral(
                  "QRCode com 2954 bytes, acima do máximo de 2953 bytes do nível de correção L"));
    impressora.Decodificar("<qrcode_largura>16</qrcode_largura>");
    EXPECT_TRUE(impressora.Decodificar(qr(106)).contains(modulo(15)));
    EXPECT_TRUE(impressora.Decodificar(qr(78)).contains(modulo(16)));
    impressora.Decodificar("<qrcode_error>3</qrcode_error>");
    EXPECT_EQ(device_teste::MensagemDoErro<EPosPrinterException>(
                  [&] { impressora.Decodificar(qr(1274)); }),
              QStringLiteral(
                  "QRCode com 1274 bytes, acima do máximo de 1273 bytes do nível de correção H"));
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
