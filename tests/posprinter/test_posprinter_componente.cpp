// The receipt-printer component: its defaults, the model it holds, activation, the line
// buffer and the print pipeline, through a real file port.
#include "posprinter/models/kvposprinter_modelos.h"

#include "test_posprinter_comum.h"

#include <QRegularExpression>

namespace {

using Componente = ComponenteEmArquivo;

// A component built outside the fixture, so it has no port and no log handler. These expectations
// pin the construction defaults that the other tests rely on, such as 48 columns, 21 lines between
// receipts and a total cut.
TEST(ComponenteNovo, Defaults) {
    TKvPosPrinter p;
    EXPECT_EQ(p.Modelo(), ppTexto);
    EXPECT_EQ(p.PosPrinter()->ModeloStr(), QStringLiteral("Texto"));
    EXPECT_EQ(p.Porta(), QString());
    EXPECT_EQ(p.PaginaDeCodigo, pc850);
    EXPECT_EQ(p.ColunasFonteNormal, 48);
    EXPECT_EQ(p.EspacoEntreLinhas, 0);
    EXPECT_EQ(p.LinhasEntreCupons, 21);
    EXPECT_TRUE(p.CortaPapel);
    EXPECT_EQ(p.TipoCorte, ctTotal);
    EXPECT_TRUE(p.TraduzirTags());
    EXPECT_FALSE(p.IgnorarTags());
    EXPECT_EQ(p.LinhasBuffer, 0);
    EXPECT_FALSE(p.ControlePorta);
    EXPECT_FALSE(p.VerificarImpressora);
    EXPECT_TRUE(p.ArqLOG.isEmpty());
    EXPECT_FALSE(p.Ativo());
    EXPECT_FALSE(p.Inicializada);
    EXPECT_FALSE(p.ModoPagina);
    EXPECT_EQ(p.Alinhamento, alEsquerda);
    EXPECT_EQ(p.FonteStatus, TKvPosFonte{ftNormal});
    EXPECT_EQ(p.Hook(), nullptr);
    EXPECT_EQ(p.Buffer().Count(), 0);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(p.ConfigQRCode.ErrorLevel(), 0);
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(p.ConfigLogo.KeyCode2, 32);
    EXPECT_EQ(p.ConfigLogo.FatorX, 1);
    EXPECT_EQ(p.ConfigGaveta.TempoON, 50);
    EXPECT_EQ(p.ConfigGaveta.TempoOFF, 200);
    EXPECT_EQ(p.ConfigModoPagina.Direcao, dirEsquerdaParaDireita);
    EXPECT_EQ(p.ConfigBarras.Altura, 0);
    // Plain text has one column count for every font.
    p.FonteStatus = {ftNormal, ftCondensado};
    EXPECT_EQ(p.Colunas(), 48);
}

// UsarEscPos goes through SetModelo(ppEscPosEpson), which writes a log line naming the model. That
// line is what Registrou finds.
TEST_F(Componente, ModelSelection) {
    UsarEscPos();
    EXPECT_EQ(impressora.PosPrinter()->ModeloStr(), QStringLiteral("EscPosEpson"));
    EXPECT_TRUE(Registrou(QStringLiteral("SetModelo(ppEscPosEpson)")));
    // The ESC/POS column ratios.
    impressora.FonteStatus = {ftNormal, ftCondensado, ftExpandido};
    // On ESC/POS the font changes the column count. From 48 normal columns, expanded alone halves
    // the count to 24, while condensed together with expanded gives 32.
    EXPECT_EQ(impressora.Colunas(), 32);
    impressora.FonteStatus = {ftNormal, ftExpandido};
    EXPECT_EQ(impressora.Colunas(), 24);
    // The log is cleared first so that it is empty if SetModelo with the model already in use
    // writes nothing at all.
    log.clear();
    impressora.SetModelo(ppEscPosEpson);
    EXPECT_TRUE(log.isEmpty()) << "the current model again does nothing, not even a log line";
    // Each printer's own model.
    const char* const nomes[] = {"EscBematech", "EscDaruma",    "EscElgin",   "EscDiebold",
                                 "EscEpsonP2",  "EscCustomPos", "EscPosStar", "EscZJiang",
                                 "EscGPrinter", "EscDatecs"};
    // The loop relies on the enumerators from ppEscBematech to ppEscDatecs being contiguous and in
    // the same order as nomes. The index m - ppEscBematech maps each enumerator to its expected
    // name.
    for (int m = ppEscBematech; m <= ppEscDatecs; ++m) {
        impressora.SetModelo(static_cast<TKvPosPrinterModelo>(m));
        ASSERT_NE(impressora.PosPrinter(), nullptr) << m;
        // Each model object keeps a pointer back to the component that created it.
        EXPECT_EQ(impressora.PosPrinter()->PosPrinter(), &impressora) << m;
        EXPECT_EQ(impressora.PosPrinter()->ModeloStr(), QLatin1String(nomes[m - ppEscBematech]))
            << m;
    }
    // Going back to ppTexto brings back the plain-text model, after ten other models were set in
    // turn.
    impressora.SetModelo(ppTexto);
    EXPECT_EQ(impressora.PosPrinter()->ModeloStr(), QStringLiteral("Texto"));
}

// Asking for ppExterno before any object is assigned throws. It leaves both the model object and
// Modelo() as they were.
TEST_F(Componente, ExternalModelBelongsToTheCaller) {
    UsarEscPos();
    TKvPosPrinterClass* anterior = impressora.PosPrinter();
    EXPECT_EQ(Erro([&] { impressora.SetModelo(ppExterno); }),
              QStringLiteral("Nenhum Modelo Externo atribuído"));
    EXPECT_EQ(impressora.PosPrinter(), anterior) << "the previous model stays";
    EXPECT_EQ(impressora.Modelo(), ppEscPosEpson);

    // A subclass of the ESC/POS model that only counts Configurar calls. It lets the test see that
    // SetModeloExterno configures the object it is given exactly once.
    struct Externo : TKvEscPosEpson {
        using TKvEscPosEpson::TKvEscPosEpson;
        void Configurar() override { ++configurado; }
        int configurado = 0;
    };
    Externo externo(&impressora);
    int enviosPadrao = 0;
    impressora.OnEnviarStringDevice = [&](const QString&, bool&) { ++enviosPadrao; };
    // Loaded runs after the counting handler is installed, so that handler is the one kept and
    // later restored when the external model is left.
    impressora.Loaded();
    impressora.SetModeloExterno(&externo);
    EXPECT_EQ(impressora.Modelo(), ppExterno);
    EXPECT_EQ(impressora.PosPrinter(), &externo);
    EXPECT_EQ(externo.configurado, 1);
    // The external model may put a send handler of its own in place; leaving it restores the
    // one kept at loading.
    impressora.OnEnviarStringDevice = nullptr;
    // The handler was cleared just before this call. Leaving the external model puts the kept
    // handler back, so only its presence is checked.
    impressora.SetModelo(ppEscPosEpson);
    EXPECT_TRUE(static_cast<bool>(impressora.OnEnviarStringDevice));
    // Once an object has been assigned, ppExterno can be selected again by enum and yields that
    // same object.
    impressora.SetModelo(ppExterno);
    EXPECT_EQ(impressora.PosPrinter(), &externo);
    // Passing nullptr drops the external model and falls back to ppTexto, not to the ESC/POS model
    // used before.
    impressora.SetModeloExterno(nullptr);
    EXPECT_EQ(impressora.Modelo(), ppTexto);
    EXPECT_EQ(impressora.ModeloExterno(), nullptr);
    // externo lives on the test's stack. Calling it after removal exercises the rule that the
    // component leaves the object alive.
    externo.Configurar();
    EXPECT_EQ(externo.configurado, 2) << "the caller's object is still there to use";
}

// Ativar opens the file device and writes one banner to the log. Inicializada stays false, because
// the initialisation goes out with the first send, not at activation.
TEST_F(Componente, ActivationBannersAndState) {
    UsarEscPos();
    impressora.Ativar();
    EXPECT_TRUE(impressora.Ativo());
    EXPECT_TRUE(impressora.Device().Ativo());
    EXPECT_FALSE(impressora.Inicializada);
    // The banner is a single log entry made of CRLF-separated lines, so filter returns it whole.
    const QString banner = log.filter(QStringLiteral("ATIVAR")).value(0);
    // The port path is escaped because a temporary folder path may hold regex metacharacters. The
    // date part has the form dd/mm/yy hh:mm:ss:zzz.
    const QRegularExpression esperado(
        QStringLiteral("^\r\n-{80}\r\nATIVAR - \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\r\n"
                       "  - Modelo\\.: EscPosEpson\r\n  - TimeOut: 3\r\n  - Porta\\.\\.: ") +
        QRegularExpression::escape(Arquivo()) +
        QStringLiteral("\r\n  - Tipo\\.\\.\\.: File\r\n-{80}\r\n$"));
    EXPECT_TRUE(esperado.match(banner).hasMatch()) << banner.toStdString();
    // SetAtivo with the value already held writes no second banner.
    impressora.SetAtivo(true);
    EXPECT_EQ(log.filter(QStringLiteral("ATIVAR")).size(), 1) << "the same value does nothing";

    // Changing the model deactivates first, and the component stays inactive.
    impressora.SetModelo(ppTexto);
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_FALSE(impressora.Device().Ativo());
    // The deactivation banner carries only the timestamp. That is 21 characters: 8 for dd/mm/yy,
    // one space and 12 for hh:mm:ss:zzz.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\r\n-{80}\r\nDESATIVAR - [0-9/: ]{21}\r\n-{80}\r\n$"))
            .match(log.filter(QStringLiteral("DESATIVAR")).value(0))
            .hasMatch());
}

// The fixture's plain-text model is used here. The path sits in folders that do not exist, so
// opening fails, Ativar throws and the component is not left active.
TEST_F(Componente, PortThatCannotOpenLeavesItInactive) {
    impressora.SetPorta(pasta.filePath(QStringLiteral("nao/existe/saida.prn")));
    EXPECT_THROW(impressora.Ativar(), Exception);
    EXPECT_FALSE(impressora.Ativo());
}

// The failed print does not keep the buffered line for a later attempt; it is discarded along with
// the error.
TEST_F(Componente, PrintingWhileInactiveLosesTheBuffer) {
    impressora.Buffer().Add(QStringLiteral("linha"));
    EXPECT_EQ(Erro([&] { impressora.Imprimir(); }), QStringLiteral("Não está Ativo"));
    EXPECT_EQ(impressora.Buffer().Count(), 0);
}

// With neither text nor buffer, no byte reaches the port, not even the initialisation. The log
// still records the call with its default arguments: one copy, tags decoded and translated. That
// record is followed by an empty entry.
TEST_F(Componente, EmptyPrintSendsNothingButLogs) {
    UsarEscPos();
    impressora.Ativar();
    log.clear();
    impressora.Imprimir();
    EXPECT_EQ(Saida(), QByteArray());
    EXPECT_EQ(log, QStringList({QStringLiteral("Imprimir, Copias:1, DecodificarTags:SIM, "
                                               "TraduzirTags:SIM"),
                                QString()}));
}

// The ESC/POS initialisation (line spacing 1B 32, then page 1B 74 02) precedes only the first send
// after activation. The second print, "d", is appended bare. The log shows control bytes by name,
// such as [ESC] and [STX].
TEST_F(Componente, FirstSendCarriesTheInitialisation) {
    UsarEscPos();
    impressora.Ativar();
    impressora.Imprimir(QStringLiteral("abc"));
    impressora.Imprimir(QStringLiteral("d"));
    EXPECT_EQ(Saida(), InicializacaoEscPos() + "abcd");
    EXPECT_TRUE(impressora.Inicializada);
    EXPECT_TRUE(Registrou(QStringLiteral("EnviarStringDevice - Inicializando: [ESC]2[ESC]t[STX]")));

    // A text that resets and initialises itself gets nothing in front.
    impressora.Desativar();
    impressora.Ativar();
    impressora.Imprimir(QStringLiteral("</zera>x"));
    EXPECT_EQ(Saida(), Hex("1B 40") + InicializacaoEscPos() + "x");
}

// Only serial names (COM, /dev/tty…) and the TCP: and DLL: prefixes count as connected ports. LPT,
// RAW: queues, file paths and USB do not.
TEST_F(Componente, ModelsSetUpThePrinterOnlyOnPortsThatStayConnected) {
    const struct {
        const char* porta;
        bool conectada;
    } casos[] = {{"COM1", true},        {"/dev/ttyUSB0", true}, {"TCP:127.0.0.1:9100", true},
                 {"DLL:EPSON", true},   {"LPT1", false},        {"RAW:fila", false},
                 {"/tmp/x.prn", false}, {"USB", false}};
    for (const auto& caso : casos) {
        impressora.SetPorta(QString::fromLatin1(caso.porta));
        EXPECT_EQ(impressora.PortaSerialTCPouDLL(), caso.conectada) << caso.porta;
    }
    // With the fixture's plain-text model, EnviarStringPorta writes the bytes exactly as given,
    // with no initialisation in front.
    impressora.SetPorta(Arquivo());
    impressora.Ativar();
    impressora.EnviarStringPorta(Hex("1B C6") + "cfg");
    EXPECT_EQ(Saida(), Hex("1B C6") + "cfg") << "straight to the port, no initialisation";
}

// The arguments are text, pulaLinha = false, decodificar = true, codificar = true and copias = 3.
// The initialisation goes out once. The decoded text (bold on 1B 21 08, "a", bold off 1B 21 00)
// repeats three times.
TEST_F(Componente, CopiesSendTheSameBytes) {
    UsarEscPos();
    impressora.Ativar();
    impressora.Imprimir(QStringLiteral("<n>a</n>"), false, true, true, 3);
    const QByteArray copia = Hex("1B 21 08") + "a" + Hex("1B 21 00");
    EXPECT_EQ(Saida(), InicializacaoEscPos() + copia + copia + copia);
    // Zero copies sends nothing. The size stays 5 initialisation bytes plus 3 × 7 copy bytes,
    // which is 26.
    impressora.Imprimir(QStringLiteral("nada"), false, true, true, 0);
    EXPECT_EQ(Saida().size(), InicializacaoEscPos().size() + 3 * copia.size());
}

// Each case gives a label, the text, the pulaLinha, decodificar and codificar flags, the code page
// and the exact bytes expected. "ação" stays four bytes on single-byte pages and becomes six in
// UTF-8, where ç and ã take two bytes each.
TEST_F(Componente, PipelineOptions) {
    impressora.Ativar(); // plain text: no initialisation, no commands
    const struct {
        const char* shows;
        const char* texto;
        bool pulaLinha, decodificar, codificar;
        TKvPosPaginaCodigo pagina;
        QByteArray esperado;
    } cases[] = {
        {"line breaks become the model's line feed", "a\r\nb\rc\nd", false, true, true, pc850,
         "a\nb\nc\nd"},
        {"a line feed after the text", "a", true, true, true, pc850, "a\n"},
        {"tags as plain text when not decoded", "<n>a</n>", false, false, true, pc850, "<n>a</n>"},
        {"code page 850", "ação", false, true, true, pc850, Hex("61 87 C6 6F")},
        {"code page 860", "ação", false, true, true, pc860, Hex("61 87 84 6F")},
        // Straight to the page: letters and signs Windows-1252 lacks print as themselves.
        {"code page 852 keeps its letters", "Łódź Ą", false, true, true, pc852,
         Hex("9D A2 64 AB 20 A4")},
        {"code page 437 box drawing", "┌─┐│", false, true, true, pc437, Hex("DA C4 BF B3")},
        {"code page 850 box drawing", "╔═╗░", false, true, true, pc850, Hex("C9 CD BB B0")},
        {"code page 1252", "ação", false, true, true, pc1252, Hex("61 E7 E3 6F")},
        {"no code page: plain ASCII", "ação", false, true, true, pcNone, "acao"},
        {"no code page: signs read as letters", "Nº 1ª via 25°C", false, true, true, pcNone,
         "No 1a via 25oC"},
        {"not converted: the ANSI bytes", "ação", false, true, false, pc850, Hex("61 E7 E3 6F")},
        {"UTF-8", "ação", false, true, true, pcUTF8, "a\xC3\xA7\xC3\xA3o"},
    };
    // Reactivating for every case means Saida holds only that case's bytes. The page is set after
    // Ativar because the plain-text model sends no page command that would need it earlier.
    for (const auto& k : cases) {
        impressora.Desativar();
        impressora.Ativar(); // the file port starts empty again
        impressora.PaginaDeCodigo = k.pagina;
        impressora.Imprimir(QString::fromUtf8(k.texto), k.pulaLinha, k.decodificar, k.codificar, 1);
        EXPECT_EQ(Saida(), k.esperado) << k.shows;
    }
}

// A page the model has no command for would print as the printer's own page: refused when the
// printer is activated, before the port opens.
TEST_F(Componente, CodePageTheModelCannotSelectIsRefusedAtActivation) {
    // Each row gives a model, a page and the expected error. Rows with an empty error must
    // activate.
    const struct {
        TKvPosPrinterModelo modelo;
        TKvPosPaginaCodigo pagina;
        const char* erro; // empty: activates
    } cases[] = {
        {ppEscBematech, pc852, "Página de código pc852 não suportada pelo modelo EscBematech"},
        {ppEscBematech, pc1252, "Página de código pc1252 não suportada pelo modelo EscBematech"},
        {ppEscVox, pc1252, "Página de código pc1252 não suportada pelo modelo EscElgin"},
        {ppEscBematech, pc850, ""},
        {ppEscBematech, pcUTF8, ""},
        {ppEscBematech, pcNone, ""},
        {ppEscPosEpson, pc852, ""},
        {ppEscPosEpson, pc1252, ""},
        // Without any page command only plain ASCII prints as it was written.
        {ppEscDaruma, pc852, "Página de código pc852 não suportada pelo modelo EscDaruma"},
        {ppEscDaruma, pc1252, "Página de código pc1252 não suportada pelo modelo EscDaruma"},
        {ppEscDaruma, pc850, "Página de código pc850 não suportada pelo modelo EscDaruma"},
        {ppEscDaruma, pcNone, ""},
        {ppEscEpsonP2, pc852, "Página de código pc852 não suportada pelo modelo EscEpsonP2"},
        {ppEscEpsonP2, pc1252, "Página de código pc1252 não suportada pelo modelo EscEpsonP2"},
        {ppEscEpsonP2, pcUTF8, "Página de código pcUTF8 não suportada pelo modelo EscEpsonP2"},
        {ppEscEpsonP2, pcNone, ""},
        // The plain-text model has no printer to set.
        {ppTexto, pc1252, ""},
    };
    // The output file is removed before each case. Its existence after Ativar then shows whether
    // the port was opened: a refused page must leave no file, proving the check comes before the
    // port opens.
    for (const auto& k : cases) {
        impressora.Desativar();
        QFile::remove(Arquivo());
        impressora.SetModelo(k.modelo);
        impressora.PaginaDeCodigo = k.pagina;
        // Accepted rows expect "<sem erro>", the text the helper returns when the call does not
        // throw.
        const bool aceita = *k.erro == '\0';
        EXPECT_EQ(Erro([&] { impressora.Ativar(); }),
                  aceita ? QStringLiteral("<sem erro>") : QString::fromUtf8(k.erro))
            << k.modelo << " " << k.pagina;
        EXPECT_EQ(impressora.Ativo(), aceita) << k.modelo << " " << k.pagina;
        EXPECT_EQ(QFile::exists(Arquivo()), aceita) << k.modelo << " " << k.pagina;
    }
}

// A barcode the printer would print as another code stops the whole print: nothing of it
// reaches the port, not even the lines before it.
TEST_F(Componente, RefusedBarcodeSendsNothing) {
    // Three refused codes are tried. The first is a 14-digit EAN-13. The second has the same
    // twelve digits as the accepted code below but a different last digit. The third is an EAN-8.
    // Each time the buffered "Pedido 4711" must stay off the port as well.
    UsarEscPos();
    impressora.Ativar();
    for (const char* codigo : {"<ean13>78912345678952</ean13>", "<ean13>7891234567896</ean13>",
                               "<ean8>96385075</ean8>"}) {
        impressora.Buffer().Add(QStringLiteral("Pedido 4711"));
        EXPECT_NE(Erro([&] { impressora.Imprimir(QString::fromLatin1(codigo)); }),
                  QStringLiteral("<sem erro>"))
            << codigo;
        EXPECT_EQ(Saida(), QByteArray()) << codigo;
    }
    impressora.Imprimir(QStringLiteral("<ean13>7891234567895</ean13>"));
    // An accepted EAN-13 goes out as GS k 43 with length 0C (12), followed by only the first
    // twelve digits. The last digit, 5, is not sent.
    EXPECT_TRUE(Saida().endsWith(Hex("1D 6B 43 0C") + "789123456789"));
}

// A numeric code with a stray character, or none at all, is refused on every model that prints
// barcodes, and on the one that prints them as text: nothing of the print reaches the port.
TEST_F(Componente, NumericCodeWithAnythingButDigitsSendsNothingOnAnyModel) {
    // Every model that prints barcodes is covered, including ppEscVox and ppCustomPos.
    const TKvPosPrinterModelo modelos[] = {
        ppEscPosEpson, ppEscBematech, ppEscVox,      ppEscDaruma, ppEscDiebold, ppCustomPos,
        ppEscPosStar,  ppEscZJiang,   ppEscGPrinter, ppEscDatecs, ppEscEpsonP2,
    };
    const struct {
        const char* texto;
        const char* erro;
    } codigos[] = {
        {"<ean13>78912345678A</ean13>",
         "Código de barras EAN-13 \"78912345678A\" inválido: aceita apenas dígitos"},
        {"<ean13>789-1234-5678</ean13>",
         "Código de barras EAN-13 \"789-1234-5678\" inválido: aceita apenas dígitos"},
        {"<ean8>1234x567</ean8>",
         "Código de barras EAN-8 \"1234x567\" inválido: aceita apenas dígitos"},
        {"<ean13></ean13>", "Código de barras EAN-13 vazio"},
        {"<upca>0360002914-5</upca>",
         "Código de barras UPC-A \"0360002914-5\" inválido: aceita apenas dígitos"},
        {"<inter>12 34</inter>",
         "Código de barras Interleaved 2 of 5 \"12 34\" inválido: aceita apenas dígitos"},
    };
    for (const TKvPosPrinterModelo modelo : modelos) {
        impressora.Desativar();
        impressora.SetModelo(modelo);
        // The two models without page commands print plain ASCII only.
        impressora.PaginaDeCodigo =
            modelo == ppEscDaruma || modelo == ppEscEpsonP2 ? pcNone : pc850;
        impressora.Ativar();
        // The message names the symbology and quotes the code as written. An empty code gets its
        // own "vazio" message instead.
        for (const auto& k : codigos) {
            impressora.Buffer().Add(QStringLiteral("Pedido 4711"));
            EXPECT_EQ(Erro([&] { impressora.Imprimir(QString::fromLatin1(k.texto)); }),
                      QString::fromUtf8(k.erro))
                << modelo << " " << k.texto;
            EXPECT_EQ(Saida(), QByteArray()) << modelo << " " << k.texto;
        }
        // Its digits alone print.
        impressora.Imprimir(QStringLiteral("<ean13>7891234567895</ean13>"));
        // After six refusals in a row, a valid EAN-13 still reaches the port, so a refusal leaves
        // the component able to print.
        EXPECT_FALSE(Saida().isEmpty()) << modelo;
    }
}

// On the page without one (plain ASCII) a character is folded into the one it reads as ("²" into
// "2", "Ø" into "0", "é" into "e"): inside a numeric barcode it is refused as written, like any
// other non-digit, before any fold could make a digit of it, nested in a block too. Everywhere
// else the fold still prints it: in the text, in a code that takes letters, and in a block whose
// tags are not decoded.
TEST_F(Componente, FoldedCharacterInANumericCodeIsRefusedAsWritten) {
    // The expected message is built with fromUtf8 because the quoted codes hold non-ASCII
    // characters such as ², Ø, é and ….
    const auto invalido = [](const char* nome, const char* codigo) {
        return QStringLiteral("Código de barras %1 \"%2\" inválido: aceita apenas dígitos")
            .arg(QLatin1String(nome), QString::fromUtf8(codigo));
    };
    // Each refused case hides a non-digit that would fold into a digit or letter. The cases
    // include an upper-case tag (<EAN8>), a code nested in <ce>, and an MSI code that follows an
    // ignored block.
    const struct {
        const char* texto;
        QString erro;
    } recusados[] = {
        {"<ean13>12²456789012</ean13>", invalido("EAN-13", "12²456789012")},
        {"<EAN8>¹²³4567</EAN8>", invalido("EAN-8", "¹²³4567")},
        {"<inter>Ø123</inter>", invalido("Interleaved 2 of 5", "Ø123")},
        {"Nº 1ª via <ce><upca>0360002914³</upca></ce>", invalido("UPC-A", "0360002914³")},
        {"<ean13>78912345678é</ean13>", invalido("EAN-13", "78912345678é")},
        {"<ignorar_tags><ean8>1</ean8></ignorar_tags><msi>1…2</msi>", invalido("MSI", "1…2")},
    };
    // Each row pairs a text with a byte run the output must contain. "25 m² " prints as "25 m2 ".
    // Code 128 takes letters, so "m²-Ø" prints folded. Inside <ignorar_tags> the barcode tag is
    // plain text, so its ² folds to 2.
    const struct {
        const char* texto;
        QByteArray impresso;
    } dobrados[] = {
        {"25 m² <ean8>1234567</ean8>", "25 m2 "},
        {"<code128>m²-Ø</code128>", "m2-0"},
        {"<ignorar_tags><ean13>12²4</ean13></ignorar_tags>", "<ean13>1224</ean13>"},
    };
    // Only pcNone folds characters. These three models are tried with it, the last two being the
    // ones limited to that page.
    for (const TKvPosPrinterModelo modelo : {ppEscPosEpson, ppEscDaruma, ppEscEpsonP2}) {
        impressora.Desativar();
        impressora.SetModelo(modelo);
        impressora.PaginaDeCodigo = pcNone;
        impressora.Ativar();
        for (const auto& k : recusados) {
            impressora.Buffer().Add(QStringLiteral("Pedido 4711"));
            EXPECT_EQ(Erro([&] { impressora.Imprimir(QString::fromUtf8(k.texto)); }), k.erro)
                << modelo << " " << k.texto;
            EXPECT_EQ(Saida(), QByteArray()) << modelo << " " << k.texto;
        }
        for (const auto& k : dobrados) {
            EXPECT_EQ(Erro([&] { impressora.Imprimir(QString::fromUtf8(k.texto)); }),
                      QStringLiteral("<sem erro>"))
                << modelo << " " << k.texto;
            // contains is used rather than equality because ESC/POS output surrounds the text with
            // initialisation and barcode commands.
            EXPECT_TRUE(Saida().contains(k.impresso)) << modelo << " " << k.texto;
        }
    }
}

// A QR code the printer would skip stops the print: nothing of it reaches the port.
TEST_F(Componente, QrCodePastItsCapacitySendsNothing) {
    // Levels 0 to 3 are tried, each with the longest data length it accepts. One character more
    // must be refused with nothing sent.
    UsarEscPos();
    impressora.Ativar();
    for (const int nivel : {0, 1, 2, 3}) {
        const int maximo = std::array{2953, 2331, 1663, 1273}[nivel];
        impressora.ConfigQRCode.SetErrorLevel(nivel);
        impressora.Buffer().Add(QStringLiteral("Pedido 4711"));
        // The data is one character past the limit, for example 2954 'x' characters at level 0.
        const QString dados(maximo + 1, u'x');
        EXPECT_NE(Erro([&] {
                      impressora.Imprimir(QStringLiteral("<qrcode>") + dados +
                                          QStringLiteral("</qrcode>"));
                  }),
                  QStringLiteral("<sem erro>"))
            << nivel;
        EXPECT_EQ(Saida(), QByteArray()) << nivel;
    }
}

// A network printer that reads 4 KB and resets the connection: a 72 KB receipt is an error with
// the port's default time-out, never reported printed because the system's buffers took it.
TEST_F(Componente, ReceiptToATcpPrinterThatResetsIsAnError) {
    // The server is built in Reiniciar mode with both options at 4096. It reads 4096 bytes and
    // then resets the connection.
    device_teste::ServidorTCP servidor(device_teste::ModoServidor::Reiniciar,
                                       device_teste::OpcoesServidor{4096, 4096});
    ASSERT_TRUE(servidor.Escutando());
    UsarEscPos();
    impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.Porta()));
    impressora.Ativar();
    QStringList recibo;
    // 1500 lines of about 48 characters each make roughly the 72 KB receipt the test is about.
    for (int item = 0; item < 1500; ++item)
        recibo << QStringLiteral("<ad>%1 x 1.250,00 = 1.250,00</ad>").arg(item);
    impressora.Buffer().Assign(recibo);
    // The whole receipt goes out in one print of an empty text with the buffer filled. The error
    // must surface even though the system could buffer part of the data.
    EXPECT_NE(Erro([&] { impressora.Imprimir(QString()); }), QStringLiteral("<sem erro>"));
    // Exactly the 4096 bytes the server read before resetting arrived.
    EXPECT_EQ(servidor.Recebido().size(), 4096);
}

// Buffered lines go out before the text, each ended by a line feed. "</zera>" at the start of the
// first line puts the reset and initialisation at the very start. The buffer is emptied
// afterwards.
TEST_F(Componente, BufferLinesPrintWithTheText) {
    UsarEscPos();
    impressora.Ativar();
    impressora.Buffer().Add(QStringLiteral("</zera>um"));
    impressora.Buffer().Add(QStringLiteral("<n>dois</n>"));
    impressora.Imprimir(QStringLiteral("tres"));
    EXPECT_EQ(Saida(), Hex("1B 40") + InicializacaoEscPos() + "um\n" + Hex("1B 21 08") + "dois" +
                           Hex("1B 21 00") + "\ntres");
    EXPECT_EQ(impressora.Buffer().Count(), 0);
}

// This uses the plain-text model with LinhasBuffer set to 10. Ten lines stay buffered; the
// eleventh passes the limit and flushes all eleven, each followed by "\n".
TEST_F(Componente, FullBufferPrintsItself) {
    impressora.Ativar();
    impressora.LinhasBuffer = 10;
    for (int i = 1; i <= 10; ++i)
        impressora.Buffer().Add(QString::number(i));
    EXPECT_EQ(Saida(), QByteArray());
    impressora.Buffer().Add(QStringLiteral("11"));
    EXPECT_EQ(Saida(), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
    EXPECT_EQ(impressora.Buffer().Count(), 0);
    EXPECT_TRUE(Registrou(QStringLiteral("Esvaziando Buffer: 11 linhas")));

    // A whole text assigned at once is one change: it prints at once, and nothing is left.
    impressora.Buffer().SetText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n"));
    EXPECT_TRUE(Saida().endsWith("11\na\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n"));
    const qsizetype tamanho = Saida().size();
    // Nothing is left in the buffer and plain text has no initialisation, so this print adds no
    // bytes.
    impressora.Imprimir();
    EXPECT_EQ(Saida().size(), tamanho);

    impressora.Desativar();
    // When inactive, eleven empty lines pass the limit. The flush then throws "Não está Ativo",
    // and the lines are dropped.
    EXPECT_EQ(Erro([&] { impressora.Buffer().SetText(QString(11, u'\n')); }),
              QStringLiteral("Não está Ativo"));
    EXPECT_EQ(impressora.Buffer().Count(), 0);
}

// ControlePorta makes Imprimir activate the component itself and open the port for the send, then
// close it. The component stays active while the device is closed.
TEST_F(Componente, PortControlOpensAndClosesForEachSend) {
    UsarEscPos();
    impressora.ControlePorta = true;
    impressora.Imprimir(QStringLiteral("a")); // activates by itself
    EXPECT_TRUE(impressora.Ativo());
    EXPECT_FALSE(impressora.Device().Ativo());
    EXPECT_FALSE(impressora.Inicializada) << "a file port closed may have lost the printer's state";
    EXPECT_TRUE(Registrou(QStringLiteral("Desativando a porta: ") + Arquivo()));
    // Every opening of a file port starts it empty, and each send initialises again.
    impressora.Imprimir(QStringLiteral("b"));
    EXPECT_TRUE(Registrou(QStringLiteral("Ativando a porta: ") + Arquivo()));
    EXPECT_EQ(Saida(), InicializacaoEscPos() + "b");
}

// The handler receives the whole outgoing string, initialisation included. Setting tratado keeps
// the bytes off the port. The second send "y" carries no initialisation, so the first send counted
// as initialised even though the handler took it.
TEST_F(Componente, SendHandlerTakesTheBytesOver) {
    UsarEscPos();
    impressora.Ativar();
    QStringList recebidos;
    impressora.OnEnviarStringDevice = [&](const QString& dados, bool& tratado) {
        recebidos << dados;
        tratado = dados.contains(u'x');
    };
    impressora.Imprimir(QStringLiteral("x"));
    impressora.Imprimir(QStringLiteral("y"));
    EXPECT_EQ(recebidos.size(), 2);
    EXPECT_EQ(Saida(), "y");
    EXPECT_TRUE(Registrou(QStringLiteral("OnEnviarStringDevice([ESC]2[ESC]t[STX]x)")));
    EXPECT_TRUE(Registrou(QStringLiteral("EnviarStringDevice(y)")));
}

// Each case reactivates for an empty file and forces Inicializada, so no initialisation precedes
// the command bytes. The log is cleared so that its first entry belongs to the command.
TEST_F(Componente, PrinterCommands) {
    UsarEscPos();
    impressora.Ativar();
    impressora.CortaPapel = false;
    impressora.LinhasEntreCupons = 2;
    impressora.FonteStatus = {ftNormal, ftNegrito, ftFonteB};
    const struct {
        const char* shows;
        std::function<void()> comando;
        QByteArray bytes;
        const char* log;
    } cases[] = {
        {"reset", [&] { impressora.Reset(); }, Hex("1B 40"), "Reset"},
        {"reset and initialise", [&] { impressora.Zerar(); }, Hex("1B 40") + InicializacaoEscPos(),
         "Zerar"},
        {"initialise", [&] { impressora.Inicializar(); }, InicializacaoEscPos(), "Inicializar"},
        {"feed the lines between receipts", [&] { impressora.PularLinhas(0); }, " \n \n",
         "PularLinhas(0)"},
        {"feed 3 lines", [&] { impressora.PularLinhas(3); }, " \n \n \n", "PularLinhas(3)"},
        {"cut even when cut tags do not", [&] { impressora.CortarPapel(false); }, Hex("1D 56 00"),
         "CortarPapel(Total)"},
        {"partial cut", [&] { impressora.CortarPapel(true); }, Hex("1D 56 01"),
         "CortarPapel(Parcial)"},
        {"second drawer", [&] { impressora.AbrirGaveta(2); }, Hex("1B 70 01 32 C8"), "AbrirGaveta"},
    };
    for (const auto& k : cases) {
        impressora.Desativar();
        impressora.Ativar();
        impressora.Inicializada = true;
        log.clear();
        k.comando();
        EXPECT_EQ(Saida(), k.bytes) << k.shows;
        EXPECT_EQ(log.value(0), QString::fromLatin1(k.log)) << k.shows;
    }
    // The reset and the reset-with-initialisation cases leave FonteStatus back at normal, despite
    // the bold and font B set above.
    EXPECT_EQ(impressora.FonteStatus, TKvPosFonte{ftNormal})
        << "a reset puts every attribute off and the font back in A";
}

// Pending buffer lines go out first, each ended by "\n". The command bytes follow untouched.
TEST_F(Componente, CommandsSendTheBufferFirst) {
    UsarEscPos();
    impressora.Ativar();
    impressora.Inicializada = true;
    impressora.Buffer().Add(QStringLiteral("antes"));
    impressora.ImprimirCmd(Hex("1B 70 00 32 C8"));
    EXPECT_EQ(Saida(), "antes\n" + Hex("1B 70 00 32 C8"));
}

TEST_F(Componente, LogosAndImages) {
    UsarEscPos();
    impressora.Ativar();
    impressora.Inicializada = true;
    // The keys 48 and 49 appear as 30 and 31 and FatorX as 02. The -1 leaves the last setting as
    // it was, which gives the final 01.
    impressora.ImprimirLogo(48, 49, 2, -1);
    EXPECT_EQ(Saida(), Hex("1D 28 4C 06 00 30 45 30 31 02 01"));
    EXPECT_TRUE(Registrou(QStringLiteral("ImprimirLogo( 48, 49, 2, -1 )")));
    EXPECT_EQ(impressora.ConfigLogo.KeyCode1, 48) << "the logo settings stay changed";
    EXPECT_EQ(impressora.ConfigLogo.FatorX, 2);
    // The -1 keeps KeyCode1 at 48 from the previous call, so the erase command ends with 30 32,
    // for keys 48 and 50.
    impressora.ApagarLogo(-1, 50);
    EXPECT_TRUE(Saida().endsWith(Hex("1D 28 4C 04 00 30 42 30 32")));
    // Four bytes make an image 16 pixels wide (two bytes per row) and 2 rows high. These appear as
    // 10 00 and 02 00, and a print-graphics command follows the data.
    impressora.ImprimirImagemRasterStr(Hex("FF 00 00 FF"), 16, 2);
    EXPECT_TRUE(Saida().endsWith(
        Hex("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 FF 00 00 FF 1D 28 4C 02 00 30 32")));
    EXPECT_TRUE(Registrou(QStringLiteral("ImprimirImagemRasterStr( 4 bytes, 16, 2 )")));
    // 31 is below the accepted range of 32 to 126, so the call throws before anything is sent.
    EXPECT_EQ(Erro([&] { impressora.ImprimirLogo(31); }),
              QStringLiteral("KeyCode1 deve estar entre 32 a 126"));
}

TEST_F(Componente, LogFile) {
    // With no log handler the lines go to the ArqLOG file instead of the fixture's list.
    impressora.OnGravarLog = nullptr;
    impressora.ArqLOG = pasta.filePath(QStringLiteral("impressora.log"));
    impressora.Ativar();
    // The ESC byte appears in the trace as "[ESC]". The regex below escapes its brackets.
    impressora.Imprimir(QStringLiteral("a\x1B"));
    const QStringList linhas = device_teste::LinhasDoTrace(impressora.ArqLOG);
    // The banner goes without a time; the other lines get "-- dd/mm hh:nn:ss:zzz - ".
    EXPECT_EQ(linhas.value(0), QString(80, u'-'));
    EXPECT_TRUE(linhas.value(1).startsWith(QStringLiteral("ATIVAR - ")));
    const QRegularExpression datada(QStringLiteral(
        "^-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} - EnviarStringDevice\\(a\\[ESC\\]\\)$"));
    EXPECT_EQ(linhas.filter(datada).size(), 1) << linhas.join(u'\n').toStdString();

    // A handler that takes a line over keeps it out of the file.
    impressora.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
    const qsizetype antes = device_teste::LerArquivo(impressora.ArqLOG).size();
    impressora.Imprimir(QStringLiteral("b"));
    EXPECT_EQ(device_teste::LerArquivo(impressora.ArqLOG).size(), antes);

    // A log that cannot be written is no error.
    impressora.OnGravarLog = nullptr;
    impressora.ArqLOG = pasta.filePath(QStringLiteral("nao/existe/impressora.log"));
    // The log sits in a folder that does not exist. Writing it fails silently and the print still
    // succeeds.
    EXPECT_NO_THROW(impressora.Imprimir(QStringLiteral("c")));
}

// The tag list starts with reset, initialisation, condensed font (1B 21 01) and a line feed, and
// lists entries such as "<n> - ". With LinhasEntreCupons set to 0 no feed lines precede the final
// total cut (1D 56 00) and its trailing line feed.
TEST_F(Componente, TagListPrintsCondensedAsText) {
    UsarEscPos();
    impressora.Ativar();
    impressora.LinhasEntreCupons = 0;
    impressora.ImprimirTags();
    const QByteArray saida = Saida();
    EXPECT_TRUE(saida.startsWith(Hex("1B 40") + InicializacaoEscPos() + Hex("1B 21 01") + "\n"))
        << BytesParaHexa(saida.left(16)).toStdString();
    EXPECT_TRUE(saida.contains("<n> - "));
    EXPECT_TRUE(saida.endsWith("\n" + Hex("1D 56 00") + "\n"));
}

TEST(ComponenteCalculos, HeightsAndRegions) {
    TKvPosPrinter p;
    // By default 3 lines measure 186, which is 62 per line. CalcularLinhasAltura divides by 62 and
    // rounds half to even.
    EXPECT_EQ(p.CalcularAlturaTexto(3), 186);
    EXPECT_EQ(p.CalcularLinhasAltura(186), 3);
    EXPECT_EQ(p.CalcularLinhasAltura(93), 2) << "1.5 goes to the even 2";
    EXPECT_EQ(p.CalcularLinhasAltura(155), 2) << "2.5 goes to the even 2";
    // 31/62 = 0.5, which rounds to the even 0.
    EXPECT_EQ(p.CalcularLinhasAltura(31), 0);
    p.EspacoEntreLinhas = 30;
    // With EspacoEntreLinhas at 30, 3 lines measure 96, which is 32 per line.
    EXPECT_EQ(p.CalcularAlturaTexto(3), 96);
    // The region tags close with the current line spacing, 30, and a configure tag.
    EXPECT_EQ(p.ConfigurarRegiaoModoPagina(1, 2, 3, 4),
              QStringLiteral("<mp_esquerda>1</mp_esquerda><mp_topo>2</mp_topo><mp_altura>3"
                             "</mp_altura><mp_largura>4</mp_largura><mp_espaco>30</mp_espaco>"
                             "</mp_configurar>"));
    const struct {
        int tamanho;
        int altura;
    } qr[] = {{0, 248},  {19, 248},  {20, 280},  {37, 280},  {38, 312},  {60, 312},
              {61, 344}, {121, 376}, {220, 472}, {221, 504}, {527, 664}, {599, 696}};
    for (const auto& k : qr)
        EXPECT_EQ(TKvPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(k.tamanho, u'A')), k.altura)
            << k.tamanho;
    EXPECT_EQ(device_teste::MensagemDoErro(
                  [] { TKvPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(600, u'A')); }),
              QStringLiteral("QRCode muito grande"));
}

// SetText splits on CRLF, CR and LF alike, and a trailing separator adds no empty last line. Each
// SetText, Insert and Delete fires OnAlterado once, which makes four changes. Text joins the lines
// with CRLF, including one after the last line.
TEST(ComponenteBuffer, AssigningTextIsOneChange) {
    TKvListaLinhas linhas;
    int mudancas = 0;
    linhas.OnAlterado = [&] { ++mudancas; };
    linhas.SetText(QStringLiteral("a\r\nb\rc\nd\n"));
    EXPECT_EQ(linhas.Linhas(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(mudancas, 1);
    linhas.SetText(QStringLiteral("\n"));
    EXPECT_EQ(linhas.Linhas(), QStringList({""}));
    linhas.Insert(0, QStringLiteral("x"));
    linhas.Delete(1);
    EXPECT_EQ(linhas.Text(), QStringLiteral("x\r\n"));
    EXPECT_EQ(mudancas, 4);
}

} // namespace
