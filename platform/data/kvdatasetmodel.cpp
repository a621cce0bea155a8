/*
 * Adapts a DataSource's dataset to Qt's table model: rows are the dataset's records, and columns
 * map through columns_ to field indexes. setDataSource and setColumns reset the model and rebuild
 * that map. connectSource turns the source's signals into Qt's begin/end notifications, so a
 * dataset swap or a record insert, removal or change reaches views in the order Qt requires.
 * setData edits by moving the dataset to the record, editing, setting the field and posting.
 */
#include "platform/data/kvdatasetmodel.h"

#include <QtDebug>

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetTableModel::DataSetTableModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent) {
    setDataSource(source);
}

RemoteDataSet* DataSetTableModel::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

void DataSetTableModel::setDataSource(DataSource* source) {
    beginResetModel();
    // Every connection from the old source is dropped first; otherwise the previous source would
    // still reset and notify this model.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    connectSource();
    rebuildColumns();
    endResetModel();
}

void DataSetTableModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    wanted_ = fieldNames;
    rebuildColumns();
    endResetModel();
}

void DataSetTableModel::rebuildColumns() {
    columns_.clear();
    RemoteDataSet* ds = dataSet();
    if (!ds)
        return;
    if (wanted_.isEmpty()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            columns_ << i;
        return;
    }
    // Columns follow the order of wanted_, and names the dataset lacks are skipped: with fields a
    // (0) and b (1), wanted [b, x, a] gives columns [1, 0].
    for (const QString& name : wanted_)
        if (Field* f = ds->findField(name))
            columns_ << f->index();
}

void DataSetTableModel::connectSource() {
    if (!source_)
        return;
    // A dataset swap arrives as a pair: the reset begins before the source changes dataset and
    // ends only after columns are rebuilt for the new one.
    connect(source_, &DataSource::dataSetAboutToChange, this, [this] { beginResetModel(); });
    connect(source_, &DataSource::dataSetChanged, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    connect(source_, &DataSource::recordAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(source_, &DataSource::recordInserted, this, [this] { endInsertRows(); });
    connect(source_, &DataSource::recordAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(source_, &DataSource::recordRemoved, this, [this] { endRemoveRows(); });
    // The whole row is marked across every shown column; with no columns there is no valid index
    // to report.
    connect(source_, &DataSource::recordChanged, this, [this](int row) {
        if (!columns_.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
}

Field* DataSetTableModel::fieldAt(int column) const {
    RemoteDataSet* ds = dataSet();
    // column counts shown columns, not fields: it is translated through columns_ before the
    // dataset is asked.
    if (!ds || column < 0 || column >= columns_.size())
        return nullptr;
    return &ds->field(columns_[column]);
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
    RemoteDataSet* ds = dataSet();
    // The table is flat: a valid parent has no rows, and no dataset means no rows.
    return parent.isValid() || !ds ? 0 : ds->recordCount();
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    Field* f = fieldAt(index.column());
    if (!f)
        return {};
    const QVariant v = dataSet()->valueAt(index.row(), f->index());
    switch (role) {
    case Qt::DisplayRole:
        return f->displayTextOf(v);
    case Qt::EditRole:
        return v;
    // Only a field with an alignment set answers, combined with vertical centring.
    case Qt::TextAlignmentRole:
        if (f->alignment())
            return QVariant::fromValue(f->alignment() | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    Field* f = fieldAt(section);
    if (!f)
        return {};
    // Qt::UserRole names the field, so grids find their columns whatever the label says.
    return role == Qt::UserRole ? QVariant(f->fieldName()) : QVariant(f->displayLabel());
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    // Editing needs the model switch plus a field and a dataset that accept writes; calculated
    // fields never do.
    if (editable_ && f && !f->readOnly() && !f->calculated() && !dataSet()->readOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* f = fieldAt(index.column());
    // Going through flags keeps setData refusing exactly what flags did not offer as editable.
    if (role != Qt::EditRole || !f || !(flags(index) & Qt::ItemIsEditable))
        return false;
    RemoteDataSet* ds = dataSet();
    try {
        // Model rows start at 0 and record numbers at 1: row 0 is record 1.
        ds->setRecNo(index.row() + 1);
        ds->edit();
        f->setValue(value);
        ds->post();
        return true;
    } catch (...) {
        // A refused edit is dropped; the handler (or the log) gets the reason.
        const std::exception_ptr error = std::current_exception();
        // The error is captured before cancel runs, and cancel has its own catch, so a failing
        // cancel neither replaces the reason passed on nor stops setData returning false.
        try {
            ds->cancel();
        } catch (...) {
        }
        if (errorHandler_)
            errorHandler_(error);
        else
            qWarning() << "edição recusada em" << ds->name();
        return false;
    }
}
