#pragma once
// A report: a page, its margins, its bands and sections, and the prepared pages it produces.
// Reports chain into one job through nextReport; each report of a chain may restart the page
// numbers, and its last page number is then its own page count.
#include "platform/report/rpband.h"
#include "platform/report/rpformat.h"
#include "platform/report/rppage.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

class Report : public ReportSection {
public:
    using ReportHook = std::function<void(Report& report, bool& printIt)>;

    explicit Report(QString name = QString());
    ~Report() override;

    QString title;                         // print-job and PDF title
    QSizeF pageSize{794, 1123};            // report pixels; A4 portrait
    ReportMargins margins{10, 10, 10, 10}; // millimetres
    QString previewCaption = QStringLiteral("Visualizar");
    bool previewMaximized = false;
    bool previewOnTop = false; // the preview stays above the program's other windows
    bool showProgress = false;
    bool printDialog = false;
    struct CompositeOptions {
        bool resetPageNumber = false;
    } compositeOptions;
    Report* nextReport = nullptr; // printed after this one in the same job (not owned)
    // Runs when the report starts, before any band; may adjust the report or keep it off.
    ReportHook beforePrint;
    // Formats data fields and computed values; empty: the program's formatter.
    ReportFormatter formatter;
    // Told the number of each page as the job's layout starts it (status windows).
    std::function<void(int page)> progress;
    // The status text while preparing with showProgress ("%p": the page).
    QString progressText = QStringLiteral("Generating page %p");

    // Scales every band and control (positions, sizes, fonts) by a factor, as a form designed
    // at one screen resolution is rescaled to another (120/96 makes everything 25 % larger).
    void scaleBy(double factor);

    // Swaps the page's sides when the orientation asked for differs.
    void setLandscape(bool landscape);
    bool isLandscape() const { return pageSize.width() > pageSize.height(); }

    // Controls placed on the page itself (page positions), drawn behind the bands on every
    // page; their hooks run when a page is finished, so they can follow printed bands.
    ReportBand* pageBand() { return pageBand_.get(); }

    // Report parameters; names compared without regard to case.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;

    // Lays out this report and the reports chained after it into pages.
    void prepare();
    const QList<PreparedPage>& pages() const { return pages_; }
    // While preparing: the page being filled (numbered within this report's numbering) and the
    // report's date and time.
    int pageNumber() const { return pageNumber_; }
    QDateTime reportDateTime() const { return reportDateTime_; }
    // Asked from a band's beforePrint: the band starts a new page.
    void newPageNeeded() { newPageNeeded_ = true; }

    QString format(const QVariant& value, const QString& displayFormat) const;
    // The body's printable width (page width less margins), in report pixels.
    double bodyWidth() const;

    // Prepares the job when needed and shows it in the modal preview (run by the report dialog
    // runner); the user prints or saves from there.
    void previewModal(QWidget* parent = nullptr);
    // Prepares the job when needed and sends it to the engine's printer (with the print dialog
    // when printDialog is set); false when the user cancelled the dialog.
    bool print(QWidget* parent = nullptr);

private:
    friend class ReportEngine;
    std::unique_ptr<ReportBand> pageBand_;
    QHash<QString, QString> params_;
    QList<PreparedPage> pages_;
    int pageNumber_ = 0;
    bool newPageNeeded_ = false;
    QDateTime reportDateTime_;
};

// Runs the modal preview of every report in place of its own exec and returns the dialog's
// result, so a program can pass it through the service that runs its other dialogs (and tests
// can script it); empty, the default: the dialog's exec.
using ReportDialogRunner = std::function<int(QDialog& dialog)>;
void setReportDialogRunner(ReportDialogRunner runner);
// Runs one of the engine's modal windows through that runner.
int runReportDialog(QDialog& dialog);
