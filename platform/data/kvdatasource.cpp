/*
 * Ties a DataSource to a dataset by keeping itself in that dataset's sources_ list, moving between
 * lists when the dataset changes and leaving the list when destroyed.
 */
#include "platform/data/kvdatasource.h"

#include <algorithm>

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(RemoteDataSet* dataSet, QObject* parent) : QObject(parent) {
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    // No signals from a half-destroyed object: only leave the dataset's list.
    if (dataSet_) {
        auto& list = dataSet_->sources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void DataSource::setDataSet(RemoteDataSet* dataSet) {
    if (dataSet == dataSet_)
        return;
    // Listeners hear of the change before the lists move, while the old dataset is still
    // reachable.
    emit dataSetAboutToChange();
    if (dataSet_) {
        auto& list = dataSet_->sources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    emit dataSetChanged();
    emit stateChanged();
}

DataSetState DataSource::state() const {
    return dataSet_ ? dataSet_->state() : DataSetState::Inactive;
}
