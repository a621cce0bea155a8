/*
 * Converts between datasets and the JSON of the remote protocol. Field types map to wire types and
 * back, with Currency travelling as Float. Values go through JsonWriter and JsonReader, with dates
 * and times as formatted text and blobs as base64. OpenResultReader builds an OpenResult from an
 * answer: readFields must come first and maps answer columns to fields, and each readRow then
 * packs one record. writeApplyMembers serializes a dataset's pending records in change order, and
 * withApplyId keeps one id while the same request is resent.
 */
#include "platform/data/kvdatasetwire.h"

#include "platform/data/protocol/kvsqlparams.h"

#include <QUuid>

#include <algorithm>

namespace {

// The variant kind each type is held as; values of another kind need converting.
int storageKind(FieldType t) {
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return 0;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return 1;
    case FieldType::Float:
    case FieldType::Currency:
        return 2;
    default:
        // Types not paired above get a kind from their own enum value, so a Date field fed from a
        // DateTime column still counts as needing conversion.
        return 10 + int(t);
    }
}

QDateTime wireToDateTime(const WireDateTime& v) {
    // Wire fractions are ten times finer than milliseconds: fraction 2500 becomes 250 ms, the
    // inverse of dateTimeToWire. The result is marked UTC.
    return QDateTime(QDate(v.year, v.month, v.day),
                     QTime(v.hour, v.minute, v.second, v.fraction / 10), Qt::UTC);
}

WireDateTime dateTimeToWire(const QDate& d, const QTime& t) {
    WireDateTime v;
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.minute = t.minute();
    v.second = t.second();
    v.fraction = t.msec() * 10;
    return v;
}

void writeNamedValue(JsonWriter& out, const QString& name, FieldType type, const QVariant& value) {
    out.beginObject();
    out.key("name");
    out.string(name);
    out.key("type");
    // The type name comes from the field type through wireType, so a Currency parameter is
    // labelled as Float.
    out.string(WireTypeName(DataSetWire::wireType(type)));
    out.key("value");
    DataSetWire::writeValue(out, type, value);
    out.endObject();
}

} // namespace

WireType DataSetWire::wireType(FieldType type) {
    switch (type) {
    case FieldType::String:
        return WireType::String;
    case FieldType::Integer:
        return WireType::Integer;
    case FieldType::LargeInt:
        return WireType::LargeInt;
    case FieldType::Float:
    case FieldType::Currency:
        return WireType::Float;
    case FieldType::Boolean:
        return WireType::Boolean;
    case FieldType::Date:
        return WireType::Date;
    case FieldType::Time:
        return WireType::Time;
    case FieldType::DateTime:
        return WireType::DateTime;
    case FieldType::Memo:
        return WireType::Memo;
    case FieldType::Blob:
        return WireType::Blob;
    }
    // Reached only for a value outside the enumerators; such a type travels as String.
    return WireType::String;
}

FieldType DataSetWire::fieldType(WireType type) {
    switch (type) {
    case WireType::String:
        return FieldType::String;
    case WireType::Integer:
        return FieldType::Integer;
    case WireType::LargeInt:
        return FieldType::LargeInt;
    case WireType::Float:
        return FieldType::Float;
    case WireType::Boolean:
        return FieldType::Boolean;
    case WireType::Date:
        return FieldType::Date;
    case WireType::Time:
        return FieldType::Time;
    case WireType::DateTime:
        return FieldType::DateTime;
    case WireType::Memo:
        return FieldType::Memo;
    case WireType::Blob:
        return FieldType::Blob;
    }
    // Reached only for a value outside the enumerators; such a type is read as String.
    return FieldType::String;
}

void DataSetWire::writeValue(JsonWriter& out, FieldType type, const QVariant& value) {
    // NULL is written as JSON null whatever the type, before any conversion is tried.
    if (value.isNull()) {
        out.null();
        return;
    }
    // Holds the formatted date and time text; each Format call returns the length it wrote, which
    // sizes the view.
    char buf[40];
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        out.string(value.toString());
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        out.integer(value.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        out.number(value.toDouble());
        break;
    case FieldType::Boolean:
        out.boolean(value.toBool());
        break;
    case FieldType::Date: {
        // Date fields also accept a QDateTime value, of which only the date is sent.
        const QDate d =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        out.string(
            std::string_view(buf, size_t(FormatWireDate(buf, dateTimeToWire(d, QTime(0, 0))))));
        break;
    }
    case FieldType::Time: {
        const QTime t =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        // dateTimeToWire needs a date; for a time-only value a fixed one fills that part.
        out.string(std::string_view(
            buf, size_t(FormatWireTime(buf, dateTimeToWire(QDate(2000, 1, 1), t)))));
        break;
    }
    case FieldType::DateTime: {
        // A plain QDate sent to a DateTime field is taken as that day at midnight.
        const QDateTime t = value.typeId() == QMetaType::QDate
                                ? QDateTime(value.toDate(), QTime(0, 0))
                                : value.toDateTime();
        out.string(std::string_view(
            buf, size_t(FormatWireDateTime(buf, dateTimeToWire(t.date(), t.time())))));
        break;
    }
    case FieldType::Blob: {
        const QByteArray b64 = value.toByteArray().toBase64();
        out.string(std::string_view(b64.constData(), size_t(b64.size())));
        break;
    }
    }
}

QVariant DataSetWire::readValue(JsonReader& in, WireType type) {
    // JSON null is NULL for any wire type; otherwise the JSON value must have the shape the type
    // expects.
    if (in.tryNull())
        return {};
    switch (type) {
    case WireType::String:
    case WireType::Memo:
        return QVariant(in.readString());
    case WireType::Integer:
    case WireType::LargeInt:
        return QVariant(in.readInt64());
    case WireType::Float:
        return QVariant(in.readDouble());
    case WireType::Boolean:
        return QVariant(in.readBool());
    case WireType::Date:
    case WireType::Time:
    case WireType::DateTime: {
        const QByteArray text = in.readUtf8();
        const std::string_view sv(text.constData(), size_t(text.size()));
        WireDateTime v;
        // Each parser runs only for its own type; text it rejects reaches in.fail.
        if (type == WireType::Date && ParseWireDate(sv, v))
            return QVariant(QDate(v.year, v.month, v.day));
        if (type == WireType::Time && ParseWireTime(sv, v))
            return QVariant(QTime(v.hour, v.minute, v.second, v.fraction / 10));
        if (type == WireType::DateTime && ParseWireDateTime(sv, v))
            return QVariant(wireToDateTime(v));
        in.fail("data ou hora inválida");
    }
    case WireType::Blob: {
        // Decoding is strict: an invalid base64 character fails the read rather than being
        // skipped.
        const auto decoded =
            QByteArray::fromBase64Encoding(in.readUtf8(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            in.fail("base64 inválido");
        return QVariant(decoded.decoded);
    }
    }
    return {};
}

void DataSetWire::writeOpenRequest(JsonWriter& out, const RemoteDataSet& ds) {
    out.beginObject();
    out.key("sql");
    out.string(ds.sql());
    out.key("params");
    out.beginArray();
    auto& params = const_cast<RemoteDataSet&>(ds).params();
    // Parameters are written in the order SqlParamNames finds them in the SQL text; names with no
    // matching Param are left out.
    for (const QString& name : SqlParamNames(ds.sql()))
        if (const Param* p = params.findParam(name))
            writeNamedValue(out, p->name(), p->dataType(), p->value());
    out.endArray();
    out.endObject();
}

OpenResultReader::Column OpenResultReader::readColumn(JsonReader& in) {
    Column c;
    // Known keys fill the column; any other key makes the callback return false, leaving that key
    // to readObject.
    in.readObject([&](const QByteArray& key) {
        if (key == "name")
            c.name = in.readString();
        else if (key == "type") {
            if (!WireTypeFromName(in.readUtf8(), c.type))
                in.fail("tipo de campo desconhecido");
        } else if (key == "size")
            c.size = int(in.readInt64());
        else if (key == "required")
            c.required = in.readBool();
        else if (key == "relation")
            c.relation = in.readString();
        else if (key == "column")
            c.column = in.readString();
        else if (key == "key")
            c.key = in.readBool();
        else
            return false;
        return true;
    });
    return c;
}

void OpenResultReader::readFields(JsonReader& in) {
    columns_.clear();
    // Columns are mapped only once the whole array is read, since a declared field may match any
    // of them.
    in.readArray([&] { columns_.push_back(readColumn(in)); });
    mapColumns();
    fieldsRead_ = true;
}

void OpenResultReader::mapColumns() {
    result_.dynamicFields.clear();
    result_.origins.clear();
    // Without declared fields, column c becomes field c with the column's name, type, size and
    // required flag, and its origin.
    if (!ds_.persistentFields_) {
        for (size_t c = 0; c < columns_.size(); ++c) {
            Column& col = columns_[c];
            FieldDef def;
            def.name = col.name;
            def.type = DataSetWire::fieldType(col.type);
            def.size = col.size;
            def.required = col.required;
            result_.dynamicFields.push_back(def);
            result_.origins.push_back({col.relation, col.column, col.key});
            col.field = int(c);
        }
        width_ = int(columns_.size());
        return;
    }
    // With declared fields the row width is the field count, whatever the answer holds; columns no
    // field claims keep field -1 and their values are skipped.
    width_ = ds_.fieldCount();
    result_.origins.resize(size_t(width_));
    for (int f = 0; f < width_; ++f) {
        const Field& field = ds_.field(f);
        // Calculated fields take no column and keep the empty origin resize gave them.
        if (field.calculated())
            continue;
        // Names match without regard to case: a field Total takes a column named TOTAL.
        auto it = std::find_if(columns_.begin(), columns_.end(), [&](const Column& c) {
            return c.name.compare(field.fieldName(), Qt::CaseInsensitive) == 0;
        });
        if (it == columns_.end())
            throw EDatabase(
                QStringLiteral("%1: campo '%2' não encontrado").arg(ds_.name(), field.fieldName()));
        it->field = f;
        // Conversion is needed only when storage kinds differ: an Integer field from a LargeInt
        // column is packed directly, while an Integer field from a Float column is coerced.
        it->convert =
            storageKind(field.dataType()) != storageKind(DataSetWire::fieldType(it->type));
        result_.origins[size_t(f)] = {it->relation, it->column, it->key};
    }
}

void OpenResultReader::readValue(JsonReader& in, const Column& column) {
    const int f = column.field;
    // Columns no field claims are read past, so the reader stays on the next element.
    if (f < 0) {
        in.skipValue();
        return;
    }
    if (in.tryNull()) {
        row_.addNull(f);
        return;
    }
    // Mismatched types go through a QVariant and the field's coerce; the cases below pack the JSON
    // value straight into the row builder.
    if (column.convert) {
        row_.add(f, ds_.field(f).coerce(DataSetWire::readValue(in, column.type)));
        return;
    }
    WireDateTime v;
    switch (column.type) {
    case WireType::String:
    case WireType::Memo:
        // scratch_ backs the view and is reused by every read, so the view serves only this call.
        row_.addUtf8(f, in.readUtf8View(scratch_));
        return;
    case WireType::Integer:
    case WireType::LargeInt:
        row_.addInteger(f, in.readInt64());
        return;
    case WireType::Float:
        row_.addDouble(f, in.readDouble());
        return;
    case WireType::Boolean:
        row_.addBool(f, in.readBool());
        return;
    case WireType::Date:
        if (!ParseWireDate(in.readUtf8View(scratch_), v))
            in.fail("data inválida");
        row_.addDate(f, v.year, v.month, v.day);
        return;
    case WireType::Time:
        if (!ParseWireTime(in.readUtf8View(scratch_), v))
            in.fail("hora inválida");
        row_.addTime(f, v.hour, v.minute, v.second, v.fraction / 10);
        return;
    case WireType::DateTime:
        if (!ParseWireDateTime(in.readUtf8View(scratch_), v))
            in.fail("data e hora inválidas");
        row_.addDateTime(f, v.year, v.month, v.day, v.hour, v.minute, v.second, v.fraction / 10);
        return;
    case WireType::Blob: {
        const auto decoded =
            QByteArray::fromBase64Encoding(in.readUtf8(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            in.fail("base64 inválido");
        row_.addBytes(f, {decoded.decoded.constData(), size_t(decoded.decoded.size())});
        return;
    }
    }
}

void OpenResultReader::readRow(JsonReader& in) {
    // Rows need the column map; a row arriving before the fields cannot be placed.
    if (!fieldsRead_)
        in.fail("linhas antes dos campos");
    // The row has one slot per field (width_), while the loop counts one element per column.
    row_.start(width_);
    in.beginArray();
    size_t c = 0;
    while (in.nextElement()) {
        // A row must hold exactly one value per column: with 4 columns, a fifth element or only
        // three elements fails the read.
        if (c >= columns_.size())
            in.fail("linha com valores demais");
        readValue(in, columns_[c]);
        ++c;
    }
    if (c != columns_.size())
        in.fail("linha com valores de menos");
    RemoteDataSet::Record r;
    r.values = row_.finish();
    result_.rows.push_back(std::move(r));
}

bool DataSetWire::writeApplyMembers(JsonWriter& out, const RemoteDataSet& ds) {
    const QString& table = ds.updateTable();
    if (table.isEmpty())
        throw EDatabase(QStringLiteral("%1 não tem tabela de atualização").arg(ds.name()));
    std::vector<const Field*> keys;
    // Keys marked on the fields win; only without any are server key columns of the update table
    // used, their origin table matched without regard to case.
    for (int f = 0; f < ds.fieldCount(); ++f)
        if (ds.field(f).isKey())
            keys.push_back(&ds.field(f));
    if (keys.empty())
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const Field& field = ds.field(f);
            if (field.serverKey() && field.originTable().compare(table, Qt::CaseInsensitive) == 0)
                keys.push_back(&field);
        }
    std::vector<const RemoteDataSet::Record*> changes;
    // Deleted records live apart in deleted_; both lists are merged and sorted by changeSeq, so
    // the server receives changes in the order they were made.
    for (const auto& r : ds.records_)
        if (r.status != RemoteDataSet::RecordStatus::Unchanged)
            changes.push_back(&r);
    for (const auto& r : ds.deleted_)
        changes.push_back(&r);
    std::sort(changes.begin(), changes.end(),
              [](const auto* a, const auto* b) { return a->changeSeq < b->changeSeq; });

    out.key("table");
    out.string(table);
    out.key("changes");
    out.beginArray();
    int written = 0;
    for (const RemoteDataSet::Record* r : changes) {
        using S = RemoteDataSet::RecordStatus;
        std::vector<const Field*> values;
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const Field& field = ds.field(f);
            // Only fields updatable for this table are sent, and a deletion sends no values.
            if (r->status == S::Deleted || !field.updatable(table))
                continue;
            // An insert sends its non-NULL values, an update only the values that differ from the
            // record's original.
            if ((r->status == S::Inserted && !r->values.at(f).isNull()) ||
                (r->status == S::Modified && !r->values.sameAt(f, r->original)))
                values.push_back(&field);
        }
        // A deletion is always written, since it needs only its key.
        if (r->status != S::Deleted && values.empty())
            continue; // nothing of the update table changed
        // Inserts need no key, so a dataset without keys still sends them; the error comes only
        // when an update or delete remains.
        if (r->status != S::Inserted && keys.empty())
            throw EDatabase(QStringLiteral("%1: nenhum campo chave identifica os registros de %2")
                                .arg(ds.name(), table));
        out.beginObject();
        out.key("action");
        out.string(r->status == S::Inserted   ? "insert"
                   : r->status == S::Modified ? "update"
                                              : "delete");
        if (r->status != S::Inserted) {
            out.key("key");
            out.beginArray();
            // Key values come from the original record, so an update that changes a key column
            // still names the row as the server has it. The name is the origin column, or the
            // field name when no origin is known.
            for (const Field* k : keys)
                writeNamedValue(out,
                                k->originColumn().isEmpty() ? k->fieldName() : k->originColumn(),
                                k->dataType(), r->original.at(k->index()));
            out.endArray();
        }
        if (r->status != S::Deleted) {
            out.key("values");
            out.beginArray();
            for (const Field* f : values)
                writeNamedValue(out, f->originColumn(), f->dataType(), r->values.at(f->index()));
            out.endArray();
        }
        out.endObject();
        ++written;
    }
    out.endArray();
    // False when every change was skipped, including when there were none.
    return written > 0;
}

QByteArray DataSetWire::withApplyId(RemoteDataSet& ds, const QByteArray& request) {
    // A new id is made when the request differs from the last unfinished one or no id is stored,
    // so resending the same changes keeps the same id: "{"table":...}" becomes "{"id":"<that
    // id>","table":...}".
    if (ds.unfinishedApply_ != request || ds.unfinishedApplyId_.isEmpty()) {
        ds.unfinishedApply_ = request;
        ds.unfinishedApplyId_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    // The request is an object: the id goes in right after its opening brace.
    return "{\"id\":\"" + ds.unfinishedApplyId_ + "\"," + request.mid(1);
}
