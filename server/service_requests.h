#pragma once
// Reading the request documents of the remote data protocol.
#include <QByteArrayView>
#include <QString>

#include <vector>

#include "server/fbvalues.h"

struct NamedValue {
    QString name;
    WireValue value;
};

struct DatasetRequest {
    QString sql;
    std::vector<NamedValue> params;
};

struct OpenRequest {
    QString welcome;
    std::vector<DatasetRequest> datasets;
};

enum class ChangeAction { Insert, Update, Delete };

struct ChangeRequest {
    ChangeAction action = ChangeAction::Insert;
    std::vector<NamedValue> key;    // old values of the key columns (update, delete)
    std::vector<NamedValue> values; // new values of the changed columns (insert, update)
};

struct ApplyRequest {
    QString id; // chosen by the client, the same on a retry of the same changes; may be empty
    QString welcome;
    QString table;
    std::vector<ChangeRequest> changes;
};

// What a request may hold once read.
struct RequestLimits {
    // The SQL text of one dataset, in UTF-8 bytes.
    qint64 maxSqlBytes = qint64(1) << 30;
    // The request as read, estimated (values, names, texts and the objects holding them): a
    // body of many tiny values would otherwise take many times its own size.
    qint64 maxReadBytes = qint64(1) << 40;
};

// The longest welcome text (BASE): a host and a database path.
inline constexpr qsizetype kMaxWelcomeLength = 4096;

// Each reads a request document from its bytes (as received, after inflating) and throws
// EJson on one that does not follow the protocol, EBadRequest on one past the limits.
OpenRequest ReadOpenRequest(QByteArrayView json, const RequestLimits& limits = {});
ApplyRequest ReadApplyRequest(QByteArrayView json, const RequestLimits& limits = {});
std::vector<NamedValue> ReadEventRequest(QByteArrayView json, const RequestLimits& limits = {});

// The value named so (compared without case), or nullptr.
const NamedValue* FindNamed(const std::vector<NamedValue>& values, const QString& name);
