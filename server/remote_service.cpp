#include "server/remote_service.h"

#include "platform/data/protocol/kvsqlparams.h"
#include "server/service_requests.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// The permission rule for reading: one SELECT statement (a trailing ";" is allowed).
void checkSingleSelect(const QString& sql) {
    QString code = SqlCodeOnly(sql).trimmed();
    while (code.endsWith(u';'))
        code = code.chopped(1).trimmed();
    qsizetype n = 0;
    while (n < code.size() && code[n].isLetter())
        ++n;
    const QString first = code.left(n).toUpper();
    if (code.contains(u';') || (first != u"SELECT" && first != u"WITH"))
        throw EPermission(QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
}

// Output names as the client sees them: a name already used gets "_1", "_2", ...
std::vector<std::string> uniqueNames(const std::vector<FbColumnInfo>& columns) {
    std::vector<std::string> names;
    QSet<QString> used;
    for (const FbColumnInfo& c : columns) {
        QString name = QString::fromStdString(c.name);
        if (used.contains(name.toUpper())) {
            int k = 1;
            while (used.contains(QStringLiteral("%1_%2").arg(name.toUpper()).arg(k)))
                ++k;
            name = QStringLiteral("%1_%2").arg(name).arg(k);
        }
        used.insert(name.toUpper());
        names.push_back(name.toStdString());
    }
    return names;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

void bindByName(FbStatement& stmt, const QStringList& occurrences,
                const std::vector<NamedValue>& params) {
    if (stmt.paramCount() != occurrences.size())
        throw Exception(QStringLiteral("Parâmetros sem nome (?) não são aceitos; use :nome."));
    for (int i = 0; i < stmt.paramCount(); ++i) {
        // A parameter the client did not send reads as NULL.
        const NamedValue* nv = FindNamed(params, occurrences[i]);
        if (nv)
            BindWireValue(stmt, i, nv->value);
        else
            stmt.bindNull(i);
    }
}

void writeField(JsonWriter& out, const FbColumnInfo& c, const std::string& name, bool key) {
    out.beginObject();
    out.key("name");
    out.string(name);
    out.key("type");
    out.string(WireTypeName(c.type));
    out.key("size");
    out.integer(c.size);
    out.key("required");
    out.boolean(c.required);
    out.key("relation");
    out.string(c.relation);
    out.key("column");
    out.string(c.column);
    out.key("key");
    out.boolean(key);
    out.endObject();
}

std::vector<std::string> readNames(FbTransaction& tr, const char* sql, const std::string& table) {
    FbStatement stmt(tr, sql);
    WireValue v;
    v.null = false;
    v.bytes = table;
    BindWireValue(stmt, 0, v);
    stmt.execute();
    std::vector<std::string> names;
    while (stmt.fetch()) {
        const XSQLVAR& var = stmt.column(0);
        short n;
        std::memcpy(&n, var.sqldata, 2);
        std::string name(var.sqldata + 2, size_t(n));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        names.push_back(name);
    }
    return names;
}

QByteArray errorReply(const QString& text) {
    JsonWriter out;
    out.beginObject();
    out.key("error");
    out.string(text);
    out.endObject();
    return out.take();
}

} // namespace

RemoteService::RemoteService(ServerSettings settings)
    : settings_(std::move(settings)), pool_(settings_.firebird) {}

ServiceReply RemoteService::guarded(const char* what, const std::function<QByteArray()>& body) {
    try {
        return {200, body()};
    } catch (const EJson& e) {
        return {400, errorReply(QStringLiteral("Requisição inválida (%1): %2")
                                    .arg(QString::fromUtf8(what), e.message()))};
    } catch (const EFirebird& e) {
        return {200, errorReply(QString::fromUtf8(kDatabaseErrorPrefix) + e.message())};
    } catch (const Exception& e) {
        return {200, errorReply(e.message())};
    } catch (const std::exception& e) {
        return {200, errorReply(QString::fromUtf8(e.what()))};
    }
}

void RemoteService::withAttachment(const std::string& database,
                                   const std::function<void(FbAttachment&)>& work) {
    FbPool::Lease lease = pool_.acquire(database);
    try {
        work(*lease);
    } catch (const EFirebird& e) {
        if (e.connectionLost())
            lease.discard();
        throw;
    }
}

std::vector<std::string>
RemoteService::cachedNames(std::map<std::string, std::vector<std::string>>& cache,
                           FbTransaction& tr, const std::string& database, const std::string& table,
                           const char* sql) {
    const std::string cacheKey = database + '\x1f' + table;
    {
        std::lock_guard lock(metaMutex_);
        auto it = cache.find(cacheKey);
        if (it != cache.end())
            return it->second;
    }
    auto names = readNames(tr, sql, table);
    std::lock_guard lock(metaMutex_);
    cache[cacheKey] = names;
    return names;
}

std::vector<std::string> RemoteService::tableColumns(FbTransaction& tr, const std::string& database,
                                                     const std::string& table) {
    return cachedNames(columns_, tr, database, table,
                       "select cast(rdb$field_name as varchar(63)) from rdb$relation_fields "
                       "where rdb$relation_name = ? order by rdb$field_position");
}

std::vector<std::string> RemoteService::primaryKey(FbTransaction& tr, const std::string& database,
                                                   const std::string& table) {
    return cachedNames(keys_, tr, database, table,
                       "select cast(s.rdb$field_name as varchar(63)) "
                       "from rdb$relation_constraints c join rdb$index_segments s "
                       "on s.rdb$index_name = c.rdb$index_name "
                       "where c.rdb$constraint_type = 'PRIMARY KEY' "
                       "and c.rdb$relation_name = ? order by s.rdb$field_position");
}

ServiceReply RemoteService::open(QByteArrayView request) {
    return guarded("abertura", [&] {
        const OpenRequest req = ReadOpenRequest(request);
        for (const DatasetRequest& ds : req.datasets)
            checkSingleSelect(ds.sql);
        const std::string database = settings_.databaseFor(req.welcome);
        JsonWriter out(1 << 16);
        withAttachment(database, [&](FbAttachment& db) {
            FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
            out.beginObject();
            out.key("error");
            out.string(std::string_view());
            out.key("datasets");
            out.beginArray();
            std::string scratch;
            for (const DatasetRequest& ds : req.datasets) {
                const SqlParamScan scan = ScanSqlParams(ds.sql);
                FbStatement stmt(tr, scan.sql.toStdString());
                if (stmt.type() != isc_info_sql_stmt_select)
                    throw EPermission(
                        QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
                bindByName(stmt, scan.occurrences, ds.params);
                stmt.execute();

                std::vector<FbColumnInfo> columns;
                for (int i = 0; i < stmt.columnCount(); ++i)
                    columns.push_back(DescribeColumn(stmt.column(i)));
                const std::vector<std::string> names = uniqueNames(columns);
                out.beginObject();
                out.key("fields");
                out.beginArray();
                for (size_t i = 0; i < columns.size(); ++i) {
                    const FbColumnInfo& c = columns[i];
                    const bool key = !c.relation.empty() &&
                                     contains(primaryKey(tr, database, c.relation), c.column);
                    writeField(out, c, names[i], key);
                }
                out.endArray();
                out.key("rows");
                out.beginArray();
                while (stmt.fetch()) {
                    out.beginArray();
                    for (int i = 0; i < stmt.columnCount(); ++i)
                        WriteColumnValue(out, stmt, i, scratch);
                    out.endArray();
                }
                out.endArray();
                out.endObject();
            }
            out.endArray();
            out.endObject();
            tr.commit();
        });
        return out.take();
    });
}

ServiceReply RemoteService::event(const QString& name, QByteArrayView request) {
    return guarded("evento", [&] {
        const std::vector<NamedValue> params = ReadEventRequest(request);
        if (name != u"GetVersoes")
            throw Exception(QStringLiteral("Evento desconhecido: ") + name);
        const NamedValue* modulo = FindNamed(params, QStringLiteral("modulo"));
        const QString module =
            modulo && !modulo->value.null ? QString::fromStdString(modulo->value.bytes) : QString();
        const ModuleVersion v = settings_.versions.value(module.trimmed().toUpper());
        JsonWriter out;
        out.beginObject();
        out.key("error");
        out.string(std::string_view());
        out.key("params");
        out.beginArray();
        const std::pair<const char*, QString> outputs[] = {
            {"versao", v.versao}, {"link", v.link}, {"msg", v.msg}};
        for (const auto& [outName, value] : outputs) {
            out.beginObject();
            out.key("name");
            out.string(outName);
            out.key("type");
            out.string("string");
            out.key("value");
            out.string(value);
            out.endObject();
        }
        out.endArray();
        out.endObject();
        return out.take();
    });
}
