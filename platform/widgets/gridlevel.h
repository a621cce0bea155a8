#pragma once
// One level of a grid (the master rows, or the detail rows): its model, its declared columns
// resolved to model columns by field name, and the text each cell shows. The view and the
// exports both read cells through it, so a file holds exactly what the screen shows.
#include "platform/widgets/gridtypes.h"

#include <QAbstractItemModel>
#include <QPointer>

class GridLevel {
public:
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    QList<GridColumn>& columns() { return columns_; }
    int columnIndex(const QString& field) const; // declared column, -1 when not declared

    void setFormatter(const GridFormatter* formatter) { formatter_ = formatter; }

    // Matches the declared fields with the model's header texts again (after a reset).
    void resolveFields();
    int modelColumn(const QString& field) const;

    int rowCount() const;
    QVariant value(int row, int column) const;                // raw value of a declared column
    QVariant fieldValue(int row, const QString& field) const; // raw value of any model field
    QString displayText(int row, int column) const;
    // The text a file gets for the cell: the shown text, or what a picture alone stands for.
    QString exportText(int row, int column) const;
    QIcon icon(int row, int column) const;
    QString formatValue(const QVariant& value, const QString& format) const;

    // Joined text of the given fields; rows with equal keys belong together.
    QString keyOf(int row, const QList<int>& modelColumns) const;
    QList<int> modelColumns(const QStringList& fields) const;

private:
    const GridValueItem* itemFor(int column, const QVariant& value) const;

    QPointer<QAbstractItemModel> model_;
    QList<GridColumn> columns_;
    QList<int> resolved_; // model column of each declared column, -1 when the model lacks it
    const GridFormatter* formatter_ = nullptr;
};

bool gridValueIsNull(const QVariant& value);
