#pragma once
// Parameters of a remote dataset's SQL (":name"), created from the SQL text. Each keeps a
// type, which its typed setters change (a parameter declared as a string and set as an
// integer travels as an integer), and a value that may be NULL.
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/data/kvfield.h"

class Param {
public:
    explicit Param(QString name, FieldType type = FieldType::String)
        : name_(std::move(name)), type_(type) {}

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType type) { type_ = type; }

    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }
    QString asString() const { return value_.toString(); }
    qint64 asInteger() const { return value_.toLongLong(); }

    // Keeps the declared type; the value is sent as it is.
    void setValue(const QVariant& value) { value_ = value; }
    void setAsString(const QString& value) { set(FieldType::String, value); }
    void setAsInteger(qint64 value) { set(FieldType::Integer, value); }
    void setAsFloat(double value) { set(FieldType::Float, value); }
    void setAsBoolean(bool value) { set(FieldType::Boolean, value); }
    void setAsDate(const QDate& value) { set(FieldType::Date, value); }
    void setAsDateTime(const QDateTime& value) { set(FieldType::DateTime, value); }
    void setAsBytes(const QByteArray& value) { set(FieldType::Blob, value); }
    void clear() { value_ = QVariant(); }

private:
    void set(FieldType type, const QVariant& value) {
        type_ = type;
        value_ = value;
    }

    QString name_;
    FieldType type_;
    QVariant value_;
};

class Params {
public:
    int count() const { return int(items_.size()); }
    Param& operator[](int i) { return *items_.at(size_t(i)); }
    const Param& operator[](int i) const { return *items_.at(size_t(i)); }
    // Compared without case; nullptr when absent.
    Param* findParam(const QString& name) const;
    // Throws EDatabase when absent.
    Param& paramByName(const QString& name) const;
    Param& add(const QString& name, FieldType type = FieldType::String);
    // Removes every parameter.
    void clear() { items_.clear(); }
    // Keeps the parameters named here (with their values), drops the others and adds the new
    // ones as NULL strings, in this order.
    void rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<Param>> items_;
};
