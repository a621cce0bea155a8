#pragma once
// The link between a dataset and the views and controls that show it: it relays the
// dataset's state changes, moves and record changes as Qt signals. Several data sources may
// watch one dataset; the dataset and the data source may be destroyed in any order.
#include <QObject>

#include "platform/data/kvremotedataset.h"

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(RemoteDataSet* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    RemoteDataSet* dataSet() const { return dataSet_; }
    void setDataSet(RemoteDataSet* dataSet);
    // Inactive when no dataset is linked.
    DataSetState state() const;

signals:
    // Edit, insert, post, cancel, open, close.
    void stateChanged();
    // Every row may have changed: open, close, refresh, cancelled updates.
    void dataSetAboutToChange();
    void dataSetChanged();
    void recordAboutToBeInserted(int row);
    void recordInserted(int row);
    void recordAboutToBeRemoved(int row);
    void recordRemoved(int row);
    // Values of one row changed (a field set, a post, a cancel).
    void recordChanged(int row);
    // A field of the active record was set.
    void fieldChanged(Field* field);
    // The active record moved.
    void currentChanged(int row);

private:
    friend class RemoteDataSet;
    RemoteDataSet* dataSet_ = nullptr;
};
