#pragma once
// How datasets travel in the remote protocol: the open request of one dataset (SQL and
// parameters), the dataset part of an open answer (fields and rows), the apply request of a
// dataset's pending changes. Internal to the remote connection.
#include <QVariant>

#include "platform/data/kvremotedataset.h"
#include "platform/data/protocol/kvjson.h"
#include "platform/data/protocol/kvwire.h"

struct DataSetWire {
    static WireType wireType(FieldType type);
    static FieldType fieldType(WireType type);
    static void writeValue(JsonWriter& out, FieldType type, const QVariant& value);
    static QVariant readValue(JsonReader& in, WireType type);

    static void writeOpenRequest(JsonWriter& out, const RemoteDataSet& ds);
    static RemoteDataSet::OpenResult readOpenResult(JsonReader& in, const RemoteDataSet& ds);

    // The "table" and "changes" members of an apply request, into the open object. False
    // when nothing needs sending. Throws EDatabase when the dataset cannot be applied (no
    // update table, no key).
    static bool writeApplyMembers(JsonWriter& out, const RemoteDataSet& ds);

    // The apply request of these changes with its id as first member: the id of the last
    // unfinished apply when it carried the same changes, else a new one.
    static QByteArray withApplyId(RemoteDataSet& ds, const QByteArray& request);

    static void install(RemoteDataSet& ds, RemoteDataSet::OpenResult result) {
        ds.install(std::move(result));
    }
    static void finishOpen(RemoteDataSet& ds) { ds.finishOpen(); }
    static void commitUpdates(RemoteDataSet& ds) { ds.commitUpdates(); }
};
