#pragma once
// A small streaming JSON writer and pull reader for the remote data protocol. Result sets of a
// hundred thousand rows go through them, so both work on UTF-8 bytes directly: the writer
// appends to one buffer, the reader walks the text without building a tree.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "posprinter/util/kvexception.h"

class EJson : public Exception {
public:
    using Exception::Exception;
};

// A reader of a text that is still arriving reached its end inside a value: read that value
// again once more of the text is in. Not an EJson, so that a caller catching malformed text
// does not take it for one.
class EJsonIncomplete : public Exception {
public:
    using Exception::Exception;
};

// Whether the bytes are well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// The value of a hexadecimal digit (either case); -1 for any other character.
int HexValue(char c);

class JsonWriter {
public:
    JsonWriter() = default;
    explicit JsonWriter(qsizetype reserve) { out_.reserve(reserve); }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the open object.
    void key(std::string_view name);

    void string(std::string_view utf8);
    void string(const QString& text);
    void string(const char* utf8) { string(std::string_view(utf8)); }
    void string(const std::string& utf8) { string(std::string_view(utf8)); }
    // A string written in parts (a long value read piece by piece): beginString, any number
    // of stringPart (UTF-8, may split a character), endString.
    void beginString();
    void stringPart(std::string_view utf8);
    void endString();
    void integer(qint64 value);
    // Shortest text that reads back to the same double (or float).
    void number(double value);
    void numberFloat(float value);
    // A number already written as JSON text (e.g. an exact decimal).
    void rawNumber(std::string_view text);
    void boolean(bool value);
    void null();

    const QByteArray& data() const { return out_; }
    QByteArray take() { return std::move(out_); }

    // For writers that send their text in pieces: drops what was written so far (it went
    // out), keeping the open objects and arrays.
    void clearData() { out_.resize(0); }

    // A point to come back to: rewind() drops what was written after it (which must not have
    // been cleared meanwhile), so a value that failed halfway leaves no trace.
    struct Mark {
        qsizetype size = 0;
        std::size_t depth = 0;
        bool first = true;
    };
    Mark mark() const;
    void rewind(const Mark& mark);
    // Objects and arrays open.
    std::size_t depth() const { return closers_.size(); }
    // Closes the open objects and arrays down to `depth` of them.
    void closeTo(std::size_t depth);

private:
    void separator();
    void open(char opener, char closer);
    void close();
    void appendEscaped(const char* p, qsizetype n);

    QByteArray out_;
    std::vector<bool> first_;
    std::string closers_;
    bool afterKey_ = false;
};

class JsonReader {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object, End };
    // Objects and arrays nested deeper than this are refused (EJson).
    static constexpr size_t kMaxDepth = 64;

    // The text must outlive the reader. A partial text is the start of a document still
    // arriving: reaching its end inside a value raises EJsonIncomplete instead of EJson.
    explicit JsonReader(QByteArrayView text, bool partial = false);
    // Reads another text from its start, forgetting the open objects and arrays.
    void reset(QByteArrayView text, bool partial = false);
    // Bytes read so far.
    qsizetype offset() const { return p_ - begin_; }

    // The kind of the next value (End at the end of the text).
    Kind peek();

    void beginObject();
    // Reads the next member name; false (and the object closed) at its end.
    bool nextKey(QByteArray& name);
    void beginArray();
    // True when another element follows; false (and the array closed) at its end.
    bool nextElement();

    // Reads a whole object: `member` gets each name, reads its value and returns true, or
    // returns false to have the value skipped.
    void readObject(const std::function<bool(const QByteArray& name)>& member);
    // Reads a whole array: `element` reads each element.
    void readArray(const std::function<void()>& element);

    QByteArray readUtf8();
    QString readString();
    // The UTF-8 bytes of a string: a view of the text itself when the string holds no escape,
    // else of `scratch`, where the decoded bytes are put.
    std::string_view readUtf8View(QByteArray& scratch);
    qint64 readInt64();
    double readDouble();
    // Skips the next value and returns its JSON text, for callers that read it later.
    QByteArrayView readRaw();
    bool readBool();
    // Consumes a null and returns true, or returns false leaving any other value.
    bool tryNull();
    void skipValue();
    // Fails unless only blanks remain.
    void expectEnd();

    // Raises EJson with the position of the reader.
    [[noreturn]] void fail(const char* what) const;

private:
    void skipBlanks();
    void expect(char c);
    void enter(char open);
    bool separatorOrClose(char close);
    // Scans the string at the cursor; returns its raw span and whether it holds escapes.
    std::string_view scanString(bool& escaped);
    std::string_view scanNumber();
    // Partial text: the end of the text came before a value whose start `from` is did.
    void checkComplete(const char* from, std::string_view whole) const;
    [[noreturn]] void incomplete() const;

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<bool> first_;
    bool partial_ = false;
};
