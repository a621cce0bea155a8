/*
 * Wraps one QPrinter per ReportPrinter and prints prepared pages on it. Each page gets a layout
 * with no margins and its own size, so pages of different sizes can follow each other in one job,
 * and each is drawn by the shared page renderer. printReportPages creates a CupsJobCheck before
 * the painter begins and confirms it only after the painter ends. The process-wide instance from
 * reportPrinter keeps the chosen printer, copies and duplex setting between jobs.
 */
#include "platform/report/rpprinter.h"

#include "platform/report/rpcupsjob.h"

#include "posprinter/util/kvexception.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
QPageLayout layoutFor(const PreparedPage& page) {
    const QSizeF points = page.size * 72.0 / kReportDpi;
    // FuzzyMatch lets a size close to a standard paper size be taken as that paper.
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       QPageLayout::Portrait, QMarginsF());
}
// Says where the job could not start: the printer or file named, or that there is none.
QString printStartFailure(const QPrinter& printer) {
    // A file output is named first, and the printer name only when there is no file.
    QString target = printer.outputFileName();
    if (target.isEmpty())
        target = printer.printerName();
    if (target.isEmpty())
        return QStringLiteral(
            "Não foi possível iniciar a impressão: nenhuma impressora está instalada.");
    return QStringLiteral("Não foi possível iniciar a impressão em ") + target;
}
} // namespace

// HighResolution uses the printer's own resolution, so renderReportPage's k is large and positions
// stay fine.
ReportPrinter::ReportPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

ReportPrinter::~ReportPrinter() = default;

QStringList ReportPrinter::printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString ReportPrinter::printerName() const {
    return printer_->printerName();
}

void ReportPrinter::setPrinterName(const QString& name) {
    // Only names the system lists are accepted; any other name throws and leaves the current
    // printer unchanged.
    if (!printerNames().contains(name))
        throw Exception(QStringLiteral("Impressora não encontrada: ") + name);
    printer_->setPrinterName(name);
}

bool ReportPrinter::duplexSupported() const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_->printerName());
    const QList<QPrinter::DuplexMode> modes = info.supportedDuplexModes();
    // Any one of the three duplex modes counts. An empty list, or one with only DuplexNone, means
    // no duplex.
    return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide) ||
           modes.contains(QPrinter::DuplexAuto);
}

bool ReportPrinter::duplex() const {
    return printer_->duplex() != QPrinter::DuplexNone;
}

void ReportPrinter::setDuplex(bool on) {
    // Turning duplex on always selects long-edge duplex.
    printer_->setDuplex(on ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
}

int ReportPrinter::copies() const {
    return printer_->copyCount();
}

void ReportPrinter::setCopies(int copies) {
    // Values below 1 become 1.
    printer_->setCopyCount(qMax(1, copies));
}

ReportMargins ReportPrinter::minimumMargins(const QSizeF& pageSize) const {
    // Output to a file has no unprintable edges, so all the margins are zero.
    if (!printer_->outputFileName().isEmpty())
        return {};
    // The printer reports its unprintable edges for the page size it is set to; the
    // settings are given back as they were.
    const QPageLayout before = printer_->pageLayout();
    PreparedPage page;
    page.size = pageSize;
    printer_->setPageLayout(layoutFor(page));
    QPageLayout layout = printer_->pageLayout();
    printer_->setPageLayout(before);
    // The layout is converted to millimetres before reading, so the four values are in mm.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF m = layout.minimumMargins();
    // ReportMargins takes the margins in top, bottom, left, right order.
    return {m.top(), m.bottom(), m.left(), m.right()};
}

void ReportPrinter::setOutputFileName(const QString& fileName) {
    printer_->setOutputFileName(fileName);
}

QString ReportPrinter::outputFileName() const {
    return printer_->outputFileName();
}

QPrinter& ReportPrinter::qprinter() {
    return *printer_;
}

bool ReportPrinter::print(const QList<PreparedPage>& pages, const QString& jobTitle,
                          bool showDialog, QWidget* parent,
                          const std::function<void(int page)>& progress) {
    printer_->setDocName(jobTitle);
    // A cancelled dialog returns false and prints nothing, although the document name has already
    // been set.
    if (showDialog) {
        QPrintDialog dialog(printer_.get(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    printReportPages(*printer_, pages, progress);
    return true;
}

void printReportPages(QPrinter& printer, const QList<PreparedPage>& pages,
                      const std::function<void(int page)>& progress) {
    // With no pages, no job is started at all.
    if (pages.isEmpty())
        return;
    // Full-page mode puts the painter's origin at the paper corner, where renderReportPage draws
    // the page's top-left.
    printer.setFullPage(true);
    // The first layout must be set before the painter begins; each later one is set before its
    // newPage.
    printer.setPageLayout(layoutFor(pages.first()));
    // The check is created before the job starts and confirmed only after every page is drawn. An
    // exception in between leaves it unconfirmed.
    const CupsJobCheck check(printer);
    QPainter painter;
    // When begin fails, printStartFailure names the target that could not be opened, or says that
    // no printer exists.
    if (!painter.begin(&printer))
        throw Exception(printStartFailure(printer));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(layoutFor(pages[i]));
            printer.newPage();
        }
        if (progress)
            progress(int(i) + 1);
        renderReportPage(painter, pages[i]);
    }
    painter.end();
    check.confirm();
}

ReportPrinter& reportPrinter() {
    // One printer serves the whole process, so settings chosen in the dialog carry over to later
    // jobs.
    static ReportPrinter printer;
    return printer;
}
