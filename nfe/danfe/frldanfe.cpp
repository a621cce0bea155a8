/*
 * Prints, previews and writes DANFE forms and applies the component's options to reports. Preparar
 * refuses an NFC-e, builds a form through the factory, attaches the note and component and
 * rescales it. Imprimir checks every note first, prepares one form per note, chains their reports
 * through nextReport, configures the first and shares the printer's minimum margins with all, then
 * previews or prints the chain from the first. Each SalvarPDF prepares one form, sets up its PDF
 * filter, title and keywords, prepares the pages and writes them.
 */
#include "nfe/danfe/frldanfe.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_model.h"
#include "nfe/reader/kvnfe_notas.h"
#include "platform/report/rpmetrics.h"
#include "platform/report/rpprinter.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_preenchimento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The engine's default filter points at a form's filter only while its preview is open.
class FiltroPadraoTemporario {
public:
    // The destructor clears the engine's default filter, so it never outlives the form that owns
    // the filter.
    explicit FiltroPadraoTemporario(ReportPdfFilter* filtro) { setDefaultReportFilter(filtro); }
    ~FiltroPadraoTemporario() { setDefaultReportFilter(nullptr); }
    FiltroPadraoTemporario(const FiltroPadraoTemporario&) = delete;
    FiltroPadraoTemporario& operator=(const FiltroPadraoTemporario&) = delete;
};

// Falls back to kReportDpi when there is no primary screen.
double PixelsPorPolegadaDaTela() {
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->logicalDotsPerInch() : kReportDpi;
}

} // namespace

// ---- TfrlDANFeRL ----

TfrlDANFeRL::TfrlDANFeRL() : RLNFe_(std::make_unique<Report>(QStringLiteral("RLNFe"))) {
    RLNFe_->pageSize = QSizeF(794, 1123);
    RLNFe_->previewCaption = QStringLiteral("DANFe");
    RLNFe_->showProgress = false;
    RLPDFFilter1.displayName = QStringLiteral("Documento PDF");
    RLPDFFilter1.creator = QStringLiteral("Componente NF-e");
    FormCreate();
}

TfrlDANFeRL::~TfrlDANFeRL() = default;

void TfrlDANFeRL::FormCreate() {
    fpCorDestaqueProdutos = QColor(0xE5, 0xE5, 0xE5);
}

// For example, a scale of 120 on a 96 dpi screen gives 1.25 and the report is scaled by it; equal
// values, or a zero or negative factor, leave it untouched.
void TfrlDANFeRL::Reescalar(int novaEscala) {
    const double fator = novaEscala / PixelsPorPolegadaDaTela();
    if (fator > 0 && !qFuzzyCompare(fator, 1.0))
        RLNFe_->scaleBy(fator);
}

std::unique_ptr<TfrlDANFeRL> TfrlDANFeRL::Preparar(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe,
                                                   const TFabrica& AFormulario) {
    // A null note skips the check and leaves fpNFe null.
    if (ANFe)
        RecusarNFCe(*ANFe);
    std::unique_ptr<TfrlDANFeRL> form = AFormulario();
    form->fpNFe = ANFe;
    form->fpDANFe = ADANFe;
    // ADANFe is dereferenced, so it must not be null.
    if (ADANFe->AlterarEscalaPadrao)
        form->Reescalar(ADANFe->NovaEscala);
    return form;
}

void TfrlDANFeRL::Imprimir(TKvNFeDANFeRL* ADANFe, const QList<const TNFe*>& ANotas,
                           const TFabrica& AFormulario) {
    // Returning here keeps forms.front() below from running on an empty vector.
    if (ANotas.isEmpty())
        return;
    // Every note is looked at before the first form is made: a job is printed whole or not.
    for (const TNFe* nota : ANotas)
        if (nota)
            RecusarNFCe(*nota);
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    for (const TNFe* nota : ANotas) {
        // If Preparar throws, the vector frees the forms already made.
        forms.push_back(Preparar(ADANFe, nota, AFormulario));
        // Each note's pages are numbered from 1 within the single job.
        forms.back()->RLNFe()->compositeOptions.resetPageNumber = true;
        forms.back()->fpAuxDiferencaPDF = 0;
    }
    Report* primeiro = forms.front()->RLNFe();
    // Walks to the current tail each time, so any report already linked behind a form stays in
    // order ahead of the next one.
    for (std::size_t i = 1; i < forms.size(); ++i) {
        Report* ultimo = primeiro;
        while (ultimo->nextReport)
            ultimo = ultimo->nextReport;
        ultimo->nextReport = forms[i]->RLNFe();
    }
    // Only the first report is configured, since printing and preview start from it.
    TDFeReportFortes::AjustarReport(*primeiro, *ADANFe);
    // The minimums are taken for the first report's page size and given to every form.
    const ReportMargins minimas = reportPrinter().minimumMargins(primeiro->pageSize);
    for (const auto& form : forms)
        form->fpMargensMinimas = minimas;
    if (ADANFe->MostraPreview) {
        // The last form's filter is the default only while the modal preview runs.
        FiltroPadraoTemporario filtro(&forms.back()->RLPDFFilter1);
        primeiro->previewModal();
    } else {
        primeiro->print();
    }
}

void TfrlDANFeRL::DefinirInformacoesPDF() {
    const QString numero = FormatarNumeroComMascara(fpNFe->Ide.nNF, QStringLiteral("000,000,000"),
                                                    FormatoRegionalAtual());
    RLPDFFilter1.title = QStringLiteral("DANFE - Nota fiscal nº ") + numero;
    RLPDFFilter1.keywords =
        QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
        FormatarData(fpNFe->Ide.dEmi) + QStringLiteral("; Destinatário: ") + fpNFe->Dest.xNome +
        QStringLiteral("; CNPJ: ") + fpNFe->Dest.CNPJCPF + QStringLiteral("; Valor total: ") +
        FormatarNumeroBrasil(fpNFe->Total.ICMSTot.vNF.toDouble());
}

void TfrlDANFeRL::SalvarPDF(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe, const QString& AFile,
                            const TFabrica& AFormulario) {
    std::unique_ptr<TfrlDANFeRL> form = Preparar(ADANFe, ANFe, AFormulario);
    // Order matters: options, filter target, title and keywords, then prepare, and only then write
    // the prepared pages.
    TDFeReportFortes::AjustarReport(*form->RLNFe(), *ADANFe);
    TDFeReportFortes::AjustarFiltroPDF(form->RLPDFFilter1, *ADANFe, AFile);
    form->DefinirInformacoesPDF();
    form->RLNFe()->prepare();
    form->RLPDFFilter1.writePages(form->RLNFe()->pages());
}

void TfrlDANFeRL::SalvarPDF(TKvNFeDANFeRL* ADANFe, const TNFe* ANFe, QIODevice& AStream,
                            const TFabrica& AFormulario) {
    std::unique_ptr<TfrlDANFeRL> form = Preparar(ADANFe, ANFe, AFormulario);
    TDFeReportFortes::AjustarReport(*form->RLNFe(), *ADANFe);
    TDFeReportFortes::AjustarFiltroStream(form->RLPDFFilter1, *ADANFe);
    form->DefinirInformacoesPDF();
    form->RLNFe()->prepare();
    form->RLPDFFilter1.writePages(form->RLNFe()->pages(), AStream);
}

// ---- TDFeReportFortes ----

void TDFeReportFortes::AjustarReport(Report& FReport, const TKvDFeReport& AConfig) {
    FReport.showProgress = AConfig.MostraStatus;
    // The print dialog appears only when setup is requested and no preview is shown.
    FReport.printDialog = AConfig.MostraSetup && !AConfig.MostraPreview;
    // With no copies set, the printer's name, duplex and copies are left as they are.
    if (AConfig.NumCopias() <= 0)
        return;
    ReportPrinter& impressora = reportPrinter();
    if (!AConfig.Impressora.isEmpty() && AConfig.Impressora != impressora.printerName())
        impressora.setPrinterName(AConfig.Impressora);
    if (impressora.duplexSupported())
        impressora.setDuplex(false);
    if (impressora.copies() != AConfig.NumCopias())
        impressora.setCopies(AConfig.NumCopias());
}

void TDFeReportFortes::AjustarMargem(Report& FReport, const TKvDFeReport& AConfig) {
    FReport.margins.top = AConfig.MargemSuperior;
    FReport.margins.bottom = AConfig.MargemInferior;
    FReport.margins.left = AConfig.MargemEsquerda;
    FReport.margins.right = AConfig.MargemDireita;
}

void TDFeReportFortes::AjustarFiltroPDF(ReportPdfFilter& PDFFilter, const TKvDFeReport& AConfig,
                                        const QString& AFile) {
    QString arquivo = AFile.trimmed();
    if (arquivo.isEmpty())
        throw Exception(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    const QString pasta = QFileInfo(arquivo).path();
    // A bare name with no slash or backslash goes under PastaDoPrograma; any other path has its
    // folder created first.
    if (!arquivo.contains(u'/') && !arquivo.contains(u'\\')) {
        arquivo = PastaDoPrograma() + arquivo;
    } else if (!QDir().mkpath(pasta)) {
        throw Exception(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta +
                        QStringLiteral(" não pode ser criado"));
    }
    PDFFilter.showProgress = AConfig.MostraStatus;
    PDFFilter.fileName = arquivo;
}

void TDFeReportFortes::AjustarFiltroStream(ReportPdfFilter& PDFFilter,
                                           const TKvDFeReport& AConfig) {
    PDFFilter.showProgress = AConfig.MostraStatus;
}

bool TDFeReportFortes::CarregarLogo(ReportImage& ALogoImage, const QString& ALogo) {
    // Cleared first, so every failing path leaves no picture.
    ALogoImage.picture = QImage();
    if (ALogo.trimmed().isEmpty())
        return false;
    // An existing file is loaded from disk; otherwise the text itself is converted with
    // TextoParaAnsi and decoded as BMP data.
    if (QFile::exists(ALogo))
        return ALogoImage.loadFromFile(ALogo);
    if (ALogoImage.picture.loadFromData(TextoParaAnsi(ALogo), "BMP"))
        return true;
    ALogoImage.picture = QImage();
    return false;
}

void TDFeReportFortes::AjustarLogo(ReportImage& ALogoImage,
                                   const TExpandeLogoMarcaConfig& APropExpandeLogoMarca) {
    const TExpandeLogoMarcaConfig& c = APropExpandeLogoMarca;
    ALogoImage.scaled = c.Dimensionar;
    ALogoImage.stretch = c.Esticar;
    // With all four values at zero, the image keeps its current rectangle.
    if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0)
        ALogoImage.rect = QRectF(c.Esquerda, c.Topo, c.Largura, c.Altura);
}

void TDFeReportFortes::DiminuirFonteSeNecessario(ReportMemo& ARLMemo, int TamanhoMinimo) {
    ARLMemo.shrinkFontToFit(TamanhoMinimo);
}

QString TDFeReportFortes::EspacejarTextoGrafico(const QString& AText, double AWidth,
                                                const ReportFont& AFonte) {
    // Each step widens the text by one blank, so the width is reached within a bounded number
    // of steps for any width a page can hold.
    const qsizetype limite = AText.size() + 1 + qsizetype(AWidth) + 1;
    qsizetype n = AText.size() + 1;
    while (n < limite &&
           ReportMetrics::textWidth(AFonte, JustificarTexto(AText, n, u'|', u' ')) < AWidth)
        ++n;
    // Returns the last width whose rendered text stayed below AWidth; when even AText.size() + 1
    // reaches it, the text is justified to its own length.
    return JustificarTexto(AText, n - 1, u'|', u' ');
}
