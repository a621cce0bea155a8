#include "server/service_requests.h"

namespace {

// {"name": ..., "type": ..., "value": ...} in any member order.
NamedValue readNamedValue(JsonReader& in) {
    NamedValue nv;
    QByteArray typeName = "string";
    QByteArrayView rawValue = "null";
    bool named = false;
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "name") {
            nv.name = in.readString();
            named = true;
        } else if (key == "type") {
            typeName = in.readUtf8();
        } else if (key == "value") {
            rawValue = in.readRaw();
        } else {
            in.skipValue();
        }
    }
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
    in.beginArray();
    while (in.nextElement())
        out.push_back(readNamedValue(in));
    return out;
}

DatasetRequest readDataset(JsonReader& in) {
    DatasetRequest d;
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "sql")
            d.sql = in.readString();
        else if (key == "params")
            d.params = readNamedValues(in);
        else
            in.skipValue();
    }
    return d;
}

ChangeRequest readChange(JsonReader& in) {
    ChangeRequest c;
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "action") {
            const QByteArray a = in.readUtf8();
            if (a == "insert")
                c.action = ChangeAction::Insert;
            else if (a == "update")
                c.action = ChangeAction::Update;
            else if (a == "delete")
                c.action = ChangeAction::Delete;
            else
                in.fail("ação desconhecida");
        } else if (key == "key") {
            c.key = readNamedValues(in);
        } else if (key == "values") {
            c.values = readNamedValues(in);
        } else {
            in.skipValue();
        }
    }
    return c;
}

} // namespace

OpenRequest ReadOpenRequest(QByteArrayView json) {
    OpenRequest r;
    JsonReader in(json);
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "welcome") {
            r.welcome = in.readString();
        } else if (key == "datasets") {
            in.beginArray();
            while (in.nextElement())
                r.datasets.push_back(readDataset(in));
        } else {
            in.skipValue();
        }
    }
    in.expectEnd();
    return r;
}

ApplyRequest ReadApplyRequest(QByteArrayView json) {
    ApplyRequest r;
    JsonReader in(json);
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "welcome") {
            r.welcome = in.readString();
        } else if (key == "table") {
            r.table = in.readString();
        } else if (key == "changes") {
            in.beginArray();
            while (in.nextElement())
                r.changes.push_back(readChange(in));
        } else {
            in.skipValue();
        }
    }
    in.expectEnd();
    return r;
}

std::vector<NamedValue> ReadEventRequest(QByteArrayView json) {
    std::vector<NamedValue> params;
    JsonReader in(json);
    in.beginObject();
    QByteArray key;
    while (in.nextKey(key)) {
        if (key == "params")
            params = readNamedValues(in);
        else
            in.skipValue();
    }
    in.expectEnd();
    return params;
}

const NamedValue* FindNamed(const std::vector<NamedValue>& values, const QString& name) {
    for (const NamedValue& v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}
