// The Daruma command set: the command table, its set-up at activation (only on ports that can
// answer) and at every initialisation otherwise, barcodes, QR codes, drawer, logo, status and
// identification.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

class ModeloDaruma : public ::testing::Test {
protected:
    // R wraps scripted bytes as a successful port answer. Falha sets the second field to true,
    // which the tests below treat as a failed reading: it makes Configurar and LerInfo throw and
    // LerStatus report stErroLeitura.
    static RespostaPorta R(const QByteArray& bytes) { return {bytes}; }
    static RespostaPorta Falha() { return {{}, true}; }
    // The answer to ESC 0xE5: 40 parameter characters, the 9th the cutter, the 12th the
    // column setting, the 40th the code page.
    static QByteArray Parametros(char guilhotina, char colunas, char pagina) {
        // Every position starts as '0', so any position not set reads '0'. The indices are
        // zero-based, so p[8] is the 9th character, p[11] the 12th and p[39] the 40th.
        QByteArray p(40, '0');
        p[8] = guilhotina;
        p[11] = colunas;
        p[39] = pagina;
        return p;
    }
    // Scripts the three identification answers (each with its leading byte).
    void ResponderInfo(const QByteArray& firmware, const QByteArray& modelo,
                       const QByteArray& parametros) {
        // Firmware and model answers get a leading ':', and LerInfo reports them without it
        // (":2.05" gives Firmware=2.05). Clearing perguntas afterwards means later checks count
        // only the questions asked by the call under test.
        impressora.respostas = {R(':' + firmware), R(':' + modelo), R(parametros)};
        impressora.perguntas.clear();
    }
    static QByteArray Configuracao(char c) {
        // ESC 0xC6 followed by 40 filler bytes, with the chosen character at the 31st position.
        // That makes 2 + 40 = 42 bytes, which is the size checked in the second test.
        return Hex("1B C6") + QByteArray(30, 'X') + c + QByteArray(9, 'X');
    }

    ImpressoraModelo impressora;
    // UsarModelo returns a reference into impressora, so this member must stay declared after
    // impressora. Members initialise in declaration order.
    TKvEscDaruma& daruma = impressora.UsarModelo<TKvEscDaruma>();
};

TEST_F(ModeloDaruma, CommandTableNameAndUnsupportedTags) {
    // The listed entries are the ones expected to differ from a default TKvPosComandos. Both cuts
    // share ESC m, and PuloDePagina is empty.
    CompararTabela(daruma.Cmd(), TKvPosComandos(),
                   {{"Beep", "07"},
                    {"AlinhadoCentro", "1B 6A 01"},
                    {"AlinhadoDireita", "1B 6A 02"},
                    {"AlinhadoEsquerda", "1B 6A 00"},
                    {"CorteParcial", "1B 6D"},
                    {"CorteTotal", "1B 6D"},
                    {"LigaAlturaDupla", "1B 77 01"},
                    {"DesligaAlturaDupla", "1B 77 00"},
                    {"EspacoEntreLinhasPadrao", "1B 32"},
                    {"EspacoEntreLinhas", "1B 33"},
                    {"FonteNormal", "1B 21 00 12"},
                    {"FonteA", "14"},
                    {"FonteB", "1B 0F"},
                    {"LigaCondensado", "1B 0F"},
                    {"DesligaCondensado", "12"},
                    {"LigaExpandido", "1B 57 01"},
                    {"DesligaExpandido", "1B 57 00"},
                    {"LigaItalico", "1B 34 01"},
                    {"DesligaItalico", "1B 34 00"},
                    {"LigaNegrito", "1B 45"},
                    {"DesligaNegrito", "1B 46"},
                    {"LigaSublinhado", "1B 2D 01"},
                    {"DesligaSublinhado", "1B 2D 00"},
                    {"PuloDeLinha", "0A"},
                    {"PuloDePagina", ""},
                    {"Zera", "1B 40"}},
                   "Daruma");
    EXPECT_EQ(daruma.ModeloStr(), QStringLiteral("EscDaruma"));
    EXPECT_EQ(daruma.TagsNaoSuportadas(), Lista({"<code128c>", "<mp>"}));
    // These are exact floating-point comparisons, so the literals must match the model's constants
    // digit for digit.
    EXPECT_EQ(daruma.RazaoColunaFonte().Condensada, 0.8421);
    EXPECT_EQ(daruma.RazaoColunaFonte().Expandida, 2.0);
    // 48 columns condensed at 0.8421 print 57.
    impressora.FonteStatus = {ftCondensado};
    EXPECT_EQ(impressora.Colunas(), 57);
}

TEST_F(ModeloDaruma, UnansweringPortsAreNeverSetUpSoEveryInitialisationCarriesTheSetUp) {
    // The set-up command is ESC 0xC6 plus 40 parameter bytes, here with '1' at the 31st place.
    EXPECT_EQ(daruma.ComandoConfiguracao('1').size(), 42);
    EXPECT_EQ(daruma.ComandoConfiguracao('1'), Configuracao('1'));
    EXPECT_FALSE(daruma.Configurado());
    // On a port that cannot answer, Configurar asks nothing, sends nothing and leaves Configurado
    // false. That false flag is what makes ComandoInicializa prepend the set-up to ESC 2 on every
    // call.
    daruma.Configurar();
    EXPECT_FALSE(daruma.Configurado());
    EXPECT_TRUE(impressora.perguntas.empty());
    EXPECT_TRUE(impressora.enviadosDireto.isEmpty());
    EXPECT_EQ(daruma.ComandoInicializa(), Configuracao('1') + Hex("1B 32"));
    EXPECT_EQ(daruma.ComandoInicializa(), Configuracao('1') + Hex("1B 32")) << "every time";
    // No code-page command on this set.
    impressora.EspacoEntreLinhas = 24;
    impressora.PaginaDeCodigo = pc437;
    // ESC @ comes first, then the initialisation. With EspacoEntreLinhas set to 24, the spacing
    // part becomes ESC 3 0x18 instead of ESC 2. The code page pc437 adds nothing.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</zera>")),
              Hex("1B 40") + Configuracao('1') + Hex("1B 33 18"));
}

TEST_F(ModeloDaruma, SetUpFromTheIdentificationOnAnsweringPorts) {
    impressora.portaRespondente = true;
    // Each case pairs a model answer and the 12th parameter character with the expected
    // normal-font columns, condensed ratio and the character placed in the set-up. '0' and '9'
    // give 48, '1' gives 52 and '2' gives 34. Models 21000 and 20001 get 0.75 and '0'; the others
    // get 0.8421 and '1'.
    struct Case {
        const char* modelo;
        char colunas;
        int colunasEsperadas;
        double condensada;
        char c;
    } cases[] = {
        {"21000", '1', 52, 0.75, '0'},   {"20001", '2', 34, 0.75, '0'},
        {"20000", '0', 48, 0.8421, '1'}, {"700", '1', 52, 0.8421, '1'},
        {"DR700", '9', 48, 0.8421, '1'}, // no number: model 0
    };
    for (const Case& k : cases) {
        // ColunasFonteNormal is reset to 40 so each case has to write its own value. Clearing
        // enviadosDireto keeps only this activation's direct sends.
        impressora.ColunasFonteNormal = 40;
        impressora.enviadosDireto.clear();
        ResponderInfo("2.00", k.modelo, Parametros('1', k.colunas, '2'));
        daruma.Configurar();
        EXPECT_TRUE(daruma.Configurado()) << k.modelo;
        EXPECT_EQ(impressora.ColunasFonteNormal, k.colunasEsperadas) << k.modelo;
        EXPECT_EQ(daruma.RazaoColunaFonte().Condensada, k.condensada) << k.modelo;
        // On an answering port the set-up goes out once through the direct channel, not inside
        // print data.
        EXPECT_EQ(impressora.enviadosDireto, QByteArrayList{Configuracao(k.c)}) << k.modelo;
        EXPECT_EQ(impressora.perguntas.size(), 3u);
        // Set up: the initialisation no longer carries the set-up command.
        EXPECT_EQ(daruma.ComandoInicializa(), Hex("1B 32")) << k.modelo;
    }
    // Activated again on a port that cannot answer: not set up any more.
    impressora.portaRespondente = false;
    // Configurado was left true by the last loop case. Configurar on a non-answering port clears
    // it, so the initialisation carries the set-up again.
    daruma.Configurar();
    EXPECT_FALSE(daruma.Configurado());
    EXPECT_EQ(daruma.ComandoInicializa(), Configuracao('1') + Hex("1B 32"));
}

TEST_F(ModeloDaruma, SetUpFailureReachesTheCallerAndLeavesThePrinterUnconfigured) {
    impressora.portaRespondente = true;
    // The firmware answer arrives, then the model question fails. The exception propagates out of
    // Configurar before anything is sent directly.
    impressora.respostas = {R(":1.0"), Falha()};
    EXPECT_THROW(daruma.Configurar(), Exception);
    EXPECT_FALSE(daruma.Configurado());
    EXPECT_TRUE(impressora.enviadosDireto.isEmpty());
}

TEST_F(ModeloDaruma, Barcodes) {
    struct Tipo {
        const char* tag;
        int tipo;
    } tipos[] = {
        {"<ean13>", 1},    {"<ean8>", 2},     {"<std>", 3},      {"<inter>", 4},   {"<code128>", 5},
        {"<code128a>", 5}, {"<code128b>", 5}, {"<code128c>", 5}, {"<code39>", 6},  {"<code93>", 7},
        {"<upca>", 8},     {"<codabar>", 9},  {"<msi>", 10},     {"<code11>", 11}, {"<EAN13>", 1},
    };
    // Default ConfigBarras gives the fixed 02 32 00 parameters, and the data is NUL-terminated.
    // All code128 variants map to type 5, and the uppercase <EAN13> maps like the lowercase tag.
    for (const Tipo& t : tipos)
        EXPECT_EQ(daruma.ComandoCodBarras(QLatin1String(t.tag), "123"),
                  Hex("1B 62") + char(t.tipo) + Hex("02 32 00") + "123" + Hex("00"))
            << t.tag;
    // A symbology with no type number returns the content unchanged, with no command around it.
    EXPECT_EQ(daruma.ComandoCodBarras(QStringLiteral("<upce>"), "123"), "123");

    struct Medida {
        int largura, altura;
        bool mostrar;
        const char* hex;
    } medidas[] = {
        {0, 0, false, "02 32 00"},  {1, 10, true, "02 32 01"},   {3, 120, false, "03 78 00"},
        {9, 255, true, "05 C8 01"}, {5, 200, false, "05 C8 00"},
    };
    // The cases show the clamping: width 0 and 1 become 2, and 9 becomes 5. Height 0 and 10 become
    // 0x32 (50), 120 stays 0x78, and 255 becomes 0xC8 (200). The last byte is 01 only when mostrar
    // is set.
    for (const Medida& m : medidas) {
        impressora.ConfigBarras = {m.mostrar, m.largura, m.altura, 0};
        EXPECT_EQ(daruma.ComandoCodBarras(QStringLiteral("<code39>"), "A1"),
                  Hex("1B 62 06") + Hex(m.hex) + "A1" + Hex("00"))
            << m.largura << " " << m.altura;
    }
}

TEST_F(ModeloDaruma, BarcodeTagsTheModelCannotPrintKeepTheirContent) {
    // <upce> and <code128c> cannot be printed on this model, so only their content is kept.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<upce>123</upce>")), "123");
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<code128c>123</code128c>")), "123");
    // The EAN-8 data "12" is zero-padded on the left to seven digits, giving "0000012".
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<ean8>12</ean8>")),
              Hex("1B 62 02 02 32 00") + "0000012" + Hex("00"));
}

TEST_F(ModeloDaruma, QrCode) {
    struct Case {
        int largura, nivel, tamanho;
        const char* parametros; // width and level
        int larguraDepois;
    } cases[] = {
        {4, 0, 3, "04 00", 4},
        {1, 1, 3, "03 4D", 1},
        {16, 2, 3, "07 51", 16},
        {5, 3, 3, "05 48", 5},
        {3, 0, 256, "03 00", 3}, // up to 256 bytes: as set
        {3, 0, 300, "04 4D", 4}, // longer: width at least 4, level M, the setting raised
        {1, 2, 257, "04 51", 4},
        {6, 0, 300, "06 4D", 6},
        // 125 modules: 7 dots would be 875, 4 keeps it within 576.
        {16, 3, 600, "04 48", 16},
    };
    for (const Case& k : cases) {
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        const QByteArray dados(k.tamanho, 'd');
        // The 2-byte little-endian length counts the two parameter bytes plus the data. For 3 data
        // bytes it is 5.
        EXPECT_EQ(daruma.ComandoQrCode(dados),
                  Hex("1B 81") + InteiroParaBytesLE(k.tamanho + 2, 2) + Hex(k.parametros) + dados)
            << k.largura << " " << k.nivel << " " << k.tamanho;
        // The cases show the mapping. Level 0..3 becomes 00, 4D, 51, 48. Width 1 is raised to 3
        // and 16 is capped at 7. Above 256 bytes, width is at least 4, level 0 becomes 4D, and a
        // smaller LarguraModulo setting is itself rewritten to 4, while larger settings stay
        // untouched.
        EXPECT_EQ(impressora.ConfigQRCode.LarguraModulo(), k.larguraDepois);
    }
}

TEST_F(ModeloDaruma, LogoDrawerAndTheirTags) {
    EXPECT_EQ(daruma.ComandoLogo(), Hex("16 08 16 09"));
    impressora.ConfigGaveta = {false, 10, 20};
    // The drawer number and ConfigGaveta play no part; every drawer opens with plain ESC p.
    for (int numero : {0, 1, 2, 9})
        EXPECT_EQ(daruma.ComandoGaveta(numero), Hex("1B 70")) << numero;
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo></abre_gaveta></beep>")),
              Hex("16 08 16 09 1B 70 07"));
    impressora.ConfigLogo.IgnorarLogo = true;
    // With IgnorarLogo set, the logo tag produces no bytes.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo>")), QByteArray());
}

TEST_F(ModeloDaruma, StatusBits) {
    using S = TKvPosPrinterStatus;
    // Each call scripts the answers, clears the question log and reads into a fresh status. Any
    // flag seen therefore comes from this call alone.
    const auto status = [&](std::initializer_list<RespostaPorta> respostas) {
        impressora.respostas.assign(respostas.begin(), respostas.end());
        impressora.perguntas.clear();
        S s;
        daruma.LerStatus(s);
        return s;
    };
    // Neutral: ENQ bit 4 set (on line), GS ENQ bit 4 set (cover closed).
    constexpr int kEnq = 0x10, kGsEnq = 0x10;
    struct Case {
        const char* shows;
        int enq, gsEnq;
        S esperado;
    } cases[] = {
        {"neutral", kEnq, kGsEnq, S{}},
        {"ENQ bit 0: printing", kEnq | 0x01, kGsEnq, S{stImprimindo}},
        {"ENQ bit 3: error", kEnq | 0x08, kGsEnq, S{stErro}},
        {"ENQ bit 4 clear: off line", 0x00, kGsEnq, S{stOffLine}},
        {"ENQ bit 5: no paper", kEnq | 0x20, kGsEnq, S{stSemPapel}},
        {"ENQ bit 7: cover open", kEnq | 0x80, kGsEnq, S{stTampaAberta}},
        {"ENQ bits 1, 2, 6 mean nothing", kEnq | 0x46, kGsEnq, S{}},
        {"GS ENQ bit 0: paper near end", kEnq, kGsEnq | 0x01, S{stPoucoPapel}},
        {"GS ENQ bit 1: no paper", kEnq, kGsEnq | 0x02, S{stSemPapel}},
        {"GS ENQ bit 3: off line", kEnq, kGsEnq | 0x08, S{stOffLine}},
        {"GS ENQ bit 4 clear: cover open", kEnq, 0x00, S{stTampaAberta}},
        {"GS ENQ bit 6: error", kEnq, kGsEnq | 0x40, S{stErro}},
        {"GS ENQ bit 7: drawer open", kEnq, kGsEnq | 0x80, S{stGavetaAberta}},
        {"GS ENQ bits 2 and 5 mean nothing", kEnq, kGsEnq | 0x24, S{}},
    };
    for (const Case& k : cases) {
        // Each byte answer is wrapped by ComandoBytes. ENQ is asked first, then GS ENQ.
        EXPECT_EQ(status({R(ComandoBytes({k.enq})), R(ComandoBytes({k.gsEnq}))}), k.esperado)
            << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 2u);
        EXPECT_EQ(impressora.perguntas[0].comando, Hex("05"));
        EXPECT_EQ(impressora.perguntas[1].comando, Hex("1D 05"));
        for (const auto& p : impressora.perguntas) {
            EXPECT_EQ(p.bytes, 1);
            // Both questions read exactly one byte within 500 ms, with no terminator.
            EXPECT_EQ(p.tempo, 500);
            EXPECT_FALSE(p.terminador);
        }
    }
    EXPECT_EQ(status({Falha()}), S{stErroLeitura});
    // When the ENQ reading fails, GS ENQ is never asked.
    EXPECT_EQ(impressora.perguntas.size(), 1u);
    // What the first answer said stays beside the failed reading.
    EXPECT_EQ(status({R(ComandoBytes({kEnq | 0x20})), Falha()}), (S{stSemPapel, stErroLeitura}));
    // An answer with no bytes counts as a read error, the same as a port failure.
    EXPECT_EQ(status({R({})}), S{stErroLeitura}) << "no byte is no status";
    EXPECT_EQ(status({R(ComandoBytes({kEnq})), R({})}), S{stErroLeitura});
}

TEST_F(ModeloDaruma, Information) {
    // The parameter answer has cutter '1', column character '2' (reported as 34) and code page
    // '8'.
    ResponderInfo("2.05", "2100", Parametros('1', '2', '8'));
    EXPECT_EQ(daruma.LerInfo(), QStringLiteral("Fabricante=Daruma\r\nFirmware=2.05\r\n"
                                               "Modelo=2100\r\nGuilhotina=1\r\nColunas=34\r\n"
                                               "CodPage=8\r\n"));
    const char* const comandos[] = {"1B C7", "1B C3", "1B E5"};
    ASSERT_EQ(impressora.perguntas.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(impressora.perguntas[i].comando, Hex(comandos[i]));
        // Identification answers are read up to a CR (0x0D) rather than by a fixed count.
        EXPECT_EQ(impressora.perguntas[i].bytes, 0x0D) << "read up to CR";
        EXPECT_TRUE(impressora.perguntas[i].terminador);
        EXPECT_EQ(impressora.perguntas[i].tempo, 500);
    }
    // A short parameter answer leaves out what it does not reach.
    ResponderInfo("2.05", "2100", "00000000100");
    // An 11-character answer reaches the cutter at the 9th place but not the 12th or 40th. Columns
    // fall back to 48 and the code page is left empty.
    EXPECT_TRUE(daruma.LerInfo().endsWith(u"Guilhotina=1\r\nColunas=48\r\nCodPage=\r\n"));
    ResponderInfo("", "", "");
    EXPECT_EQ(daruma.LerInfo(), QStringLiteral("Fabricante=Daruma\r\nFirmware=\r\nModelo=\r\n"
                                               "Guilhotina=\r\nColunas=48\r\nCodPage=\r\n"));
    impressora.respostas = {Falha()};
    // A failure on the first question throws instead of yielding partial text.
    EXPECT_THROW(daruma.LerInfo(), Exception);
}

} // namespace
