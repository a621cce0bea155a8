// The report "relORC": one order on A4 portrait, in five bands over the order, its store and
// its items; positions in inches.
#include "app/reports/u_Relatorios.h"
#include "app/reports/u_RelatoriosLayout.h"

#include "app/library/u_SemCadastro.h"

#include "platform/report/rpband.h"
#include "platform/report/rpformat.h"

#include <functional>

using namespace layout;

namespace {

// Width of the portrait region; the rules, the right-aligned values and the last column end here
// (7.40 + 0.574 = 7.974).
constexpr double kLargura = 7.974; // of the region

// Money in the item lines and the totals: always two decimals.
const QString kMoeda = QStringLiteral("##,##0.00");

// The item columns: heading, where, and how wide (inches), in the order of the headings, with
// the item's field each prints.
struct Coluna {
    const char* titulo;
    double esquerda;
    double largura;
    // Right-aligns both the heading and the item's value.
    bool direita;
    const char* campo; // of the item; none for the variation, which joins two
    // Prints the value under kMoeda.
    bool dinheiro;
};
// Columns run left to right about 0.02 in apart: SEQ ends at 0.30 and V/T starts at 0.32; QTE ends
// at 6.80 and PÇO VENDA starts at 6.82.
const Coluna kColunas[] = {
    {"SEQ", 0.00, 0.30, false, "NUM_ITEM", false},
    {"V/T", 0.32, 0.26, false, "VENDA_TROCA", false},
    {"CODIGO", 0.60, 0.55, false, "COD", false},
    {"FORNECEDOR", 1.17, 1.07, false, "CODCOM", false},
    {"DESCRIÇÃO", 2.26, 2.32, false, "DESCRICAO_PRODUTO", false},
    {"VARIAÇÃO", 4.60, 1.22, false, nullptr, false},
    {"TAMANHO", 5.84, 0.54, false, "TAM", false},
    {"QTE", 6.36, 0.44, true, "QTDE", false},
    {"PÇO VENDA", 6.82, 0.56, true, "PRECO", true},
    // The item's price and net amount as the order prints them (TConexaoItensPedido): the
    // column adds up to "TOTAL DO PEDIDO".
    {"VL LIQUIDO", 7.40, 0.574, true, "VALOR_LIQUIDO", true},
};

// The headings and the item line both place their columns through this, so each value sits under
// its heading.
QRectF CaixaColuna(const Coluna& c, double topo, double altura) {
    return Caixa(c.esquerda, topo, c.largura, altura);
}

Qt::Alignment Alinhamento(const Coluna& c) {
    return c.direita ? Qt::AlignRight : Qt::AlignLeft;
}

// A label in bold and its value after it, on one line.
void Par(ReportBand* banda, const QString& rotulo, double esquerda, double larguraRotulo,
         double topo, ReportDataSource* dados, const QString& campo, double larguraValor,
         const ReportFont& fonte = Fonte(8)) {
    // The label is always bold Arial 8, and the value starts where the label ends. For example,
    // "CEP.:" at 5.4 with a 0.4-in label puts the CEP at 5.8; at 2.17 in wide it ends at 7.97.
    ReportFont negrito = Fonte(8, true);
    Rotulo(banda, rotulo, Caixa(esquerda, topo, larguraRotulo, 0.15), negrito);
    Campo(banda, dados, campo, Caixa(esquerda + larguraRotulo, topo, larguraValor, 0.15), fonte);
}

void BlocoLoja(ReportBand* banda, TRvProject& p) {
    ReportDataSource* loja = &p.rvDsPrintCADLOJ;
    Regua(banda, 0.01, kLargura);
    // The store's name is bold 10 on the left; the CNPJ label sits at 5.55 in and its value is
    // right-aligned to the region's edge.
    Campo(banda, loja, QStringLiteral("RSOCIAL"), Caixa(0, 0.04, 5.0, 0.19), Fonte(10, true));
    Rotulo(banda, QStringLiteral("CNPJ :"), Caixa(5.55, 0.04, 0.55, 0.19), Fonte(10, true));
    Campo(banda, loja, QStringLiteral("CGC"), Caixa(6.1, 0.04, kLargura - 6.1, 0.19), Fonte(10),
          Qt::AlignRight);
    auto* endereco = Rotulo(banda, QString(), Caixa(0, 0.23, kLargura, 0.16), Fonte(8));
    endereco->name = QStringLiteral("EnderecoLoja");
    // Joined from five store fields when the label prints. A field that reads as invalid turns
    // into empty text, while its separators stay in place.
    endereco->textFunc = [loja] {
        auto v = [loja](const char* campo) {
            return loja->value(QString::fromLatin1(campo)).toString();
        };
        return v("ENDERES") + QStringLiteral(", ") + v("NUMRES") + QStringLiteral(" Bairro : ") +
               v("BAIRRO") + QStringLiteral(" - ") + v("CIDADE") + QLatin1Char('/') + v("UF");
    };
    Rotulo(banda, QStringLiteral("FONE :"), Caixa(0, 0.40, 0.42, 0.15), Fonte(8, true));
    Campo(banda, loja, QStringLiteral("FONE1"), Caixa(0.42, 0.40, 1.5, 0.15), Fonte(8));
    // The issue line is right-aligned from 4.5 in to the region's edge, on the same line as the
    // phone.
    LinhaEmissao(banda, Caixa(4.5, 0.40, kLargura - 4.5, 0.15), Fonte(8), Qt::AlignRight);
}

void BlocoCliente(ReportBand* banda, TRvProject& p) {
    ReportDataSource* pedido = &p.rvDsPrintCADORC;
    Regua(banda, 0.02, kLargura);
    Rotulo(banda, QStringLiteral("Cliente :"), Caixa(0, 0.07, 0.62, 0.15), Fonte(8, true));
    auto* nome = Rotulo(banda, QString(), Caixa(0.62, 0.07, 4.6, 0.15), Fonte(8));
    nome->name = QStringLiteral("NOME");
    // The printed name comes from NomeDoClienteImpresso, given the order's NUMERO, NOME and
    // NOME_CLIENTE as text.
    nome->textFunc = [pedido] {
        const auto v = [pedido](const char* campo) {
            return pedido->value(QLatin1String(campo)).toString();
        };
        return NomeDoClienteImpresso(v("NUMERO"), v("NOME"), v("NOME_CLIENTE"));
    };
    // The pairs sit in rows at 0.07, 0.24, 0.41 and 0.58 in, 0.17 in apart, with two or three
    // pairs per row.
    Par(banda, QStringLiteral("CEP.:"), 5.4, 0.4, 0.07, pedido, QStringLiteral("CEP"), 2.17);
    Par(banda, QStringLiteral("Endereço :"), 0, 0.62, 0.24, pedido, QStringLiteral("ENDERES"), 4.6);
    Par(banda, QStringLiteral("E-mail :"), 5.4, 0.5, 0.24, pedido, QStringLiteral("E_MAIL"), 2.07);
    Par(banda, QStringLiteral("Bairro :"), 0, 0.5, 0.41, pedido, QStringLiteral("BAIRRO"), 2.0);
    Par(banda, QStringLiteral("Cidade :"), 2.6, 0.52, 0.41, pedido, QStringLiteral("CIDADE"), 3.0);
    Par(banda, QStringLiteral("UF :"), 6.3, 0.3, 0.41, pedido, QStringLiteral("UF"), 0.5);
    Par(banda, QStringLiteral("CPF :"), 0, 0.35, 0.58, pedido, QStringLiteral("CPF"), 1.4);
    Par(banda, QStringLiteral("CNPJ :"), 1.9, 0.42, 0.58, pedido, QStringLiteral("CGC"), 1.5);
    Rotulo(banda, QStringLiteral("Fones :"), Caixa(4.0, 0.58, 0.45, 0.15), Fonte(8, true));
    auto* fones = Rotulo(banda, QString(), Caixa(4.45, 0.58, kLargura - 4.45, 0.15), Fonte(8));
    fones->name = QStringLiteral("Fones");
    // Both phones are joined by " | ", which prints even when one phone is empty.
    fones->textFunc = [pedido] {
        return pedido->value(QStringLiteral("FONE1")).toString() + QStringLiteral(" | ") +
               pedido->value(QStringLiteral("FONE2")).toString();
    };
}

void BlocoPedido(ReportBand* banda, TRvProject& p) {
    ReportDataSource* pedido = &p.rvDsPrintCADORC;
    // A 2-thick rule goes over and under the line with the number, date and salesperson. The item
    // headings follow, and a thin rule at 0.42 in closes the header.
    Regua(banda, 0.01, kLargura, 2);
    Par(banda, QStringLiteral("NOTA :"), 0, 0.45, 0.04, pedido, QStringLiteral("ID"), 1.0);
    Par(banda, QStringLiteral("DATA :"), 1.6, 0.42, 0.04, pedido, QStringLiteral("DATA"), 1.6);
    Par(banda, QStringLiteral("VENDEDOR :"), 3.8, 0.75, 0.04, pedido, QStringLiteral("VENDEDORA"),
        3.4, Narrow(8));
    Regua(banda, 0.21, kLargura, 2);
    // The headings print in Arial Narrow 8, aligned like their values.
    for (const Coluna& c : kColunas)
        Rotulo(banda, QString::fromUtf8(c.titulo), CaixaColuna(c, 0.24, 0.15), Narrow(8),
               Alinhamento(c));
    Regua(banda, 0.42, kLargura);
}

void LinhaItem(ReportBand* banda, TRvProject& p) {
    ReportDataSource* item = &p.rvDsPrintCADIORC;
    for (const Coluna& c : kColunas) {
        // The variation column has no field of its own: it prints COR and VARIACAO joined by a
        // space.
        if (!c.campo) {
            auto* variacao = Rotulo(banda, QString(), CaixaColuna(c, 0.0, 0.13), Fonte(8));
            variacao->name = QStringLiteral("VARIACAO");
            variacao->textFunc = [item] {
                return item->value(QStringLiteral("COR")).toString() + QLatin1Char(' ') +
                       item->value(QStringLiteral("VARIACAO")).toString();
            };
            continue;
        }
        // PRECO and VALOR_LIQUIDO, read through TConexaoItensPedido, arrive as the order's
        // computed amounts rather than the dataset's own fields.
        ReportLabel* campo = Campo(banda, item, QString::fromLatin1(c.campo),
                                   CaixaColuna(c, 0.0, 0.13), Fonte(8), Alinhamento(c));
        if (c.dinheiro)
            campo->displayFormat = kMoeda;
    }
}

// A total of the items: its label and the sum under its mask.
ReportCalc* Soma(ReportBand* banda, ReportSection* itens, const QString& rotulo,
                 const QString& campo, const QString& mascara, double topo, bool negrito) {
    // The label sits at 5.2 in, 1.3 in wide. The value fills from 6.5 in to the edge, 7.974 − 6.5
    // = 1.474 in, right-aligned.
    Rotulo(banda, rotulo, Caixa(5.2, topo, 1.3, 0.16), Fonte(8, negrito));
    auto* soma = banda->add<ReportCalc>(campo, Caixa(6.5, topo, kLargura - 6.5, 0.16));
    soma->operation = ReportCalc::Operation::Sum;
    // Adds up campo over the records of the itens section.
    soma->setSource(itens, campo);
    soma->displayFormat = mascara;
    soma->font = Fonte(8, negrito);
    soma->alignment = Qt::AlignRight | Qt::AlignTop;
    soma->autoSize = true;
    return soma;
}

// An amount of the order as it prints it (u_ValoresPedido.h), with its label.
void Total(ReportBand* banda, const QString& rotulo, double topo, bool negrito,
           std::function<qint64()> centavos) {
    Rotulo(banda, rotulo, Caixa(5.2, topo, 1.3, 0.16), Fonte(8, negrito));
    auto* valor = Rotulo(banda, QString(), Caixa(6.5, topo, kLargura - 6.5, 0.16),
                         Fonte(8, negrito), Qt::AlignRight);
    valor->name = rotulo;
    // The callback runs each time the label prints, so it reads the amounts held at that moment
    // rather than those at layout time.
    valor->textFunc = [centavos = std::move(centavos)] {
        return reportFormatter()(Reais(centavos()), kMoeda);
    };
}

void Totais(ReportBand* banda, ReportSection* itens, TRvProject& p) {
    Regua(banda, 0.01, kLargura);
    // Quantities are summed with three decimals, unlike the money.
    Soma(banda, itens, QStringLiteral("Qte Total :"), QStringLiteral("QTDE"),
         QStringLiteral("##,##0.000"), 0.05, true);
    // The order's stored amounts, which the item nets add up to: the same the receipt prints.
    const TConexaoItensPedido* valores = &p.rvDsPrintCADIORC;
    // The lambdas read valores() as of the last first() on the items, so these totals belong to
    // the order whose items started last.
    Total(banda, QStringLiteral("Total Bruto"), 0.22, false,
          [valores] { return valores->valores().bruto; });
    Rotulo(banda, QStringLiteral("Desconto %"), Caixa(5.2, 0.39, 1.3, 0.16), Fonte(8));
    // The discount percentage prints as stored in the order.
    Campo(banda, &p.rvDsPrintCADORC, QStringLiteral("PERDESC"),
          Caixa(6.5, 0.39, kLargura - 6.5, 0.16), Fonte(8), Qt::AlignRight);
    // "Valor" is the discount's amount, printed under "Desconto %".
    Total(banda, QStringLiteral("Valor"), 0.56, false,
          [valores] { return valores->valores().desconto; });
    Total(banda, QStringLiteral("TOTAL DO PEDIDO"), 0.75, true,
          [valores] { return valores->valores().total; });
    // The receipt and signature lines take the left side, beside the totals, at 0.12 and 0.62 in.
    Rotulo(banda, QStringLiteral("Recebemos as mercadorias constantes neste pedido"),
           Caixa(0, 0.12, 4.8, 0.18), Fonte(9));
    Rotulo(banda, QStringLiteral("Nome Legivel.:____________________________________"),
           Caixa(0, 0.62, 4.8, 0.18), Fonte(9));
    // The order's note spans the band under both sides, starting at 0.98 in and 0.98 in high,
    // within the band's 1.9885 in.
    auto* observacao =
        banda->add<ReportMemo>(QStringLiteral("OBSERVACAO"), Caixa(0, 0.98, kLargura, 0.98));
    observacao->dataSource = &p.rvDsPrintCADORC;
    observacao->dataField = QStringLiteral("OBSERVACAO");
    observacao->font = Narrow(9, true);
}

} // namespace

std::unique_ptr<Report> CriaRelORC(TRvProject& p) {
    auto relatorio = std::make_unique<Report>(QStringLiteral("relORC"));
    // Portrait A4, with the region at 0.15, 0.12 in and a size of 7.974 by 11.1936 in.
    DefinePagina(*relatorio, false, 0.15, 0.12, kLargura, 11.1936);
    RodapePagina(*relatorio, 0.16, 11.3537, 7.98);

    // One order: its three bands, then its items with their totals after the last one.
    relatorio->setDataSource(&p.rvDsPrintCADORC);
    BlocoLoja(relatorio->addBand(BandType::Detail, QStringLiteral("DataBand4"), inchToPx(0.5937)),
              p);
    BlocoCliente(
        relatorio->addBand(BandType::Detail, QStringLiteral("DataBand3"), inchToPx(0.7974)), p);
    BlocoPedido(relatorio->addBand(BandType::Detail, QStringLiteral("DataBand1"), inchToPx(0.4406)),
                p);
    // The item lines come from the items connection, as a section nested under the order.
    ReportSection* itens = relatorio->addSubDetail(QStringLiteral("itens"));
    itens->setDataSource(&p.rvDsPrintCADIORC);
    ReportDataSource* pedido = &p.rvDsPrintCADORC;
    ReportDataSource* item = &p.rvDsPrintCADIORC;
    // Keeps an item only when its LOJA and CODIGO_ORCAMENTO equal the order's LOJA and ID,
    // compared as QVariants; items of other orders in the dataset are skipped.
    itens->setRecordFilter([pedido, item] {
        return item->value(QStringLiteral("LOJA")) == pedido->value(QStringLiteral("LOJA")) &&
               item->value(QStringLiteral("CODIGO_ORCAMENTO")) ==
                   pedido->value(QStringLiteral("ID"));
    });
    // One 0.1337-in line for each item that passes the filter.
    LinhaItem(itens->addBand(BandType::Detail, QStringLiteral("DataBand2"), inchToPx(0.1337)), p);
    // The totals come after the section's last item; the band is given itens so its sums run over
    // this section's records.
    Totais(itens->addBand(BandType::Summary, QStringLiteral("Band2"), inchToPx(1.9885)), itens, p);
    return relatorio;
}
