/*
 * Implements the Report members and the engine-wide dialog runner, which is kept in a
 * function-local static that setReportDialogRunner replaces and runReportDialog consults. Scaling
 * walks the section tree recursively, then scales the page band. prepare hands layout to
 * ReportEngine and stores the resulting pages. Preview and print prepare only while no pages are
 * stored, so an already prepared job is reused until prepare runs again.
 */
#include "platform/report/rpreport.h"

#include "platform/report/rpengine.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpprinter.h"
#include "platform/report/rpstatus.h"

namespace {

ReportDialogRunner& dialogRunner() {
    static ReportDialogRunner runner;
    return runner;
}

} // namespace

int runReportDialog(QDialog& dialog) {
    const ReportDialogRunner& runner = dialogRunner();
    // An empty runner falls back to the dialog's own exec.
    return runner ? runner(dialog) : dialog.exec();
}

void setReportDialogRunner(ReportDialogRunner runner) {
    dialogRunner() = std::move(runner);
}

Report::Report(QString name)
    : ReportSection(std::move(name)),
      pageBand_(std::make_unique<ReportBand>(this, BandType::Header, QStringLiteral("page"), 0)) {}

Report::~Report() = default;

void Report::setLandscape(bool landscape) {
    // Transposing swaps width and height, so the A4 default 794×1123 becomes 1123×794; when the
    // orientation already matches, nothing changes.
    if (landscape != isLandscape())
        pageSize.transpose();
}

namespace {
void scaleBand(ReportBand& band, double factor) {
    band.height *= factor;
    band.left *= factor;
    for (const auto& c : band.controls()) {
        // Position and size are both multiplied. With factor 120/96 = 1.25, a rect at (8,4) sized
        // 80×16 becomes (10,5) sized 100×20, and a font of 8 becomes 10.
        c->rect = QRectF(c->rect.topLeft() * factor, c->rect.size() * factor);
        c->font.size *= factor;
    }
}

void scaleSection(ReportSection& section, double factor) {
    for (const auto& band : section.bands())
        scaleBand(*band, factor);
    // Sub-sections are scaled by the same factor, to any depth.
    for (ReportSection* sub : section.subSections())
        scaleSection(*sub, factor);
}
} // namespace

void Report::scaleBy(double factor) {
    scaleSection(*this, factor);
    // The page band is held apart from the section tree and is scaled here in a separate step.
    scaleBand(*pageBand_, factor);
}

void Report::setParam(const QString& name, const QString& value) {
    // Keys are stored upper-cased and looked up upper-cased, so "Cliente" and "CLIENTE" name the
    // same parameter. An unknown name returns an empty string.
    params_.insert(name.toUpper(), value);
}

QString Report::param(const QString& name) const {
    return params_.value(name.toUpper());
}

void Report::prepare() {
    pages_ = ReportEngine(this).run();
}

QString Report::format(const QVariant& value, const QString& displayFormat) const {
    return formatter ? formatter(value, displayFormat) : reportFormatter()(value, displayFormat);
}

double Report::bodyWidth() const {
    return pageSize.width() - mmToPx(margins.left) - mmToPx(margins.right);
}

void Report::previewModal(QWidget* parent) {
    // Pages are prepared only while none are stored. A report that lays out to zero pages is
    // therefore prepared again on each call.
    if (pages_.isEmpty())
        prepare();
    ReportPreview preview(pages_, title, parent);
    preview.setWindowTitle(previewCaption);
    if (previewMaximized)
        preview.setWindowState(Qt::WindowMaximized);
    if (previewOnTop)
        preview.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The dialog goes through the runner so scripted runners see it too; its result is not used.
    runReportDialog(preview);
}

bool Report::print(QWidget* parent) {
    if (pages_.isEmpty())
        prepare();
    // printDialog decides whether the printer dialog is shown before printing.
    return reportPrinter().print(pages_, title, printDialog, parent);
}
