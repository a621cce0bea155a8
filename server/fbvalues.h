#pragma once
// Conversion between Firebird's column and parameter buffers and the protocol's JSON values.
#include <functional>
#include <string>

#include "platform/data/protocol/kvjson.h"
#include "platform/data/protocol/kvwire.h"
#include "server/fbclient.h"

// What the protocol tells about one output column.
struct FbColumnInfo {
    std::string name;     // as the query names it (alias, case kept)
    std::string relation; // origin table, empty for expressions
    std::string column;   // origin column, empty for expressions
    WireType type = WireType::String;
    int size = 0; // characters for strings
    bool required = false;
};

FbColumnInfo DescribeColumn(const XSQLVAR& var);

// Whether a value being written may grow on, asked with the writer's size.
using ValueRoom = std::function<bool(qsizetype writerSize)>;

// Writes the current row's value of column i. A BLOB is read and written a segment at a time
// and stops once `room` says no after a segment: false then, and the value is left unfinished
// (the caller drops it).
bool WriteColumnValue(JsonWriter& out, FbStatement& stmt, int i, const ValueRoom& room);

// A value received from a client.
struct WireValue {
    WireType type = WireType::String;
    bool null = true;
    std::string bytes; // strings, memos, BLOBs (decoded), dates as text
    qint64 integer = 0;
    double real = 0;
    bool flag = false;
};

// Reads a JSON value of the given type (null allowed); throws EJson on a malformed value.
WireValue ReadWireValue(JsonReader& in, WireType type);

// The value as text (numbers in decimal, NULL as "NULL").
std::string WireValueText(const WireValue& value);

// Binds a value to parameter i, letting the database convert it to the parameter's type.
void BindWireValue(FbStatement& stmt, int i, const WireValue& value);
