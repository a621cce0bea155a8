// The A4 order report "relORC" and the CRM listing "relCRM" rendered to PDF by the report
// engine from the demo database and read back with poppler: every label and field in its
// band, the totals under their masks, the pages and their footers, the groups and counts, and
// the ways a print ends (cancelled, failed, previewed, no connection).
#include "tests/app/test_relatorios_apoio.h"

#include "platform/report/rppage.h"
#include "platform/report/rpreport.h"

#include "app/main/u_Programa.h"
#include "app/reports/u_ValoresPedido.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpprinter.h"
#include "tests/posprinter/device_pares.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

namespace {

// The region of "relORC" starts 0.12 inch from the top; its bands, in inches from there.
constexpr double kTopo = 0.12;
constexpr double kLoja = 0.5937, kCliente = 0.7974, kPedido = 0.4406, kItem = 0.1337;

// Money as a Brazilian reader writes it, for expectations computed here.
QString Brasil(double valor, int casas) {
    QString texto = QString::number(std::abs(valor), 'f', casas);
    QString inteiro = texto.section(QLatin1Char('.'), 0, 0);
    const QString fracao = texto.section(QLatin1Char('.'), 1);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (valor < 0 ? QStringLiteral("-") : QString()) + inteiro +
           (casas ? QLatin1Char(',') + fracao : QString());
}

class Relatorios : public RelatorioTest {
protected:
    // Prints the order to a PDF file and reads it back.
    QList<LinhaPdf> imprimePedido(int id, const QString& nome,
                                  const QString& loja = QStringLiteral("01")) {
        const QString pdf = respondeSaidaPdf(nome);
        DM->ImprimePedidoA4(loja, id);
        EXPECT_EQ(script.records(Kind::Dialog).size(), ++dialogos) << "only the output options";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        arquivo = pdf;
        return LinhasPdf(pdf);
    }

    // The one line holding the text, which must lie between the two depths (inches from the
    // page's top).
    static LinhaPdf naFaixa(const QList<LinhaPdf>& linhas, const QString& texto, double de,
                            double ate, int pagina = 1) {
        for (const LinhaPdf& l : linhas) {
            if (l.pagina == pagina && l.texto.contains(texto)) {
                EXPECT_GE(l.topo, inchToPx(de) - 1) << texto.toStdString();
                EXPECT_LE(l.topo, inchToPx(ate)) << texto.toStdString();
                return l;
            }
        }
        ADD_FAILURE() << "not printed: " << texto.toStdString();
        return {};
    }

    QString campo(RemoteDataSet& ds, const char* nome) {
        return ds.fieldByName(QString::fromLatin1(nome)).asString();
    }

    int dialogos = 0;
    QString arquivo;
};

TEST_F(Relatorios, OrderPrintsEveryLabelAndFieldInItsBandWithTheTotalsUnderTheirMasks) {
    const QList<LinhaPdf> linhas = imprimePedido(kItemEdgeOrder, QStringLiteral("pedido.pdf"));
    ASSERT_EQ(pdfPageCount(arquivo), 1);
    RemoteDataSet& loja = DM->qryPrintCADLOJ;
    RemoteDataSet& pedido = DM->qryPrintCADORC;
    const double b4 = kTopo, b3 = b4 + kLoja, b1 = b3 + kCliente, itens = b1 + kPedido;

    // The store block.
    const LinhaPdf razao = naFaixa(linhas, campo(loja, "RSOCIAL"), b4, b3);
    EXPECT_TRUE(razao.texto.endsWith(QStringLiteral("CNPJ : ") + campo(loja, "CGC")))
        << razao.texto.toStdString();
    naFaixa(linhas,
            campo(loja, "ENDERES") + QStringLiteral(", ") + campo(loja, "NUMRES") +
                QStringLiteral(" Bairro : ") + campo(loja, "BAIRRO") + QStringLiteral(" - ") +
                campo(loja, "CIDADE") + QLatin1Char('/') + campo(loja, "UF"),
            b4, b3);
    const LinhaPdf fone = naFaixa(linhas, QStringLiteral("FONE : ") + campo(loja, "FONE1"), b4, b3);
    EXPECT_TRUE(fone.texto.contains(QStringLiteral("Emitido em :") +
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << fone.texto.toStdString();

    // The customer block, four lines under its rule.
    const auto valor = [&](const char* nome) {
        const QString v = campo(pedido, nome);
        return v.isEmpty() ? QString() : QLatin1Char(' ') + v;
    };
    const LinhaPdf cliente = naFaixa(linhas, QStringLiteral("Cliente :") + valor("NOME"), b3, b1);
    EXPECT_TRUE(cliente.texto.endsWith(QStringLiteral("CEP.:") + valor("CEP")));
    naFaixa(linhas, QStringLiteral("Endereço :") + valor("ENDERES"), b3, b1);
    naFaixa(linhas, QStringLiteral("E-mail :") + valor("E_MAIL"), b3, b1);
    naFaixa(linhas,
            QStringLiteral("Bairro :") + valor("BAIRRO") + QStringLiteral(" Cidade :") +
                valor("CIDADE") + QStringLiteral(" UF :") + valor("UF"),
            b3, b1);
    naFaixa(linhas,
            QStringLiteral("CPF :") + valor("CPF") + QStringLiteral(" CNPJ :") + valor("CGC") +
                QStringLiteral(" Fones : ") + campo(pedido, "FONE1") + QStringLiteral(" |") +
                valor("FONE2"),
            b3, b1);

    // The order line and the item headings.
    naFaixa(linhas,
            QStringLiteral("NOTA : %1 DATA : %2 VENDEDOR : %3")
                .arg(kItemEdgeOrder)
                .arg(pedido.fieldByName("DATA").asDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                     campo(pedido, "VENDEDORA")),
            b1, itens);
    naFaixa(linhas,
            QStringLiteral("SEQ V/T CODIGO FORNECEDOR DESCRIÇÃO VARIAÇÃO TAMANHO QTE PÇO VENDA "
                           "VL LIQUIDO"),
            b1, itens);

    // Every item the order stores, one line each in item order: the price and the item's net
    // amount after its 10 % (the last column adds up to the order's total), money with two
    // decimals; a product, colour or grid row that is gone leaves the mark where its text
    // would be (the size of an item whose product is gone stays empty).
    RemoteDataSet& item = DM->qryPrintCADIORC;
    ASSERT_EQ(item.recordCount(), 6);
    const struct {
        const char* marca; // what the line shows in place of a missing row's text
        const char* valores;
    } esperados[] = {
        {nullptr, " 1 59,90 53,91"},
        {nullptr, " 1 59,90 53,91"},
        {nullptr, " 1 59,90 53,91"},
        {" sem cadastro PRODUTO", " 1 10,00 9,00"},
        {" sem cadastro PP", " 1 59,90 53,91"},
        {" sem grade", " 1 49,90 44,91"},
    };
    int n = 0;
    qint64 liquidos = 0;
    for (item.first(); !item.eof(); item.next(), ++n) {
        SCOPED_TRACE(n + 1);
        QString esperado =
            QStringLiteral("%1 V %2 %3 %4 %5 %6")
                .arg(campo(item, "NUM_ITEM"), campo(item, "COD"), campo(item, "CODCOM"),
                     campo(item, "DESCRICAO_PRODUTO"), campo(item, "COR"), campo(item, "VARIACAO"));
        if (!campo(item, "TAM").isEmpty())
            esperado += QLatin1Char(' ') + campo(item, "TAM");
        esperado += QLatin1String(esperados[n].valores);
        const LinhaPdf linha =
            naFaixa(linhas, esperado, itens + n * kItem, itens + (n + 1) * kItem);
        if (esperados[n].marca) {
            EXPECT_TRUE(linha.texto.contains(QLatin1String(esperados[n].marca)))
                << linha.texto.toStdString();
        }
        liquidos += linha.texto.section(u' ', -1).remove(u',').toLongLong();
    }
    EXPECT_EQ(liquidos, 26955) << "the printed nets add up to the order's total";

    // The totals after the last item: the amounts the order stores (six items of 299,50 at
    // 10 % off), as the receipt prints them.
    const double totais = itens + 6 * kItem;
    naFaixa(linhas, QStringLiteral("Qte Total : 6,000"), totais, totais + 0.3);
    naFaixa(linhas, QStringLiteral("Total Bruto 299,50"), totais, totais + 0.4);
    naFaixa(linhas, QStringLiteral("Desconto % 10"), totais, totais + 0.6);
    naFaixa(linhas, QStringLiteral("Valor 29,95"), totais, totais + 0.7);
    naFaixa(linhas, QStringLiteral("TOTAL DO PEDIDO 269,55"), totais, totais + 0.95);
    naFaixa(linhas, QStringLiteral("Recebemos as mercadorias constantes neste pedido"), totais,
            totais + 0.5);
    naFaixa(linhas, QStringLiteral("Nome Legivel.:____"), totais, totais + 1);

    // The footer below the region.
    naFaixa(linhas, QStringLiteral("Tolbrin Vaduvuzu Sistemas - Página 1/1 - Impresso por : ADMIN"),
            11.3, 11.5);
}

// An order as the demo's 05/561: 119,90 and 89,90 at 5 % off, whose shares are half a cent
// each, storing a discount of 10,50 and a total of 199,30. The report prints those stored
// amounts, and item nets that add up to them, as the receipt does.
TEST_F(Relatorios, OrderPrintsItsStoredAmountsAndItemNetsThatAddUpToThem) {
    constexpr int kPedido = 990561;
    servidor->executeDirect(
        QStringLiteral(
            "execute block as begin "
            "insert into cadorc (loja, id, data, cliente, nome_cliente, vend, desconto, pecv, "
            "pect, valor, operador, perdesc, status, id_orc, id_prevenda, gerar_log_pafecf) "
            "select loja, %1, data, cliente, nome_cliente, vend, 10.50, 2, 0, 199.30, operador, "
            "5, status, %1, 0, gerar_log_pafecf from cadorc where loja = '01' and id = %2; "
            "insert into cadiorc (loja, codigo_orcamento, codi, venda_troca, cod, cor, preco, "
            "custo, qtde, pos_grade, num_item, descricao_produto, valor_total) select loja, %1, "
            "codi, venda_troca, cod, cor, iif(num_item = 1, 119.90, 89.90), custo, 1, pos_grade, "
            "num_item, descricao_produto, iif(num_item = 1, 119.90, 89.90) from cadiorc where "
            "loja = '01' and codigo_orcamento = %2 and num_item in (1, 2); end")
            .arg(kPedido)
            .arg(kItemEdgeOrder));
    const QList<LinhaPdf> linhas = imprimePedido(kPedido, QStringLiteral("pedido561.pdf"));
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral(" 1 119,90 113,90")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral(" 1 89,90 85,40")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Total Bruto 209,80")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Valor 10,50")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("TOTAL DO PEDIDO 199,30")).size(), 1);
}

// The demo as shipped (3,000 orders), for the prints of many real orders.
class RelatoriosDemoCompleta : public Relatorios {
protected:
    static void SetUpTestSuite() {
        ServerOptions opcoes;
        opcoes.orders = 3000;
        servidor = new TestServer(opcoes);
    }
};

// The money after a label on a printed line, in cents ("TOTAL DO PEDIDO 1.234,56").
qint64 CentavosApos(const QList<LinhaPdf>& linhas, const QString& rotulo) {
    const QList<LinhaPdf> achadas = LinhasCom(linhas, rotulo + u' ');
    if (achadas.size() != 1)
        return -1;
    const QString texto = achadas[0].texto;
    QString valor = texto.mid(texto.indexOf(rotulo) + rotulo.size() + 1).section(u' ', 0, 0);
    return valor.remove(u'.').remove(u',').toLongLong();
}

// Discounted orders of the full demo, the first seven of each status and the one whose items
// lack their product, colour or grid, printed on A4 and read back: each item line's net,
// summed, is the printed "TOTAL DO PEDIDO", which is the amount the order stores, and the
// printed gross and discount are its stored ones.
TEST_F(RelatoriosDemoCompleta, EveryDiscountedOrderPrintsItemNetsThatAddUpToItsStoredTotal) {
    auto pedidos = abre(
        QStringLiteral("select o.loja, o.id, o.valor, o.desconto, o.kv_status from cadorc o where "
                       "o.desconto > 0 and o.kv_status is not null order by o.kv_status, "
                       "o.loja, o.id"));
    QMap<int, int> porStatus;
    QSet<QString> impressos;
    for (pedidos->first(); !pedidos->eof(); pedidos->next()) {
        const QString loja = pedidos->field(0).asString();
        const int id = pedidos->field(1).asInteger();
        const int status = pedidos->field(4).asInteger();
        const bool semCadastros = loja == QStringLiteral("01") && id == kItemEdgeOrder;
        if (porStatus[status] == 7 && !semCadastros)
            continue;
        ++porStatus[status];
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(loja).arg(id).toStdString());
        impressos.insert(QStringLiteral("%1/%2").arg(loja).arg(id));
        const qint64 valor = std::llround(pedidos->field(2).asFloat() * 100);
        const qint64 desconto = std::llround(pedidos->field(3).asFloat() * 100);
        const QList<LinhaPdf> linhas =
            imprimePedido(id, QStringLiteral("demo_%1_%2.pdf").arg(loja).arg(id), loja);
        // The item lines, on however many pages: item number and sale or exchange first.
        static const QRegularExpression linhaItem(QStringLiteral("^\\d+ [VT] "));
        qint64 liquidos = 0;
        int itens = 0;
        for (const LinhaPdf& linha : linhas) {
            if (!linhaItem.match(linha.texto).hasMatch())
                continue;
            ++itens;
            QString liquido = linha.texto.section(u' ', -1);
            liquidos += liquido.remove(u'.').remove(u',').toLongLong();
        }
        EXPECT_EQ(itens, DM->qryPrintCADIORC.recordCount());
        EXPECT_GT(itens, 0);
        EXPECT_EQ(CentavosApos(linhas, QStringLiteral("TOTAL DO PEDIDO")), valor);
        EXPECT_EQ(liquidos, valor);
        EXPECT_EQ(CentavosApos(linhas, QStringLiteral("Total Bruto")), valor + desconto);
        EXPECT_EQ(CentavosApos(linhas, QStringLiteral("Valor")), desconto);
    }
    EXPECT_EQ(porStatus.size(), 6);
    EXPECT_TRUE(impressos.contains(QStringLiteral("01/%1").arg(kItemEdgeOrder)));
    EXPECT_GE(impressos.size(), 42);
}

TEST_F(Relatorios, NoTextOfTheOrderIsCutByItsBox) {
    // The screen draws text a little wider than the layout measures it, so a text clipped to
    // its box loses its last letters in the preview although the PDF shows it whole.
    imprimePedido(kItemEdgeOrder, QStringLiteral("inteiro.pdf"));
    const Report* relatorio = DM->RvProject().Relatorio(QStringLiteral("relORC"));
    ASSERT_NE(relatorio, nullptr);
    ASSERT_FALSE(relatorio->pages().isEmpty());
    for (const PageItem& item : relatorio->pages().first().items)
        EXPECT_FALSE(item.kind == PageItem::Kind::Text && item.clip) << item.text.toStdString();
}

TEST_F(Relatorios, OrderWithoutItemsPrintsItsBlocksAndZeroTotals) {
    const QList<LinhaPdf> linhas = imprimePedido(kNoItemsOrder, QStringLiteral("vazio.pdf"));
    ASSERT_EQ(pdfPageCount(arquivo), 1);
    const double itens = kTopo + kLoja + kCliente + kPedido;
    naFaixa(linhas, QStringLiteral("Cliente :"), kTopo + kLoja, itens);
    naFaixa(linhas, QStringLiteral("NOTA : %1").arg(kNoItemsOrder), itens - kPedido, itens);
    const LinhaPdf titulos = naFaixa(linhas, QStringLiteral("SEQ V/T CODIGO"), 0, itens);
    // No item line: the totals follow the headings.
    const LinhaPdf quantidade =
        naFaixa(linhas, QStringLiteral("Qte Total : 0,000"), itens, itens + 0.3);
    for (const LinhaPdf& l : linhas)
        EXPECT_FALSE(l.topo > titulos.topo + 3 && l.topo < quantidade.topo - 3)
            << l.texto.toStdString();
    for (const char* total :
         {"Total Bruto 0,00", "Desconto % 0", "Valor 0,00", "TOTAL DO PEDIDO 0,00"})
        naFaixa(linhas, QString::fromUtf8(total), itens, itens + 1);
}

// An order whose customer and salesperson rows are gone prints all the same: the name the
// order stored, marked, the salesperson's mark, and its items and totals.
TEST_F(Relatorios, AnOrderWhoseCustomerIsGonePrintsMarked) {
    servidor->executeDirect(
        QStringLiteral("update CADORC set VEND = '999' where LOJA = '01' and ID = %1")
            .arg(kOrphanOrder));
    const QList<LinhaPdf> linhas = imprimePedido(kOrphanOrder, QStringLiteral("orfao.pdf"));
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Cliente : CLIENTE REMOVIDO (sem cadastro)")).size(),
              1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("VENDEDOR : sem cadastro")).size(), 1);
    const qint64 total =
        std::llround(abre(QStringLiteral("select valor from cadorc where loja = '01' and id = %1")
                              .arg(kOrphanOrder))
                         ->field(0)
                         .asFloat() *
                     100);
    EXPECT_EQ(
        LinhasCom(linhas, QStringLiteral("TOTAL DO PEDIDO ") + Brasil(total / 100.0, 2)).size(), 1);
    EXPECT_GT(DM->qryPrintCADIORC.recordCount(), 0);
}

TEST_F(Relatorios, ManyItemsRunOverPagesEachFooterCountingTheJobsPages) {
    const QList<LinhaPdf> linhas = imprimePedido(kManyItemsOrder, QStringLiteral("longo.pdf"));
    const int paginas = pdfPageCount(arquivo);
    // 70 items fit under the blocks of the first page, 83 on a page of their own.
    EXPECT_EQ(paginas, 3);
    for (int p = 1; p <= paginas; ++p)
        naFaixa(linhas, QStringLiteral("Página %1/%2 - Impresso por : ADMIN").arg(p).arg(paginas),
                11.3, 11.5, p);

    // Every item once, in order, none past the region.
    static const QRegularExpression linhaItem(QStringLiteral("^(\\d+) V \\d{4} "));
    QList<int> sequencia;
    for (const LinhaPdf& l : linhas) {
        const QRegularExpressionMatch m = linhaItem.match(l.texto);
        if (!m.hasMatch())
            continue;
        sequencia.append(m.captured(1).toInt());
        EXPECT_LE(l.topo, inchToPx(kTopo + 11.1936)) << l.texto.toStdString();
    }
    ASSERT_EQ(sequencia.size(), kManyItemsCount);
    for (int i = 0; i < kManyItemsCount; ++i)
        EXPECT_EQ(sequencia[i], i + 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("SEQ V/T")).size(), 1); // headings once

    // The totals on the last page, with thousands grouped.
    auto soma = abre(
        QStringLiteral(
            "select sum(i.qtde), sum(i.valor_total), sum(i.valor_total / 100 * o.perdesc) from "
            "cadiorc i join cadorc o on o.loja = i.loja and o.id = i.codigo_orcamento where "
            "i.loja = '01' and i.codigo_orcamento = %1")
            .arg(kManyItemsOrder));
    const double bruto = soma->field(1).asFloat(), desconto = soma->field(2).asFloat();
    ASSERT_GT(bruto, 1000);
    const QList<LinhaPdf> ultima = [&] {
        QList<LinhaPdf> l;
        for (const LinhaPdf& x : linhas)
            if (x.pagina == paginas)
                l.append(x);
        return l;
    }();
    EXPECT_EQ(
        LinhasCom(ultima, QStringLiteral("Qte Total : ") + Brasil(soma->field(0).asFloat(), 3))
            .size(),
        1);
    EXPECT_EQ(LinhasCom(ultima, QStringLiteral("Total Bruto ") + Brasil(bruto, 2)).size(), 1);
    EXPECT_EQ(LinhasCom(ultima, QStringLiteral("Valor ") + Brasil(desconto, 2)).size(), 1);
    EXPECT_EQ(
        LinhasCom(ultima, QStringLiteral("TOTAL DO PEDIDO ") + Brasil(bruto - desconto, 2)).size(),
        1);
    // The observation memo, line by line.
    EXPECT_EQ(LinhasCom(ultima, QStringLiteral("Entregar no período da tarde.")).size(), 1);
    EXPECT_EQ(LinhasCom(ultima, QStringLiteral("Conferir as etiquetas.")).size(), 1);
}

TEST_F(Relatorios, CrmListingOfTwoSalespeoplePrintsTwoGroupsWithTheirCountsAndTheGrandCount) {
    DM->qryCRM.close();
    DM->qryCRM.paramByName("VEND").setAsString("%");
    DM->qryCRM.paramByName("INI").setAsDateTime(diaCasos().startOfDay());
    DM->qryCRM.paramByName("FIM").setAsDateTime(diaCasos().addDays(3).startOfDay());
    DM->qryCRM.open();
    ASSERT_EQ(DM->qryCRM.recordCount(), 8);
    const QString pdf = respondeSaidaPdf(QStringLiteral("crm.pdf"));
    DM->ExecutaRelatorio(QStringLiteral("relCRM"));
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QList<LinhaPdf> linhas = LinhasPdf(pdf);

    // Landscape: the footer sits below a region 7.77 inches high.
    ASSERT_EQ(LinhasCom(linhas, QStringLiteral("Página 1/1 - Impresso por : ADMIN")).size(), 1);
    EXPECT_NEAR(LinhasCom(linhas, QStringLiteral("Página 1/1")).first().topo, inchToPx(7.904), 4);
    const LinhaPdf titulo = LinhasCom(linhas, QStringLiteral("LISTAGEM CRM")).value(0);
    EXPECT_EQ(titulo.texto, QStringLiteral("LISTAGEM CRM"));
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Loja Modelo Ltda")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Emitido em :")).size(), 1);

    // The groups in the listing's order (salesperson names), each with its headings and count.
    struct Grupo {
        QString nome;
        int registros;
    };
    QList<Grupo> grupos = {{nomeVendedor(QStringLiteral("001")), 6},
                           {nomeVendedor(QStringLiteral("002")), 2}};
    std::sort(grupos.begin(), grupos.end(),
              [](const Grupo& a, const Grupo& b) { return a.nome < b.nome; });
    const QString titulos = QStringLiteral(
        "Tipo Realizado Data/hora Cód. Cli Cliente Fone 1 Fone 2 Cidade Vencimento Motivo "
        "Descartado");
    const QList<LinhaPdf> cabecalhos = LinhasCom(linhas, titulos);
    const QList<LinhaPdf> contagens = LinhasCom(linhas, QStringLiteral("Registros :"));
    ASSERT_EQ(cabecalhos.size(), 2);
    ASSERT_EQ(contagens.size(), 3);
    double acima = titulo.topo;
    for (int g = 0; g < 2; ++g) {
        const LinhaPdf nome = LinhasCom(linhas, grupos[g].nome).value(0);
        EXPECT_EQ(nome.texto, grupos[g].nome);
        EXPECT_GT(nome.topo, acima);
        EXPECT_GT(cabecalhos[g].topo, nome.topo);
        EXPECT_EQ(contagens[g].texto, QStringLiteral("Registros : %1").arg(grupos[g].registros));
        // The group's lines lie between its headings and its count.
        int detalhes = 0;
        for (const LinhaPdf& l : linhas)
            if (l.topo > cabecalhos[g].topo + 3 && l.topo < contagens[g].topo - 3)
                ++detalhes;
        EXPECT_EQ(detalhes, grupos[g].registros);
        acima = contagens[g].topo;
    }
    EXPECT_EQ(contagens[2].texto, QStringLiteral("Registros : 8"));

    // A detail line: every field of the row under its heading.
    RemoteDataSet& crm = DM->qryCRM;
    ASSERT_TRUE(crm.locate("DATA_HORA", {QDateTime(diaCasos().addDays(2), QTime(23, 59))}));
    const QString esperado =
        QStringLiteral("%1 %2 %3 %4 %5")
            .arg(crm.fieldByName("_tipo").asString(), crm.fieldByName("_realizado").asString(),
                 crm.fieldByName("DATA_HORA").asDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                 crm.fieldByName("CLIENTE").asString(), crm.fieldByName("NOME").asString());
    const LinhaPdf linha = LinhasCom(linhas, esperado).value(0);
    EXPECT_TRUE(linha.texto.endsWith(crm.fieldByName("VENCIMENTO").asDate().toString("dd/MM/yyyy") +
                                     QStringLiteral(" ") + crm.fieldByName("MOTIVO").asString() +
                                     QStringLiteral(" ") +
                                     crm.fieldByName("_descartado").asString()))
        << linha.texto.toStdString();
}

TEST_F(Relatorios, CrmListingHidesTheCostColumnsAndCountsOnlyWhenExibirCustoIsN) {
    DM->qryCRM.close();
    DM->qryCRM.paramByName("VEND").setAsString("002");
    DM->qryCRM.paramByName("INI").setAsDateTime(diaCasos().startOfDay());
    DM->qryCRM.paramByName("FIM").setAsDateTime(diaCasos().addDays(3).startOfDay());
    DM->qryCRM.open();
    ASSERT_EQ(DM->qryCRM.recordCount(), 2);
    struct Caso {
        const char* valor;
        bool mostra;
    };
    for (const Caso caso : {Caso{"", true}, Caso{"n", true}, Caso{"N", false}}) {
        SCOPED_TRACE(caso.valor);
        DM->RvProject().SetParam(QStringLiteral("ExibirCusto"), QString::fromLatin1(caso.valor));
        DM->RvProject().SetParam(QStringLiteral("Filtro"),
                                 QStringLiteral("Somente o vendedor 002"));
        const QString pdf = respondeSaidaPdf(QStringLiteral("custo%1.pdf").arg(caso.valor));
        DM->ExecutaRelatorio(QStringLiteral("relCRM"));
        const QList<LinhaPdf> linhas = LinhasPdf(pdf);
        const LinhaPdf titulos = LinhasCom(linhas, QStringLiteral("Tipo Realizado")).value(0);
        EXPECT_EQ(titulos.texto.endsWith(QStringLiteral("Cidade Vencimento Motivo Descartado")),
                  caso.mostra)
            << titulos.texto.toStdString();
        EXPECT_EQ(LinhasCom(linhas, QStringLiteral("PÓS VENDA")).size(), caso.mostra ? 1 : 0);
        const QList<LinhaPdf> contagens = LinhasCom(linhas, QStringLiteral("Registros :"));
        ASSERT_EQ(contagens.size(), 2);
        for (const LinhaPdf& l : contagens)
            EXPECT_EQ(l.texto, caso.mostra ? QStringLiteral("Registros : 2")
                                           : QStringLiteral("Registros :"));
        EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Somente o vendedor 002")).size(), 1);
    }
}

TEST_F(Relatorios, CancelledOptionsPreviewAndFailuresEndThePrintCleanly) {
    // Cancelling the output options is no error.
    script.answerDialog(QDialog::Rejected);
    DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
    EXPECT_EQ(script.records(Kind::Dialog).size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The preview: maximized and modal under its title; the user saves from it and closes it.
    const QString salvo = caminho(QStringLiteral("previa.pdf"));
    script.answerDialog(QDialog::Accepted); // the options as they come: the preview
    script.answerDialog([&salvo](QDialog& d) {
        auto& previa = dynamic_cast<ReportPreview&>(d);
        EXPECT_EQ(previa.windowTitle(), QStringLiteral("Visualizar Relatorio"));
        EXPECT_TRUE(previa.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(previa.isModal());
        EXPECT_EQ(previa.zoom(), 100);
        EXPECT_EQ(previa.pageCount(), 1);
        previa.saveJobTo(salvo);
        previa.reject();
    });
    DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
    EXPECT_EQ(script.records(Kind::Dialog).size(), 3);
    EXPECT_EQ(pdfInfo(salvo).value(QStringLiteral("Title")), QStringLiteral("Tolbrin Vaduvuzu"));
    EXPECT_FALSE(LinhasCom(LinhasPdf(salvo), QStringLiteral("TOTAL DO PEDIDO 269,55")).isEmpty());

    // An output that fails: the error window with the engine's text, the cursor restored.
    script.answerDialog([](QDialog& d) {
        auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
        opcoes.setChoice({ReportDestination::File, 1, ReportFileFormat::Pdf, QString()});
        opcoes.accept();
    });
    anotaErro();
    DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Erro")});
    EXPECT_EQ(textos, QStringList{QStringLiteral("Erro : Nome do arquivo não informado")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(script.pendingAnswers(), 0);
}

// A4 orders and CRM listings sent to a print queue that refuses jobs, or one that is stopped:
// the error window names the queue and the reason it was given, and no job reaches it.
TEST_F(Relatorios, APrintQueueThatTakesNoJobsIsAnErrorForTheOrderAndTheCrmListing) {
    device_teste::ServidorTCP impressora;
    ASSERT_TRUE(impressora.Escutando());
    device_teste::CupsdPrivado cupsd({{QStringLiteral("a4"), impressora.Porta()}});
    ASSERT_EQ(cupsd.Iniciar(), QString());
    ASSERT_TRUE(device_teste::UsarServidorCups(cupsd.Socket()));
    ASSERT_TRUE(ReportPrinter::printerNames().contains(QStringLiteral("a4")));
    reportPrinter().setPrinterName(QStringLiteral("a4"));
    DM->qryCRM.close();
    DM->qryCRM.paramByName("VEND").setAsString("%");
    DM->qryCRM.paramByName("INI").setAsDateTime(diaCasos().startOfDay());
    DM->qryCRM.paramByName("FIM").setAsDateTime(diaCasos().addDays(3).startOfDay());
    DM->qryCRM.open();
    struct Caso {
        const char* nome;
        const char* recusa;
        const char* volta;
        std::function<void()> imprime;
        QString erro; // how the text after "Erro : " starts
    };
    const Caso casos[] = {
        {"an order to a queue that refuses jobs", "cupsreject", "cupsaccept",
         [] { DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder); },
         QStringLiteral("Erro ao enviar o trabalho para a impressora a4: ")},
        {"a CRM listing to a queue that refuses jobs", "cupsreject", "cupsaccept",
         [] { DM->ExecutaRelatorio(QStringLiteral("relCRM")); },
         QStringLiteral("Erro ao enviar o trabalho para a impressora a4: ")},
        {"an order to a stopped queue", "cupsdisable", "cupsenable",
         [] { DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder); },
         QStringLiteral("Impressora a4 está parada")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos.clear();
        textos.clear();
        ASSERT_TRUE(cupsd.Comando(
            QString::fromLatin1(caso.recusa),
            {QStringLiteral("-r"), QStringLiteral("sem papel"), QStringLiteral("a4")}));
        script.answerDialog([](QDialog& d) {
            auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
            opcoes.setChoice({ReportDestination::Printer, 1, ReportFileFormat::Pdf, QString()});
            opcoes.accept();
        });
        anotaErro();
        caso.imprime();
        ASSERT_TRUE(cupsd.Comando(QString::fromLatin1(caso.volta), {QStringLiteral("a4")}));
        EXPECT_EQ(titulos, QStringList{QStringLiteral("Erro")});
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Erro : ") + caso.erro))
            << textos[0].toStdString();
        EXPECT_TRUE(textos[0].contains(QStringLiteral("sem papel"))) << textos[0].toStdString();
        EXPECT_TRUE(device_teste::TrabalhosDaFila("a4", CUPS_WHICHJOBS_ALL).isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(script.pendingAnswers(), 0);
    device_teste::UsarServidorCups(QString());
}

TEST_F(Relatorios, PrintingWithNoPrinterInstalledSaysSo) {
    if (!ReportPrinter::printerNames().isEmpty())
        GTEST_SKIP() << "this machine has a print queue";
    script.answerDialog([](QDialog& d) {
        auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
        opcoes.setChoice({ReportDestination::Printer, 1, ReportFileFormat::Pdf, QString()});
        opcoes.accept();
    });
    anotaErro();
    DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Erro")});
    EXPECT_EQ(textos, QStringList{QStringLiteral("Erro : Não foi possível iniciar a impressão: "
                                                 "nenhuma impressora está instalada.")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Relatorios, NoConnectionShowsTheCloudErrorAndPrintsNothing) {
    servidor->kill();
    anotaErro();
    DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
    servidor->restart();
    ASSERT_EQ(titulos, QStringList{QStringLiteral("Erro ao conectar na NUVEM")});
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral(
        "Aguarde alguns instantes e tente novamente.\nERRO : O servidor 127.0.0.1:")))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Socket")));
    EXPECT_EQ(script.records(Kind::Dialog).size(), 1); // the error window only
    EXPECT_FALSE(DM->qryPrintCADORC.active());
}

// The whole program: the user who prints is named in the footer, also after a change of user.
class RelatoriosPrograma : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
    }

    QString imprime(const QString& nome) {
        const QString arquivo = caminho(nome);
        script.answerDialog([arquivo](QDialog& d) {
            auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
            opcoes.setChoice({ReportDestination::File, 1, ReportFileFormat::Pdf, arquivo});
            opcoes.accept();
        });
        DM->ImprimePedidoA4(QStringLiteral("01"), kItemEdgeOrder);
        return LinhasCom(LinhasPdf(arquivo), QStringLiteral("Impresso por")).value(0).texto;
    }
};

TEST_F(RelatoriosPrograma, FooterNamesTheUserLoggedInWhenPrintingAlsoAfterAChangeOfUser) {
    respondeLogin([](TfrmLogin& login) { entra(login, "ADMIN", "admin"); });
    frmPrincipal->FormShow();
    EXPECT_TRUE(imprime(QStringLiteral("primeiro.pdf")).endsWith("Impresso por : ADMIN"));

    respondeLogin([](TfrmLogin& login) { entra(login, "MARIA", "1234"); });
    frmPrincipal->dxBarLargeButton37->click();
    ASSERT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnOperador), "Usuario : MARIA");
    EXPECT_TRUE(imprime(QStringLiteral("segundo.pdf")).endsWith("Impresso por : MARIA"));
    EXPECT_EQ(DM->RvProject().GetParam(QStringLiteral("Empresa")),
              QStringLiteral("Loja Modelo Ltda"));
}

} // namespace
