#pragma once
// Raw protocol calls for the conformance tests: requests and answers as Qt JSON documents,
// independent of the codec the server and client share.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

#include "tests/server/support/zzserverfixture.h"

// Readable failure messages for JSON values.
inline void PrintTo(const QJsonValue& v, std::ostream* os) {
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

struct RawAnswer {
    int status = 0;
    QJsonObject body;
    QByteArray encoding; // Content-Encoding of the answer
};

inline RawAnswer CallRaw(const TestServer& server, const QString& operation,
                         const QJsonObject& request, bool gzip = false) {
    const HttpResponse r =
        server.post(operation, QJsonDocument(request).toJson(QJsonDocument::Compact), gzip);
    return {r.status, QJsonDocument::fromJson(r.body).object(), r.header("Content-Encoding")};
}

inline QJsonObject Param(const QString& name, const QString& type, const QJsonValue& value) {
    return {{"name", name}, {"type", type}, {"value", value}};
}

// Opens one SELECT; the answer's first dataset, or the whole answer when it failed.
inline QJsonObject OpenRaw(const TestServer& server, const QString& sql,
                           const QJsonArray& params = {}) {
    const QJsonObject req{{"welcome", server.welcome()},
                          {"datasets", QJsonArray{QJsonObject{{"sql", sql}, {"params", params}}}}};
    const RawAnswer a = CallRaw(server, QStringLiteral("OpenDatasets"), req);
    if (!a.body.value("error").toString().isEmpty())
        return a.body;
    return a.body.value("datasets").toArray().at(0).toObject();
}

inline QString ApplyRaw(const TestServer& server, const QString& table, const QJsonArray& changes) {
    const QJsonObject req{{"welcome", server.welcome()}, {"table", table}, {"changes", changes}};
    return CallRaw(server, QStringLiteral("ApplyUpdates"), req).body.value("error").toString();
}

// The value of `column` in the first row of a one-row SELECT.
inline QJsonValue ScalarRaw(const TestServer& server, const QString& sql) {
    const QJsonObject ds = OpenRaw(server, sql);
    return ds.value("rows").toArray().at(0).toArray().at(0);
}
