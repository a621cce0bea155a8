/*
 * Builds the NF-e half of the DANFE texts: the specific details of an item (vehicle, medicines,
 * traceability, weapons, fuel), the approximate tax line, the discount as a value or a percentage,
 * and the parts of the additional-data box. The item texts are built with Detalhes, which puts
 * each label and value after a leading separator. The grouped lists (referenced documents,
 * payments) use helpers that print each label only once. ManterinfAdProd chains the base item
 * text, the tax line and the details in a fixed order. ManterInformacoesDadosAdicionais joins the
 * note-level parts and turns every ";" into a line break.
 */
#include "nfe/danfe/kvdanfe_nfeclass.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvnfe_model.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_masks.h"
#include "posprinter/util/kvutil_numero.h"

#include <functional>

namespace {

double Valor(Currency c) {
    return c.toDouble();
}

// Formats through the double value. With no mask, an empty QString goes to FormatarNumeroBrasil as
// the mask.
QString Numero(Currency c, const QString& mascara = QString()) {
    return FormatarNumeroBrasil(c.toDouble(), mascara);
}

// One row of the vehicle table: the option that must be in DetVeiculos for the row to print, its
// label, and the reader that turns the vehicle's field into text.
struct CampoVeiculo {
    TDetVeiculo membro;
    const char16_t* rotulo;
    std::function<QString(const TveicProd&)> valor;
};

// A function-local static, so it is built once on the first call. The list order is the print
// order in ManterVeiculos, whatever order DetVeiculos was filled in.
const QList<CampoVeiculo>& CamposVeiculo() {
    static const QList<CampoVeiculo> campos = {
        {dv_tpOp, u"TIPO DA OPERAÇÃO: ",
         [](const TveicProd& v) { return DescricaoTipoOperacao(v.tpOP); }},
        {dv_chassi, u"CHASSI: ", [](const TveicProd& v) { return v.chassi; }},
        {dv_cCor, u"CÓDIGO DA COR: ", [](const TveicProd& v) { return v.cCor; }},
        {dv_xCor, u"NOME DA COR: ", [](const TveicProd& v) { return v.xCor; }},
        {dv_pot, u"POTÊNCIA DO MOTOR: ", [](const TveicProd& v) { return v.pot; }},
        {dv_cilin, u"CILINDRADAS: ", [](const TveicProd& v) { return v.Cilin; }},
        {dv_pesoL, u"PESO LÍQUIDO: ", [](const TveicProd& v) { return v.pesoL; }},
        {dv_pesoB, u"PESO BRUTO: ", [](const TveicProd& v) { return v.pesoB; }},
        {dv_nSerie, u"NÚMERO DE SÉRIE: ", [](const TveicProd& v) { return v.nSerie; }},
        {dv_tpComb, u"COMBUSTÍVEL: ",
         [](const TveicProd& v) { return DescricaoCombustivel(v.tpComb); }},
        {dv_nMotor, u"NÚMERO DO MOTOR: ", [](const TveicProd& v) { return v.nMotor; }},
        {dv_CMT, u"CAP. MÁX. TRAÇÃO: ", [](const TveicProd& v) { return v.CMT; }},
        {dv_dist, u"DISTÂNCIA ENTRE EIXOS: ", [](const TveicProd& v) { return v.dist; }},
        {dv_anoMod, u"ANO DO MODELO: ",
         [](const TveicProd& v) { return QString::number(v.anoMod); }},
        {dv_anoFab, u"ANO DE FABRICAÇÃO: ",
         [](const TveicProd& v) { return QString::number(v.anoFab); }},
        {dv_tpPint, u"TIPO DE PINTURA: ", [](const TveicProd& v) { return v.tpPint; }},
        {dv_tpVeic, u"TIPO DE VEÍCULO: ",
         [](const TveicProd& v) { return DescricaoTipoVeiculo(v.tpVeic); }},
        {dv_espVeic, u"ESPÉCIE DO VEÍCULO: ",
         [](const TveicProd& v) { return DescricaoEspecieVeiculo(v.espVeic); }},
        {dv_VIN, u"VIN (CHASSI): ", [](const TveicProd& v) { return DescricaoVIN(v.VIN); }},
        {dv_condVeic, u"CONDIÇÃO DO VEÍCULO: ",
         [](const TveicProd& v) { return DescricaoCondicaoVeiculo(v.condVeic); }},
        {dv_cMod, u"CÓDIGO MARCA MODELO: ", [](const TveicProd& v) { return v.cMod; }},
        {dv_cCorDENATRAN, u"CÓDIGO COR DENATRAN: ",
         [](const TveicProd& v) { return DescricaoCorVeiculo(v.cCorDENATRAN); }},
        {dv_lota, u"CAPACIDADE MÁXIMA DE LOTAÇÃO: ",
         [](const TveicProd& v) { return QString::number(v.lota); }},
        {dv_tpRest, u"RESTRIÇÃO: ",
         [](const TveicProd& v) { return DescricaoRestricaoVeiculo(v.tpRest); }},
    };
    return campos;
}

// The detail texts: each printed value followed by the separator, the whole started by one.
class Detalhes {
public:
    // texto_ is copied from separador_, which works only because separador_ is declared first and
    // so is initialised first. With no value added, Texto() is the separator alone, not an empty
    // string.
    explicit Detalhes(QString separador) : separador_(std::move(separador)), texto_(separador_) {}
    // An empty value still adds the label and a separator; ManterCombustivel uses this for its
    // "ENCERRANTE" heading.
    void Adicionar(const QString& rotulo, const QString& valor) {
        texto_ += rotulo + valor + separador_;
    }
    void AdicionarSe(bool condicao, const QString& rotulo, const QString& valor) {
        if (condicao)
            Adicionar(rotulo, valor);
    }
    QString Texto() const { return texto_; }

private:
    QString separador_;
    QString texto_;
};

// Each kind's label once, before its first value; every value in parentheses.
QString AdicionarReferencia(bool condicao, const QString& acumulado, const QString& rotulo,
                            const QString& valor) {
    // Traced: an empty text plus "CTe Ref.:" and K1 gives "CTe Ref.:(K1)". Another CTe, K2, gives
    // "CTe Ref.:(K1), (K2)". An NFe, N1, then gives "CTe Ref.:(K1), (K2), NFe Ref.:(N1)". Whether
    // a label is already present is tested as a substring of the whole accumulated text.
    if (!condicao)
        return acumulado;
    QString texto;
    if (acumulado.isEmpty())
        texto = rotulo;
    else if (acumulado.contains(rotulo))
        texto = acumulado + QStringLiteral(", ");
    else
        texto = acumulado + QStringLiteral(", ") + rotulo;
    return texto + u'(' + valor + u')';
}

// Same grouping as AdicionarReferencia, with no parentheses per item: A and then B give
// "Pagamento(s): (A, B". ManterPagamentos adds the closing ")".
QString AdicionarPagamento(const QString& acumulado, const QString& prefixo, const QString& item) {
    if (acumulado.isEmpty())
        return prefixo + item;
    if (acumulado.contains(prefixo))
        return acumulado + QStringLiteral(", ") + item;
    return acumulado + QStringLiteral(", ") + prefixo + item;
}

} // namespace

QString DescricaoModeloReferenciado(const QString& chave) {
    bool ok = false;
    // Characters 20 and 21 of the key, counted from 0, hold the model. A key too short or not
    // numeric there fails toInt, so ok is false and the case falls to the NFe label. For example,
    // "65" in that place gives "NFCe Ref.:".
    const int modelo = chave.mid(20, 2).toInt(&ok);
    switch (ok ? modelo : 0) {
    case 59:
        return QStringLiteral("CFe-SAT Ref.:");
    case 65:
        return QStringLiteral("NFCe Ref.:");
    default:
        return QStringLiteral("NFe Ref.:");
    }
}

TKvNFeDANFEClass::TKvNFeDANFEClass(QObject* AOwner) : TKvDFeDANFeReport(AOwner) {}

void TKvNFeDANFEClass::SetTributosPercentual(TpcnPercentualTributos Value) {
    FTributosPercentual = Value;
    if (Value != ptPersonalizado)
        FTributosPercentualPersonalizado = 0;
}

// The value is kept only if the base is already ptPersonalizado. Call
// SetTributosPercentual(ptPersonalizado) first, or this stores 0.
void TKvNFeDANFEClass::SetTributosPercentualPersonalizado(double Value) {
    FTributosPercentualPersonalizado = FTributosPercentual == ptPersonalizado ? Value : 0;
}

QString TKvNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TveicProd& veiculo = aNFE.Det.Items(inItem).Prod.veicProd;
    // No chassi means no vehicle text at all, even when other vehicle fields are filled.
    if (veiculo.chassi.isEmpty())
        return QString();
    // Rows print in table order, each one only if its option is in DetVeiculos. With no option
    // set, the result is the separator alone.
    Detalhes d(SeparadorDetalhamentos());
    for (const CampoVeiculo& campo : CamposVeiculo())
        d.AdicionarSe(DetVeiculos.Contem(campo.membro), QString::fromUtf16(campo.rotulo),
                      campo.valor(veiculo));
    return d.Texto();
}

QString TKvNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TmedCollection& meds = aNFE.Det.Items(inItem).Prod.med;
    if (meds.Count() == 0)
        return QString();
    // From layout 4.0 on, each medicine prints only its ANVISA code, whatever DetMedicamentos
    // holds, and no lot, quantity or dates. Earlier layouts print those four by their options.
    const bool versao4 = aNFE.infNFe.Versao() >= 4.0;
    Detalhes d(SeparadorDetalhamentos());
    for (int i = 0; i < meds.Count(); ++i) {
        const TmedCollectionItem& med = meds.Items(i);
        if (versao4) {
            d.Adicionar(QStringLiteral("C.P. ANVISA "), med.cProdANVISA);
        } else {
            d.AdicionarSe(DetMedicamentos.Contem(dm_nLote), QStringLiteral("LOTE: "), med.nLote);
            d.AdicionarSe(DetMedicamentos.Contem(dm_qLote), QStringLiteral("QTD: "),
                          Numero(med.qLote, MascaraDecimais(3)));
            d.AdicionarSe(DetMedicamentos.Contem(dm_dFab), QStringLiteral("FAB: "),
                          FormatarData(med.dFab));
            d.AdicionarSe(DetMedicamentos.Contem(dm_dVal), QStringLiteral("VAL: "),
                          FormatarData(med.dVal));
        }
        // The maximum consumer price needs both its option and a value above zero, on either
        // layout.
        d.AdicionarSe(DetMedicamentos.Contem(dm_vPMC) && med.vPMC > Currency(),
                      QStringLiteral("PMC: R$"), Numero(med.vPMC));
    }
    return d.Texto();
}

QString TKvNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const {
    // Unlike the other detail texts, an empty option set returns nothing before the item is read,
    // so no lone separator is printed.
    if (!ItemValido(aNFE, inItem) || DetRastros.Vazio())
        return QString();
    const TRastroCollection& rastros = aNFE.Det.Items(inItem).Prod.rastro;
    if (rastros.Count() == 0)
        return QString();
    Detalhes d(SeparadorDetalhamentos());
    for (int i = 0; i < rastros.Count(); ++i) {
        const TRastroCollectionItem& r = rastros.Items(i);
        d.AdicionarSe(DetRastros.Contem(dr_nLote), QStringLiteral("LOTE: "), r.nLote);
        d.AdicionarSe(DetRastros.Contem(dr_qLote), QStringLiteral("QTD: "), Numero(r.qLote));
        d.AdicionarSe(DetRastros.Contem(dr_dFab), QStringLiteral("FAB: "), FormatarData(r.dFab));
        d.AdicionarSe(DetRastros.Contem(dr_dVal), QStringLiteral("VAL: "), FormatarData(r.dVal));
        // The aggregation code prints only when it is filled; the other traceability fields print
        // whenever their option is set.
        d.AdicionarSe(DetRastros.Contem(dr_cAgreg) && !r.cAgreg.isEmpty(),
                      QStringLiteral("C.AGREGAÇÃO: "), r.cAgreg);
    }
    return d.Texto();
}

QString TKvNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TarmaCollection& armas = aNFE.Det.Items(inItem).Prod.arma;
    if (armas.Count() == 0)
        return QString();
    // Each weapon of the item adds its own rows, in collection order, all behind one leading
    // separator.
    Detalhes d(SeparadorDetalhamentos());
    for (int i = 0; i < armas.Count(); ++i) {
        const TarmaCollectionItem& a = armas.Items(i);
        d.AdicionarSe(DetArmamentos.Contem(da_tpArma), QStringLiteral("TIPO DE ARMA: "),
                      DescricaoTipoArma(a.tpArma));
        d.AdicionarSe(DetArmamentos.Contem(da_nSerie), QStringLiteral("No. SÉRIE ARMA: "),
                      a.nSerie);
        d.AdicionarSe(DetArmamentos.Contem(da_nCano), QStringLiteral("No. SÉRIE CANO: "), a.nCano);
        d.AdicionarSe(DetArmamentos.Contem(da_descr), QStringLiteral("DESCRIÇÃO ARMA: "), a.descr);
    }
    return d.Texto();
}

QString TKvNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem))
        return QString();
    const TComb& comb = aNFE.Det.Items(inItem).Prod.comb;
    // A product code of 0 or below means the item has no fuel group.
    if (comb.cProdANP <= 0)
        return QString();
    const QString m3 = MascaraDecimais(3);
    const QString m4 = MascaraDecimais(4);
    Detalhes d(SeparadorDetalhamentos());
    d.AdicionarSe(DetCombustiveis.Contem(dc_cProdANP), QStringLiteral("CÓD. PRODUTO ANP: "),
                  QString::number(comb.cProdANP));
    d.AdicionarSe(DetCombustiveis.Contem(dc_CODIF) && !comb.CODIF.isEmpty(),
                  QStringLiteral("AUTORIZAÇÃO/CODIF: "), comb.CODIF);
    d.AdicionarSe(DetCombustiveis.Contem(dc_qTemp) && comb.qTemp > Currency(),
                  QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: "), Numero(comb.qTemp, m4));
    d.AdicionarSe(DetCombustiveis.Contem(dc_UFCons), QStringLiteral("UF DE CONSUMO: "),
                  comb.UFcons);
    // The three CIDE rows depend on a positive CIDE base quantity, and then each on its own
    // option.
    if (comb.CIDE.qBCProd > Currency()) {
        d.AdicionarSe(DetCombustiveis.Contem(dc_qBCProd), QStringLiteral("BASE DE CÁLCULO CIDE: "),
                      Numero(comb.CIDE.qBCProd, m4));
        d.AdicionarSe(DetCombustiveis.Contem(dc_vAliqProd), QStringLiteral("ALÍQUOTA CIDE: "),
                      Numero(comb.CIDE.vAliqProd, m4));
        d.AdicionarSe(DetCombustiveis.Contem(dc_vCIDE), QStringLiteral("VALOR CIDE: "),
                      Numero(comb.CIDE.vCIDE));
    }
    const Tencerrante& enc = comb.encerrante;
    // The pump-meter block has no option and prints whenever a nozzle number is set. BOMBA prints
    // only when positive; TANQUE and the two readings always print.
    if (enc.nBico > 0) {
        d.Adicionar(QStringLiteral("ENCERRANTE"), QString());
        d.Adicionar(QStringLiteral("BICO: "), QString::number(enc.nBico));
        d.AdicionarSe(enc.nBomba > 0, QStringLiteral("BOMBA: "), QString::number(enc.nBomba));
        d.Adicionar(QStringLiteral("TANQUE: "), QString::number(enc.nTanque));
        d.Adicionar(QStringLiteral("NO INÍCIO: "), Numero(enc.vEncIni, m3));
        d.Adicionar(QStringLiteral("NO FINAL: "), Numero(enc.vEncFin, m3));
    }
    return d.Texto();
}

double TKvNFeDANFEClass::ManterVDesc(Currency dvDesc, double dVUnCom, double dQCom) const {
    const double desconto = Valor(dvDesc);
    if (!ImprimeDescPorPercentual)
        return desconto;
    if (desconto <= 0 || dVUnCom <= 0 || dQCom <= 0)
        return 0;
    return desconto * 100 / (dVUnCom * dQCom);
}

// Each reference may add to several kinds, checked in the order NFe, CTe, ECF, NF, NFP. The NFe
// label depends on the key's model, so NFCe and CF-e keys group under their own labels.
QString TKvNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const {
    const TNFrefCollection& refs = aNFE.Ide.NFref;
    if (!ExibeDadosDocReferenciados || refs.Count() == 0)
        return QString();
    QString texto;
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& r = refs.Items(i);
        texto =
            AdicionarReferencia(!r.refNFe.isEmpty(), texto, DescricaoModeloReferenciado(r.refNFe),
                                FormatarChaveAcesso(r.refNFe));
        texto = AdicionarReferencia(!r.refCTe.isEmpty(), texto, QStringLiteral("CTe Ref.:"),
                                    FormatarChaveAcesso(r.refCTe));
        texto = AdicionarReferencia(
            r.RefECF.modelo != ECFModRefVazio, texto, QStringLiteral("ECF Ref.:"),
            QStringLiteral("modelo: ") + CodigoDoValor(r.RefECF.modelo) + QStringLiteral(" ECF: ") +
                r.RefECF.nECF + QStringLiteral(" COO: ") + r.RefECF.nCOO);
        texto =
            AdicionarReferencia(!r.RefNF.CNPJ.isEmpty(), texto, QStringLiteral("NF Ref.:"),
                                QStringLiteral("série: ") + QString::number(r.RefNF.serie) +
                                    QStringLiteral(" número: ") + QString::number(r.RefNF.nNF) +
                                    QStringLiteral(" emit: ") + FormatarDocumento(r.RefNF.CNPJ) +
                                    QStringLiteral(" modelo: ") + QString::number(r.RefNF.modelo));
        texto = AdicionarReferencia(
            r.RefNFP.nNF > 0, texto, QStringLiteral("NFP Ref.:"),
            QStringLiteral("série: ") + QString::number(r.RefNFP.serie) +
                QStringLiteral(" número: ") + QString::number(r.RefNFP.nNF) +
                QStringLiteral(" modelo: ") + r.RefNFP.modelo + QStringLiteral(" emit: ") +
                FormatarDocumento(r.RefNFP.CNPJCPF) + QStringLiteral(" IE: ") + r.RefNFP.IE +
                QStringLiteral(" UF: ") + SiglaDaUF(r.RefNFP.cUF));
    }
    // The separator is added only when at least one reference printed.
    return texto.isEmpty() ? texto : texto + SeparadorDetalhamentos();
}

QString TKvNFeDANFEClass::ManterContingencia(const TNFe& aNFE) const {
    const TIde& ide = aNFE.Ide;
    switch (ide.tpEmis) {
    case teNormal:
        return QString();
    case teDPEC:
        // The ";" marks become line breaks in ManterInformacoesDadosAdicionais. A zero start time
        // or an empty reason prints a single space after its label.
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                              "RECEITA FEDERAL DO BRASIL;DATA/HORA INÍCIO: ") +
               (ide.dhCont == 0 ? QStringLiteral(" ")
                                : FormatarDataHoraComMascara(ide.dhCont, QStringLiteral("c"),
                                                             FormatoRegionalAtual())) +
               QStringLiteral(";MOTIVO CONTINGÊNCIA: ") +
               (ide.xJust.isEmpty() ? QStringLiteral(" ") : ide.xJust) + u';';
    // Every emission type other than normal and DPEC gets this one generic notice.
    default:
        return QStringLiteral(
            "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    }
}

double TKvNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const {
    // Example: taxes of 15 on products worth 100 give 15. A base at or below zero gives 0.
    // ptPersonalizado, and any value outside the listed cases, returns the stored custom
    // percentage.
    switch (FTributosPercentual) {
    case ptValorProdutos:
        return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case ptValorNF:
        return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    case ptPersonalizado:
        break;
    }
    return FTributosPercentualPersonalizado;
}

QString TKvNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const {
    if (!ItemValido(aNFE, inItem) || !ExibeTotalTributosItem)
        return QString();
    const TDetCollectionItem& det = aNFE.Det.Items(inItem);
    const Currency vTotTrib = det.Imposto.vTotTrib;
    // A zero total leaves the item with no tax line at all.
    if (vTotTrib == Currency())
        return QString();
    QString texto =
        SeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") + Numero(vTotTrib);
    // The base is the product value. With ptValorNF it also takes freight, other costs, insurance,
    // IPI and ICMS ST. ptPersonalizado uses the product value here; the custom percentage is not
    // used.
    Currency base = det.Prod.vProd;
    if (FTributosPercentual == ptValorNF)
        base = det.Prod.vProd + det.Prod.vFrete + det.Prod.vOutro + det.Prod.vSeg +
               det.Imposto.IPI.vIPI + det.Imposto.ICMS.vICMSST;
    // Without a base the percentage means nothing and is left out.
    if (base != Currency())
        texto += QStringLiteral(" (") + FormatarNumeroBrasil(Valor(vTotTrib) * 100 / Valor(base)) +
                 QStringLiteral("%)");
    return texto;
}

QString TKvNFeDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
    // The order is the base text, the approximate taxes, then the vehicle, medicine, traceability,
    // weapon and fuel details. Each detail text brings its own leading separator.
    QString texto = TKvDFeDANFeReport::ManterinfAdProd(aNFE, inItem);
    texto += ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        texto += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) +
                 ManterRastro(aNFE, inItem) + ManterArma(aNFE, inItem) +
                 ManterCombustivel(aNFE, inItem);
    return texto;
}

bool TKvNFeDANFEClass::ManterColunaDesconto(double Value) const {
    // With idaiComValor, only a positive discount shows the column. Zero or a negative value hides
    // it.
    switch (ImprimeDescAcrescItem) {
    case idaiSempre:
        return true;
    case idaiNunca:
        return false;
    case idaiComValor:
        break;
    }
    return Value > 0;
}

QString TKvNFeDANFEClass::ManterProtocolo(const TNFe& aNFE) const {
    const TpcnTipoEmissao tpEmis = aNFE.Ide.tpEmis;
    // Printed only for the teContingencia and teFSDA emission types, and only when the status is
    // 100 or 150. Every other case gives nothing.
    if ((tpEmis != teContingencia && tpEmis != teFSDA) || !AutorizadoOUso(aNFE.procNFe.cStat))
        return QString();
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + aNFE.procNFe.nProt + u' ' +
           FormatarDataHora(aNFE.procNFe.dhRecbto) + u';';
}

QString TKvNFeDANFEClass::ManterSuframa(const TNFe& aNFE) const {
    const QString isuf = aNFE.Dest.ISUF;
    return isuf.isEmpty() ? QString() : QStringLiteral("INSCRIÇÃO SUFRAMA: ") + isuf + u';';
}

QString TKvNFeDANFEClass::ManterPagamentos(const TNFe& aNFE) const {
    // Only the eipAdicionais choice puts payments in this box. A note with no payments gives
    // nothing, not an empty "Pagamento(s): ()".
    if (ExibeCampoDePagamento != eipAdicionais || aNFE.pag.Count() == 0)
        return QString();
    const QString prefixo = QStringLiteral("Pagamento(s): (");
    QString texto;
    for (int i = 0; i < aNFE.pag.Count(); ++i) {
        const TpagCollectionItem& p = aNFE.pag.Items(i);
        texto = AdicionarPagamento(texto, prefixo,
                                   DescricaoFormaPagamento(p.tPag, p.xPag, p.tPagEscrito) +
                                       QStringLiteral(" R$") + Numero(p.vPag));
    }
    // Closes the parenthesis that the prefix opened and ends with the separator, so the next part
    // is not joined by a ";".
    return texto + u')' + SeparadorDetalhamentos();
}

// A part that does not end its line itself (the complementary information, the fiscal text
// without a complement) is ended with a ";" before the next one, so no two run together.
QString TKvNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE) const {
    QString texto;
    // The order of this list is the order the parts are printed in. Empty parts are skipped
    // without adding a separator.
    for (const QString& parte :
         {ManterProtocolo(aNFE), ManterSuframa(aNFE), ManterPagamentos(aNFE),
          ManterDocreferenciados(aNFE), ManterInfAdFisco(aNFE), ManterObsFisco(aNFE),
          ManterProcreferenciado(aNFE), ManterInfContr(aNFE), ManterInfCompl(aNFE),
          ManterContingencia(aNFE)}) {
        if (parte.isEmpty())
            continue;
        // A text counts as ended if, after trimming trailing spaces, it ends in ";", or if it ends
        // in a newline or the separator. Example: "INSCRIÇÃO SUFRAMA: X;" takes the next part
        // directly, but complementary text "abc" followed by the contingency notice gets "abc;"
        // first.
        const bool terminada = texto.trimmed().endsWith(u';') || texto.endsWith(u'\n') ||
                               texto.endsWith(SeparadorDetalhamentos());
        if (!texto.isEmpty() && !terminada)
            texto += u';';
        texto += parte;
    }
    // Every ";" is replaced, including any inside the note's own texts such as the contingency
    // reason, so those also break into separate lines.
    return texto.replace(u';', QStringLiteral("\r\n"));
}
