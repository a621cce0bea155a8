// The Epson ESC/P2 command set: text, fonts and line spacing only, condensed print as its
// normal font; cuts, drawer, beep, logo, inverse print, barcodes, QR codes and alignment blocks
// are not printed as such.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh ImpressoraModelo with the ESC/P2 model selected, so settings changed in
// one test never reach another.
class ModeloEpsonP2 : public ::testing::Test {
protected:
    ImpressoraModelo impressora;
    // p2 must stay declared after impressora: members initialize in declaration order, so
    // UsarModelo runs on an impressora that already exists, and the reference lives exactly as
    // long as it does.
    TKvEscEpsonP2& p2 = impressora.UsarModelo<TKvEscEpsonP2>();
};

TEST_F(ModeloEpsonP2, CommandTableNameAndUnsupportedTags) {
    // FonteNormal, FonteB and LigaCondensado all send 0F, and Zera ends with 0F too, so a reset
    // leaves the printer in the condensed font that this model treats as normal.
    CompararTabela(p2.Cmd(), TKvPosComandos(),
                   {{"EspacoEntreLinhasPadrao", "1B 32"},
                    {"EspacoEntreLinhas", "1B 30"},
                    {"FonteNormal", "0F"},
                    {"FonteA", "12"},
                    {"FonteB", "0F"},
                    {"LigaCondensado", "0F"},
                    {"DesligaCondensado", "12"},
                    {"LigaExpandido", "1B 57 31"},
                    {"DesligaExpandido", "1B 57 30"},
                    {"LigaItalico", "1B 34"},
                    {"DesligaItalico", "1B 35"},
                    {"LigaNegrito", "1B 47"},
                    {"DesligaNegrito", "1B 48"},
                    {"LigaSublinhado", "1B 2D 01"},
                    {"DesligaSublinhado", "1B 2D 00"},
                    {"PuloDeLinha", "0A"},
                    {"PuloDePagina", ""},
                    {"Zera", "1B 40 0F"}},
                   "EpsonP2");
    EXPECT_EQ(p2.ModeloStr(), QStringLiteral("EscEpsonP2"));
    EXPECT_EQ(p2.TagsNaoSuportadas(), Lista({"<ean8>",         "<ean13>",
                                             "<std>",          "<inter>",
                                             "<code11>",       "<code39>",
                                             "<code93>",       "<code128>",
                                             "<upca>",         "<upce>",
                                             "<codabar>",      "<msi>",
                                             "<code128a>",     "<code128b>",
                                             "<code128c>",     "<qrcode>",
                                             "<ad>",           "<ae>",
                                             "<ce>",           "<in>",
                                             "</in>",          "</corte_parcial>",
                                             "</corte_total>", "<logo_imprimir>",
                                             "</abre_gaveta>", "<abre_gaveta>",
                                             "</beep>",        "<mp>"}));
    // Exact equality on doubles holds here because 0.75 and 2.0 are exactly representable.
    EXPECT_EQ(p2.RazaoColunaFonte().Condensada, 0.75);
    EXPECT_EQ(p2.RazaoColunaFonte().Expandida, 2.0);
}

TEST_F(ModeloEpsonP2, EveryOperationIsTheBaseOne) {
    impressora.PaginaDeCodigo = pc850;
    // With the default line spacing only ESC 2 is sent, and the code page adds no bytes; setting
    // 20 switches to ESC 0 followed by the value as one byte, 0x14.
    EXPECT_EQ(p2.ComandoInicializa(), Hex("1B 32"));
    impressora.EspacoEntreLinhas = 20;
    EXPECT_EQ(p2.ComandoInicializa(), Hex("1B 30 14"));
    // Drawer and logo give no bytes, while QR code and barcode return their data unchanged, which
    // is why those tags print their content as plain text below.
    EXPECT_EQ(p2.ComandoGaveta(1), QByteArray());
    EXPECT_EQ(p2.ComandoLogo(), QByteArray());
    EXPECT_EQ(p2.ComandoQrCode("q"), "q");
    EXPECT_EQ(p2.ComandoCodBarras(QStringLiteral("<ean8>"), "1234567"), "1234567");
    EXPECT_EQ(p2.LerInfo(), QString());
    TKvPosPrinterStatus s;
    p2.LerStatus(s);
    EXPECT_TRUE(s.Vazio());
    // An empty perguntas shows that neither LerInfo nor LerStatus queried the device.
    EXPECT_TRUE(impressora.perguntas.empty());
}

TEST_F(ModeloEpsonP2, TagsThatPrintNothingOrTheirContentAsText) {
    // Two lines between receipts make the "</corte>" case feed two blank lines, " \n" twice,
    // giving 20 0A 20 0A with no cut command.
    impressora.LinhasEntreCupons = 2;
    struct Case {
        const char* texto;
        QByteArray bytes;
    } cases[] = {
        {"</corte_total></corte_parcial>", ""},
        {"</abre_gaveta><abre_gaveta>2</abre_gaveta>", "2"},
        {"</beep></logo>", ""},
        {"<in>inv</in>", "inv"},
        {"<ce>centro</ce>", "centro"},
        {"<ad>direita</ad>", "direita"},
        {"<ae>esquerda</ae>", "esquerda"},
        {"</ce></ad></ae>", ""},
        {"<code128>4711</code128>", "4711"},
        {"<ean13>789</ean13>", "789"},
        {"<qrcode>https://x</qrcode>", "https://x"},
        {"<mp>a</mp>", "a"},
        // The logo setting is among the unsupported blocks: its content prints.
        {"<logo_imprimir>0</logo_imprimir>", "0"},
        // Cuts through the generic tag still feed the lines, without a cut.
        {"</corte>", Hex("20 0A 20 0A")},
        {"<n>b</n><e>e</e><c>c</c><i>i</i><s>s</s>",
         Hex("1B 47") + "b" + Hex("1B 48 1B 57 31") + "e" + Hex("1B 57 30 0F") + "c" +
             Hex("12 1B 34") + "i" + Hex("1B 35 1B 2D 01") + "s" + Hex("1B 2D 00")},
        {"</fb></fa></fn></zera>", Hex("0F 12 0F 1B 40 0F 1B 32")},
    };
    // All cases share one impressora, so each case switches off whatever it switches on; the last
    // case's "</zera>" output is Zera (1B 40 0F) followed by ESC 2, so a reset also restores the
    // default line spacing.
    for (const Case& k : cases)
        EXPECT_EQ(impressora.Imprimir(QLatin1String(k.texto)), k.bytes) << k.texto;
    // Printing the logo tag's content as text leaves the logo setting untouched.
    EXPECT_FALSE(impressora.ConfigLogo.IgnorarLogo);
}

} // namespace
