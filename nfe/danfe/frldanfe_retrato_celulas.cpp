// The values of the boxes' cells (issuer rows, recipient, pickup and delivery places, taxes,
// carrier, ISSQN): each prints inside its cell, under its caption and above the row's line.
// A value whose line the template's label holds stays where the template puts it; a larger
// one takes the cell's room under the caption, its last line on the cell's bottom, at the
// size asked for when its line fits there, else at the largest size that does.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "platform/report/rpband.h"
#include "platform/report/rpcontrols.h"
#include "platform/report/rpmetrics.h"

namespace {

// The boxes whose rows keep the template's height whatever the row height option.
const QStringList& CaixasDeLinhasFixas() {
    static const QStringList bandas = {QStringLiteral("rlbRetirada"), QStringLiteral("rlbEntrega"),
                                       QStringLiteral("rlbISSQN")};
    return bandas;
}
constexpr double kLinhaFixa = 30;

constexpr int kTagValor = 703;
// Some of the template's labels reach their cell's side lines or lie under them: a value that
// outgrows its label keeps this much off each line, so a full cell's digits do not touch it.
constexpr double kFolgaLateral = 1.5;
constexpr int kTagLegenda = 10;

bool MesmaColuna(const QRectF& a, const QRectF& b) {
    return qMin(a.right(), b.right()) - qMax(a.left(), b.left()) > 0;
}

double LarguraDoTexto(const ReportLabel& l) {
    return ReportMetrics::textWidth(l.font, l.text);
}

bool MesmaLinha(const QRectF& a, const QRectF& b) {
    return qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) > 0.5;
}

// Narrows the value to the room between the side lines of its cell (the box's dividers and
// frame beside it), less kFolgaLateral on each side.
void DentroDasLinhas(ReportLabel& valor) {
    const double meio = valor.rect.center().x();
    double esquerda = valor.rect.left() - kFolgaLateral;
    double direita = valor.rect.right() + kFolgaLateral;
    bool achouEsquerda = false, achouDireita = false;
    const auto lado = [&](double linhaEsquerda, double linhaDireita) {
        if (linhaDireita <= meio && (!achouEsquerda || linhaDireita > esquerda)) {
            esquerda = linhaDireita;
            achouEsquerda = true;
        }
        if (linhaEsquerda >= meio && (!achouDireita || linhaEsquerda < direita)) {
            direita = linhaEsquerda;
            achouDireita = true;
        }
    };
    for (const auto& c : valor.band()->controls()) {
        const auto* d = dynamic_cast<const ReportDraw*>(c.get());
        if (!d || !d->visible || !MesmaLinha(d->rect, valor.rect))
            continue;
        if (d->shape == ReportDraw::Shape::VerticalLine)
            lado(d->rect.left(), d->rect.right());
        else if (d->shape == ReportDraw::Shape::Rectangle) {
            // A frame's sides are drawn inside its rectangle, a pixel wide.
            lado(d->rect.left(), d->rect.left() + 1);
            lado(d->rect.right() - 1, d->rect.right());
        }
    }
    valor.rect.setLeft(qMax(valor.rect.left(), esquerda + kFolgaLateral));
    valor.rect.setRight(qMin(valor.rect.right(), direita - kFolgaLateral));
}

} // namespace

double TfrlDANFeRLRetrato::FundoDaLegenda(const ReportBand& banda, const ReportControl& valor,
                                          double linha) const {
    const double fundo = valor.rect.bottom();
    double legenda = fundo - linha + kLegendaDaLinha;
    bool achou = false;
    for (const auto& c : banda.controls()) {
        if (c->tag != kTagLegenda || !c->visible || !MesmaColuna(c->rect, valor.rect) ||
            c->rect.top() < fundo - linha - 0.5 || c->rect.top() >= valor.rect.top())
            continue;
        const double baixo = c->rect.top() + ReportMetrics::lineHeight(c->font);
        legenda = achou ? qMax(legenda, baixo) : baixo;
        achou = true;
    }
    return legenda;
}

TfrlDANFeRLRetrato::TCelula TfrlDANFeRLRetrato::CelulaDaLinha(const ReportBand& banda,
                                                              const ReportControl& valor,
                                                              double linha) const {
    TCelula c;
    c.fundo = valor.rect.bottom();
    c.legenda = FundoDaLegenda(banda, valor, linha);
    // Lines wrapped into the room overhang it by a fifth of a line at most, the most (a ninth
    // of the room) when there are two: the room leaves that, less a pixel, to the caption.
    constexpr double sobra =
        ReportMetrics::kLeadingOverhang / (2 - ReportMetrics::kLeadingOverhang);
    const double altura = qMin(linha - kLegendaDaLinha, (c.fundo - c.legenda + 1) / (1 + sobra));
    c.topoDoTexto = qMax(c.legenda, c.fundo - altura);
    return c;
}

void TfrlDANFeRLRetrato::ValorNaCelula(ReportLabel& valor, const TCelula& celula) {
    const bool numero = FFontesDosNumeros.contains(&valor);
    ReportFont& fonte = valor.font;
    const double menor = numero ? kMenorFonteNumero : kMenorFonte;
    // The largest size, from the one asked for, whose line fits under the caption.
    while (fonte.size > menor &&
           ReportMetrics::lineHeight(fonte) > celula.fundo - celula.legenda + 0.01)
        fonte.size = qMax(menor, fonte.size - 0.5);
    if (numero)
        FFontesDosNumeros.insert(&valor, fonte.size);
    // What the template's label holds within the cell prints where the template puts it.
    const double topo = valor.rect.top();
    const bool cabeNoModelo = topo >= celula.legenda - 0.01 &&
                              topo + ReportMetrics::lineHeight(fonte) <= celula.fundo + 0.01 &&
                              (numero || LarguraDoTexto(valor) <= valor.rect.width());
    if (cabeNoModelo)
        return;
    // An amount takes the room under the caption; a text the room the caption leaves in its
    // row, where one too long for one line wraps (its lines' leading overhanging a little).
    valor.rect.setTop(numero ? celula.legenda : celula.topoDoTexto);
    valor.rect.setBottom(celula.fundo);
    DentroDasLinhas(valor);
    valor.alignment = (valor.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignBottom;
}

void TfrlDANFeRLRetrato::ValoresNasCelulas() {
    const double h = Opcoes().AltLinhaComun;
    for (auto it = FModelo.Posicoes().cbegin(); it != FModelo.Posicoes().cend(); ++it) {
        auto* valor = dynamic_cast<ReportLabel*>(it.key());
        if (!valor || it.value().papel != TPosicaoLinha::Papel::Value || valor->autoSize)
            continue;
        ValorNaCelula(*valor, CelulaDaLinha(*valor->band(), *valor, h));
    }
    for (const QString& nome : CaixasDeLinhasFixas()) {
        const ReportBand& banda = *B(nome);
        for (const auto& c : banda.controls()) {
            auto* valor = dynamic_cast<ReportLabel*>(c.get());
            if (valor && valor->tag == kTagValor && !valor->autoSize)
                ValorNaCelula(*valor, CelulaDaLinha(banda, *valor, kLinhaFixa));
        }
    }
    // The invoice's values stand between its captions' strip and its frame's bottom.
    TCelula fatura;
    fatura.legenda = fatura.topoDoTexto = C(QStringLiteral("RLDraw7"))->rect.bottom();
    fatura.fundo = C(QStringLiteral("RLDraw12"))->rect.bottom();
    for (const QString& nome :
         {QStringLiteral("RlbDadoPagamento"), QStringLiteral("RlbDadoNumero"),
          QStringLiteral("RlbDadoValorOriginal"), QStringLiteral("RlbDadoValorDesconto"),
          QStringLiteral("RlbDadoValorLiquido")})
        ValorNaCelula(*L(nome), fatura);
}
