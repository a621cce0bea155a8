#pragma once
// A dataset as a Qt table model: one row per record, one column per field (or per field
// chosen with setColumns), headers from the display labels, text through the fields' display
// text. Editing a cell (when enabled) edits and posts that record, so the dataset's post
// handlers run as they do for any other edit.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <functional>

#include "platform/data/kvdatasource.h"

class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetTableModel(QObject* parent = nullptr);
    explicit DataSetTableModel(DataSource* source, QObject* parent = nullptr);

    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source);
    // The fields shown, in this order; empty shows every field.
    void setColumns(const QStringList& fieldNames);
    // Cells of fields that are not read-only or calculated become editable.
    void setEditable(bool editable) { editable_ = editable; }
    // Receives what an edit through the model threw (the model never lets it reach Qt).
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) {
        errorHandler_ = std::move(handler);
    }

    // The field shown in a column, or nullptr.
    Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    RemoteDataSet* dataSet() const;
    void connectSource();
    void rebuildColumns();

    QPointer<DataSource> source_;
    QStringList wanted_;
    QList<int> columns_; // field index of each column
    bool editable_ = false;
    std::function<void(std::exception_ptr)> errorHandler_;
};
