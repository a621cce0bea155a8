#pragma once
// How datasets travel in the remote protocol: the open request of one dataset (SQL and
// parameters), the dataset part of an open answer (fields and rows), the apply request of a
// dataset's pending changes. Internal to the remote connection.
#include <QVariant>

#include "platform/data/kvpackedrow.h"
#include "platform/data/kvremotedataset.h"
#include "platform/data/protocol/kvjson.h"
#include "platform/data/protocol/kvwire.h"

struct DataSetWire {
    static WireType wireType(FieldType type);
    static FieldType fieldType(WireType type);
    static void writeValue(JsonWriter& out, FieldType type, const QVariant& value);
    static QVariant readValue(JsonReader& in, WireType type);

    static void writeOpenRequest(JsonWriter& out, const RemoteDataSet& ds);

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
    // The records of an open dataset moved out; the dataset closes.
    static std::vector<RemoteDataSet::Record> takeRecords(RemoteDataSet& ds) {
        std::vector<RemoteDataSet::Record> records;
        ds.closeKeeping(&records);
        return records;
    }
    static void commitUpdates(RemoteDataSet& ds) { ds.commitUpdates(); }
};

// Reads one dataset of an open answer for the dataset it is meant for: the "fields" array
// first, then the rows one at a time, each packed into a record as it is read.
class OpenResultReader {
public:
    explicit OpenResultReader(const RemoteDataSet& ds) : ds_(ds) {}

    // The "fields" array: declared fields take the columns of the same name (EDatabase for a
    // declared field the answer lacks); without declared fields each column makes a field.
    void readFields(JsonReader& in);
    bool hasFields() const { return fieldsRead_; }
    // One element of the "rows" array.
    void readRow(JsonReader& in);
    RemoteDataSet::OpenResult take() { return std::move(result_); }

private:
    struct Column {
        QString name;
        WireType type = WireType::String;
        int size = 0;
        bool required = false;
        QString relation;
        QString column;
        bool key = false;
        int field = -1;       // the field it fills, -1 for none
        bool convert = false; // its values need converting to the field's type
    };
    static Column readColumn(JsonReader& in);
    void mapColumns();
    void readValue(JsonReader& in, const Column& column);

    const RemoteDataSet& ds_;
    std::vector<Column> columns_;
    bool fieldsRead_ = false;
    int width_ = 0;
    RemoteDataSet::OpenResult result_;
    PackedRow::Builder row_;
    QByteArray scratch_;
};
