// The printer-model base that every model builds on: its empty command table, the operations
// derived models inherit, the base font table, the unsupported-tag list and the adjustment of
// barcode data.
#include "posprinter/models/kvposprinter_class.h"

#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// A fresh table has only line feed and form feed set. Clear() must bring back that same state
// rather than blank every field, so the test dirties one field that starts empty (Zera) and one
// that starts with a default (PuloDeLinha) before calling it.
TEST(ModeloBase, CommandTableStartsEmptyButLineAndFormFeed) {
    TKvPosComandos c;
    EXPECT_EQ(c.PuloDeLinha, QByteArray("\n"));
    EXPECT_EQ(c.PuloDePagina, QByteArray("\f"));
    EXPECT_TRUE(c.Zera.isEmpty());
    EXPECT_TRUE(c.Beep.isEmpty());
    EXPECT_TRUE(c.CorteTotal.isEmpty());
    c.Zera = "x";
    c.PuloDeLinha = "\r\n";
    c.Clear();
    EXPECT_TRUE(c.Zera.isEmpty());
    EXPECT_EQ(c.PuloDeLinha, QByteArray("\n"));
}

// The bare base model on the harness printer: these are the defaults every derived model inherits
// unless it overrides them.
TEST(ModeloBase, InheritedOperations) {
    ImpressoraDeTeste impressora;
    TKvPosPrinterClass modelo(&impressora);
    EXPECT_EQ(modelo.ModeloStr(), QStringLiteral("Texto"));
    EXPECT_EQ(modelo.PosPrinter(), &impressora);
    EXPECT_EQ(modelo.RazaoColunaFonte().Condensada, 0.75);
    EXPECT_EQ(modelo.RazaoColunaFonte().Expandida, 2.0);
    EXPECT_TRUE(modelo.TagsNaoSuportadas().isEmpty());

    // Line spacing: the default command for 0, the prefix and the byte otherwise, nothing
    // without a prefix.
    EXPECT_EQ(modelo.ComandoEspacoEntreLinhas(0), QByteArray());
    // With both spacing fields still empty, even a nonzero spacing gives no bytes. Without a
    // prefix there is no command to send.
    EXPECT_EQ(modelo.ComandoEspacoEntreLinhas(30), QByteArray());
    modelo.Cmd().EspacoEntreLinhasPadrao = "P";
    modelo.Cmd().EspacoEntreLinhas = "E";
    EXPECT_EQ(modelo.ComandoEspacoEntreLinhas(0), QByteArray("P"));
    // The spacing value follows the prefix as one raw byte: 255 becomes the single byte 0xFF after
    // "E", with no text formatting.
    EXPECT_EQ(modelo.ComandoEspacoEntreLinhas(255), QByteArray("E\xFF"));
    impressora.EspacoEntreLinhas = 65;
    // ComandoInicializa reads the spacing from the printer: 65 is sent as byte 'A' after the
    // prefix "E", giving "EA". Nothing follows because the base code-page command is empty.
    EXPECT_EQ(modelo.ComandoInicializa(), QByteArray("EA")) << "no code page on the base";
    modelo.Cmd().PuloDeLinha = "|";
    // Each skipped line is a space followed by PuloDeLinha, so 2 lines with "|" as the line feed
    // give " | |".
    EXPECT_EQ(modelo.ComandoPuloLinhas(2), QByteArray(" | |"));

    // The rest gives nothing, or the data itself for barcodes and QR codes.
    EXPECT_EQ(modelo.ComandoCodBarras(QStringLiteral("<ean13>"), "123"), QByteArray("123"));
    // The base model does not encode symbologies: both barcode and QR data come back exactly as
    // given, and the tag is ignored.
    EXPECT_EQ(modelo.ComandoQrCode("q"), QByteArray("q"));
    EXPECT_TRUE(modelo.ComandoPaginaCodigo(pc850).isEmpty());
    EXPECT_TRUE(modelo.ComandoGaveta(1).isEmpty());
    EXPECT_TRUE(modelo.ComandoConfiguraModoPagina().isEmpty());
    EXPECT_TRUE(modelo.ComandoPosicionaModoPagina({1, 2}).isEmpty());
    EXPECT_TRUE(modelo.ComandoCarregaCheque(true, 5).isEmpty());
    EXPECT_TRUE(modelo.ComandoEjetarCheque().isEmpty());
    EXPECT_TRUE(modelo.ComandoLerCMC7(5).isEmpty());
    EXPECT_TRUE(modelo.LeituraCheque().isEmpty());
    EXPECT_TRUE(modelo.LerInfo().isEmpty());
    EXPECT_TRUE(modelo.ComandoImprimirImagemRasterStr("\xFF", 8, 1).isEmpty());
    EXPECT_TRUE(modelo.ComandoLogo().isEmpty());
    EXPECT_TRUE(modelo.ComandoGravarLogoRasterStr("\xFF", 8, 1).isEmpty());
    EXPECT_TRUE(modelo.ComandoApagarLogo().isEmpty());
    EXPECT_TRUE(modelo.ComandoImagemBMP("0101010101").isEmpty());
    // LerStatus on the base leaves the caller's status as it was, so the stSlip set beforehand
    // must survive the call.
    TKvPosPrinterStatus status{stSlip};
    modelo.LerStatus(status);
    EXPECT_EQ(status, TKvPosPrinterStatus{stSlip});
    EXPECT_TRUE(impressora.perguntas.empty()) << "the plain-text model never asks the printer";
    QByteArray traduzida = "x";
    // Both translators return false, which leaves the tag to other handling. Whether they touch
    // the output buffer is not checked here.
    EXPECT_FALSE(modelo.TraduzirTag("<n>", traduzida));
    EXPECT_FALSE(modelo.TraduzirTagBloco("<ce>", "a", traduzida));
}

// Each on/off field gets its own two-character marker, so a font that picks the wrong field, or
// swaps on and off, shows up as a different string.
TEST(ModeloBase, FontTable) {
    ImpressoraDeTeste impressora;
    TKvPosPrinterClass modelo(&impressora);
    TKvPosComandos& c = modelo.Cmd();
    c.LigaCondensado = "C+", c.DesligaCondensado = "C-", c.LigaExpandido = "E+";
    c.DesligaExpandido = "E-", c.LigaNegrito = "N+", c.DesligaNegrito = "N-";
    c.LigaSublinhado = "S+", c.DesligaSublinhado = "S-", c.LigaInvertido = "I+";
    c.DesligaInvertido = "I-", c.LigaItalico = "T+", c.DesligaItalico = "T-";
    c.FonteB = "FB", c.FonteA = "FA", c.LigaAlturaDupla = "A+", c.DesligaAlturaDupla = "A-";
    const struct {
        TKvPosTipoFonte fonte;
        const char* liga;
        const char* desliga;
    } cases[] = {
        {ftNormal, "", ""},      {ftCondensado, "C+", "C-"}, {ftExpandido, "E+", "E-"},
        {ftNegrito, "N+", "N-"}, {ftSublinhado, "S+", "S-"}, {ftInvertido, "I+", "I-"},
        {ftItalico, "T+", "T-"}, {ftFonteB, "FB", "FA"},     {ftAlturaDupla, "A+", "A-"},
    };
    // ftNormal gives nothing either way. Font B is the one case where turning it off does not use
    // a Desliga field: it sends FonteA instead.
    for (const auto& k : cases) {
        EXPECT_EQ(modelo.ComandoFonte(k.fonte, true), QByteArray(k.liga)) << k.fonte;
        EXPECT_EQ(modelo.ComandoFonte(k.fonte, false), QByteArray(k.desliga)) << k.fonte;
    }
}

// The lookup ignores case in both directions: the stored "<MSI>" matches "<msi>" and the stored
// "</i>" matches "</I>". An opening "<i>" still does not match a closing "</i>", and an empty tag
// matches nothing.
TEST(ModeloBase, UnsupportedTagsIgnoreCase) {
    ImpressoraDeTeste impressora;
    TKvPosPrinterClass modelo(&impressora);
    modelo.TagsNaoSuportadas() = {QStringLiteral("<MSI>"), QStringLiteral("</i>")};
    EXPECT_TRUE(modelo.TagNaoSuportada("<msi>"));
    EXPECT_TRUE(modelo.TagNaoSuportada("</I>"));
    EXPECT_FALSE(modelo.TagNaoSuportada("<i>"));
    EXPECT_FALSE(modelo.TagNaoSuportada(""));
}

// AjustarCodBarras is called on the printer, not on a model. Fixed-length codes are padded with
// leading zeros or lose their valid check digit: UPC-A 1234 gets seven zeros to reach 11 digits,
// EAN-13 pads to 12 and EAN-8 to 7. Interleaved 2 of 5 gets a leading zero only when the digit
// count is odd (12345 becomes 012345). Code 39, Code 93 and Codabar drop characters they cannot
// hold. The tag is matched without regard to case, so "<CODE39>" works like "<code39>".
TEST(ModeloBase, BarcodeDataAdjustment) {
    ImpressoraDeTeste impressora;
    struct Case {
        const char* tag;
        QByteArray codigo;
        QByteArray ajustado;
    } cases[] = {
        {"<upca>", "1234", "00000001234"},
        {"<upca>", "036000291452", "03600029145"}, // the right check digit: the printer adds it
        {"<upce>", "012345", "012345"},
        {"<ean13>", "7891234", "000007891234"},
        {"<ean13>", "7891234567895", "789123456789"},
        {"<ean13>", "9780306406157", "978030640615"},
        {"<ean8>", "1", "0000001"},
        {"<ean8>", "96385074", "9638507"},
        {"<ean8>", "55123457", "5512345"},
        {"<code128c>", "12345", "12345"},
        {"<code39>", "ab-CD $%*+./09x", "-CD $%*+./09"},
        {"<code93>", "aB\x7F\x80\xFF", "aB\x7F"},
        {"<inter>", "12345", "012345"},
        {"<inter>", "1234", "1234"},
        {"<std>", "12", "12"},
        {"<code11>", "12", "12"},
        {"<msi>", "12", "12"},
        {"<codabar>", "$+-./:ABCDabcdEe09", "$+-./:ABCDabcd09"},
        {"<code128>", "anything goes <>", "anything goes <>"},
        {"<code128a>", "abc", "abc"},
        {"<code128b>", "abc", "abc"},
        {"<CODE39>", "ab1", "1"},
        {"<qrcode>", "q", "q"},
    };
    // Each case names the tag and the input, so a failure points at the row that broke.
    for (const Case& k : cases)
        EXPECT_EQ(impressora.AjustarCodBarras(k.codigo, QString::fromLatin1(k.tag)), k.ajustado)
            << k.tag << " " << k.codigo.constData();
    // Never cut: a cut code would print as another code.
    EXPECT_EQ(impressora.AjustarCodBarras(QByteArray(300, 'x'), QStringLiteral("<code128>")),
              QByteArray(300, 'x'));
    // Code 128 C keeps all 600 digits: no length limit is applied to it either.
    EXPECT_EQ(impressora.AjustarCodBarras(QByteArray(600, '7'), QStringLiteral("<code128c>")),
              QByteArray(600, '7'));
}

// A numeric code with anything but its digits, or none, would print as another code (the
// stray characters dropped, the rest padded with zeros): refused, naming the code.
TEST(KvPosPrinterBase, NumericCodesTakeTheirDigitsAlone) {
    // Every case here must throw EPosPrinterException whose message names the symbology. A
    // returned value counts as a failure.
    ImpressoraDeTeste impressora;
    // The message quotes the code exactly as given, including spaces, dashes or line breaks, so it
    // can be compared character by character.
    const auto invalido = [](const char* nome, const char* codigo) {
        return QStringLiteral("Código de barras %1 \"%2\" inválido: aceita apenas dígitos")
            .arg(QLatin1String(nome), QString::fromUtf8(codigo));
    };
    const auto vazio = [](const char* nome) {
        return QStringLiteral("Código de barras %1 vazio").arg(QLatin1String(nome));
    };
    const struct {
        const char* tag;
        QByteArray codigo;
        QString erro;
    } cases[] = {
        {"<ean13>", "78912345678A", invalido("EAN-13", "78912345678A")},
        {"<ean13>", "789-1234-5678", invalido("EAN-13", "789-1234-5678")},
        {"<ean13>", "7891234567895 ", invalido("EAN-13", "7891234567895 ")},
        {"<EAN13>", "978-0-306-40615-7", invalido("EAN-13", "978-0-306-40615-7")},
        {"<ean13>", "", vazio("EAN-13")},
        {"<ean8>", "1234x567", invalido("EAN-8", "1234x567")},
        {"<ean8>", "", vazio("EAN-8")},
        {"<upca>", " 12345678901", invalido("UPC-A", " 12345678901")},
        {"<upca>", "", vazio("UPC-A")},
        {"<upce>", "0 123 45", invalido("UPC-E", "0 123 45")},
        {"<upce>", "", vazio("UPC-E")},
        {"<code128c>", "12.345", invalido("Code 128 C", "12.345")},
        {"<code128c>", "", vazio("Code 128 C")},
        {"<std>", "1a2", invalido("Standard 2 of 5", "1a2")},
        {"<inter>", "", vazio("Interleaved 2 of 5")},
        {"<inter>", "12\n34", invalido("Interleaved 2 of 5", "12\n34")},
        {"<code11>", "1-2", invalido("Code 11", "1-2")},
        {"<msi>", "1 2", invalido("MSI", "1 2")},
        // In the printer's page: the message reads it back (1 and "é" in code page 850).
        {"<ean13>", "1\x82", invalido("EAN-13", "1é")},
    };
    // Reaching ADD_FAILURE means AjustarCodBarras returned instead of throwing. An exception of
    // any other type is not caught and fails the whole test.
    for (const auto& k : cases) {
        try {
            // The "<EAN13>" row shows that upper-case tags go through the same check.
            const QByteArray r = impressora.AjustarCodBarras(k.codigo, QString::fromLatin1(k.tag));
            ADD_FAILURE() << k.tag << " " << k.codigo.constData() << " gave " << r.constData();
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), k.erro) << k.tag << " " << k.codigo.constData();
        }
    }
}

// A code cut to the symbology's length, or given with a check digit the printer replaces,
// would print as a code nobody gave: refused.
TEST(KvPosPrinterBase, FixedLengthCodesRefuseWhatTheyCannotHold) {
    // Too many digits, or a check digit that disagrees with the computed one, is refused. For
    // EAN-13 789123456789 the weights 1,3,1,3… sum to 135, and 140 − 135 leaves 5. For EAN-8
    // 9638507 the weights 3,1,3… sum to 86, leaving 4. For UPC-A 03600029145 they sum to 58,
    // leaving 2. These are the digits the messages state.
    ImpressoraDeTeste impressora;
    struct Case {
        const char* tag;
        QByteArray codigo;
        const char* erro;
    } cases[] = {
        {"<ean13>", "78912345678952", "Código de barras EAN-13 com 14 dígitos: o máximo é 13"},
        {"<ean13>", "7891234567896",
         "Dígito verificador do código de barras EAN-13 7891234567896 inválido: o correto é 5"},
        {"<ean13>", "7891234567890",
         "Dígito verificador do código de barras EAN-13 7891234567890 inválido: o correto é 5"},
        {"<ean8>", "963850745", "Código de barras EAN-8 com 9 dígitos: o máximo é 8"},
        {"<ean8>", "96385075",
         "Dígito verificador do código de barras EAN-8 96385075 inválido: o correto é 4"},
        {"<upca>", "0360002914521", "Código de barras UPC-A com 13 dígitos: o máximo é 12"},
        {"<UPCA>", "036000291453",
         "Dígito verificador do código de barras UPC-A 036000291453 inválido: o correto é 2"},
    };
    // The same try/ADD_FAILURE pattern: a returned value fails the case.
    for (const Case& k : cases) {
        try {
            const QByteArray r = impressora.AjustarCodBarras(k.codigo, QString::fromLatin1(k.tag));
            ADD_FAILURE() << k.tag << " " << k.codigo.constData() << " gave " << r.constData();
        } catch (const EPosPrinterException& e) {
            // The expected texts carry accented letters, so they are read as UTF-8 to match the
            // QString message.
            EXPECT_EQ(e.message(), QString::fromUtf8(k.erro))
                << k.tag << " " << k.codigo.constData();
        }
    }
}

} // namespace
