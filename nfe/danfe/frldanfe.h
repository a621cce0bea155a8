#pragma once
// The printing frame under every DANFE layout: the base report form, which prints a list of
// notes as one job (one layout form per note, chained, each numbered from page 1) in the
// engine's modal preview or on the printer, and the routines that apply the DANFE component's
// options to a report, load the logo and fit texts.
#include "platform/report/rppdf.h"
#include "platform/report/rpreport.h"

#include <QColor>
#include <QList>

#include <functional>
#include <memory>

class QIODevice;
class TExpandeLogoMarcaConfig;
class TKvDFeReport;
class TKvNFeDANFeRL;
struct TNFe;

class TfrlDANFeRL {
public:
    using TFabrica = std::function<std::unique_ptr<TfrlDANFeRL>()>;

    virtual ~TfrlDANFeRL();
    TfrlDANFeRL(const TfrlDANFeRL&) = delete;
    TfrlDANFeRL& operator=(const TfrlDANFeRL&) = delete;

    // Prints the notes as one job, one form made by AFormulario per note, within the
    // printer's printable area. An empty list does nothing; a list holding an NFC-e is refused
    // (RecusarNFCe) before anything is printed. Errors reach the caller after every form is
    // freed.
    static void Imprimir(TKvNFeDANFeRL* ADANFe, const QList<const TNFe*>& ANotas,
                         const TFabrica& AFormulario);
    // Writes one note's DANFE as a PDF file, or into a stream; no widget is needed (a service
    // or a command-line tool writes them under a QGuiApplication). An NFC-e is refused
    // (RecusarNFCe) before anything is written.
    static void SalvarPDF(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe, const QString& AFile,
                          const TFabrica& AFormulario);
    static void SalvarPDF(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe, QIODevice& AStream,
                          const TFabrica& AFormulario);

    Report* RLNFe() const { return RLNFe_.get(); }
    ReportPdfFilter RLPDFFilter1;

    const TNFe* fpNFe = nullptr;
    TKvNFeDANFeRL* fpDANFe = nullptr;
    QColor fpCorDestaqueProdutos;
    int fpLinhasUtilizadas = 0;
    // Kept at 0: the program's fonts fit the layout's widths in every output, so no value
    // needs narrowing for the PDF.
    int fpAuxDiferencaPDF = 0;
    // The printer's unprintable edges (millimetres) when the job goes to paper: the
    // layout's margins are moved out to them. Zero for a PDF.
    ReportMargins fpMargensMinimas;
    int fpQuantItens = 0;
    int fpItemAtual = 0;

protected:
    TfrlDANFeRL();
    void FormCreate();

private:
    static std::unique_ptr<TfrlDANFeRL> Preparar(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe,
                                                 const TFabrica& AFormulario);
    void Reescalar(int novaEscala);
    void DefinirInformacoesPDF();

    std::unique_ptr<Report> RLNFe_;
};

// Applies the component's options to reports, and the logo and text helpers of the layouts.
class TDFeReportFortes {
public:
    TDFeReportFortes() = delete;

    // Progress, print dialog, printer, duplex and copies.
    static void AjustarReport(Report& FReport, const TKvDFeReport& AConfig);
    static void AjustarMargem(Report& FReport, const TKvDFeReport& AConfig);
    // Prepares the filter for a file; fails on a missing name or a folder that cannot be made.
    static void AjustarFiltroPDF(ReportPdfFilter& PDFFilter, const TKvDFeReport& AConfig,
                                 const QString& AFile);
    static void AjustarFiltroStream(ReportPdfFilter& PDFFilter, const TKvDFeReport& AConfig);
    // Loads a logo from a file, or from bitmap data held as text; false (no picture, no error)
    // when neither works.
    static bool CarregarLogo(ReportImage& ALogoImage, const QString& ALogo);
    static void AjustarLogo(ReportImage& ALogoImage,
                            const TExpandeLogoMarcaConfig& APropExpandeLogoMarca);
    // Lowers the memo's font a point at a time until its text fits its width.
    static void DiminuirFonteSeNecessario(ReportMemo& ARLMemo, int TamanhoMinimo);
    // Spreads the text with "|" marks to a width in pixels.
    static QString EspacejarTextoGrafico(const QString& AText, double AWidth,
                                         const ReportFont& AFonte);
};
