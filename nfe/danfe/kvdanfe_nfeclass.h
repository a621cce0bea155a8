#pragma once
// The NF-e options of the DANFE (receipt stub, invoice and payment boxes, specific details of
// items, tax percentage) and the second half of the texts: item details, discount, referenced
// documents, contingency notice and the whole additional-data text.
#include "nfe/danfe/kvdanfe_dfereport.h"

class TKvNFeDANFEClass : public TKvDFeDANFeReport {
public:
    explicit TKvNFeDANFEClass(QObject* AOwner = nullptr);
    QString NomeDaClasse() const override { return QStringLiteral("TKvNFeDANFEClass"); }

    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TpcnImprimeDescAcrescItem ImprimeDescAcrescItem = idaiSempre;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    TDetVeiculos DetVeiculos{dv_chassi, dv_xCor,   dv_nSerie, dv_tpComb,
                             dv_nMotor, dv_anoMod, dv_anoFab};
    TDetMedicamentos DetMedicamentos{dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC};
    TDetArmamentos DetArmamentos{da_tpArma, da_nSerie, da_nCano, da_descr};
    TDetCombustiveis DetCombustiveis{dc_cProdANP, dc_CODIF,   dc_qTemp,     dc_UFCons,
                                     dc_CIDE,     dc_qBCProd, dc_vAliqProd, dc_vCIDE};
    TDetRastros DetRastros{dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg};
    bool ExpandirDadosAdicionaisAuto = false;
    TpcnInformacoesDePagamento ExibeCampoDePagamento = eipNunca;
    bool FormularioContinuo = false;

    TpcnPercentualTributos TributosPercentual() const { return FTributosPercentual; }
    // Any base but ptPersonalizado clears the custom percentage.
    void SetTributosPercentual(TpcnPercentualTributos Value);
    double TributosPercentualPersonalizado() const { return FTributosPercentualPersonalizado; }
    // Stored only while the base is ptPersonalizado; 0 otherwise.
    void SetTributosPercentualPersonalizado(double Value);

    virtual QString ManterVeiculos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterMedicamentos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterArma(const TNFe& aNFE, int inItem) const;
    virtual QString ManterCombustivel(const TNFe& aNFE, int inItem) const;
    virtual QString ManterRastro(const TNFe& aNFE, int inItem) const;
    // The item discount, or its percentage of the item's gross value.
    virtual double ManterVDesc(Currency dvDesc, double dVUnCom, double dQCom) const;
    virtual QString ManterDocreferenciados(const TNFe& aNFE) const;
    virtual QString ManterContingencia(const TNFe& aNFE) const;
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
    virtual QString ManterValAprox(const TNFe& aNFE, int inItem) const;
    QString ManterinfAdProd(const TNFe& aNFE, int inItem) const override;

    // Whether the discount column shows for a discount value.
    bool ManterColunaDesconto(double Value) const;
    QString ManterProtocolo(const TNFe& aNFE) const;
    QString ManterSuframa(const TNFe& aNFE) const;
    QString ManterPagamentos(const TNFe& aNFE) const;
    // The whole additional-data text, every ";" turned into a line break.
    QString ManterInformacoesDadosAdicionais(const TNFe& aNFE) const;

private:
    TpcnPercentualTributos FTributosPercentual = ptValorProdutos;
    double FTributosPercentualPersonalizado = 0;
};

// Whether the protocol's status authorises the note's use: 100, or 150 (authorised out of
// time, an authorisation all the same).
inline bool AutorizadoOUso(int cStat) {
    return cStat == 100 || cStat == 150;
}

// "NFCe Ref.:", "CFe-SAT Ref.:" or "NFe Ref.:" by the model digits of a referenced key.
QString DescricaoModeloReferenciado(const QString& chave);
