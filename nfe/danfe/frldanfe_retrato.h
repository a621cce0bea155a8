#pragma once
// The portrait DANFE: the layout form built from its template TFRLDANFERLRETRATO. When the
// report starts, the form fills every control from its note and adapts the template to the
// DANFE component's options; the bands then print in the engine's order (stub and issuer at
// the top of page 1, the title boxes once, the item table over as many pages as it needs,
// the additional data at the bottom of page 1). Nothing is cut at a page's foot or left
// out: an item or an additional-data text taller than a page goes on over the next pages,
// and what a box has no room for (duplicates, payments, volumes) goes on in the additional
// data.
#include "nfe/danfe/frldanfe.h"
#include "nfe/danfe/frldanfe_modelo.h"

#include <QHash>
#include <QStringList>

#include <vector>

struct TDetCollectionItem;

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    TfrlDANFeRLRetrato();
    static std::unique_ptr<TfrlDANFeRL> Criar();

    const TModeloRelatorio& Modelo() const { return FModelo; }

    // The smallest size, in points, a text is made to fit its box; an amount, which is never
    // wrapped or cut, is made smaller still, down to kMenorFonteNumero.
    static constexpr double kMenorFonte = 5;
    static constexpr double kMenorFonteNumero = 4;
    // The narrowest the description column is made to widen the amounts' columns.
    static constexpr double kMenorLarguraDescricao = 60;

private:
    // The part of a box's row its caption takes, from the row's top, for a text wrapped
    // under it.
    static constexpr double kLegendaDaLinha = 10;

    // Handlers wired to the template's report, bands and sub-detail.
    void RLNFeBeforePrint(bool& printIt);
    void rlbEmitenteBeforePrint(bool& printIt);
    void rlbDadosAdicionaisBeforePrint(bool& printIt);
    void rlbContinuacaoInformacoesComplementaresBeforePrint(bool& printIt);
    void subItensDataRecord(int RecNo, bool& Eof);
    void rlbItensBeforePrint(bool& printIt);
    void subContinuacaoDataRecord(int RecNo, bool& Eof);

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
    double LinhaDosVolumes();
    void LocalEntregaERetirada();
    void Fatura();
    void Duplicatas();
    void Pagamentos();
    void DescricoesAntesDosValores() const;
    void LegendasItens();
    void DadosAdicionais();
    void LayoutCanhoto();
    void LayoutCanhotoBarra();
    void LinhasContinuacao();
    void CrescimentoAutomatico();
    void LimitarMargens();

    // The boxes' cell values (frldanfe_retrato_celulas.cpp). A cell: where its caption ends,
    // its bottom line, and the top of the room a text wrapped in it takes.
    struct TCelula {
        double legenda = 0;
        double fundo = 0;
        double topoDoTexto = 0;
    };
    void ValoresNasCelulas();
    // Where the caption over the value ends, in a box of rows `linha` high.
    double FundoDaLegenda(const ReportBand& banda, const ReportControl& valor, double linha) const;
    TCelula CelulaDaLinha(const ReportBand& banda, const ReportControl& valor, double linha) const;
    void ValorNaCelula(ReportLabel& valor, const TCelula& celula);

    // Pages: the height a page after the first offers its bands, below the issuer header
    // (with the column headers over the item area when comColunas), and the parts an item
    // or the continued additional data is printed in so that each fits such a page.
    double AlturaDePaginaSeguinte(bool comColunas) const;
    double AlturaDasColunas() const;
    // Page 1: the room between its headers and footers, what the boxes take (but one), what
    // the start of the items needs, and what that leaves.
    double AlturaDaPrimeiraPagina() const;
    double AlturaDosTitulos(const ReportBand* exceto = nullptr) const;
    double ReservaDosItens() const;
    double SobraDaPrimeiraPagina(const ReportBand* exceto = nullptr) const;
    void ReservarItensNaPrimeiraPagina();
    void PecasDoItem(int item);
    void PartesDaContinuacao(const QString& texto);
    void PreencherValoresDoItem(int item);
    // The texts of an item's row, control by control.
    QList<std::pair<QString, QString>> ValoresDoItem(const TDetCollectionItem& det) const;
    void LegendasDasColunas();

    // Amounts (frldanfe_retrato_numeros.cpp): each printed whole on one line.
    void GuardarFontesDosNumeros();
    // Fits the control's number from the size given down to `menor`; false when even that
    // is too wide.
    bool AjustarNumero(ReportControl* c, double tamanho, double menor = kMenorFonteNumero) const;
    void AjustarNumerosDosQuadros();
    void AjustarNumerosDoItem(int item);
    void AlargarValorDaFatura(ReportControl* valor) const;
    void AlargarColunasDosItens();
    double LarguraDaDescricao() const;
    void AlargarColuna(double inicio, double quanto);
    QString CampoDaColuna(const QString& controle, const QString& campo) const;
    [[noreturn]] static void RecusarNumero(const QString& valor, const QString& campo,
                                           int item = 0);
    void LimparValoresDoItem();
    // The texts that went on in the additional data because their boxes had no room.
    void ContinuarNosDadosAdicionais(const QString& titulo, const QStringList& entradas);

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
    bool UsaCSOSN() const;

    // A part of an item: lines [desde, ate) of its description in its row (values only in
    // the first part), or of its additional information in the band under the row. A text
    // printed in one part is one line of its own, wrapped as it prints.
    struct TPecaItem {
        int desde = 0;
        int ate = 1;
        bool informacao = false;
    };

    TModeloRelatorio FModelo;
    int FNumItem = 0;
    QString FRecebemoDe;
    // The print's own view of ImprimeTotalLiquido: a percentage discount switches it off for
    // this print only, never on the component.
    bool FTotalLiquido = true;
    std::vector<TPecaItem> FPecas; // the parts of item FNumItem
    int FPeca = 0;
    QStringList FDescricao;   // the description's lines, when the item is printed in parts
    QStringList FInformacao;  // the additional information's lines, likewise
    QStringList FContinuacao; // the parts of the continued additional data
    int FParteContinuacao = 0;
    bool FDadosCrescem = false;           // the additional-data box grows with its text
    double FSobraItensPrimeiraPagina = 0; // the item table's room on page 1
    bool FItensImpressos = false;         // every item is on the pages already
    QStringList FContinuacoes;            // what the boxes had no room for, for the additional data
    QHash<const ReportControl*, double> FFontesDosNumeros; // each amount's size before fitting
    std::vector<QList<std::pair<QString, QString>>> FValoresDosItens; // each item's row texts
};
