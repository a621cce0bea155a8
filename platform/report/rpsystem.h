#pragma once
// Running a report the way a desk user does: the output-options dialog (printer, preview or a
// file through the PDF or RTF renderer), then the chosen destination; the preview is modal and
// the user prints from it.
#include "platform/report/rpreport.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

enum class ReportDestination { Printer, Preview, File };
enum class ReportFileFormat { Pdf, Rtf };

struct ReportRenderer {
    ReportFileFormat format;
    QString displayName; // "Adobe Acrobat (PDF)"
    QString fileMask;    // "*.pdf"
};

// The choices of the output-options dialog.
struct ReportOutputChoice {
    ReportDestination destination = ReportDestination::Preview;
    int copies = 1;
    ReportFileFormat format = ReportFileFormat::Pdf;
    QString fileName;
};

class ReportOutputDialog : public QDialog {
    Q_OBJECT
public:
    ReportOutputDialog(const QString& title, const QList<ReportRenderer>& renderers,
                       const ReportOutputChoice& initial, QWidget* parent = nullptr);
    ReportOutputChoice choice() const;
    void setChoice(const ReportOutputChoice& choice);

private:
    void browse();
    void updateEnabled();

    QList<ReportRenderer> renderers_;
    QButtonGroup* destination_;
    QSpinBox* copies_;
    QComboBox* format_;
    QLineEdit* fileName_;
};

class ReportSystem {
public:
    QString titleSetup = QStringLiteral("Opções de saída");
    QString titleStatus = QStringLiteral("Andamento do relatório");
    QString titlePreview = QStringLiteral("Visualizar relatório");
    QString statusFormatFile = QStringLiteral("Gerando a página %p");
    QString statusFormatPrinter = QStringLiteral("Imprimindo a página %p");
    bool showSetupDialog = true;
    bool showStatus = true;
    bool previewMaximized = false;
    int previewZoom = 100;
    ReportDestination defaultDestination = ReportDestination::Preview;
    QString jobTitle;
    QList<ReportRenderer> renderers;

    // Answers the output-options dialog in place of the user (tests, automation); returns false
    // for Cancel.
    std::function<bool(ReportOutputDialog& dialog)> setupHook;
    // Runs while the modal preview is open (tests, automation).
    std::function<void(class ReportPreview& preview)> previewHook;
    // Runs the engine's modal windows (the output options and the preview) in place of their
    // own exec and returns the dialog's result; empty: the engine's dialog runner
    // (setReportDialogRunner). The setup hook, when set, answers the output options first.
    std::function<int(QDialog& dialog)> execDialog;

    // Runs the report: false when the user cancelled the output options. Errors of the report
    // or of its output are exceptions.
    bool execute(Report& report, QWidget* parent = nullptr);
    // Sends an already chosen output.
    void output(Report& report, const ReportOutputChoice& choice, QWidget* parent = nullptr);

private:
    int runDialog(QDialog& dialog) const;
};
