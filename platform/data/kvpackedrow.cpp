/*
 * Packs a record's values into one QByteArray as a run of one-byte tags, each followed by its
 * payload. Numbers are 7-bit variable-length integers, zigzagged when signed, and doubles take
 * eight raw bytes. Text, bytes and QDataStream forms are blocks with a length in front. No index
 * is kept, so offsetOf() walks from the start with sizeAt() to reach value i, and at(), set() and
 * count() all walk the row. Builder writes values into a shared scratch buffer in whatever order
 * they come, noting each one's offset and size, and finish() copies them out in field order.
 */
#include "platform/data/kvpackedrow.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>

#include <cstring>

namespace {

enum Tag : char {
    kNull,
    kLatin1,   // length, one byte a character
    kUtf16,    // length in characters, two bytes each
    kLongLong, // zigzag number
    kInt,      // zigzag number
    kDouble,   // eight bytes
    kFalse,
    kTrue,
    kDate,        // zigzag Julian day
    kTime,        // milliseconds since midnight
    kDateTimeUtc, // zigzag milliseconds since 1970 (UTC)
    kBytes,       // length, bytes
    kOther,       // length, the variant through QDataStream
};

// The Julian day of 1970-01-01, used by addDateTime() to count days since the epoch.
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kUnixEpochJulianDay = 2440588;

// Seven bits go in each byte, low bits first, with the high bit set on every byte but the last;
// e.g. 300 becomes 0xAC 0x02. Ten bytes hold any 64-bit value.
void appendNumber(QByteArray& out, quint64 v) {
    char buf[10];
    int n = 0;
    while (v >= 0x80) {
        buf[n++] = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    buf[n++] = char(v);
    out.append(buf, n);
}

void appendSigned(QByteArray& out, qint64 v) {
    // Zigzag maps small numbers of either sign to small unsigned ones (0→0, -1→1, 1→2, -2→3), so
    // any value from -64 to 63 takes one byte.
    appendNumber(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

// Reads a number at `at`, moving past it.
quint64 readNumber(const char* p, qsizetype& at) {
    // Reverses appendNumber: each byte's low seven bits go in at the next shift, until a byte
    // without the high bit ends the number.
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(p[at++]);
        v |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            return v;
        shift += 7;
    }
}

qint64 readSigned(const char* p, qsizetype& at) {
    const quint64 v = readNumber(p, at);
    // The low bit gives the sign; e.g. 3 gives 1 ^ -1 = -2.
    return qint64(v >> 1) ^ -qint64(v & 1);
}

void appendLatin1OrUtf16(QByteArray& out, const QString& text) {
    const QChar* c = text.constData();
    const qsizetype n = text.size();
    bool latin1 = true;
    // Text is Latin-1 only when every UTF-16 unit is below 0x100; one wider unit makes the whole
    // string two bytes a unit. The length always counts units, so sizeAt() doubles it for kUtf16.
    for (qsizetype i = 0; i < n && latin1; ++i)
        latin1 = c[i].unicode() < 0x100;
    out.append(latin1 ? kLatin1 : kUtf16);
    appendNumber(out, quint64(n));
    if (latin1) {
        const qsizetype at = out.size();
        out.resize(at + n);
        char* d = out.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            d[i] = char(c[i].unicode());
    } else {
        out.append(reinterpret_cast<const char*>(c), n * 2);
    }
}

void appendBlock(QByteArray& out, Tag tag, const char* data, qsizetype n) {
    out.append(tag);
    appendNumber(out, quint64(n));
    out.append(data, n);
}

// Types with no tag of their own go through QDataStream. The streamed length goes in front so
// sizeAt() can skip the value without reading it.
void appendOther(QByteArray& out, const QVariant& value) {
    QByteArray streamed;
    QDataStream stream(&streamed, QIODevice::WriteOnly);
    stream << value;
    appendBlock(out, kOther, streamed.constData(), streamed.size());
}

void appendValue(QByteArray& out, const QVariant& v) {
    // An invalid variant packs as the single NULL tag byte.
    if (!v.isValid()) {
        out.append(kNull);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        appendLatin1OrUtf16(out, v.toString());
        return;
    case QMetaType::LongLong:
        out.append(kLongLong);
        appendSigned(out, v.toLongLong());
        return;
    case QMetaType::Int:
        out.append(kInt);
        appendSigned(out, v.toInt());
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        out.append(kDouble);
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    case QMetaType::Bool:
        out.append(v.toBool() ? kTrue : kFalse);
        return;
    case QMetaType::QDate:
        if (v.toDate().isValid()) {
            out.append(kDate);
            appendSigned(out, v.toDate().toJulianDay());
            return;
        }
        break;
    case QMetaType::QTime:
        if (v.toTime().isValid()) {
            out.append(kTime);
            appendNumber(out, quint64(v.toTime().msecsSinceStartOfDay()));
            return;
        }
        break;
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // Only valid UTC date-times use the compact tag; any other falls through to the
        // QDataStream form.
        if (t.isValid() && t.timeSpec() == Qt::UTC) {
            out.append(kDateTimeUtc);
            appendSigned(out, t.toMSecsSinceEpoch());
            return;
        }
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        appendBlock(out, kBytes, b.constData(), b.size());
        return;
    }
    default:
        break;
    }
    appendOther(out, v);
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

qint64 julianDay(int year, int month, int day) {
    return QDate(year, month, day).toJulianDay();
}

} // namespace

// ---- the row ----

PackedRow::PackedRow(const QVariantList& values) {
    for (const QVariant& v : values)
        appendValue(bytes_, v);
}

PackedRow PackedRow::nulls(int count) {
    PackedRow row;
    // A NULL is one tag byte, so `count` bytes make `count` values.
    row.bytes_.fill(kNull, count);
    return row;
}

// Size of the value at `at`, tag included; e.g. a kUtf16 value of 3 units with a one-byte length
// is 1 + 1 + 6 = 8.
qsizetype PackedRow::sizeAt(qsizetype at) const {
    const char* p = bytes_.constData();
    qsizetype next = at + 1;
    switch (Tag(p[at])) {
    case kNull:
    case kFalse:
    case kTrue:
        break;
    case kLatin1:
    case kBytes:
    case kOther: {
        const auto n = qsizetype(readNumber(p, next));
        next += n;
        break;
    }
    case kUtf16: {
        const auto n = qsizetype(readNumber(p, next));
        next += n * 2;
        break;
    }
    case kDouble:
        next += 8;
        break;
    case kLongLong:
    case kInt:
    case kDate:
    case kTime:
    case kDateTimeUtc:
        readNumber(p, next);
        break;
    }
    return next - at;
}

// Returns -1 when the row holds i or fewer values.
qsizetype PackedRow::offsetOf(int i) const {
    qsizetype at = 0;
    for (int k = 0; k < i; ++k) {
        if (at >= bytes_.size())
            return -1;
        at += sizeAt(at);
    }
    return at < bytes_.size() ? at : -1;
}

int PackedRow::count() const {
    int n = 0;
    for (qsizetype at = 0; at < bytes_.size(); at += sizeAt(at))
        ++n;
    return n;
}

QVariant PackedRow::at(int i) const {
    qsizetype at = offsetOf(i);
    if (at < 0)
        return {};
    const char* p = bytes_.constData();
    const Tag tag = Tag(p[at++]);
    switch (tag) {
    case kNull:
        return {};
    case kLatin1: {
        const auto n = qsizetype(readNumber(p, at));
        return QString::fromLatin1(p + at, n);
    }
    case kUtf16: {
        const auto n = qsizetype(readNumber(p, at));
        QString text(n, Qt::Uninitialized);
        // The units are copied back in the same host byte order appendLatin1OrUtf16 wrote them.
        std::memcpy(text.data(), p + at, size_t(n) * 2);
        return text;
    }
    case kLongLong:
        return QVariant(readSigned(p, at));
    case kInt:
        return QVariant(int(readSigned(p, at)));
    case kDouble: {
        double d;
        std::memcpy(&d, p + at, sizeof d);
        return QVariant(d);
    }
    case kFalse:
        return QVariant(false);
    case kTrue:
        return QVariant(true);
    case kDate:
        return QVariant(QDate::fromJulianDay(readSigned(p, at)));
    case kTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(readNumber(p, at))));
    case kDateTimeUtc:
        return QVariant(QDateTime::fromMSecsSinceEpoch(readSigned(p, at), Qt::UTC));
    case kBytes: {
        const auto n = qsizetype(readNumber(p, at));
        return QVariant(QByteArray(p + at, n));
    }
    case kOther: {
        const auto n = qsizetype(readNumber(p, at));
        QDataStream stream(QByteArray::fromRawData(p + at, n));
        QVariant v;
        stream >> v;
        return v;
    }
    }
    return {};
}

void PackedRow::set(int i, const QVariant& value) {
    // Pads with NULL tags up to i, then swaps the old packing for the new one, whose length may
    // differ; later values shift. E.g. set(5) on a 2-value row first appends four NULLs.
    int n = count();
    while (n <= i) {
        bytes_.append(kNull);
        ++n;
    }
    const qsizetype at = offsetOf(i);
    QByteArray packed;
    appendValue(packed, value);
    bytes_.replace(at, sizeAt(at), packed);
}

QVariantList PackedRow::toList() const {
    QVariantList values;
    const int n = count();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(at(i));
    return values;
}

// Two rows that both lack value i count as the same. Otherwise the packings are compared byte for
// byte, so an Int and a LongLong of equal value differ by their tags.
bool PackedRow::sameAt(int i, const PackedRow& other) const {
    const qsizetype a = offsetOf(i);
    const qsizetype b = other.offsetOf(i);
    if (a < 0 || b < 0)
        return a == b;
    const qsizetype size = sizeAt(a);
    return size == other.sizeAt(b) &&
           std::memcmp(bytes_.constData() + a, other.bytes_.constData() + b, size_t(size)) == 0;
}

// ---- building ----

void PackedRow::Builder::start(int count) {
    scratch_.resize(0);
    // Every slot starts unset (at -1), which finish() packs as NULL.
    slots_.assign(size_t(count), Slot());
}

QByteArray& PackedRow::Builder::slot(int i) {
    // Adding to the same i twice leaves the older bytes in scratch_, but the slot points only at
    // the latest.
    slots_[size_t(i)].at = scratch_.size();
    return scratch_;
}

void PackedRow::Builder::endSlot(int i) {
    Slot& s = slots_[size_t(i)];
    s.size = scratch_.size() - s.at;
}

void PackedRow::Builder::addNull(int i) {
    // Resetting the slot to unset makes finish() write a NULL tag for it.
    slots_[size_t(i)] = Slot();
}

void PackedRow::Builder::addUtf8(int i, std::string_view utf8) {
    // ASCII UTF-8 is already Latin-1, so it is copied straight in. Other text goes through QString
    // and may still pack as Latin-1, matching what PackedRow(QVariantList) gives for the same
    // string.
    if (!isAscii(utf8)) {
        add(i, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        return;
    }
    appendBlock(slot(i), kLatin1, utf8.data(), qsizetype(utf8.size()));
    endSlot(i);
}

void PackedRow::Builder::addInteger(int i, qint64 value) {
    // Integers always take the LongLong tag, never kInt.
    slot(i).append(kLongLong);
    appendSigned(scratch_, value);
    endSlot(i);
}

void PackedRow::Builder::addDouble(int i, double value) {
    slot(i).append(kDouble);
    scratch_.append(reinterpret_cast<const char*>(&value), sizeof value);
    endSlot(i);
}

void PackedRow::Builder::addBool(int i, bool value) {
    slot(i).append(value ? kTrue : kFalse);
    endSlot(i);
}

void PackedRow::Builder::addDate(int i, int year, int month, int day) {
    // An invalid date goes through add(), so it packs the way appendValue packs the same QDate.
    if (!QDate::isValid(year, month, day)) {
        add(i, QDate(year, month, day));
        return;
    }
    slot(i).append(kDate);
    appendSigned(scratch_, julianDay(year, month, day));
    endSlot(i);
}

void PackedRow::Builder::addTime(int i, int hour, int minute, int second, int msec) {
    if (!QTime::isValid(hour, minute, second, msec)) {
        add(i, QTime(hour, minute, second, msec));
        return;
    }
    slot(i).append(kTime);
    // E.g. 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 = 3723004.
    appendNumber(scratch_, quint64(((hour * 60 + minute) * 60 + second) * 1000 + msec));
    endSlot(i);
}

void PackedRow::Builder::addDateTime(int i, int year, int month, int day, int hour, int minute,
                                     int second, int msec) {
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, msec)) {
        add(i, QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC));
        return;
    }
    // Days since 1970 times the milliseconds in a day, plus the time of day, is the UTC epoch
    // count appendValue would pack; e.g. 1970-01-02 00:00 gives 86400000.
    const qint64 days = julianDay(year, month, day) - kUnixEpochJulianDay;
    const qint64 ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    slot(i).append(kDateTimeUtc);
    appendSigned(scratch_, days * kMsPerDay + ms);
    endSlot(i);
}

void PackedRow::Builder::addBytes(int i, std::string_view bytes) {
    appendBlock(slot(i), kBytes, bytes.data(), qsizetype(bytes.size()));
    endSlot(i);
}

void PackedRow::Builder::add(int i, const QVariant& value) {
    appendValue(slot(i), value);
    endSlot(i);
}

PackedRow PackedRow::Builder::finish() {
    qsizetype total = 0;
    for (const Slot& s : slots_)
        total += s.at < 0 ? 1 : s.size;
    PackedRow row;
    row.bytes_.reserve(total);
    for (const Slot& s : slots_) {
        if (s.at < 0)
            row.bytes_.append(kNull);
        else
            row.bytes_.append(scratch_.constData() + s.at, s.size);
    }
    return row;
}
