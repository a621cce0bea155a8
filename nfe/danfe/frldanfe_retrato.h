#pragma once
// The portrait DANFE: the layout form built from its template TFRLDANFERLRETRATO. When the
// report starts, the form fills every control from its note and adapts the template to the
// DANFE component's options; the bands then print in the engine's order (stub and issuer at
// the top of page 1, the title boxes once, the item table over as many pages as it needs,
// the additional data at the bottom of page 1).
#include "nfe/danfe/frldanfe.h"
#include "nfe/danfe/frldanfe_modelo.h"

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    TfrlDANFeRLRetrato();
    static std::unique_ptr<TfrlDANFeRL> Criar();

    const TModeloRelatorio& Modelo() const { return FModelo; }

private:
    // Handlers wired to the template's report, bands and sub-detail.
    void RLNFeBeforePrint(bool& printIt);
    void rlbEmitenteBeforePrint(bool& printIt);
    void rlbDadosAdicionaisBeforePrint(bool& printIt);
    void rlbContinuacaoInformacoesComplementaresBeforePrint(bool& printIt);
    void subItensDataRecord(int RecNo, bool& Eof);
    void rlbItensBeforePrint(bool& printIt);

    // The filling routine, in its order.
    void Preencher();
    void AjustarAlturaItens();
    void CarregarLogoEMarcaDagua();
    void ResumoCanhoto();
    void SistemaUsuarioHomologacao();
    void SituacaoDocumento();
    void ColunasItens();
    void FormularioContinuoELogo();
    void AjustarFontes();
    void AjustarLinhas();
    void IdentificacaoEChave();
    void Emitente();
    void Destinatario();
    void Totais();
    void ISSQN();
    void Transporte();
    void Volumes();
    void LocalEntregaERetirada();
    void Fatura();
    void Duplicatas();
    void Pagamentos();
    void LegendasItens();
    void DadosAdicionais();
    void LayoutCanhoto();
    void LayoutCanhotoBarra();
    void LinhasContinuacao();
    void CrescimentoAutomatico();

    // Controls of the template by name.
    ReportControl* C(const QString& nome) const { return FModelo.Controle(nome); }
    ReportLabel* L(const QString& nome) const;
    ReportMemo* M(const QString& nome) const;
    ReportDraw* D(const QString& nome) const;
    ReportImage* I(const QString& nome) const;
    ReportBarcode* Bar(const QString& nome) const;
    ReportBand* B(const QString& nome) const { return FModelo.Banda(nome); }
    void Mostrar(const QStringList& nomes, bool visivel) const;
    void Texto(const QString& nome, const QString& texto) const;
    const TKvNFeDANFeRL& Opcoes() const { return *fpDANFe; }

    TModeloRelatorio FModelo;
    int FNumItem = 0;
    QString FRecebemoDe;
};
