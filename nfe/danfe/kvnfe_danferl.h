#pragma once
// The DANFE component the program uses: the font, row and column options of the portrait
// layout, and the choice of the layout form that prints the notes.
#include "nfe/danfe/kvdanfe_nfeclass.h"

#include <QColor>

// Fonts of the portrait layout.
class TFonte : public QObject {
public:
    explicit TFonte(QObject* AOwner);

    TNomeFonte Nome = nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8; // points
    int TamanhoFonteEndereco = 0;    // 0 or less: 7
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
};

class TKvNFeDANFeRL : public TKvNFeDANFEClass {
public:
    explicit TKvNFeDANFeRL(QObject* AOwner = nullptr);
    ~TKvNFeDANFeRL() override;
    QString NomeDaClasse() const override { return QStringLiteral("TKvNFeDANFeRL"); }

    QString MarcadAgua; // watermark picture file
    int LarguraCodProd = 54;
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos = QColor(0xFF, 0xFF, 0xFF);
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    int RecuoLogo = 0;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    TFonte* Fonte() const { return FFonte; }

    bool ExibeEAN() const { return FExibeEAN; }
    // Always False on the portrait layout.
    virtual void SetExibeEAN(bool Value);
    void SetTipoDANFE(TpcnTipoImpressao Value) override;

    // Prints ANFe alone, or every note of the linked NF-e component, in one job.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;

private:
    TFonte* FFonte;
    bool FExibeEAN = false;
};
