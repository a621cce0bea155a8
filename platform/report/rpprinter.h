#pragma once
// The engine's printer object: which of the system's printers (CUPS queues, through Qt) the
// reports go to, duplex and copies, and the printing of prepared pages.
#include "platform/report/rpcore.h"
#include "platform/report/rppage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

class ReportPrinter {
public:
    ReportPrinter();
    ~ReportPrinter();

    // The system's printers, and the current one (the system default at first).
    static QStringList printerNames();
    QString printerName() const;
    // Selects a printer by name; throws Exception when the system has no such printer.
    void setPrinterName(const QString& name);

    bool duplexSupported() const;
    bool duplex() const;
    void setDuplex(bool on);
    int copies() const;
    void setCopies(int copies);
    // The margins (millimetres) the current printer cannot print in on a page of this size
    // (report pixels); zero for print-to-file and for a printer that prints to its edges.
    ReportMargins minimumMargins(const QSizeF& pageSize) const;

    // Print to a PDF file instead of a printer (print-to-file); empty: the printer.
    void setOutputFileName(const QString& fileName);
    QString outputFileName() const;

    // Prints the pages as one job; with showDialog the user may change the settings or cancel
    // (then false and nothing printed).
    // progress is told each page's number as it is sent.
    bool print(const QList<PreparedPage>& pages, const QString& jobTitle, bool showDialog,
               QWidget* parent = nullptr, const std::function<void(int page)>& progress = {});

    QPrinter& qprinter();

private:
    std::unique_ptr<QPrinter> printer_;
};

// Draws pages on a printer that is already set up (a page size per page, full-page mode).
// Raises Exception when the job cannot start, and on a CUPS queue that is stopped or refuses
// the job (rpcupsjob.h).
void printReportPages(QPrinter& printer, const QList<PreparedPage>& pages,
                      const std::function<void(int page)>& progress = {});

// The one printer object of the program.
ReportPrinter& reportPrinter();
