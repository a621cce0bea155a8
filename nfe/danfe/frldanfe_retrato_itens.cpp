// The portrait DANFE's lower half: the item table and its columns, the additional data with
// its continuation band, and the ISSQN box.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpmetrics.h"
#include "posprinter/util/kvutil_numero.h"

namespace {

QString Numero(double valor) {
    return FormatarNumeroBrasil(valor);
}

// The Currency overload converts to double and formats the same way as the other overload.
QString Numero(Currency valor) {
    return FormatarNumeroBrasil(valor.toDouble());
}

// The control keeps its top and height; only its left edge and width change.
void MoverPara(ReportControl* c, double esquerda, double largura) {
    c->rect = QRectF(esquerda, c->rect.top(), largura, c->rect.height());
}

// A caption of one line at top 18, or of two lines.
void Legenda(ReportControl* c, bool umaLinha) {
    // A one-line caption gets top 18 and height 7; a two-line caption gets top 14 and height 14.
    c->rect.moveTop(umaLinha ? 18 : 14);
    c->rect.setHeight(umaLinha ? 7 : 14);
}

} // namespace

void TfrlDANFeRLRetrato::ColunasItens() {
    const int largura = Opcoes().LarguraCodProd;
    C(QStringLiteral("txtCodigo"))->rect.setWidth(largura);
    ReportMemo* codigo = M(QStringLiteral("rlmCodProd"));
    codigo->rect.setWidth(largura);
    ReportControl* divisor = C(QStringLiteral("rlsDivProd"));
    // The code column's divider sits 2 past the code width, and the description caption runs from
    // 2 past it to 3 short of the NCM divider. For example, a width of 60 puts the divider at 62
    // and starts the caption at 64.
    divisor->rect.moveLeft(largura + 2);
    C(QStringLiteral("LinhaDescricao"))->rect.moveLeft(divisor->rect.left());
    const double divisorNCM = C(QStringLiteral("rlsDivProd2"))->rect.left();
    ReportMemo* descricao = M(QStringLiteral("rlmDescricaoProduto"));
    MoverPara(descricao, divisor->rect.left() + 2, divisorNCM - divisor->rect.left() - 3);
    const double linhaDescricao = C(QStringLiteral("LinhaDescricao"))->rect.left();
    // The description text starts 2 past LinhaDescricao and stops 24 short of LinhaNCM.
    MoverPara(C(QStringLiteral("rlmDescricao")), linhaDescricao + 2,
              C(QStringLiteral("LinhaNCM"))->rect.left() - linhaDescricao - 24);

    const bool desconto = Opcoes().ManterColunaDesconto(fpNFe->Total.ICMSTot.vDesc.toDouble());
    Mostrar({QStringLiteral("txtValorDesconto"), QStringLiteral("lblPercValorDesc"),
             QStringLiteral("lblPercValorDesc1"), QStringLiteral("LinhaDesconto"),
             QStringLiteral("rlsDivProd14")},
            desconto);
    // The hidden discount column's right edge is still read from its rectangle. For example, with
    // a left of 400 and a right of 550, w is (150 − 12) / 3 = 46. Quantity then takes 400–446, the
    // first divider 448, the unit price 450–496, the second divider 498, and the total 500–550.
    if (!desconto) {
        // Quantity, unit price and total share the discount column's room.
        const double esquerda = C(QStringLiteral("lblQuantidade"))->rect.left();
        const double direita = C(QStringLiteral("txtValorDesconto"))->rect.right();
        const int w = int((direita - esquerda - 12) / 3);
        for (const QString& nome :
             {QStringLiteral("lblQuantidade"), QStringLiteral("txtQuantidade")})
            MoverPara(C(nome), esquerda, w);
        for (const QString& nome :
             {QStringLiteral("rlsDivProd7"), QStringLiteral("LinhaValorUnitario")})
            C(nome)->rect.moveLeft(esquerda + w + 2);
        const double unitario = esquerda + w + 4;
        for (const QString& nome :
             {QStringLiteral("lblValorUnitarioSup"), QStringLiteral("lblValorUnitarioInf"),
              QStringLiteral("txtValorUnitario")})
            MoverPara(C(nome), unitario, w);
        for (const QString& nome :
             {QStringLiteral("rlsDivProd8"), QStringLiteral("LinhaValorTotal")})
            C(nome)->rect.moveLeft(unitario + w + 2);
        for (const QString& nome :
             {QStringLiteral("lblValorTotalSup"), QStringLiteral("lblValorTotal"),
              QStringLiteral("txtValorTotal")})
            MoverPara(C(nome), unitario + w + 4, direita - (unitario + w + 4));
    }
    // Captions are picked from the final widths, so they must be set after the columns move.
    LegendasDasColunas();
}

// Each column's caption in as many words and lines as its width has room for.
void TfrlDANFeRLRetrato::LegendasDasColunas() {
    const int largura = Opcoes().LarguraCodProd;
    ReportMemo* codigo = M(QStringLiteral("rlmCodProd"));
    // The code caption takes one line above a width of 90 and is abbreviated below 114. A width of
    // 100, for example, prints the short caption on one line.
    Legenda(codigo, largura > 90);
    codigo->text = largura < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                                 : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    ReportMemo* descricao = M(QStringLiteral("rlmDescricaoProduto"));
    const double larguraDescricao = descricao->rect.width();
    // The description caption takes one line above a width of 128 and is abbreviated below 73.
    Legenda(descricao, larguraDescricao > 128);
    descricao->text = larguraDescricao < 73 ? QStringLiteral("DESCR. PROD. / SERV.")
                                            : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    const double quantidade = C(QStringLiteral("lblQuantidade"))->rect.width();
    Texto(QStringLiteral("lblQuantidade"),
          quantidade < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"));
    const auto duasLegendas = [this](const QString& sup, const QString& inf, double largura,
                                     double limite, const QString& inferior,
                                     const QString& inteira) {
        ReportLabel* de = L(sup);
        ReportLabel* ate = L(inf);
        // A column narrower than its limit splits its caption into "VALOR" at top 14 and the lower
        // word at top 21. Otherwise the whole caption sits at top 18 and the lower label is
        // emptied. In the 46- and 50-wide example above, both columns split, since 46 < 62 and 50
        // < 53.
        if (largura < limite) {
            de->text = QStringLiteral("VALOR");
            de->rect.moveTop(14);
            ate->text = inferior;
            ate->rect.moveTop(21);
        } else {
            de->text = inteira;
            de->rect.moveTop(18);
            ate->text.clear();
        }
    };
    duasLegendas(QStringLiteral("lblValorUnitarioSup"), QStringLiteral("lblValorUnitarioInf"),
                 C(QStringLiteral("txtValorUnitario"))->rect.width(), 62,
                 QStringLiteral("UNITÁRIO"), QStringLiteral("VALOR UNITÁRIO"));
    duasLegendas(QStringLiteral("lblValorTotalSup"), QStringLiteral("lblValorTotal"),
                 C(QStringLiteral("txtValorTotal"))->rect.width(), 53, QStringLiteral("TOTAL"),
                 QStringLiteral("VALOR TOTAL"));
}

// The items carry a CSOSN in the simple regime and for the individual micro-entrepreneur, a
// CST in the others; with a regime code the table lacks, whatever the items carry.
bool TfrlDANFeRLRetrato::UsaCSOSN() const {
    const TpcnCRT crt = fpNFe->Emit.CRT;
    // A listed regime decides the answer alone. With an unlisted regime, the items decide: any
    // item carrying a CST, as a code or as written text, gives false. No items at all also gives
    // false.
    if (crt != crtNaoListado)
        return crt == crtSimplesNacional || crt == crtMEI;
    for (int i = 0; i < fpNFe->Det.Count(); ++i) {
        const TICMS& icms = fpNFe->Det.Items(i).Imposto.ICMS;
        if (icms.CST != cstVazio || !icms.CSTEscrito.isEmpty())
            return false;
    }
    return fpNFe->Det.Count() > 0;
}

void TfrlDANFeRLRetrato::LegendasItens() {
    Texto(QStringLiteral("lblCST"), UsaCSOSN() ? QStringLiteral("CSOSN") : QStringLiteral("CST"));
    Texto(QStringLiteral("lblPercValorDesc"),
          Opcoes().ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)") : QStringLiteral("VALOR"));
    // Together with the value swap in ValoresDoItem, this makes the total column show the discount
    // and the discount column show the net value.
    if (FTotalLiquido && C(QStringLiteral("txtValorDesconto"))->visible) {
        Texto(QStringLiteral("lblValorTotal"), QStringLiteral("DESCONTO"));
        Texto(QStringLiteral("lblPercValorDesc1"), QStringLiteral("LÍQUIDO"));
    }
}

// One record per part of an item: nearly every item is one part, its row; an item taller
// than a page goes on over the pages after it (PecasDoItem).
void TfrlDANFeRLRetrato::subItensDataRecord(int RecNo, bool& Eof) {
    // Record 1 resets the state. FNumItem becomes −1 and the part list is emptied, so the
    // increment below moves on to item 0 and computes its parts.
    if (RecNo == 1) {
        FNumItem = -1;
        FPecas.clear();
        FPeca = 0;
    }
    // For example, for an item of two parts, record 1 starts item 0 at part 0 and record 2 prints
    // part 1. Record 3 finds FPeca at 2, which is not below the part count, and moves on to item
    // 1.
    if (++FPeca >= int(FPecas.size())) {
        ++FNumItem;
        FPeca = 0;
        FPecas.clear();
    }
    // Eof is reached once the item index passes the last item, and FItensImpressos mirrors it.
    Eof = FNumItem >= fpNFe->Det.Count();
    FItensImpressos = Eof;
    if (!Eof && FPecas.empty())
        PecasDoItem(FNumItem);
}

void TfrlDANFeRLRetrato::rlbItensBeforePrint(bool& printIt) {
    // This relies on subItensDataRecord having filled FPecas for the current item.
    const TPecaItem& peca = FPecas[std::size_t(FPeca)];
    ReportBand* informacao = B(QStringLiteral("RLBandInfAd"));
    informacao->visible = peca.informacao;
    // A part marked informacao suppresses the item row. Instead, it prints lines desde up to ate
    // of FInformacao in the RLBandInfAd band.
    if (peca.informacao) {
        printIt = false;
        Texto(QStringLiteral("RLMemoInfAd"),
              FInformacao.mid(peca.desde, peca.ate - peca.desde).join(u'\n'));
        return;
    }
    if (peca.desde == 0)
        PreencherValoresDoItem(FNumItem);
    else
        LimparValoresDoItem();
    Texto(QStringLiteral("rlmDescricao"),
          FDescricao.mid(peca.desde, peca.ate - peca.desde).join(u'\n'));

    ReportLabel* fundo = L(QStringLiteral("FundoItem"));
    // When the option is on, the highlight goes behind every item with an odd index (the second,
    // the fourth, and so on), as tall as the item band.
    fundo->visible = Opcoes().AlternaCoresProdutos && FNumItem % 2 == 1;
    fundo->background = fpCorDestaqueProdutos;
    fundo->rect.setHeight(B(QStringLiteral("rlbItens"))->height);
}

namespace {

// The row's value labels.
const QStringList& ValoresDaLinha() {
    static const QStringList nomes = {
        QStringLiteral("txtNCM"),           QStringLiteral("txtCST"),
        QStringLiteral("txtCFOP"),          QStringLiteral("txtValorTotal"),
        QStringLiteral("txtValorDesconto"), QStringLiteral("txtBaseICMS"),
        QStringLiteral("txtValorICMS"),     QStringLiteral("txtValorIPI"),
        QStringLiteral("txtAliqICMS"),      QStringLiteral("txtAliqIPI")};
    return nomes;
}

} // namespace

QList<std::pair<QString, QString>>
TfrlDANFeRLRetrato::ValoresDoItem(const TDetCollectionItem& det) const {
    const TProd& prod = det.Prod;
    const TImposto& imposto = det.Imposto;
    const TKvNFeDANFeRL& o = Opcoes();
    QString cst;
    // The situation code stays empty for an item that has an ISSQN service code. Otherwise it is
    // the origin followed by the code. For example, origin "0" with CSOSN "102" in the simple
    // regime gives "0102", and an item there carrying only CST "00" gives "000".
    if (imposto.ISSQN.cListServ.isEmpty()) {
        const TICMS& icms = imposto.ICMS;
        const QString csosn = CodigoComoEscrito(icms.CSOSN, icms.CSOSNEscrito);
        const QString situacao = CodigoComoEscrito(icms.CST, icms.CSTEscrito);
        // The code the item carries, when it carries only the other one.
        cst = CodigoComoEscrito(icms.orig, icms.origEscrito) +
              (UsaCSOSN() ? (csosn.isEmpty() ? situacao : csosn)
                          : (situacao.isEmpty() ? csosn : situacao));
    }
    QList<std::pair<QString, QString>> valores = {
        {QStringLiteral("txtCodigo"), o.ManterCodigo(prod.cEAN, prod.cProd)},
        {QStringLiteral("txtNCM"), prod.NCM},
        {QStringLiteral("txtCFOP"), prod.CFOP},
        {QStringLiteral("txtCST"), cst}};

    const bool tributavel = o.ImprimeValor == iuTributavel;
    // Commercial and taxable units print together only when the option asks for both and the two
    // units differ. Otherwise the taxable ones print only under iuTributavel, and the commercial
    // ones otherwise.
    if (o.ImprimeValor == iuComercialETributavel && prod.uCom != prod.uTrib) {
        valores << std::pair{QStringLiteral("txtUnidade"), o.ManterUnidades(prod.uCom, prod.uTrib)}
                << std::pair{QStringLiteral("txtQuantidade"),
                             o.ManterQuantidades(prod.qCom.toDouble(), prod.qTrib.toDouble())}
                << std::pair{QStringLiteral("txtValorUnitario"),
                             o.ManterValoresUnitarios(prod.vUnCom, prod.vUnTrib, prod.vUnComEscrito,
                                                      prod.vUnTribEscrito)};
    } else {
        valores << std::pair{QStringLiteral("txtUnidade"), tributavel ? prod.uTrib : prod.uCom}
                << std::pair{QStringLiteral("txtQuantidade"),
                             o.FormatarQuantidade((tributavel ? prod.qTrib : prod.qCom).toDouble(),
                                                  true)}
                << std::pair{QStringLiteral("txtValorUnitario"),
                             tributavel ? o.FormatarValorUnitario(prod.vUnTrib, prod.vUnTribEscrito)
                                        : o.FormatarValorUnitario(prod.vUnCom, prod.vUnComEscrito)};
    }

    // The net value goes to the discount column only while that column prints; otherwise the
    // total column keeps the item's value.
    const double d = o.ManterVDesc(prod.vDesc, prod.vUnCom, prod.qCom.toDouble());
    const double vProd = prod.vProd.toDouble();
    const bool liquido = FTotalLiquido && C(QStringLiteral("txtValorDesconto"))->visible;
    // For example, with vProd 100 and a discount d of 10, the net mode puts 10 under "DESCONTO" in
    // the total column and 90 under "LÍQUIDO" in the discount column. Otherwise the total column
    // shows 100 and the discount column 10.
    valores << std::pair{QStringLiteral("txtValorTotal"), Numero(liquido ? d : vProd)}
            << std::pair{QStringLiteral("txtValorDesconto"), Numero(liquido ? vProd - d : d)}
            << std::pair{QStringLiteral("txtBaseICMS"), Numero(imposto.ICMS.vBC)}
            << std::pair{QStringLiteral("txtValorICMS"), Numero(imposto.ICMS.vICMS)}
            << std::pair{QStringLiteral("txtAliqICMS"), Numero(imposto.ICMS.pICMS)}
            << std::pair{QStringLiteral("txtValorIPI"), Numero(imposto.IPI.vIPI)}
            << std::pair{QStringLiteral("txtAliqIPI"), Numero(imposto.IPI.pIPI)};
    return valores;
}

void TfrlDANFeRLRetrato::PreencherValoresDoItem(int item) {
    const TDetCollectionItem& det = fpNFe->Det.Items(item);
    // Values cached in FValoresDosItens are used when there is an entry for the item; otherwise
    // they are computed now.
    const auto valores = std::size_t(item) < FValoresDosItens.size()
                             ? FValoresDosItens[std::size_t(item)]
                             : ValoresDoItem(det);
    for (const auto& [nome, texto] : valores)
        Texto(nome, texto);
    // AjustarNumerosDoItem receives the item's nItem, not its position in the list.
    AjustarNumerosDoItem(det.Prod.nItem);
}

// The parts after an item's first carry only the rest of its description.
void TfrlDANFeRLRetrato::LimparValoresDoItem() {
    // The description is not cleared here; rlmDescricao gets its own slice separately.
    for (const QString& nome :
         ValoresDaLinha() + QStringList{QStringLiteral("txtCodigo"), QStringLiteral("txtUnidade"),
                                        QStringLiteral("txtQuantidade"),
                                        QStringLiteral("txtValorUnitario")})
        Texto(nome, QString());
}

void TfrlDANFeRLRetrato::DadosAdicionais() {
    ReportMemo* auxiliar = M(QStringLiteral("rlmDadosAdicionaisAuxiliar"));
    ReportMemo* caixa = M(QStringLiteral("rlmDadosAdicionais"));
    ReportBand* continuacao = B(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    // What the boxes had no room for goes on here, each under its own title.
    for (const QString& resto : FContinuacoes)
        auxiliar->text += (auxiliar->text.isEmpty() ? QString() : QStringLiteral("\r\n")) + resto;
    // Line ends at the end (a text ending in ";") print nothing: they must not make the text
    // seem longer than its box.
    QString texto = auxiliar->text;
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    auxiliar->text = texto;
    FContinuacao.clear();
    // The box grows with its text only while it leaves half the page to the rest, and page 1
    // keeps room for the boxes and the start of the items.
    const double crescimento = auxiliar->requiredHeight() - caixa->rect.height();
    // Growth needs all of the following: the option must be on, the text's height must be at most
    // half of a following page, and the extra height must fit in the first page's spare room.
    FDadosCrescem = Opcoes().ExpandirDadosAdicionaisAuto &&
                    auxiliar->requiredHeight() <= AlturaDePaginaSeguinte(false) / 2 &&
                    crescimento <= SobraDaPrimeiraPagina();
    if (FDadosCrescem || auxiliar->requiredHeight() <= caixa->rect.height()) {
        continuacao->visible = false;
    } else {
        // Cut after the last whole word that fits; the rest continues after the items.
        // Lines wrap greedily, so a longer prefix never needs fewer lines: the last blank or
        // line break whose prefix fits is found by halving instead of word by word.
        continuacao->visible = true;
        // The break positions are every blank, CR and LF in the trimmed text.
        QList<qsizetype> quebras;
        for (qsizetype i = 0; i < texto.size(); ++i)
            if (texto[i] == u' ' || texto[i] == u'\r' || texto[i] == u'\n')
                quebras << i;
        // Each probe overwrites the memo's text; the text is set for good after the search.
        const auto cabe = [&](qsizetype fim) {
            auxiliar->text = texto.left(fim);
            return auxiliar->requiredHeight() <= caixa->rect.height();
        };
        qsizetype corte = -1;
        qsizetype de = 0;
        qsizetype ate = quebras.size() - 1;
        // This search finds the last break whose prefix fits. For example, with breaks at 5, 11,
        // 20 and 31 and a box that holds 15 characters, it tries 11 (fits), then 20 (does not).
        // The box then gets 11 characters, and the continuation starts at 12, dropping the break
        // character.
        while (de <= ate) {
            const qsizetype meio = (de + ate) / 2;
            if (cabe(quebras[meio])) {
                corte = quebras[meio];
                de = meio + 1;
            } else {
                ate = meio - 1;
            }
        }
        // When no break fits, or there is none, corte stays −1. The box is then left empty and the
        // whole text continues, because mid(0) returns all of it.
        auxiliar->text = texto.left(qMax<qsizetype>(corte, 0));
        PartesDaContinuacao(texto.mid(corte + 1));
    }
    caixa->text = auxiliar->text;
    // The tax authority memo takes the processing message's xMsg.
    M(QStringLiteral("rlmDadosFisco"))->text = fpNFe->procNFe.xMsg;
}

void TfrlDANFeRLRetrato::ISSQN() {
    const TISSQNtot& iss = fpNFe->Total.ISSQNtot;
    const QString im = fpNFe->Emit.IM;
    // The box shows when the option asks for it, or when services, base and tax add up to more
    // than zero and the issuer has a municipal registration.
    const bool mostra = Opcoes().ExibeDadosISSQN ||
                        ((iss.vServ + iss.vBC + iss.vISS) > Currency() && !im.isEmpty());
    B(QStringLiteral("rlbISSQN"))->visible = mostra;
    // When the box is hidden, its labels keep their previous text.
    if (!mostra)
        return;
    Texto(QStringLiteral("rllISSQNInscricao"), im);
    Texto(QStringLiteral("rllISSQNValorServicos"), Numero(iss.vServ));
    Texto(QStringLiteral("rllISSQNBaseCalculo"), Numero(iss.vBC));
    Texto(QStringLiteral("rllISSQNValorISSQN"), Numero(iss.vISS));
}

// The frame of one part of the continued additional data follows its text.
void TfrlDANFeRLRetrato::LinhasContinuacao() {
    ReportBand* banda = B(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    ReportMemo* memo = M(QStringLiteral("rlmContinuacaoDadosAdicionais"));
    // The memo grows to its full text. The bottom line goes 2 below it, and the side lines run
    // from the top line down through the bottom line, the +1 including its first pixel.
    memo->rect.setHeight(memo->requiredHeight());
    ReportControl* inferior = C(QStringLiteral("LinhaDCInferior"));
    const double superior = C(QStringLiteral("LinhaDCSuperior"))->rect.top();
    inferior->rect.moveTop(memo->rect.bottom() + 2);
    for (const QString& lado :
         {QStringLiteral("LinhaDCEsquerda"), QStringLiteral("LinhaDCDireita")}) {
        QRectF& r = C(lado)->rect;
        r.moveTop(superior);
        r.setHeight(inferior->rect.top() - superior + 1);
    }
    // The band ends one pixel past the bottom line.
    banda->height = inferior->rect.bottom() + 1;
}

void TfrlDANFeRLRetrato::CrescimentoAutomatico() {
    if (!FDadosCrescem)
        return;
    // The band grows with its text; its height is settled here, before the page reserves
    // room for it.
    ReportMemo* memo = M(QStringLiteral("rlmDadosAdicionais"));
    memo->rect.setHeight(memo->requiredHeight());
    // The two frame lines end 10 below the memo, and the system and user labels go 2 below that.
    const double fundo = memo->rect.bottom() + 10;
    for (const QString& nome : {QStringLiteral("RLDraw50"), QStringLiteral("RLDraw51")})
        C(nome)->rect.setBottom(fundo);
    for (const QString& nome : {QStringLiteral("rllSistema"), QStringLiteral("rllUsuario")})
        C(nome)->rect.moveTop(fundo + 2);
    ReportBand* banda = B(QStringLiteral("rlbDadosAdicionais"));
    // qMax means the band can only grow here; a short text keeps the template height.
    banda->height = qMax(banda->height, C(QStringLiteral("rllSistema"))->rect.bottom() + 1);
}
