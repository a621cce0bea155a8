#pragma once
// What the report engine needs of a dataset: a cursor over records and field values by name.
// The application binds its remote datasets through a small adapter; the engine never depends
// on them. Field names are compared without regard to case.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // Moves to the first record (eof() is then true for an empty source).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current record's value of a field; an invalid QVariant past the end or for a field
    // the source does not have.
    virtual QVariant value(const QString& field) const = 0;
};

// Records held in memory: for tests and for small lists built in code.
class MemoryDataSource : public ReportDataSource {
public:
    explicit MemoryDataSource(QStringList fields = {});

    void setFields(const QStringList& fields) { fields_ = fields; }
    // Appends a record whose values follow the field order.
    void append(const QVariantList& values);
    qsizetype recordCount() const { return records_.size(); }
    void clear() { records_.clear(); }

    void first() override { pos_ = 0; }
    void next() override;
    bool eof() const override { return pos_ >= records_.size(); }
    QVariant value(const QString& field) const override;

private:
    QStringList fields_;
    QList<QVariantList> records_;
    qsizetype pos_ = 0;
};
