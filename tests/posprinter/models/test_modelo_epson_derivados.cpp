// The six printers that speak ESC/POS with small differences: each one's command table and
// unsupported tags against the ESC/POS ones, and every operation it does its own way, byte for
// byte.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

class ModelosEpson : public ::testing::Test {
protected:
    ImpressoraModelo impressora;
    // Plain ESC/POS built on the same printer double: the base each derived model's table, code
    // pages and QR command are compared with.
    TKvEscPosEpson referencia{&impressora};
};

// These are unsupported-tag lists shared by several models. Each case's expected list joins them
// in a fixed order, and QStringList equality is order-sensitive.
const char* const kTagsEscPos[] = {"<msi>", "<i>", "</i>"};
const char* const kTagsModoPagina[] = {
    "<mp>",      "</mp>",        "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>",
    "<mp_topo>", "<mp_largura>", "<mp_altura>",    "<mp_espaco>",  "</mp_configurar>",
};

QStringList Tags(std::initializer_list<std::span<const char* const>> partes) {
    // Flattens the given arrays in argument order into one QStringList of Latin-1 strings.
    QStringList l;
    for (auto parte : partes)
        for (const char* t : parte)
            l.append(QString::fromLatin1(t));
    return l;
}

TEST_F(ModelosEpson, CommandTablesDifferFromEscPosOnlyWhereTheirPrintersDo) {
    // Each CompararTabela lists only the entries expected to differ from referencia. An empty
    // string means the printer has no command for that entry.
    TKvEscDiebold diebold(&impressora);
    CompararTabela(
        diebold.Cmd(), referencia.Cmd(),
        {{"DesligaExpandido", "1B 21 00"}, {"LigaItalico", "1B 34"}, {"DesligaItalico", "1B 35"}},
        "Diebold");
    TKvEscCustomPos custom(&impressora);
    CompararTabela(custom.Cmd(), referencia.Cmd(),
                   {{"CorteTotal", "1B 69"},
                    {"CorteParcial", "1B 6D"},
                    {"Beep", ""},
                    {"ImprimePagina", ""},
                    {"LigaModoPagina", ""},
                    {"DesligaModoPagina", ""},
                    {"LigaItalico", ""},
                    {"DesligaItalico", ""},
                    {"LigaCondensado", ""},
                    {"DesligaCondensado", ""}},
                   "CustomPos");
    TKvEscPosStar star(&impressora);
    CompararTabela(star.Cmd(), referencia.Cmd(), {{"Beep", "1B 1D 07 01 02 05"}}, "PosStar");
    TKvEscZJiang zjiang(&impressora);
    CompararTabela(zjiang.Cmd(), referencia.Cmd(),
                   {{"CorteTotal", "1D 56 01"},
                    {"Beep", "1B 42 01 03"},
                    {"LigaModoPagina", ""},
                    {"DesligaModoPagina", ""},
                    {"ImprimePagina", ""}},
                   "ZJiang");
    TKvEscGPrinter gprinter(&impressora);
    CompararTabela(gprinter.Cmd(), referencia.Cmd(), {{"Beep", "1B 42 01 03"}}, "GPrinter");
    TKvEscDatecs datecs(&impressora);
    CompararTabela(datecs.Cmd(), referencia.Cmd(), {{"Beep", "07"}}, "Datecs");
}

TEST_F(ModelosEpson, NamesUnsupportedTagsAndColumnRatios) {
    // Only constant properties are read here, so constructing the models directly is enough; none
    // is installed with UsarModelo.
    TKvEscDiebold diebold(&impressora);
    TKvEscCustomPos custom(&impressora);
    TKvEscPosStar star(&impressora);
    TKvEscZJiang zjiang(&impressora);
    TKvEscGPrinter gprinter(&impressora);
    TKvEscDatecs datecs(&impressora);
    // Diebold's list replaces the ESC/POS one instead of extending it. It holds <msi> and
    // <code128c>, but not the italic tags, which Diebold prints.
    const char* const dieboldProprias[] = {"<msi>", "<code128c>"};
    const char* const customProprias[] = {"<msi>", "</beep>"};
    struct Case {
        const TKvPosPrinterClass& modelo;
        const char* nome;
        QStringList tags;
    } cases[] = {
        {diebold, "EscDiebold", Tags({dieboldProprias})},
        {custom, "EscCustomPos", Tags({customProprias, kTagsModoPagina})},
        {star, "EscPosStar", Tags({kTagsEscPos})},
        {zjiang, "EscZJiang", Tags({kTagsEscPos, kTagsModoPagina})},
        {gprinter, "EscGPrinter", Tags({kTagsEscPos})},
        {datecs, "EscDatecs", Tags({kTagsEscPos})},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.modelo.ModeloStr(), QLatin1String(k.nome));
        EXPECT_EQ(k.modelo.TagsNaoSuportadas(), k.tags) << k.nome;
        EXPECT_EQ(k.modelo.RazaoColunaFonte().Condensada, 0.75) << k.nome;
        EXPECT_EQ(k.modelo.RazaoColunaFonte().Expandida, 2.0) << k.nome;
    }
}

TEST_F(ModelosEpson, DieboldBarcodeCode128WithoutCodeSetSelector) {
    TKvEscDiebold& diebold = impressora.UsarModelo<TKvEscDiebold>();
    struct Case {
        const char* tag;
        QByteArray codigo;
        const char* hex;
    } cases[] = {
        {"<code128>", "4711", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 34 37 31 31"},
        {"<code128a>", "4711", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 34 37 31 31"},
        {"<CODE128B>", "4711", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 34 37 31 31"},
        // Digits are not paired: the printer takes the code as it is.
        {"<code128c>", "12345", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 31 32 33 34 35"},
        {"<code128>", "", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 00"},
        // A code with its own selector keeps it, and the count covers all of it.
        {"<code128>", "{A12", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 41 31 32"},
        // Other symbologies are the ESC/POS command.
        {"<ean13>", "789012345678",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C 37 38 39 30 31 32 33 34 "
         "35 36 37 38"},
        {"<std>", "123", "31 32 33"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(diebold.ComandoCodBarras(QLatin1String(k.tag), k.codigo), Hex(k.hex)) << k.tag;

    // Width 3, height 80 (0x50) and shown text change the prefix to GS w 3, GS h 0x50, GS H 2.
    impressora.ConfigBarras = {true, 3, 80, 0};
    EXPECT_EQ(diebold.ComandoCodBarras(QStringLiteral("<code128>"), "9"),
              Hex("1D 77 03 1D 68 50 1D 48 02 1D 6B 49 01 39"));
}

TEST_F(ModelosEpson, DieboldQrCodeFollowsAlignmentAndWritesTheLevelAsADigit) {
    TKvEscDiebold& diebold = impressora.UsarModelo<TKvEscDiebold>();
    impressora.ConfigQRCode.SetLarguraModulo(6);
    impressora.ConfigQRCode.SetErrorLevel(2);
    struct Case {
        TKvPosTipoAlinhamento alinhamento;
        const char* alinhamentoHex;
    } cases[] = {{alEsquerda, "30"}, {alCentro, "31"}, {alDireita, "31"}};
    for (const Case& k : cases) {
        impressora.Alinhamento = k.alinhamento;
        const QByteArray esperado =
            Hex("1B 28 6B 03 00 31 42") + Hex(k.alinhamentoHex) + Hex("1B 28 6B 03 00 31 43 06") +
            Hex("1B 28 6B 03 00 31 45 32") + Hex("1B 28 6B 06 00 31 50 30") + "abc" +
            Hex("1B 28 6B 03 00 31 51 30");
        EXPECT_EQ(diebold.ComandoQrCode("abc"), esperado) << k.alinhamento;
    }
    // The length covers 300 bytes of data and the three bytes before them.
    impressora.Alinhamento = alCentro;
    const QByteArray longo = diebold.ComandoQrCode(QByteArray(300, 'x'));
    // The store-data length is 300 + 3 = 303 = 0x012F, sent little-endian as 2F 01.
    EXPECT_TRUE(longo.contains(Hex("1B 28 6B 2F 01 31 50 30") + QByteArray(300, 'x')));
    EXPECT_TRUE(longo.startsWith(Hex("1B 28 6B 03 00 31 42 31")));
}

TEST_F(ModelosEpson, DieboldLogoNumberFromTheKeyCodes) {
    TKvEscDiebold& diebold = impressora.UsarModelo<TKvEscDiebold>();
    struct Case {
        quint8 kc1, kc2;
        int n;
        const char* shows;
    } cases[] = {
        {'1', '2', 9, "12 is limited to 9"},
        {' ', ' ', 0, "blank key codes: logo 0"},
        {'0', '5', 5, "05"},
        {' ', '7', 7, "a leading blank"},
        {'1', ' ', 0, "a trailing blank forms no number"},
        {'A', '1', 0, "a letter forms no number"},
        {1, 0, 0, "bytes that are no digits"},
        {'0', '0', 0, "00"},
    };
    for (const Case& k : cases) {
        impressora.ConfigLogo.KeyCode1 = k.kc1;
        impressora.ConfigLogo.KeyCode2 = k.kc2;
        EXPECT_EQ(diebold.ComandoLogo(), Hex("1D 30 39") + char(k.n)) << k.shows;
    }
}

TEST_F(ModelosEpson, DieboldInformationWithoutAskingThePrinter) {
    TKvEscDiebold& diebold = impressora.UsarModelo<TKvEscDiebold>();
    // Diebold answers LerInfo from a constant and asks the port nothing.
    EXPECT_EQ(diebold.LerInfo(), QStringLiteral("Fabricante=Diebold\r\n"));
    EXPECT_TRUE(impressora.perguntas.empty());
}

TEST_F(ModelosEpson, DieboldItalicAndCode128CThroughTags) {
    impressora.UsarModelo<TKvEscDiebold>();
    // Italic is ESC 4 to switch on and ESC 5 to switch off around the text byte.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<i>x</i>")), Hex("1B 34 78 1B 35"));
    // Every print-mode command re-sends italic while it is on.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<i><n>y")), Hex("1B 34 1B 21 08 1B 34 79"));
    impressora.FonteStatus = {ftNormal};
    // These unsupported barcode tags print their content as plain text.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<code128c>12</code128c>")), "12");
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<msi>34</msi>")), "34");
}

TEST_F(ModelosEpson, CustomPosFontCarriesItalicAndEveryAttributeInOneByte) {
    TKvEscCustomPos& custom = impressora.UsarModelo<TKvEscCustomPos>();
    struct Case {
        const char* shows;
        TKvPosFonte antes;
        TKvPosTipoFonte fonte;
        bool ligar;
        const char* hex;
    } cases[] = {
        {"bold while underline is on", {ftNormal, ftSublinhado}, ftNegrito, true, "1B 21 88"},
        {"italic", {ftNormal}, ftItalico, true, "1B 21 40"},
        {"italic off keeps bold", {ftNegrito, ftItalico}, ftItalico, false, "1B 21 08"},
        {"condensed", {ftNormal}, ftCondensado, true, "1B 21 01"},
        {"double height", {ftNormal}, ftAlturaDupla, true, "1B 21 10"},
        {"expanded", {ftNormal}, ftExpandido, true, "1B 21 20"},
        {"everything",
         {ftCondensado, ftNegrito, ftAlturaDupla, ftExpandido, ftItalico},
         ftSublinhado,
         true,
         "1B 21 F9"},
        {"inverse on adds GS B", {ftInvertido}, ftNegrito, true, "1B 21 08 1D 42 01"},
        {"inverse itself", {ftNormal}, ftInvertido, true, "1D 42 01"},
        {"inverse off", {ftInvertido}, ftInvertido, false, "1D 42 00"},
        {"font B", {ftNormal}, ftFonteB, true, "1B 4D 01"},
        {"font A", {ftFonteB}, ftFonteB, false, "1B 4D 00"},
        {"normal", {ftNegrito}, ftNormal, true, ""},
    };
    for (const Case& k : cases) {
        impressora.FonteStatus = k.antes;
        EXPECT_EQ(custom.ComandoFonte(k.fonte, k.ligar), Hex(k.hex)) << k.shows;
    }
}

TEST_F(ModelosEpson, CustomPosTagsItalicBeepAndPageMode) {
    impressora.UsarModelo<TKvEscCustomPos>();
    // <s> emits ESC ! 0x80, and <n> then emits 0x88 because underline stays on.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<s><n>a")), Hex("1B 21 80 1B 21 88 61"));
    impressora.FonteStatus = {ftNormal};
    // Closing italic sends the whole byte again, now 0x00.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<i>b</i>")), Hex("1B 21 40 62 1B 21 00"));
    // Page-mode tags and </beep> produce no bytes here; only the text remains.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<mp></beep></mp_configurar></mp>c")), "c");
    EXPECT_FALSE(impressora.ModoPagina) << "an unsupported tag changes no state";
    // A setting block that is not supported prints its content.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<mp_topo>5</mp_topo>")), "5");
    EXPECT_EQ(impressora.ConfigModoPagina.Topo, 0);
    // Only the last two bytes are compared, leaving out whatever the cut output puts before the
    // command.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</corte_parcial>")).right(2), Hex("1B 6D"));
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</corte_total>")).right(2), Hex("1B 69"));
}

TEST_F(ModelosEpson, CustomPosQrCodeAndPageModeConfiguration) {
    TKvEscCustomPos& custom = impressora.UsarModelo<TKvEscCustomPos>();
    struct Case {
        int tipo, largura, nivel;
        const char* modeloHex;
        const char* larguraHex;
        const char* nivelHex;
    } cases[] = {
        {2, 4, 0, "00", "04", "00"},
        {1, 4, 3, "01", "04", "03"},
        {2, 1, 1, "00", "02", "01"}, // modules narrower than 2 are sent as 2
        {2, 16, 2, "00", "10", "02"},
    };
    for (const Case& k : cases) {
        impressora.ConfigQRCode.SetTipo(k.tipo);
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        const QByteArray esperado =
            Hex("1D 28 6B 03 00 31 41") + Hex(k.modeloHex) + Hex("1D 28 6B 03 00 31 42") +
            Hex(k.larguraHex) + Hex("1D 28 6B 03 00 31 45") + Hex(k.nivelHex) +
            Hex("1D 28 6B 05 00 31 50 31") + "QR" + Hex("1D 28 6B 03 00 31 51 31");
        EXPECT_EQ(custom.ComandoQrCode("QR"), esperado) << k.tipo << k.largura << k.nivel;
    }
    impressora.ConfigModoPagina = {100, 200, 10, 20, dirBaixoParaTopo, 30};
    // CustomPos has no page-mode set-up, so any ConfigModoPagina yields an empty command.
    EXPECT_EQ(custom.ComandoConfiguraModoPagina(), QByteArray());
}

TEST_F(ModelosEpson, CustomPosRefusesToStoreOrEraseLogos) {
    TKvEscCustomPos& custom = impressora.UsarModelo<TKvEscCustomPos>();
    // Key codes 1 and 0 pass VerificarKeyCodes, yet both logo operations still throw with a
    // message naming the command.
    impressora.ConfigLogo.KeyCode1 = 1;
    impressora.ConfigLogo.KeyCode2 = 0;
    try {
        custom.ComandoGravarLogoRasterStr(Hex("FF"), 8, 1);
        ADD_FAILURE() << "no exception";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Comando GravarLogoRasterStr ainda não suportado na CustomPos"));
    }
    try {
        custom.ComandoApagarLogo();
        ADD_FAILURE() << "no exception";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Comando ApagarLogo ainda não suportado na CustomPos"));
    }
}

TEST_F(ModelosEpson, KeyCodeCheckAcceptsOnlyTheLegacyPosition) {
    TKvEscCustomPos custom(&impressora);
    TKvEscZJiang zjiang(&impressora);
    TKvEscDatecs datecs(&impressora);
    struct Modelo {
        TKvEscPosEpson& modelo;
        const char* mensagem;
    } modelos[] = {
        {custom, "Custom apenas aceitas KeyCode1=1, KeyCode2=0"},
        {zjiang, "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0"},
        {datecs, "EscDatecs apenas aceitas KeyCode1=1, KeyCode2=0"},
    };
    struct Codigos {
        quint8 kc1, kc2;
    } recusados[] = {{32, 32}, {'1', 0}, {1, '0'}, {0, 0}, {48, 49}};
    for (const Modelo& m : modelos) {
        impressora.ConfigLogo.KeyCode1 = 1;
        impressora.ConfigLogo.KeyCode2 = 0;
        EXPECT_NO_THROW(m.modelo.VerificarKeyCodes()) << m.mensagem;
        for (const Codigos& c : recusados) {
            impressora.ConfigLogo.KeyCode1 = c.kc1;
            impressora.ConfigLogo.KeyCode2 = c.kc2;
            try {
                m.modelo.VerificarKeyCodes();
                ADD_FAILURE() << m.mensagem << " accepted " << int(c.kc1) << "," << int(c.kc2);
            } catch (const EPosPrinterException& e) {
                EXPECT_EQ(e.message(), QLatin1String(m.mensagem));
            }
        }
    }
}

TEST_F(ModelosEpson, CustomPosAndStarPrintImagesInColumnBands) {
    // Line spacing 16 for the bands, ESC * 33 with the 16 columns, and the spacing restored.
    const QByteArray banda = Hex("1B 2A 21 10 00") + ImagemFaixa();
    impressora.UsarModelo<TKvEscCustomPos>();
    EXPECT_EQ(impressora.PosPrinter()->ComandoImprimirImagemRasterStr(ImagemRaster(), 16, 2),
              Hex("1B 33 10") + banda + Hex("0A 1B 32"));
    impressora.UsarModelo<TKvEscPosStar>();
    EXPECT_EQ(impressora.PosPrinter()->ComandoImprimirImagemRasterStr(ImagemRaster(), 16, 2),
              Hex("1B 33 10") + banda + Hex("1B 32"));
    // Whatever the key codes say: no NV graphics on these printers.
    impressora.ConfigLogo.KeyCode2 = '1';
    impressora.EspacoEntreLinhas = 40;
    EXPECT_EQ(impressora.Imprimir(QLatin1String("<bmp>") + QLatin1String(kImagemTexto) +
                                  QLatin1String("</bmp>")),
              Hex("1B 33 10") + banda + Hex("1B 33 28"));
}

TEST_F(ModelosEpson, LogosOnlyThroughTheLegacyCommands) {
    struct Modelo {
        const char* mensagem;
        UsarModeloFn usar;
    } modelos[] = {
        {"Custom apenas aceitas KeyCode1=1, KeyCode2=0", Usar<TKvEscCustomPos>},
        {"EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0", Usar<TKvEscZJiang>},
        {"EscDatecs apenas aceitas KeyCode1=1, KeyCode2=0", Usar<TKvEscDatecs>},
    };
    for (const Modelo& m : modelos) {
        m.usar(impressora);
        // Key codes 1 and 0 let the logo tag emit the legacy FS p command. '1','2' throw with the
        // model's message, and the value-initialised default throws too because it is not 1,0.
        impressora.ConfigLogo = {false, 1, 0, 2, 1};
        EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo>")), Hex("1C 70 01 01")) << m.mensagem;
        impressora.ConfigLogo = {false, '1', '2', 1, 1};
        try {
            impressora.Imprimir(QStringLiteral("</logo>"));
            ADD_FAILURE() << m.mensagem;
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), QLatin1String(m.mensagem));
        }
        // Even the default key codes take the refused path.
        impressora.ConfigLogo = {};
        EXPECT_THROW(impressora.Imprimir(QStringLiteral("</logo>")), EPosPrinterException)
            << m.mensagem;
    }
    // ZJiang and Datecs store and erase logo 1 through FS q.
    impressora.ConfigLogo = {false, 1, 0, 1, 1};
    // The loop leaves Datecs installed. The erase command shares the store command's header, with
    // eight zero bytes where the 8x1 store of FF has eight 0x80 bytes.
    EXPECT_EQ(impressora.PosPrinter()->ComandoApagarLogo(),
              Hex("1C 71 01 01 00 01 00") + QByteArray(8, '\0'));
    EXPECT_EQ(impressora.PosPrinter()->ComandoGravarLogoRasterStr(Hex("FF"), 8, 1),
              Hex("1C 71 01 01 00 01 00") + Hex("80").repeated(8));
    impressora.ConfigLogo.KeyCode2 = 'A';
    // A letter in KeyCode2 fails the key-code check, so erasing throws.
    EXPECT_THROW(impressora.PosPrinter()->ComandoApagarLogo(), EPosPrinterException);
}

TEST_F(ModelosEpson, DieboldLogoTag) {
    impressora.UsarModelo<TKvEscDiebold>();
    impressora.ConfigLogo = {false, '0', '3', 2, 2};
    // Diebold turns key codes '0','3' into logo number 3 through GS 0 0x39.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo>")), Hex("1D 30 39 03"));
    impressora.ConfigLogo.IgnorarLogo = true;
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo>")), QByteArray());
}

class CustomPosInfo : public ModelosEpson {
protected:
    static RespostaPorta R(const QByteArray& bytes) { return {bytes}; }
    // Info scripts the answers, clears the question log and returns LerInfo. Comandos lists the
    // commands asked, in order.
    QString Info(std::initializer_list<RespostaPorta> respostas) {
        impressora.respostas.assign(respostas.begin(), respostas.end());
        impressora.perguntas.clear();
        return custom.LerInfo();
    }
    QByteArrayList Comandos() const {
        QByteArrayList l;
        for (const auto& p : impressora.perguntas)
            l.append(p.comando);
        return l;
    }
    TKvEscCustomPos& custom = impressora.UsarModelo<TKvEscCustomPos>();
};

TEST_F(CustomPosInfo, ModelNamedByTheTypeAnswers) {
    struct Case {
        const char* tipo;
        const char* segundaPergunta; // empty when none is asked
        const char* segundaResposta;
        const char* modelo;
    } cases[] = {
        {"8E", "1D 49 FF", "02 0A", "K3"},
        {"FF", "1D 49 FF", "02 29", "Q3X"},
        {"8E", "1D 49 FF", "02 4F", "Q3X ETH"},
        {"5F", "1D 49 05", "BC", "KUBE II"},
        {"65", "1D 49 05", "A6", "KUBE II ETH"},
        // Unknown answers name the model by the last answer's bytes.
        {"8E", "1D 49 FF", "02 99", "[STX][153]"},
        {"65", "1D 49 05", "41", "A"},
        {"0A", "", "", "[LF]"},
    };
    for (const Case& k : cases) {
        std::vector<RespostaPorta> r = {R("1.02"), R(Hex(k.tipo))};
        if (*k.segundaPergunta)
            r.push_back(R(Hex(k.segundaResposta)));
        r.push_back(R(Hex("02")));
        impressora.respostas.assign(r.begin(), r.end());
        impressora.perguntas.clear();
        const QString info = custom.LerInfo();
        EXPECT_EQ(info, QStringLiteral("Fabricante=CUSTOM\r\nFirmware=1.02\r\nModelo=") +
                            QLatin1String(k.modelo) + QStringLiteral("\r\nGuilhotina=1\r\n"))
            << k.tipo << " " << k.segundaResposta;
        QByteArrayList esperados = {Hex("1D 49 03"), Hex("1D 49 01")};
        if (*k.segundaPergunta)
            esperados.append(Hex(k.segundaPergunta));
        esperados.append(Hex("1D 49 02"));
        EXPECT_EQ(Comandos(), esperados) << k.tipo;
    }
}

TEST_F(CustomPosInfo, QuestionsWaitHalfASecondForTheirByteCounts) {
    Info({R("V100"), R(Hex("8E")), R(Hex("02 0A")), R(Hex("00"))});
    ASSERT_EQ(impressora.perguntas.size(), 4u);
    // The reads expect 4, 1, 2 and 1 bytes: firmware, type, second answer and cutter byte.
    const int bytes[] = {4, 1, 2, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(impressora.perguntas[i].bytes, bytes[i]) << i;
        EXPECT_EQ(impressora.perguntas[i].tempo, 500) << i;
        EXPECT_FALSE(impressora.perguntas[i].terminador) << i;
    }
}

TEST_F(CustomPosInfo, CutterBitAndMissingAnswers) {
    // The cutter follows bit 1 of the last answer. 0xFD has it clear and gives 0; 0x02 has it set
    // and gives 1.
    EXPECT_TRUE(Info({R("V100"), R("x"), R(Hex("FD"))}).endsWith(u"Guilhotina=0\r\n"));
    EXPECT_TRUE(Info({R("V100"), R("x"), R(Hex("02"))}).endsWith(u"Guilhotina=1\r\n"));
    // No answer to the last question: no cutter line.
    EXPECT_EQ(Info({R("V100"), R("x")}),
              QStringLiteral("Fabricante=CUSTOM\r\nFirmware=V100\r\nModelo=x\r\n"));
}

TEST_F(CustomPosInfo, PortErrorsReachTheCaller) {
    // A failed second answer throws instead of being treated as missing.
    EXPECT_THROW(Info({R("V100"), RespostaPorta{{}, true}}), Exception);
}

TEST_F(ModelosEpson, StarKeepsEscPosCodePagesAndQrCode) {
    TKvEscPosStar& star = impressora.UsarModelo<TKvEscPosStar>();
    // Star takes every code page and the QR command unchanged from ESC/POS; only its beep differs.
    for (TKvPosPaginaCodigo pc : {pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252})
        EXPECT_EQ(star.ComandoPaginaCodigo(pc), referencia.ComandoPaginaCodigo(pc)) << pc;
    impressora.ConfigQRCode.SetLarguraModulo(7);
    EXPECT_EQ(star.ComandoQrCode("dado"), referencia.ComandoQrCode("dado"));
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</beep>")), Hex("1B 1D 07 01 02 05"));
}

TEST_F(ModelosEpson, ZJiangQrCode) {
    TKvEscZJiang& zjiang = impressora.UsarModelo<TKvEscZJiang>();
    struct Case {
        int nivel, largura;
        const char* cabecalho;
    } cases[] = {
        {0, 4, "1B 5A 00 4C 04"}, {1, 4, "1B 5A 00 4D 04"},  {2, 3, "1B 5A 00 51 03"},
        {3, 8, "1B 5A 00 48 08"}, {0, 16, "1B 5A 00 4C 08"}, // module size at most 8
    };
    for (const Case& k : cases) {
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        // ESC Z 0, then the level byte (0..3 as 4C, 4D, 51, 48) and the module size capped at 8.
        // The data length follows as two little-endian bytes.
        EXPECT_EQ(zjiang.ComandoQrCode("abc"), Hex(k.cabecalho) + Hex("03 00") + "abc")
            << k.nivel << " " << k.largura;
    }
    // 300 bytes are sent as 2C 01, just after the five header bytes.
    EXPECT_EQ(zjiang.ComandoQrCode(QByteArray(300, 'z')).mid(5, 2), Hex("2C 01"));
}

TEST_F(ModelosEpson, ZJiangTagsCutBeepAndNoPageMode) {
    impressora.UsarModelo<TKvEscZJiang>();
    // With no lines between receipts, the cut output is only the command. Both cut kinds give GS V
    // 1.
    impressora.LinhasEntreCupons = 0;
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</corte_total>")), Hex("1D 56 01"));
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</corte_parcial>")), Hex("1D 56 01"));
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</beep>")), Hex("1B 42 01 03"));
    // Page-mode and italic tags are unsupported on ZJiang, so only their text is printed.
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<mp>a</mp_imprimir></mp>")), "a");
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("<i>b</i>")), "b");
}

TEST_F(ModelosEpson, GPrinterAndDatecsBeep) {
    impressora.UsarModelo<TKvEscGPrinter>();
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</beep>")), Hex("1B 42 01 03"));
    impressora.UsarModelo<TKvEscDatecs>();
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</beep>")), Hex("07"));
}

TEST_F(ModelosEpson, DatecsQrCode) {
    TKvEscDatecs& datecs = impressora.UsarModelo<TKvEscDatecs>();
    struct Case {
        int nivel, largura;
        const char* parametros;
    } cases[] = {
        {0, 4, "04 01"}, {3, 4, "04 04"}, {1, 14, "0E 02"}, {2, 16, "0E 03"}, // at most 14
    };
    for (const Case& k : cases) {
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        impressora.ConfigQRCode.SetLarguraModulo(k.largura);
        // The module width is capped at 14 and the level is sent as level + 1, followed by a
        // two-byte little-endian data length.
        EXPECT_EQ(datecs.ComandoQrCode("xy"),
                  Hex("1D 53 00 1D 51 06") + Hex(k.parametros) + Hex("02 00") + "xy")
            << k.nivel << " " << k.largura;
    }
}

TEST_F(ModelosEpson, DatecsInformation) {
    TKvEscDatecs& datecs = impressora.UsarModelo<TKvEscDatecs>();
    // 22 characters of model name, then the firmware version.
    impressora.respostas = {{"_DPP-350              1.5 rest"}, {" 1234567 "}};
    // The leading '_' and the padding are dropped from the model, and the firmware is the word
    // after the 22 characters. The serial is trimmed, and Guilhotina is always 0.
    EXPECT_EQ(datecs.LerInfo(), QStringLiteral("Fabricante=Datecs\r\nFirmware=1.5\r\n"
                                               "Modelo=DPP-350\r\nSerial=1234567\r\n"
                                               "Guilhotina=0\r\n"));
    ASSERT_EQ(impressora.perguntas.size(), 2u);
    EXPECT_EQ(impressora.perguntas[0].comando, Hex("1B 5A"));
    // Both questions ask for a byte count of 0. The identification question waits 800 ms and the
    // serial question 500 ms.
    EXPECT_EQ(impressora.perguntas[0].bytes, 0);
    EXPECT_EQ(impressora.perguntas[0].tempo, 800);
    EXPECT_FALSE(impressora.perguntas[0].terminador);
    EXPECT_EQ(impressora.perguntas[1].comando, Hex("1B 4E"));
    EXPECT_EQ(impressora.perguntas[1].bytes, 0);
    EXPECT_EQ(impressora.perguntas[1].tempo, 500);
    EXPECT_FALSE(impressora.perguntas[1].terminador);

    // A printer that cannot tell its serial number gives an empty one; a short answer gives
    // what it has.
    impressora.respostas = {{"DPP-250"}, {{}, true}};
    // A short identification gives the model alone with an empty firmware, and a failed serial
    // reading becomes an empty serial.
    EXPECT_EQ(datecs.LerInfo(),
              QStringLiteral("Fabricante=Datecs\r\nFirmware=\r\nModelo=DPP-250\r\n"
                             "Serial=\r\nGuilhotina=0\r\n"));
    // The identification question's failure reaches the caller.
    impressora.respostas = {{{}, true}};
    EXPECT_THROW(datecs.LerInfo(), Exception);
}

} // namespace
