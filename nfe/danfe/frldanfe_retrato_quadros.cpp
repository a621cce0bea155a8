// The portrait DANFE's title boxes, printed once on page 1: recipient, pickup and delivery
// places, invoice, duplicates, payments, tax totals and carrier with its volumes.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpmetrics.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_masks.h"
#include "posprinter/util/kvutil_numero.h"

#include <cmath>

namespace {

// Formats a Currency in the Brazilian number format through its double value, passing the mask on
// unchanged; the default mask is an empty QString.
QString Valor(Currency c, const QString& mascara = QString()) {
    return FormatarNumeroBrasil(c.toDouble(), mascara);
}

// The slots' rows: the first's top and the distance between two.
constexpr double kTopoSlots = 26;
// Each later row of slots starts this many units below the one before it; a box whose rows are
// taller than this passes its own step instead.
constexpr double kPassoSlots = 13;

// The frame height of a box of slots in rows of four.
double AlturaQuadroSlots(int preenchidos, double passo = kPassoSlots) {
    // Four slots to a row, rounded up, with at least one row even when nothing is filled: 0 gives
    // 1 row, 4 gives 1, 5 gives 2.
    const int linhas = qMax(1, (preenchidos + 3) / 4);
    // The last row grows by whatever a taller step adds over 13. Example: 5 slots at step 13 give
    // 26+1+13 = 40; at step 20 they give 26+1+20+7 = 54.
    return kTopoSlots + 1 + passo * (linhas - 1) + (passo - kPassoSlots);
}

} // namespace

// Fills the recipient box's labels straight from the note's Dest and its address.
void TfrlDANFeRLRetrato::Destinatario() {
    const TDest& dest = fpNFe->Dest;
    const TenderDest& e = dest.EnderDest;
    // A foreign recipient's id is printed as written, in place of the formatted CNPJ or CPF.
    Texto(QStringLiteral("rllDestCNPJ"),
          !dest.idEstrangeiro.isEmpty() ? dest.idEstrangeiro : FormatarDocumento(dest.CNPJCPF));
    Texto(QStringLiteral("rllDestIE"), dest.IE);
    Texto(QStringLiteral("rllDestNome"), dest.xNome);
    QString endereco = e.xLgr;
    // Only a number of exactly "0" is left out; an empty number still adds ", ".
    if (e.nro != QLatin1String("0"))
        endereco += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        endereco += u' ' + e.xCpl;
    Texto(QStringLiteral("rllDestEndereco"), endereco);
    Texto(QStringLiteral("rllDestBairro"), e.xBairro);
    Texto(QStringLiteral("rllDestCidade"), e.xMun);
    Texto(QStringLiteral("rllDestUF"), e.UF);
    Texto(QStringLiteral("rllDestCEP"), FormatarCEPInteiro(e.CEP));
    Texto(QStringLiteral("rllDestFone"), FormatarTelefone(e.fone));
}

// Fills the delivery and pickup boxes with the same steps, each from its own place in the note.
void TfrlDANFeRLRetrato::LocalEntregaERetirada() {
    const auto preencher = [this](const QString& banda, const QString& prefixo, const QString& cep,
                                  const TLocalNFe& local) {
        // A place without a street hides its band, but its labels are still filled below.
        B(banda)->visible = !local.xLgr.isEmpty();
        QString endereco = local.xLgr;
        if (local.nro != QLatin1String("0"))
            endereco += QStringLiteral(", ") + local.nro;
        if (!local.xCpl.isEmpty())
            endereco += QStringLiteral(" - ") + local.xCpl;
        Texto(prefixo + QStringLiteral("Nome"), local.xNome);
        Texto(prefixo + QStringLiteral("Documento"), FormatarDocumento(local.CNPJCPF));
        Texto(prefixo + QStringLiteral("IE"), local.IE);
        Texto(prefixo + QStringLiteral("Endereco"), endereco);
        Texto(prefixo + QStringLiteral("Bairro"), local.xBairro);
        Texto(prefixo + cep, FormatarCEPInteiro(local.CEP));
        Texto(prefixo + QStringLiteral("Municipio"), local.xMun);
        Texto(prefixo + QStringLiteral("UF"), local.UF);
        Texto(prefixo + QStringLiteral("Telefone"), FormatarTelefone(local.fone));
    };
    // The CEP label's suffix differs between the two boxes ("Cep" and "CEP") and must match the
    // template's control names.
    preencher(QStringLiteral("rlbEntrega"), QStringLiteral("RLLquadroEntrega"),
              QStringLiteral("Cep"), fpNFe->Entrega);
    preencher(QStringLiteral("rlbRetirada"), QStringLiteral("RLLquadroRetirada"),
              QStringLiteral("CEP"), fpNFe->Retirada);
}

// Prints every ICMS total and then lays out the first row's cells, which depend on whether the
// total-taxes cell is shown.
void TfrlDANFeRLRetrato::Totais() {
    const TICMSTot& tot = fpNFe->Total.ICMSTot;
    const QList<std::pair<QString, Currency>> valores = {
        {QStringLiteral("rllBaseICMS"), tot.vBC},
        {QStringLiteral("rllValorICMS"), tot.vICMS},
        {QStringLiteral("rllBaseICMSST"), tot.vBCST},
        {QStringLiteral("rllValorICMSST"), tot.vST},
        {QStringLiteral("rllTotalProdutos"), tot.vProd},
        {QStringLiteral("rllValorFrete"), tot.vFrete},
        {QStringLiteral("rllValorSeguro"), tot.vSeg},
        {QStringLiteral("rllDescontos"), tot.vDesc},
        {QStringLiteral("rllAcessorias"), tot.vOutro},
        {QStringLiteral("rllValorIPI"), tot.vIPI},
        {QStringLiteral("rllTotalNF"), tot.vNF}};
    // Every value is printed, zero included, with Valor's default mask.
    for (const auto& [nome, valor] : valores)
        Texto(nome, Valor(valor));

    // The first row is laid out from the products' total leftwards: four or five cells.
    const bool tributos = tot.vTotTrib > Currency();
    const QStringList celulaTributos = {QStringLiteral("rliDivImposto4"),
                                        QStringLiteral("lblTotalTributos"),
                                        QStringLiteral("rllTotalTributos")};
    // The total-taxes divider, caption and value are shown only when vTotTrib is above zero, and
    // hidden otherwise.
    Mostrar(celulaTributos, tributos);
    // Four cells share less width than three: 4×116 = 464 against 3×144 = 432.
    const double largura = tributos ? 116 : 144;
    // The fifth divider stays fixed; the cells are packed from it leftwards.
    const double divisor5 = C(QStringLiteral("rliDivImposto5"))->rect.left();
    struct Celula {
        QString divisor, legenda, valor;
    };
    QList<Celula> celulas = {{QStringLiteral("rliDivImposto1"), QStringLiteral("lblValorICMS"),
                              QStringLiteral("rllValorICMS")},
                             {QStringLiteral("rliDivImposto2"), QStringLiteral("lblBaseICMSST"),
                              QStringLiteral("rllBaseICMSST")},
                             {QStringLiteral("rliDivImposto3"), QStringLiteral("lblValorICMSST"),
                              QStringLiteral("rllValorICMSST")}};
    if (tributos) {
        Texto(QStringLiteral("rllTotalTributos"), Valor(tot.vTotTrib));
        celulas << Celula{QStringLiteral("rliDivImposto4"), QStringLiteral("lblTotalTributos"),
                          QStringLiteral("rllTotalTributos")};
    }
    // The first cell starts width × count to the left of divider 5. Example: divider 5 at 600 with
    // three cells starts at 600−432 = 168, then 312 and 456.
    double esquerda = divisor5 - largura * celulas.size();
    for (const Celula& c : celulas) {
        C(c.divisor)->rect.moveLeft(esquerda);
        // Inside a cell the caption sits 3 units and the value 7 units right of its divider, and
        // the value is 10 narrower than the cell.
        C(c.legenda)->rect.moveLeft(esquerda + 3);
        QRectF& valor = C(c.valor)->rect;
        valor.moveLeft(esquerda + 7);
        valor.setWidth(largura - 10);
        esquerda += largura;
    }
    // The ICMS base is not moved; its width is cut to end 10 before the first moved divider, so it
    // fills whatever the other cells leave.
    C(QStringLiteral("rllBaseICMS"))
        ->rect.setWidth(C(QStringLiteral("rliDivImposto1"))->rect.left() - 10);
}

// Fills the carrier and vehicle labels from the note's transport group.
void TfrlDANFeRLRetrato::Transporte() {
    const TTransp& transp = fpNFe->Transp;
    // The freight mode's text depends on the layout version, converted from the note's infNFe
    // version.
    Texto(QStringLiteral("rllTransModFrete"),
          DescricaoModalidadeFrete(transp.modFrete, NumeroParaVersaoDF(fpNFe->infNFe.Versao())));
    const TTransporta& t = transp.Transporta;
    Texto(QStringLiteral("rllTransCNPJ"), FormatarDocumento(t.CNPJCPF));
    Texto(QStringLiteral("rllTransNome"), t.xNome);
    Texto(QStringLiteral("rllTransIE"), t.IE);
    Texto(QStringLiteral("rllTransEndereco"), t.xEnder);
    Texto(QStringLiteral("rllTransCidade"), t.xMun);
    Texto(QStringLiteral("rllTransUF"), t.UF);
    Texto(QStringLiteral("rllTransCodigoANTT"), transp.veicTransp.RNTC);
    Texto(QStringLiteral("rllTransPlaca"), transp.veicTransp.placa);
    Texto(QStringLiteral("rllTransUFPlaca"), transp.veicTransp.UF);
}

namespace {

// A volume's values in the order of the box's columns.
QStringList TextosDoVolume(const TVolCollectionItem& v) {
    // Weights print with three decimals.
    const QString peso = MascaraDecimais(3);
    // A quantity of zero or less and weights that are not above zero print empty, so an unfilled
    // volume shows blank cells. The order must match ValoresDoVolume and VolumeEmTexto's captions,
    // which are read by index.
    return QStringList{v.qVol > 0 ? QString::number(v.qVol) : QString(),
                       v.esp,
                       v.marca,
                       v.nVol,
                       v.pesoL > Currency() ? Valor(v.pesoL, peso) : QString(),
                       v.pesoB > Currency() ? Valor(v.pesoB, peso) : QString()};
}

// A volume as the additional data lists it: its filled values, each after its caption.
QString VolumeEmTexto(const TVolCollectionItem& v) {
    // Captions by index, in the same column order as TextosDoVolume.
    static const QStringList legendas = {
        QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"),      QStringLiteral("MARCA"),
        QStringLiteral("NUMERAÇÃO"),  QStringLiteral("PESO LÍQUIDO"), QStringLiteral("PESO BRUTO")};
    const QStringList valores = TextosDoVolume(v);
    QStringList partes;
    // Empty values and their captions are skipped. Example: quantity 2 and species "CX" give
    // "QUANTIDADE 2 ESPÉCIE CX"; a volume with nothing filled gives an empty string.
    for (qsizetype k = 0; k < valores.size(); ++k)
        if (!valores[k].isEmpty())
            partes << legendas[k] + u' ' + valores[k];
    return partes.join(u' ');
}

} // namespace

// Collects text that did not fit on page 1, for the additional data.
void TfrlDANFeRLRetrato::ContinuarNosDadosAdicionais(const QString& titulo,
                                                     const QStringList& entradas) {
    // An empty list adds nothing. Otherwise one entry is appended: the title, ": ", then the
    // entries joined by "; ".
    if (!entradas.isEmpty())
        FContinuacoes << titulo + QStringLiteral(": ") + entradas.join(QStringLiteral("; "));
}

namespace {

// The six value labels in column order. The index is shared with TextosDoVolume and
// ValorNumericoDoVolume, so reordering one breaks the others.
const QStringList& ValoresDoVolume() {
    static const QStringList nomes = {
        QStringLiteral("rllTransQTDE"),    QStringLiteral("rllTransEspecie"),
        QStringLiteral("rllTransMarca"),   QStringLiteral("rllTransNumeracao"),
        QStringLiteral("rllTransPesoLiq"), QStringLiteral("rllTransPesoBruto")};
    return nomes;
}

// The quantity and the weights, which print whole.
bool ValorNumericoDoVolume(qsizetype coluna) {
    // Indices 0, 4 and 5 of ValoresDoVolume.
    return coluna == 0 || coluna == 4 || coluna == 5;
}

} // namespace

// The volumes' rows are as tall as the text they print, so that no row reaches into the next
// or out of the box: the first row takes what its cell leaves under the caption (and at least
// the template's height), and a font whose line is taller than that is made smaller.
double TfrlDANFeRLRetrato::LinhaDosVolumes() {
    // The first value label stands for all six, which share one row.
    ReportControl* modelo = C(ValoresDoVolume().first());
    const double lh = ReportMetrics::lineHeight(modelo->font);
    // The space from the bottom of the cell's caption to the label's bottom.
    const double sobLegenda =
        modelo->rect.bottom() - FundoDaLegenda(*modelo->band(), *modelo, Opcoes().AltLinhaComun);
    // Example: template height 8, line height 9.3 (ceil 10), 12 below the caption: min(10, 12) =
    // 10 and max(8, 10) = 10.
    const double altura = qMax(modelo->rect.height(), qMin(std::ceil(lh), sobLegenda));
    ReportFont fonte = modelo->font;
    // The font shrinks in steps of 0.5, never below kMenorFonte, so a font still too tall at that
    // size is kept.
    while (fonte.size > kMenorFonte && ReportMetrics::lineHeight(fonte) > altura)
        fonte.size = qMax(kMenorFonte, fonte.size - 0.5);
    for (const QString& nome : ValoresDoVolume()) {
        ReportControl* c = C(nome);
        c->font.size = fonte.size;
        // Each label keeps its bottom and takes the row's height upwards.
        c->rect.setTop(c->rect.bottom() - altura);
        // Only labels already tracked for number fitting get their new size recorded; others are
        // not added.
        if (FFontesDosNumeros.contains(c))
            FFontesDosNumeros.insert(c, fonte.size);
    }
    return altura;
}

// Prints as many volumes as page 1 has room for, one row each, then grows the carrier box and its
// band to fit them.
void TfrlDANFeRLRetrato::Volumes() {
    const QStringList& nomes = ValoresDoVolume();
    const TVolCollection& vols = fpNFe->Transp.Vol;
    // Cleared first, so a note without volumes prints no template text.
    for (const QString& nome : nomes)
        Texto(nome, QString());
    ReportBand* banda = B(QStringLiteral("rlbTransp"));
    // Must run before the copies are made, since each copy takes the resized model's rect and
    // font.
    const double linha = LinhaDosVolumes();
    // The box grows a row a volume while page 1 keeps room for the other boxes and the start
    // of the items; the volumes after that go on in the additional data.
    const int cabem = 1 + qMax(0, int((SobraDaPrimeiraPagina(banda) - banda->height) / linha));
    // Zero volumes give zero rows; only the rows beyond the first grow the box.
    const int impressos = qMin(vols.Count(), cabem);
    QStringList restantes;
    for (int i = impressos; i < vols.Count(); ++i)
        restantes << VolumeEmTexto(vols.Items(i));
    // Only volumes past the printed ones are continued, each as VolumeEmTexto builds it.
    ContinuarNosDadosAdicionais(QStringLiteral("CONTINUAÇÃO DOS VOLUMES TRANSPORTADOS"), restantes);
    for (int i = 0; i < impressos; ++i) {
        const QStringList valores = TextosDoVolume(vols.Items(i));
        for (qsizetype k = 0; k < nomes.size(); ++k) {
            ReportLabel* modelo = L(nomes[k]);
            // The first volume uses the template's own labels.
            if (i == 0) {
                modelo->text = valores[k];
                continue;
            }
            // Each further volume prints on a row of its own labels under the first.
            ReportLabel* copia = banda->add<ReportLabel>(nomes[k] + QString::number(i),
                                                         modelo->rect.translated(0, i * linha));
            copia->alignment = modelo->alignment;
            copia->autoSize = modelo->autoSize;
            copia->font = modelo->font;
            copia->tag = modelo->tag;
            copia->fitText = modelo->fitText;
            copia->minimumFontSize = modelo->minimumFontSize;
            copia->text = valores[k];
            // A numeric copy that cannot be fitted to its cell is passed to RecusarNumero,
            // described as, for example, "PESO LÍQUIDO do volume 3".
            if (ValorNumericoDoVolume(k) && !AjustarNumero(copia, copia->font.size))
                RecusarNumero(copia->text, QStringLiteral("%1 do volume %2")
                                               .arg(k == 0   ? QStringLiteral("QUANTIDADE")
                                                    : k == 4 ? QStringLiteral("PESO LÍQUIDO")
                                                             : QStringLiteral("PESO BRUTO"))
                                               .arg(i + 1));
        }
    }
    ReportControl* frame = C(QStringLiteral("rliTransp"));
    // Zero for one volume or none; for three rows of 10 it is 20.
    const double extra = qMax(0, impressos - 1) * linha;
    frame->rect.setHeight(frame->rect.height() + extra);
    // Dividers of this band whose position index plus span reaches 3 or more are stretched to the
    // frame's new bottom.
    for (auto it = FModelo.Posicoes().cbegin(); it != FModelo.Posicoes().cend(); ++it) {
        if (it.key()->band() == banda && it.value().papel == TPosicaoLinha::Papel::Divider &&
            it.value().index + it.value().span >= 3)
            it.key()->rect.setBottom(frame->rect.bottom());
    }
    // The band ends 2 units below the frame.
    banda->height = frame->rect.bottom() + 2;
}

// Sets the invoice box's title, its visibility and its four columns.
void TfrlDANFeRLRetrato::Fatura() {
    const TFat& fat = fpNFe->Cobr.Fat;
    const bool exibe = Opcoes().ExibeCampoFatura;
    ReportBand* banda = B(QStringLiteral("rlbFaturaReal"));
    banda->visible = exibe;
    // From layout 4.0 the box always reads "DADOS DA FATURA" and shows only with an invoice
    // number.
    if (fpNFe->infNFe.Versao() >= 4.0) {
        Texto(QStringLiteral("RLLabelPag"), QString());
        Texto(QStringLiteral("RlbDadoPagamento"), QStringLiteral("DADOS DA FATURA"));
        banda->visible = exibe && !fat.nFat.isEmpty();
    } else {
        // Before 4.0 the title follows the payment indicator; only "other" also needs an invoice
        // number, and ipNenhum keeps the template's text.
        switch (fpNFe->Ide.indPag) {
        case ipVista:
            Texto(QStringLiteral("RlbDadoPagamento"), QStringLiteral("PAGAMENTO A VISTA"));
            break;
        case ipPrazo:
            Texto(QStringLiteral("RlbDadoPagamento"), QStringLiteral("PAGAMENTO A PRAZO"));
            break;
        case ipOutras:
            Texto(QStringLiteral("RlbDadoPagamento"), QStringLiteral("OUTROS"));
            banda->visible = exibe && !fat.nFat.isEmpty();
            break;
        case ipNenhum:
            break;
        }
    }
    struct Coluna {
        QString legenda, valor, texto;
        double esquerda;
        QString dado;
    };
    const QList<Coluna> colunas = {
        {QStringLiteral("RLLabelNUmero"), QStringLiteral("RlbDadoNumero"), QStringLiteral("NÚMERO"),
         264, fat.nFat},
        {QStringLiteral("RLLabelValor"), QStringLiteral("RlbDadoValorOriginal"),
         QStringLiteral("VALOR ORIGINAL"), 439, Valor(fat.vOrig)},
        {QStringLiteral("RLLabelDupl"), QStringLiteral("RlbDadoValorDesconto"),
         QStringLiteral("VALOR DESCONTO"), 541, Valor(fat.vDesc)},
        {QStringLiteral("RLLabelLIQ"), QStringLiteral("RlbDadoValorLiquido"),
         QStringLiteral("VALOR LÍQUIDO"), 652, Valor(fat.vLiq)}};
    // Without an invoice number, every caption and value is blanked, even when the invoice has
    // amounts.
    for (const Coluna& c : colunas) {
        if (fat.nFat.isEmpty()) {
            Texto(c.legenda, QString());
            Texto(c.valor, QString());
            continue;
        }
        // Each value is held under its caption and follows it.
        ReportControl* legenda = C(c.legenda);
        // The value is shifted by the caption's move before the caption itself moves, since the
        // shift is measured from the caption's old left. Example: caption at 250 moved to 264
        // shifts its value by 14.
        C(c.valor)->rect.translate(c.esquerda - legenda->rect.left(), 0);
        legenda->rect.moveLeft(c.esquerda);
        Texto(c.legenda, c.texto);
        Texto(c.valor, c.dado);
    }
}

// Fills up to 60 duplicate slots, continues the rest in the additional data and sizes the box to
// the rows used.
void TfrlDANFeRLRetrato::Duplicatas() {
    const TDupCollection& dups = fpNFe->Cobr.Dup;
    ReportBand* banda = B(QStringLiteral("rlbFatura"));
    banda->visible = dups.Count() > 0;
    // All 60 slots are cleared, so slots past the note's duplicates print empty.
    for (int n = 1; n <= 60; ++n)
        for (const QString& prefixo : {QStringLiteral("rllFatNum"), QStringLiteral("rllFatData"),
                                       QStringLiteral("rllFatValor")})
            Texto(prefixo + QString::number(n), QString());
    // Each number keeps to its slot (one growing with its text ran under its due date): a long
    // one is made to fit it.
    const int preenchidos = qMin(dups.Count(), 60);
    for (int i = 0; i < preenchidos; ++i) {
        const QString n = QString::number(i + 1);
        Texto(QStringLiteral("rllFatNum") + n, dups.Items(i).nDup);
        Texto(QStringLiteral("rllFatData") + n, FormatarData(dups.Items(i).dVenc));
        Texto(QStringLiteral("rllFatValor") + n, Valor(dups.Items(i).vDup));
    }
    QStringList restantes;
    for (int i = preenchidos; i < dups.Count(); ++i)
        restantes << QStringLiteral("Nº %1 VENC. %2 VALOR %3")
                         .arg(dups.Items(i).nDup, FormatarData(dups.Items(i).dVenc),
                              Valor(dups.Items(i).vDup));
    // The band is visible whenever there is a duplicate, so continuation is skipped only when
    // there are none.
    if (banda->visible)
        ContinuarNosDadosAdicionais(QStringLiteral("CONTINUAÇÃO DAS DUPLICATAS"), restantes);
    ReportControl* frame = C(QStringLiteral("rliFatura"));
    // Example: 9 duplicates take 3 rows: 26+1+26 = 53.
    frame->rect.setHeight(AlturaQuadroSlots(preenchidos));
    for (const QString& divisor :
         {QStringLiteral("rliFatura1"), QStringLiteral("rliFatura2"), QStringLiteral("rliFatura3")})
        C(divisor)->rect =
            QRectF(C(divisor)->rect.left(), frame->rect.top(), 1, frame->rect.height());
    // The band is 17 units taller than the frame.
    banda->height = frame->rect.height() + 17;
}

// Fills up to 16 payment slots and chooses the row step from whether any description wraps.
void TfrlDANFeRLRetrato::Pagamentos() {
    const TpagCollection& pags = fpNFe->pag;
    ReportBand* banda = B(QStringLiteral("rlbPagamentoReal"));
    // Shown only when the option asks for the box and the note has payments.
    banda->visible = Opcoes().ExibeCampoDePagamento == eipQuadro && pags.Count() > 0;
    for (int n = 0; n < 16; ++n) {
        Texto(QStringLiteral("RLPagDescricao") + QString::number(n), QString());
        Texto(QStringLiteral("RLPagValor") + QString::number(n), QString());
    }
    const int preenchidos = qMin(pags.Count(), 16);
    bool duasLinhas = false;
    for (int i = 0; i < preenchidos; ++i) {
        const TpagCollectionItem& p = pags.Items(i);
        ReportLabel* descricao = L(QStringLiteral("RLPagDescricao") + QString::number(i));
        // The whole description: two codes whose texts begin alike print apart.
        descricao->text = DescricaoFormaPagamento(p.tPag, p.xPag, p.tPagEscrito);
        // The widths are measured before the repositioning below, which changes only tops and
        // heights, so they still hold.
        duasLinhas = duasLinhas || ReportMetrics::textWidth(descricao->font, descricao->text) >
                                       descricao->rect.width();
        Texto(QStringLiteral("RLPagValor") + QString::number(i), Valor(p.vPag));
    }
    // A description too long for its cell wraps: the rows then take two lines of the font a
    // little above the smallest a text is made.
    ReportFont duas = L(QStringLiteral("RLPagDescricao0"))->font;
    duas.size = kMenorFonte + 1.5;
    // Example: a line height of 6.2 gives ceil(12.4) + 2 = 15 per row; otherwise the step stays
    // 13.
    const double passo =
        duasLinhas ? std::ceil(2 * ReportMetrics::lineHeight(duas)) + 2 : kPassoSlots;
    for (int n = 0; n < 16; ++n)
        for (const QString& prefixo :
             {QStringLiteral("RLPagDescricao"), QStringLiteral("RLPagValor")}) {
            QRectF& r = C(prefixo + QString::number(n))->rect;
            // All 16 slots are placed, filled or not, four to a row: slot 5 sits in row 1, at 26 +
            // step.
            r.moveTop(kTopoSlots + (n / 4) * passo);
            r.setHeight(passo - 2);
        }
    QStringList restantes;
    for (int i = preenchidos; i < pags.Count(); ++i) {
        const TpagCollectionItem& p = pags.Items(i);
        // A continued payment reads as its description, " R$ " and its value.
        restantes << DescricaoFormaPagamento(p.tPag, p.xPag, p.tPagEscrito) +
                         QStringLiteral(" R$ ") + Valor(p.vPag);
    }
    if (banda->visible)
        ContinuarNosDadosAdicionais(QStringLiteral("CONTINUAÇÃO DOS PAGAMENTOS"), restantes);
    ReportControl* frame = C(QStringLiteral("rliPagamentoReal"));
    // The step is passed on, so the box grows by the taller rows.
    frame->rect.setHeight(AlturaQuadroSlots(preenchidos, passo));
    for (const QString& divisor :
         {QStringLiteral("rliPagamentoReal1"), QStringLiteral("rliPagamentoReal2"),
          QStringLiteral("rliPagamentoReal3")})
        C(divisor)->rect =
            QRectF(C(divisor)->rect.left(), frame->rect.top(), 1, frame->rect.height());
    banda->height = frame->rect.height() + 17;
}

// A payment's description ends before its value's digits: the template's cells overlap by a
// few pixels, which a wide value at a large size would fill.
void TfrlDANFeRLRetrato::DescricoesAntesDosValores() const {
    for (int n = 0; n < 16; ++n) {
        const ReportLabel* valor = L(QStringLiteral("RLPagValor") + QString::number(n));
        // Empty slots are skipped, leaving their descriptions as they are.
        if (valor->text.isEmpty())
            continue;
        const double digitos =
            valor->rect.right() - ReportMetrics::textWidth(valor->font, valor->text) - 2;
        QRectF& descricao = C(QStringLiteral("RLPagDescricao") + QString::number(n))->rect;
        // Example: value right edge 200 with text width 30 gives 168; a description ending at 175
        // is cut back to 168, and one ending before 168 is left alone.
        if (descricao.right() > digitos)
            descricao.setRight(digitos);
    }
}
