/*
 * Runs each report of the chain through its sections, records and groups, turning bands into
 * PreparedPage items. y_ is the next free position on the page and bodyBottom_ the lowest the body
 * may reach above the footers. Each band is laid out first (its hooks run then) and placed
 * afterwards, which may close the page and open another. Column headers and repeated group headers
 * wait in waiting_ and print above the next body band. Texts that need page counts are filled in
 * by resolveDeferred once every page exists.
 */
#include "platform/report/rpengine.h"

#include "platform/report/rpdatasource.h"
#include "platform/report/rpmetrics.h"

#include <QSet>

namespace {
// Tolerance in report pixels for fits(), so rounding does not push a band that just fills the body
// onto a new page.
constexpr double kEpsilon = 0.01;

// The current record's key for each group, in group order.
QList<QVariant> groupKeys(const std::vector<std::unique_ptr<ReportGroup>>& groups) {
    QList<QVariant> keys;
    for (const auto& g : groups)
        keys << g->key();
    return keys;
}

// With keys (A, Jan) then (A, Feb) it returns 1. It returns the count when no key differs. Both
// lists come from the same groups, so their lengths match.
int firstDifference(const QList<QVariant>& a, const QList<QVariant>& b) {
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return int(i);
    return int(a.size());
}
} // namespace

// The seen set stops the walk when nextReport leads back to a report already run. A reset of page
// numbers closes the numbering of the earlier pages, so each run counts from 1.
QList<PreparedPage> ReportEngine::run() {
    QSet<Report*> seen;
    for (Report* r = first_; r && !seen.contains(r); r = r->nextReport) {
        seen.insert(r);
        if (r != first_ && r->compositeOptions.resetPageNumber)
            finishNumbering();
        runReport(r);
    }
    finishNumbering();
    resolveDeferred();
    return pages_;
}

void ReportEngine::runReport(Report* report) {
    report_ = report;
    report->reportDateTime_ = QDateTime::currentDateTime();
    report->pageNumber_ = 0;
    report->newPageNeeded_ = false;
    resetCalcs(report);
    resetPrinted(report);
    bool printIt = true;
    // A hook that clears printIt skips the whole report, and no page is opened for it.
    if (report->beforePrint)
        report->beforePrint(*report, printIt);
    if (!printIt)
        return;
    openPage();
    // Titles print once, under the first page's headers; one that no longer fits above the
    // footers goes on to the next page rather than over them.
    for (ReportBand* band : report->bandsOfType(BandType::Title))
        placeBodyBand(band, false);
    runSection(report);
    for (ReportBand* band : report->bandsOfType(BandType::Summary))
        placeBodyBand(band);
    flushWaitingIfRoom();
    closePage();
}

void ReportEngine::resetCalcs(ReportSection* section) {
    for (ReportCalc* calc : section->calcs_)
        calc->reset();
    for (const auto& sub : section->sections_)
        resetCalcs(sub.get());
}

// Where bands printed is told for this run only: a report prepared again starts afresh.
void ReportEngine::resetPrinted(ReportSection* section) {
    for (const auto& band : section->bands_) {
        band->printedPage_ = -1;
        band->printedTop_ = -1;
        band->printedHeight_ = 0;
    }
    for (const auto& sub : section->sections_)
        resetPrinted(sub.get());
}

// ---- records ----

void ReportEngine::runSection(ReportSection* section) {
    if (!section->visible)
        return;
    const bool isRoot = section == report_;
    if (!isRoot)
        for (const auto& band : section->bands_)
            if (band->type == BandType::Header || band->type == BandType::Title)
                placeBodyBand(band.get());

    ReportDataSource* source = section->source_;
    int eventRecNo = 0;
    auto skipFiltered = [&] {
        while (!source->eof() && section->filter_ && !section->filter_())
            source->next();
        return !source->eof();
    };
    // There are three sources of records: a dataset cursor, an event that is given a running
    // number and sets eof to stop, or neither, which gives exactly one record.
    auto fetch = [&](bool firstFetch) {
        if (source) {
            if (firstFetch)
                source->first();
            else
                source->next();
            return skipFiltered();
        }
        if (section->recordEvent_) {
            bool eof = false;
            section->recordEvent_(++eventRecNo, eof);
            return !eof;
        }
        return firstFetch; // one record
    };

    // While the section is on the active stack, page breaks inside it repeat its column headers
    // and open group headers.
    active_.append(Active{section});
    if (!isRoot)
        waiting_ << section->bandsOfType(BandType::ColumnHeader);
    const int groupCount = int(section->groups_.size());
    section->recNo_ = 0;
    int headersFrom = 0;
    bool have = fetch(true);
    while (have) {
        // With an event source the number given to the event is the record number; otherwise
        // records passing the filter are counted.
        section->recNo_ = section->recordEvent_ && !source ? eventRecNo : section->recNo_ + 1;
        printGroupHeaders(active_.last(), headersFrom);
        for (ReportCalc* calc : section->calcs_)
            calc->accumulate();
        for (const ReportSection::Element& el : section->perRecord_) {
            if (el.band)
                placeBodyBand(el.band);
            else
                runSection(el.section);
        }
        // The keys are read before the fetch moves the cursor. At the end headersFrom becomes 0,
        // so every group footer prints. Otherwise footers close from the innermost group down to
        // the first one that changed, and headers reopen from there.
        const QList<QVariant> keys = groupKeys(section->groups_);
        have = fetch(false);
        headersFrom = have ? firstDifference(keys, groupKeys(section->groups_)) : 0;
        if (headersFrom < groupCount)
            printGroupFooters(active_.last(), headersFrom);
    }
    active_.removeLast();

    if (!isRoot)
        for (const auto& band : section->bands_)
            if (band->type == BandType::Summary || band->type == BandType::Footer)
                placeBodyBand(band.get());
}

// openGroups rises before the header is placed, so a header that breaks the page still counts as
// open; placeBodyBand keeps it from printing twice.
void ReportEngine::printGroupHeaders(Active& active, int from) {
    const auto& groups = active.section->groups_;
    for (int i = from; i < int(groups.size()); ++i) {
        active.openGroups = i + 1;
        if (ReportBand* header = groups[i]->header())
            placeBodyBand(header);
    }
}

// openGroups drops only after the footer is placed, so a footer that moves to a new page still
// gets its group's repeated header above it.
void ReportEngine::printGroupFooters(Active& active, int downTo) {
    const auto& groups = active.section->groups_;
    for (int i = int(groups.size()) - 1; i >= downTo; --i) {
        if (ReportBand* footer = groups[i]->footer())
            placeBodyBand(footer);
        active.openGroups = i;
    }
}

// ---- pages ----

void ReportEngine::openPage() {
    PreparedPage page;
    page.size = report_->pageSize;
    // The count starts at the current numbering run. For example, after a reset following page 3,
    // the sixth page overall is number 3.
    page.pageNumber = int(pages_.size() - numberingStart_) + 1;
    pages_.append(page);
    report_->pageNumber_ = page.pageNumber;
    if (first_->progress)
        first_->progress(int(pages_.size()));
    pageOpen_ = true;
    bodyHasContent_ = false;
    y_ = mmToPx(report_->margins.top);
    bodyBottom_ = report_->pageSize.height() - mmToPx(report_->margins.bottom);

    // Page headers print at the top margin without a fit check. The footer reserve, from the
    // footers' design heights, is taken off only afterwards.
    for (ReportBand* band : report_->bandsOfType(BandType::Header))
        printFixedBand(band);
    bodyBottom_ -= footerReserve();
    queueColumnHeaders();
}

// The column headers of the report and of the sections still running, and the headers of
// their open groups, start each page's body.
void ReportEngine::queueColumnHeaders() {
    waiting_ = report_->bandsOfType(BandType::ColumnHeader);
    for (Active& active : active_) {
        if (active.section == report_)
            continue;
        waiting_ << active.section->bandsOfType(BandType::ColumnHeader);
        for (int i = 0; i < active.openGroups; ++i) {
            ReportBand* header = active.section->groups_[i]->header();
            if (header && header->repeatOnNewPage)
                waiting_ << header;
        }
    }
}

double ReportEngine::footerReserve() const {
    double reserve = 0;
    for (ReportBand* band : report_->bandsOfType(BandType::Footer))
        if (band->visible)
            reserve += band->height;
    return reserve;
}

void ReportEngine::closePage() {
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    QList<std::pair<ReportBand*, Laid>> aligned;
    double alignedHeight = 0;
    // Footers not aligned to the bottom follow the last body band. Aligned footers stack upward
    // from the bottom margin and keep their order.
    for (ReportBand* band : report_->bandsOfType(BandType::Footer)) {
        Laid laid;
        if (!layoutBand(band, laid))
            continue;
        if (band->alignToBottom) {
            alignedHeight += laid.height;
            aligned.append({band, std::move(laid)});
        } else {
            place(band, laid, bandX(band), y_);
            y_ += laid.height;
        }
    }
    double y = report_->pageSize.height() - mmToPx(report_->margins.bottom) - alignedHeight;
    for (auto& [band, laid] : aligned) {
        place(band, laid, bandX(band), y);
        y += laid.height;
    }

    // The page's own controls go behind everything else on it.
    ReportBand* pageBand = report_->pageBand();
    Laid laid;
    if (!layoutBand(pageBand, laid))
        return;
    PreparedPage& page = pages_.last();
    const int pageIndex = int(pages_.size() - 1);
    // Putting the page band's items first moves every earlier item of this page up by their count,
    // so this page's deferred indices shift by the same amount. The page band is not placed, so
    // its items stay in page coordinates.
    const qsizetype shift = laid.out.items.size();
    for (Deferred& d : deferred_)
        if (d.page == pageIndex)
            d.d.item += shift;
    page.items = laid.out.items + page.items;
    for (const BandOutput::Deferred& d : laid.out.deferred)
        deferred_.append(Deferred{pageIndex, d});
}

// For example, three pages, then a reset, then two more: the first three get 3 and the last two
// get 2.
void ReportEngine::finishNumbering() {
    const int count = int(pages_.size() - numberingStart_);
    for (qsizetype i = numberingStart_; i < pages_.size(); ++i)
        pages_[i].lastPageNumber = count;
    numberingStart_ = pages_.size();
}

// Each text is built from its page's number and run count, then moved inside its box by its
// measured width. Left-aligned texts keep their origin.
void ReportEngine::resolveDeferred() {
    for (const Deferred& d : deferred_) {
        PreparedPage& page = pages_[d.page];
        PageItem& item = page.items[d.d.item];
        item.text = d.d.text(page.pageNumber, page.lastPageNumber);
        const double width = ReportMetrics::textWidth(item.font, item.text);
        if (d.d.alignment & Qt::AlignRight)
            item.origin.setX(d.d.box.right() - width);
        else if (d.d.alignment & Qt::AlignHCenter)
            item.origin.setX(d.d.box.left() + (d.d.box.width() - width) / 2);
    }
}

// ---- bands ----

bool ReportEngine::layoutBand(ReportBand* band, Laid& laid) {
    // Hooks may hide the band or a control as well as clear the flag, so visibility is checked
    // again after each hook.
    if (!band->visible)
        return false;
    bool printIt = true;
    if (band->beforePrint)
        band->beforePrint(*band, printIt);
    if (!printIt || !band->visible)
        return false;

    QList<ReportControl*> printing;
    double height = band->height;
    for (const auto& c : band->controls_) {
        if (!c->visible)
            continue;
        bool printControl = true;
        if (c->beforePrint)
            c->beforePrint(*c, printControl);
        if (!printControl || !c->visible)
            continue;
        // Only autosized memos grow the band, and never below its design height.
        const double bottom = c->prepareContent();
        if (auto* memo = dynamic_cast<ReportMemo*>(c.get()); memo && memo->autoSize)
            height = qMax(height, bottom);
        printing << c.get();
    }
    laid.height = height;
    if (band->background.isValid()) {
        PageItem bg;
        bg.kind = PageItem::Kind::Rect;
        // The page band spans the page width; other bands run from their left offset to the body's
        // right edge.
        bg.rect = QRectF(0, 0,
                         band == report_->pageBand() ? report_->pageSize.width()
                                                     : report_->bodyWidth() - band->left,
                         height);
        bg.pen.width = 0;
        bg.fill = band->background;
        laid.out.items << bg;
    }
    // Controls anchored to the bottom follow the band's growth; their design rect comes back
    // afterwards so the next printing starts from the template again.
    const double growth = height - band->height;
    for (ReportControl* c : printing) {
        const QRectF saved = c->rect;
        if (c->anchor == ReportAnchor::Stretch)
            c->rect.setBottom(c->rect.bottom() + growth);
        else if (c->anchor == ReportAnchor::Bottom)
            c->rect.translate(0, growth);
        c->emitItems(laid.out);
        c->rect = saved;
        // The calc resets only after its value has been emitted.
        if (auto* calc = dynamic_cast<ReportCalc*>(c); calc && calc->resetAfterPrint)
            calc->reset();
    }
    return true;
}

double ReportEngine::bandX(const ReportBand* band) const {
    return mmToPx(report_->margins.left) + band->left;
}

// For example, with y_ at 1000 and bodyBottom_ at 1023, a band 23.005 high fits and one 23.02 high
// does not.
bool ReportEngine::fits(double height) const {
    return y_ + height <= bodyBottom_ + kEpsilon;
}

void ReportEngine::placeBodyBand(ReportBand* band, bool underColumnHeaders) {
    Laid laid;
    // Clearing the flag before layout means only this band's hooks can set it, and it is read
    // before the waiting headers' hooks run.
    report_->newPageNeeded_ = false;
    if (!layoutBand(band, laid))
        return;
    const bool wanted = report_->newPageNeeded_;
    report_->newPageNeeded_ = false;
    QList<std::pair<ReportBand*, Laid>> headers;
    const auto layoutHeaders = [&] {
        // A repeated group header that is itself printing now prints once.
        waiting_.removeAll(band);
        return underColumnHeaders ? layoutWaiting(headers) : 0.0;
    };
    const double headersHeight = layoutHeaders();
    // Titles count as the page's content too: a band that no longer fits under them goes to
    // the next page instead of overlapping the footers.
    if (bodyHasContent_ && (wanted || !fits(headersHeight + laid.height))) {
        // Headers that would end the page without the band under them go with it; a page
        // asked for keeps them where they fit.
        if (underColumnHeaders && wanted && fits(headersHeight))
            placeWaiting(headers);
        closePage();
        openPage();
        // The band keeps the layout it got before the break and its hooks do not run again; the
        // new page's waiting headers are laid out afresh.
        headers.clear();
        layoutHeaders();
    }
    if (underColumnHeaders)
        placeWaiting(headers);
    place(band, laid, bandX(band), y_);
    y_ += laid.height;
    bodyHasContent_ = true;
}

// Lays out the waiting headers (their hooks run now); returns their height.
double ReportEngine::layoutWaiting(QList<std::pair<ReportBand*, Laid>>& laid) {
    double height = 0;
    for (ReportBand* band : waiting_) {
        Laid one;
        if (!layoutBand(band, one))
            continue;
        height += one.height;
        laid.append({band, std::move(one)});
    }
    // Page requests made by header hooks are dropped so they do not carry over to the band.
    report_->newPageNeeded_ = false;
    return height;
}

void ReportEngine::placeWaiting(QList<std::pair<ReportBand*, Laid>>& laid) {
    for (auto& [band, one] : laid) {
        place(band, one, bandX(band), y_);
        y_ += one.height;
    }
    laid.clear();
    waiting_.clear();
}

void ReportEngine::flushWaitingIfRoom() {
    if (waiting_.isEmpty())
        return;
    QList<std::pair<ReportBand*, Laid>> headers;
    // Headers that do not fit under content already on the page are dropped and no page is opened
    // for them.
    if (fits(layoutWaiting(headers)) || !bodyHasContent_)
        placeWaiting(headers);
    waiting_.clear();
}

bool ReportEngine::printFixedBand(ReportBand* band) {
    Laid laid;
    if (!layoutBand(band, laid))
        return false;
    place(band, laid, bandX(band), y_);
    y_ += laid.height;
    return true;
}

// Items move from band to page coordinates in place, changing laid, and deferred indices are
// rebased to where the items land on the page.
void ReportEngine::place(ReportBand* band, Laid& laid, double x, double y) {
    PreparedPage& page = pages_.last();
    const qsizetype base = page.items.size();
    const QPointF offset(x, y);
    for (PageItem& item : laid.out.items) {
        item.rect.translate(offset);
        item.origin += offset;
        page.items.append(item);
    }
    for (BandOutput::Deferred d : laid.out.deferred) {
        d.item += base;
        d.box.translate(offset);
        deferred_.append(Deferred{int(pages_.size() - 1), d});
    }
    // The position is recorded before afterPrint runs, so the hook can read the band's page, top
    // and height.
    band->printedPage_ = int(pages_.size() - 1);
    band->printedTop_ = y;
    band->printedHeight_ = laid.height;
    if (band->afterPrint)
        band->afterPrint(*band);
}
