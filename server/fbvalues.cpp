/*
 * Converts values between Firebird's XSQLVAR buffers and the protocol's JSON form. DescribeColumn
 * turns an output column's SQL type, character set and scale into a WireType, with its size in
 * characters. WriteColumnValue reads one fetched column from the statement's buffers and writes it
 * through JsonWriter, streaming BLOBs only while the caller's room allows. ReadWireValue parses a
 * JSON value of an expected WireType into a WireValue, and checks Base64 and date text as it goes.
 * BindWireValue later binds such a value to a parameter, so the date parsing it repeats relies on
 * that earlier check.
 */
#include "server/fbvalues.h"

#include <QByteArray>

#include <charconv>
#include <cstring>

namespace {

constexpr short kTextBlob = 1;
constexpr int kOctets = 1;

// Gives the most bytes one character can take in a character set. sqllen counts bytes, so dividing
// by this gives a size in characters: a UTF8 column with sqllen 40 reports 10. Character sets not
// listed count as one byte per character.
int bytesPerChar(int charset) {
    switch (charset) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

// For text columns, the low byte of sqlsubtype holds the character set id.
int charsetOf(const XSQLVAR& var) {
    return var.sqlsubtype & 0xFF;
}

// A negative length yields an empty name instead of an invalid string.
std::string nameOf(const char* text, short length) {
    return std::string(text, size_t(length < 0 ? 0 : length));
}

// An integer scaled by 10^scale (scale < 0) as exact decimal text.
std::string scaledText(ISC_INT64 value, int scale) {
    const bool negative = value < 0;
    // Work with the magnitude as unsigned so the most negative value survives.
    unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(value)
                                      : static_cast<unsigned long long>(value);
    // For example, -12345 with scale -2 gives magnitude 12345, digits "12345", 2 places, a point
    // before the last two digits, "123.45", and finally "-123.45".
    std::string digits = std::to_string(mag);
    const size_t places = size_t(-scale);
    // Zero padding leaves at least one digit before the point: 5 with scale -3 becomes "0005",
    // then "0.005".
    if (digits.size() <= places)
        digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, 1, '.');
    return negative ? "-" + digits : digits;
}

WireDateTime dateParts(ISC_DATE date) {
    WireDateTime v;
    FbDateToCivil(date, v.year, v.month, v.day);
    return v;
}

// Splits ten-thousandths of a second since midnight. For example, 452305000 gives fraction 5000,
// then 45230 seconds, which is 12:33:50.
void timeParts(ISC_TIME time, WireDateTime& v) {
    v.fraction = int(time % 10000);
    time /= 10000;
    v.second = int(time % 60);
    v.minute = int(time / 60 % 60);
    v.hour = int(time / 3600);
}

// Inverse of timeParts, adding hours, minutes, seconds and fraction back into ten-thousandths.
ISC_TIME fbTime(const WireDateTime& v) {
    return ISC_TIME(((v.hour * 60 + v.minute) * 60 + v.second) * 10000 + v.fraction);
}

void writeBase64(JsonWriter& out, const char* data, size_t n) {
    const QByteArray encoded = QByteArray::fromRawData(data, qsizetype(n)).toBase64();
    out.string(std::string_view(encoded.constData(), size_t(encoded.size())));
}

// A BLOB as a JSON string (text as it is, other sub-types in Base64), read and written a
// segment at a time while `room` allows.
bool writeBlob(JsonWriter& out, FbStatement& stmt, int i, const ValueRoom& room) {
    // Only sub-type 1 is written as it comes; every other sub-type goes out as Base64.
    const bool text = stmt.column(i).sqlsubtype == kTextBlob;
    std::string pending; // bytes not yet encoded: Base64 takes them three at a time
    out.beginString();
    const bool whole = stmt.readBlob(i, [&](std::string_view segment) {
        if (text) {
            out.stringPart(segment);
        } else {
            pending.append(segment);
            // Only a multiple of three bytes is encoded, so no '=' padding appears inside the
            // string. For example, a 10-byte segment encodes 9 bytes and keeps 1; a further 5
            // bytes make 6, and all 6 are encoded.
            const size_t ready = pending.size() - pending.size() % 3;
            const QByteArray encoded =
                QByteArray::fromRawData(pending.data(), qsizetype(ready)).toBase64();
            out.stringPart(std::string_view(encoded.constData(), size_t(encoded.size())));
            pending.erase(0, ready);
        }
        // room is given the output size so far; returning false stops readBlob, which then returns
        // false.
        return room(out.data().size());
    });
    // When room stopped the read, false is returned with the string still open and the held-back
    // bytes unwritten.
    if (!whole)
        return false;
    // The last one or two bytes are encoded here, with padding, only after the whole BLOB has been
    // read.
    if (!pending.empty()) {
        const QByteArray encoded =
            QByteArray::fromRawData(pending.data(), qsizetype(pending.size())).toBase64();
        out.stringPart(std::string_view(encoded.constData(), size_t(encoded.size())));
    }
    out.endString();
    return true;
}

} // namespace

// Gives the text form of a value; BindWireValue uses it for every BLOB parameter. Strings, BLOB
// bytes and date text are returned as they are.
std::string WireValueText(const WireValue& value) {
    if (value.null)
        return "NULL";
    switch (value.type) {
    case WireType::Integer:
    case WireType::LargeInt:
        return std::to_string(value.integer);
    case WireType::Float: {
        char buf[32];
        // to_chars with no format gives the shortest text that reads back as the same double.
        const auto r = std::to_chars(buf, buf + sizeof buf, value.real);
        return std::string(buf, r.ptr);
    }
    case WireType::Boolean:
        return value.flag ? "true" : "false";
    default:
        return value.bytes;
    }
}

// The name is the alias. The relation and column are filled only when the engine reports an origin
// relation; for expressions both stay empty. A column is required when the NULL flag bit of
// sqltype is clear.
FbColumnInfo DescribeColumn(const XSQLVAR& var) {
    FbColumnInfo c;
    c.name = nameOf(var.aliasname, var.aliasname_length);
    c.relation = nameOf(var.relname, var.relname_length);
    c.column = c.relation.empty() ? std::string() : nameOf(var.sqlname, var.sqlname_length);
    c.required = !(var.sqltype & 1);
    switch (FbBaseType(var)) {
    case SQL_TEXT:
    case SQL_VARYING:
        // OCTETS text is reported as Blob, with its size in bytes rather than characters.
        if (charsetOf(var) == kOctets) {
            c.type = WireType::Blob;
            c.size = var.sqllen;
        } else {
            c.type = WireType::String;
            c.size = var.sqllen / bytesPerChar(charsetOf(var));
        }
        break;
    case SQL_SHORT:
    case SQL_LONG:
        // Scaled integers (NUMERIC/DECIMAL) are reported as Float, although WriteColumnValue
        // writes them as exact decimal text.
        c.type = var.sqlscale ? WireType::Float : WireType::Integer;
        break;
    case SQL_INT64:
        c.type = var.sqlscale ? WireType::Float : WireType::LargeInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.type = WireType::Float;
        break;
    case SQL_BOOLEAN:
        c.type = WireType::Boolean;
        break;
    case SQL_TYPE_DATE:
        c.type = WireType::Date;
        break;
    case SQL_TYPE_TIME:
        c.type = WireType::Time;
        break;
    case SQL_TIMESTAMP:
        c.type = WireType::DateTime;
        break;
    case SQL_BLOB:
        c.type = var.sqlsubtype == kTextBlob ? WireType::Memo : WireType::Blob;
        break;
    case SQL_NULL:
        c.type = WireType::String;
        break;
    // Unsupported types throw with code 0, which cancelled() does not take as a cancel.
    default:
        throw EFirebird(QStringLiteral("Tipo de coluna não suportado (%1) em %2")
                            .arg(FbBaseType(var))
                            .arg(QString::fromStdString(c.name)),
                        0);
    }
    return c;
}

// Returns false only when room stopped a BLOB partway; every other value is written whole.
bool WriteColumnValue(JsonWriter& out, FbStatement& stmt, int i, const ValueRoom& room) {
    if (stmt.isNull(i)) {
        out.null();
        return true;
    }
    const XSQLVAR& var = stmt.column(i);
    const char* data = var.sqldata;
    char buf[48];
    switch (FbBaseType(var)) {
    case SQL_TEXT: {
        size_t n = size_t(var.sqllen);
        if (charsetOf(var) == kOctets) {
            writeBase64(out, data, n);
            break;
        }
        // CHAR values arrive padded with blanks; the padding is not part of the value.
        while (n > 0 && data[n - 1] == ' ')
            --n;
        out.string(std::string_view(data, n));
        break;
    }
    case SQL_VARYING: {
        short n;
        // A VARYING buffer starts with a 2-byte length, and the bytes follow it. memcpy avoids an
        // unaligned read.
        std::memcpy(&n, data, 2);
        if (charsetOf(var) == kOctets)
            writeBase64(out, data + 2, size_t(n));
        else
            out.string(std::string_view(data + 2, size_t(n)));
        break;
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, 2);
        if (var.sqlscale)
            out.rawNumber(scaledText(v, var.sqlscale));
        else
            out.integer(v);
        break;
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, 4);
        if (var.sqlscale)
            out.rawNumber(scaledText(v, var.sqlscale));
        else
            out.integer(v);
        break;
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, 8);
        if (var.sqlscale)
            out.rawNumber(scaledText(v, var.sqlscale));
        else
            out.integer(v);
        break;
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, 4);
        out.numberFloat(v);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, 8);
        out.number(v);
        break;
    }
    case SQL_BOOLEAN:
        // A BOOLEAN is one byte, and any nonzero byte counts as true.
        out.boolean(*data != 0);
        break;
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        out.string(std::string_view(buf, size_t(FormatWireDate(buf, dateParts(d)))));
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        WireDateTime v;
        timeParts(t, v);
        out.string(std::string_view(buf, size_t(FormatWireTime(buf, v))));
        break;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        WireDateTime v = dateParts(ts.timestamp_date);
        timeParts(ts.timestamp_time, v);
        out.string(std::string_view(buf, size_t(FormatWireDateTime(buf, v))));
        break;
    }
    case SQL_BLOB:
        return writeBlob(out, stmt, i, room);
    default:
        out.null();
    }
    return true;
}

// A JSON null returns the value with its default null state. Otherwise null is cleared and the
// value is read for the expected type, not for the JSON token's own type.
WireValue ReadWireValue(JsonReader& in, WireType type) {
    WireValue v;
    v.type = type;
    if (in.tryNull())
        return v;
    v.null = false;
    switch (type) {
    case WireType::String:
    case WireType::Memo: {
        const QByteArray s = in.readUtf8();
        v.bytes.assign(s.constData(), size_t(s.size()));
        break;
    }
    case WireType::Blob: {
        const auto decoded =
            QByteArray::fromBase64Encoding(in.readUtf8(), QByteArray::AbortOnBase64DecodingErrors);
        // Decoding stops at the first character that is not Base64, instead of skipping it.
        if (!decoded)
            in.fail("base64 inválido");
        v.bytes.assign(decoded.decoded.constData(), size_t(decoded.decoded.size()));
        break;
    }
    case WireType::Integer:
    case WireType::LargeInt:
        v.integer = in.readInt64();
        break;
    case WireType::Float:
        v.real = in.readDouble();
        break;
    case WireType::Boolean:
        v.flag = in.readBool();
        break;
    case WireType::Date:
    case WireType::Time:
    case WireType::DateTime: {
        const QByteArray s = in.readUtf8();
        // The date text is kept as received and parsed here only to check it; BindWireValue parses
        // it again from these bytes.
        v.bytes.assign(s.constData(), size_t(s.size()));
        WireDateTime parts;
        const std::string_view text(v.bytes);
        const bool ok = type == WireType::Date   ? ParseWireDate(text, parts)
                        : type == WireType::Time ? ParseWireTime(text, parts)
                                                 : ParseWireDateTime(text, parts);
        if (!ok)
            in.fail("data ou hora inválida");
        break;
    }
    }
    return v;
}

void BindWireValue(FbStatement& stmt, int i, const WireValue& value) {
    if (value.null) {
        stmt.bindNull(i);
        return;
    }
    // A BLOB parameter takes the text form of any value: Integer 42 is written into the new BLOB
    // as the bytes "42".
    if (FbBaseType(stmt.param(i)) == SQL_BLOB) {
        stmt.bindBlob(i, WireValueText(value));
        return;
    }
    WireDateTime parts;
    switch (value.type) {
    case WireType::String:
    case WireType::Memo:
        stmt.bindText(i, value.bytes);
        break;
    case WireType::Blob:
        // Blob values bound to a non-BLOB parameter go in as raw bytes with charset OCTETS.
        stmt.bindText(i, value.bytes, true);
        break;
    case WireType::Integer:
    case WireType::LargeInt:
        stmt.bindInt64(i, value.integer);
        break;
    case WireType::Float:
        stmt.bindDouble(i, value.real);
        break;
    case WireType::Boolean:
        stmt.bindBool(i, value.flag);
        break;
    case WireType::Date:
        // The parse result is ignored, because ReadWireValue already rejected text that does not
        // parse.
        ParseWireDate(value.bytes, parts);
        stmt.bindDate(i, FbCivilToDate(parts.year, parts.month, parts.day));
        break;
    case WireType::Time:
        ParseWireTime(value.bytes, parts);
        stmt.bindTime(i, fbTime(parts));
        break;
    case WireType::DateTime:
        ParseWireDateTime(value.bytes, parts);
        stmt.bindTimestamp(i, {FbCivilToDate(parts.year, parts.month, parts.day), fbTime(parts)});
        break;
    }
}
