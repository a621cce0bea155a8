#include "server/service_requests.h"

namespace {

// Text that goes to the database as a C string would be cut at a NUL: refuse it instead.
QString readCodeText(JsonReader& in, const char* what) {
    const QString text = in.readString();
    if (text.contains(QChar(0)))
        in.fail(what);
    return text;
}

// The longest apply id a client may choose.
constexpr qsizetype kMaxApplyIdLength = 128;

QString readApplyId(JsonReader& in) {
    const QString id = in.readString();
    if (id.isEmpty() || id.size() > kMaxApplyIdLength)
        in.fail("id de gravação vazio ou longo demais");
    for (QChar c : id)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            in.fail("id de gravação com caractere de controle");
    return id;
}

// {"name": ..., "type": ..., "value": ...} in any member order.
NamedValue readNamedValue(JsonReader& in) {
    NamedValue nv;
    QByteArray typeName = "string";
    QByteArrayView rawValue = "null";
    bool named = false;
    in.readObject([&](const QByteArray& key) {
        if (key == "name") {
            nv.name = in.readString();
            named = true;
        } else if (key == "type") {
            typeName = in.readUtf8();
        } else if (key == "value") {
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
    valueReader.expectEnd();
    return nv;
}

std::vector<NamedValue> readNamedValues(JsonReader& in) {
    std::vector<NamedValue> out;
    in.readArray([&] { out.push_back(readNamedValue(in)); });
    return out;
}

DatasetRequest readDataset(JsonReader& in) {
    DatasetRequest d;
    in.readObject([&](const QByteArray& key) {
        if (key == "sql")
            d.sql = readCodeText(in, "SQL com caractere nulo");
        else if (key == "params")
            d.params = readNamedValues(in);
        else
            return false;
        return true;
    });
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

ChangeRequest readChange(JsonReader& in) {
    ChangeRequest c;
    in.readObject([&](const QByteArray& key) {
        if (key == "action")
            c.action = readAction(in);
        else if (key == "key")
            c.key = readNamedValues(in);
        else if (key == "values")
            c.values = readNamedValues(in);
        else
            return false;
        return true;
    });
    return c;
}

// Reads a whole request document; `member` handles the members other than "welcome".
QString readRequest(QByteArrayView json,
                    const std::function<bool(JsonReader&, const QByteArray&)>& member) {
    QString welcome;
    JsonReader in(json);
    in.readObject([&](const QByteArray& key) {
        if (key != "welcome")
            return member(in, key);
        welcome = readCodeText(in, "base com caractere nulo");
        return true;
    });
    in.expectEnd();
    return welcome;
}

} // namespace

OpenRequest ReadOpenRequest(QByteArrayView json) {
    OpenRequest r;
    r.welcome = readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key != "datasets")
            return false;
        in.readArray([&] { r.datasets.push_back(readDataset(in)); });
        return true;
    });
    return r;
}

ApplyRequest ReadApplyRequest(QByteArrayView json) {
    ApplyRequest r;
    r.welcome = readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key == "id")
            r.id = readApplyId(in);
        else if (key == "table")
            r.table = in.readString();
        else if (key == "changes")
            in.readArray([&] { r.changes.push_back(readChange(in)); });
        else
            return false;
        return true;
    });
    return r;
}

std::vector<NamedValue> ReadEventRequest(QByteArrayView json) {
    std::vector<NamedValue> params;
    readRequest(json, [&](JsonReader& in, const QByteArray& key) {
        if (key != "params")
            return false;
        params = readNamedValues(in);
        return true;
    });
    return params;
}

const NamedValue* FindNamed(const std::vector<NamedValue>& values, const QString& name) {
    for (const NamedValue& v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}
