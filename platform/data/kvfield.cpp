/*
 * Turns field values into the text, numbers and dates callers ask for, and back, using the
 * platform's text rules: decimal comma, day-first dates and a day count from 30/12/1899. A Field
 * holds no value of its own. value, oldValue and setValue reach the owning dataset's active record
 * by the field's index. Every setter ends in setValue, which runs coerce first, so the dataset
 * only receives the storage type. Text that does not parse throws EDatabase naming the field.
 * Display text goes through a single process-wide formatter when one is installed.
 */
#include "platform/data/kvfield.h"

#include "platform/data/kvremotedataset.h"
#include "posprinter/util/kvutil_ansi.h"

#include <cmath>

namespace {

// A function-local static, so the one formatter shared by every field exists at first use whatever
// the order of static initialisation.
FieldDisplayFormatter& displayFormatter() {
    static FieldDisplayFormatter formatter;
    return formatter;
}

// Day 0 of the TDateTime count; for example 1900-01-01 is day 2.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Floating-point text as the platform writes it: 15 significant digits, decimal comma.
QString floatText(double v) {
    // For example 1.5e-7 comes out as "1.5e-07" and becomes "1,5E-7", and 1e20 comes out as
    // "1e+20" and becomes "1E20". The first remove drops the sign character whichever it is, and
    // the loop strips leading zeros of the exponent.
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        QString exp = s.mid(e + 1);
        const bool negative = exp.startsWith(u'-');
        exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = s.left(e) + u'E' + (negative ? QStringLiteral("-") : QString()) + exp;
    }
    s.replace(u'.', u',');
    return s;
}

double parseFloat(const QString& text, const QString& fieldName) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw EDatabase(QStringLiteral("'%1' não é um valor numérico válido para o campo %2")
                            .arg(text, fieldName));
    return v;
}

qint64 parseInteger(const QString& text, const QString& fieldName) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EDatabase(QStringLiteral("'%1' não é um valor inteiro válido para o campo %2")
                            .arg(text, fieldName));
    return v;
}

// "dd/MM/yyyy", "dd/MM/yyyy hh:mm[:ss]" or ISO text.
QDateTime parseDateTime(const QString& text, const QString& fieldName) {
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        // Each format is tried as a date-time and then as a bare date; the second attempt is what
        // lets the date-only formats match. The result is rebuilt in UTC so no zone rule shifts
        // the wall-clock reading.
        const QDateTime v = QDateTime::fromString(t, QString::fromLatin1(format));
        if (v.isValid())
            return QDateTime(v.date(), v.time(), Qt::UTC);
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    throw EDatabase(
        QStringLiteral("'%1' não é uma data válida para o campo %2").arg(text, fieldName));
}

// Text is true only for TRUE, T, S or 1, compared after trimming and ignoring case; any other text
// is false. Other types use QVariant's own conversion.
bool boolOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toUpper();
        return t == u"TRUE" || t == u"S" || t == u"1" || t == u"T";
    }
    return v.toBool();
}

QDateTime naive(const QDateTime& v) {
    return QDateTime(v.date(), v.time(), Qt::UTC);
}

} // namespace

void SetFieldDisplayFormatter(FieldDisplayFormatter formatter) {
    displayFormatter() = std::move(formatter);
}

// Whole days from 30/12/1899 plus the fraction of the day, e.g. 1900-01-01 12:00 gives 2 +
// 43200000/86400000 = 2.5. An invalid date-time gives 0.
TDateTime DateTimeToTDateTime(const QDateTime& value) {
    if (!value.isValid())
        return 0;
    return double(kDayZero.daysTo(value.date())) +
           double(value.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime TDateTimeToDateTime(TDateTime value) {
    const double days = std::floor(value);
    // Rounding to the nearest millisecond keeps a floating error from losing one. For 2.5, the
    // floor is 2 and the ms are 43200000, giving 1900-01-01 12:00.
    const qint64 ms = qint64(std::llround((value - days) * double(kMsPerDay)));
    return QDateTime(kDayZero.addDays(qint64(days)), QTime(0, 0), Qt::UTC).addMSecs(ms);
}

Field::Field(RemoteDataSet& dataSet, int index, FieldDef def)
    : dataSet_(dataSet), index_(index), def_(std::move(def)) {
    // A String field declared with no size gets 20 characters, which becomes a control's maxLength
    // through a field link.
    if (def_.type == FieldType::String && def_.size <= 0)
        def_.size = 20;
}

bool Field::updatable(const QString& table) const {
    // The origin column must equal the field's name, so a column renamed by an alias does not
    // count as updatable.
    return !def_.calculated && !def_.readOnly && !originTable_.isEmpty() &&
           originTable_.compare(table, Qt::CaseInsensitive) == 0 &&
           originColumn_.compare(def_.name, Qt::CaseInsensitive) == 0;
}

QVariant Field::value() const {
    return dataSet_.activeValue(index_);
}

QVariant Field::oldValue() const {
    return dataSet_.activeOldValue(index_);
}

void Field::setValue(const QVariant& value) {
    dataSet_.setActiveValue(*this, coerce(value));
}

void Field::setAsString(const QString& text) {
    setValue(coerce(text));
}

void Field::setAsTDateTime(TDateTime value) {
    setValue(TDateTimeToDateTime(value));
}

QVariant Field::coerce(const QVariant& v) const {
    // NULL stays NULL for every type, before any conversion.
    if (v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    switch (def_.type) {
    case FieldType::String:
    case FieldType::Memo:
        return isText ? v : QVariant(textOf(v));
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (isText)
            return QVariant(parseInteger(v.toString(), def_.name));
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(qint64(std::nearbyint(v.toDouble())));
        return QVariant(v.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return QVariant(isText ? parseFloat(v.toString(), def_.name) : v.toDouble());
    case FieldType::Boolean:
        return QVariant(boolOf(v));
    case FieldType::Date:
        if (isText)
            return QVariant(parseDateTime(v.toString(), def_.name).date());
        return QVariant(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    case FieldType::Time:
        if (isText)
            return QVariant(
                parseDateTime(QStringLiteral("30/12/1899 ") + v.toString(), def_.name).time());
        return QVariant(v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
    case FieldType::DateTime:
        if (isText)
            return QVariant(parseDateTime(v.toString(), def_.name));
        if (v.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
        return QVariant(naive(v.toDateTime()));
    case FieldType::Blob:
        // Text for a Blob is stored as its ANSI bytes, which AnsiParaTexto reads back in textOf.
        return QVariant(isText ? TextoParaAnsi(v.toString()) : v.toByteArray());
    }
    // Reached only for a type value outside the enumeration; the value is then kept as given.
    return v;
}

QString Field::textOf(const QVariant& v) const {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(v.toDouble());
    case QMetaType::Bool:
        // Booleans print as True and False, which boolOf reads back as true and false.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // Midnight prints as the date alone.
        if (t.time() == QTime(0, 0))
            return t.date().toString(QStringLiteral("dd/MM/yyyy"));
        return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        // Stored bytes read as text one character per byte, in the ANSI code page.
        return AnsiParaTexto(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::displayTextOf(const QVariant& v) const {
    // The installed formatter replaces textOf entirely; without one, display text and asString
    // agree.
    if (displayFormatter())
        return displayFormatter()(*this, v);
    return textOf(v);
}

int Field::asInteger() const {
    return int(asLargeInt());
}

// NULL reads as 0. A text value is parsed and can throw, and a double is rounded as in coerce.
qint64 Field::asLargeInt() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return parseInteger(v.toString(), def_.name);
    if (v.typeId() == QMetaType::Double)
        return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return parseFloat(v.toString(), def_.name);
    // A date-time reads as its day count, e.g. 1900-01-01 12:00 gives 2.5.
    if (v.typeId() == QMetaType::QDateTime)
        return DateTimeToTDateTime(v.toDateTime());
    return v.toDouble();
}

bool Field::asBoolean() const {
    return boolOf(value());
}

QDate Field::asDate() const {
    return asDateTime().date();
}

// A stored QTime is returned as it is. Anything else goes through asDateTime and so throws when
// the value is not a date.
QTime Field::asTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return asDateTime().time();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    // Each case is rebuilt from its date and time parts, so the result carries the same wall-clock
    // reading in local time. A time alone falls on day zero. Numbers and booleans throw.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return QDateTime(v.toDateTime().date(), v.toDateTime().time());
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(kDayZero, v.toTime());
    case QMetaType::QString: {
        const QDateTime t = parseDateTime(v.toString(), def_.name);
        return QDateTime(t.date(), t.time());
    }
    default:
        throw EDatabase(QStringLiteral("O campo %1 não contém uma data").arg(def_.name));
    }
}

TDateTime Field::asTDateTime() const {
    return DateTimeToTDateTime(asDateTime());
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // A value that is not bytes is written out with textOf and then encoded as ANSI bytes.
    return TextoParaAnsi(textOf(v));
}
