#pragma once
// A small streaming JSON writer and pull reader for the remote data protocol. Result sets of a
// hundred thousand rows go through them, so both work on UTF-8 bytes directly: the writer
// appends to one buffer, the reader walks the text without building a tree.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include "posprinter/util/kvexception.h"

class EJson : public Exception {
public:
    using Exception::Exception;
};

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

private:
    void separator();
    void appendEscaped(const char* p, qsizetype n);

    QByteArray out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

class JsonReader {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object, End };
    // Objects and arrays nested deeper than this are refused (EJson).
    static constexpr size_t kMaxDepth = 64;

    // The text must outlive the reader.
    explicit JsonReader(QByteArrayView text);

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

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<bool> first_;
};
