#pragma once
// Lays out a chain of reports into prepared pages: page breaks, page headers and footers,
// repeated column headers, groups, computed values and page numbers. Used by Report::prepare().
#include "platform/report/rpreport.h"

#include <QList>

class ReportEngine {
public:
    explicit ReportEngine(Report* first) : first_(first) {}
    QList<PreparedPage> run();

private:
    struct Laid {
        BandOutput out;
        double height = 0;
    };
    struct Deferred {
        int page;
        BandOutput::Deferred d;
    };
    struct Active {
        ReportSection* section;
        int openGroups = 0;
    };

    void runReport(Report* report);
    void resetCalcs(ReportSection* section);
    void resetPrinted(ReportSection* section);
    void runSection(ReportSection* section);
    void printGroupHeaders(Active& active, int from);
    void printGroupFooters(Active& active, int downTo);

    void openPage();
    void closePage();
    void finishNumbering();
    void resolveDeferred();

    bool layoutBand(ReportBand* band, Laid& laid);
    // Places a band of the body, on the next page when it no longer fits above the footers or
    // asks for one. Titles come before the column headers, which go on waiting.
    void placeBodyBand(ReportBand* band, bool underColumnHeaders = true);
    // Column headers wait for the band under them: they print above it, on its page.
    void queueColumnHeaders();
    double layoutWaiting(QList<std::pair<ReportBand*, Laid>>& laid);
    void placeWaiting(QList<std::pair<ReportBand*, Laid>>& laid);
    // Prints the waiting column headers where they fit, on a page that ends without the band
    // they wait for (a new page asked for, or the end of the report).
    void flushWaitingIfRoom();
    bool fits(double height) const;
    // False when the band did not print.
    bool printFixedBand(ReportBand* band);
    void place(ReportBand* band, Laid& laid, double x, double y);
    double bandX(const ReportBand* band) const;
    double footerReserve() const;

    Report* first_;
    Report* report_ = nullptr;
    QList<PreparedPage> pages_;
    QList<Deferred> deferred_;
    QList<Active> active_;
    QList<ReportBand*> waiting_;
    qsizetype numberingStart_ = 0;
    bool pageOpen_ = false;
    bool bodyHasContent_ = false;
    double y_ = 0;
    double bodyBottom_ = 0;
};
