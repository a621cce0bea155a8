// The report "relCRM": the CRM log on A4 landscape, one group per salesperson with its count
// and the count of the whole listing at the end; positions in inches.
#include "app/reports/u_Relatorios.h"
#include "app/reports/u_RelatoriosLayout.h"

#include "platform/report/rpband.h"

using namespace layout;

namespace {

// Width of the landscape region; the rules, the title, the grey strips and the last column all end
// here.
constexpr double kLargura = 11.393; // of the region
// Light grey fill of the group header's strip and the summary's strip.
const QColor kCorFaixa(0xE3, 0xE3, 0xE3);

// The listing's columns: heading, field, where and how wide (inches), whether the field prints
// in Arial Narrow, and whether the parameter "ExibirCusto" can hide it.
struct Coluna {
    const char* titulo;
    const char* campo;
    double esquerda;
    double largura;
    bool narrow;
    bool custo;
};
// Each column starts about 0.02 in after the previous one ends: Tipo spans 0.00–0.76 and Realizado
// starts at 0.78. The last, Descartado, ends at 10.78 + 0.613 = 11.393, the region's width.
const Coluna kColunas[] = {
    {"Tipo", "_tipo", 0.00, 0.76, true, false},
    {"Realizado", "_realizado", 0.78, 0.60, false, false},
    {"Data/hora", "DATA_HORA", 1.40, 1.16, false, false},
    {"Cód. Cli", "CLIENTE", 2.58, 0.60, false, false},
    {"Cliente", "NOME", 3.20, 2.61, false, false},
    {"Fone 1", "FONE1", 5.83, 0.91, false, false},
    {"Fone 2", "FONE2", 6.76, 0.91, false, false},
    {"Cidade", "CIDADE", 7.69, 1.31, true, false},
    {"Vencimento", "VENCIMENTO", 9.02, 0.76, false, true},
    {"Motivo", "MOTIVO", 9.80, 0.96, true, true},
    {"Descartado", "_descartado", 10.78, 0.613, false, true},
};

// Printed unless the parameter "ExibirCusto" is "N".
void SomenteComCusto(ReportControl* controle) {
    // Asked each time the control is about to print; any value but "N" leaves it printed.
    controle->beforePrint = [](ReportControl& c, bool& imprime) {
        imprime = c.report()->param(QStringLiteral("ExibirCusto")) != QLatin1String("N");
    };
}

void Cabecalho(ReportBand* banda) {
    Regua(banda, 0.01, kLargura, 1, Qt::DotLine);
    auto* titulo = Rotulo(banda, QStringLiteral("LISTAGEM CRM"), Caixa(0, 0.05, kLargura, 0.22),
                          Fonte(12, true), Qt::AlignHCenter);
    titulo->name = QStringLiteral("Titulo");
    titulo->autoSize = false; // cut to the width
    auto* empresa =
        Rotulo(banda, QString(), Caixa(0, 0.29, kLargura, 0.19), Fonte(10), Qt::AlignHCenter);
    empresa->name = QStringLiteral("Empresa");
    Report* relatorio = banda->report();
    // The company's name is read from the parameter when the band prints, not when the layout is
    // built.
    empresa->textFunc = [relatorio] { return relatorio->param(QStringLiteral("Empresa")); };
    LinhaEmissao(banda, Caixa(0, 0.50, kLargura, 0.16), Fonte(8), Qt::AlignHCenter);
    Regua(banda, 0.72, kLargura, 1, Qt::DotLine);
}

void CabecalhoGrupo(ReportBand* banda, TRvProject& p) {
    // Grey strip behind the salesperson's name, from 0.02 to 0.29 in down the band.
    auto* faixa = banda->add<ReportDraw>(QStringLiteral("faixa"), Caixa(0, 0.02, kLargura, 0.27));
    faixa->fill = kCorFaixa;
    faixa->pen.width = 0;
    Campo(banda, &p.rvDsCRM, QStringLiteral("_vendedor"), Caixa(0.05, 0.05, 8.0, 0.22),
          Fonte(11, true));
    // The headings come from the same table as the detail line, so each sits over its field; the
    // cost headings hide with their fields.
    for (const Coluna& c : kColunas) {
        auto* titulo = Rotulo(banda, QString::fromUtf8(c.titulo),
                              Caixa(c.esquerda, 0.40, c.largura, 0.16), Fonte(8, true));
        if (c.custo)
            SomenteComCusto(titulo);
    }
}

void LinhaCRM(ReportBand* banda, TRvProject& p) {
    for (const Coluna& c : kColunas) {
        // Narrow columns print in Arial Narrow 8 and the rest in Arial 8. Each field's box is 0.15
        // in high at 0.03 in, within the 0.1994-in detail band.
        auto* campo =
            Campo(banda, &p.rvDsCRM, QString::fromLatin1(c.campo),
                  Caixa(c.esquerda, 0.03, c.largura, 0.15), c.narrow ? Narrow(8) : Fonte(8));
        if (c.custo)
            SomenteComCusto(campo);
    }
}

// "Registros :" and the count of the records of the section since it last printed.
void Registros(ReportBand* banda, ReportSection* secao, double topo, const QString& nome) {
    auto* rotulo =
        Rotulo(banda, QStringLiteral("Registros :"), Caixa(9.7, topo, 0.8, 0.17), Fonte(8, true));
    rotulo->name = QStringLiteral("Registros");
    // The count fills from 10.5 in to the region's edge, a width of 11.393 − 10.5 = 0.893 in, and
    // is right-aligned.
    auto* contagem = banda->add<ReportCalc>(nome, Caixa(10.5, topo, kLargura - 10.5, 0.17));
    contagem->operation = ReportCalc::Operation::Count;
    contagem->setSource(secao, QStringLiteral("IDCRM"));
    contagem->displayFormat = QStringLiteral("##,##0");
    contagem->font = Fonte(8, true);
    contagem->alignment = Qt::AlignRight | Qt::AlignTop;
    contagem->autoSize = true;
    // Only the number follows ExibirCusto; the "Registros :" label prints either way.
    SomenteComCusto(contagem);
}

void RodapeGeral(ReportBand* banda, Report* relatorio) {
    auto* faixa = banda->add<ReportDraw>(QStringLiteral("faixa"), Caixa(0, 0.02, kLargura, 0.27));
    faixa->fill = kCorFaixa;
    faixa->pen.width = 0;
    // The grand count sits at 0.07 in, inside the grey strip.
    Registros(banda, relatorio, 0.07, QStringLiteral("TotalGeral"));
    auto* filtro = banda->add<ReportMemo>(QStringLiteral("Filtro"), Caixa(0, 0.36, kLargura, 0.98));
    filtro->font = Fonte(8);
    // The filter text is read from the parameter when the band prints.
    filtro->textFunc = [relatorio] { return relatorio->param(QStringLiteral("Filtro")); };
}

} // namespace

std::unique_ptr<Report> CriaRelCRM(TRvProject& p) {
    auto relatorio = std::make_unique<Report>(QStringLiteral("relCRM"));
    // Landscape A4 with the region's top-left corner at 0.1387, 0.1087 in and a size of 11.393 by
    // 7.7692 in; DefinePagina turns these into margins.
    DefinePagina(*relatorio, true, 0.1387, 0.1087, kLargura, 7.7692);
    RodapePagina(*relatorio, 0.16, 7.904, 11.3896);

    relatorio->setDataSource(&p.rvDsCRM);
    Cabecalho(relatorio->addBand(BandType::Title, QStringLiteral("PageHeader"), inchToPx(0.7475)));
    // Records group by the _vendedor field: a header, the detail lines and a footer print for each
    // salesperson.
    ReportGroup* grupo =
        relatorio->addGroup(QStringLiteral("vendedor"), QStringLiteral("_vendedor"));
    CabecalhoGrupo(grupo->addHeader(QStringLiteral("GroupHeader"), inchToPx(0.5856)), p);
    LinhaCRM(relatorio->addBand(BandType::Detail, QStringLiteral("Detail"), inchToPx(0.1994)), p);
    ReportBand* rodapeGrupo = grupo->addFooter(QStringLiteral("GroupFooter"), inchToPx(0.4331));
    Regua(rodapeGrupo, 0.03, kLargura);
    // The per-group count goes in the footer, under a thin solid rule at 0.03 in.
    Registros(rodapeGrupo, relatorio.get(), 0.08, QStringLiteral("TotalGrupo"));
    RodapeGeral(
        relatorio->addBand(BandType::Summary, QStringLiteral("ReportFooter"), inchToPx(1.3781)),
        relatorio.get());
    return relatorio;
}
