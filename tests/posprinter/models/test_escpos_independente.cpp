// An independent check of the ESC/POS bytes: for the commands both produce (initialisation,
// alignment, cut, code page, QR code, Code 128, drawer), our bytes against those of an ESC/POS
// encoder written by others, published on the npm registry. The test installs the encoder from
// the committed lock file into the build folder (once, under a lock, as the test programs run
// in parallel) and runs a small script that prints its bytes.
#include "posprinter/models/kvescpos.h"

#include "tests/posprinter/test_encoder_independente.h"
#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

class EscPosIndependente : public encoder_independente::TesteEncoder {
protected:
    void SetUp() override {
        TesteEncoder::SetUp();
        impressora.UsarModelo<TKvEscPosEpson>();
    }

    // Without the line end: ours end a line with LF, and that line end is no part of the
    // command under test.
    QByteArray Encoder(const char* caso) const { return BytesDoCaso(caso, true); }

    ImpressoraDeTeste impressora;
    TKvEscPosEpson& Epson() { return static_cast<TKvEscPosEpson&>(*impressora.PosPrinter()); }
};

TEST_F(EscPosIndependente, Initialisation) {
    // Both begin with ESC @. On purpose the rest differs: the encoder also leaves Kanji mode
    // (FS .) and selects font A (ESC M 0); our "</zera>" follows the reset with the line spacing
    // and the code page the component is set to, which the receipt relies on.
    const QByteArray deles = Encoder("inicializa");
    EXPECT_EQ(deles, Hex("1B 40 1C 2E 1B 4D 00"));
    EXPECT_TRUE(deles.startsWith(Epson().Cmd().Zera));
    EXPECT_TRUE(impressora.Decodificar("</zera>").startsWith(Epson().Cmd().Zera));
}

TEST_F(EscPosIndependente, Cuts) {
    impressora.LinhasEntreCupons = 0;
    EXPECT_EQ(impressora.Decodificar("</corte_total>"), Encoder("corte_total"));
    EXPECT_EQ(impressora.Decodificar("</corte_parcial>"), Encoder("corte_parcial"));
}

TEST_F(EscPosIndependente, CodePages) {
    const struct {
        const char* caso;
        TKvPosPaginaCodigo pagina;
    } cases[] = {{"pagina_cp437", pc437},
                 {"pagina_cp850", pc850},
                 {"pagina_cp852", pc852},
                 {"pagina_cp860", pc860},
                 {"pagina_windows1252", pc1252}};
    for (const auto& k : cases) {
        // The encoder selects the page in front of the text it is given ("a").
        EXPECT_EQ(Epson().ComandoPaginaCodigo(k.pagina) + "a", Encoder(k.caso)) << k.caso;
    }
}

TEST_F(EscPosIndependente, AlignedLines) {
    // The encoder aligns in the text as our blocks do (no ESC a), and selects its code page
    // first. On purpose ours also pads a centred or left-aligned line on the right: a block
    // fills its whole line, where the encoder leaves the end of the line empty.
    const QByteArray pagina = Hex("1B 74 02");
    const struct {
        const char* caso;
        const char* texto;
    } cases[] = {
        {"centro_par", "<ce>Total R$ 12,00</ce>"},
        {"centro_impar", "<ce>TOTAL A PAGAR</ce>"},
        {"centro_acentos", "<ce>Ação e Conceição</ce>"},
        {"direita", "<ad>15/03/2024 14:32:05</ad>"},
        {"esquerda", "<ae>Vendedor : Márcia</ae>"},
    };
    for (const auto& k : cases) {
        const QByteArray nosso = impressora.Imprimir(QString::fromUtf8(k.texto));
        EXPECT_EQ(nosso.size(), 48) << k.caso;
        QByteArray deles = Encoder(k.caso);
        ASSERT_TRUE(deles.startsWith(pagina)) << k.caso;
        deles.remove(0, pagina.size());
        QByteArray semFinal = nosso;
        while (semFinal.endsWith(' '))
            semFinal.chop(1);
        EXPECT_EQ(semFinal, deles) << k.caso;
    }
}

TEST_F(EscPosIndependente, QrCodes) {
    const struct {
        const char* caso;
        QByteArray dados;
        int tipo, largura, nivel;
    } cases[] = {
        {"qr_padrao", "https://exemplo.com.br/pedido/4711", 2, 4, 0},
        {"qr_modelo1", "4711", 1, 8, 3},
        {"qr_m", "ABC", 2, 1, 1},
        {"qr_q_longo", QByteArray(300, 'x'), 2, 6, 2},
    };
    // The encoder takes module sizes up to 8; ours go to 16, as the printers allow.
    for (const auto& k : cases) {
        impressora.ConfigQRCode.SetTipo(k.tipo);
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        EXPECT_EQ(impressora.Decodificar("<qrcode>" + k.dados + "</qrcode>"), Encoder(k.caso))
            << k.caso;
    }
}

// The GS k command and the three settings before it, apart.
struct CodigoDeBarras {
    QByteArray gsk;
    std::map<char, char> ajustes; // GS w, GS h, GS H by their letter
};

CodigoDeBarras Separar(const QByteArray& bytes) {
    CodigoDeBarras c;
    const qsizetype k = bytes.indexOf(Hex("1D 6B"));
    c.gsk = k < 0 ? QByteArray() : bytes.mid(k);
    const QByteArray ajustes = k < 0 ? bytes : bytes.left(k);
    for (qsizetype i = 0; i + 2 < ajustes.size(); i += 3)
        c.ajustes[ajustes[i + 1]] = ajustes[i + 2];
    return c;
}

TEST_F(EscPosIndependente, Code128) {
    // The encoder counts bar widths from 1 where GS w counts from 2, so its width n is our
    // width n + 1; it sends the height before the width. The order of these settings makes no
    // difference to the printer, so they are compared as a set, and the barcode itself byte for
    // byte.
    const struct {
        const char* caso;
        QByteArray texto;
        TKvECFConfigBarras barras;
    } cases[] = {
        {"code128_pedido", "<code128>4711</code128>", {false, 0, 0, 0}},
        {"code128_texto", "<code128>ABC-123</code128>", {true, 4, 100, 0}},
        {"code128_conjunto_a", "<code128>{A12</code128>", {false, 3, 50, 0}},
    };
    for (const auto& k : cases) {
        impressora.ConfigBarras = k.barras;
        const CodigoDeBarras nosso = Separar(impressora.Decodificar(k.texto));
        const CodigoDeBarras deles = Separar(Encoder(k.caso));
        EXPECT_FALSE(nosso.gsk.isEmpty()) << k.caso;
        EXPECT_EQ(nosso.gsk, deles.gsk) << k.caso;
        EXPECT_EQ(nosso.ajustes, deles.ajustes) << k.caso;
        EXPECT_EQ(nosso.ajustes.size(), 3u) << k.caso;
    }
}

TEST_F(EscPosIndependente, NormalFontEndsInversePrint) {
    // ESC ! 0 does not end GS B: after "</fn>" ours send GS B 0 as the encoder does to turn
    // inverse print off. The encoder selects its code page before the text, ours reset the
    // print mode: both aside, the bytes are the same.
    QByteArray nosso = impressora.Imprimir(QStringLiteral("<in>X</fn>Y"));
    QByteArray deles = Encoder("invertido");
    ASSERT_EQ(nosso.count(Hex("1B 21 00")), 1);
    nosso.replace(Hex("1B 21 00"), "");
    ASSERT_EQ(deles.count(Hex("1B 74 02")), 1);
    deles.replace(Hex("1B 74 02"), "");
    EXPECT_EQ(nosso, deles);
}

TEST_F(EscPosIndependente, DrawerPulse) {
    // The encoder takes the pulse in milliseconds (2 ms a unit): 100 and 400 are our default
    // 50 and 200 units.
    EXPECT_EQ(impressora.Decodificar("</abre_gaveta>"), Encoder("gaveta_1"));
    EXPECT_EQ(impressora.Decodificar("<abre_gaveta>2</abre_gaveta>"), Encoder("gaveta_2"));
}

} // namespace
