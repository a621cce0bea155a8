#pragma once
// Bands and the sections that repeat them over records.
//
// A section (the report itself, a sub-detail, or a data band over a data source) prints, for
// each of its records, its detail bands and sub-sections in the order they were added. Where a
// band type prints depends on where it sits:
// - on the report: headers at the top of every page, titles once after the headers of the first
//   page, column headers at the top of the body of every page, summaries once after the last
//   record, footers at the bottom of every page;
// - on a sub-section: headers, titles and column headers before its first record (column
//   headers again at the top of each new page while the section runs), summaries and footers
//   after its last record;
// - group headers and footers around each run of records with the same group key. A group
//   footer prints once the source has moved on (to the next group's first record, or past the
//   end), so it shows totals through computed values rather than the last record's fields.
// No band of the body runs into the footers: one that no longer fits above them (a title
// too) goes on to the next page. A column header prints with the first band under it, so a
// page never ends on a column header left without it; only a page that ends for another
// reason (a new page asked for, the end of the report) keeps its column headers anyway.
#include "platform/report/rpcontrols.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class Report;
class ReportDataSource;
class ReportSection;

enum class BandType {
    Header,
    Title,
    ColumnHeader,
    Detail,
    Summary,
    Footer,
    GroupHeader,
    GroupFooter
};

class ReportBand {
public:
    using PrintHook = std::function<void(ReportBand& band, bool& printIt)>;
    using AfterHook = std::function<void(ReportBand& band)>;

    ReportBand(ReportSection* section, BandType type, QString name, double height);
    ~ReportBand();
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    QString name;
    BandType type;
    double height;
    double left = 0; // offset from the page's left margin
    bool visible = true;
    // A footer placed at the bottom of the page instead of right after the body.
    bool alignToBottom = false;
    // A group header printed again at the top of each new page while its group runs.
    bool repeatOnNewPage = false;
    QColor background;
    PrintHook beforePrint;
    AfterHook afterPrint;

    template <class T> T* add(const QString& name, const QRectF& rect) {
        auto control = std::make_unique<T>(this, name);
        control->rect = rect;
        T* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }
    const std::vector<std::unique_ptr<ReportControl>>& controls() const { return controls_; }
    ReportControl* findControl(const QString& name) const;
    void bringToFront(ReportControl* control);

    ReportSection* section() const { return section_; }
    Report* report() const;
    // Where the band last printed: page index in the prepared job and top in report pixels
    // (-1 before it printed).
    int printedPage() const { return printedPage_; }
    double printedTop() const { return printedTop_; }
    double printedHeight() const { return printedHeight_; }

private:
    friend class ReportEngine;
    ReportSection* section_;
    std::vector<std::unique_ptr<ReportControl>> controls_;
    int printedPage_ = -1;
    double printedTop_ = -1;
    double printedHeight_ = 0;
};

class ReportGroup {
public:
    ReportGroup(ReportSection* section, QString name, std::function<QVariant()> key);

    QString name;
    ReportBand* addHeader(const QString& name, double height);
    ReportBand* addFooter(const QString& name, double height);
    ReportBand* header() const { return header_; }
    ReportBand* footer() const { return footer_; }
    QVariant key() const { return key_ ? key_() : QVariant(); }

private:
    ReportSection* section_;
    std::function<QVariant()> key_;
    ReportBand* header_ = nullptr;
    ReportBand* footer_ = nullptr;
};

class ReportSection {
public:
    // The record event numbers records from 1 and sets eof when there is no such record.
    using RecordEvent = std::function<void(int recNo, bool& eof)>;

    explicit ReportSection(QString name, ReportSection* parent = nullptr);
    virtual ~ReportSection();
    ReportSection(const ReportSection&) = delete;
    ReportSection& operator=(const ReportSection&) = delete;

    QString name;
    bool visible = true;

    ReportBand* addBand(BandType type, const QString& name, double height);
    ReportSection* addSubDetail(const QString& name);
    // Groups nest in the order they are added (the first is the outermost).
    ReportGroup* addGroup(const QString& name, std::function<QVariant()> key);
    ReportGroup* addGroup(const QString& name, const QString& keyField);

    // Records come from a data source, from a record event, or (neither set) there is one.
    void setDataSource(ReportDataSource* source) { source_ = source; }
    ReportDataSource* dataSource() const { return source_; }
    void setRecordEvent(RecordEvent event) { recordEvent_ = std::move(event); }
    // Only records for which the filter holds print (a detail over a source holding every
    // master's rows).
    void setRecordFilter(std::function<bool()> filter) { filter_ = std::move(filter); }
    // Master-detail over one shared detail source: the detail's field must equal the master
    // source's field.
    void setMasterKey(const QString& detailField, ReportDataSource* master,
                      const QString& masterField);
    // The number (from 1) of the record being printed.
    int recNo() const { return recNo_; }

    ReportSection* parentSection() const { return parent_; }
    Report* report() const;
    ReportBand* findBand(const QString& name) const;
    // Moves a band of this section to the place right after another one, so that it prints
    // after it among the bands of its type (a layout that turns a header into a footer puts it
    // after the footers already there). Detail bands keep their place among the records' bands.
    void moveBandAfter(ReportBand* band, ReportBand* after);

    const std::vector<std::unique_ptr<ReportBand>>& bands() const { return bands_; }
    QList<ReportSection*> subSections() const;
    QList<ReportBand*> bandsOfType(BandType type) const;

private:
    friend class ReportEngine;
    friend class ReportCalc;
    struct Element {
        ReportBand* band = nullptr;
        ReportSection* section = nullptr;
    };
    ReportSection* parent_;
    ReportDataSource* source_ = nullptr;
    RecordEvent recordEvent_;
    std::function<bool()> filter_;
    std::vector<std::unique_ptr<ReportBand>> bands_;
    std::vector<std::unique_ptr<ReportSection>> sections_;
    std::vector<std::unique_ptr<ReportGroup>> groups_;
    QList<Element> perRecord_;
    QList<ReportCalc*> calcs_;
    int recNo_ = 0;
};
