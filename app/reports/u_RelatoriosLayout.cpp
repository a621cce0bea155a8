/*
 * Helpers both layouts call to add controls to a band and set them up. Boxes turn inches into
 * report pixels. Labels and fields align to the top and grow with their text. Rules are
 * zero-height lines. The page helpers turn an inch region into A4 margins and a footer filled for
 * each page.
 */
#include "app/reports/u_RelatoriosLayout.h"

#include "platform/report/rpband.h"
#include "posprinter/util/kvutil_data.h"

namespace layout {

namespace {

// The supplier of the system, at the start of every page footer.
const QString kCredito = QStringLiteral("Tolbrin Vaduvuzu Sistemas");

// Portrait A4 in millimetres; landscape swaps the two.
constexpr double kA4LarguraMm = 210;
constexpr double kA4AlturaMm = 297;

} // namespace

QRectF Caixa(double esquerda, double topo, double largura, double altura) {
    return QRectF(inchToPx(esquerda), inchToPx(topo), inchToPx(largura), inchToPx(altura));
}

ReportFont Fonte(double tamanho, bool negrito, const QString& nome) {
    ReportFont fonte;
    fonte.name = nome;
    fonte.size = tamanho;
    fonte.bold = negrito;
    return fonte;
}

ReportFont Narrow(double tamanho, bool negrito) {
    return Fonte(tamanho, negrito, QStringLiteral("Arial Narrow"));
}

ReportLabel* Rotulo(ReportBand* banda, const QString& texto, const QRectF& caixa,
                    const ReportFont& fonte, Qt::Alignment alinhamento) {
    auto* rotulo = banda->add<ReportLabel>(texto, caixa);
    rotulo->text = texto;
    rotulo->font = fonte;
    // AlignTop is always added, so callers give only the horizontal part.
    rotulo->alignment = alinhamento | Qt::AlignTop;
    // The report's texts print whole, grown from the edge their alignment keeps; only a text
    // the layout says is cut to its width is clipped.
    rotulo->autoSize = true;
    return rotulo;
}

ReportLabel* Campo(ReportBand* banda, ReportDataSource* fonteDados, const QString& campo,
                   const QRectF& caixa, const ReportFont& fonte, Qt::Alignment alinhamento) {
    auto* rotulo = banda->add<ReportLabel>(campo, caixa);
    rotulo->dataSource = fonteDados;
    rotulo->dataField = campo;
    rotulo->font = fonte;
    rotulo->alignment = alinhamento | Qt::AlignTop;
    rotulo->autoSize = true;
    return rotulo;
}

ReportDraw* Regua(ReportBand* banda, double topo, double largura, double espessura,
                  Qt::PenStyle estilo) {
    // A zero-height box from the band's left edge: the line runs largura inches at topo.
    auto* regua = banda->add<ReportDraw>(QStringLiteral("regua"),
                                         QRectF(0, inchToPx(topo), inchToPx(largura), 0));
    regua->shape = ReportDraw::Shape::HorizontalLine;
    regua->pen.width = espessura;
    regua->pen.style = estilo;
    return regua;
}

ReportLabel* LinhaEmissao(ReportBand* banda, const QRectF& caixa, const ReportFont& fonte,
                          Qt::Alignment alinhamento) {
    auto* linha = Rotulo(banda, QString(), caixa, fonte, alinhamento);
    Report* relatorio = banda->report();
    // Built when the label prints, from the report's date and time, not when the layout is built.
    linha->textFunc = [relatorio] {
        const TDateTime agora = DataHoraDeQDateTime(relatorio->reportDateTime());
        return QStringLiteral("Emitido em :") + FormatarData(agora) + QLatin1Char(' ') +
               FormatarDataHora(agora, QStringLiteral("hh:nn"));
    };
    return linha;
}

void DefinePagina(Report& relatorio, bool paisagem, double esquerda, double topo, double largura,
                  double altura) {
    // The size is given portrait; setLandscape turns it, and the margins below use the turned
    // width and height.
    relatorio.pageSize = QSizeF(mmToPx(kA4LarguraMm), mmToPx(kA4AlturaMm));
    relatorio.setLandscape(paisagem);
    const double larguraMm = paisagem ? kA4AlturaMm : kA4LarguraMm;
    const double alturaMm = paisagem ? kA4LarguraMm : kA4AlturaMm;
    // Margins are in millimetres (inches × 25.4); right and bottom take what is left beyond the
    // region. For relORC: left 0.15 in = 3.81 mm, right 210 − (0.15 + 7.974) × 25.4 ≈ 3.65 mm,
    // bottom 297 − (0.12 + 11.1936) × 25.4 ≈ 9.63 mm.
    relatorio.margins.left = esquerda * 25.4;
    relatorio.margins.top = topo * 25.4;
    relatorio.margins.right = larguraMm - (esquerda + largura) * 25.4;
    relatorio.margins.bottom = alturaMm - (topo + altura) * 25.4;
}

QString TextoRodape(const QString& usuario, int pagina, int ultimaPagina) {
    // Page 2 of 5 printed by "operador" gives the credit followed by "  -  Página 2/5  -  Impresso
    // por : operador".
    return kCredito + QStringLiteral("  -  Página ") + QString::number(pagina) + QLatin1Char('/') +
           QString::number(ultimaPagina) + QStringLiteral("  -  Impresso por : ") + usuario;
}

void RodapePagina(Report& relatorio, double esquerda, double topo, double largura) {
    auto* rodape = Rotulo(relatorio.pageBand(), QString(), Caixa(esquerda, topo, largura, 0.16),
                          Fonte(8), Qt::AlignHCenter);
    rodape->name = QStringLiteral("rodape");
    Report* r = &relatorio;
    // The engine passes the page and the job's last page; the user is read from the parameter at
    // each call.
    rodape->pageTextFunc = [r](int pagina, int ultimaPagina) {
        return TextoRodape(r->param(QStringLiteral("Usuario")), pagina, ultimaPagina);
    };
}

} // namespace layout
