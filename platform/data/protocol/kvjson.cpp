/*
 * Implements the streaming JSON writer and pull reader over raw UTF-8 bytes, with a UTF-8 checker
 * and a hex-digit helper. The writer appends to one buffer and keeps two parallel stacks, one
 * "still first" flag and one closing bracket per open container; separator() uses them, and
 * afterKey_, to decide whether a comma goes before each value. The reader moves a cursor p_ from
 * begin_ to end_ and keeps its own stack of first flags: callers open a level with beginObject or
 * beginArray and loop on nextKey or nextElement until it returns false, which closes that level.
 * Errors raise EJson with the byte offset, except in partial mode, where running out of text
 * inside a value raises EJsonIncomplete so the caller can read again once more text has arrived.
 */
#include "platform/data/protocol/kvjson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const char kHex[] = "0123456789abcdef";

// Encodes one code point as 1 to 4 bytes without range checks. For example, U+00E9 gives 0xC0|3 =
// 0xC3, then 0x80|0x29 = 0xA9. readUtf8 passes it at most 0x10FFFF and never a lone surrogate.
void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// Only sorts characters into the number's run. "1-2" is taken whole, and from_chars later rejects
// it.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), 0 when it is not one.
std::size_t utf8Sequence(const unsigned char* p, std::size_t left) {
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF fall to the final else and return 0. So do stray
    // continuation bytes and the two-byte overlong leads C0 and C1.
    const unsigned char c = p[0];
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            low = 0xA0; // overlong below
        else if (c == 0xED)
            high = 0x9F; // surrogates above
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            low = 0x90; // overlong below
        else if (c == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return 0;
    }
    // The length check comes first, so p[1] is never read past the end. For example, E0 80 80 (an
    // overlong NUL) fails here because E0 needs a second byte of at least 0xA0.
    if (left < n || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return n;
}

} // namespace

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII, the bulk of a request, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads the eight bytes without an alignment requirement. The mask is nonzero
            // when any of them has its high bit set.
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8Sequence(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// ---- writer ----

void JsonWriter::separator() {
    // A value right after a key follows its colon with no comma. At top level (no open container)
    // no separator is ever written.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (first_.empty())
        return;
    // The first value in a container only clears its flag; every later one is preceded by a comma.
    if (first_.back())
        first_.back() = false;
    else
        out_.append(',');
}

void JsonWriter::open(char opener, char closer) {
    // The container is itself a value, so its separator goes before the opener.
    separator();
    out_.append(opener);
    first_.push_back(true);
    closers_.push_back(closer);
}

void JsonWriter::close() {
    // endObject and endArray both end up here, so the innermost container gets its own closing
    // bracket whichever one is called.
    out_.append(closers_.back());
    first_.pop_back();
    closers_.pop_back();
}

void JsonWriter::beginObject() {
    open('{', '}');
}

void JsonWriter::endObject() {
    close();
}

void JsonWriter::beginArray() {
    open('[', ']');
}

void JsonWriter::endArray() {
    close();
}

JsonWriter::Mark JsonWriter::mark() const {
    // At top level the flag is true, because no container is waiting for a comma.
    return {out_.size(), first_.size(), first_.empty() || first_.back()};
}

// Restoring the innermost first flag matters. If the mark came before a container's first element
// and that element is rewound, the next value must not get a leading comma. Containers opened
// after the mark are dropped by the two resizes.
void JsonWriter::rewind(const Mark& mark) {
    out_.truncate(mark.size);
    first_.resize(mark.depth);
    closers_.resize(mark.depth);
    if (!first_.empty())
        first_.back() = mark.first;
    afterKey_ = false;
}

void JsonWriter::closeTo(std::size_t depth) {
    afterKey_ = false;
    // Containers are closed innermost first, each with the bracket it was opened with.
    while (closers_.size() > depth)
        close();
}

void JsonWriter::key(std::string_view name) {
    separator();
    out_.append('"');
    appendEscaped(name.data(), qsizetype(name.size()));
    out_.append("\":", 2);
    afterKey_ = true;
}

// Runs of plain bytes are copied in one append. Bytes of 0x80 and above pass through untouched, so
// UTF-8 stays as it is, even when stringPart splits a character across calls. Only control
// characters, the quote and the backslash are escaped.
void JsonWriter::appendEscaped(const char* p, qsizetype n) {
    qsizetype run = 0; // start of the pending plain run
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out_.append(p + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out_.append("\\\"", 2);
            break;
        case '\\':
            out_.append("\\\\", 2);
            break;
        case '\n':
            out_.append("\\n", 2);
            break;
        case '\r':
            out_.append("\\r", 2);
            break;
        case '\t':
            out_.append("\\t", 2);
            break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out_.append(esc, 6);
        }
        }
    }
    out_.append(p + run, n - run);
}

void JsonWriter::string(std::string_view utf8) {
    separator();
    out_.append('"');
    appendEscaped(utf8.data(), qsizetype(utf8.size()));
    out_.append('"');
}

void JsonWriter::beginString() {
    separator();
    out_.append('"');
}

void JsonWriter::stringPart(std::string_view utf8) {
    appendEscaped(utf8.data(), qsizetype(utf8.size()));
}

void JsonWriter::endString() {
    out_.append('"');
}

void JsonWriter::string(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    string(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void JsonWriter::integer(qint64 value) {
    separator();
    // Twenty characters cover any qint64 with its sign, so 24 bytes cannot overflow.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, r.ptr - buf);
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value)) {
        null(); // JSON has no infinities; the database never yields them for our columns
        return;
    }
    separator();
    char buf[32];
    // to_chars with no format gives the shortest round-trip text. Its exponent form, e.g. 1e+100,
    // is valid JSON.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, r.ptr - buf);
}

void JsonWriter::numberFloat(float value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    separator();
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, r.ptr - buf);
}

void JsonWriter::rawNumber(std::string_view text) {
    separator();
    // The text is written as given, with no check that it is a JSON number.
    out_.append(text.data(), qsizetype(text.size()));
}

void JsonWriter::boolean(bool value) {
    separator();
    out_.append(value ? "true" : "false");
}

void JsonWriter::null() {
    separator();
    out_.append("null", 4);
}

// ---- reader ----

JsonReader::JsonReader(QByteArrayView text, bool partial) {
    reset(text, partial);
}

void JsonReader::reset(QByteArrayView text, bool partial) {
    // first_ is cleared, so any containers left open from the previous text are forgotten.
    begin_ = p_ = text.data();
    end_ = text.data() + text.size();
    first_.clear();
    partial_ = partial;
}

void JsonReader::fail(const char* what) const {
    // In partial mode, a failure at the end of the text may only mean bytes are missing, so it is
    // reported as incomplete instead.
    if (partial_ && p_ >= end_)
        incomplete();
    throw EJson(QStringLiteral("JSON inválido na posição %1: %2")
                    .arg(p_ - begin_)
                    .arg(QString::fromUtf8(what)));
}

void JsonReader::incomplete() const {
    throw EJsonIncomplete(QStringLiteral("JSON incompleto na posição %1").arg(p_ - begin_));
}

void JsonReader::checkComplete(const char* from, std::string_view whole) const {
    if (!partial_)
        return;
    const auto available = std::size_t(end_ - from);
    // For example, when the text ends in "tr", 2 bytes are available and they match the start of
    // "true", so the value is incomplete. "tx" does not match, and parsing goes on to an ordinary
    // failure.
    if (available < whole.size() && whole.substr(0, available) == std::string_view(from, available))
        incomplete();
}

void JsonReader::skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

void JsonReader::expect(char c) {
    skipBlanks();
    if (p_ >= end_ || *p_ != c) {
        // The message is built in a local array so that the expected character can sit inside it.
        const char msg[] = {'e', 's', 'p', 'e', 'r', 'a', 'd', 'o', ' ', '\'', c, '\'', '\0'};
        fail(msg);
    }
    ++p_;
}

JsonReader::Kind JsonReader::peek() {
    skipBlanks();
    // In partial mode End is never returned: more values may still arrive.
    if (p_ >= end_) {
        if (partial_)
            incomplete();
        return Kind::End;
    }
    // Classifies by the first character only and consumes nothing. The value's reader checks the
    // rest.
    switch (*p_) {
    case 'n':
        return Kind::Null;
    case 't':
    case 'f':
        return Kind::Bool;
    case '"':
        return Kind::String;
    case '[':
        return Kind::Array;
    case '{':
        return Kind::Object;
    default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9'))
            return Kind::Number;
        fail("valor esperado");
    }
}

void JsonReader::enter(char open) {
    // Skipping a value recurses once per level: a document nested without end would take the
    // stack with it.
    if (first_.size() >= kMaxDepth)
        fail("aninhamento profundo demais");
    expect(open);
    first_.push_back(true);
}

void JsonReader::beginObject() {
    enter('{');
}

void JsonReader::beginArray() {
    enter('[');
}

bool JsonReader::separatorOrClose(char close) {
    skipBlanks();
    // The close is tested before the comma, so an empty "{}" or "[]" closes at once. After a
    // comma, "[1,]" goes on to read a value at "]" and fails there.
    if (p_ < end_ && *p_ == close) {
        ++p_;
        first_.pop_back();
        return false;
    }
    // Assumes a level is open: first_.back() on an empty stack is undefined.
    if (first_.back())
        first_.back() = false;
    else
        expect(',');
    return true;
}

bool JsonReader::nextKey(QByteArray& name) {
    if (!separatorOrClose('}'))
        return false;
    // The name goes through readUtf8, so escapes in it are decoded.
    name = readUtf8();
    expect(':');
    return true;
}

bool JsonReader::nextElement() {
    return separatorOrClose(']');
}

void JsonReader::readObject(const std::function<bool(const QByteArray& name)>& member) {
    beginObject();
    QByteArray name;
    while (nextKey(name))
        if (!member(name))
            skipValue();
}

void JsonReader::readArray(const std::function<void()>& element) {
    beginArray();
    while (nextElement())
        element();
}

std::string_view JsonReader::scanString(bool& escaped) {
    expect('"');
    const char* start = p_;
    escaped = false;
    // memchr finds the candidate end quickly; escapes are rare in database text.
    for (;;) {
        // Each pass searches only from p_, which moves past every quote already found to be
        // escaped.
        const void* q = std::memchr(p_, '"', size_t(end_ - p_));
        if (!q) {
            if (partial_)
                incomplete();
            fail("texto sem fim");
        }
        const char* quote = static_cast<const char*>(q);
        // Escapes are detected only in the stretch scanned in this pass. Once true, escaped stays
        // true.
        if (!escaped && std::memchr(p_, '\\', size_t(quote - p_)))
            escaped = true;
        // A quote preceded by an odd number of backslashes is part of the text.
        qsizetype backslashes = 0;
        // For example, in a\"b" the first quote has one backslash before it, so the search goes
        // on. In a\\" there are two, so that quote ends the string.
        for (const char* b = quote - 1; b >= start && *b == '\\'; --b)
            ++backslashes;
        p_ = quote + 1;
        // The returned span excludes both quotes and still holds the escapes undecoded.
        if (backslashes % 2 == 0)
            return {start, size_t(quote - start)};
    }
}

QByteArray JsonReader::readUtf8() {
    bool escaped;
    const std::string_view raw = scanString(escaped);
    // With no escape, the raw span already is the UTF-8 value and is copied as is.
    if (!escaped)
        return QByteArray(raw.data(), qsizetype(raw.size()));
    QByteArray out;
    // The decoded text is never longer than its escaped form, so one reserve is enough.
    out.reserve(qsizetype(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (++i >= raw.size())
            fail("escape incompleto");
        switch (raw[i]) {
        case '"':
            out.append('"');
            break;
        case '\\':
            out.append('\\');
            break;
        case '/':
            out.append('/');
            break;
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case 'u': {
            auto hex4 = [&](size_t at) {
                if (at + 4 > raw.size())
                    fail("escape \\u incompleto");
                int v = 0;
                for (size_t k = at; k < at + 4; ++k) {
                    const int h = HexValue(raw[k]);
                    if (h < 0)
                        fail("escape \\u inválido");
                    v = v * 16 + h;
                }
                return char32_t(v);
            };
            char32_t cp = hex4(i + 1);
            i += 4;
            if (cp >= 0xD800 && cp < 0xDC00 && i + 6 < raw.size() && raw[i + 1] == '\\' &&
                raw[i + 2] == 'u') {
                const char32_t low = hex4(i + 3);
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            // Half of a pair stands for no character: it would be read as U+FFFD.
            if (cp >= 0xD800 && cp < 0xE000)
                fail("escape \\u de surrogate isolado");
            appendUtf8(out, cp);
            break;
        }
        default:
            fail("escape desconhecido");
        }
    }
    return out;
}

std::string_view JsonReader::readUtf8View(QByteArray& scratch) {
    const char* save = p_;
    bool escaped;
    const std::string_view raw = scanString(escaped);
    if (!escaped)
        return raw;
    // scanString has already moved past the string, so the cursor goes back and readUtf8 scans it
    // again while decoding.
    p_ = save;
    scratch = readUtf8();
    // The view points into scratch, so it stays valid only until scratch is changed.
    return {scratch.constData(), size_t(scratch.size())};
}

QString JsonReader::readString() {
    const char* save = p_;
    bool escaped;
    const std::string_view raw = scanString(escaped);
    if (!escaped)
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    p_ = save;
    // As in readUtf8View, the string is scanned again from its start to decode its escapes.
    return QString::fromUtf8(readUtf8());
}

std::string_view JsonReader::scanNumber() {
    skipBlanks();
    const char* start = p_;
    while (p_ < end_ && isNumberChar(*p_))
        ++p_;
    // A number that runs into the end of a partial text may go on in the next piece.
    if (partial_ && p_ >= end_)
        incomplete();
    if (p_ == start)
        fail("número esperado");
    return {start, size_t(p_ - start)};
}

qint64 JsonReader::readInt64() {
    const std::string_view t = scanNumber();
    qint64 v = 0;
    // The result must use every scanned character. A fraction, an exponent or a value out of range
    // fails here and falls through to the double path.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size())
        return v;
    // A number written with a fraction or exponent still names an integer value.
    double d = 0;
    const auto rd = std::from_chars(t.data(), t.data() + t.size(), d);
    // For example, 1e3 gives 1000 and 2.0 gives 2, but 1.5 fails. The 9.2e18 bound keeps the cast
    // inside qint64's range.
    if (rd.ec != std::errc() || rd.ptr != t.data() + t.size() || d != std::floor(d) ||
        std::fabs(d) > 9.2e18)
        fail("inteiro esperado");
    return qint64(d);
}

double JsonReader::readDouble() {
    const std::string_view t = scanNumber();
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Fails when the scanned run is not one whole number, e.g. "1-2" or "1.2.3".
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        fail("número inválido");
    return v;
}

QByteArrayView JsonReader::readRaw() {
    skipBlanks();
    // The returned view points into the reader's text, so it lives as long as that text does.
    const char* start = p_;
    skipValue();
    return QByteArrayView(start, p_ - start);
}

bool JsonReader::readBool() {
    skipBlanks();
    // Both prefixes are checked because at this point the cursor has not yet been matched to
    // either word.
    checkComplete(p_, "true");
    checkComplete(p_, "false");
    if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
        p_ += 4;
        return true;
    }
    if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
        p_ += 5;
        return false;
    }
    fail("booleano esperado");
}

bool JsonReader::tryNull() {
    skipBlanks();
    checkComplete(p_, "null");
    if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
        p_ += 4;
        return true;
    }
    // The cursor stays after the blanks, at the start of the other value.
    return false;
}

void JsonReader::skipValue() {
    switch (peek()) {
    case Kind::Null:
        // peek reports Null on 'n' alone, so text such as "nul" in a complete document fails here.
        if (!tryNull())
            fail("null esperado");
        break;
    case Kind::Bool:
        readBool();
        break;
    case Kind::Number:
        scanNumber();
        break;
    case Kind::String: {
        bool escaped;
        scanString(escaped);
        break;
    }
    case Kind::Array:
        // Recursion goes one call per level, and enter bounds it at kMaxDepth.
        beginArray();
        while (nextElement())
            skipValue();
        break;
    case Kind::Object: {
        beginObject();
        QByteArray name;
        while (nextKey(name))
            skipValue();
        break;
    }
    case Kind::End:
        fail("fim inesperado");
    }
}

void JsonReader::expectEnd() {
    skipBlanks();
    // Any non-blank byte after the value fails, trailing commas included.
    if (p_ != end_)
        fail("texto após o fim");
}
