#pragma once
// The report options every printout of a fiscal document shares: printer, copies, preview,
// margins, logo, decimal places of quantities and unit prices, and the naming of PDF files.
// The components follow the component framework of the program through QObject: the owner is
// the parent, the component name the object name, and the two small option objects are
// children created and freed with their owner.
#include "nfe/danfe/kvdanfe_tipos.h"

#include <QObject>

struct TDecimal;
#include <QString>

// Decimal places of item quantities and unit prices.
class TCasasDecimais : public QObject {
public:
    explicit TCasasDecimais(QObject* AOwner);

    TDetFormato Formato = tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

    int qCom() const { return FqCom; }
    void SetqCom(int Value); // kept within 0..4
    int vUnCom() const { return FvUnCom; }
    void SetvUnCom(int Value); // kept within 0..10

private:
    int FqCom = 2;
    int FvUnCom = 2;
};

// Where an enlarged logo goes, in pixels of the layout.
class TExpandeLogoMarcaConfig : public QObject {
public:
    explicit TExpandeLogoMarcaConfig(QObject* AOwner);

    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false; // scale into the frame keeping the proportions
    bool Esticar = true;      // stretch to the frame
};

class TKvDFeReport : public QObject {
public:
    explicit TKvDFeReport(QObject* AOwner = nullptr);
    ~TKvDFeReport() override;

    QString Impressora; // empty: the current printer
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo; // a file name, or the picture's bitmap data as text
    QString Sistema;
    QString Usuario;
    QString Fax;
    QString Site;
    QString Email;
    double MargemInferior = 8; // millimetres
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;

    int NumCopias() const { return FNumCopias; }
    void SetNumCopias(int Value); // a negative value is ignored

    // The PDF folder: the stored one trimmed, or the program's folder plus "pdf"; extended by
    // SepararPathPDF when UsaSeparadorPathPDF is set; always ending in a separator.
    QString PathPDF() const;
    // A value with a file extension gives its name to NomeDocumento and keeps its folder.
    void SetPathPDF(const QString& Value);
    QString NomeDocumento() const { return FNomeDocumento; }
    // A value with a folder gives it to PathPDF; a name without extension gets ".pdf".
    void SetNomeDocumento(const QString& Value);
    QString ArquivoPDF() const { return FArquivoPDF; }

    TExpandeLogoMarcaConfig* ExpandeLogoMarcaConfig() const { return FExpandeLogoMarcaConfig; }
    TCasasDecimais* CasasDecimais() const { return FCasasDecimais; }

    // Quantities and unit prices as the item rows print them: with the decimals of
    // CasasDecimais, and more where the value has them (up to the 4 and 10 decimals the
    // XML carries).
    virtual QString FormatarQuantidade(double dValor, bool dForcarDecimais = true) const;
    virtual QString FormatarValorUnitario(double dValor) const;
    // The unit price with the digits the XML wrote it with (`escrito`, as the model keeps
    // it), every one of them, when they are the value; else as FormatarValorUnitario.
    QString FormatarValorUnitario(double dValor, const QString& escrito) const;
    static constexpr int kMaxDecimaisQuantidade = 4;
    static constexpr int kMaxDecimaisValorUnitario = 10;

protected:
    QString FormatarSemPerderDecimais(const TDecimal& valor, const QString& mascara, int casas,
                                      int maximo) const;
    virtual QString SepararPathPDF(const QString& aPath) const;
    void SetArquivoPDF(const QString& Value) { FArquivoPDF = Value; }

private:
    int FNumCopias = 1;
    QString FPathPDF;
    QString FNomeDocumento;
    QString FArquivoPDF;
    TExpandeLogoMarcaConfig* FExpandeLogoMarcaConfig;
    TCasasDecimais* FCasasDecimais;
};

// The credit line printed by default at the bottom of the additional data.
QString SistemaPadraoDANFE();
