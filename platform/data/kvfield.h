#pragma once
// Fields of a remote dataset: the persistent definition the program declares (name, type,
// size, flags, label, display format) plus what the server tells at open (origin table and
// column, primary key), and typed access to the value of the dataset's active record.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

#include "posprinter/util/kvdatetime.h"
#include "posprinter/util/kvexception.h"

class RemoteDataSet;

// A misuse of a dataset or field (wrong state, unknown field, invalid conversion).
class EDatabase : public Exception {
public:
    using Exception::Exception;
};

enum class FieldType {
    String,
    Integer,
    LargeInt,
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Memo, // text BLOB
    Blob, // binary BLOB
};

// Values are held as: QString (String, Memo), qint64 (Integer, LargeInt), double (Float,
// Currency), bool, QDate, QTime, QDateTime (DateTime; wall-clock time with no zone, so every
// stored value survives, daylight-saving gaps included) and QByteArray (Blob). NULL is an
// invalid QVariant.
struct FieldDef {
    QString name = {};
    FieldType type = FieldType::String;
    int size = 0; // characters of a String field; 0 gives the platform default of 20
    bool required = false;
    bool readOnly = false;
    bool key = false;           // part of the update key of applied changes
    bool calculated = false;    // filled by the dataset's calculate-fields handler
    QString displayLabel = {};  // empty: the name
    QString displayFormat = {}; // for the display formatter, e.g. "#,##0.00"
    Qt::Alignment alignment = {};
};

class Field {
public:
    Field(RemoteDataSet& dataSet, int index, FieldDef def);

    const QString& fieldName() const { return def_.name; }
    FieldType dataType() const { return def_.type; }
    int size() const { return def_.size; }
    bool required() const { return def_.required; }
    void setRequired(bool on) { def_.required = on; }
    bool readOnly() const { return def_.readOnly; }
    void setReadOnly(bool on) { def_.readOnly = on; }
    bool isKey() const { return def_.key; }
    void setKey(bool on) { def_.key = on; }
    bool calculated() const { return def_.calculated; }
    QString displayLabel() const {
        return def_.displayLabel.isEmpty() ? def_.name : def_.displayLabel;
    }
    void setDisplayLabel(const QString& label) { def_.displayLabel = label; }
    const QString& displayFormat() const { return def_.displayFormat; }
    void setDisplayFormat(const QString& format) { def_.displayFormat = format; }
    Qt::Alignment alignment() const { return def_.alignment; }
    void setAlignment(Qt::Alignment a) { def_.alignment = a; }
    int index() const { return index_; }
    RemoteDataSet& dataSet() const { return dataSet_; }

    // As the server described the column at the last open (empty for expressions).
    const QString& originTable() const { return originTable_; }
    const QString& originColumn() const { return originColumn_; }
    bool serverKey() const { return serverKey_; }
    // Written back by applied changes: a plain column of `table`, not read-only, not
    // calculated, not renamed by an alias.
    bool updatable(const QString& table) const;

    // The value in the active record.
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const { return textOf(value()); }
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;  // invalid for NULL
    TDateTime asTDateTime() const; // day count; 0 for NULL
    QByteArray asBytes() const;
    // The value before the record's pending changes (as the server has it).
    QVariant oldValue() const;

    void setValue(const QVariant& value);
    void setAsString(const QString& text);
    void setAsInteger(qint64 value) { setValue(QVariant(value)); }
    void setAsFloat(double value) { setValue(QVariant(value)); }
    void setAsBoolean(bool value) { setValue(QVariant(value)); }
    void setAsDate(const QDate& value) { setValue(QVariant(value)); }
    void setAsDateTime(const QDateTime& value) { setValue(QVariant(value)); }
    void setAsTDateTime(TDateTime value);
    void setAsBytes(const QByteArray& value) { setValue(QVariant(value)); }
    void clear() { setValue(QVariant()); }

    // The value as the user sees it: through the display formatter when one is installed,
    // otherwise asString.
    QString displayText() const { return displayTextOf(value()); }
    QString displayTextOf(const QVariant& value) const;
    // Text of any value of this field with the platform's conversions (see asString).
    QString textOf(const QVariant& value) const;
    // The value converted to this field's storage type; throws EDatabase when it cannot be.
    QVariant coerce(const QVariant& value) const;

private:
    friend class RemoteDataSet;
    RemoteDataSet& dataSet_;
    int index_;
    FieldDef def_;
    QString originTable_;
    QString originColumn_;
    bool serverKey_ = false;
};

// How display formats are applied (the application installs the Brazilian formatter);
// without one, displayText is asString.
using FieldDisplayFormatter = std::function<QString(const Field& field, const QVariant& value)>;
void SetFieldDisplayFormatter(FieldDisplayFormatter formatter);

// Conversions between the day count of the printing and NF-e libraries and QDateTime.
TDateTime DateTimeToTDateTime(const QDateTime& value);
QDateTime TDateTimeToDateTime(TDateTime value);
