/*
 * Keeps a control's property and a field of the data source's active record in step through Qt's
 * meta-object system. Each link enters a process-wide list when built and leaves it when
 * destroyed, which is how the static lookups find links. Data-source signals call refresh, which
 * writes the field into the control. The control's notify signal calls controlChanged, which
 * writes the field back. showing_ and writing_ stop each direction from echoing into the other,
 * and invalid_ holds a conversion error until editingFinished reports it.
 */
#include "platform/data/kvfieldlink.h"

#include <QMetaMethod>

#include <algorithm>
#include <vector>

namespace {

// Every link alive, so a field can find its control (links live on one thread).
std::vector<FieldLink*>& registry() {
    static std::vector<FieldLink*> links;
    return links;
}

// Sets a flag for the length of a scope.
class Flag {
public:
    // The earlier value is restored rather than false, so nested scopes on the same flag leave it
    // set until the outermost one ends.
    explicit Flag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~Flag() { flag_ = saved_; }

private:
    bool& flag_;
    bool saved_;
};

QMetaProperty findProperty(const QObject* control, const QByteArray& name) {
    const QMetaObject* meta = control->metaObject();
    // With no name given, the class's user property is used.
    if (name.isEmpty())
        return meta->userProperty();
    const int index = meta->indexOfProperty(name.constData());
    return index < 0 ? QMetaProperty() : meta->property(index);
}

QMetaMethod slotOf(const char* signature) {
    const QMetaObject& meta = FieldLink::staticMetaObject;
    // The slot is looked up by signature because connecting to a QMetaMethod signal needs a
    // QMetaMethod slot as well.
    return meta.method(meta.indexOfSlot(signature));
}

} // namespace

FieldLink::FieldLink(DataSource* source, const QString& fieldName, QObject* control,
                     const QByteArray& property, QObject* parent)
    : QObject(parent), source_(source), fieldName_(fieldName), control_(control) {
    if (!control)
        throw EDatabase(QStringLiteral("Ligação do campo %1 sem controle").arg(fieldName));
    property_ = findProperty(control, property);
    if (!property_.isValid() || !property_.isWritable()) {
        throw EDatabase(QStringLiteral("%1 não tem a propriedade '%2' para o campo %3")
                            .arg(control->objectName(),
                                 QString::fromLatin1(property.isEmpty() ? "user" : property),
                                 fieldName));
    }
    if (property_.hasNotifySignal())
        connect(control, property_.notifySignal(), this, slotOf("controlChanged()"));
    const int finished = control->metaObject()->indexOfSignal("editingFinished()");
    // Only controls that declare editingFinished() get the deferred report of half-typed text.
    if (finished >= 0)
        connect(control, control->metaObject()->method(finished), this,
                slotOf("editingFinished()"));
    if (source) {
        auto show = [this] { refresh(); };
        connect(source, &DataSource::stateChanged, this, show);
        connect(source, &DataSource::dataSetChanged, this, show);
        connect(source, &DataSource::recordInserted, this, show);
        connect(source, &DataSource::recordRemoved, this, show);
        connect(source, &DataSource::recordChanged, this, show);
        connect(source, &DataSource::currentChanged, this, show);
    }
    // Registered before the first refresh, so the control shows the field as soon as the link
    // exists.
    registry().push_back(this);
    refresh();
}

FieldLink::~FieldLink() {
    auto& links = registry();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

Field* FieldLink::field() const {
    RemoteDataSet* ds = source_ ? source_->dataSet() : nullptr;
    return ds ? ds->findField(fieldName_) : nullptr;
}

void FieldLink::setCheckValues(const QVariant& checked, const QVariant& unchecked) {
    checked_ = checked;
    unchecked_ = unchecked;
    refresh();
}

void FieldLink::refresh() {
    // The field is being written from this control, which already shows the value.
    if (writing_ || !control_)
        return;
    const Flag showing(showing_);
    const Field* f = field();
    if (f && f->dataType() == FieldType::String && f->size() > 0 &&
        control_->metaObject()->indexOfProperty("maxLength") >= 0)
        control_->setProperty("maxLength", f->size());
    // The showing_ flag makes the notify signal raised by this write return early in
    // controlChanged.
    property_.write(control_, controlValue(f));
    // The control now shows the field's value, so any pending conversion error no longer applies.
    invalid_ = nullptr;
}

QVariant FieldLink::controlValue(const Field* f) const {
    const QMetaType type = property_.metaType();
    // With no field, the property type's default value is shown: empty text, unticked, zero.
    if (!f)
        return QVariant(type);
    if (type.id() == QMetaType::Bool) {
        if (!checked_.isValid())
            return f->asBoolean();
        // With check values "S"/"N", a value of "S" ticks the control, while "N", NULL or any
        // other value leaves it unticked.
        return !f->isNull() && f->value() == f->coerce(checked_);
    }
    if (type.id() == QMetaType::QString)
        return displayText_ ? f->displayText() : f->asString();
    QVariant value = f->value();
    if (value.isNull() || !value.convert(type))
        return QVariant(type);
    return value;
}

QVariant FieldLink::fieldValue(const QVariant& shown) const {
    if (property_.metaType().id() == QMetaType::Bool && checked_.isValid())
        return shown.toBool() ? checked_ : unchecked_;
    // Empty text becomes NULL instead of an empty string or a failed number conversion.
    if (shown.typeId() == QMetaType::QString && shown.toString().isEmpty())
        return {};
    return shown;
}

bool FieldLink::writable(const Field* f) const {
    if (!f || readOnly_ || f->readOnly() || f->calculated())
        return false;
    const RemoteDataSet& ds = f->dataSet();
    const DataSetState state = ds.state();
    // States other than Browse, Edit and Insert, a closed dataset among them, refuse the change.
    return !ds.readOnly() && (state == DataSetState::Browse || state == DataSetState::Edit ||
                              state == DataSetState::Insert);
}

void FieldLink::controlChanged() {
    if (showing_ || writing_ || !control_)
        return;
    Field* f = field();
    if (!writable(f)) {
        refresh();
        return;
    }
    const QVariant shown = property_.read(control_);
    RemoteDataSet& ds = f->dataSet();
    try {
        // Set before edit(), so the refreshes that the state and record signals trigger are
        // skipped while this control already shows the new value.
        const Flag writing(writing_);
        if (ds.state() == DataSetState::Browse)
            ds.edit();
        QVariant value;
        try {
            value = f->coerce(fieldValue(shown));
        } catch (const EDatabase&) {
            // Half-typed text: the field keeps its value until the text converts.
            invalid_ = std::current_exception();
            // Returning here runs the Flag's destructor, so writing_ is restored.
            return;
        }
        invalid_ = nullptr;
        f->setValue(value);
    } catch (...) {
        // By this point the Flag is gone, so refresh is not blocked; the control shows the field
        // again before the handler hears of the error.
        const std::exception_ptr error = std::current_exception();
        refresh();
        report(error);
    }
}

void FieldLink::editingFinished() {
    if (!invalid_)
        return;
    // Copied first because refresh clears invalid_.
    const std::exception_ptr error = invalid_;
    refresh();
    report(error);
}

void FieldLink::report(std::exception_ptr error) {
    if (errorHandler_)
        errorHandler_(error);
}

FieldLink* FieldLink::linkOf(const QObject* control) {
    // Links whose control has been destroyed hold a null pointer and so never match a live
    // control.
    for (FieldLink* link : registry())
        if (link->control_ == control)
            return link;
    return nullptr;
}

FieldLink* FieldLink::linkOf(const Field& field) {
    // The control that edits the field, rather than one that only shows it.
    FieldLink* shows = nullptr;
    for (FieldLink* link : registry()) {
        // field() resolves through the data source's present dataset, so a link counts only while
        // its source shows that same field object.
        if (link->field() != &field || !link->control_)
            continue;
        if (!link->readOnly_)
            return link;
        if (!shows)
            shows = link;
    }
    return shows;
}

bool FieldLink::focusControlOf(const Field& field) {
    FieldLink* link = linkOf(field);
    // invokeMethod fails, and false is returned, when the control has no invokable setFocus.
    return link && QMetaObject::invokeMethod(link->control_, "setFocus");
}
