#include "platform/report/rpsystem.h"

#include "platform/report/rppdf.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpprinter.h"
#include "platform/report/rprtf.h"
#include "platform/report/rpstatus.h"
#include "platform/report/rptexts.h"
#include "posprinter/util/kvexception.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// ---- ReportOutputDialog ----

ReportOutputDialog::ReportOutputDialog(const QString& title, const QList<ReportRenderer>& renderers,
                                       const ReportOutputChoice& initial, QWidget* parent)
    : QDialog(parent), renderers_(renderers), destination_(new QButtonGroup(this)),
      copies_(new QSpinBox(this)), format_(new QComboBox(this)), fileName_(new QLineEdit(this)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    const ReportTexts& texts = reportTexts();
    const QStringList names{texts.printer, texts.preview, texts.file};
    // Button ids 0, 1 and 2 follow the ReportDestination order Printer, Preview, File, which
    // choice and setChoice convert by cast.
    for (int i = 0; i < names.size(); ++i) {
        auto* radio = new QRadioButton(names[i], this);
        destination_->addButton(radio, i);
        layout->addWidget(radio);
    }
    auto* form = new QFormLayout;
    // Values outside 1 to 999 are clamped, including those passed to setChoice.
    copies_->setRange(1, 999);
    form->addRow(texts.copies, copies_);
    for (const ReportRenderer& r : renderers_)
        format_->addItem(r.displayName);
    form->addRow(texts.format, format_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName_, 1);
    auto* browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setToolTip(texts.chooseFile);
    fileRow->addWidget(browseButton);
    form->addRow(texts.fileName, fileRow);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &ReportOutputDialog::browse);
    connect(destination_, &QButtonGroup::idClicked, this, &ReportOutputDialog::updateEnabled);
    // Runs last so that all widgets exist and the enabled state matches the initial choice.
    setChoice(initial);
}

ReportOutputChoice ReportOutputDialog::choice() const {
    ReportOutputChoice c;
    // With no button checked, checkedId is -1 and the destination falls back to Printer.
    c.destination = ReportDestination(qMax(0, destination_->checkedId()));
    c.copies = copies_->value();
    const int index = format_->currentIndex();
    c.format =
        index >= 0 && index < renderers_.size() ? renderers_[index].format : ReportFileFormat::Pdf;
    c.fileName = fileName_->text().trimmed();
    return c;
}

void ReportOutputDialog::setChoice(const ReportOutputChoice& c) {
    destination_->button(int(c.destination))->setChecked(true);
    copies_->setValue(c.copies);
    for (qsizetype i = 0; i < renderers_.size(); ++i)
        if (renderers_[i].format == c.format)
            format_->setCurrentIndex(int(i));
    fileName_->setText(c.fileName);
    updateEnabled();
}

void ReportOutputDialog::browse() {
    const int index = format_->currentIndex();
    // This builds a filter such as "Adobe Acrobat (PDF) (*.pdf)". With no renderers the index is
    // -1 and no filter is used.
    const QString filter = index >= 0 ? renderers_[index].displayName + QStringLiteral(" (") +
                                            renderers_[index].fileMask + QLatin1Char(')')
                                      : QString();
    const QString name =
        QFileDialog::getSaveFileName(this, reportTexts().chooseFile, fileName_->text(), filter);
    // A cancelled file dialog returns an empty name, and the typed name is kept.
    if (!name.isEmpty())
        fileName_->setText(name);
}

void ReportOutputDialog::updateEnabled() {
    // Format and file name apply only to a file, and copies apply only to the printer.
    const bool toFile = destination_->checkedId() == int(ReportDestination::File);
    format_->setEnabled(toFile);
    fileName_->setEnabled(toFile);
    copies_->setEnabled(destination_->checkedId() == int(ReportDestination::Printer));
}

// ---- ReportSystem ----

bool ReportSystem::execute(Report& report, QWidget* parent) {
    ReportOutputChoice choice;
    choice.destination = defaultDestination;
    if (showSetupDialog) {
        ReportOutputDialog dialog(titleSetup, renderers, choice, parent);
        const bool accepted =
            setupHook ? setupHook(dialog) : runDialog(dialog) == QDialog::Accepted;
        if (!accepted)
            return false;
        choice = dialog.choice();
    }
    // Errors from preparing or writing propagate as exceptions rather than a false return.
    output(report, choice, parent);
    return true;
}

int ReportSystem::runDialog(QDialog& dialog) const {
    return execDialog ? execDialog(dialog) : runReportDialog(dialog);
}

void ReportSystem::output(Report& report, const ReportOutputChoice& choice, QWidget* parent) {
    // A non-empty jobTitle overrides the report's own title.
    if (!jobTitle.isEmpty())
        report.title = jobTitle;
    // The report's own progress setting is switched off so that only this status window reports.
    report.showProgress = false;
    std::unique_ptr<ReportStatusWindow> status;
    // No status window is shown for the preview.
    if (showStatus && choice.destination != ReportDestination::Preview) {
        status = std::make_unique<ReportStatusWindow>(titleStatus, parent);
        const QString text = choice.destination == ReportDestination::Printer ? statusFormatPrinter
                                                                              : statusFormatFile;
        report.progress = [&status, text](int page) { status->showPage(text, page); };
    }
    // The report is always prepared afresh here, even if it already holds pages.
    report.prepare();
    // Cleared so the report keeps no callback that refers to this local status window.
    report.progress = nullptr;

    switch (choice.destination) {
    case ReportDestination::Printer:
        // Copies are set on the shared printer object, so the value stays for later jobs.
        reportPrinter().setCopies(choice.copies);
        reportPrinter().print(report.pages(), report.title, false, parent);
        break;
    case ReportDestination::File:
        if (choice.fileName.isEmpty())
            throw Exception(QStringLiteral("Nome do arquivo não informado"));
        // Any format other than Rtf is written as PDF.
        if (choice.format == ReportFileFormat::Rtf) {
            writeRtfFile(report.pages(), choice.fileName);
        } else {
            ReportPdfFilter pdf;
            pdf.fileName = choice.fileName;
            pdf.title = report.title;
            pdf.writePages(report.pages());
        }
        break;
    case ReportDestination::Preview: {
        ReportPreview preview(report.pages(), report.title, parent);
        preview.setWindowTitle(titlePreview);
        preview.setZoom(previewZoom);
        if (previewMaximized)
            preview.setWindowState(Qt::WindowMaximized);
        if (previewHook)
            QTimer::singleShot(0, &preview, [this, &preview] { previewHook(preview); });
        runDialog(preview);
        break;
    }
    }
}
