/*
 * Builds and edits the tree a report is made of. Sections own their bands, sub-sections and groups
 * through unique_ptr and hand out raw pointers; reordering a vector moves only the owners, so
 * those pointers stay valid. Detail bands and sub-detail sections are also recorded in perRecord_,
 * in the order they are added. Group keys and master filters are lambdas that read the section's
 * source only when called, so the source may be set after them.
 */
#include "platform/report/rpband.h"

#include "platform/report/rpdatasource.h"
#include "platform/report/rpreport.h"

#include <algorithm>

// ---- ReportBand ----

ReportBand::ReportBand(ReportSection* section, BandType type, QString name, double height)
    : name(std::move(name)), type(type), height(height), section_(section) {}

ReportBand::~ReportBand() = default;

Report* ReportBand::report() const {
    return section_ ? section_->report() : nullptr;
}

// Names match without regard to case, and the first match in order wins.
ReportControl* ReportBand::findControl(const QString& name) const {
    for (const auto& c : controls_)
        if (c->name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// A control not owned by this band is ignored; an owned one moves to the end of controls_.
void ReportBand::bringToFront(ReportControl* control) {
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [control](const auto& c) { return c.get() == control; });
    if (it == controls_.end())
        return;
    // The owner is moved out before erase, so the control is not destroyed and pointers to it stay
    // valid.
    std::unique_ptr<ReportControl> moved = std::move(*it);
    controls_.erase(it);
    controls_.push_back(std::move(moved));
}

// ---- ReportGroup ----

ReportGroup::ReportGroup(ReportSection* section, QString name, std::function<QVariant()> key)
    : name(std::move(name)), section_(section), key_(std::move(key)) {}

ReportBand* ReportGroup::addHeader(const QString& name, double height) {
    // The header is an ordinary GroupHeader band of the section; calling addHeader twice adds a
    // second band, and the group keeps only the last.
    header_ = section_->addBand(BandType::GroupHeader, name, height);
    return header_;
}

ReportBand* ReportGroup::addFooter(const QString& name, double height) {
    footer_ = section_->addBand(BandType::GroupFooter, name, height);
    return footer_;
}

// ---- ReportSection ----

ReportSection::ReportSection(QString name, ReportSection* parent)
    : name(std::move(name)), parent_(parent) {}

ReportSection::~ReportSection() = default;

// Walks up to the root section and returns it as a Report, or null when the root is not one.
Report* ReportSection::report() const {
    const ReportSection* s = this;
    while (s->parent_)
        s = s->parent_;
    return dynamic_cast<Report*>(const_cast<ReportSection*>(s));
}

ReportBand* ReportSection::addBand(BandType type, const QString& name, double height) {
    bands_.push_back(std::make_unique<ReportBand>(this, type, name, height));
    ReportBand* band = bands_.back().get();
    // Only detail bands join perRecord_; bands of other types keep out of the per-record order.
    if (type == BandType::Detail)
        perRecord_.append(Element{band, nullptr});
    return band;
}

ReportSection* ReportSection::addSubDetail(const QString& name) {
    sections_.push_back(std::make_unique<ReportSection>(name, this));
    ReportSection* section = sections_.back().get();
    perRecord_.append(Element{nullptr, section});
    return section;
}

ReportGroup* ReportSection::addGroup(const QString& name, std::function<QVariant()> key) {
    groups_.push_back(std::make_unique<ReportGroup>(this, name, std::move(key)));
    return groups_.back().get();
}

ReportGroup* ReportSection::addGroup(const QString& name, const QString& keyField) {
    return addGroup(name,
                    [this, keyField] { return source_ ? source_->value(keyField) : QVariant(); });
}

void ReportSection::setMasterKey(const QString& detailField, ReportDataSource* master,
                                 const QString& masterField) {
    setRecordFilter([this, detailField, master, masterField] {
        // With no source or no master the filter never holds, so no record of this section prints.
        return source_ && master && source_->value(detailField) == master->value(masterField);
    });
}

ReportBand* ReportSection::findBand(const QString& name) const {
    for (const auto& b : bands_)
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    // This section's own bands are searched before any sub-section's, and sub-sections depth
    // first, so a name repeated lower down is hidden.
    for (const auto& s : sections_)
        if (ReportBand* b = s->findBand(name))
            return b;
    return nullptr;
}

void ReportSection::moveBandAfter(ReportBand* band, ReportBand* after) {
    const auto owned = [](ReportBand* b) {
        return [b](const std::unique_ptr<ReportBand>& p) { return p.get() == b; };
    };
    auto from = std::find_if(bands_.begin(), bands_.end(), owned(band));
    // Nothing moves when a band is to follow itself, or when either band is not in this section's
    // bands_ (a band of a sub-section included).
    if (band == after || from == bands_.end() ||
        std::find_if(bands_.begin(), bands_.end(), owned(after)) == bands_.end())
        return;
    std::unique_ptr<ReportBand> moved = std::move(*from);
    bands_.erase(from);
    // after is looked up again because erase invalidates iterators. Moving A after C in A B C: the
    // erase leaves B C, C is found at 1, and A goes in at 2, giving B C A.
    auto to = std::find_if(bands_.begin(), bands_.end(), owned(after));
    bands_.insert(to + 1, std::move(moved));
}

QList<ReportSection*> ReportSection::subSections() const {
    QList<ReportSection*> out;
    for (const auto& s : sections_)
        out << s.get();
    return out;
}

QList<ReportBand*> ReportSection::bandsOfType(BandType type) const {
    QList<ReportBand*> out;
    for (const auto& b : bands_)
        if (b->type == type)
            out << b.get();
    return out;
}
