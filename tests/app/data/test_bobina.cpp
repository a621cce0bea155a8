// Whole orders printed on the receipt printer from the demo database, through a file port
// and through a loopback TCP printer, compared with hand-checked golden receipts; and what the
// user sees when the data, the order or the printer fails.
#include "test_bobina_apoio.h"

#include "tests/posprinter/test_qtprint.h"

namespace {

// The questions the stored printer asks a TCP printer before a receipt (it reads the status
// first): real-time status, off-line cause, roll paper, then its identification, from which
// it learns it has no cheque station.
const QByteArray kPerguntas = HexaParaBytes(QStringLiteral("100401"
                                                           "100402"
                                                           "100404"
                                                           "1D4942"
                                                           "1D4941"
                                                           "1D4943"
                                                           "1D4944"
                                                           "1D4932"));

// A healthy ESC/POS printer; `papel` is its answer about the roll.
std::vector<std::pair<QByteArray, QByteArray>> Impressora(const QByteArray& causa = "\x12") {
    return {
        {QByteArray("\x10\x04\x01"), QByteArray("\x16")},
        {QByteArray("\x10\x04\x02"), causa},
        {QByteArray("\x10\x04\x04"), QByteArray("\x12")},
        {QByteArray("\x1DIB"), QByteArray("_Zarazorede\0", 12)},
        {QByteArray("\x1DIA"), QByteArray("_1.00\0", 6)},
        {QByteArray("\x1DIC"), QByteArray("_TM-T20\0", 8)},
        {QByteArray("\x1DID"), QByteArray("_X1\0", 4)},
        {QByteArray("\x1DI2"), QByteArray("\x02")},
    };
}

TEST_F(Bobina, OrderThroughAFilePortMatchesTheGoldenReceipt) {
    const QByteArray golden = LeGolden("test_bobina_pedido.golden");
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray impresso = imprimeNoArquivo(kReceiptOrder);
    EXPECT_EQ(MarcaMomento(impresso, golden, antes, depois), golden);
    EXPECT_TRUE(script.records().isEmpty());
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
    // Open only while it prints; nothing left for the next receipt.
    EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
    EXPECT_TRUE(DM->KvPosPrinter1.Buffer().Vazio());
}

TEST_F(Bobina, OrderThroughATcpPrinterFollowsItsStatusQuestions) {
    const QByteArray golden = LeGolden("test_bobina_pedido.golden");
    ServidorTCP impressora(Impressora());
    ASSERT_TRUE(impressora.Escutando());
    configura({QStringLiteral("PosPrinter|Porta|TCP:127.0.0.1:%1").arg(impressora.Porta())});
    imprime(kReceiptOrder);
    EXPECT_TRUE(caixasDeErro().isEmpty()) << caixasDeErro().join(" / ").toStdString();
    const QByteArray recebido = impressora.EsperarBytes(kPerguntas.size() + golden.size());
    EXPECT_EQ(recebido.left(kPerguntas.size()), kPerguntas);
    EXPECT_EQ(MarcaMomento(recebido.mid(kPerguntas.size()), golden, antes, depois), golden);
    // The connection ends with the receipt.
    EXPECT_TRUE(impressora.EsperarEncerramentos(1));
    EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
}

TEST_F(Bobina, TagTextTypedIntoTheRegisterPrintsAsTyped) {
    const QByteArray golden = LeGolden("test_bobina_tags.golden");
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray impresso = imprimeNoArquivo(kReceiptTagOrder);
    EXPECT_EQ(MarcaMomento(impresso, golden, antes, depois), golden);
    // Nothing of the typed tags reached the printer's settings either.
    EXPECT_EQ(DM->KvPosPrinter1.ConfigLogo.KeyCode1, 32);
    EXPECT_TRUE(script.records().isEmpty());
}

// A customer's name and a note holding printer commands (ESC @ resets the printer, GS V cuts
// the paper, DLE DC4 opens the drawer, BEL beeps): each control byte prints as a blank, the
// note keeps its line break and its tab, and the printer gets only the receipt's own commands.
TEST_F(Bobina, ControlBytesInTheOrderNeverReachThePrinter) {
    auto pedido = abre(QStringLiteral("select * from CADORC where LOJA = '%1' and ID = %2")
                           .arg(kLojaRecibo)
                           .arg(kReceiptOrder),
                       QStringLiteral("CADORC"));
    ASSERT_FALSE(pedido->isEmpty());
    pedido->edit();
    pedido->fieldByName(QStringLiteral("NOME_CLIENTE"))
        .setAsString(QString::fromLatin1("Ana\x1B@\x1DV\x01"
                                         "Costa\x10\x14\x01\x01\x05"));
    pedido->fieldByName(QStringLiteral("OBSERVACAO"))
        .setAsString(QString::fromLatin1("Entregar\x1B@ cedo\r\n\x07Sem\tpressa\x1D"
                                         "V\x7F"));
    pedido->post();
    ASSERT_EQ(DM->DwConexao.applyUpdates(*pedido), QString());

    QByteArray esperado = LeGolden("test_bobina_pedido.golden");
    ASSERT_FALSE(esperado.isEmpty());
    esperado.replace("9000001 Concei\x87\xC6o Ara\xA3jo M\x81ller", "9000001 Ana @ V Costa     ");
    esperado.replace("Entregar ap\xA2s as 18h.\nCliente pede embrulho para presente.",
                     "Entregar @ cedo\n Sem\tpressa V ");
    const QByteArray impresso = imprimeNoArquivo(kReceiptOrder);
    EXPECT_EQ(MarcaMomento(impresso, esperado, antes, depois), esperado);
    // The receipt's own reset and cut, and nothing else of the kind.
    EXPECT_EQ(impresso.count("\x1B@"), 1);
    EXPECT_TRUE(impresso.startsWith("\x1B@"));
    EXPECT_EQ(impresso.count("\x1DV"), 1);
    EXPECT_TRUE(impresso.endsWith(QByteArray("\x1DV\x00\n", 4)));
    EXPECT_FALSE(impresso.contains("\x10\x14"));
    EXPECT_FALSE(impresso.contains('\x07'));
    EXPECT_FALSE(impresso.contains('\x7F'));
    EXPECT_TRUE(caixasDeErro().isEmpty());
}

TEST_F(Bobina, OrderWithoutItemsPrintsTwoRulesAndZeroTotals) {
    const QByteArray golden = LeGolden("test_bobina_vazio.golden");
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(MarcaMomento(imprimeNoArquivo(kReceiptEmptyOrder), golden, antes, depois), golden);
}

TEST_F(Bobina, SettingsAreReadAgainAtEveryReceipt) {
    imprimeNoArquivo(kReceiptOrder);
    // The font and alignment the first receipt left behind do not reach the second, which
    // also takes the column count written in between.
    const QByteArray impresso =
        imprimeNoArquivo(kReceiptOrder, {QStringLiteral("PosPrinter|Colunas|42")});
    const QList<QByteArray> linhas = impresso.split('\n');
    ASSERT_GT(linhas.size(), 21);
    EXPECT_EQ(linhas[0], HexaParaBytes(QStringLiteral("1B401B321B7402")));
    EXPECT_EQ(linhas[4], QByteArray(42, '-'));
    EXPECT_EQ(linhas[12], QByteArray(42, '='));
    EXPECT_EQ(linhas[5].size(), 42);
    // An amount line of 47 characters gives up blanks in front, never digits behind.
    EXPECT_EQ(linhas[15], "    1 x    299,90  - 59,98        = 239,92");
    EXPECT_EQ(linhas[18], "  2,5 x     99,90  - 49,95        = 199,80");
    EXPECT_EQ(linhas[21], "    3 x    429,90 - 257,94      = 1.031,76");
}

TEST_F(Bobina, ServerErrorInTheBatchedOpenShowsTheConnectionErrorAndPrintsNothing) {
    configura({portaArquivo()});
    anotaErro();
    // A store code longer than its column: the database refuses the parameter.
    imprime(kReceiptOrder, QStringLiteral("0123"));
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_TRUE(textos[0].startsWith("Aguarde alguns instantes e tente novamente.\nERRO : "))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains("[FireDAC][Phys][FB]")) << textos[0].toStdString();
    EXPECT_FALSE(QFile::exists(saida()));
    EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
    EXPECT_TRUE(caixasDeErro().isEmpty());
    // The datasets are left closed.
    EXPECT_FALSE(DM->qryPrintCADORC.active());
}

TEST_F(Bobina, UnreachableServerIsTheSameConnectionError) {
    configura({portaArquivo()});
    PortaSemEscuta fechada;
    DM->DwConexao.setPort(fechada.Porta());
    anotaErro();
    imprime(kReceiptOrder);
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_TRUE(textos[0].contains("Socket")) << textos[0].toStdString();
    EXPECT_FALSE(QFile::exists(saida()));
}

TEST_F(Bobina, OrderNotFoundIsToldAndNothingPrints) {
    configura({portaArquivo()});
    imprime(999999);
    ASSERT_EQ(DM->Alerts.windows().size(), 1);
    EXPECT_EQ(DM->Alerts.windows()[0]->caption(), "Atenção!");
    EXPECT_EQ(DM->Alerts.windows()[0]->text(), "Pedido não encontrado.");
    EXPECT_FALSE(QFile::exists(saida()));
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Bobina, PrinterThatCannotBeReachedShowsItsErrorAndStaysInactive) {
    PortaSemEscuta fechada;
    configura({QStringLiteral("PosPrinter|Porta|TCP:127.0.0.1:%1").arg(fechada.Porta())});
    imprime(kReceiptOrder);
    const QStringList erros = caixasDeErro();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QString::number(fechada.Porta()))) << erros[0].toStdString();
    EXPECT_TRUE(script.records(Kind::Dialog).isEmpty()); // not the connection error window
    EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
    EXPECT_TRUE(DM->KvPosPrinter1.Buffer().Vazio());

    // The next receipt, to a printer that answers, prints in full.
    ServidorTCP impressora(Impressora());
    configura({QStringLiteral("PosPrinter|Porta|TCP:127.0.0.1:%1").arg(impressora.Porta())});
    imprime(kReceiptOrder);
    EXPECT_EQ(caixasDeErro().size(), 1);
    EXPECT_TRUE(impressora.EsperarBytes(kPerguntas.size() + 1000).contains("Assinatura"));
}

TEST_F(Bobina, PrinterOutOfPaperRefusesTheReceiptAndIsClosed) {
    // Bit 5 of the off-line cause: the paper ran out.
    ServidorTCP impressora(Impressora("\x32"));
    configura({QStringLiteral("PosPrinter|Porta|TCP:127.0.0.1:%1").arg(impressora.Porta())});
    imprime(kReceiptOrder);
    EXPECT_EQ(caixasDeErro(), QStringList{"Impressora Sem Papel"});
    EXPECT_TRUE(impressora.EsperarEncerramentos(1));
    EXPECT_EQ(impressora.Recebido(), kPerguntas);
    EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
    EXPECT_TRUE(DM->KvPosPrinter1.Buffer().Vazio());
}

TEST_F(Bobina, EveryItemLineAddsUpAsPrinted) {
    // Item amounts as the database may hold them, with more than two decimals.
    struct Caso {
        const char* nome;
        const char* qtde;
        const char* preco;
        const char* desconto;
        const char* liquido;
        QString linha;
    };
    const Caso casos[] = {
        {"a discount of half a cent", "1", "89.9", "4.495", "85.405",
         "         1 x     89,90   - 4,50         = 85,40"},
        {"a price of half a cent", "2", "10.005", "0", "20.01",
         "         2 x     10,01   - 0,00         = 20,02"},
        {"a fractional quantity", "2.5", "10.33", "1.2", "24.625",
         "       2,5 x     10,33   - 1,20         = 24,63"},
        {"amounts that already add up", "3", "429.9", "257.94", "1031.76",
         "         3 x    429,90 - 257,94      = 1.031,76"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto item = abre(QStringLiteral("select cast(%1 as double precision) as QTDE, cast(%2 as "
                                        "numeric(18,4)) as PRECO, cast(%3 as numeric(18,4)) as "
                                        "DESCONTO, cast(%4 as numeric(18,4)) as VALOR_LIQUIDO "
                                        "from rdb$database")
                             .arg(QLatin1String(caso.qtde), QLatin1String(caso.preco),
                                  QLatin1String(caso.desconto), QLatin1String(caso.liquido)));
        EXPECT_EQ(ValoresDoItemNaBobina(*item), caso.linha);
    }
}

// A receipt sent to a print queue whose network printer is off: with nothing but the port in
// the settings file the wait outlasts the backend's first try, so the receipt is an error and
// not a success followed by a lost job; "TimeOutFila" shortens the wait, and a job still queued
// when it ends is given up. Either way nothing is left in the queue to print later.
TEST_F(Bobina, ReceiptOnAQueueWhosePrinterIsOffIsAnErrorAndLeavesNoJob) {
    PortaSemEscuta desligada;
    device_teste::CupsdPrivado cupsd(
        {{QStringLiteral("abortar"), desligada.Porta(), false, QStringLiteral("contimeout=1"),
          QStringLiteral("abort-job")},
         {QStringLiteral("reter"), desligada.Porta(), false, QStringLiteral("contimeout=1"),
          QStringLiteral("retry-job")}});
    ASSERT_EQ(cupsd.Iniciar(), QString());
    ASSERT_TRUE(device_teste::UsarServidorCups(cupsd.Socket()));
    struct Caso {
        const char* fila;
        QStringList chaves;
        const char* motivo;
    };
    const Caso casos[] = {
        {"abortar", {}, ": trabalho abortado"},
        {"reter", {QStringLiteral("PosPrinter|TimeOutFila|1")}, ": tempo esgotado"},
    };
    int mostrados = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.fila);
        configura(QStringList{QStringLiteral("PosPrinter|Porta|RAW:") + QLatin1String(caso.fila)} +
                  caso.chaves);
        imprime(kReceiptOrder);
        const QStringList erros = caixasDeErro();
        ASSERT_EQ(erros.size(), ++mostrados);
        EXPECT_TRUE(erros.last().startsWith(
            QStringLiteral("Impressora %1 não imprimiu o trabalho ").arg(QLatin1String(caso.fila))))
            << erros.last().toStdString();
        EXPECT_TRUE(erros.last().contains(QLatin1String(caso.motivo)))
            << erros.last().toStdString();
        EXPECT_TRUE(device_teste::EsperarFilaSemTrabalhosAtivos(caso.fila));
        EXPECT_FALSE(DM->KvPosPrinter1.Ativo());
    }
    device_teste::UsarServidorCups(QString());
}

TEST_F(Bobina, NobodyLoggedInPrintsNoOperator) {
    DM->qryLogin.close();
    const QList<QByteArray> linhas = imprimeNoArquivo(kReceiptOrder).split('\n');
    EXPECT_TRUE(linhas.contains("Operador  : "));
}

} // namespace
