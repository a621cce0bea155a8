// The items (det): the product with its special groups and the taxes. While an item is read
// the tag reader's document is that item alone, so levels 2 to 4 always lie inside it.
#include "nfe/reader/kvnfe_leitura.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <optional>

namespace {

// Its length moves an item's end just past the closing tag: a "</det>" found at offset 900 gives
// fim 906.
const QString kFimItem = QStringLiteral("</det>");

// The four blank characters that XML allows between the parts of a tag.
bool EspacoXML(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The value of the nItem attribute of a det start tag, wherever it stands among the
// attributes and whatever blanks surround its "=" and whichever quote encloses it.
std::optional<QString> ValorNItem(QStringView tagInicio) {
    // Each match of the name counts only when a blank comes right before it, so a longer name
    // ending in it, such as "xnItem", is passed over. p > 0 also skips a match at the very start,
    // where "<det" stands.
    const QStringView nome = u"nItem";
    for (qsizetype p = tagInicio.indexOf(nome); p > 0; p = tagInicio.indexOf(nome, p + 1)) {
        if (!EspacoXML(tagInicio[p - 1]))
            continue;
        qsizetype i = p + nome.size();
        while (i < tagInicio.size() && EspacoXML(tagInicio[i]))
            ++i;
        // A name not followed by "=" after any blanks, as in "nItemX", is not this attribute, and
        // the search goes on to the next match.
        if (i >= tagInicio.size() || tagInicio[i] != u'=')
            continue;
        ++i;
        while (i < tagInicio.size() && EspacoXML(tagInicio[i]))
            ++i;
        // Once "nItem =" is found, anything other than a quote, or a quote that is never closed,
        // gives no number at all instead of trying a later match.
        if (i >= tagInicio.size() || (tagInicio[i] != u'"' && tagInicio[i] != u'\''))
            return std::nullopt;
        // The value ends at the next copy of its own opening quote, so in nItem='1"2' the double
        // quote is part of the value. Example: ` nItem = "12"` yields "12".
        const qsizetype fecha = tagInicio.indexOf(tagInicio[i], i + 1);
        if (fecha < 0)
            return std::nullopt;
        return tagInicio.mid(i + 1, fecha - i - 1).toString();
    }
    return std::nullopt;
}

// One item element of the document: where it starts and ends, and its number as written.
struct ElementoItem {
    // Offsets in the whole document text.
    qsizetype inicio = -1;
    qsizetype fim = -1; // just past its "</det>"
    // Kept as written, untrimmed and unchecked. LerItens converts it.
    QString numero;
};

// The next det element with an nItem attribute that starts at or after `de` and closes in
// front of `limite`, found through the document's tag index; none when there is none.
std::optional<ElementoItem> ProximoItem(const TLeitor& leitor, qsizetype de, qsizetype limite) {
    const QString& doc = leitor.Arquivo();
    for (qsizetype p = leitor.InicioDeTagNoArquivo(u"det", de); p >= 0 && p < limite;
         p = leitor.InicioDeTagNoArquivo(u"det", p + 1)) {
        // The start tag ends at its first ">". If none comes before limite, the whole search ends,
        // and so it does when the closing tag is missing or lies at or past limite.
        const qsizetype fimTag = doc.indexOf(u'>', p);
        if (fimTag < 0 || fimTag >= limite)
            return std::nullopt;
        const std::optional<QString> numero = ValorNItem(QStringView(doc).mid(p, fimTag - p));
        // A det start tag without nItem is skipped, and the search moves on to the next det start.
        if (!numero)
            continue;
        // The closing tag is sought from the end of the start tag. The element then runs to just
        // past it.
        const qsizetype fecho = leitor.FimDeTagNoArquivo(u"det", fimTag);
        if (fecho < 0 || fecho >= limite)
            return std::nullopt;
        return ElementoItem{p, fecho + kFimItem.size(), *numero};
    }
    return std::nullopt;
}

} // namespace

// Items are the det elements in front of the totals, read in document order; each item's
// number is the one written in its start tag.
void TNFeR::LerItens() {
    // Clears the list first, so reading into the same model a second time does not append.
    nfe_.Det.Clear();
    const qsizetype primeiro = leitor_.InicioDeTagNoArquivo(u"det", 0);
    const qsizetype total = InicioDosTotais();
    // No det, or totals before the first det, means no items are read. Without any totals, total
    // is -1, which is below every start, so no item is read either.
    if (primeiro < 0 || total < primeiro) {
        return;
    }
    // Each search begins at the previous item's end, so det start tags inside an item are never
    // taken as new items. Item numbers are taken as written and are not checked for order or
    // repeats.
    for (std::optional<ElementoItem> elemento = ProximoItem(leitor_, primeiro, total); elemento;
         elemento = ProximoItem(leitor_, elemento->fim, total)) {
        // The item is read as a document of its own, each CR LF line end as LF.
        leitor_.SetParteDoArquivo(elemento->inicio, elemento->fim);
        // This call is outside the try below, so a bad nItem is reported by the attribute's name
        // and its text, without an "Item" prefix. Example: "abc" gives "Atributo nItem de <det>
        // com conteúdo inválido: abc (…)".
        const int numero =
            InteiroExigido(QStringLiteral("Atributo nItem de <det>"), Aparar(elemento->numero));
        // The item becomes the level 1 group, so the level 2 cuts in LerItem look inside it.
        Extrai(1, QStringLiteral("det"));
        // Checked before anything is reserved or added. With MaximoItens 990, the 991st det is
        // refused and the list keeps 990 items.
        if (nfe_.Det.Count() >= MaximoItens)
            throw Exception(TextoNativo(QStringLiteral("NF-e com mais de %1 itens: o leiaute "
                                                       "admite no máximo %1 itens por nota")
                                            .arg(MaximoItens)));
        // Reserved before New, so a refused item is never added to the list.
        Reservar(TMemoriaDaLeitura::Custo(sizeof(TDetCollectionItem)), u"det");
        TDetCollectionItem& item = nfe_.Det.New();
        item.Prod.nItem = numero;
        // RecusarRepeticoes reads this to name the item in its message.
        itemAtual_ = numero;
        try {
            LerItem(item);
        } catch (const EConvertError& e) {
            // A tag name alone does not say which of hundreds of items holds the value.
            throw EConvertError(QStringLiteral("Item %1: %2").arg(numero).arg(e.message()));
        }
        itemAtual_ = 0;
    }
    // The readers that run after the items search the whole text again.
    leitor_.SetArquivoInteiro();
}

// The first start tag of the totals ("<total>", "<total " ... or "<total/>"), through the
// document's tag index; -1 when none.
qsizetype TNFeR::InicioDosTotais() const {
    const qsizetype aberto = leitor_.InicioDeTagNoArquivo(u"total", 0);
    const qsizetype vazio = leitor_.InicioDeTagNoArquivo(u"total/", 0);
    // The earlier of the two that exists wins. aberto 800 with vazio 500 gives 500, aberto -1 with
    // vazio 500 gives 500, aberto 800 with vazio -1 gives 800, and both missing gives -1.
    return aberto < 0 || (vazio >= 0 && vazio < aberto) ? vazio : aberto;
}

void TNFeR::RecusarRepeticoes(QStringView tag, int maximo) const {
    // Inside an item the message names it. Outside the items, where itemAtual_ is 0, it says
    // nothing about items.
    const QString noItem =
        itemAtual_ > 0 ? QStringLiteral(" no item %1").arg(itemAtual_) : QString();
    // A group the layout admits once reads "mais de um grupo", not "mais de 1 grupos".
    const QString quantos =
        maximo == 1 ? QStringLiteral("um grupo") : QStringLiteral("%1 grupos").arg(maximo);
    // The first arg call fills %1 to %3 and the second fills %4. Example: a ninth NVE in item 3
    // gives "NF-e com mais de 8 grupos <NVE> no item 3: o leiaute admite no máximo 8".
    throw Exception(TextoNativo(QStringLiteral("NF-e com mais de %1 <%2>%3: o leiaute admite no "
                                               "máximo %4")
                                    .arg(quantos, tag.toString(), noItem)
                                    .arg(maximo)));
}

void TNFeR::LerItem(TDetCollectionItem& item) {
    // infAdProd is read from the whole item before prod is cut.
    item.infAdProd = Str(QStringLiteral("infAdProd"));
    // prod and then imposto become the level 2 group in turn, and each reader below takes its
    // fields from the one cut last.
    Extrai(2, QStringLiteral("prod"));
    LerProd(item.Prod);
    Extrai(2, QStringLiteral("imposto"));
    LerImposto(item.Imposto);
    LerImpostoDevol(item);
}

void TNFeR::LerProd(TProd& prod) {
    prod.cProd = Str(QStringLiteral("cProd"));
    prod.cEAN = Str(QStringLiteral("cEAN"));
    prod.cBarra = Str(QStringLiteral("cBarra"));
    prod.xProd = Str(QStringLiteral("xProd"));
    prod.NCM = Str(QStringLiteral("NCM"));
    prod.CEST = Str(QStringLiteral("CEST"));
    // indEscala, CNPJFab and cBenef exist from layout 4 on. Older layouts leave them as they were.
    if (VersaoMinima(4)) {
        prod.indEscala = Codigo<TpcnIndEscala>(QStringLiteral("indEscala"));
        prod.CNPJFab = Str(QStringLiteral("CNPJFab"));
        prod.cBenef = Str(QStringLiteral("cBenef"));
    }
    prod.EXTIPI = Str(QStringLiteral("EXTIPI"));
    prod.CFOP = Esp(QStringLiteral("CFOP"));
    prod.uCom = Str(QStringLiteral("uCom"));
    prod.qCom = Moeda(QStringLiteral("qCom"), tcDe4);
    // The unit values are read as tcDe10, and their text as written is also kept in vUnComEscrito
    // (and in vUnTribEscrito below).
    prod.vUnCom = leitor_.rCampoDecimal(tcDe10, u"vUnCom", prod.vUnComEscrito);
    prod.vProd = Moeda(QStringLiteral("vProd"));
    prod.cEANTrib = Str(QStringLiteral("cEANTrib"));
    prod.cBarraTrib = Str(QStringLiteral("cBarraTrib"));
    prod.uTrib = Str(QStringLiteral("uTrib"));
    prod.qTrib = Moeda(QStringLiteral("qTrib"), tcDe4);
    prod.vUnTrib = leitor_.rCampoDecimal(tcDe10, u"vUnTrib", prod.vUnTribEscrito);
    Moedas<TProd>(prod, {{u"vFrete", &TProd::vFrete},
                         {u"vSeg", &TProd::vSeg},
                         {u"vDesc", &TProd::vDesc},
                         {u"vOutro", &TProd::vOutro}});
    // indTot is read as a number, turned back into text by NumeroParaTexto, and only then looked
    // up in its code table.
    prod.IndTot =
        ValorDoCodigo<TpcnIndicadorTotal>(NumeroParaTexto(Numero(QStringLiteral("indTot"), tcDe2)));
    prod.xPed = Str(QStringLiteral("xPed"));
    prod.nItemPed = Str(QStringLiteral("nItemPed"));
    prod.nRECOPI = Str(QStringLiteral("nRECOPI"));
    prod.nFCI = Str(QStringLiteral("nFCI"));

    // Up to 8 NVE groups inside prod, each holding a single text.
    LerRepetido(3, GrupoRepetido(u"det/prod/NVE"), prod.NVE,
                [this](TNVECollectionItem& nve) { nve.NVE = Str(QStringLiteral("NVE")); });
    LerDI(prod);
    LerDetExport(prod);
    LerRastroMedArma(prod);
    // veicProd and comb are cut at level 3 inside prod. A missing one leaves its model as it was.
    if (Extrai(3, QStringLiteral("veicProd")))
        LerVeicProd(prod.veicProd);
    if (Extrai(3, QStringLiteral("comb")))
        LerComb(prod.comb);
}

void TNFeR::LerDI(TProd& prod) {
    // Up to 100 DI groups per item. Inside each DI, up to 999 adi groups are cut at level 4, so
    // the adi of one DI never count against another.
    LerRepetido(3, GrupoRepetido(u"det/prod/DI"), prod.DI, [this](TDICollectionItem& di) {
        di.nDi = Str(QStringLiteral("nDI"));
        di.dDi = Data(QStringLiteral("dDI"));
        di.xLocDesemb = Str(QStringLiteral("xLocDesemb"));
        di.UFDesemb = Str(QStringLiteral("UFDesemb"));
        di.dDesemb = Data(QStringLiteral("dDesemb"));
        // CodigoInteiro looks up the decimal text of the number, so a missing tpViaTransp is
        // looked up as "0".
        di.tpViaTransp = CodigoInteiro<TpcnTipoViaTransp>(QStringLiteral("tpViaTransp"));
        di.vAFRMM = Moeda(QStringLiteral("vAFRMM"));
        di.tpIntermedio = CodigoInteiro<TpcnTipoIntermedio>(QStringLiteral("tpIntermedio"));
        di.CNPJ = CNPJCPF();
        di.UFTerceiro = Str(QStringLiteral("UFTerceiro"));
        di.cExportador = Str(QStringLiteral("cExportador"));
        LerRepetido(4, GrupoRepetido(u"det/prod/DI/adi"), di.adi, [this](TAdiCollectionItem& adi) {
            adi.nAdicao = Int(QStringLiteral("nAdicao"));
            adi.nSeqAdi = Int(QStringLiteral("nSeqAdic"));
            adi.cFabricante = Str(QStringLiteral("cFabricante"));
            adi.vDescDI = Moeda(QStringLiteral("vDescDI"));
            adi.nDraw = Str(QStringLiteral("nDraw"));
        });
    });
}

void TNFeR::LerDetExport(TProd& prod) {
    LerRepetido(3, GrupoRepetido(u"det/prod/detExport"), prod.detExport,
                [this](TdetExportCollectionItem& exp) {
                    exp.nDraw = Str(QStringLiteral("nDraw"));
                    // Read whether exportInd is there or not: a missing one reads empty.
                    Extrai(4, QStringLiteral("exportInd"));
                    exp.nRE = Str(QStringLiteral("nRE"));
                    exp.chNFe = Str(QStringLiteral("chNFe"));
                    exp.qExport = Moeda(QStringLiteral("qExport"), tcDe4);
                });
}

void TNFeR::LerRastroMedArma(TProd& prod) {
    LerRepetido(3, GrupoRepetido(u"det/prod/rastro"), prod.rastro,
                [this](TRastroCollectionItem& r) {
                    r.nLote = Str(QStringLiteral("nLote"));
                    r.qLote = Moeda(QStringLiteral("qLote"), tcDe3);
                    r.dFab = Data(QStringLiteral("dFab"));
                    r.dVal = Data(QStringLiteral("dVal"));
                    r.cAgreg = Str(QStringLiteral("cAgreg"));
                });
    // med is admitted once per item from layout 4.00 on and 500 times before it (antes4). A second
    // med in a 4.00 note is refused as "mais de um grupo <med>".
    LerRepetido(3, GrupoRepetido(u"det/prod/med"), prod.med, [this](TmedCollectionItem& med) {
        med.cProdANVISA = Str(QStringLiteral("cProdANVISA"));
        med.xMotivoIsencao = Str(QStringLiteral("xMotivoIsencao"));
        med.nLote = Str(QStringLiteral("nLote"));
        med.qLote = Moeda(QStringLiteral("qLote"), tcDe3);
        med.dFab = Data(QStringLiteral("dFab"));
        med.dVal = Data(QStringLiteral("dVal"));
        med.vPMC = Moeda(QStringLiteral("vPMC"));
    });
    LerRepetido(3, GrupoRepetido(u"det/prod/arma"), prod.arma, [this](TarmaCollectionItem& arma) {
        arma.tpArma = Codigo<TpcnTipoArma>(QStringLiteral("tpArma"));
        arma.nSerie = Str(QStringLiteral("nSerie"));
        arma.nCano = Str(QStringLiteral("nCano"));
        arma.descr = Str(QStringLiteral("descr"));
    });
}

void TNFeR::LerVeicProd(TveicProd& veic) {
    // The tags are read with the case the layout gives them (tpOp, cilin), which differs from the
    // model's field names.
    veic.tpOP = Codigo<TpcnTipoOperacao>(QStringLiteral("tpOp"));
    veic.chassi = Str(QStringLiteral("chassi"));
    veic.cCor = Str(QStringLiteral("cCor"));
    veic.xCor = Str(QStringLiteral("xCor"));
    veic.pot = Str(QStringLiteral("pot"));
    veic.Cilin = Str(QStringLiteral("cilin"));
    veic.pesoL = Str(QStringLiteral("pesoL"));
    veic.pesoB = Str(QStringLiteral("pesoB"));
    veic.nSerie = Str(QStringLiteral("nSerie"));
    veic.tpComb = Str(QStringLiteral("tpComb"));
    veic.nMotor = Str(QStringLiteral("nMotor"));
    veic.CMT = Str(QStringLiteral("CMT"));
    veic.dist = Str(QStringLiteral("dist"));
    veic.anoMod = Int(QStringLiteral("anoMod"));
    veic.anoFab = Int(QStringLiteral("anoFab"));
    veic.tpPint = Str(QStringLiteral("tpPint"));
    veic.tpVeic = Int(QStringLiteral("tpVeic"));
    veic.espVeic = Int(QStringLiteral("espVeic"));
    veic.VIN = Str(QStringLiteral("VIN"));
    veic.condVeic = Codigo<TpcnCondicaoVeiculo>(QStringLiteral("condVeic"));
    veic.cMod = Str(QStringLiteral("cMod"));
    veic.cCorDENATRAN = Str(QStringLiteral("cCorDENATRAN"));
    veic.lota = Int(QStringLiteral("lota"));
    veic.tpRest = Int(QStringLiteral("tpRest"));
}

void TNFeR::LerComb(TComb& comb) {
    comb.cProdANP = Int(QStringLiteral("cProdANP"));
    comb.pMixGN = Moeda(QStringLiteral("qMixGN"), tcDe4);
    comb.descANP = Str(QStringLiteral("descANP"));
    Moedas<TComb>(comb, {{u"pGLP", &TComb::pGLP, tcDe4},
                         {u"pGNn", &TComb::pGNn, tcDe4},
                         {u"pGNi", &TComb::pGNi, tcDe4},
                         {u"vPart", &TComb::vPart}});
    comb.CODIF = Esp(QStringLiteral("CODIF"));
    comb.qTemp = Moeda(QStringLiteral("qTemp"), tcDe4);
    // UFCons is first read from the comb group into both fields. When ICMSCons is present, its own
    // copy is then replaced by the UFCons found inside it.
    comb.UFcons = Str(QStringLiteral("UFCons"));
    comb.ICMSCons.UFcons = Str(QStringLiteral("UFCons"));
    // CIDE, encerrante, ICMSComb, ICMSInter and ICMSCons are cut at level 4 inside comb. A missing
    // one leaves its model untouched.
    if (Extrai(4, QStringLiteral("CIDE")))
        Moedas<TCIDE>(comb.CIDE, {{u"qBCProd", &TCIDE::qBCProd, tcDe4},
                                  {u"vAliqProd", &TCIDE::vAliqProd, tcDe4},
                                  {u"vCIDE", &TCIDE::vCIDE}});
    if (Extrai(4, QStringLiteral("encerrante"))) {
        comb.encerrante.nBico = Int(QStringLiteral("nBico"));
        comb.encerrante.nBomba = Int(QStringLiteral("nBomba"));
        comb.encerrante.nTanque = Int(QStringLiteral("nTanque"));
        Moedas<Tencerrante>(comb.encerrante, {{u"vEncIni", &Tencerrante::vEncIni, tcDe3},
                                              {u"vEncFin", &Tencerrante::vEncFin, tcDe3}});
    }
    if (Extrai(4, QStringLiteral("ICMSComb")))
        Moedas<TICMSComb>(comb.ICMS, {{u"vBCICMS", &TICMSComb::vBCICMS},
                                      {u"vICMS", &TICMSComb::vICMS},
                                      {u"vBCICMSST", &TICMSComb::vBCICMSST},
                                      {u"vICMSST", &TICMSComb::vICMSST}});
    if (Extrai(4, QStringLiteral("ICMSInter")))
        Moedas<TICMSInter>(comb.ICMSInter, {{u"vBCICMSSTDest", &TICMSInter::vBCICMSSTDest},
                                            {u"vICMSSTDest", &TICMSInter::vICMSSTDest}});
    if (Extrai(4, QStringLiteral("ICMSCons"))) {
        Moedas<TICMSCons>(comb.ICMSCons, {{u"vBCICMSSTCons", &TICMSCons::vBCICMSSTCons},
                                          {u"vICMSSTCons", &TICMSCons::vICMSSTCons}});
        comb.ICMSCons.UFcons = Str(QStringLiteral("UFCons"));
    }
}

void TNFeR::LerImposto(TImposto& imposto) {
    // vTotTrib is read while imposto is the level 2 group, before any tax group is cut at level 3.
    imposto.vTotTrib = Moeda(QStringLiteral("vTotTrib"));
    if (Extrai(3, QStringLiteral("ICMS")))
        LerICMS(imposto.ICMS);
    if (Extrai(3, QStringLiteral("ICMSUFDest")))
        Moedas<TICMSUFDest>(imposto.ICMSUFDest, {{u"vBCUFDest", &TICMSUFDest::vBCUFDest},
                                                 {u"vBCFCPUFDest", &TICMSUFDest::vBCFCPUFDest},
                                                 {u"pFCPUFDest", &TICMSUFDest::pFCPUFDest},
                                                 {u"pICMSUFDest", &TICMSUFDest::pICMSUFDest},
                                                 {u"pICMSInter", &TICMSUFDest::pICMSInter},
                                                 {u"pICMSInterPart", &TICMSUFDest::pICMSInterPart},
                                                 {u"vFCPUFDest", &TICMSUFDest::vFCPUFDest},
                                                 {u"vICMSUFDest", &TICMSUFDest::vICMSUFDest},
                                                 {u"vICMSUFRemet", &TICMSUFDest::vICMSUFRemet}});
    if (Extrai(3, QStringLiteral("IPI")))
        LerIPI(imposto.IPI);
    if (Extrai(3, QStringLiteral("II")))
        Moedas<TII>(imposto.II, {{u"vBC", &TII::vBc},
                                 {u"vDespAdu", &TII::vDespAdu},
                                 {u"vII", &TII::vII},
                                 {u"vIOF", &TII::vIOF}});
    LerPisCofins(imposto);
    if (Extrai(3, QStringLiteral("ISSQN")))
        LerISSQN(imposto.ISSQN);
}

// Every field is searched in the whole ICMS group, whichever situation subgroup it holds.
void TNFeR::LerICMS(TICMS& icms) {
    // A code that its table lacks gives the naoListado value and keeps the written text. CSOSN is
    // looked up by the decimal text of its number, while its raw text is what goes to
    // CSOSNEscrito.
    icms.orig = CodigoOuEscrito(QStringLiteral("orig"), icms.origEscrito, oeNaoListado);
    icms.CST = CodigoOuEscrito(QStringLiteral("CST"), icms.CSTEscrito, cstNaoListado);
    icms.CSOSN = CodigoOuEscrito(QStringLiteral("CSOSN"), icms.CSOSNEscrito, csosnNaoListado, true);
    icms.modBC = Codigo<TpcnDeterminacaoBaseIcms>(QStringLiteral("modBC"));
    icms.modBCST = Codigo<TpcnDeterminacaoBaseIcmsST>(QStringLiteral("modBCST"));
    icms.motDesICMS = Codigo<TpcnMotivoDesoneracaoICMS>(QStringLiteral("motDesICMS"));
    icms.motDesICMSST = Codigo<TpcnMotivoDesoneracaoICMS>(QStringLiteral("motDesICMSST"));
    icms.UFST = Str(QStringLiteral("UFST"));
    // Every field is read whether or not the situation uses it. Per the reader's rule, an absent
    // field reads as zero.
    Moedas<TICMS>(icms, {{u"pDif", &TICMS::pDif, tcDe4},
                         {u"pFCP", &TICMS::pFCP, tcDe4},
                         {u"pFCPST", &TICMS::pFCPST, tcDe4},
                         {u"pFCPSTRet", &TICMS::pFCPSTRet, tcDe4},
                         {u"pST", &TICMS::pST, tcDe4},
                         {u"pRedBCEfet", &TICMS::pRedBCEfet, tcDe4},
                         {u"pICMSEfet", &TICMS::pICMSEfet, tcDe4},
                         {u"pFCPDif", &TICMS::pFCPDif, tcDe4},
                         {u"pRedBC", &TICMS::pRedBC},
                         {u"vBC", &TICMS::vBC},
                         {u"pICMS", &TICMS::pICMS},
                         {u"vICMSOp", &TICMS::vICMSOp},
                         {u"vICMSDif", &TICMS::vICMSDif},
                         {u"vICMS", &TICMS::vICMS},
                         {u"vBCFCP", &TICMS::vBCFCP},
                         {u"vFCP", &TICMS::vFCP},
                         {u"pMVAST", &TICMS::pMVAST},
                         {u"pRedBCST", &TICMS::pRedBCST},
                         {u"vBCST", &TICMS::vBCST},
                         {u"pICMSST", &TICMS::pICMSST},
                         {u"vICMSST", &TICMS::vICMSST},
                         {u"vBCFCPST", &TICMS::vBCFCPST},
                         {u"vFCPST", &TICMS::vFCPST},
                         {u"pBCOp", &TICMS::pBCOp},
                         {u"vBCSTRet", &TICMS::vBCSTRet},
                         {u"vICMSSTRet", &TICMS::vICMSSTRet},
                         {u"vICMSDeson", &TICMS::vICMSDeson},
                         {u"vBCFCPSTRet", &TICMS::vBCFCPSTRet},
                         {u"vFCPSTRet", &TICMS::vFCPSTRet},
                         {u"pCredSN", &TICMS::pCredSN},
                         {u"vCredICMSSN", &TICMS::vCredICMSSN},
                         {u"vBCSTDest", &TICMS::vBCSTDest},
                         {u"vICMSSTDest", &TICMS::vICMSSTDest},
                         {u"vBCEfet", &TICMS::vBCEfet},
                         {u"vICMSEfet", &TICMS::vICMSEfet},
                         {u"vICMSSTDeson", &TICMS::vICMSSTDeson},
                         {u"vFCPDif", &TICMS::vFCPDif},
                         {u"vFCPEfet", &TICMS::vFCPEfet},
                         {u"vICMSSubstituto", &TICMS::vICMSSubstituto}});
    // The partition and substitution situations share their codes with plain ones; the
    // subgroup tells them apart.
    if (Extrai(4, QStringLiteral("ICMSPart"))) {
        // ICMSPart is tried first, and ICMSST is looked at only when ICMSPart is missing. Any
        // other CST stays as read. Example: CST 60 inside ICMSST becomes cstRep60.
        if (icms.CST == cst10)
            icms.CST = cstPart10;
        else if (icms.CST == cst90)
            icms.CST = cstPart90;
    } else if (Extrai(4, QStringLiteral("ICMSST"))) {
        if (icms.CST == cst41)
            icms.CST = cstRep41;
        else if (icms.CST == cst60)
            icms.CST = cstRep60;
    }
}

// Without IPITrib or IPINT the situation follows the document's direction.
void TNFeR::LerIPI(TIPI& ipi) {
    // These fields are read from the IPI group itself, before IPITrib or IPINT is cut.
    ipi.clEnq = Str(QStringLiteral("clEnq"));
    ipi.CNPJProd = Str(QStringLiteral("CNPJProd"));
    ipi.cSelo = Str(QStringLiteral("cSelo"));
    ipi.qSelo = Int(QStringLiteral("qSelo"));
    ipi.cEnq = Str(QStringLiteral("cEnq"));
    // tnEntrada gives ipi03, and every other tpNF gives ipi53.
    ipi.CST = nfe_.Ide.tpNF == tnEntrada ? ipi03 : ipi53;
    if (Extrai(3, QStringLiteral("IPITrib"))) {
        ipi.CST = Codigo<TpcnCstIpi>(QStringLiteral("CST"));
        Moedas<TIPI>(ipi, {{u"vBC", &TIPI::vBC},
                           {u"qUnid", &TIPI::qUnid, tcDe4},
                           {u"vUnid", &TIPI::vUnid, tcDe4},
                           {u"pIPI", &TIPI::pIPI},
                           {u"vIPI", &TIPI::vIPI}});
    }
    // IPINT is tried after IPITrib, so when both are present its CST is the one kept.
    if (Extrai(3, QStringLiteral("IPINT")))
        ipi.CST = Codigo<TpcnCstIpi>(QStringLiteral("CST"));
}

void TNFeR::LerPisCofins(TImposto& imposto) {
    // Each of the four groups is read only when cut. A missing one leaves its model as it was, CST
    // included.
    if (Extrai(3, QStringLiteral("PIS"))) {
        imposto.PIS.CST = Codigo<TpcnCstPis>(QStringLiteral("CST"));
        Moedas<TPIS>(imposto.PIS, {{u"vBC", &TPIS::vBC},
                                   {u"pPIS", &TPIS::pPIS},
                                   {u"vPIS", &TPIS::vPIS},
                                   {u"qBCProd", &TPIS::qBCProd, tcDe4},
                                   {u"vAliqProd", &TPIS::vAliqProd, tcDe4}});
    }
    if (Extrai(3, QStringLiteral("PISST"))) {
        Moedas<TPISST>(imposto.PISST, {{u"vBC", &TPISST::vBc},
                                       {u"pPIS", &TPISST::pPis},
                                       {u"qBCProd", &TPISST::qBCProd, tcDe4},
                                       {u"vAliqProd", &TPISST::vAliqProd, tcDe4},
                                       {u"vPIS", &TPISST::vPIS}});
        imposto.PISST.indSomaPISST = Codigo<TIndSomaPISST>(QStringLiteral("indSomaPISST"));
    }
    if (Extrai(3, QStringLiteral("COFINS"))) {
        imposto.COFINS.CST = Codigo<TpcnCstCofins>(QStringLiteral("CST"));
        Moedas<TCOFINS>(imposto.COFINS, {{u"vBC", &TCOFINS::vBC},
                                         {u"pCOFINS", &TCOFINS::pCOFINS},
                                         {u"qBCProd", &TCOFINS::qBCProd, tcDe4},
                                         {u"vAliqProd", &TCOFINS::vAliqProd, tcDe4},
                                         {u"vCOFINS", &TCOFINS::vCOFINS}});
    }
    if (Extrai(3, QStringLiteral("COFINSST"))) {
        Moedas<TCOFINSST>(imposto.COFINSST, {{u"vBC", &TCOFINSST::vBC},
                                             {u"pCOFINS", &TCOFINSST::pCOFINS},
                                             {u"qBCProd", &TCOFINSST::qBCProd, tcDe4},
                                             {u"vAliqProd", &TCOFINSST::vAliqProd, tcDe4},
                                             {u"vCOFINS", &TCOFINSST::vCOFINS}});
        imposto.COFINSST.indSomaCOFINSST =
            Codigo<TIndSomaCOFINSST>(QStringLiteral("indSomaCOFINSST"));
    }
}

void TNFeR::LerISSQN(TISSQN& issqn) {
    Moedas<TISSQN>(
        issqn, {{u"vBC", &TISSQN::vBC}, {u"vAliq", &TISSQN::vAliq}, {u"vISSQN", &TISSQN::vISSQN}});
    issqn.cMunFG = Int(QStringLiteral("cMunFG"));
    issqn.cListServ = Str(QStringLiteral("cListServ"));
    issqn.cSitTrib = Codigo<TpcnISSQNcSitTrib>(QStringLiteral("cSitTrib"));
    Moedas<TISSQN>(issqn, {{u"vDeducao", &TISSQN::vDeducao},
                           {u"vOutro", &TISSQN::vOutro},
                           {u"vDescIncond", &TISSQN::vDescIncond},
                           {u"vDescCond", &TISSQN::vDescCond},
                           {u"vISSRet", &TISSQN::vISSRet}});
    issqn.indISS = Codigo<TpcnindISS>(QStringLiteral("indISS"));
    issqn.cServico = Str(QStringLiteral("cServico"));
    issqn.cMun = Int(QStringLiteral("cMun"));
    // cMun and cPais keep a zero read as zero. Unlike in LerEndereco, no country default is filled
    // in.
    issqn.cPais = Int(QStringLiteral("cPais"));
    issqn.nProcesso = Str(QStringLiteral("nProcesso"));
    issqn.indIncentivo = Codigo<TpcnindIncentivo>(QStringLiteral("indIncentivo"));
}

void TNFeR::LerImpostoDevol(TDetCollectionItem& item) {
    // impostoDevol is a level 2 group of its own, so the IPI cut at level 3 below lies inside it,
    // not inside imposto. Without impostoDevol, pDevol and vIPIDevol keep their values.
    if (!Extrai(2, QStringLiteral("impostoDevol")))
        return;
    item.pDevol = Moeda(QStringLiteral("pDevol"));
    if (Extrai(3, QStringLiteral("IPI")))
        item.vIPIDevol = Moeda(QStringLiteral("vIPIDevol"));
}
