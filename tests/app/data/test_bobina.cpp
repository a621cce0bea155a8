// Whole orders printed on the receipt printer from the demo database, through a file port
// and through a loopback TCP printer, compared with hand-checked golden receipts; and what the
// user sees when the data, the order or the printer fails.
#include "test_bobina_apoio.h"

#include "tests/posprinter/test_qtprint.h"

#include "app/reports/u_ValoresPedido.h"
#include "posprinter/util/kvutil_codepage.h"
#include "server/demo/demo_data.h"

#include <QRegularExpression>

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
    // Written straight into the database: the program itself never writes these columns.
    servidor->executeDirect(
        QStringLiteral(
            "update CADORC set NOME_CLIENTE = 'Ana' || ascii_char(27) || '@' || ascii_char(29) "
            "|| 'V' || ascii_char(1) || 'Costa' || ascii_char(16) || ascii_char(20) || "
            "ascii_char(1) || ascii_char(1) || ascii_char(5), OBSERVACAO = 'Entregar' || "
            "ascii_char(27) || '@ cedo' || ascii_char(13) || ascii_char(10) || ascii_char(7) || "
            "'Sem' || ascii_char(9) || 'pressa' || ascii_char(29) || 'V' || ascii_char(127) "
            "where LOJA = '%1' and ID = %2")
            .arg(kLojaRecibo)
            .arg(kReceiptOrder));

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
    ASSERT_GT(linhas.size(), 23);
    EXPECT_EQ(linhas[0], HexaParaBytes(QStringLiteral("1B401B321B7402")));
    // The store's 44 characters and the customer's 43 wrapped to the 42 columns.
    EXPECT_EQ(linhas[3], "CAMPINAS/SP CEP:13015001");
    EXPECT_EQ(linhas[4], "TELEFONE:1932334500");
    EXPECT_EQ(linhas[5], QByteArray(42, '-'));
    EXPECT_EQ(linhas[6].size(), 42);
    // In bold each: ESC ! 8 ... ESC ! 0.
    EXPECT_EQ(linhas[11], QByteArrayLiteral("\x1B!\x08"
                                            "Rua Bar\xC6o do Rio Branco, 230 Jardim\x1B!\x00"));
    EXPECT_EQ(linhas[12], QByteArrayLiteral("\x1B!\x08"
                                            "Am\x82rica\x1B!\x00"));
    EXPECT_EQ(linhas[14], QByteArray(42, '='));
    // The amount lines laid out for 42 columns.
    EXPECT_EQ(linhas[17], "     1 x    299,90  - 59,98       = 239,92");
    EXPECT_EQ(linhas[20], "   2,5 x     99,90  - 49,95       = 199,80");
    EXPECT_EQ(linhas[23], "     3 x    429,90 - 257,94     = 1.031,76");
}

// The columns a printed line takes: escape sequences take none (ESC ! n, ESC a n, ESC @,
// ESC 2, ESC t n), and characters after ESC ! with the double-width bit take two.
int ColunasImpressas(const QByteArray& linha) {
    int colunas = 0;
    bool dupla = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] != '\x1B') {
            colunas += dupla ? 2 : 1;
            continue;
        }
        const char comando = i + 1 < linha.size() ? linha[i + 1] : 0;
        if (comando == '!')
            dupla = i + 2 < linha.size() && (linha[i + 2] & 0x20);
        i += (comando == '!' || comando == 'a' || comando == 't') ? 2 : 1;
    }
    return colunas;
}

// Where the decimal commas of the amounts (two decimals ending a column) stand.
QList<qsizetype> VirgulasDosValores(const QByteArray& linha) {
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i + 2 < linha.size(); ++i) {
        if (linha[i] == ',' && std::isdigit(uchar(linha[i + 1])) &&
            std::isdigit(uchar(linha[i + 2])) && (i + 3 == linha.size() || linha[i + 3] == ' '))
            posicoes << i;
    }
    return posicoes;
}

// The receipt of an order whose amounts reach 1.031,76 and 1.471,48 on the printers' usual
// widths: no line of the items and totals is wider than the printer, and the items' quantity,
// price, discount and net columns end at the same place on every item.
TEST_F(Bobina, ItemAndTotalLinesFitThePrintersColumnsAndLineUp) {
    for (int colunas : {32, 42, 48}) {
        SCOPED_TRACE(colunas);
        const QList<QByteArray> linhas =
            imprimeNoArquivo(kReceiptOrder, {QStringLiteral("PosPrinter|Colunas|%1").arg(colunas)})
                .split('\n');
        const qsizetype inicio = linhas.indexOf(QByteArray(colunas, '='));
        const qsizetype fim = linhas.indexOf(QByteArray("\x1B"
                                                        "a\x00",
                                                        3));
        ASSERT_GT(inicio, 0);
        ASSERT_GT(fim, inicio);
        // The items' descriptions are free text the printer wraps; their amounts and the
        // totals after the second rule are laid out for the columns.
        const qsizetype totais = linhas.indexOf(QByteArray(colunas, '='), inicio + 1);
        ASSERT_GT(totais, inicio);
        QList<QByteArray> valores;
        for (qsizetype i = inicio; i < fim; ++i) {
            if (linhas[i].contains(" x "))
                valores << linhas[i];
            if (linhas[i].contains(" x ") || i > totais) {
                EXPECT_LE(ColunasImpressas(linhas[i]), colunas) << linhas[i].toStdString();
            }
        }
        ASSERT_EQ(valores.size(), 3);
        for (const QByteArray& linha : valores) {
            EXPECT_EQ(linha.size(), colunas) << linha.toStdString();
            EXPECT_EQ(linha.indexOf(" x "), valores[0].indexOf(" x ")) << linha.toStdString();
            EXPECT_EQ(VirgulasDosValores(linha), VirgulasDosValores(valores[0]))
                << linha.toStdString();
        }
        // The amount to pay in double width, on a line of its own where the label leaves no
        // room for it.
        EXPECT_TRUE(std::any_of(linhas.begin() + inicio, linhas.begin() + fim,
                                [](const QByteArray& l) { return l.contains("1.471,48"); }));
    }
}

// A printed line as the reader sees it: its text, without the escape sequences the receipt
// sends (ESC ! n, ESC a n, ESC t n, ESC @, ESC 2), read from code page 850.
QString TextoImpresso(const QByteArray& linha) {
    QByteArray texto;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] != '\x1B') {
            texto += linha[i];
            continue;
        }
        const char comando = i + 1 < linha.size() ? linha[i + 1] : 0;
        i += (comando == '!' || comando == 'a' || comando == 't') ? 2 : 1;
    }
    return PaginaCodigoParaTexto(texto, 850);
}

// The free text of the receipt (the store's name and address, the customer's, the items'
// descriptions and variations, the seller, the note) on the printers' usual widths, with
// nothing else in the settings file but the port and the columns: every line fits the paper
// and every word of those texts prints whole on one line.
TEST_F(Bobina, FreeTextIsWrappedAtWordBreaksToThePrintersColumns) {
    for (int colunas : {32, 42, 48}) {
        SCOPED_TRACE(colunas);
        const QList<QByteArray> linhas =
            imprimeNoArquivo(kReceiptOrder, {QStringLiteral("PosPrinter|Colunas|%1").arg(colunas)})
                .split('\n');
        QStringList impressas;
        for (const QByteArray& linha : linhas) {
            EXPECT_LE(ColunasImpressas(linha), colunas) << TextoImpresso(linha).toStdString();
            impressas << TextoImpresso(linha);
        }
        QStringList textos;
        const auto junta = [&textos](RemoteDataSet& ds, QStringList campos) {
            for (ds.first(); !ds.eof(); ds.next())
                for (const QString& campo : campos)
                    textos << ds.fieldByName(campo).asString();
        };
        junta(DM->qryPrintCADLOJ, {"RSOCIAL", "ENDERES", "BAIRRO", "CIDADE"});
        junta(DM->qryPrintCADORC,
              {"NOME_CLIENTE", "ENDERES", "BAIRRO", "CIDADE", "VENDEDORA", "OBSERVACAO"});
        junta(DM->qryPrintCADIORC, {"DESCRICAO_PRODUTO", "VARIACAO"});
        // Control characters print as blanks (ControlBytesInTheOrderNeverReachThePrinter).
        int palavras = 0;
        for (const QString& texto : textos) {
            for (const QString& palavra :
                 texto.split(QRegularExpression(QStringLiteral("[\\s\\x00-\\x1F\\x7F-\\x9F]+")),
                             Qt::SkipEmptyParts)) {
                ++palavras;
                EXPECT_TRUE(std::any_of(impressas.begin(), impressas.end(),
                                        [&](const QString& l) { return l.contains(palavra); }))
                    << "broken or missing: " << palavra.toStdString();
            }
        }
        EXPECT_GT(palavras, 30);
    }
}

// An order whose stored items lack their product, colour or grid row: every item prints, with
// what its own row holds and the mark where the missing row's text would be, and the item
// nets add up to the amount to pay the order stores.
TEST_F(Bobina, EveryStoredItemPrintsAndTheNetsAddUpToTheAmountToPay) {
    configura({portaArquivo()});
    imprime(kItemEdgeOrder, QStringLiteral("01"));
    const QList<QByteArray> bytes = device_teste::LerArquivo(saida()).split('\n');
    QStringList linhas;
    for (const QByteArray& linha : bytes)
        linhas << TextoImpresso(linha);
    const qsizetype inicio = linhas.indexOf(QString(48, u'='));
    const qsizetype fim = linhas.indexOf(QString(48, u'='), inicio + 1);
    ASSERT_GT(inicio, 0);
    ASSERT_GT(fim, inicio);
    const QStringList itens = linhas.mid(inicio + 1, fim - inicio - 1);
    ASSERT_EQ(itens.size(), 18) << itens.join(u'\n').toStdString();
    // Each item's first two lines: a product that is gone leaves its supplier code marked
    // (and its size unknown), a colour its name, a grid its size; the items at grid positions
    // their grid has no size for print an empty size, as always.
    const QString descricao = QStringLiteral("CAM-BAS-ALG CAMISETA BÁSICA ALGODÃO");
    const QStringList esperadas = {
        QStringLiteral("1 ") + descricao,
        QStringLiteral("0101 PRETO PP"),
        QStringLiteral("2 ") + descricao,
        QStringLiteral("0101 BRANCO "),
        QStringLiteral("3 ") + descricao,
        QStringLiteral("0101 AZUL MARINHO "),
        QStringLiteral("4 sem cadastro PRODUTO EXCLUÍDO"),
        QStringLiteral("9999 PRETO "),
        QStringLiteral("5 CAM-BAS-ALG COR EXCLUÍDA"),
        QStringLiteral("0101 sem cadastro PP"),
        QStringLiteral("6 AVU-SEM-GRA PEÇA AVULSA SEM GRADE"),
        QStringLiteral("9901 PRETO sem grade"),
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(itens[i * 3], esperadas[i * 2]);
        EXPECT_EQ(itens[i * 3 + 1], esperadas[i * 2 + 1]);
    }
    // The nets, on every third line, add up to the stored amount to pay.
    qint64 liquidos = 0;
    for (int i = 2; i < itens.size(); i += 3) {
        QString liquido = itens[i].section(QStringLiteral("= "), 1).trimmed();
        ASSERT_FALSE(liquido.isEmpty()) << itens[i].toStdString();
        liquidos += liquido.remove(u'.').remove(u',').toLongLong();
    }
    EXPECT_EQ(liquidos, 26955);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total R$ 299,50")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Desconto R$ -29,95")));
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("TOTAL A PAGAR :")) &&
               l.endsWith(QStringLiteral("269,55"));
    }));
    EXPECT_TRUE(caixasDeErro().isEmpty());
}

// An order whose customer and salesperson rows are gone prints all the same: the name the
// order stored, marked, and the mark for the salesperson.
TEST_F(Bobina, AnOrderWhoseCustomerIsGoneStillPrintsMarked) {
    configura({portaArquivo()});
    servidor->executeDirect(QStringLiteral("update CADORC set VEND = '999' where LOJA = '01' and "
                                           "ID = %1")
                                .arg(kOrphanOrder));
    imprime(kOrphanOrder, QStringLiteral("01"));
    QStringList linhas;
    for (const QByteArray& linha : device_teste::LerArquivo(saida()).split('\n'))
        linhas << TextoImpresso(linha);
    EXPECT_TRUE(linhas.contains(QStringLiteral("9999999 CLIENTE REMOVIDO (sem cadastro)")))
        << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Vendedor : sem cadastro")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Assinatura")));
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
    EXPECT_TRUE(caixasDeErro().isEmpty());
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

// The items' amount lines: each adds up (quantity x price - discount = net), the nets add up to
// the order's stored amount to pay, and the columns line up and fit the printer.
TEST(ValoresDosItensNaBobina, LinesAddUpToTheStoredAmountsAndFitThePrinter) {
    struct Item {
        const char* qtdeTexto;
        double qtde;
        double preco;
        double desconto; // the item's share, as the print query gives it
    };
    struct Caso {
        const char* nome;
        QList<Item> itens;
        double valor;
        double desconto;
        int colunas;
        QStringList linhas;
    };
    const QList<Item> pedido561 = {{"1", 1, 119.90, 5.995}, {"1", 1, 89.90, 4.495}};
    const Caso casos[] = {
        {"5% off two items, whose shares are half a cent each (stored 10,50 and 199,30)",
         pedido561,
         199.30,
         10.50,
         48,
         {"<ad>         1 x    119,90   - 6,00        = 113,90</ad>",
          "<ad>         1 x     89,90   - 4,50         = 85,40</ad>"}},
        {"the same order on 42 columns",
         pedido561,
         199.30,
         10.50,
         42,
         {"<ad>     1 x    119,90   - 6,00       = 113,90</ad>",
          "<ad>     1 x     89,90   - 4,50        = 85,40</ad>"}},
        {"the same order on 32 columns",
         pedido561,
         199.30,
         10.50,
         32,
         {"<ad>  1 x   119,90  - 6,00  = 113,90</ad>",
          "<ad>  1 x    89,90  - 4,50   = 85,40</ad>"}},
        {"amounts too wide for one line of 32 columns: the net on a line of its own",
         {{"3", 3, 4115.23, 1234.569}},
         11111.12,
         1234.57,
         32,
         {"<ad>  3 x 4.115,23 - 1.234,57</ad>\n<ad>= 11.111,12</ad>"}},
        {"the same amounts on 48 columns: the quantity column gives way",
         {{"3", 3, 4115.23, 1234.569}},
         11111.12,
         1234.57,
         48,
         {"<ad>        3 x  4.115,23 - 1.234,57     = 11.111,12</ad>"}},
        {"a price of half a cent: the stored total is what the line comes to",
         {{"2", 2, 10.005, 0}},
         20.01,
         0,
         48,
         {"<ad>         2 x     10,01   - 0,01         = 20,01</ad>"}},
        {"a fractional quantity",
         {{"2,5", 2.5, 10.33, 1.2}},
         24.63,
         1.20,
         48,
         {"<ad>       2,5 x     10,33   - 1,20         = 24,63</ad>"}},
        {"a discount in money, no percentage: shared by the items' amounts",
         {{"1", 1, 30, 0}, {"1", 1, 70, 0}},
         90,
         10,
         48,
         {"<ad>         1 x     30,00   - 3,00         = 27,00</ad>",
          "<ad>         1 x     70,00   - 7,00         = 63,00</ad>"}},
        {"an order whose stored amounts count items the print leaves out: the item keeps its share",
         {{"1", 1, 59.90, 5.99}},
         269.55,
         29.95,
         48,
         {"<ad>         1 x     59,90   - 5,99         = 53,91</ad>"}},
        {"a cent left over goes to the first of equal shares",
         {{"1", 1, 10, 0}, {"1", 1, 10, 0}, {"1", 1, 10, 0}},
         29.90,
         0.10,
         48,
         {"<ad>         1 x     10,00   - 0,04          = 9,96</ad>",
          "<ad>         1 x     10,00   - 0,03          = 9,97</ad>",
          "<ad>         1 x     10,00   - 0,03          = 9,97</ad>"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QList<ItemDoPedido> itens;
        QStringList quantidades;
        for (const Item& item : caso.itens) {
            itens.append({item.qtde, item.preco, item.desconto});
            quantidades << QString::fromLatin1(item.qtdeTexto);
        }
        const ValoresPedido valores = CalculaValoresPedido(itens, caso.valor, caso.desconto);
        EXPECT_EQ(LinhasValoresDosItensNaBobina(valores, quantidades, caso.colunas), caso.linhas);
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
