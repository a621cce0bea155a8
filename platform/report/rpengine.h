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
    void runSection(ReportSection* section);
    void printGroupHeaders(Active& active, int from);
    void printGroupFooters(Active& active, int downTo);

    void openPage();
    void closePage();
    void finishNumbering();
    void resolveDeferred();

    bool layoutBand(ReportBand* band, Laid& laid);
    void placeBodyBand(ReportBand* band);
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
    qsizetype numberingStart_ = 0;
    bool firstPageOfReport_ = true;
    bool pageOpen_ = false;
    bool bodyHasContent_ = false;
    double y_ = 0;
    double bodyBottom_ = 0;
};
