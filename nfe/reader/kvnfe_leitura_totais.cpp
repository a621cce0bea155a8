// The end of the pass: totals, transport, billing, payments, intermediary, additional data,
// export, purchase, sugar cane, technical contact, signature, supplementary data and the
// authorisation protocol. Level-1 groups are searched in the whole document again.
#include "nfe/reader/kvnfe_leitura.h"

#include "posprinter/util/kvutil_texto.h"

void TNFeR::LerTotal() {
    // Without a total group the method returns at once, and every total in nfe_.Total keeps
    // whatever value it held before.
    if (!Extrai(1, QStringLiteral("total")))
        return;
    TTotal& total = nfe_.Total;
    // Moedas reads each listed tag of the current group into the member it is paired with, so a
    // new money field of ICMSTot takes only one more name and member pair.
    if (Extrai(2, QStringLiteral("ICMSTot")))
        Moedas<TICMSTot>(total.ICMSTot, {{u"vBC", &TICMSTot::vBC},
                                         {u"vICMS", &TICMSTot::vICMS},
                                         {u"vICMSDeson", &TICMSTot::vICMSDeson},
                                         {u"vFCPUFDest", &TICMSTot::vFCPUFDest},
                                         {u"vICMSUFDest", &TICMSTot::vICMSUFDest},
                                         {u"vICMSUFRemet", &TICMSTot::vICMSUFRemet},
                                         {u"vFCP", &TICMSTot::vFCP},
                                         {u"vBCST", &TICMSTot::vBCST},
                                         {u"vST", &TICMSTot::vST},
                                         {u"vFCPST", &TICMSTot::vFCPST},
                                         {u"vFCPSTRet", &TICMSTot::vFCPSTRet},
                                         {u"vProd", &TICMSTot::vProd},
                                         {u"vFrete", &TICMSTot::vFrete},
                                         {u"vSeg", &TICMSTot::vSeg},
                                         {u"vDesc", &TICMSTot::vDesc},
                                         {u"vII", &TICMSTot::vII},
                                         {u"vIPI", &TICMSTot::vIPI},
                                         {u"vIPIDevol", &TICMSTot::vIPIDevol},
                                         {u"vPIS", &TICMSTot::vPIS},
                                         {u"vCOFINS", &TICMSTot::vCOFINS},
                                         {u"vOutro", &TICMSTot::vOutro},
                                         {u"vNF", &TICMSTot::vNF},
                                         {u"vTotTrib", &TICMSTot::vTotTrib}});
    if (Extrai(2, QStringLiteral("ISSQNtot"))) {
        TISSQNtot& iss = total.ISSQNtot;
        Moedas<TISSQNtot>(iss, {{u"vServ", &TISSQNtot::vServ},
                                {u"vBC", &TISSQNtot::vBC},
                                {u"vISS", &TISSQNtot::vISS},
                                {u"vPIS", &TISSQNtot::vPIS},
                                {u"vCOFINS", &TISSQNtot::vCOFINS}});
        // From layout 3 the ISSQN total also carries the competence date, the deductions and
        // discounts, and the regime code. An older document leaves these members as they were.
        if (VersaoMinima(3)) {
            iss.dCompet = Data(QStringLiteral("dCompet"));
            Moedas<TISSQNtot>(iss, {{u"vDeducao", &TISSQNtot::vDeducao},
                                    {u"vOutro", &TISSQNtot::vOutro},
                                    {u"vDescIncond", &TISSQNtot::vDescIncond},
                                    {u"vDescCond", &TISSQNtot::vDescCond},
                                    {u"vISSRet", &TISSQNtot::vISSRet}});
            // Codigo converts the tag's text into the TpcnRegTribISSQN enumeration.
            iss.cRegTrib = Codigo<TpcnRegTribISSQN>(QStringLiteral("cRegTrib"));
        }
    }
    if (Extrai(2, QStringLiteral("retTrib")))
        Moedas<TretTrib>(total.retTrib, {{u"vRetPIS", &TretTrib::vRetPIS},
                                         {u"vRetCOFINS", &TretTrib::vRetCOFINS},
                                         {u"vRetCSLL", &TretTrib::vRetCSLL},
                                         {u"vBCIRRF", &TretTrib::vBCIRRF},
                                         {u"vIRRF", &TretTrib::vIRRF},
                                         {u"vBCRetPrev", &TretTrib::vBCRetPrev},
                                         {u"vRetPrev", &TretTrib::vRetPrev}});
}

void TNFeR::LerTransp() {
    if (!Extrai(1, QStringLiteral("transp")))
        return;
    TTransp& transp = nfe_.Transp;
    // The modality, wagon and ferry tags belong to transp itself. They are read before any of its
    // subgroups is extracted.
    transp.modFrete = Codigo<TpcnModalidadeFrete>(QStringLiteral("modFrete"));
    transp.vagao = Str(QStringLiteral("vagao"));
    transp.balsa = Str(QStringLiteral("balsa"));
    if (Extrai(2, QStringLiteral("transporta"))) {
        // CNPJCPF takes no tag name; it reads the carrier's document number from the transporta
        // group just extracted.
        transp.Transporta.CNPJCPF = CNPJCPF();
        transp.Transporta.xNome = Str(QStringLiteral("xNome"));
        transp.Transporta.IE = Str(QStringLiteral("IE"));
        transp.Transporta.xEnder = Str(QStringLiteral("xEnder"));
        transp.Transporta.xMun = Str(QStringLiteral("xMun"));
        transp.Transporta.UF = Str(QStringLiteral("UF"));
    }
    if (Extrai(2, QStringLiteral("retTransp"))) {
        Moedas<TretTransp>(transp.retTransp, {{u"vServ", &TretTransp::vServ},
                                              {u"vBCRet", &TretTransp::vBCRet},
                                              {u"pICMSRet", &TretTransp::pICMSRet},
                                              {u"vICMSRet", &TretTransp::vICMSRet}});
        transp.retTransp.CFOP = Esp(QStringLiteral("CFOP"));
        // cMunFG must hold an integer. The first argument is the label InteiroExigido uses to name
        // the tag.
        transp.retTransp.cMunFG =
            InteiroExigido(QStringLiteral("Tag <cMunFG>"), Str(QStringLiteral("cMunFG")));
    }
    // The vehicle and every trailer have the same three tags, so one reader fills both veicTransp
    // and each Reboque item.
    const auto lerVeiculo = [this](TVeiculoNFe& v) {
        v.placa = Str(QStringLiteral("placa"));
        v.UF = Str(QStringLiteral("UF"));
        v.RNTC = Str(QStringLiteral("RNTC"));
    };
    if (Extrai(2, QStringLiteral("veicTransp")))
        lerVeiculo(transp.veicTransp);
    // LerRepetido appends one item to the collection for each occurrence of the repeated group. It
    // then runs the lambda to fill that item.
    LerRepetido(2, GrupoRepetido(u"transp/reboque"), transp.Reboque, lerVeiculo);
    LerRepetido(2, GrupoRepetido(u"transp/vol"), transp.Vol, [this](TVolCollectionItem& vol) {
        vol.qVol = Int(QStringLiteral("qVol"));
        vol.esp = Str(QStringLiteral("esp"));
        vol.marca = Str(QStringLiteral("marca"));
        vol.nVol = Str(QStringLiteral("nVol"));
        // Net and gross weights are read with three decimals (tcDe3), not with the default
        // precision of Moeda.
        vol.pesoL = Moeda(QStringLiteral("pesoL"), tcDe3);
        vol.pesoB = Moeda(QStringLiteral("pesoB"), tcDe3);
        // Seals are read at level 3, within the volume being filled. Each seal becomes an item of
        // that volume's Lacres.
        LerRepetido(3, GrupoRepetido(u"transp/vol/lacres"), vol.Lacres,
                    [this](TLacresCollectionItem& l) { l.nLacre = Str(QStringLiteral("nLacre")); });
    });
}

void TNFeR::LerCobr() {
    if (!Extrai(1, QStringLiteral("cobr")))
        return;
    if (Extrai(1, QStringLiteral("fat"))) {
        nfe_.Cobr.Fat.nFat = Str(QStringLiteral("nFat"));
        Moedas<TFat>(nfe_.Cobr.Fat,
                     {{u"vOrig", &TFat::vOrig}, {u"vDesc", &TFat::vDesc}, {u"vLiq", &TFat::vLiq}});
    }
    // Each duplicate gives one item of Cobr.Dup, with its number, due date and value.
    LerRepetido(1, GrupoRepetido(u"cobr/dup"), nfe_.Cobr.Dup, [this](TDupCollectionItem& dup) {
        dup.nDup = Str(QStringLiteral("nDup"));
        dup.dVenc = Data(QStringLiteral("dVenc"));
        dup.vDup = Moeda(QStringLiteral("vDup"));
    });
}

// Payments exist from layout 3; from layout 4 each one is a detPag inside pag, which also
// holds the change given.
void TNFeR::LerPag() {
    // Before layout 3 no payment is read, and nfe_.pag is left untouched.
    if (!VersaoMinima(3))
        return;
    TpagCollection& pag = nfe_.pag;
    // The change is read only from layout 4, and only when a pag group is found.
    if (VersaoMinima(4) && Extrai(1, QStringLiteral("pag")))
        pag.vTroco = Moeda(QStringLiteral("vTroco"));
    // Each payment becomes one item of pag. The last argument is "pag" only below layout 4, where
    // each payment stood as a pag group of its own. From layout 4 it is empty.
    LerRepetido(
        1, GrupoRepetido(u"pag/detPag"), pag,
        [this](TpagCollectionItem& p) {
            p.indPag = Codigo<TpcnIndicadorPagamento>(QStringLiteral("indPag"));
            // CodigoOuEscrito also fills tPagEscrito and is given fpNaoListado. The card brand
            // below is read the same way, with tBandEscrito and bcNaoListada.
            p.tPag = CodigoOuEscrito(QStringLiteral("tPag"), p.tPagEscrito, fpNaoListado);
            p.xPag = Str(QStringLiteral("xPag"));
            p.vPag = Moeda(QStringLiteral("vPag"));
            // The card data is read only when the payment has a card group.
            if (Extrai(2, QStringLiteral("card"))) {
                p.tpIntegra = Codigo<TtpIntegra>(QStringLiteral("tpIntegra"));
                p.CNPJ = Str(QStringLiteral("CNPJ"));
                p.tBand = CodigoOuEscrito(QStringLiteral("tBand"), p.tBandEscrito, bcNaoListada);
                p.cAut = Str(QStringLiteral("cAut"));
            }
        },
        VersaoMinima(4) ? QStringView() : QStringView(u"pag"));
}

void TNFeR::LerInfIntermed() {
    // Only the intermediary's CNPJ and its registration identifier are kept.
    if (!Extrai(1, QStringLiteral("infIntermed")))
        return;
    nfe_.infIntermed.CNPJ = Str(QStringLiteral("CNPJ"));
    nfe_.infIntermed.idCadIntTran = Str(QStringLiteral("idCadIntTran"));
}

void TNFeR::LerInfAdic() {
    if (!Extrai(1, QStringLiteral("infAdic")))
        return;
    TInfAdic& inf = nfe_.InfAdic;
    inf.infAdFisco = Str(QStringLiteral("infAdFisco"));
    inf.infCpl = Str(QStringLiteral("infCpl"));
    // xCampo is an attribute of the observation element, read through rAtributo. xTexto is a child
    // element. Contributor and tax-authority observations share this reader.
    const auto lerObservacao = [this](TObservacaoNFe& obs) {
        obs.xCampo = leitor_.rAtributo(QStringLiteral("xCampo")).Texto();
        obs.xTexto = Str(QStringLiteral("xTexto"));
    };
    LerRepetido(2, GrupoRepetido(u"infAdic/obsCont"), inf.obsCont, lerObservacao);
    LerRepetido(2, GrupoRepetido(u"infAdic/obsFisco"), inf.obsFisco, lerObservacao);
    // Each process reference gives its number and its origin indicator as an enumeration.
    LerRepetido(2, GrupoRepetido(u"infAdic/procRef"), inf.procRef,
                [this](TprocRefCollectionItem& p) {
                    p.nProc = Str(QStringLiteral("nProc"));
                    p.indProc = Codigo<TpcnIndicadorProcesso>(QStringLiteral("indProc"));
                });
}

void TNFeR::LerExporta() {
    if (!Extrai(1, QStringLiteral("exporta")))
        return;
    TExporta& e = nfe_.exporta;
    // The tag is spelled UFEmbarq, while the member is UFembarq.
    e.UFembarq = Str(QStringLiteral("UFEmbarq"));
    e.xLocEmbarq = Str(QStringLiteral("xLocEmbarq"));
    e.UFSaidaPais = Str(QStringLiteral("UFSaidaPais"));
    e.xLocExporta = Str(QStringLiteral("xLocExporta"));
    e.xLocDespacho = Str(QStringLiteral("xLocDespacho"));
}

void TNFeR::LerCompra() {
    if (!Extrai(1, QStringLiteral("compra")))
        return;
    nfe_.compra.xNEmp = Str(QStringLiteral("xNEmp"));
    nfe_.compra.xPed = Str(QStringLiteral("xPed"));
    nfe_.compra.xCont = Str(QStringLiteral("xCont"));
}

void TNFeR::LerCana() {
    if (!Extrai(1, QStringLiteral("cana")))
        return;
    TCana& cana = nfe_.cana;
    cana.safra = Str(QStringLiteral("safra"));
    cana.ref = Str(QStringLiteral("ref"));
    // Cane quantities are read as numbers with ten decimals (tcDe10).
    cana.qTotMes = Numero(QStringLiteral("qTotMes"), tcDe10);
    cana.qTotAnt = Numero(QStringLiteral("qTotAnt"), tcDe10);
    cana.qTotGer = Numero(QStringLiteral("qTotGer"), tcDe10);
    Moedas<TCana>(
        cana,
        {{u"vFor", &TCana::vFor}, {u"vTotDed", &TCana::vTotDed}, {u"vLiqFor", &TCana::vLiqFor}});
    LerRepetido(2, GrupoRepetido(u"cana/forDia"), cana.fordia, [this](TForDiaCollectionItem& dia) {
        // The day is an attribute of forDia and must be an integer. The label names it for
        // InteiroExigido.
        dia.dia = InteiroExigido(QStringLiteral("Atributo dia de <forDia>"),
                                 leitor_.rAtributo(QStringLiteral("dia")).Texto());
        dia.qtde = Moeda(QStringLiteral("qtde"), tcDe10);
    });
    LerRepetido(2, GrupoRepetido(u"cana/deduc"), cana.deduc, [this](TDeducCollectionItem& d) {
        d.xDed = Str(QStringLiteral("xDed"));
        d.vDed = Moeda(QStringLiteral("vDed"));
    });
}

void TNFeR::LerInfRespTec() {
    if (!Extrai(1, QStringLiteral("infRespTec")))
        return;
    TinfRespTec& r = nfe_.infRespTec;
    r.CNPJ = Str(QStringLiteral("CNPJ"));
    r.xContato = Str(QStringLiteral("xContato"));
    r.email = Str(QStringLiteral("email"));
    r.fone = Str(QStringLiteral("fone"));
    // idCSRT is read as an integer; the other contact fields are kept as text.
    r.idCSRT = Int(QStringLiteral("idCSRT"));
    r.hashCSRT = Str(QStringLiteral("hashCSRT"));
}

namespace {

// Walking back from ":Signature", these are the characters that may form its prefix.
bool CaractereDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
}

// The signature element: where its start tag stands and its namespace prefix with its ":"
// ("ns1:" for <ns1:Signature>, empty when it is written without one); at 0 when there is none.
struct Assinatura {
    qsizetype inicio = 0;
    QString prefixo;
};

Assinatura AssinaturaDoDocumento(const TLeitor& leitor) {
    // An unprefixed Signature tag anywhere from the start wins, and it comes with an empty prefix.
    if (const qsizetype p = leitor.InicioDeTagNoArquivo(u"Signature", 0); p >= 0)
        return {p, QString()};
    const QString& texto = leitor.Arquivo();
    const QStringView nome = u":Signature";
    // Otherwise each ":Signature" in the text is tried in turn, from the first one on.
    for (qsizetype p = ProcurarTexto(texto, nome); p >= 0; p = ProcurarTexto(texto, nome, p + 1)) {
        const qsizetype depois = p + nome.size();
        // The name must end there: the next character has to be ">" or a blank or control
        // character. In "<ds:SignatureValue>" the "V" follows, so that match is skipped. A match
        // at the very end of the text is skipped too.
        if (depois >= texto.size() || (texto[depois] != u'>' && texto[depois].unicode() > 0x20))
            continue;
        qsizetype inicio = p;
        // For "<ns1:Signature>", p is at the colon and the loop stops on "n". A "<" stands before
        // it, so the result is the "<" position with prefix "ns1:", since the colon is included.
        while (inicio > 0 && CaractereDeNome(texto[inicio - 1]))
            --inicio;
        // The check inicio < p refuses an empty prefix, as in "<:Signature>", and the "<" check
        // refuses a name that is not a start tag.
        if (inicio > 0 && inicio < p && texto[inicio - 1] == u'<')
            return {inicio - 1, texto.mid(inicio, p - inicio + 1)};
    }
    // No signature found: start 0 and an empty prefix.
    return {};
}

} // namespace

// The signature values are the first of their names in the document, written with the
// signature's namespace prefix when it has one. They are looked for from the signature on:
// a document's whole text is not searched again for what stands at its end.
void TNFeR::LerAssinatura() {
    const Assinatura assinatura = AssinaturaDoDocumento(leitor_);
    // When there is no signature, the start is 0 and the values are looked for from the beginning
    // of the text.
    leitor_.SetGrupoDoArquivo(assinatura.inicio);
    TSignature& s = nfe_.signature;
    // The URI is found by the text "Reference URI=", and the signature prefix is not put in front
    // of it.
    s.URI = leitor_.rAtributo(QStringLiteral("Reference URI=")).Texto();
    // With the prefix "ns1:", the tag looked for is "ns1:DigestValue".
    s.DigestValue = Str(assinatura.prefixo + QStringLiteral("DigestValue"));
    s.SignatureValue = Str(assinatura.prefixo + QStringLiteral("SignatureValue"));
    s.X509Certificate = Str(assinatura.prefixo + QStringLiteral("X509Certificate"));
}

void TNFeR::LerInfNFeSupl() {
    if (!Extrai(1, QStringLiteral("infNFeSupl")))
        return;
    // A CDATA section still in the value (one inside another) goes too.
    const QString inicioCDATA = QStringLiteral("<![CDATA["), fimCDATA = QStringLiteral("]]>");
    QString qrCode = Str(QStringLiteral("qrCode"));
    // Only the first opening marker is removed. For "<![CDATA[x]]>" the value becomes "x".
    if (const qsizetype inicio = qrCode.indexOf(inicioCDATA); inicio >= 0)
        qrCode.remove(inicio, inicioCDATA.size());
    // The closing marker is searched in the text already shortened by the first removal, and only
    // its first occurrence goes.
    if (const qsizetype fim = qrCode.indexOf(fimCDATA); fim >= 0)
        qrCode.remove(fim, fimCDATA.size());
    nfe_.infNFeSupl.qrCode = qrCode;
    nfe_.infNFeSupl.urlChave = Str(QStringLiteral("urlChave"));
}

void TNFeR::LerProtNFe() {
    if (!Extrai(1, QStringLiteral("protNFe")))
        return;
    TProcNFe& p = nfe_.procNFe;
    p.tpAmb = Codigo<TpcnTipoAmbiente>(QStringLiteral("tpAmb"));
    p.verAplic = Str(QStringLiteral("verAplic"));
    p.chNFe = Str(QStringLiteral("chNFe"));
    // The receipt time is read as a date with a time (tcDatHor), not as a date alone.
    p.dhRecbto = Data(QStringLiteral("dhRecbto"), tcDatHor);
    p.nProt = Str(QStringLiteral("nProt"));
    p.digVal = Str(QStringLiteral("digVal"));
    // The status and message codes are integers; their texts stay as strings.
    p.cStat = Int(QStringLiteral("cStat"));
    p.xMotivo = Str(QStringLiteral("xMotivo"));
    p.cMsg = Int(QStringLiteral("cMsg"));
    p.xMsg = Str(QStringLiteral("xMsg"));
}
