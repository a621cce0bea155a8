/*
 * Implements the in-memory dataset: an open fetches rows through the connection, and install
 * replaces fields, rows, position and state in one pass. Navigation moves current_ and keeps bof_
 * and eof_. Editing writes straight into records_, with saved_ holding the values from before the
 * edit; post and deleteRecord turn edits into pending changes marked by status and changeSeq, and
 * deleted rows wait in deleted_ until cancelUpdates restores them or commitUpdates forgets them.
 * Attached DataSources hear of each change through notify, usually as an about-to signal before
 * the mutation and a done signal after it.
 */
#include "platform/data/kvremotedataset.h"

#include "platform/data/kvdatasource.h"
#include "platform/data/kvremoteconnection.h"
#include "platform/data/protocol/kvsqlparams.h"

#include <QStringList>

#include <algorithm>

namespace {

// Restores the state a calculate-fields pass replaced, also when the handler throws.
class StateGuard {
public:
    // Copies whatever state was current (Browse, Edit or Insert), so the destructor puts back
    // exactly that and not a fixed state.
    StateGuard(DataSetState& state, DataSetState temporary) : state_(state), saved_(state) {
        state_ = temporary;
    }
    ~StateGuard() { state_ = saved_; }

private:
    DataSetState& state_;
    DataSetState saved_;
};

} // namespace

RemoteDataSet::RemoteDataSet(RemoteConnection* connection, QString name)
    : connection_(connection), name_(std::move(name)) {}

// Clears each attached source's back pointer, so no DataSource keeps referring to this dataset
// once it is destroyed.
RemoteDataSet::~RemoteDataSet() {
    for (DataSource* s : sources_)
        s->dataSet_ = nullptr;
}

template <typename F> void RemoteDataSet::notify(F f) {
    // Iterates over a copy, so a handler that attaches or detaches a source while being notified
    // cannot invalidate the loop.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* s : sources)
        f(*s);
}

void RemoteDataSet::emitState() {
    notify([](DataSource& s) { emit s.stateChanged(); });
}

void RemoteDataSet::setSql(const QString& sql) {
    // Closing first discards the old rows, since they belong to the previous query; pending
    // changes are dropped with them.
    close();
    sql_ = sql;
    params_.rebuild(SqlParamNames(sql));
}

Field& RemoteDataSet::addField(const FieldDef& def) {
    // Fields can only be added while closed, because a field's index is its position in every
    // record's packed values.
    if (active())
        throw EDatabase(QStringLiteral("Não é possível criar campos com %1 aberto").arg(name_));
    if (findField(def.name))
        throw EDatabase(QStringLiteral("Campo '%1' duplicado em %2").arg(def.name, name_));
    // Marks the fields as declared, so install keeps them instead of taking the server's, and
    // close no longer clears them.
    persistentFields_ = true;
    fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), def));
    return *fields_.back();
}

void RemoteDataSet::clearFields() {
    close();
    fields_.clear();
    persistentFields_ = false;
}

// Linear, case-insensitive search; the first field whose name matches wins.
Field* RemoteDataSet::findField(const QString& name) const {
    for (const auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& RemoteDataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw EDatabase(QStringLiteral("%1: campo '%2' não encontrado").arg(name_, name));
    return *f;
}

// ---- open, close, refresh ----

void RemoteDataSet::open() {
    // An open dataset is left as it is; refresh is what runs the query again.
    if (active())
        return;
    if (!connection_)
        throw EDatabase(QStringLiteral("%1 não tem conexão").arg(name_));
    // fetch throws before install, so a failed open leaves the dataset closed and its fields
    // untouched.
    install(connection_->fetch(*this));
    finishOpen();
}

void RemoteDataSet::install(OpenResult result) {
    notify([](DataSource& s) { emit s.dataSetAboutToChange(); });
    // Only without declared fields are the fields replaced by the ones the server described.
    if (!persistentFields_) {
        fields_.clear();
        for (FieldDef& def : result.dynamicFields)
            fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), std::move(def)));
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        Field& f = *fields_[i];
        // A field past the end of origins gets an empty origin: no table, no column, not a server
        // key. With 3 fields and 2 origins, the third gets the empty origin.
        const FieldOrigin o = i < result.origins.size() ? result.origins[i] : FieldOrigin();
        f.originTable_ = o.table;
        f.originColumn_ = o.column;
        f.serverKey_ = o.key;
    }
    records_ = std::move(result.rows);
    deleted_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    saved_.clear();
    // The first record becomes current, or -1 when there are none; eof starts true only for an
    // empty result.
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    // Calculated values are filled in before dataSetChanged, so views never show them empty.
    calculateAll();
    notify([](DataSource& s) { emit s.dataSetChanged(); });
    emitState();
}

// Kept apart from install because refresh installs fresh rows without firing afterOpen;
// afterScroll fires only when there is a record to be on.
void RemoteDataSet::finishOpen() {
    if (afterOpen)
        afterOpen(*this);
    if (!records_.empty() && afterScroll)
        afterScroll(*this);
}

void RemoteDataSet::close() {
    closeKeeping(nullptr);
}

// The swap hands the rows to kept, and the following clear then discards whatever kept held
// before.
void RemoteDataSet::closeKeeping(std::vector<Record>* kept) {
    if (!active())
        return;
    notify([](DataSource& s) { emit s.dataSetAboutToChange(); });
    state_ = DataSetState::Inactive;
    if (kept)
        kept->swap(records_);
    records_.clear();
    deleted_.clear();
    saved_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    // The retry data of an unfinished apply belongs to rows that are now gone.
    unfinishedApply_.clear();
    if (!persistentFields_)
        fields_.clear();
    notify([](DataSource& s) { emit s.dataSetChanged(); });
    emitState();
}

void RemoteDataSet::refresh() {
    checkActive();
    checkBrowseMode();
    // checkBrowseMode runs first, so a modified edit in progress is posted, counts as pending, and
    // makes refresh throw; install would otherwise lose the pending rows and deleted_.
    if (pendingChanges() > 0)
        throw EDatabase(
            QStringLiteral("%1 tem alterações não gravadas; grave-as antes de atualizar")
                .arg(name_));
    // The current record's key, to find it again among the fresh rows.
    QStringList keyNames;
    QVariantList keyValues;
    // Fields flagged as key, plus non-calculated fields the server reported as primary-key
    // columns, identify the record among the fresh rows.
    for (const auto& f : fields_)
        if (f->isKey() || (f->serverKey() && !f->calculated())) {
            keyNames << f->fieldName();
            keyValues << f->value();
        }
    const int oldRecNo = recNo();
    OpenResult fresh = connection_->fetch(*this);
    install(std::move(fresh));
    // Stays on the first record when it was empty before. Otherwise it returns to the record by
    // key, and falls back to the old position clamped to the new count: old record 8 among 5 fresh
    // rows gives record 5.
    if (oldRecNo > 0 && !records_.empty()) {
        if (keyNames.isEmpty() || !locate(keyNames.join(u';'), keyValues))
            setRecNo(std::min(oldRecNo, recordCount()));
    }
    if (!records_.empty() && afterScroll)
        afterScroll(*this);
}

// ---- navigation ----

void RemoteDataSet::scrollTo(int row) {
    // Leaving a record finishes its edit first; moving to the row already current fires neither
    // currentChanged nor afterScroll.
    checkBrowseMode();
    if (row == current_)
        return;
    current_ = row;
    notify([row](DataSource& s) { emit s.currentChanged(row); });
    if (afterScroll)
        afterScroll(*this);
}

void RemoteDataSet::first() {
    checkActive();
    // On an empty dataset this asks for row -1, which already equals current_, so nothing is
    // signalled.
    scrollTo(records_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = records_.empty();
}

void RemoteDataSet::last() {
    checkActive();
    scrollTo(int(records_.size()) - 1);
    eof_ = true;
    bof_ = records_.empty();
}

void RemoteDataSet::next() {
    checkActive();
    checkBrowseMode();
    // At the last row, next only sets eof without moving. With 3 records on row 2, eof becomes
    // true and the record stays current.
    if (current_ + 1 < recordCount()) {
        scrollTo(current_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void RemoteDataSet::prior() {
    checkActive();
    checkBrowseMode();
    if (current_ > 0) {
        scrollTo(current_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void RemoteDataSet::moveBy(int distance) {
    // Stops early once eof or bof is reached. moveBy(5) from row 0 of 3 records moves to rows 1
    // and 2, the third next sets eof, and the loop ends with 2 steps unused.
    for (; distance > 0 && !eof_; --distance)
        next();
    for (; distance < 0 && !bof_; ++distance)
        prior();
}

void RemoteDataSet::setRecNo(int recNo) {
    checkActive();
    if (records_.empty())
        return;
    // Clamps to 1..recordCount and converts to a row from 0: setRecNo(0) gives row 0, setRecNo(99)
    // with 5 records gives row 4.
    scrollTo(std::clamp(recNo, 1, recordCount()) - 1);
    bof_ = eof_ = false;
}

bool RemoteDataSet::locate(const QString& fieldNames, const QVariantList& values) {
    checkActive();
    checkBrowseMode();
    // Empty names are skipped and each name is trimmed, so "A; B;" means two fields and needs two
    // values.
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw EDatabase(
            QStringLiteral("locate: %1 campos e %2 valores").arg(names.size()).arg(values.size()));
    std::vector<std::pair<const Field*, QVariant>> wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field& f = fieldByName(names[i].trimmed());
        // Each value goes through the field's coerce before rows are compared by QVariant
        // equality; the first matching row wins.
        wanted.push_back({&f, f.coerce(values[i])});
    }
    for (int row = 0; row < recordCount(); ++row) {
        const bool match = std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
            return records_[size_t(row)].values.at(w.first->index()) == w.second;
        });
        if (match) {
            scrollTo(row);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Out-of-range requests give an invalid QVariant instead of throwing, so views can ask freely.
QVariant RemoteDataSet::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return records_[size_t(row)].values.at(fieldIndex);
}

// ---- editing ----

void RemoteDataSet::checkActive() const {
    if (!active())
        throw EDatabase(QStringLiteral("%1 não está aberto").arg(name_));
}

void RemoteDataSet::checkCanModify() const {
    checkActive();
    if (readOnly_)
        throw EDatabase(QStringLiteral("%1 é somente leitura").arg(name_));
}

// post may throw from beforePost, leaving the dataset in Edit or Insert and stopping the caller.
void RemoteDataSet::checkBrowseMode() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

// checkBrowseMode runs before checkCanModify, so the previous edit is finished even when the
// insert is then refused. The new row is all nulls and gets its changeSeq only when posted.
void RemoteDataSet::beginInsert(int row) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    notify([row](DataSource& s) { emit s.recordAboutToBeInserted(row); });
    Record r;
    r.values = PackedRow::nulls(fieldCount());
    r.status = RecordStatus::Inserted;
    records_.insert(records_.begin() + row, std::move(r));
    current_ = row;
    state_ = DataSetState::Insert;
    modified_ = false;
    bof_ = eof_ = false;
    notify([row](DataSource& s) { emit s.recordInserted(row); });
    emitState();
    notify([row](DataSource& s) { emit s.currentChanged(row); });
    calculate(row);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void RemoteDataSet::append() {
    checkActive();
    checkBrowseMode();
    beginInsert(recordCount());
}

void RemoteDataSet::insert() {
    checkActive();
    checkBrowseMode();
    // Inserts before the current row, or at row 0 when the dataset is empty and current_ is -1.
    beginInsert(std::max(current_, 0));
}

// Editing an empty dataset starts an insert instead; a record already in Edit or Insert is left as
// it is.
void RemoteDataSet::edit() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (records_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    // The snapshot lets cancel restore the row, post tell whether anything changed, and old values
    // be read during the edit.
    saved_ = records_[size_t(current_)].values;
    state_ = DataSetState::Edit;
    modified_ = false;
    emitState();
}

// If beforePost throws, nothing changes and the record stays in Edit or Insert.
void RemoteDataSet::post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw EDatabase(QStringLiteral("%1 não está em edição ou inclusão").arg(name_));
    if (beforePost)
        beforePost(*this);
    Record& r = records_[size_t(current_)];
    if (state_ == DataSetState::Insert) {
        // An inserted row gets its place in the change order on its first post. Later edits of a
        // row still Inserted change neither its status nor its changeSeq.
        r.changeSeq = nextChangeSeq_++;
    } else if (r.values != saved_) {
        // original is taken only on the first change, so it keeps the server's values across later
        // edits, and the row keeps its first changeSeq.
        if (r.status == RecordStatus::Unchanged) {
            r.original = saved_;
            r.status = RecordStatus::Modified;
            r.changeSeq = nextChangeSeq_++;
        } else if (r.status == RecordStatus::Modified && r.values == r.original) {
            r.original.clear(); // edited back to what the server has
            r.status = RecordStatus::Unchanged;
        }
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    saved_.clear();
    const int row = current_;
    notify([row](DataSource& s) { emit s.recordChanged(row); });
    emitState();
    if (afterPost)
        afterPost(*this);
}

// Browse and Inactive return without any signal.
void RemoteDataSet::cancel() {
    if (state_ == DataSetState::Insert) {
        const int row = current_;
        notify([row](DataSource& s) { emit s.recordAboutToBeRemoved(row); });
        records_.erase(records_.begin() + row);
        // Moves to the row that took the removed one's place, or to the new last row, or to -1
        // when the dataset is now empty.
        current_ = std::min(row, recordCount() - 1);
        notify([row](DataSource& s) { emit s.recordRemoved(row); });
    } else if (state_ == DataSetState::Edit) {
        records_[size_t(current_)].values = saved_;
        const int row = current_;
        notify([row](DataSource& s) { emit s.recordChanged(row); });
    } else {
        return;
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    saved_.clear();
    emitState();
}

// Deleting a record still being inserted just cancels the insert.
void RemoteDataSet::deleteRecord() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (records_.empty())
        throw EDatabase(QStringLiteral("%1 está vazio: não há registro para excluir").arg(name_));
    checkCanModify();
    if (beforeDelete)
        beforeDelete(*this);
    // Restoring the snapshot first makes a deleted row carry its values from before the edit.
    if (state_ == DataSetState::Edit)
        records_[size_t(current_)].values = saved_;
    const int row = current_;
    notify([row](DataSource& s) { emit s.recordAboutToBeRemoved(row); });
    Record r = std::move(records_[size_t(row)]);
    records_.erase(records_.begin() + row);
    // An inserted row is never on the server, so it simply vanishes; other rows wait in deleted_
    // with their server values in original.
    if (r.status != RecordStatus::Inserted) {
        if (r.status == RecordStatus::Unchanged)
            r.original = r.values;
        r.status = RecordStatus::Deleted;
        r.changeSeq = nextChangeSeq_++;
        deleted_.push_back(std::move(r));
    }
    current_ = std::min(row, recordCount() - 1);
    state_ = DataSetState::Browse;
    modified_ = false;
    saved_.clear();
    notify([row](DataSource& s) { emit s.recordRemoved(row); });
    emitState();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// ---- cached updates ----

int RemoteDataSet::pendingChanges() const {
    // Counts the rows in records_ not Unchanged, plus every deleted row.
    const auto changed = std::count_if(records_.begin(), records_.end(), [](const Record& r) {
        return r.status != RecordStatus::Unchanged;
    });
    return int(changed + qsizetype(deleted_.size()));
}

// Inserted rows are dropped and Modified rows take back their original values; deleted rows come
// back at the end, not at their old positions. The current row is clamped into the new count.
void RemoteDataSet::cancelUpdates() {
    checkActive();
    unfinishedApply_.clear();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    notify([](DataSource& s) { emit s.dataSetAboutToChange(); });
    std::vector<Record> kept;
    for (Record& r : records_) {
        if (r.status == RecordStatus::Inserted)
            continue;
        if (r.status == RecordStatus::Modified)
            r.values = r.original;
        r.original.clear();
        r.status = RecordStatus::Unchanged;
        kept.push_back(std::move(r));
    }
    for (Record& r : deleted_) {
        r.values = r.original;
        r.original.clear();
        r.status = RecordStatus::Unchanged;
        kept.push_back(std::move(r));
    }
    records_ = std::move(kept);
    deleted_.clear();
    current_ = records_.empty() ? -1 : std::clamp(current_, 0, recordCount() - 1);
    calculateAll();
    notify([](DataSource& s) { emit s.dataSetChanged(); });
}

// Makes every row Unchanged and forgets the deleted ones; it checks neither the state nor what was
// sent.
void RemoteDataSet::commitUpdates() {
    unfinishedApply_.clear();
    for (Record& r : records_) {
        r.original.clear();
        r.status = RecordStatus::Unchanged;
    }
    deleted_.clear();
}

// ---- values of the active record ----

int RemoteDataSet::activeRow() const {
    // During a calculation, field reads and writes go to the row being calculated rather than the
    // current one.
    return state_ == DataSetState::CalcFields ? calcRow_ : current_;
}

QVariant RemoteDataSet::activeValue(int index) const {
    const int row = activeRow();
    if (!active() || row < 0)
        return {};
    return records_[size_t(row)].values.at(index);
}

// The old value is the server's: original for a Modified row, NULL for an Inserted one, the
// snapshot while an unchanged row is edited, and otherwise the value itself.
QVariant RemoteDataSet::activeOldValue(int index) const {
    const int row = activeRow();
    if (!active() || row < 0)
        return {};
    const Record& r = records_[size_t(row)];
    if (r.status == RecordStatus::Modified)
        return r.original.at(index);
    if (r.status == RecordStatus::Inserted)
        return {};
    if (state_ == DataSetState::Edit)
        return saved_.at(index);
    return r.values.at(index);
}

void RemoteDataSet::setActiveValue(const Field& field, const QVariant& value) {
    // The handler may write only calculated fields, and such writes set no modified flag and send
    // no signals.
    if (state_ == DataSetState::CalcFields) {
        if (!field.calculated())
            throw EDatabase(QStringLiteral("O campo %1 não pode ser modificado no cálculo")
                                .arg(field.fieldName()));
        records_[size_t(calcRow_)].values.set(field.index(), value);
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw EDatabase(QStringLiteral("%1 não está em edição ou inclusão").arg(name_));
    if (field.readOnly() || field.calculated())
        throw EDatabase(
            QStringLiteral("O campo %1 não pode ser modificado").arg(field.fieldName()));
    const int row = current_;
    records_[size_t(row)].values.set(field.index(), value);
    modified_ = true;
    // Recalculating runs before the signals, so views that redraw the row see calculated values
    // already matching the change.
    calculate(row);
    // Looks the field up by index to get a non-const pointer for the signal.
    Field* changed = fields_[size_t(field.index())].get();
    notify([changed](DataSource& s) { emit s.fieldChanged(changed); });
    notify([row](DataSource& s) { emit s.recordChanged(row); });
}

// ---- calculated fields ----

bool RemoteDataSet::hasCalculatedFields() const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const auto& f) { return f->calculated(); });
}

void RemoteDataSet::calculate(int row) {
    if (!onCalcFields || !hasCalculatedFields() || row < 0)
        return;
    Record& r = records_[size_t(row)];
    // Calculated values are set to NULL first, so a value the handler no longer sets cannot linger
    // from an earlier pass.
    for (const auto& f : fields_)
        if (f->calculated())
            r.values.set(f->index(), QVariant());
    // The previous calcRow_ is put back after the handler, and the guard restores the state.
    const int savedRow = calcRow_;
    calcRow_ = row;
    StateGuard guard(state_, DataSetState::CalcFields);
    onCalcFields(*this);
    calcRow_ = savedRow;
}

// Runs the handler once for each row, from the first to the last.
void RemoteDataSet::calculateAll() {
    if (!onCalcFields || !hasCalculatedFields())
        return;
    for (int row = 0; row < recordCount(); ++row)
        calculate(row);
}
