#pragma once
// What the two report layouts share: positions in inches within a band, the fonts they ask
// for, labels, data fields, rules, the date line and the page footer.
#include "platform/report/rpcontrols.h"
#include "platform/report/rpreport.h"

class ReportDataSource;

namespace layout {

// A box in inches from the band's top-left corner.
QRectF Caixa(double esquerda, double topo, double largura, double altura);

ReportFont Fonte(double tamanho, bool negrito = false,
                 const QString& nome = QStringLiteral("Arial"));
ReportFont Narrow(double tamanho, bool negrito = false);

ReportLabel* Rotulo(ReportBand* banda, const QString& texto, const QRectF& caixa,
                    const ReportFont& fonte, Qt::Alignment alinhamento = Qt::AlignLeft);
ReportLabel* Campo(ReportBand* banda, ReportDataSource* fonteDados, const QString& campo,
                   const QRectF& caixa, const ReportFont& fonte,
                   Qt::Alignment alinhamento = Qt::AlignLeft);
// A horizontal rule across `largura` inches at `topo`, `espessura` report pixels thick.
ReportDraw* Regua(ReportBand* banda, double topo, double largura, double espessura = 1,
                  Qt::PenStyle estilo = Qt::SolidLine);
// "Emitido em :" with the report's date and time in their short forms.
ReportLabel* LinhaEmissao(ReportBand* banda, const QRectF& caixa, const ReportFont& fonte,
                          Qt::Alignment alinhamento);

// A4 in report pixels, the region given in inches: the margins put the body where it is.
void DefinePagina(Report& relatorio, bool paisagem, double esquerda, double topo, double largura,
                  double altura);
// The page footer below the region: the credit text, the page of the job's pages and the
// user who printed it (the parameter "Usuario"), centred in Arial 8.
void RodapePagina(Report& relatorio, double esquerda, double topo, double largura);
// The footer's text for a page.
QString TextoRodape(const QString& usuario, int pagina, int ultimaPagina);

} // namespace layout
