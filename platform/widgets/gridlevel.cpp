/*
 * Maps a level's declared columns to model columns by field name, ignoring case, and turns raw
 * model values into the texts that are shown and exported. setModel and setColumns both rebuild
 * resolved_, so it always holds one entry per declared column. value reads through resolved_ with
 * Qt::EditRole, and displayText, exportText and icon build on value, using the column's items or
 * the shared formatter.
 */
#include "platform/widgets/gridlevel.h"

bool gridValueIsNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

void GridLevel::setModel(QAbstractItemModel* model) {
    model_ = model;
    resolveFields();
}

void GridLevel::setColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    resolveFields();
}

int GridLevel::columnIndex(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int GridLevel::modelColumn(const QString& field) const {
    if (!model_)
        return -1;
    const int count = model_->columnCount();
    for (int c = 0; c < count; ++c) {
        // Models over datasets name their fields under Qt::UserRole and show the display
        // label; other models are matched by their header text.
        QVariant header = model_->headerData(c, Qt::Horizontal, Qt::UserRole);
        // The display text is tried only when the UserRole header is invalid; a valid UserRole
        // name that differs is not retried.
        if (!header.isValid())
            header = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        const QString name = header.toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridLevel::resolveFields() {
    resolved_.clear();
    for (const GridColumn& column : columns_)
        resolved_.append(modelColumn(column.field));
}

QList<int> GridLevel::modelColumns(const QStringList& fields) const {
    QList<int> result;
    for (const QString& field : fields)
        result.append(modelColumn(field));
    return result;
}

int GridLevel::rowCount() const {
    return model_ ? model_->rowCount() : 0;
}

QVariant GridLevel::value(int row, int column) const {
    // An unknown column, an unresolved field or a missing model gives an invalid value, which
    // gridValueIsNull counts as null.
    if (!model_ || column < 0 || column >= resolved_.size() || resolved_[column] < 0)
        return {};
    return model_->data(model_->index(row, resolved_[column]), Qt::EditRole);
}

QVariant GridLevel::fieldValue(int row, const QString& field) const {
    const int declared = columnIndex(field);
    // A declared, resolved field goes through value; any other field is looked up by name in the
    // model on each call.
    if (declared >= 0 && resolved_.value(declared, -1) >= 0)
        return value(row, declared);
    const int column = modelColumn(field);
    if (!model_ || column < 0)
        return {};
    return model_->data(model_->index(row, column), Qt::EditRole);
}

const GridValueItem* GridLevel::itemFor(int column, const QVariant& value) const {
    const QString text = value.toString();
    for (const GridValueItem& item : columns_[column].items) {
        // Values are compared as strings, so an integer 1 matches an item value "1", and the first
        // match wins; column must be a valid declared index.
        if (item.value.toString() == text)
            return &item;
    }
    return nullptr;
}

QString GridLevel::formatValue(const QVariant& value, const QString& format) const {
    if (gridValueIsNull(value))
        return {};
    // The formatter is used only when one is set and holds a function; otherwise the value's plain
    // string is returned.
    if (formatter_ && *formatter_)
        return (*formatter_)(value, format);
    return value.toString();
}

QString GridLevel::displayText(int row, int column) const {
    const QVariant raw = value(row, column);
    if (gridValueIsNull(raw))
        return {};
    if (!columns_[column].items.isEmpty()) {
        const GridValueItem* item = itemFor(column, raw);
        return item ? item->text : QString();
    }
    return formatValue(raw, columns_[column].format);
}

QString GridLevel::exportText(int row, int column) const {
    const QString shown = displayText(row, column);
    // The description is used only when the item's shown text is empty: an item with a picture, no
    // text and the description "Paid" exports "Paid".
    if (!shown.isEmpty() || columns_[column].items.isEmpty())
        return shown;
    const GridValueItem* item = itemFor(column, value(row, column));
    return item ? item->description : QString();
}

QIcon GridLevel::icon(int row, int column) const {
    if (column < 0 || column >= columns_.size() || columns_[column].items.isEmpty())
        return {};
    const GridValueItem* item = itemFor(column, value(row, column));
    return item ? item->icon : QIcon();
}

QString GridLevel::keyOf(int row, const QList<int>& modelColumns) const {
    QString key;
    for (qsizetype i = 0; i < modelColumns.size(); ++i) {
        // The 0x1F separator keeps fields apart, so "1","23" and "12","3" give different keys; a
        // missing column still adds its separator, which keeps later positions aligned.
        if (i > 0)
            key += QChar(0x1F);
        if (model_ && modelColumns[i] >= 0)
            key += model_->data(model_->index(row, modelColumns[i]), Qt::EditRole).toString();
    }
    return key;
}
