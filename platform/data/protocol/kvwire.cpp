/*
 * Converts field types to and from their wire names through one table, and writes and reads dates,
 * times and time stamps as fixed-width digit texts. Formatting writes digits into the caller's
 * buffer with no terminator and returns the length. Parsing reads fixed positions, fills a
 * WireDateTime and checks ranges. ParseWireDateTime is built from the date and time parsers.
 */
#include "platform/data/protocol/kvwire.h"

#include <cstring>

namespace {

struct TypeName {
    WireType type;
    const char* name;
};

const TypeName kTypeNames[] = {
    {WireType::String, "string"},     {WireType::Integer, "integer"},
    {WireType::LargeInt, "largeint"}, {WireType::Float, "float"},
    {WireType::Boolean, "boolean"},   {WireType::Date, "date"},
    {WireType::Time, "time"},         {WireType::DateTime, "datetime"},
    {WireType::Memo, "memo"},         {WireType::Blob, "blob"},
};

// Writes the low `width` decimal digits of value, right to left and zero-padded: 7 with width 2
// gives "07", and 2024 with width 4 gives "2024".
char* digits(char* p, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// Reads exactly `width` digits at text[at].
bool readDigits(std::string_view text, size_t at, size_t width, int& out) {
    // Text too short for the digits fails here rather than being read past its end.
    if (at + width > text.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Checks ranges only: month 1 to 12 and day 1 to 31.
bool validDate(const WireDateTime& v) {
    return v.month >= 1 && v.month <= 12 && v.day >= 1 && v.day <= 31;
}

} // namespace

const char* WireTypeName(WireType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return t.name;
    // A type missing from the table is named "string".
    return "string";
}

bool WireTypeFromName(QByteArrayView name, WireType& type) {
    for (const TypeName& t : kTypeNames)
        if (name == QByteArrayView(t.name)) {
            type = t.type;
            return true;
        }
    return false;
}

int FormatWireDate(char* buf, const WireDateTime& v) {
    char* p = digits(buf, v.year, 4);
    *p++ = '-';
    p = digits(p, v.month, 2);
    *p++ = '-';
    p = digits(p, v.day, 2);
    return int(p - buf);
}

int FormatWireTime(char* buf, const WireDateTime& v) {
    char* p = digits(buf, v.hour, 2);
    *p++ = ':';
    p = digits(p, v.minute, 2);
    *p++ = ':';
    p = digits(p, v.second, 2);
    // A zero fraction is left out: 13:05:09 with fraction 0 is "13:05:09", and with fraction 5000
    // it is "13:05:09.5000".
    if (v.fraction) {
        *p++ = '.';
        p = digits(p, v.fraction, 4);
    }
    return int(p - buf);
}

int FormatWireDateTime(char* buf, const WireDateTime& v) {
    int n = FormatWireDate(buf, v);
    buf[n++] = 'T';
    return n + FormatWireTime(buf + n, v);
}

bool ParseWireDate(std::string_view text, WireDateTime& v) {
    return text.size() == 10 && readDigits(text, 0, 4, v.year) && text[4] == '-' &&
           readDigits(text, 5, 2, v.month) && text[7] == '-' && readDigits(text, 8, 2, v.day) &&
           validDate(v);
}

bool ParseWireTime(std::string_view text, WireDateTime& v) {
    // The hour's digits are read before the length test; readDigits itself refuses text shorter
    // than two characters, so no position past the end is read.
    if (!(readDigits(text, 0, 2, v.hour) && text.size() >= 8 && text[2] == ':' &&
          readDigits(text, 3, 2, v.minute) && text[5] == ':' && readDigits(text, 6, 2, v.second)))
        return false;
    v.fraction = 0;
    if (text.size() == 8)
        return v.hour < 24 && v.minute < 60 && v.second < 60;
    if (text[8] != '.' || text.size() < 10)
        return false;
    // Up to four fraction digits count; further ones are below the database's precision.
    int scale = 1000;
    // ".5" yields 5 × 1000 = 5000 and ".25" yields 2000 + 500 = 2500 ten-thousandths. After the
    // fourth digit scale is 0, so later characters must still be digits but add nothing.
    for (size_t i = 9; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v.fraction += (text[i] - '0') * scale;
        scale /= 10;
    }
    return v.hour < 24 && v.minute < 60 && v.second < 60;
}

bool ParseWireDateTime(std::string_view text, WireDateTime& v) {
    if (text.size() == 10) {
        // A bare date gets midnight, since ParseWireDate leaves the time fields untouched.
        v.hour = v.minute = v.second = v.fraction = 0;
        return ParseWireDate(text, v);
    }
    if (text.size() < 19 || (text[10] != 'T' && text[10] != ' '))
        return false;
    return ParseWireDate(text.substr(0, 10), v) && ParseWireTime(text.substr(11), v);
}
