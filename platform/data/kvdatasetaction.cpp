/*
 * Keeps a control's "enabled" property in step with whether its action can run on the data
 * source's dataset. The constructor and each of the source's signals call updateControl, which
 * asks the static available rule. execute asks that rule again after beforeAction, because the
 * hook may have changed the dataset.
 */
#include "platform/data/kvdatasetaction.h"

DataSetActionLink::DataSetActionLink(DataSetAction action, QObject* control, QObject* parent)
    : QObject(parent), action_(action), control_(control) {
    // No source is set yet, so available() is false and the control starts disabled.
    updateControl();
}

void DataSetActionLink::setDataSource(DataSource* source) {
    // The old source's connections go first, so a source that was replaced no longer updates the
    // control.
    for (const QMetaObject::Connection& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source) {
        // The connections use this link as their context, so they end when the link is destroyed.
        auto update = [this] { updateControl(); };
        // State changes, and the rows coming and going (a delete needs one).
        connections_ = {connect(source, &DataSource::stateChanged, this, update),
                        connect(source, &DataSource::dataSetChanged, this, update),
                        connect(source, &DataSource::recordInserted, this, update),
                        connect(source, &DataSource::recordRemoved, this, update)};
    }
    updateControl();
}

// With a dataset in Edit, Append and Delete are false while Post and Cancel are true. A closed
// dataset is in none of these states, so every action is false.
bool DataSetActionLink::available(DataSetAction action, const RemoteDataSet* dataSet) {
    if (!dataSet)
        return false;
    const DataSetState state = dataSet->state();
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    switch (action) {
    case DataSetAction::Append:
        return state == DataSetState::Browse && !dataSet->readOnly();
    case DataSetAction::Delete:
        return state == DataSetState::Browse && !dataSet->readOnly() && !dataSet->isEmpty();
    case DataSetAction::Post:
    case DataSetAction::Cancel:
        return editing;
    }
    // Reached only for a value outside the four listed actions.
    return false;
}

bool DataSetActionLink::available() const {
    return available(action_, source_ ? source_->dataSet() : nullptr);
}

void DataSetActionLink::execute() {
    if (!available())
        return;
    if (beforeAction)
        beforeAction();
    // The hook may have changed the dataset (or asked a question while it changed).
    if (!available())
        return;
    // The second availability check ensures that source_ and its dataset are not null here.
    RemoteDataSet& ds = *source_->dataSet();
    switch (action_) {
    case DataSetAction::Append:
        ds.append();
        break;
    case DataSetAction::Post:
        ds.post();
        break;
    case DataSetAction::Cancel:
        ds.cancel();
        break;
    case DataSetAction::Delete:
        ds.deleteRecord();
        break;
    }
    if (afterAction)
        afterAction();
}

void DataSetActionLink::updateControl() {
    // control_ becomes null once the control is destroyed, and then nothing is set.
    if (control_)
        control_->setProperty("enabled", available());
}
