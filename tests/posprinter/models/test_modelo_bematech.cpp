// The Bematech command set and its Elgin variant: the command table, the operations of their
// own byte for byte, and the status and identification answers read through the printer's
// questions.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

// A fixture with Bematech as the printer's current model. Status() runs one status reading against
// answers queued for the fake port.
class ModeloBematech : public ::testing::Test {
protected:
    // R queues a port answer with these bytes. Falha queues one with no bytes and its second field
    // set, which the tests below read as a port failure.
    static RespostaPorta R(const QByteArray& bytes) { return {bytes}; }
    static RespostaPorta Falha() { return {{}, true}; }
    // The queue is replaced and the recorded questions are cleared, so after the call perguntas
    // holds only this reading's questions. The status starts default-constructed, so only bits set
    // by LerStatus show.
    TKvPosPrinterStatus Status(TKvPosPrinterClass& modelo,
                               std::initializer_list<RespostaPorta> respostas) {
        impressora.respostas.assign(respostas.begin(), respostas.end());
        impressora.perguntas.clear();
        TKvPosPrinterStatus s;
        modelo.LerStatus(s);
        return s;
    }

    ImpressoraModelo impressora;
    // This reference comes from impressora, which is declared first and so is built first.
    // Reordering these two members would make UsarModelo run on an unbuilt object.
    TKvEscBematech& bematech = impressora.UsarModelo<TKvEscBematech>();
};

// Elgin is checked through a Bematech pointer against the same expected table, so it must share
// every command. Fields not listed are compared with a default TKvPosComandos. PuloDePagina is
// listed as empty because it differs from the default "\f". FonteB shares its bytes with
// LigaCondensado, and FonteA with DesligaCondensado.
TEST_F(ModeloBematech, CommandTableNameAndUnsupportedTags) {
    TKvEscElgin elgin(&impressora);
    for (TKvEscBematech* m : {&bematech, static_cast<TKvEscBematech*>(&elgin)}) {
        CompararTabela(m->Cmd(), TKvPosComandos(),
                       {{"Beep", "1B 28 41 04 00 01 02 01 00"},
                        {"AlinhadoCentro", "1B 61 01"},
                        {"AlinhadoDireita", "1B 61 02"},
                        {"AlinhadoEsquerda", "1B 61 00"},
                        {"CorteParcial", "1B 6D"},
                        {"CorteTotal", "1B 77"},
                        {"LigaAlturaDupla", "1B 64 01"},
                        {"DesligaAlturaDupla", "1B 64 00"},
                        {"EspacoEntreLinhasPadrao", "1B 32"},
                        {"EspacoEntreLinhas", "1B 33"},
                        {"FonteNormal", "1B 21 00 1B 48 1B 35"},
                        {"FonteA", "1B 48"},
                        {"FonteB", "1B 0F"},
                        {"LigaCondensado", "1B 0F"},
                        {"DesligaCondensado", "1B 48"},
                        {"LigaExpandido", "1B 57 01"},
                        {"DesligaExpandido", "1B 57 00"},
                        {"LigaItalico", "1B 34"},
                        {"DesligaItalico", "1B 35"},
                        {"LigaNegrito", "1B 45"},
                        {"DesligaNegrito", "1B 46"},
                        {"LigaSublinhado", "1B 2D 01"},
                        {"DesligaSublinhado", "1B 2D 00"},
                        {"PuloDeLinha", "0A"},
                        {"PuloDePagina", ""},
                        {"Zera", "1B 40"}},
                       qPrintable(m->ModeloStr()));
        // QStringList equality depends on order, so the list must stay in this order.
        EXPECT_EQ(m->TagsNaoSuportadas(), Lista({"<msi>", "<code128c>", "<mp>"}));
        EXPECT_EQ(m->RazaoColunaFonte().Condensada, 0.75);
        EXPECT_EQ(m->RazaoColunaFonte().Expandida, 2.0);
    }
    EXPECT_EQ(bematech.ModeloStr(), QStringLiteral("EscBematech"));
    EXPECT_EQ(elgin.ModeloStr(), QStringLiteral("EscElgin"));
}

// All symbologies share the same five leading bytes. The one after "1D 6B" differs between the
// Code 128 family and EAN-8, and it is followed by the data length (04 for "4711"). Code 11 has no
// encoding here and comes back as the data alone, as on the base model.
TEST_F(ModeloBematech, BarcodesAndQrCode) {
    struct Case {
        const char* tag;
        QByteArray codigo;
        const char* hex;
    } cases[] = {
        {"<code128>", "4711", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 34 37 31 31"},
        {"<code128a>", "AB", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02 41 42"},
        {"<code128b>", "ab", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02 61 62"},
        {"<ean8>", "1234567", "1D 77 02 1D 68 32 1D 48 00 1D 6B 44 07 31 32 33 34 35 36 37"},
        {"<code11>", "123", "31 32 33"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(bematech.ComandoCodBarras(QLatin1String(k.tag), k.codigo), Hex(k.hex)) << k.tag;

    // Level 2 appears as 02. Width 4 appears as 08, the same doubling the later comment applies to
    // 16. The data length 3 is sent low byte first as "03 00".
    impressora.ConfigQRCode.SetErrorLevel(2);
    impressora.ConfigQRCode.SetLarguraModulo(4);
    EXPECT_EQ(bematech.ComandoQrCode("abc"), Hex("1D 6B 51 02 08 00 01 03 00") + "abc");
    impressora.ConfigQRCode.SetErrorLevel(0);
    // Width 16 doubles to 32, but 61 × 10 = 610 would pass 576 while 61 × 9 = 549 fits, so 9 is
    // sent. The length 300 (0x012C) goes low byte first as "2C 01".
    impressora.ConfigQRCode.SetLarguraModulo(16);
    // 61 modules of 32 dots would be 1,952: 9 keeps the symbol within 576.
    EXPECT_EQ(bematech.ComandoQrCode(QByteArray(300, 'q')),
              Hex("1D 6B 51 00 09 00 01 2C 01") + QByteArray(300, 'q'));
}

// Pages without a Bematech number (none, 852, 1252) give no bytes rather than an error.
TEST_F(ModeloBematech, CodePageDrawerAndInitialisation) {
    struct Pagina {
        TKvPosPaginaCodigo pc;
        const char* hex;
    } paginas[] = {{pcNone, ""},        {pc437, "1B 74 03"},  {pc850, "1B 74 02"}, {pc852, ""},
                   {pc860, "1B 74 04"}, {pcUTF8, "1B 74 08"}, {pc1252, ""}};
    for (const Pagina& p : paginas)
        EXPECT_EQ(bematech.ComandoPaginaCodigo(p.pc), Hex(p.hex)) << p.pc;

    struct Gaveta {
        int numero;
        quint8 on, off;
        const char* hex;
    } gavetas[] = {
        {1, 50, 200, "1B 76 C8"}, {0, 50, 200, "1B 76 C8"}, {-3, 50, 200, "1B 76 C8"},
        {2, 50, 200, "1B 80 C8"}, {3, 50, 200, "1B 80 C8"}, {1, 250, 10, "1B 76 FA"},
    };
    // Drawer numbers 2 and 3 select "1B 80"; every other number, including 0 and negatives,
    // selects "1B 76". The last byte is C8 (200) for times 50/200 and FA (250) for 250/10, the
    // larger of the two times in both cases.
    for (const Gaveta& g : gavetas) {
        impressora.ConfigGaveta.TempoON = g.on;
        impressora.ConfigGaveta.TempoOFF = g.off;
        EXPECT_EQ(bematech.ComandoGaveta(g.numero), Hex(g.hex)) << g.numero;
    }

    impressora.PaginaDeCodigo = pc850;
    // The initialisation is "1D F9 20 00", then the spacing, then the code page. With default
    // spacing the spacing part is "1B 32"; with 30 it becomes "1B 33" plus 0x1E. Page 1252 adds
    // nothing.
    EXPECT_EQ(bematech.ComandoInicializa(), Hex("1D F9 20 00 1B 32 1B 74 02"));
    impressora.EspacoEntreLinhas = 30;
    impressora.PaginaDeCodigo = pc1252;
    EXPECT_EQ(bematech.ComandoInicializa(), Hex("1D F9 20 00 1B 33 1E"));
}

// FonteStatus is reset before every case so a font left on by one row cannot change the next.
// LinhasEntreCupons = 1 puts one " \n" before each cut. Tags with empty commands (<in>) or on the
// unsupported list (<mp>, <code128c>) print their content as plain text. </zera> sends Zera and
// then the whole initialisation.
TEST_F(ModeloBematech, TagsOnTheBematechSet) {
    impressora.ConfigGaveta = {false, 50, 200};
    impressora.LinhasEntreCupons = 1;
    struct Case {
        const char* texto;
        QByteArray bytes;
    } cases[] = {
        {"<n>a</n>", Hex("1B 45") + "a" + Hex("1B 46")},
        {"<e>b</e>", Hex("1B 57 01") + "b" + Hex("1B 57 00")},
        {"<a>c</a>", Hex("1B 64 01") + "c" + Hex("1B 64 00")},
        {"<c>d</c>", Hex("1B 0F") + "d" + Hex("1B 48")},
        {"<i>e</i>", Hex("1B 34") + "e" + Hex("1B 35")},
        {"</fb>f</fa>", Hex("1B 0F") + "f" + Hex("1B 48")},
        {"</fn>", Hex("1B 21 00 1B 48 1B 35")},
        {"<in>g</in>", "g"},
        {"<mp>h</mp>", "h"},
        {"<code128c>12</code128c>", "12"},
        {"</abre_gaveta>", Hex("1B 76 C8")},
        {"<abre_gaveta>2</abre_gaveta>", Hex("1B 80 C8")},
        {"</beep>", Hex("1B 28 41 04 00 01 02 01 00")},
        {"</corte_total>", Hex("20 0A 1B 77")},
        {"</corte_parcial>", Hex("20 0A 1B 6D")},
        {"</zera>", Hex("1B 40 1D F9 20 00 1B 32 1B 74 02")},
    };
    for (const Case& k : cases) {
        impressora.FonteStatus = {ftNormal};
        EXPECT_EQ(impressora.Imprimir(QLatin1String(k.texto)), k.bytes) << k.texto;
    }
}

// Two second-byte bits read the other way round: bit 4 set means the drawer is closed and bit 7
// set means the cover is closed. kNeutro sets both, so a case shows only the bit it changes.
TEST_F(ModeloBematech, StatusBits) {
    using S = TKvPosPrinterStatus;
    // Neutral: drawer closed (second byte bit 4) and cover closed (bit 7).
    constexpr int kNeutro = 0x90;
    struct Case {
        const char* shows;
        int b1, b2;
        S esperado;
    } cases[] = {
        {"neutral", 0x00, kNeutro, S{}},
        {"first byte bit 2: printing", 0x04, kNeutro, S{stImprimindo}},
        {"first byte bit 4: printing", 0x10, kNeutro, S{stImprimindo}},
        {"first byte bit 3: off line", 0x08, kNeutro, S{stOffLine}},
        {"first byte bits 0, 1, 5, 6, 7 mean nothing", 0xE3, kNeutro, S{}},
        {"second byte bit 1: paper near end", 0x00, kNeutro | 0x02, S{stPoucoPapel}},
        {"second byte bit 2: no paper", 0x00, kNeutro | 0x04, S{stSemPapel}},
        {"second byte bit 5: no paper", 0x00, kNeutro | 0x20, S{stSemPapel}},
        {"second byte bit 4 clear: drawer open", 0x00, 0x80, S{stGavetaAberta}},
        {"second byte bit 6: error", 0x00, kNeutro | 0x40, S{stErro}},
        {"second byte bit 7 clear: cover open", 0x00, 0x10, S{stTampaAberta}},
        {"second byte bits 0 and 3 mean nothing", 0x00, kNeutro | 0x09, S{}},
        {"everything", 0x1C, 0x66,
         S{stImprimindo, stOffLine, stPoucoPapel, stSemPapel, stGavetaAberta, stErro,
           stTampaAberta}},
    };
    // Every reading must send exactly one question, "1D F8 31", asking for 5 bytes within 500 with
    // no terminator.
    for (const Case& k : cases) {
        EXPECT_EQ(Status(bematech, {R(ComandoBytes({k.b1, k.b2, 0, 0, 0}))}), k.esperado)
            << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 1u);
        EXPECT_EQ(impressora.perguntas[0].comando, Hex("1D F8 31"));
        EXPECT_EQ(impressora.perguntas[0].bytes, 5);
        EXPECT_EQ(impressora.perguntas[0].tempo, 500);
        EXPECT_FALSE(impressora.perguntas[0].terminador);
    }
    // Two bytes are enough; fewer, or a failing port, is a failed reading and nothing else.
    EXPECT_EQ(Status(bematech, {R(ComandoBytes({0x08, kNeutro}))}), S{stOffLine});
    EXPECT_EQ(Status(bematech, {R(ComandoBytes({0x08}))}), S{stErroLeitura});
    EXPECT_EQ(Status(bematech, {R({})}), S{stErroLeitura});
    EXPECT_EQ(Status(bematech, {Falha()}), S{stErroLeitura});
}

// LerInfo asks four questions in this order and joins the answers as name=value lines ending in
// \r\n. In the first run the third status byte is 0x04, with bit 2 set, so Guilhotina=0.
TEST_F(ModeloBematech, Information) {
    impressora.respostas = {R("MP-4200 TH"), R("4200123456"), R("012"), R(Hex("00 00 04 00 00"))};
    EXPECT_EQ(bematech.LerInfo(), QStringLiteral("Modelo=MP-4200 TH\r\nSerial=4200123456\r\n"
                                                 "Firmware=012\r\nGuilhotina=0\r\n"));
    struct Pergunta {
        const char* hex;
        int bytes;
    } perguntas[] = {{"1D F9 27 00", 10}, {"1D F9 27 01", 0}, {"1D F9 27 03", 3}, {"1D F8 31", 5}};
    ASSERT_EQ(impressora.perguntas.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(impressora.perguntas[i].comando, Hex(perguntas[i].hex));
        EXPECT_EQ(impressora.perguntas[i].bytes, perguntas[i].bytes);
        EXPECT_EQ(impressora.perguntas[i].tempo, 500);
        EXPECT_FALSE(impressora.perguntas[i].terminador);
    }
    // Bit 2 of the third status byte clear: the printer has a cutter.
    impressora.respostas = {R("M"), R("S"), R("F"), R(Hex("FF FF FB"))};
    EXPECT_TRUE(bematech.LerInfo().endsWith(u"Firmware=F\r\nGuilhotina=1\r\n"));
    // Two status bytes or fewer: no cutter line.
    impressora.respostas = {R("M"), R("S"), R("F"), R(Hex("00 00"))};
    EXPECT_TRUE(bematech.LerInfo().endsWith(u"Firmware=F\r\n"));
    // Unlike LerStatus, LerInfo lets a failing port throw, here on its second question.
    impressora.respostas = {R("M"), Falha()};
    EXPECT_THROW(bematech.LerInfo(), Exception);
}

// The two key codes make the logo number: a digit counts as its value and any other byte as
// itself, so '1','2' gives 12 (0C) and a leading blank is skipped. With no number at all, logo 1
// is used. Factors above 1 choose the mode: both give 3, only width gives 1, only height gives 2.
TEST_F(ModeloBematech, LogoNumberAndMode) {
    struct Case {
        quint8 kc1, kc2, fx, fy;
        const char* hex;
        const char* shows;
    } cases[] = {
        {'5', 0, 1, 1, "1C 70 05 00", "a digit key code is its value"},
        {'5', 0, 2, 2, "1C 70 05 03", "both factors above 1: mode 3"},
        {'5', 0, 2, 1, "1C 70 05 01", "wide"},
        {'5', 0, 1, 4, "1C 70 05 02", "tall"},
        {7, 0, 1, 1, "1C 70 07 00", "another byte stands for itself"},
        {'A', 0, 1, 1, "1C 70 41 00", "a letter as well"},
        {'1', '2', 1, 1, "1C 70 0C 00", "two key codes: a two-digit number"},
        {' ', '4', 1, 1, "1C 70 04 00", "a leading blank"},
        {' ', ' ', 1, 1, "1C 70 01 00", "the default blanks: logo 1"},
        {'x', 'y', 0, 0, "1C 70 01 00", "no number: logo 1"},
    };
    for (const Case& k : cases) {
        impressora.ConfigLogo = {false, k.kc1, k.kc2, k.fx, k.fy};
        EXPECT_EQ(bematech.ComandoLogo(), Hex(k.hex)) << k.shows;
    }
    // Default ConfigLogo holds the blanks, so </logo> prints logo 1 in mode 0, the same bytes as
    // ComandoLogo.
    impressora.ConfigLogo = {};
    EXPECT_EQ(impressora.Imprimir(QStringLiteral("</logo>")), Hex("1C 70 01 00"));
}

// A raster is printed as one ESC * 33 band with width 16 sent as "10 00". Line spacing is set to
// 16 before the band and restored to the default after a line feed. The "<bmp>" text form must
// produce the same bytes.
TEST_F(ModeloBematech, ImagesAndStoredLogo) {
    EXPECT_EQ(bematech.ComandoImprimirImagemRasterStr(ImagemRaster(), 16, 2),
              Hex("1B 33 10 1B 2A 21 10 00") + ImagemFaixa() + Hex("0A 1B 32"));
    EXPECT_EQ(impressora.Imprimir(QLatin1String("<bmp>") + QLatin1String(kImagemTexto) +
                                  QLatin1String("</bmp>")),
              Hex("1B 33 10 1B 2A 21 10 00") + ImagemFaixa() + Hex("0A 1B 32"));

    TKvEscElgin elgin(&impressora);
    for (TKvEscBematech* m : {&bematech, static_cast<TKvEscBematech*>(&elgin)}) {
        impressora.ConfigLogo = {false, 1, 0, 1, 1};
        // A 1-row, 8-wide raster of FF becomes 8 column bytes of 80, each dot in a column's top
        // bit. Erasing sends the same header with zero columns.
        EXPECT_EQ(m->ComandoGravarLogoRasterStr(Hex("FF"), 8, 1),
                  Hex("1C 71 01 01 00 01 00") + Hex("80").repeated(8));
        EXPECT_EQ(m->ComandoApagarLogo(), Hex("1C 71 01 01 00 01 00") + QByteArray(8, '\0'));
        struct Codigos {
            quint8 kc1, kc2;
        } recusados[] = {{32, 32}, {'1', 0}, {1, '0'}, {2, 0}};
        for (const Codigos& c : recusados) {
            impressora.ConfigLogo.KeyCode1 = c.kc1;
            impressora.ConfigLogo.KeyCode2 = c.kc2;
            for (int apagar : {0, 1}) {
                try {
                    // Both branches must throw for every refused pair, including the blanks and
                    // the digit '1', since only byte values 1 and 0 are accepted.
                    apagar ? m->ComandoApagarLogo() : m->ComandoGravarLogoRasterStr("x", 8, 1);
                    ADD_FAILURE() << int(c.kc1) << "," << int(c.kc2);
                } catch (const EPosPrinterException& e) {
                    EXPECT_EQ(e.message(),
                              QStringLiteral("Bematech apenas aceitas KeyCode1=1, KeyCode2=0"));
                }
            }
        }
    }
}

TEST_F(ModeloBematech, ElginQrCodeDrawerAndStatus) {
    // Elgin becomes the current model here. Its QR header carries the module width and then the
    // type, and the error level follows "1D 6B 0B" as the letter L, M, Q or H. The data ends with
    // a zero byte.
    TKvEscElgin& elgin = impressora.UsarModelo<TKvEscElgin>();
    struct Qr {
        int tipo, largura, nivel;
        const char* cabecalho;
        char letra;
    } qrs[] = {
        {2, 4, 0, "1D 6F 00 04 00 02", 'L'},
        {1, 6, 1, "1D 6F 00 06 00 01", 'M'},
        {2, 16, 2, "1D 6F 00 10 00 02", 'Q'},
        {2, 3, 3, "1D 6F 00 03 00 02", 'H'},
    };
    for (const Qr& q : qrs) {
        impressora.ConfigQRCode.SetTipo(q.tipo);
        impressora.ConfigQRCode.SetLarguraModulo(q.largura);
        impressora.ConfigQRCode.SetErrorLevel(q.nivel);
        EXPECT_EQ(elgin.ComandoQrCode("url"),
                  Hex(q.cabecalho) + Hex("1D 6B 0B") + q.letra + "A,url" + Hex("00"))
            << q.letra;
    }

    impressora.ConfigGaveta = {false, 50, 200};
    // Elgin ignores the drawer number. The last byte is C8 (200) for times 50/200 and 78 (120) for
    // 120/20, the larger time in both cases.
    for (int numero : {0, 1, 2, 5})
        EXPECT_EQ(elgin.ComandoGaveta(numero), Hex("1B 76 6E C8")) << numero;
    impressora.ConfigGaveta = {false, 120, 20};
    EXPECT_EQ(elgin.ComandoGaveta(2), Hex("1B 76 6E 78"));

    using S = TKvPosPrinterStatus;
    // Neutral: on line (bit 0) and cover closed (bit 3).
    struct Case {
        const char* shows;
        int byte;
        S esperado;
    } cases[] = {
        {"neutral", 0x09, S{}},
        {"bit 0 clear: off line", 0x08, S{stOffLine}},
        {"bit 1: no paper", 0x0B, S{stSemPapel}},
        {"bit 2: drawer open", 0x0D, S{stGavetaAberta}},
        {"bit 3 clear: cover open", 0x01, S{stTampaAberta}},
        {"bit 4: paper near end", 0x19, S{stPoucoPapel}},
        {"bits 5 to 7 mean nothing", 0xE9, S{}},
    };
    // Elgin reads status with the single byte "05" and asks for one byte. Bits 0 and 3 mean on
    // line and cover closed when set, so neutral is 0x09.
    for (const Case& k : cases) {
        EXPECT_EQ(Status(elgin, {R(QByteArray(1, char(k.byte)))}), k.esperado) << k.shows;
        ASSERT_EQ(impressora.perguntas.size(), 1u);
        EXPECT_EQ(impressora.perguntas[0].comando, Hex("05"));
        EXPECT_EQ(impressora.perguntas[0].bytes, 1);
        EXPECT_EQ(impressora.perguntas[0].tempo, 500);
    }
    EXPECT_EQ(Status(elgin, {Falha()}), S{stErroLeitura});
    // A failing port and an empty answer both give only stErroLeitura.
    EXPECT_EQ(Status(elgin, {R({})}), S{stErroLeitura}) << "no byte is no status";
}

} // namespace
