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

// Each reads a request document from its bytes (as received, after inflating) and throws
// EJson on one that does not follow the protocol.
OpenRequest ReadOpenRequest(QByteArrayView json);
ApplyRequest ReadApplyRequest(QByteArrayView json);
std::vector<NamedValue> ReadEventRequest(QByteArrayView json);

// The value named so (compared without case), or nullptr.
const NamedValue* FindNamed(const std::vector<NamedValue>& values, const QString& name);
