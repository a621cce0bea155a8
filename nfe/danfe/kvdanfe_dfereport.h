#pragma once
// The DANFE report component: the link with the NF-e component, the DANFE type, the print
// operations and the first half of the texts the layout prints for items and for the
// additional data (the second half is TKvNFeDANFEClass's).
#include "nfe/danfe/kvdanfe_report.h"
#include "nfe/model/kvcurrency.h"
#include "nfe/model/kvnfe_enumeracoes.h"
#include "nfe/reader/kvnfe_componente.h"

#include <QList>

class QIODevice;

class TKvDFeDANFeReport : public TKvDFeReport, public TKvVinculoDANFe {
public:
    explicit TKvDFeDANFeReport(QObject* AOwner = nullptr);
    ~TKvDFeDANFeReport() override;

    // The linked NF-e component (KvNFe()). Linking sets its DANFE to this component and
    // unlinks the previous one, so the two always point at each other; a component that is
    // not a TKvNFe is refused with EKvNFeException and the link stays as it was.
    void SetKvNFe(QObject* Value);

    TpcnTipoImpressao TipoDANFE() const override { return FTipoDANFE; }
    virtual void SetTipoDANFE(TpcnTipoImpressao Value);

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TpcnTributos ImprimeTributos = trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    // Not stored: a protocol printed instead of the note's own, the cancelled state of one
    // print, and tax figures of other layouts.
    QString Protocolo;
    bool Cancelada = false;
    Currency vTribFed;
    Currency vTribEst;
    Currency vTribMun;
    QString FonteTributos;
    QString ChaveTributos;

    // The component's class name, as messages name it.
    virtual QString NomeDaClasse() const { return QStringLiteral("TKvDFeDANFeReport"); }

    // Prints ANFe alone, or every note of the linked component when ANFe is null.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // The same with the note printed as cancelled.
    virtual void ImprimirDANFECancelado(const TNFe* ANFe = nullptr);
    // Operations this system does not provide: each raises EKvNFeException.
    virtual void ImprimirDANFEResumido(const TNFe* ANFe = nullptr);
    virtual void ImprimirDANFEPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);
    virtual void ImprimirEVENTO(const TNFe* ANFe = nullptr);
    virtual void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);

    // Texts of the item rows and of the additional data; an item index counts from 0 and an
    // index outside the note's items gives an empty text.
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ManterCodigo(const QString& scEAN, const QString& scProd) const;
    virtual QString ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const;
    virtual QString ManterUnidades(const QString& sUCom, const QString& sUTrib) const;
    virtual QString ManterQuantidades(double dQCom, double dQTrib) const;
    virtual QString ManterValoresUnitarios(double dVCom, double dVTrib) const;
    // The same with each price's digits as the XML wrote them (FormatarValorUnitario).
    QString ManterValoresUnitarios(double dVCom, double dVTrib, const QString& escritoCom,
                                   const QString& escritoTrib) const;
    virtual QString ManterInfAdFisco(const TNFe& ANFe) const;
    virtual QString TrataDocumento(const QString& sCNPJCPF) const;
    virtual QString ManterinfAdProd(const TNFe& aNFE, int inItem) const;
    virtual QString ManterInfCompl(const TNFe& ANFe) const;
    virtual QString ManterInfContr(const TNFe& ANFe) const;
    virtual QString ManterObsFisco(const TNFe& ANFe) const;
    virtual QString ManterProcreferenciado(const TNFe& ANFe) const;
    virtual QString ManterVprod(double dVProd, double dvDesc) const;
    virtual QString ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const;
    virtual QString ManterdvTotTrib(double dvTotTrib) const;
    // The item's description followed by its additional information.
    QString ManterXProd(const TNFe& aNFE, int inItem) const;

protected:
    QString SepararPathPDF(const QString& aPath) const override;
    // The notes of the linked NF-e component, in collection order (none without a link).
    QList<const TNFe*> NotasDoKvNFe() const;
    [[noreturn]] void NaoImplementado(const QString& operacao) const;
    static bool ItemValido(const TNFe& aNFE, int inItem);

private:
    TpcnTipoImpressao FTipoDANFE = tiRetrato;
};
