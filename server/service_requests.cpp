/*
 * Turns the JSON bodies of the open, apply and event requests into the structs of
 * service_requests.h, checking each part as it is read. Every reader of one request shares a
 * single Reading, which adds up an estimate of what the parsed values hold and throws EBadRequest
 * once that passes maxReadBytes. Strings are taken raw and measured before they are decoded, so an
 * oversized member is refused without being built. readRequest reads the "welcome" member itself
 * and passes every other member to a callback that each request supplies, then requires the
 * document to end.
 */
#include "server/service_requests.h"

#include "server/read_rule.h"
#include "server/server_settings.h"

namespace {

// What the request read so far holds, against its limits.
class Reading {
public:
    explicit Reading(const RequestLimits& limits) : limits_(limits) {}

    const RequestLimits& limits() const { return limits_; }

    // Counts an object of the request with the heap bytes it holds; a vector's element
    // counts twice, for the room its growth leaves.
    template <typename T> void hold(const T&, qint64 heapBytes, bool inVector = true) {
        // The object's own size is counted once, or twice when it sits in a vector. For example,
        // if sizeof(T) were 48 and the name had 10 characters, the total would grow by 96 + 52.
        used_ += qint64(sizeof(T)) * (inVector ? 2 : 1) + heapBytes;
        if (used_ > limits_.maxReadBytes)
            throw EBadRequest(
                QStringLiteral("A requisição tem valores demais: lida, passaria de %1 MB, o "
                               "limite do servidor (MAX_REQUISICAO_MB).")
                    .arg(limits_.maxReadBytes >> 20));
    }

private:
    RequestLimits limits_;
    qint64 used_ = 0;
};

qint64 heapOf(const QString& s) {
    // QString stores two bytes per UTF-16 unit, plus 32 for its header. A 10-character name counts
    // 52; an empty one counts nothing.
    return s.isEmpty() ? 0 : 2 * s.size() + 32;
}

qint64 heapOf(const std::string& s) {
    // Strings shorter than 16 bytes count as kept inside the object itself.
    return s.size() < 16 ? 0 : qint64(s.size()) + 16;
}

// A string member whose JSON is longer than `maxBytes` of text could hold is refused before it is
// decoded (an escape takes six bytes of JSON for one of text, so nothing shorter is refused).
QByteArrayView rawString(JsonReader& in, qint64 maxBytes, const std::function<void()>& tooLong) {
    const QByteArrayView raw = in.readRaw();
    // The raw slice includes its two quotes. With maxBytes 1024, a slice longer than 6146 bytes is
    // refused; a shorter slice may still decode too long, which the callers check afterwards.
    if (raw.size() - 2 > 6 * maxBytes)
        tooLong();
    return raw;
}

// Text that goes to the database as a C string would be cut at a NUL: refuse it instead.
QString readCodeText(JsonReader& in, const char* what) {
    const QString text = in.readString();
    // Refusing the text keeps the database from running a statement or opening a path cut short of
    // what the client sent.
    if (text.contains(QChar(0)))
        in.fail(what);
    return text;
}

QString readSql(JsonReader& in, const Reading& reading) {
    const qint64 max = reading.limits().maxSqlBytes;
    // A second reader decodes only the raw slice. CheckSqlLength then applies the exact limit to
    // the decoded text.
    JsonReader text(rawString(in, max, [&] { RefuseLongSql(max); }));
    QString sql = readCodeText(text, "SQL com caractere nulo");
    CheckSqlLength(sql, max);
    return sql;
}

QString readWelcome(JsonReader& in) {
    const auto tooLong = [&] { in.fail("base longa demais"); };
    JsonReader text(rawString(in, kMaxWelcomeLength, tooLong));
    const QString welcome = readCodeText(text, "base com caractere nulo");
    // The raw check only bounds the JSON's size. This compares the decoded length in UTF-16 units.
    if (welcome.size() > kMaxWelcomeLength)
        tooLong();
    return welcome;
}

// Column, parameter and table names: the engine's own are much shorter.
constexpr qsizetype kMaxNameLength = 1024;

QString readName(JsonReader& in) {
    const auto tooLong = [&] { in.fail("nome longo demais"); };
    JsonReader text(rawString(in, kMaxNameLength, tooLong));
    const QString name = text.readString();
    if (name.size() > kMaxNameLength)
        tooLong();
    return name;
}

// The longest apply id a client may choose.
constexpr qsizetype kMaxApplyIdLength = 128;

// An id is optional in the request, but when it is present it must be non-empty and at most 128
// characters.
QString readApplyId(JsonReader& in) {
    const QString id = in.readString();
    if (id.isEmpty() || id.size() > kMaxApplyIdLength)
        in.fail("id de gravação vazio ou longo demais");
    // This refuses C0 control characters and DEL anywhere in the id.
    for (QChar c : id)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            in.fail("id de gravação com caractere de controle");
    return id;
}

// {"name": ..., "type": ..., "value": ...} in any member order.
NamedValue readNamedValue(JsonReader& in, Reading& reading) {
    NamedValue nv;
    // A value with no "type" member is read as a string, and one with no "value" member is read as
    // JSON null.
    QByteArray typeName = "string";
    QByteArrayView rawValue = "null";
    bool named = false;
    in.readObject([&](const QByteArray& key) {
        if (key == "name") {
            nv.name = readName(in);
            named = true;
        } else if (key == "type") {
            typeName = readName(in).toUtf8();
        } else if (key == "value") {
            // The value is kept raw until the loop ends, because "type" may come after it and
            // decides how it is read.
            rawValue = in.readRaw();
        } else {
            return false;
        }
        return true;
    });
    if (!named)
        in.fail("valor sem nome");
    WireType type;
    if (!WireTypeFromName(typeName, type))
        in.fail("tipo desconhecido");
    JsonReader valueReader(rawValue);
    nv.value = ReadWireValue(valueReader, type);
    // The raw value must be one complete JSON value, with nothing after it.
    valueReader.expectEnd();
    // Counted after decoding, so the estimate covers the decoded bytes, not the JSON spelling.
    reading.hold(nv, heapOf(nv.name) + heapOf(nv.value.bytes));
    return nv;
}

std::vector<NamedValue> readNamedValues(JsonReader& in, Reading& reading) {
    std::vector<NamedValue> out;
    in.readArray([&] { out.push_back(readNamedValue(in, reading)); });
    return out;
}

DatasetRequest readDataset(JsonReader& in, Reading& reading) {
    DatasetRequest d;
    in.readObject([&](const QByteArray& key) {
        if (key == "sql")
            d.sql = readSql(in, reading);
        else if (key == "params")
            d.params = readNamedValues(in, reading);
        else
            return false;
        return true;
    });
    reading.hold(d, heapOf(d.sql));
    return d;
}

ChangeAction readAction(JsonReader& in) {
    const QByteArray a = in.readUtf8();
    if (a == "insert")
        return ChangeAction::Insert;
    if (a == "update")
        return ChangeAction::Update;
    if (a == "delete")
        return ChangeAction::Delete;
    in.fail("ação desconhecida");
}

ChangeRequest readChange(JsonReader& in, Reading& reading) {
    ChangeRequest c;
    in.readObject([&](const QByteArray& key) {
        if (key == "action")
            c.action = readAction(in);
        else if (key == "key")
            c.key = readNamedValues(in, reading);
        else if (key == "values")
            c.values = readNamedValues(in, reading);
        else
            return false;
        return true;
    });
    // Heap is zero here because every element of key and values was already counted by
    // readNamedValue.
    reading.hold(c, 0);
    return c;
}

// Reads a whole request document; `member` handles the members other than "welcome".
QString readRequest(QByteArrayView json,
                    const std::function<bool(JsonReader&, const QByteArray&)>& member) {
    QString welcome;
    JsonReader in(json);
    in.readObject([&](const QByteArray& key) {
        // Unknown members go to the request's callback; its false return is passed on to
        // readObject unchanged.
        if (key != "welcome")
            return member(in, key);
        welcome = readWelcome(in);
        return true;
    });
    in.expectEnd();
    return welcome;
}

} // namespace

OpenRequest ReadOpenRequest(QByteArrayView json, const RequestLimits& limits) {
    OpenRequest r;
    Reading reading(limits);
    r.welcome = readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key != "datasets")
            return false;
        // All datasets share one Reading, so maxReadBytes bounds the whole request rather than
        // each dataset.
        in.readArray([&] { r.datasets.push_back(readDataset(in, reading)); });
        return true;
    });
    return r;
}

ApplyRequest ReadApplyRequest(QByteArrayView json, const RequestLimits& limits) {
    ApplyRequest r;
    Reading reading(limits);
    r.welcome = readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key == "id")
            r.id = readApplyId(in);
        else if (key == "table")
            r.table = readName(in);
        else if (key == "changes")
            in.readArray([&] { r.changes.push_back(readChange(in, reading)); });
        else
            return false;
        return true;
    });
    return r;
}

std::vector<NamedValue> ReadEventRequest(QByteArrayView json, const RequestLimits& limits) {
    std::vector<NamedValue> params;
    Reading reading(limits);
    // An event request's welcome is read and checked like the others, but is not returned.
    readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key != "params")
            return false;
        params = readNamedValues(in, reading);
        return true;
    });
    return params;
}

// When names repeat, the first match in vector order is returned.
const NamedValue* FindNamed(const std::vector<NamedValue>& values, const QString& name) {
    for (const NamedValue& v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}
