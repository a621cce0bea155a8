/*
 * Turns a loaded NF-e model (TNFe) into a QJsonObject whose keys follow the note's XML element
 * names, which the benchmark's --dump mode prints. NFeParaJson walks the note group by group,
 * handing each part to a helper that returns either an Obj or a QJsonArray. Obj is a chaining
 * builder around one QJsonObject, and Lista_ turns any collection with Count() and Items(n) into
 * an array through a per-item lambda. Dates become zero-padded date or date-and-time text, money
 * goes through Currency::toString, and coded fields go through the code tables. Every group and
 * field is written whether or not the note filled it, so only the infNFe version (3 or later, 4 or
 * later) changes which keys appear.
 */
#include "nfe_json.h"

#include "nfe/model/kvnfe_codigos.h"
#include "posprinter/util/kvutil_data.h"

#include <QJsonArray>

namespace {

// Formats the year, month and day with widths 4, 2 and 2 and dashes between them, so every
// non-empty result has the same length; a zero TDateTime yields an empty string.
QString Data(TDateTime d) {
    // A zero TDateTime stands for a date the note did not carry; it is written as "" rather than
    // decoded into whatever calendar day zero maps to.
    if (d == 0)
        return {};
    const TPartesDataHora p = DecodificarDataHora(d);
    return QString::asprintf("%04d-%02d-%02d", p.ano, p.mes, p.dia);
}

// Unlike Data there is no zero check here. DataHora guards the call, but Ide passes hSaiEnt
// straight in, so that field is always written as a time.
QString Hora(TDateTime d) {
    const TPartesDataHora p = DecodificarDataHora(d);
    return QString::asprintf("%02d:%02d:%02d", p.hora, p.minuto, p.segundo);
}

// Joins date and time with 'T' to form date-time text. The zero check comes first, so an unset
// value gives "" instead of a lone "T" with a time after it.
QString DataHora(TDateTime d) {
    return d == 0 ? QString() : Data(d) + u'T' + Hora(d);
}

// One JSON object written field by field.
class Obj {
public:
    // Each setter inserts one key and returns *this, so a whole group is written as one chained
    // expression; setting the same key twice keeps the last value, as QJsonObject::insert replaces
    // it.
    Obj& s(const char* chave, const QString& v) { return set(chave, v); }
    Obj& i(const char* chave, qint64 v) { return set(chave, v); }
    Obj& d(const char* chave, double v) { return set(chave, v); }
    // Money is written as the Currency's own text rather than as a JSON number, so its textual
    // form is kept as Currency::toString produces it.
    Obj& m(const char* chave, Currency v) { return set(chave, v.toString()); }
    // dt writes only the date and dh writes date and time; both write an empty string for a zero
    // value, so the key is present either way.
    Obj& dt(const char* chave, TDateTime v) { return set(chave, Data(v)); }
    Obj& dh(const char* chave, TDateTime v) { return set(chave, DataHora(v)); }
    // Writes the code that CodigoDoValor gives for an enum value; it compiles for every enum type
    // E that has a CodigoDoValor overload.
    template <typename E> Obj& c(const char* chave, E v) { return set(chave, CodigoDoValor(v)); }
    // A code that may have been kept as written because its table lacks it.
    template <typename E> Obj& c(const char* chave, E v, const QString& escrito) {
        // Both the enum value and the text read from the file go to CodigoComoEscrito, which picks
        // what is written.
        return set(chave, CodigoComoEscrito(v, escrito));
    }
    // A CNPJ or a CPF, named by its length.
    Obj& doc(const QString& v) { return s(v.size() == 11 ? "CPF" : "CNPJ", v); }
    // Stores the child's QJsonObject by value, so the child must be complete before it is passed;
    // anything added to the child afterwards does not reach this object.
    Obj& o(const char* chave, const Obj& filho) { return set(chave, filho.json_); }
    Obj& a(const char* chave, const QJsonArray& lista) { return set(chave, lista); }
    // Returns a reference into this Obj, so it is valid only while the Obj lives; Lista_ and
    // NFeParaJson use it at once.
    const QJsonObject& json() const { return json_; }

private:
    // The only place keys are inserted; keys are C strings wrapped as Latin-1, so they must be
    // plain ASCII element names.
    Obj& set(const char* chave, const QJsonValue& v) {
        json_.insert(QLatin1String(chave), v);
        return *this;
    }
    // The whole state of an Obj; copying an Obj copies the object built so far.
    QJsonObject json_;
};

// Works for any collection type offering Count() and Items(n) and any callable returning an Obj;
// an empty collection gives [] and the key is still written. n is an int, so counts are taken as
// int.
template <typename Lista, typename F> QJsonArray Lista_(const Lista& lista, F item) {
    QJsonArray r;
    for (int n = 0; n < lista.Count(); ++n)
        r.append(item(lista.Items(n)).json());
    return r;
}

// cMun, CEP and cPais are written as JSON numbers, while the remaining address fields are written
// as text.
Obj Endereco(const TEnderecoNFe& e) {
    return Obj()
        .s("xLgr", e.xLgr)
        .s("nro", e.nro)
        .s("xCpl", e.xCpl)
        .s("xBairro", e.xBairro)
        .i("cMun", e.cMun)
        .s("xMun", e.xMun)
        .s("UF", e.UF)
        .i("CEP", e.CEP)
        .i("cPais", e.cPais)
        .s("xPais", e.xPais)
        .s("fone", e.fone);
}

// Accepts l as a TEnderecoNFe so the address keys come first, then the document, name, email and
// IE are added to the same object; retirada and entrega share this shape.
Obj Local(const TLocalNFe& l) {
    Obj o = Endereco(l);
    return o.doc(l.CNPJCPF).s("xNome", l.xNome).s("email", l.Email).s("IE", l.IE);
}

// The version picks the date layout: 3 or later writes dhEmi and dhSaiEnt as date-time plus
// idDest, while earlier versions write dEmi and dSaiEnt as dates with hSaiEnt as a separate time.
// For example, versao 4.00 takes the first branch and also gets indIntermed; 2.00 takes the
// second.
Obj Ide(const TNFe& nfe) {
    const TIde& ide = nfe.Ide;
    // Versao() is compared as a number, so 3.10 and 4.00 both count as 3 or later.
    const bool v3 = nfe.infNFe.Versao() >= 3;
    Obj o;
    o.i("cUF", ide.cUF).i("cNF", ide.cNF).s("natOp", ide.natOp).c("indPag", ide.indPag);
    o.i("mod", ide.modelo).i("serie", ide.serie).i("nNF", ide.nNF);
    if (v3)
        o.dh("dhEmi", ide.dEmi).dh("dhSaiEnt", ide.dSaiEnt).c("idDest", ide.idDest);
    else
        o.dt("dEmi", ide.dEmi).dt("dSaiEnt", ide.dSaiEnt).s("hSaiEnt", Hora(ide.hSaiEnt));
    // These codes are written for every version, between the two version-dependent blocks.
    o.c("tpNF", ide.tpNF).i("cMunFG", ide.cMunFG).c("tpImp", ide.tpImp).c("tpEmis", ide.tpEmis);
    o.i("cDV", ide.cDV).c("tpAmb", ide.tpAmb).c("finNFe", ide.finNFe);
    if (v3)
        o.c("indFinal", ide.indFinal).c("indPres", ide.indPres);
    // indIntermed exists only from version 4 on, so a 3.10 note has no such key at all rather than
    // an empty one.
    if (nfe.infNFe.Versao() >= 4)
        o.c("indIntermed", ide.indIntermed);
    // dhCont is written for every version; for a note that has no contingency entry the date is
    // zero and the value is "".
    o.c("procEmi", ide.procEmi).s("verProc", ide.verProc).dh("dhCont", ide.dhCont);
    o.s("xJust", ide.xJust);
    // Each reference is written with all of its shapes (refNFe, refCTe, refNF, refNFP, refECF)
    // whichever one the file held; the others come out blank or zero.
    o.a("NFref", Lista_(ide.NFref, [](const TNFrefCollectionItem& r) {
            return Obj()
                .s("refNFe", r.refNFe)
                .s("refCTe", r.refCTe)
                .o("refNF", Obj()
                                .i("cUF", r.RefNF.cUF)
                                .s("AAMM", r.RefNF.AAMM)
                                .s("CNPJ", r.RefNF.CNPJ)
                                .i("mod", r.RefNF.modelo)
                                .i("serie", r.RefNF.serie)
                                .i("nNF", r.RefNF.nNF))
                .o("refNFP", Obj()
                                 .i("cUF", r.RefNFP.cUF)
                                 .s("AAMM", r.RefNFP.AAMM)
                                 .doc(r.RefNFP.CNPJCPF)
                                 .s("IE", r.RefNFP.IE)
                                 .s("mod", r.RefNFP.modelo)
                                 .i("serie", r.RefNFP.serie)
                                 .i("nNF", r.RefNFP.nNF))
                .o("refECF", Obj()
                                 .c("mod", r.RefECF.modelo)
                                 .s("nECF", r.RefECF.nECF)
                                 .s("nCOO", r.RefECF.nCOO));
        }));
    return o;
}

// Takes the root by value and returns it with emit, avulsa, dest, retirada, entrega and autXML
// added; the caller must assign the result back, as NFeParaJson does, or the additions are lost.
Obj Partes(const TNFe& nfe, Obj raiz) {
    const TEmit& e = nfe.Emit;
    // CRT is passed with the text as written, so a regime code absent from its table can still
    // come out as read.
    raiz.o("emit", Obj()
                       .doc(e.CNPJCPF)
                       .s("xNome", e.xNome)
                       .s("xFant", e.xFant)
                       .o("enderEmit", Endereco(e.EnderEmit))
                       .s("IE", e.IE)
                       .s("IEST", e.IEST)
                       .s("IM", e.IM)
                       .s("CNAE", e.CNAE)
                       .c("CRT", e.CRT, e.CRTEscrito));
    const TAvulsa& av = nfe.Avulsa;
    // avulsa is written for every note, with empty and zero fields when the note has no such
    // group.
    raiz.o("avulsa", Obj()
                         .s("CNPJ", av.CNPJ)
                         .s("xOrgao", av.xOrgao)
                         .s("matr", av.matr)
                         .s("xAgente", av.xAgente)
                         .s("fone", av.fone)
                         .s("UF", av.UF)
                         .s("nDAR", av.nDAR)
                         .dt("dEmi", av.dEmi)
                         .m("vDAR", av.vDAR)
                         .s("repEmi", av.repEmi)
                         .dt("dPag", av.dPag));
    const TDest& d = nfe.Dest;
    raiz.o("dest", Obj()
                       .doc(d.CNPJCPF)
                       .s("idEstrangeiro", d.idEstrangeiro)
                       .s("xNome", d.xNome)
                       .o("enderDest", Endereco(d.EnderDest))
                       .c("indIEDest", d.indIEDest)
                       .s("IE", d.IE)
                       .s("ISUF", d.ISUF)
                       .s("IM", d.IM)
                       .s("email", d.Email));
    // Both places use Local, so they have the same keys, including the address ones.
    raiz.o("retirada", Local(nfe.Retirada)).o("entrega", Local(nfe.Entrega));
    // Only the authorized party's document is kept, under CPF or CNPJ according to its length.
    raiz.a("autXML", Lista_(nfe.autXML, [](const auto& a) { return Obj().doc(a.CNPJCPF); }));
    return raiz;
}

// v4 adds indEscala, CNPJFab and cBenef; the remaining product fields are written for every
// version.
Obj Prod(const TProd& p, bool v4) {
    Obj o;
    o.s("cProd", p.cProd).s("cEAN", p.cEAN).s("cBarra", p.cBarra).s("xProd", p.xProd);
    o.s("NCM", p.NCM).s("CEST", p.CEST).s("EXTIPI", p.EXTIPI).s("CFOP", p.CFOP);
    if (v4)
        o.c("indEscala", p.indEscala).s("CNPJFab", p.CNPJFab).s("cBenef", p.cBenef);
    // vUnCom and vUnTrib are written as doubles, so unit prices are JSON numbers, while quantities
    // and totals are Currency text.
    o.s("uCom", p.uCom).m("qCom", p.qCom).d("vUnCom", p.vUnCom).m("vProd", p.vProd);
    o.s("cEANTrib", p.cEANTrib).s("cBarraTrib", p.cBarraTrib).s("uTrib", p.uTrib);
    o.m("qTrib", p.qTrib).d("vUnTrib", p.vUnTrib).m("vFrete", p.vFrete).m("vSeg", p.vSeg);
    o.m("vDesc", p.vDesc).m("vOutro", p.vOutro).c("indTot", p.IndTot).s("xPed", p.xPed);
    o.s("nItemPed", p.nItemPed).s("nRECOPI", p.nRECOPI).s("nFCI", p.nFCI);
    // NVE becomes an array of plain strings rather than objects, so it is built by hand: Lista_
    // needs the item callable to return an Obj.
    QJsonArray nve;
    for (int n = 0; n < p.NVE.Count(); ++n)
        nve.append(p.NVE.Items(n).NVE);
    o.a("NVE", nve);
    // Each DI carries its own nested adi list; doc writes the DI's CNPJ field under CPF when it
    // has 11 characters.
    o.a("DI", Lista_(p.DI, [](const TDICollectionItem& di) {
            return Obj()
                .s("nDI", di.nDi)
                .dt("dDI", di.dDi)
                .s("xLocDesemb", di.xLocDesemb)
                .s("UFDesemb", di.UFDesemb)
                .dt("dDesemb", di.dDesemb)
                .c("tpViaTransp", di.tpViaTransp)
                .m("vAFRMM", di.vAFRMM)
                .c("tpIntermedio", di.tpIntermedio)
                .doc(di.CNPJ)
                .s("UFTerceiro", di.UFTerceiro)
                .s("cExportador", di.cExportador)
                .a("adi", Lista_(di.adi, [](const TAdiCollectionItem& a) {
                       return Obj()
                           .i("nAdicao", a.nAdicao)
                           .i("nSeqAdic", a.nSeqAdi)
                           .s("cFabricante", a.cFabricante)
                           .m("vDescDI", a.vDescDI)
                           .s("nDraw", a.nDraw);
                   }));
        }));
    // exportInd is written inside each detExport even when the export was direct and its fields
    // are empty.
    o.a("detExport", Lista_(p.detExport, [](const TdetExportCollectionItem& e) {
            return Obj()
                .s("nDraw", e.nDraw)
                .o("exportInd", Obj().s("nRE", e.nRE).s("chNFe", e.chNFe).m("qExport", e.qExport));
        }));
    // Batch dates dFab and dVal are dates only, "" when zero.
    o.a("rastro", Lista_(p.rastro, [](const TRastroCollectionItem& r) {
            return Obj()
                .s("nLote", r.nLote)
                .m("qLote", r.qLote)
                .dt("dFab", r.dFab)
                .dt("dVal", r.dVal)
                .s("cAgreg", r.cAgreg);
        }));
    // veicProd is written for every item, with empty and zero fields for products that are not
    // vehicles.
    const TveicProd& v = p.veicProd;
    o.o("veicProd", Obj()
                        .c("tpOp", v.tpOP)
                        .s("chassi", v.chassi)
                        .s("cCor", v.cCor)
                        .s("xCor", v.xCor)
                        .s("pot", v.pot)
                        .s("cilin", v.Cilin)
                        .s("pesoL", v.pesoL)
                        .s("pesoB", v.pesoB)
                        .s("nSerie", v.nSerie)
                        .s("tpComb", v.tpComb)
                        .s("nMotor", v.nMotor)
                        .s("CMT", v.CMT)
                        .s("dist", v.dist)
                        .i("anoMod", v.anoMod)
                        .i("anoFab", v.anoFab)
                        .s("tpPint", v.tpPint)
                        .i("tpVeic", v.tpVeic)
                        .i("espVeic", v.espVeic)
                        .s("VIN", v.VIN)
                        .c("condVeic", v.condVeic)
                        .s("cMod", v.cMod)
                        .s("cCorDENATRAN", v.cCorDENATRAN)
                        .i("lota", v.lota)
                        .i("tpRest", v.tpRest));
    // Each medicine entry writes its batch fields with the same date and money rules as rastro.
    o.a("med", Lista_(p.med, [](const TmedCollectionItem& m) {
            return Obj()
                .s("cProdANVISA", m.cProdANVISA)
                .s("xMotivoIsencao", m.xMotivoIsencao)
                .s("nLote", m.nLote)
                .m("qLote", m.qLote)
                .dt("dFab", m.dFab)
                .dt("dVal", m.dVal)
                .m("vPMC", m.vPMC);
        }));
    // Weapon entries carry a code (tpArma) and three text fields.
    o.a("arma", Lista_(p.arma, [](const TarmaCollectionItem& a) {
            return Obj()
                .c("tpArma", a.tpArma)
                .s("nSerie", a.nSerie)
                .s("nCano", a.nCano)
                .s("descr", a.descr);
        }));
    // comb is written for every item, with its CIDE, encerrante and ICMS sub-groups always
    // present.
    const TComb& c = p.comb;
    o.o("comb", Obj()
                    .i("cProdANP", c.cProdANP)
                    .m("qMixGN", c.pMixGN)
                    .s("descANP", c.descANP)
                    .m("pGLP", c.pGLP)
                    .m("pGNn", c.pGNn)
                    .m("pGNi", c.pGNi)
                    .m("vPart", c.vPart)
                    .s("CODIF", c.CODIF)
                    .m("qTemp", c.qTemp)
                    .s("UFCons", c.UFcons)
                    .o("CIDE", Obj()
                                   .m("qBCProd", c.CIDE.qBCProd)
                                   .m("vAliqProd", c.CIDE.vAliqProd)
                                   .m("vCIDE", c.CIDE.vCIDE))
                    .o("encerrante", Obj()
                                         .i("nBico", c.encerrante.nBico)
                                         .i("nBomba", c.encerrante.nBomba)
                                         .i("nTanque", c.encerrante.nTanque)
                                         .m("vEncIni", c.encerrante.vEncIni)
                                         .m("vEncFin", c.encerrante.vEncFin))
                    .o("ICMSComb", Obj()
                                       .m("vBCICMS", c.ICMS.vBCICMS)
                                       .m("vICMS", c.ICMS.vICMS)
                                       .m("vBCICMSST", c.ICMS.vBCICMSST)
                                       .m("vICMSST", c.ICMS.vICMSST))
                    .o("ICMSInter", Obj()
                                        .m("vBCICMSSTDest", c.ICMSInter.vBCICMSSTDest)
                                        .m("vICMSSTDest", c.ICMSInter.vICMSSTDest))
                    .o("ICMSCons", Obj()
                                       .m("vBCICMSSTCons", c.ICMSCons.vBCICMSSTCons)
                                       .m("vICMSSTCons", c.ICMSCons.vICMSSTCons)
                                       .s("UFCons", c.ICMSCons.UFcons)));
    // The returned Obj is copied into the item object under "prod".
    return o;
}

// One object holds the fields of every ICMS variant, so CST and CSOSN both appear; orig, CST and
// CSOSN are passed with their written text so codes outside the tables survive.
Obj ICMS(const TICMS& t) {
    Obj o;
    o.c("orig", t.orig, t.origEscrito)
        .c("CST", t.CST, t.CSTEscrito)
        .c("CSOSN", t.CSOSN, t.CSOSNEscrito)
        .c("modBC", t.modBC);
    // UFST is the only text field; every remaining value goes through the table below.
    o.c("modBCST", t.modBCST).c("motDesICMS", t.motDesICMS).c("motDesICMSST", t.motDesICMSST);
    o.s("UFST", t.UFST);
    // The table only shortens the code; QJsonObject keeps its keys sorted, so the order of entries
    // here does not change the output.
    const std::pair<const char*, Currency> valores[] = {{"pRedBC", t.pRedBC},
                                                        {"vBC", t.vBC},
                                                        {"pICMS", t.pICMS},
                                                        {"vICMS", t.vICMS},
                                                        {"pMVAST", t.pMVAST},
                                                        {"pRedBCST", t.pRedBCST},
                                                        {"vBCST", t.vBCST},
                                                        {"pICMSST", t.pICMSST},
                                                        {"vICMSST", t.vICMSST},
                                                        {"pBCOp", t.pBCOp},
                                                        {"vBCSTRet", t.vBCSTRet},
                                                        {"vICMSSTRet", t.vICMSSTRet},
                                                        {"pCredSN", t.pCredSN},
                                                        {"vCredICMSSN", t.vCredICMSSN},
                                                        {"vBCSTDest", t.vBCSTDest},
                                                        {"vICMSSTDest", t.vICMSSTDest},
                                                        {"vICMSDeson", t.vICMSDeson},
                                                        {"vICMSOp", t.vICMSOp},
                                                        {"pDif", t.pDif},
                                                        {"vICMSDif", t.vICMSDif},
                                                        {"vBCFCP", t.vBCFCP},
                                                        {"pFCP", t.pFCP},
                                                        {"vFCP", t.vFCP},
                                                        {"vBCFCPST", t.vBCFCPST},
                                                        {"pFCPST", t.pFCPST},
                                                        {"vFCPST", t.vFCPST},
                                                        {"vBCFCPSTRet", t.vBCFCPSTRet},
                                                        {"pFCPSTRet", t.pFCPSTRet},
                                                        {"vFCPSTRet", t.vFCPSTRet},
                                                        {"pST", t.pST},
                                                        {"pRedBCEfet", t.pRedBCEfet},
                                                        {"vBCEfet", t.vBCEfet},
                                                        {"pICMSEfet", t.pICMSEfet},
                                                        {"vICMSEfet", t.vICMSEfet},
                                                        {"vICMSSubstituto", t.vICMSSubstituto},
                                                        {"vICMSSTDeson", t.vICMSSTDeson},
                                                        {"pFCPDif", t.pFCPDif},
                                                        {"vFCPDif", t.vFCPDif},
                                                        {"vFCPEfet", t.vFCPEfet}};
    // Each value is written as Currency text, including rates such as pICMS.
    for (const auto& [chave, valor] : valores)
        o.m(chave, valor);
    return o;
}

// Reads only det.Imposto; the item's devolution fields are written by Itens.
Obj Imposto(const TDetCollectionItem& det) {
    const TImposto& t = det.Imposto;
    const TICMSUFDest& u = t.ICMSUFDest;
    Obj o;
    // vTotTrib and the ICMS object head the tax group.
    o.m("vTotTrib", t.vTotTrib).o("ICMS", ICMS(t.ICMS));
    o.o("ICMSUFDest", Obj()
                          .m("vBCUFDest", u.vBCUFDest)
                          .m("vBCFCPUFDest", u.vBCFCPUFDest)
                          .m("pFCPUFDest", u.pFCPUFDest)
                          .m("pICMSUFDest", u.pICMSUFDest)
                          .m("pICMSInter", u.pICMSInter)
                          .m("pICMSInterPart", u.pICMSInterPart)
                          .m("vFCPUFDest", u.vFCPUFDest)
                          .m("vICMSUFDest", u.vICMSUFDest)
                          .m("vICMSUFRemet", u.vICMSUFRemet));
    // Every tax group below is written even when the item has no such tax, with zero and empty
    // values.
    o.o("IPI", Obj()
                   .s("clEnq", t.IPI.clEnq)
                   .s("CNPJProd", t.IPI.CNPJProd)
                   .s("cSelo", t.IPI.cSelo)
                   .i("qSelo", t.IPI.qSelo)
                   .s("cEnq", t.IPI.cEnq)
                   .c("CST", t.IPI.CST)
                   .m("vBC", t.IPI.vBC)
                   .m("qUnid", t.IPI.qUnid)
                   .m("vUnid", t.IPI.vUnid)
                   .m("pIPI", t.IPI.pIPI)
                   .m("vIPI", t.IPI.vIPI));
    // Fields whose model name differs in case (vBc) are written under the XML key (vBC).
    o.o("II", Obj()
                  .m("vBC", t.II.vBc)
                  .m("vDespAdu", t.II.vDespAdu)
                  .m("vII", t.II.vII)
                  .m("vIOF", t.II.vIOF));
    o.o("PIS", Obj()
                   .c("CST", t.PIS.CST)
                   .m("vBC", t.PIS.vBC)
                   .m("pPIS", t.PIS.pPIS)
                   .m("vPIS", t.PIS.vPIS)
                   .m("qBCProd", t.PIS.qBCProd)
                   .m("vAliqProd", t.PIS.vAliqProd));
    // PISST and COFINSST carry indSoma codes that the plain PIS and COFINS groups lack.
    o.o("PISST", Obj()
                     .m("vBC", t.PISST.vBc)
                     .m("pPIS", t.PISST.pPis)
                     .m("qBCProd", t.PISST.qBCProd)
                     .m("vAliqProd", t.PISST.vAliqProd)
                     .m("vPIS", t.PISST.vPIS)
                     .c("indSomaPISST", t.PISST.indSomaPISST));
    o.o("COFINS", Obj()
                      .c("CST", t.COFINS.CST)
                      .m("vBC", t.COFINS.vBC)
                      .m("pCOFINS", t.COFINS.pCOFINS)
                      .m("qBCProd", t.COFINS.qBCProd)
                      .m("vAliqProd", t.COFINS.vAliqProd)
                      .m("vCOFINS", t.COFINS.vCOFINS));
    o.o("COFINSST", Obj()
                        .m("vBC", t.COFINSST.vBC)
                        .m("pCOFINS", t.COFINSST.pCOFINS)
                        .m("qBCProd", t.COFINSST.qBCProd)
                        .m("vAliqProd", t.COFINSST.vAliqProd)
                        .m("vCOFINS", t.COFINSST.vCOFINS)
                        .c("indSomaCOFINSST", t.COFINSST.indSomaCOFINSST));
    // ISSQN mixes money, integer municipality and country codes, and coded fields.
    const TISSQN& i = t.ISSQN;
    o.o("ISSQN", Obj()
                     .m("vBC", i.vBC)
                     .m("vAliq", i.vAliq)
                     .m("vISSQN", i.vISSQN)
                     .i("cMunFG", i.cMunFG)
                     .s("cListServ", i.cListServ)
                     .c("cSitTrib", i.cSitTrib)
                     .m("vDeducao", i.vDeducao)
                     .m("vOutro", i.vOutro)
                     .m("vDescIncond", i.vDescIncond)
                     .m("vDescCond", i.vDescCond)
                     .m("vISSRet", i.vISSRet)
                     .c("indISS", i.indISS)
                     .s("cServico", i.cServico)
                     .i("cMun", i.cMun)
                     .i("cPais", i.cPais)
                     .s("nProcesso", i.nProcesso)
                     .c("indIncentivo", i.indIncentivo));
    return o;
}

// The version test is done once per note and captured by value into the per-item lambda.
QJsonArray Itens(const TNFe& nfe) {
    const bool v4 = nfe.infNFe.Versao() >= 4;
    // Each element of the array is one det, in the order the collection holds them.
    return Lista_(nfe.Det, [v4](const TDetCollectionItem& det) {
        return Obj()
            .i("nItem", det.Prod.nItem)
            .o("prod", Prod(det.Prod, v4))
            .o("imposto", Imposto(det))
            .o("impostoDevol",
               Obj().m("pDevol", det.pDevol).o("IPI", Obj().m("vIPIDevol", det.vIPIDevol)))
            .s("infAdProd", det.infAdProd);
    });
}

// ICMSTot is built from a table like ICMS; ISSQNtot and retTrib are always written.
Obj Total(const TTotal& t) {
    const TICMSTot& i = t.ICMSTot;
    const std::pair<const char*, Currency> icms[] = {{"vBC", i.vBC},
                                                     {"vICMS", i.vICMS},
                                                     {"vICMSDeson", i.vICMSDeson},
                                                     {"vFCPUFDest", i.vFCPUFDest},
                                                     {"vICMSUFDest", i.vICMSUFDest},
                                                     {"vICMSUFRemet", i.vICMSUFRemet},
                                                     {"vFCP", i.vFCP},
                                                     {"vBCST", i.vBCST},
                                                     {"vST", i.vST},
                                                     {"vFCPST", i.vFCPST},
                                                     {"vFCPSTRet", i.vFCPSTRet},
                                                     {"vProd", i.vProd},
                                                     {"vFrete", i.vFrete},
                                                     {"vSeg", i.vSeg},
                                                     {"vDesc", i.vDesc},
                                                     {"vII", i.vII},
                                                     {"vIPI", i.vIPI},
                                                     {"vIPIDevol", i.vIPIDevol},
                                                     {"vPIS", i.vPIS},
                                                     {"vCOFINS", i.vCOFINS},
                                                     {"vOutro", i.vOutro},
                                                     {"vNF", i.vNF},
                                                     {"vTotTrib", i.vTotTrib}};
    // tot is filled in a loop before the chained return below picks it up.
    Obj tot;
    for (const auto& [chave, valor] : icms)
        tot.m(chave, valor);
    const TISSQNtot& s = t.ISSQNtot;
    const TretTrib& r = t.retTrib;
    return Obj()
        .o("ICMSTot", tot)
        .o("ISSQNtot", Obj()
                           .m("vServ", s.vServ)
                           .m("vBC", s.vBC)
                           .m("vISS", s.vISS)
                           .m("vPIS", s.vPIS)
                           .m("vCOFINS", s.vCOFINS)
                           .dt("dCompet", s.dCompet)
                           .m("vDeducao", s.vDeducao)
                           .m("vOutro", s.vOutro)
                           .m("vDescIncond", s.vDescIncond)
                           .m("vDescCond", s.vDescCond)
                           .m("vISSRet", s.vISSRet)
                           .c("cRegTrib", s.cRegTrib))
        .o("retTrib", Obj()
                          .m("vRetPIS", r.vRetPIS)
                          .m("vRetCOFINS", r.vRetCOFINS)
                          .m("vRetCSLL", r.vRetCSLL)
                          .m("vBCIRRF", r.vBCIRRF)
                          .m("vIRRF", r.vIRRF)
                          .m("vBCRetPrev", r.vBCRetPrev)
                          .m("vRetPrev", r.vRetPrev));
}

// Shared by veicTransp and each reboque, so both have the same three keys.
Obj Veiculo(const TVeiculoNFe& v) {
    return Obj().s("placa", v.placa).s("UF", v.UF).s("RNTC", v.RNTC);
}

// The carrier, retention and vehicle groups are always written; reboque and vol are arrays that
// may be empty.
Obj Transp(const TTransp& t) {
    return Obj()
        .c("modFrete", t.modFrete)
        .s("vagao", t.vagao)
        .s("balsa", t.balsa)
        .o("transporta", Obj()
                             .doc(t.Transporta.CNPJCPF)
                             .s("xNome", t.Transporta.xNome)
                             .s("IE", t.Transporta.IE)
                             .s("xEnder", t.Transporta.xEnder)
                             .s("xMun", t.Transporta.xMun)
                             .s("UF", t.Transporta.UF))
        .o("retTransp", Obj()
                            .m("vServ", t.retTransp.vServ)
                            .m("vBCRet", t.retTransp.vBCRet)
                            .m("pICMSRet", t.retTransp.pICMSRet)
                            .m("vICMSRet", t.retTransp.vICMSRet)
                            .s("CFOP", t.retTransp.CFOP)
                            .i("cMunFG", t.retTransp.cMunFG))
        .o("veicTransp", Veiculo(t.veicTransp))
        .a("reboque", Lista_(t.Reboque, [](const TVeiculoNFe& v) { return Veiculo(v); }))
        .a("vol", Lista_(t.Vol, [](const TVolCollectionItem& v) {
               // Each volume holds its own lacres array, so seals stay grouped under the volume
               // they belong to.
               return Obj()
                   .i("qVol", v.qVol)
                   .s("esp", v.esp)
                   .s("marca", v.marca)
                   .s("nVol", v.nVol)
                   .m("pesoL", v.pesoL)
                   .m("pesoB", v.pesoB)
                   .a("lacres", Lista_(v.Lacres, [](const TLacresCollectionItem& l) {
                          // Each seal becomes an object with a single nLacre key.
                          return Obj().s("nLacre", l.nLacre);
                      }));
           }));
}

// The same array serves both layouts that NFeParaJson chooses between by version.
QJsonArray Pagamentos(const TpagCollection& pag) {
    return Lista_(pag, [](const TpagCollectionItem& p) {
        // tPag and tBand are passed with their written text; card is written for every payment,
        // empty when the payment has no card.
        return Obj()
            .c("indPag", p.indPag)
            .c("tPag", p.tPag, p.tPagEscrito)
            .s("xPag", p.xPag)
            .m("vPag", p.vPag)
            .o("card", Obj()
                           .c("tpIntegra", p.tpIntegra)
                           .s("CNPJ", p.CNPJ)
                           .c("tBand", p.tBand, p.tBandEscrito)
                           .s("cAut", p.cAut));
    });
}

// obsCont and obsFisco share one lambda because both lists hold TObservacaoNFe items with the same
// two fields.
Obj InfAdic(const TInfAdic& i) {
    const auto obs = [](const TObservacaoNFe& o) {
        return Obj().s("xCampo", o.xCampo).s("xTexto", o.xTexto);
    };
    return Obj()
        .s("infAdFisco", i.infAdFisco)
        .s("infCpl", i.infCpl)
        .a("obsCont", Lista_(i.obsCont, obs))
        .a("obsFisco", Lista_(i.obsFisco, obs))
        .a("procRef", Lista_(i.procRef, [](const TprocRefCollectionItem& p) {
               // Each process reference pairs its number with its origin code.
               return Obj().s("nProc", p.nProc).c("indProc", p.indProc);
           }));
}

// Daily supplies and deductions are arrays; the three monthly totals are doubles, and the money
// fields are Currency text.
Obj Cana(const TCana& c) {
    return Obj()
        .s("safra", c.safra)
        .s("ref", c.ref)
        .a("forDia", Lista_(c.fordia,
                            [](const TForDiaCollectionItem& f) {
                                // The day is an integer and the quantity is Currency text.
                                return Obj().i("dia", f.dia).m("qtde", f.qtde);
                            }))
        .d("qTotMes", c.qTotMes)
        .d("qTotAnt", c.qTotAnt)
        .d("qTotGer", c.qTotGer)
        .a("deduc", Lista_(c.deduc,
                           [](const TDeducCollectionItem& d) {
                               // Each deduction pairs its description with its money value.
                               return Obj().s("xDed", d.xDed).m("vDed", d.vDed);
                           }))
        .m("vFor", c.vFor)
        .m("vTotDed", c.vTotDed)
        .m("vLiqFor", c.vLiqFor);
}

} // namespace

// Builds the root in XML order: infNFe, ide, then Partes, whose returned copy must replace raiz,
// then items, totals, transport, billing, payment and the closing groups.
QJsonObject NFeParaJson(const TNFe& nfe) {
    Obj raiz;
    // versao is a JSON number, so a version read as 4.00 is printed as 4.
    raiz.o("infNFe", Obj().s("Id", nfe.infNFe.ID).d("versao", nfe.infNFe.Versao()));
    raiz.o("ide", Ide(nfe));
    // Partes returns the root with the party groups added; without this assignment they would be
    // dropped.
    raiz = Partes(nfe, raiz);
    // det, total and transp are added in one chain to the same root.
    raiz.a("det", Itens(nfe)).o("total", Total(nfe.Total)).o("transp", Transp(nfe.Transp));
    // Billing always has fat and a dup array, which is [] when the note has no installments.
    raiz.o("cobr", Obj()
                       .o("fat", Obj()
                                     .s("nFat", nfe.Cobr.Fat.nFat)
                                     .m("vOrig", nfe.Cobr.Fat.vOrig)
                                     .m("vDesc", nfe.Cobr.Fat.vDesc)
                                     .m("vLiq", nfe.Cobr.Fat.vLiq))
                       .a("dup", Lista_(nfe.Cobr.Dup, [](const TDupCollectionItem& d) {
                              // Each installment's due date is a date only, "" when zero.
                              return Obj().s("nDup", d.nDup).dt("dVenc", d.dVenc).m("vDup", d.vDup);
                          })));
    // From version 4 on, pag is an object holding vTroco and the detPag array; earlier versions
    // get the bare array of the same payment objects.
    if (nfe.infNFe.Versao() >= 4)
        raiz.o("pag", Obj().m("vTroco", nfe.pag.vTroco).a("detPag", Pagamentos(nfe.pag)));
    else
        raiz.a("pag", Pagamentos(nfe.pag));
    // infIntermed is written for every version, empty when the note names no intermediary.
    raiz.o("infIntermed",
           Obj().s("CNPJ", nfe.infIntermed.CNPJ).s("idCadIntTran", nfe.infIntermed.idCadIntTran));
    // infAdic holds the free texts and the observation and process arrays.
    raiz.o("infAdic", InfAdic(nfe.InfAdic));
    // exporta, compra and cana follow, each written whether or not the note filled it.
    const TExporta& e = nfe.exporta;
    raiz.o("exporta", Obj()
                          .s("UFSaidaPais", e.UFSaidaPais)
                          .s("UFEmbarq", e.UFembarq)
                          .s("xLocEmbarq", e.xLocEmbarq)
                          .s("xLocExporta", e.xLocExporta)
                          .s("xLocDespacho", e.xLocDespacho));
    raiz.o(
        "compra",
        Obj().s("xNEmp", nfe.compra.xNEmp).s("xPed", nfe.compra.xPed).s("xCont", nfe.compra.xCont));
    // cana is written for every note; its lists are [] when the note has no sugar cane group.
    raiz.o("cana", Cana(nfe.cana));
    // infRespTec writes idCSRT as a number and the hash as text.
    const TinfRespTec& r = nfe.infRespTec;
    raiz.o("infRespTec", Obj()
                             .s("CNPJ", r.CNPJ)
                             .s("xContato", r.xContato)
                             .s("email", r.email)
                             .s("fone", r.fone)
                             .i("idCSRT", r.idCSRT)
                             .s("hashCSRT", r.hashCSRT));
    // Only the signature's URI, digest, value and certificate are written.
    raiz.o("Signature", Obj()
                            .s("URI", nfe.signature.URI)
                            .s("DigestValue", nfe.signature.DigestValue)
                            .s("SignatureValue", nfe.signature.SignatureValue)
                            .s("X509Certificate", nfe.signature.X509Certificate));
    // infNFeSupl is written for every note, blank when the note has no QR code.
    raiz.o("infNFeSupl",
           Obj().s("qrCode", nfe.infNFeSupl.qrCode).s("urlChave", nfe.infNFeSupl.urlChave));
    // protNFe is taken from the note's procNFe part; dhRecbto is date-time, cStat and cMsg are
    // numbers.
    const TProcNFe& p = nfe.procNFe;
    raiz.o("protNFe", Obj()
                          .c("tpAmb", p.tpAmb)
                          .s("verAplic", p.verAplic)
                          .s("chNFe", p.chNFe)
                          .dh("dhRecbto", p.dhRecbto)
                          .s("nProt", p.nProt)
                          .s("digVal", p.digVal)
                          .i("cStat", p.cStat)
                          .s("xMotivo", p.xMotivo)
                          .i("cMsg", p.cMsg)
                          .s("xMsg", p.xMsg));
    // Returns a copy of the root's object, so the local Obj can go out of scope safely.
    return raiz.json();
}
