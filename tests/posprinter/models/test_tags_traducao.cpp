// Every tag of the vocabulary translated through the component's handlers into the bytes of
// the ESC/POS model and of the plain-text model, the settings tags, the font state the tags
// leave behind, the unsupported tags and the log of each translation.
#include "posprinter/models/kvescpos.h"
#include "posprinter/tags/kvtags_vocabulario.h"

#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Preparar = std::function<void(ImpressoraDeTeste&)>;

// One translation case: the label printed with any failure, the tag text given to Decodificar, the
// exact bytes expected back, and an optional step that changes the printer before translating.
struct CasoTag {
    const char* shows;
    QByteArray texto;
    QByteArray bytes;
    // Left empty, the case runs on the defaults that UsarModelo leaves. VerificarEscPos calls this
    // only when it is set.
    Preparar preparar = nullptr;
};

// Each feed is a space followed by a newline, so Feeds(3) is " \n \n \n", six bytes. The feed and
// cut cases below expect output in this shape.
QByteArray Feeds(int n) {
    return QByteArray(" \n").repeated(n);
}

// Translates each case on a fresh ESC/POS printer (48 columns, code page 850).
void VerificarEscPos(const std::vector<CasoTag>& casos) {
    for (const CasoTag& k : casos) {
        // A new printer for each case keeps the font state, alignment and settings left by one
        // case out of the next.
        ImpressoraDeTeste impressora;
        impressora.UsarModelo<TKvEscPosEpson>();
        // This runs after the model is chosen and before translation, so column count, cut type
        // and other settings are in place when the tags are read.
        if (k.preparar)
            k.preparar(impressora);
        // The label goes only into the failure message, so a failing case is named by its tag.
        EXPECT_EQ(impressora.Decodificar(k.texto), k.bytes) << k.shows;
    }
}

// Each tag sends the whole print mode with every attribute still on. Closing <e> after <n>
// therefore keeps bold in the command it sends, and an opening tag adds to what is already on.
// Inverse print has a command of its own, and it is sent again after each print-mode change.
TEST(TagsEscPos, CharacterAndOwnTags) {
    VerificarEscPos({
        {"<e>", "<e>", Hex("1B 21 20")},
        {"</e>", "<e></e>", Hex("1B 21 20 1B 21 00")},
        {"<a>", "<a>", Hex("1B 21 10")},
        {"</a>", "<a></a>", Hex("1B 21 10 1B 21 00")},
        {"<n>", "<n>", Hex("1B 21 08")},
        {"</n>", "<n></n>", Hex("1B 21 08 1B 21 00")},
        {"<s>", "<s>", Hex("1B 21 80")},
        {"</s>", "<s></s>", Hex("1B 21 80 1B 21 00")},
        {"<c>", "<c>", Hex("1B 21 01")},
        {"</c>", "<c></c>", Hex("1B 21 01 1B 21 00")},
        {"<i> and </i>: unsupported", "<i>x</i>", "x"},
        {"</fn>", "</fn>", Hex("1B 21 00")},
        {"</fa>", "</fa>", Hex("1B 4D 00")},
        {"</fb>", "</fb>", Hex("1B 4D 01")},
        {"<in>", "<in>", Hex("1D 42 01")},
        {"</in>", "<in></in>", Hex("1D 42 01 1D 42 00")},
        {"</ae>", "</ae>", Hex("1B 61 00")},
        {"</ce>", "</ce>", Hex("1B 61 01")},
        {"</ad>", "</ad>", Hex("1B 61 02")},
        {"<n> after <e>", "<e><n></e>", Hex("1B 21 20 1B 21 28 1B 21 08")},
        {"<c> then <n>", "<c><n>", Hex("1B 21 01 1B 21 09")},
        {"bold while inverse", "<in><n>", Hex("1D 42 01 1B 21 08 1D 42 01")},
        {"tags in capitals", "<N>x</N>", Hex("1B 21 08 78 1B 21 00")},
        {"</fn> also ends inverse print, which ESC ! 0 leaves on", "<in></fb></fn><n>",
         Hex("1D 42 01 1B 4D 01 1B 21 00 1D 42 00 1B 21 08")},
    });
}

// Rule tags fill the current column count. That count is 48 normal, 64 condensed or in font B, 24
// expanded, and 32 when expanded is combined with the small font (64 / 2). Cut tags first feed
// LinhasEntreCupons lines, 21 by default as these cases show, and then send the cut.
TEST(TagsEscPos, LineAndFunctionTags) {
    VerificarEscPos({
        {"</linha_simples>", "</linha_simples>", QByteArray(48, '-')},
        {"</linha_dupla>", "</linha_dupla>", QByteArray(48, '=')},
        {"rule in condensed print", "<c></linha_simples>", Hex("1B 21 01") + QByteArray(64, '-')},
        {"rule in expanded print", "<e></linha_dupla>", Hex("1B 21 20") + QByteArray(24, '=')},
        {"condensed and expanded: the small font twice as wide", "<e><c></linha_simples>",
         Hex("1B 21 20 1B 21 21") + QByteArray(32, '-')},
        {"rule in font B", "</fb></linha_simples>", Hex("1B 4D 01") + QByteArray(64, '-')},
        {"rule in font B, expanded", "</fb><e></linha_dupla>",
         Hex("1B 4D 01 1B 21 21") + QByteArray(32, '=')},
        {"other columns", "</linha_simples>", QByteArray(42, '-'),
         [](ImpressoraDeTeste& i) { i.ColunasFonteNormal = 42; }},
        {"</pular_linhas>", "</pular_linhas>", Feeds(21)},
        {"</pular_linhas> with 2", "</pular_linhas>", Feeds(2),
         [](ImpressoraDeTeste& i) { i.LinhasEntreCupons = 2; }},
        {"</corte_total>", "</corte_total>", Feeds(21) + Hex("1D 56 00")},
        {"</corte_parcial>", "</corte_parcial>", Feeds(21) + Hex("1D 56 01")},
        {"</corte> total by default", "</corte>", Feeds(21) + Hex("1D 56 00")},
        {"</corte> partial", "</corte>", Feeds(21) + Hex("1D 56 01"),
         [](ImpressoraDeTeste& i) { i.TipoCorte = ctParcial; }},
        {"cut tags feed only when the paper is not to be cut", "</corte_total></corte_parcial>",
         Feeds(4),
         [](ImpressoraDeTeste& i) {
             // With cutting off, each cut tag only feeds. Two tags of 2 lines each give Feeds(4)
             // and no cut command.
             i.CortaPapel = false;
             i.LinhasEntreCupons = 2;
         }},
        {"no lines between receipts", "</corte_total>", Hex("1D 56 00"),
         [](ImpressoraDeTeste& i) { i.LinhasEntreCupons = 0; }},
        {"</abre_gaveta>", "</abre_gaveta>", Hex("1B 70 00 32 C8")},
        {"</beep>", "</beep>", Hex("1B 28 41 05 00 61 64 01 32 32")},
        {"</zera>", "</zera>", Hex("1B 40 1B 32 1B 74 02")},
        {"</zera> with line spacing", "</zera>", Hex("1B 40 1B 33 1E 1B 74 02"),
         [](ImpressoraDeTeste& i) { i.EspacoEntreLinhas = 30; }},
        {"</zera> in UTF-8", "</zera>", Hex("1B 40 1B 32"),
         [](ImpressoraDeTeste& i) { i.PaginaDeCodigo = pcUTF8; }},
        {"</lf>", "</lf>", Hex("20 0A")},
        {"</cr>", "</cr>", Hex("0D")},
        {"</reset>", "</reset>", Hex("1B 40")},
        {"<mp>", "<mp>", Hex("1B 4C")},
        {"</mp>", "</mp>", Hex("1B 0C 1B 53")},
        {"</mp_imprimir>", "</mp_imprimir>", Hex("1B 0C")},
        {"</mp_configurar>", "</mp_configurar>",
         Hex("1B 54 00 1B 32 1B 57 00 00 00 00 00 00 00 00")},
        {"</logo> ignored", "</logo>", "",
         [](ImpressoraDeTeste& i) { i.ConfigLogo.IgnorarLogo = true; }},
    });
}

// Blocks act on the text between their opening and closing tags. Alignment blocks pad to the
// current column count and wrap text longer than a line. Barcode blocks reshape their data for
// each symbology before sending the barcode command.
TEST(TagsEscPos, Blocks) {
    // Ten columns keep the padding short. "abc" aligned right is 7 spaces and then the text.
    // Centred, it gets 3 spaces before and 4 after, with the odd space going to the right.
    const auto dez = [](ImpressoraDeTeste& i) { i.ColunasFonteNormal = 10; };
    // This prefix is shared by the three Code 128 cases and is followed by the data length and the
    // data. Code 128 C packs digits in pairs after "{C". "12345" is padded to "012345" and sent as
    // 1, 23, 45, which is 5 bytes including the prefix.
    const QByteArray codigo128 = Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49");
    // Wrapping "abcdefghijkl" in 10 columns leaves "kl" on the second line, padded to 10: 8 spaces
    // then kl, or 4 on each side when centred. In expanded print the count is 5, so "ab" gets 3
    // spaces. The 0/1 image has 10 pixels in one row, packed into two bytes, 01010101 and
    // 01000000. The <mp_pos> value 300 appears low byte first.
    VerificarEscPos({
        {"<ad>", "<ad>abc</ad>", "       abc", dez},
        {"<ae>", "<ae>abc</ae>", "abc       ", dez},
        {"<ce>", "<ce>abc</ce>", "   abc    ", dez},
        {"<ad> longer than the line wraps", "<ad>abcdefghijkl</ad>", "abcdefghij\n        kl", dez},
        {"<ce> longer than the line wraps", "<ce>abcdefghijkl</ce>", "abcdefghij\n    kl    ", dez},
        {"<ae> exactly the line", "<ae>abcdefghij</ae>", "abcdefghij", dez},
        {"commands take no room", "<ce><n>ab</n></ce>",
         "    " + Hex("1B 21 08") + "ab" + Hex("1B 21 00") + "    ", dez},
        {"no alignment command and no closing tag: text stays as it is", "<ce>abc", "abc", dez},
        {"expanded block uses the expanded columns", "<e><ad>ab</ad>", Hex("1B 21 20") + "   ab",
         dez},
        {"<code128>", "<code128>12345</code128>", codigo128 + '\x07' + "{B12345"},
        {"<code128a>", "<code128a>AB</code128a>", codigo128 + '\x04' + "{AAB"},
        {"<code128c>", "<code128c>12345</code128c>", codigo128 + Hex("05 7B 43 01 17 2D")},
        {"<ean13> pads its digits", "<ean13>1234567</ean13>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C") + "000001234567"},
        {"<ean13> with its right check digit: the printer adds it", "<ean13>7891234567895</ean13>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C") + "789123456789"},
        {"<ean8>", "<ean8>12</ean8>", Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 44 07") + "0000012"},
        {"<upca>", "<upca>1</upca>", Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 41 0B") + "00000000001"},
        {"<upce>", "<upce>12</upce>", Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 42 02") + "12"},
        {"<inter> with an odd count", "<inter>12345</inter>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 46 06") + "012345"},
        {"<code39> drops lower case", "<code39>ab-12</code39>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 45 03") + "-12"},
        {"<code93> drops 8-bit bytes",
         "<code93>A\xE9"
         "B</code93>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 48 02") + "AB"},
        {"<codabar>", "<codabar>a1:x</codabar>",
         Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 47 03") + "a1:"},
        {"<std> prints its digits as text", "<std>123</std>", "123"},
        {"<code11> prints its digits as text", "<code11>45</code11>", "45"},
        {"<msi> is unsupported: its content as it came", "<msi>0123</msi>", "0123"},
        {"<qrcode>", "<qrcode>abc</qrcode>",
         Hex("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30"
             "1D 28 6B 06 00 31 50 30 61 62 63 1D 28 6B 03 00 31 51 30")},
        {"<abre_gaveta> 2", "<abre_gaveta>2</abre_gaveta>", Hex("1B 70 01 32 C8")},
        {"<abre_gaveta> unreadable is drawer 1", "<abre_gaveta>x</abre_gaveta>",
         Hex("1B 70 00 32 C8")},
        {"<mp_pos>", "<mp_pos>300,2</mp_pos>", Hex("1B 24 2C 01 1D 24 02 00")},
        {"<mp_pos> without comma", "<mp_pos> 7 </mp_pos>", Hex("1B 24 07 00 1D 24 00 00")},
        {"<mp_pos> unreadable", "<mp_pos>a,b,c</mp_pos>", Hex("1B 24 00 00 1D 24 00 00")},
        {"<ignorar_tags>", "<ignorar_tags><n>x</n></ignorar_tags>", "<n>x</n>"},
        {"<bmp> of 0/1 text: a 10 x 1 raster image", "<bmp>0101010101</bmp>",
         Hex("1D 28 4C 0C 00 30 70 30 01 01 31 0A 00 01 00 55 40 1D 28 4C 02 00 30 32")},
    });
}

// Settings tags print nothing and only change the printer's configuration, which each case reads
// back with its own predicate. An out-of-range QR type or module width is clamped (5 becomes 2, 40
// becomes 16). An unreadable value keeps the previous one, except for page direction, which falls
// back to the first direction.
TEST(TagsEscPos, SettingTags) {
    struct Case {
        const char* shows;
        QByteArray texto;
        std::function<bool(const ImpressoraDeTeste&)> verificar;
    } cases[] = {
        {"barcode text on", "<barra_mostrar>1</barra_mostrar>",
         [](auto& i) { return i.ConfigBarras.MostrarCodigo; }},
        {"barcode text as a word", "<barra_mostrar> TRUE </barra_mostrar>",
         [](auto& i) { return i.ConfigBarras.MostrarCodigo; }},
        {"barcode text unreadable keeps",
         "<barra_mostrar>1</barra_mostrar><barra_mostrar>sim</barra_mostrar>",
         [](auto& i) { return i.ConfigBarras.MostrarCodigo; }},
        {"barcode text off", "<barra_mostrar>1</barra_mostrar><barra_mostrar>0</barra_mostrar>",
         [](auto& i) { return !i.ConfigBarras.MostrarCodigo; }},
        {"bar width", "<barra_largura>3</barra_largura>",
         [](auto& i) { return i.ConfigBarras.LarguraLinha == 3; }},
        {"bar height", "<barra_altura>120</barra_altura>",
         [](auto& i) { return i.ConfigBarras.Altura == 120; }},
        {"bar height unreadable keeps",
         "<barra_altura>9</barra_altura><barra_altura>x</barra_altura>",
         [](auto& i) { return i.ConfigBarras.Altura == 9; }},
        {"QR type clamped", "<qrcode_tipo>5</qrcode_tipo>",
         [](auto& i) { return i.ConfigQRCode.Tipo() == 2; }},
        {"QR type 1", "<qrcode_tipo>1</qrcode_tipo>",
         [](auto& i) { return i.ConfigQRCode.Tipo() == 1; }},
        {"QR module width clamped", "<qrcode_largura>40</qrcode_largura>",
         [](auto& i) { return i.ConfigQRCode.LarguraModulo() == 16; }},
        {"QR error level", "<qrcode_error>2</qrcode_error>",
         [](auto& i) { return i.ConfigQRCode.ErrorLevel() == 2; }},
        {"page direction", "<mp_direcao>3</mp_direcao>",
         [](auto& i) { return i.ConfigModoPagina.Direcao == dirBaixoParaTopo; }},
        {"page direction unreadable is the first",
         "<mp_direcao>3</mp_direcao><mp_direcao>?</mp_direcao>",
         [](auto& i) { return i.ConfigModoPagina.Direcao == dirEsquerdaParaDireita; }},
        {"page direction out of range is the first",
         "<mp_direcao>2</mp_direcao><mp_direcao>9</mp_direcao>",
         [](auto& i) { return i.ConfigModoPagina.Direcao == dirEsquerdaParaDireita; }},
        {"page region",
         "<mp_esquerda>1</mp_esquerda><mp_topo>2</mp_topo><mp_largura>3</mp_largura>"
         "<mp_altura>4</mp_altura><mp_espaco>261</mp_espaco>",
         [](auto& i) {
             // <mp_espaco>261 is expected as 5, its low 8 bits (261 − 256).
             const auto& m = i.ConfigModoPagina;
             return m.Esquerda == 1 && m.Topo == 2 && m.Largura == 3 && m.Altura == 4 &&
                    m.EspacoEntreLinhas == 5;
         }},
        {"logo off", "<logo_imprimir>0</logo_imprimir>",
         [](auto& i) { return i.ConfigLogo.IgnorarLogo; }},
        {"logo on", "<logo_imprimir>0</logo_imprimir><logo_imprimir>1</logo_imprimir>",
         [](auto& i) { return !i.ConfigLogo.IgnorarLogo; }},
        {"logo unreadable keeps",
         "<logo_imprimir>0</logo_imprimir><logo_imprimir>?</logo_imprimir>",
         [](auto& i) { return i.ConfigLogo.IgnorarLogo; }},
        {"logo key codes and factors keep their low 8 bits",
         "<logo_kc1>48</logo_kc1><logo_kc2>305</logo_kc2><logo_fatorx>2</logo_fatorx>"
         "<logo_fatory>-1</logo_fatory>",
         [](auto& i) {
             // 305 − 256 gives 49, and −1 wraps to 255 in 8 bits.
             const auto& l = i.ConfigLogo;
             return l.KeyCode1 == 48 && l.KeyCode2 == 49 && l.FatorX == 2 && l.FatorY == 255;
         }},
    };
    // Each case gets a fresh printer, so a value that is expected to be kept can only come from
    // the earlier tag in the same text.
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        impressora.UsarModelo<TKvEscPosEpson>();
        // The empty result shows that settings tags add no bytes to the output.
        EXPECT_EQ(impressora.Decodificar(k.texto), QByteArray()) << k.shows;
        EXPECT_TRUE(k.verificar(impressora)) << k.shows;
    }
}

// A setting takes effect for tags later in the same text and stays on the printer after
// Decodificar returns. The barcode here is built with height 80, width 3 and its text shown, not
// with the defaults used in Blocks.
TEST(TagsEscPos, SettingsApplyToTheRestOfTheText) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    EXPECT_EQ(
        impressora.Decodificar("<barra_altura>80</barra_altura><barra_largura>3</barra_largura>"
                               "<barra_mostrar>1</barra_mostrar><code128>1</code128>"
                               "<qrcode_largura>6</qrcode_largura>"),
        Hex("1D 77 03 1D 68 50 1D 48 02 1D 6B 49 03") + "{B1");
    EXPECT_EQ(impressora.ConfigQRCode.LarguraModulo(), 6) << "settings outlast the text";
}

// After translation, the printer's font set, alignment, page-mode flag and initialised flag follow
// the tags. The defaults in Case are the state of a fresh printer, so each case lists only what
// differs from it.
TEST(TagsEscPos, FontStateFollowsTheTags) {
    struct Case {
        const char* shows;
        QByteArray texto;
        TKvPosFonte fonte;
        TKvPosTipoAlinhamento alinhamento = alEsquerda;
        bool modoPagina = false;
        bool inicializada = false;
    } cases[] = {
        {"attributes on",
         "<e><a><n><s><c><in></fb>",
         {ftNormal, ftExpandido, ftAlturaDupla, ftNegrito, ftSublinhado, ftCondensado, ftInvertido,
          ftFonteB}},
        {"attributes off", "<e><a><n><s><c><in></fb></e></a></n></s></c></in></fa>", {ftNormal}},
        {"italic is unsupported: no state change", "<i>", {ftNormal}},
        {"</fn> clears every attribute, font B included", "<e><in></fb></fn>", {ftNormal}},
        {"</zera> puts the printer back in font A",
         "<e><n></fb></zera>",
         {ftNormal},
         alEsquerda,
         false,
         true},
        {"</reset> puts the printer back in font A, not initialised",
         "</zera><n></fb></reset>",
         {ftNormal}},
        {"alignment tags", "</ce>", {ftNormal}, alCentro},
        {"right", "</ce></ad>", {ftNormal}, alDireita},
        {"left", "</ad></ae>", {ftNormal}, alEsquerda},
        {"alignment blocks do not change the alignment", "</ce><ad>x</ad>", {ftNormal}, alCentro},
        {"page mode on", "<mp>", {ftNormal}, alEsquerda, true},
        {"page mode off", "<mp></mp>", {ftNormal}, alEsquerda, false},
        {"tags inside a block count", "<ce><n>x</ce>", {ftNormal, ftNegrito}},
    };
    // The output is ignored here; only the state left on the printer is checked.
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        impressora.UsarModelo<TKvEscPosEpson>();
        impressora.Decodificar(k.texto);
        EXPECT_EQ(impressora.FonteStatus, k.fonte) << k.shows;
        EXPECT_EQ(impressora.Alinhamento, k.alinhamento) << k.shows;
        EXPECT_EQ(impressora.ModoPagina, k.modoPagina) << k.shows;
        EXPECT_EQ(impressora.Inicializada, k.inicializada) << k.shows;
    }
}

// Only tags that a handler translates reach the log, as "name(tag) -> result", with control bytes
// written by name. Plain text, <i> and <msi> leave no entry. In 5 columns the <ad> block pads "b"
// with 4 spaces, and the setting tag logs an empty result.
TEST(TagsEscPos, EachTranslationIsLogged) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    impressora.ColunasFonteNormal = 5;
    impressora.Decodificar("<n>a<i><ad>b</ad><msi>1</msi><barra_altura>7</barra_altura>");
    EXPECT_EQ(impressora.log,
              QStringList({"TraduzirTag(<n>) -> [ESC]![BS]", "TraduzirTagBloco(<ad>, b) ->     b",
                           "TraduzirTagBloco(<barra_altura>, 7) -> "}))
        << "unsupported tags are not logged";
}

// A model with translations of its own and markers for the operations the image unit fills.
class ModeloProprio : public TKvEscPosEpson {
public:
    using TKvEscPosEpson::TKvEscPosEpson;
    // Returning false hands the tag to the default translation. That is why <e> inside the <ce>
    // block below still gets its normal bytes.
    bool TraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida) override {
        if (ATag != "<n>")
            return false;
        TagTraduzida = "(negrito)";
        return true;
    }
    // Only <ce> is replaced. Its content arrives already translated, since the <e> inside it
    // appears as bytes in the expected output.
    bool TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                          QByteArray& BlocoTraduzido) override {
        if (ATag != "<ce>")
            return false;
        BlocoTraduzido = "(centro " + ConteudoBloco + ")";
        return true;
    }
    // The block's text arrives untrimmed, so " img.bmp " keeps its spaces.
    QByteArray ComandoImagemBMP(const QByteArray& Conteudo) override {
        return "(imagem " + Conteudo + ")";
    }
    QByteArray ComandoLogo() override { return "(logo)"; }
    // This is called once for each translated piece, in text order, and the test reads the list
    // back in that order.
    void AdicionarBlocoResposta(const QByteArray& ConteudoBloco) override {
        respostas.append(ConteudoBloco);
    }
    QList<QByteArray> respostas;
};

// The model's own translations and hooks replace the default output, but the printer still keeps
// its bookkeeping. The font state moves for <n> and <e>, and every piece is passed to
// AdicionarBlocoResposta.
TEST(TagsEscPos, ModelTranslationsAndHooks) {
    ImpressoraDeTeste impressora;
    ModeloProprio& modelo = impressora.UsarModelo<ModeloProprio>();
    // The <e> bytes carry both bold and expanded, because the overridden <n> still added bold to
    // the font state.
    EXPECT_EQ(impressora.Decodificar("<n>a<ce>b<e></ce></logo><bmp> img.bmp </bmp>"),
              "(negrito)a(centro b" + Hex("1B 21 28") + ")(logo)(imagem  img.bmp )");
    EXPECT_EQ(impressora.FonteStatus, (TKvPosFonte{ftNormal, ftNegrito, ftExpandido}))
        << "the model's own translation still moves the font state";
    EXPECT_EQ(modelo.respostas,
              QList<QByteArray>({"(negrito)", "a", "(centro b" + Hex("1B 21 28") + ")", "(logo)",
                                 "(imagem  img.bmp )"}));
    EXPECT_EQ(impressora.log.size(), 4) << "a block the model translates is not logged";
}

// A printer without UsarModelo uses the plain-text model. Formatting commands produce nothing,
// while rules, line breaks, padding, feeds and barcode data still come out as plain text.
TEST(TagsTexto, PlainTextModel) {
    ImpressoraDeTeste impressora; // the plain-text model of the base
    EXPECT_EQ(impressora.PosPrinter()->ModeloStr(), QStringLiteral("Texto"));
    // With 10 columns, a rule gives 10 characters whether expanded or condensed, because this
    // model reports the same count for every font.
    impressora.ColunasFonteNormal = 10;
    const struct {
        const char* shows;
        QByteArray texto;
        QByteArray bytes;
    } cases[] = {
        {"font tags give nothing", "<e><a><n><s><c><i><in></fb></fn>x", "x"},
        {"alignment, drawer and beep give nothing",
         "</ce></ad></ae></abre_gaveta></beep></reset><mp></mp>", ""},
        {"line tags still give rules, expanded or not", "<e></linha_simples><c></linha_dupla>",
         "----------=========="},
        {"</lf> and </cr>", "</lf></cr>", " \n\r"},
        {"</zera> gives nothing", "</zera>", ""},
        {"alignment blocks still pad", "<ad>ab</ad><ce>cd</ce>", "        ab    cd    "},
        {"barcodes and QR codes print their data", "<ean8>12</ean8><qrcode>q</qrcode>", "0000012q"},
        {"a cut tag still feeds the lines, with no cut", "</corte_total>",
         QByteArray(" \n").repeated(21)},
    };
    // One printer serves every case, so font state left by one case carries into the next. The
    // expected bytes show that this state does not change the plain-text output.
    for (const auto& k : cases)
        EXPECT_EQ(impressora.Decodificar(k.texto), k.bytes) << k.shows;
    EXPECT_EQ(impressora.ColunasFonteCondensada(), 10);
    EXPECT_EQ(impressora.ColunasFonteExpandida(), 10);
}

// Column counts come from the normal count and the font state. Condensed print or font B uses the
// small-font count, and expanded print halves the count in use. Bold, underline, italic, inverse
// and double height leave the count unchanged.
TEST(TagsEscPos, ColumnCounts) {
    ImpressoraDeTeste impressora;
    impressora.UsarModelo<TKvEscPosEpson>();
    EXPECT_EQ(impressora.Colunas(), 48);
    EXPECT_EQ(impressora.ColunasFonteCondensada(), 64);
    EXPECT_EQ(impressora.ColunasFonteExpandida(), 24);
    impressora.FonteStatus = {ftNormal, ftExpandido};
    EXPECT_EQ(impressora.Colunas(), 24);
    impressora.FonteStatus.Incluir(ftCondensado);
    EXPECT_EQ(impressora.Colunas(), 32) << "the small font twice as wide";
    impressora.FonteStatus = {ftNormal,  ftNegrito,   ftSublinhado,
                              ftItalico, ftInvertido, ftAlturaDupla};
    EXPECT_EQ(impressora.Colunas(), 48);
    impressora.FonteStatus.Incluir(ftFonteB);
    EXPECT_EQ(impressora.Colunas(), 64) << "font B is the small font";
    // A condensed ratio of 0.8421 gives 57, which matches 48 / 0.8421 ≈ 57.0. An expanded ratio of
    // 0 does not divide at all.
    impressora.PosPrinter()->RazaoColunaFonte() = {0.8421, 0};
    EXPECT_EQ(impressora.ColunasFonteCondensada(), 57);
    EXPECT_EQ(impressora.ColunasFonteExpandida(), 48) << "a ratio of 0 keeps the normal count";
    impressora.FonteStatus = {ftNormal, ftCondensado, ftExpandido};
    EXPECT_EQ(impressora.Colunas(), 57) << "a ratio of 0 keeps the width the other one gives";
    // This switches the same printer back to the plain-text model.
    impressora.UsarTexto();
    EXPECT_EQ(impressora.PosPrinter()->ModeloStr(), QStringLiteral("Texto"));
}

// RetornarTags lists the vocabulary in registration order. When the second argument is true, each
// entry also carries its help text after " - ". <qrcode> is registered twice, at positions 51 and
// 56.
TEST(TagsVocabulario, RegistrationOrderKindsAndHelp) {
    ImpressoraDeTeste impressora;
    QStringList lista;
    impressora.RetornarTags(lista, false);
    ASSERT_EQ(lista.size(), 78);
    EXPECT_EQ(lista.first(), QStringLiteral("<e>"));
    EXPECT_EQ(lista[12], QStringLiteral("</fn>"));
    EXPECT_EQ(lista[13], QStringLiteral("</fa>"));
    EXPECT_EQ(lista[20], QStringLiteral("</linha_simples>"));
    EXPECT_EQ(lista[23], QStringLiteral("</logo>"));
    EXPECT_EQ(lista[33], QStringLiteral("<ad>"));
    EXPECT_EQ(lista[36], QStringLiteral("<ean8>"));
    EXPECT_EQ(lista[51], QStringLiteral("<qrcode>"));
    EXPECT_EQ(lista[52], QStringLiteral("<abre_gaveta>"));
    EXPECT_EQ(lista[56], QStringLiteral("<qrcode>"));
    EXPECT_EQ(lista.last(), QStringLiteral("<ignorar_tags>"));
    EXPECT_EQ(lista.count(QStringLiteral("<qrcode>")), 2);

    // The second call replaces the list's contents in the same order, so each index still points
    // at the same tag, now with its help.
    impressora.RetornarTags(lista, true);
    EXPECT_EQ(lista[35], QStringLiteral("<ce> - Bloco - Texto Centralizado"));
    EXPECT_EQ(lista[29], QString::fromUtf8("</zera> - Reseta as configurações de Fonte Alinhamento."
                                           "<LF>Ajusta Página de Código e Espaço entre Linhas"));
    EXPECT_EQ(lista[24], QString::fromUtf8("</corte> - Efetua Corte, conforme configuração de "
                                           "\"TipoCorte\""));
    EXPECT_EQ(lista[30], QString::fromUtf8("</lf> - Pula para a própxima linha"));
    EXPECT_EQ(lista[56], QStringLiteral("<qrcode> - Bloco - Imprime QRCode de acordo com "
                                        "\"ConfigQRCode\""));
    EXPECT_EQ(lista[61], QString::fromUtf8("<mp> - Liga Modo de Impressão em Página (em memória)"));

    // Kinds: 33 plain tags, then blocks, with the three page-mode plain tags among the last.
    const TKvTags& tags = impressora.TagProcessor().Tags();
    int blocos = 0;
    for (int i = 0; i < tags.Count(); ++i) {
        blocos += tags.Items(i).EhBloco() ? 1 : 0;
        // Sequencia numbers the tags from 1 in registration order, with no gaps.
        EXPECT_EQ(tags.Items(i).Sequencia(), i + 1);
    }
    // 41 of the 78 tags are blocks, which leaves 37 plain tags.
    EXPECT_EQ(blocos, 3 + 16 + 22);
    for (const char* simples : {"<mp>", "</mp>", "</mp_imprimir>", "</mp_configurar>"})
        EXPECT_FALSE(tags.AcharTag(simples)->EhBloco()) << simples;
    // This help differs from the one listed at 56, so AcharTag resolves the duplicated <qrcode> to
    // the registration at 51.
    EXPECT_EQ(tags.AcharTag("<qrcode>")->Ajuda(), QStringLiteral("Cod.Barras QrCode"));
}

// Numbers 1 to 12 give month names, and any other number gives an empty string.
TEST(TagsVocabulario, MonthNames) {
    EXPECT_EQ(NomeMesPorExtenso(1), QStringLiteral("Janeiro"));
    EXPECT_EQ(NomeMesPorExtenso(3), QString::fromUtf8("Março"));
    EXPECT_EQ(NomeMesPorExtenso(12), QStringLiteral("Dezembro"));
    EXPECT_EQ(NomeMesPorExtenso(0), QString());
    EXPECT_EQ(NomeMesPorExtenso(13), QString());
}

} // namespace
