// The ESC/POS command set byte for byte: the command table, the print-mode byte, code pages,
// drawer, page mode, cheque commands, barcodes, QR codes and the logo key-code check.
#include "posprinter/models/kvescpos.h"

#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh ImpressoraDeTeste with the Epson model selected, so settings a test
// changes (code page, drawer timing, page mode, QR and barcode configuration) never carry over to
// the next test.
class EscPosComandos : public ::testing::Test {
protected:
    ImpressoraDeTeste impressora;
    // Members are initialised in declaration order, so this reference is bound only after
    // impressora is built; placing it above impressora would call UsarModelo on an object not yet
    // constructed.
    TKvEscPosEpson& epson = impressora.UsarModelo<TKvEscPosEpson>();
};

TEST_F(EscPosComandos, CommandTableByteForByte) {
    const TKvPosComandos& c = epson.Cmd();
    struct Case {
        const char* campo;
        // A reference, so each row compares the table's own field rather than a copy taken when
        // the array was built.
        const QByteArray& valor;
        const char* hex;
    } cases[] = {
        {"Zera", c.Zera, "1B 40"},
        {"PuloDeLinha", c.PuloDeLinha, "0A"},
        {"PuloDePagina", c.PuloDePagina, "0C"},
        {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, "1B 32"},
        {"EspacoEntreLinhas", c.EspacoEntreLinhas, "1B 33"},
        {"FonteNormal", c.FonteNormal, "1B 21 00"},
        {"FonteA", c.FonteA, "1B 4D 00"},
        {"FonteB", c.FonteB, "1B 4D 01"},
        {"LigaNegrito", c.LigaNegrito, "1B 45 01"},
        {"DesligaNegrito", c.DesligaNegrito, "1B 45 00"},
        {"LigaExpandido", c.LigaExpandido, "1D 21 10"},
        {"DesligaExpandido", c.DesligaExpandido, "1D 21 00"},
        {"LigaAlturaDupla", c.LigaAlturaDupla, "1D 21 01"},
        {"DesligaAlturaDupla", c.DesligaAlturaDupla, "1D 21 00"},
        {"LigaSublinhado", c.LigaSublinhado, "1B 2D 01"},
        {"DesligaSublinhado", c.DesligaSublinhado, "1B 2D 00"},
        {"LigaInvertido", c.LigaInvertido, "1D 42 01"},
        {"DesligaInvertido", c.DesligaInvertido, "1D 42 00"},
        {"LigaCondensado", c.LigaCondensado, "0F"},
        {"DesligaCondensado", c.DesligaCondensado, "12"},
        {"AlinhadoEsquerda", c.AlinhadoEsquerda, "1B 61 00"},
        {"AlinhadoCentro", c.AlinhadoCentro, "1B 61 01"},
        {"AlinhadoDireita", c.AlinhadoDireita, "1B 61 02"},
        {"CorteTotal", c.CorteTotal, "1D 56 00"},
        {"CorteParcial", c.CorteParcial, "1D 56 01"},
        {"Beep", c.Beep, "1B 28 41 05 00 61 64 01 32 32"},
        {"LigaModoPagina", c.LigaModoPagina, "1B 4C"},
        {"DesligaModoPagina", c.DesligaModoPagina, "1B 53"},
        {"ImprimePagina", c.ImprimePagina, "1B 0C"},
        {"LigaItalico", c.LigaItalico, ""},
        {"DesligaItalico", c.DesligaItalico, ""},
    };
    // The field name is streamed on failure so the message names the entry whose bytes differ.
    for (const Case& k : cases)
        EXPECT_EQ(k.valor, Hex(k.hex)) << k.campo;
    EXPECT_EQ(epson.ModeloStr(), QStringLiteral("EscPosEpson"));
    EXPECT_EQ(
        epson.TagsNaoSuportadas(),
        QStringList({QStringLiteral("<msi>"), QStringLiteral("<i>"), QStringLiteral("</i>")}));
    // Exact comparison of doubles holds here because 0.75 and 2.0 are exactly representable.
    EXPECT_EQ(epson.RazaoColunaFonte().Condensada, 0.75);
    EXPECT_EQ(epson.RazaoColunaFonte().Expandida, 2.0);
}

// Every case expects ESC ! followed by one byte holding all active modes as bits: bold 0x08,
// condensed 0x01, double height 0x10, double width 0x20, underline 0x80. For example, bold after
// expanded is 0x20 | 0x08 = 0x28, and turning expanded off again leaves 0x08.
TEST_F(EscPosComandos, FontResendsTheWholePrintMode) {
    // Each step is one font command applied to the state the steps before left.
    struct Passo {
        TKvPosTipoFonte fonte;
        bool ligar;
        const char* hex;
    };
    struct Case {
        const char* shows;
        std::vector<Passo> passos;
    } cases[] = {
        {"bold alone", {{ftNegrito, true, "1B 21 08"}}},
        {"bold after expanded keeps double width",
         {{ftExpandido, true, "1B 21 20"},
          {ftNegrito, true, "1B 21 28"},
          {ftExpandido, false, "1B 21 08"}}},
        {"condensed then bold", {{ftCondensado, true, "1B 21 01"}, {ftNegrito, true, "1B 21 09"}}},
        {"double height and underline",
         {{ftAlturaDupla, true, "1B 21 10"}, {ftSublinhado, true, "1B 21 90"}}},
        {"inverse follows the print mode while on",
         {{ftInvertido, true, "1D 42 01"},
          {ftNegrito, true, "1B 21 08 1D 42 01"},
          {ftInvertido, false, "1D 42 00"},
          {ftNegrito, false, "1B 21 00"}}},
        {"italic adds nothing: ESC/POS has none",
         {{ftItalico, true, ""}, {ftNegrito, true, "1B 21 08"}}},
        {"font B and back to A", {{ftFonteB, true, "1B 4D 01"}, {ftFonteB, false, "1B 4D 00"}}},
        {"normal gives nothing", {{ftNormal, true, ""}, {ftNormal, false, ""}}},
    };
    for (const Case& k : cases) {
        // Each case starts from the normal font, so the state left by one case cannot change the
        // bytes expected in the next.
        impressora.FonteStatus = {ftNormal};
        for (const Passo& p : k.passos) {
            EXPECT_EQ(epson.ComandoFonte(p.fonte, p.ligar), Hex(p.hex)) << k.shows;
            // The state is updated only after the comparison, so each command is built from the
            // modes set by the earlier steps. Applying Definir first would make every step see its
            // own change twice.
            impressora.FonteStatus.Definir(p.fonte, p.ligar);
        }
    }
}

// Code pages map to ESC t n, and pcNone and pcUTF8 produce no selection. The drawer command is ESC
// p m t1 t2: any number up to 1 (even negative) selects pin 0, and 2 or more selects pin 1. The
// default pulse is 0x32 on and 0xC8 off.
TEST_F(EscPosComandos, CodePageDrawerAndLineSpacing) {
    const struct {
        TKvPosPaginaCodigo pagina;
        const char* hex;
    } paginas[] = {{pc437, "1B 74 00"}, {pc850, "1B 74 02"},  {pc852, "1B 74 12"},
                   {pc860, "1B 74 03"}, {pc1252, "1B 74 10"}, {pcNone, ""},
                   {pcUTF8, ""}};
    for (const auto& p : paginas)
        EXPECT_EQ(epson.ComandoPaginaCodigo(p.pagina), Hex(p.hex)) << p.pagina;

    const struct {
        int gaveta;
        const char* hex;
    } gavetas[] = {{-3, "1B 70 00 32 C8"},
                   {0, "1B 70 00 32 C8"},
                   {1, "1B 70 00 32 C8"},
                   {2, "1B 70 01 32 C8"},
                   {7, "1B 70 01 32 C8"}};
    for (const auto& g : gavetas)
        EXPECT_EQ(epson.ComandoGaveta(g.gaveta), Hex(g.hex)) << g.gaveta;
    // The drawer timing comes from ConfigGaveta, so these values become the last two bytes: 10 is
    // 0x0A and 255 is 0xFF.
    impressora.ConfigGaveta.TempoON = 10;
    impressora.ConfigGaveta.TempoOFF = 255;
    EXPECT_EQ(epson.ComandoGaveta(1), Hex("1B 70 00 0A FF"));

    // Zero asks for the default spacing (ESC 2); any other value goes out with ESC 3, so 30
    // becomes 0x1E.
    EXPECT_EQ(epson.ComandoEspacoEntreLinhas(0), Hex("1B 32"));
    EXPECT_EQ(epson.ComandoEspacoEntreLinhas(30), Hex("1B 33 1E"));
    // Each skipped line is a space and a line feed, three lines giving three pairs; zero or a
    // negative count produces an empty array.
    EXPECT_EQ(epson.ComandoPuloLinhas(3), Hex("20 0A 20 0A 20 0A"));
    EXPECT_EQ(epson.ComandoPuloLinhas(0), QByteArray());
    EXPECT_EQ(epson.ComandoPuloLinhas(-2), QByteArray());
}

TEST_F(EscPosComandos, InitialisationIsSpacingThenCodePage) {
    // With the defaults, the command is ESC 2 for the default spacing and then ESC t 2, which is
    // the byte the table above gives pc850.
    EXPECT_EQ(epson.ComandoInicializa(), Hex("1B 32 1B 74 02"));
    impressora.PaginaDeCodigo = pcUTF8;
    // UTF-8 has no code page command, so only the spacing remains.
    EXPECT_EQ(epson.ComandoInicializa(), Hex("1B 32"));
    impressora.EspacoEntreLinhas = 40;
    impressora.PaginaDeCodigo = pc1252;
    // Spacing 40 is sent as ESC 3 0x28, then pc1252 selects 0x10.
    EXPECT_EQ(epson.ComandoInicializa(), Hex("1B 33 28 1B 74 10"));
}

TEST_F(EscPosComandos, PageMode) {
    TKvConfigModoPagina& mp = impressora.ConfigModoPagina;
    // The page-mode setup is ESC T direction, then the line spacing, then ESC W with four zero
    // 16-bit values for an unset area.
    EXPECT_EQ(epson.ComandoConfiguraModoPagina(), Hex("1B 54 00 1B 32 1B 57 0000 0000 0000 0000"));
    const struct {
        TKvPosDirecao direcao;
        int d;
    } direcoes[] = {{dirEsquerdaParaDireita, 0},
                    {dirTopoParaBaixo, 3},
                    {dirDireitaParaEsquerda, 2},
                    {dirBaixoParaTopo, 1}};
    for (const auto& d : direcoes) {
        mp.Direcao = d.direcao;
        // Only the first three bytes, ESC T n, are checked. The expected n for each direction is
        // the number listed beside it in the table above.
        EXPECT_EQ(epson.ComandoConfiguraModoPagina().left(3), QByteArray("\x1BT") + char(d.d));
    }
    // Traced through the expected bytes, 10 and 300 are the left and top, and 540 and 858 the
    // width and height. For example, 540 = 0x021C is sent as 1C 02, and spacing 24 becomes ESC 3
    // 0x18.
    mp = {540, 858, 10, 300, dirBaixoParaTopo, 24};
    // Left, top, width, height, two bytes each with the low byte first.
    EXPECT_EQ(epson.ComandoConfiguraModoPagina(),
              Hex("1B 54 01 1B 33 18 1B 57 0A00 2C01 1C02 5A03"));
    // The first value goes out as ESC $ with 300 = 0x012C sent low byte first, and the second as
    // GS $ with 2 becoming 02 00.
    EXPECT_EQ(epson.ComandoPosicionaModoPagina({300, 2}), Hex("1B 24 2C 01 1D 24 02 00"));
}

TEST_F(EscPosComandos, ChequeCommands) {
    // The byte after 1B 66 00 is seconds times ten: 5 seconds gives 50 = 0x32.
    EXPECT_EQ(epson.ComandoEsperaCheque(5), Hex("1B 3D 01 1B 66 00 32 1B 4A 00"));
    // Seconds times ten keeps its low 8 bits.
    EXPECT_EQ(epson.ComandoEsperaCheque(30), Hex("1B 3D 01 1B 66 00 2C 1B 4A 00"));
    // The CMC7 read is a zero-second wait followed by the FS ( f and FS a commands.
    const QByteArray lerCMC7 = Hex("1B 3D 01 1B 66 00 00 1B 4A 00"
                                   "1C 28 66 08 00 00 FF 01 01 02 01 03 00 1C 61 30 01");
    EXPECT_EQ(epson.ComandoLerCMC7(0), lerCMC7);
    const QByteArray carregar = Hex("1D 28 47 02 00 30 04 1D 28 47 02 00 54 01");
    // Loading without reading is the wait for the given seconds followed by the two GS ( G load
    // commands.
    EXPECT_EQ(epson.ComandoCarregaCheque(false, 5),
              Hex("1B 3D 01 1B 66 00 32 1B 4A 00") + carregar);
    // Loading with a read expects exactly ComandoLerCMC7(0) followed by the same load commands.
    EXPECT_EQ(epson.ComandoCarregaCheque(true, 5), lerCMC7 + carregar);
    EXPECT_EQ(epson.ComandoEjetarCheque(), Hex("10 05 03 18 1B 53 1C 61 32 0C"));
}

// Every symbology case is GS w width, GS h height, GS H text position, then GS k m n data. Width 0
// becomes 2 and height 0 becomes 50 (0x32); widths are clamped to 1..4 and heights to 1..255. Code
// 128 without its own selector gets "{B", and the count includes it: "12345" gives 5 + 2 = 7. For
// Code 128 C, "12345" is padded to "012345" and packed as 01 17 2D after "{C", giving a count of
// 5.
TEST_F(EscPosComandos, BarcodeCommand) {
    struct Case {
        const char* shows;
        const char* tag;
        QByteArray codigo;
        bool mostrar;
        int largura;
        int altura;
        QByteArray esperado;
    } cases[] = {
        {"Code 128 with the defaults", "<code128>", "12345", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 07") + "{B12345"},
        {"code set selector of its own", "<code128>", "{A12", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "{A12"},
        {"Code 128 A", "<code128a>", "AB", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "{AAB"},
        {"Code 128 C as digit pairs", "<code128c>", "12345", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 43 01 17 2D")},
        {"text below, widths and heights clamped", "<code128b>", "X", true, 9, 300,
         Hex("1D 77 04 1D 68 FF 1D 48 02 1D 6B 49 03") + "{BX"},
        {"smallest width and height", "<ean13>", "123456789012", false, -5, -1,
         Hex("1D 77 01 1D 68 01 1D 48 00 1D 6B 43 0C") + "123456789012"},
        {"EAN-8", "<ean8>", "1234567", false, 3, 80,
         Hex("1D 77 03 1D 68 50 1D 48 00 1D 6B 44 07") + "1234567"},
        {"UPC-A", "<upca>", "12345678901", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 41 0B") + "12345678901"},
        {"UPC-E", "<upce>", "123456", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 42 06") + "123456"},
        {"Code 39", "<code39>", "AB-1", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 45 04") + "AB-1"},
        {"Interleaved 2 of 5", "<inter>", "1234", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 46 04") + "1234"},
        {"Codabar", "<codabar>", "A12B", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 47 04") + "A12B"},
        {"Code 93", "<code93>", "AB", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 48 02") + "AB"},
        {"MSI", "<msi>", "12", false, 0, 0, Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 52 02") + "12"},
        {"no ESC/POS symbology: the code as text", "<std>", "123", false, 0, 0, "123"},
        {"Code 11 as text too", "<code11>", "45", false, 0, 0, "45"},
        {"empty Code 128 keeps its selector", "<code128>", "", false, 0, 0,
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02") + "{B"},
    };
    for (const Case& k : cases) {
        // The last setting is always 0 here; the other three come from the case.
        impressora.ConfigBarras = {k.mostrar, k.largura, k.altura, 0};
        EXPECT_EQ(epson.ComandoCodBarras(QString::fromLatin1(k.tag), k.codigo), k.esperado)
            << k.shows;
    }
}

TEST_F(EscPosComandos, BarcodeCountNeverWraps) {
    // 253 bytes after the selector make a count of 255, the most one byte holds; one more
    // byte would wrap the count and leave the code's tail to print as text, so it is refused.
    const QByteArray r = epson.ComandoCodBarras(QStringLiteral("<code128>"), QByteArray(253, '7'));
    // The count byte sits right after GS k 49, and the data starts one byte later.
    const qsizetype k = r.indexOf(Hex("1D 6B 49"));
    ASSERT_GE(k, 0);
    EXPECT_EQ(static_cast<quint8>(r.at(k + 3)), 255);
    EXPECT_EQ(r.size() - (k + 4), 255);
    EXPECT_THROW(epson.ComandoCodBarras(QStringLiteral("<code128>"), QByteArray(254, '7')),
                 EPosPrinterException);
    // A symbology without a selector is refused once the data alone exceeds 255 bytes.
    EXPECT_THROW(epson.ComandoCodBarras(QStringLiteral("<code39>"), QByteArray(256, '7')),
                 EPosPrinterException);
}

TEST_F(EscPosComandos, QrCode) {
    // Five GS ( k functions are sent in order: model (A, 0x32 for model 2), module size (C), error
    // level (E, 0x30 for the lowest), store data (P), and print (Q). The store length is the data
    // plus three: "abc" gives 6.
    EXPECT_EQ(epson.ComandoQrCode("abc"), Hex("1D 28 6B 04 00 31 41 32 00"
                                              "1D 28 6B 03 00 31 43 04"
                                              "1D 28 6B 03 00 31 45 30"
                                              "1D 28 6B 06 00 31 50 30 61 62 63"
                                              "1D 28 6B 03 00 31 51 30"));
    impressora.ConfigQRCode.SetTipo(1);
    impressora.ConfigQRCode.SetLarguraModulo(16);
    impressora.ConfigQRCode.SetErrorLevel(3);
    // 300 bytes at level H take 89 modules: at 16 dots 1,424, narrowed to 6 for 576 dots.
    const QByteArray dados(300, 'x');
    // 300 data bytes plus three make 303 = 0x012F, sent as 2F 01.
    EXPECT_EQ(epson.ComandoQrCode(dados), Hex("1D 28 6B 04 00 31 41 31 00"
                                              "1D 28 6B 03 00 31 43 06"
                                              "1D 28 6B 03 00 31 45 33"
                                              "1D 28 6B 2F 01 31 50 30") +
                                              dados + Hex("1D 28 6B 03 00 31 51 30"));
}

// A new configuration holds model 2, module size 4 and level 0. Setters clamp the model to 1..2,
// the module size to 1..16 and the level to 0..3, so out-of-range values land on the nearest
// bound.
TEST_F(EscPosComandos, QrSettingsAreClamped) {
    TKvConfigQRCode q;
    EXPECT_EQ(q.Tipo(), 2);
    EXPECT_EQ(q.LarguraModulo(), 4);
    EXPECT_EQ(q.ErrorLevel(), 0);
    q.SetTipo(9);
    q.SetLarguraModulo(0);
    q.SetErrorLevel(-1);
    EXPECT_EQ(q.Tipo(), 2);
    EXPECT_EQ(q.LarguraModulo(), 1);
    EXPECT_EQ(q.ErrorLevel(), 0);
    q.SetTipo(0);
    q.SetLarguraModulo(17);
    q.SetErrorLevel(4);
    EXPECT_EQ(q.Tipo(), 1);
    EXPECT_EQ(q.LarguraModulo(), 16);
    EXPECT_EQ(q.ErrorLevel(), 3);
}

// Both key codes must lie in 32..126 inclusive. KeyCode1 is checked first, so 0,0 reports
// KeyCode1.
TEST_F(EscPosComandos, LogoKeyCodesMustBePrintable) {
    struct Case {
        quint8 kc1;
        quint8 kc2;
        const char* erro; // empty when accepted
    } cases[] = {
        {32, 32, ""},
        {126, 48, ""},
        {31, 48, "KeyCode1 deve estar entre 32 a 126"},
        {48, 127, "KeyCode2 deve estar entre 32 a 126"},
        {0, 0, "KeyCode1 deve estar entre 32 a 126"},
    };
    for (const Case& k : cases) {
        impressora.ConfigLogo.KeyCode1 = k.kc1;
        impressora.ConfigLogo.KeyCode2 = k.kc2;
        // An empty expected message marks a case that must be accepted.
        if (*k.erro == 0) {
            EXPECT_NO_THROW(epson.VerificarKeyCodes()) << int(k.kc1) << "," << int(k.kc2);
            continue;
        }
        try {
            epson.VerificarKeyCodes();
            // Reached only if no exception was thrown, so an accepted invalid pair is reported
            // with its values.
            ADD_FAILURE() << "accepted " << int(k.kc1) << "," << int(k.kc2);
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(k.erro));
        }
    }
}

} // namespace
