/*
 * Keeps records in memory behind a cursor index; value() finds the field's position by
 * case-insensitive name and reads it from the current record.
 */
#include "platform/report/rpdatasource.h"

MemoryDataSource::MemoryDataSource(QStringList fields) : fields_(std::move(fields)) {}

void MemoryDataSource::append(const QVariantList& values) {
    records_.append(values);
}

void MemoryDataSource::next() {
    if (pos_ < records_.size())
        ++pos_;
}

QVariant MemoryDataSource::value(const QString& field) const {
    if (eof())
        return {};
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < records_[pos_].size() ? records_[pos_][i] : QVariant();
    return {};
}
