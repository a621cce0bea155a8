#include "server/remote_service.h"

#include "platform/data/protocol/kvsqlparams.h"
#include "server/read_rule.h"
#include "server/service_requests.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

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

// Why the database work of a request was cancelled, as its client reads it.
QString cancelText(StatementWatch::Reason reason, const QueryLimits& limits) {
    switch (reason) {
    case StatementWatch::Reason::TimeLimit:
        return QString::fromUtf8(kDatabaseErrorPrefix) +
               QStringLiteral("A instrução passou do tempo limite de %1 s do servidor "
                              "(TEMPO_INSTRUCAO) e foi cancelada.")
                   .arg(limits.statementSeconds);
    case StatementWatch::Reason::ClientGone:
        return QStringLiteral("Requisição cancelada: o cliente desconectou.");
    default:
        return QStringLiteral("Requisição cancelada: o servidor está sendo encerrado.");
    }
}

// Counts what an open sends back and refuses to go past the limits (told after each row).
class AnswerBudget {
public:
    AnswerBudget(const QueryLimits& limits, const JsonWriter& out) : limits_(limits), out_(out) {}
    void row() {
        if (++rows_ > limits_.maxRows)
            throw Exception(QStringLiteral("A consulta passou do limite de %1 linhas por "
                                           "requisição do servidor (MAX_LINHAS).")
                                .arg(limits_.maxRows));
        if (out_.data().size() > limits_.maxAnswerBytes)
            throw Exception(QStringLiteral("A resposta passou do limite de %1 MB por requisição "
                                           "do servidor (MAX_RESPOSTA_MB).")
                                .arg(limits_.maxAnswerBytes >> 20));
    }

private:
    const QueryLimits& limits_;
    const JsonWriter& out_;
    qint64 rows_ = 0;
};

// Writes the fields and rows of an executed statement; `isKey` tells whether a table's column
// belongs to its primary key.
void writeDataset(JsonWriter& out, FbStatement& stmt, AnswerBudget& budget,
                  const std::function<bool(const std::string&, const std::string&)>& isKey) {
    std::vector<FbColumnInfo> columns;
    for (int i = 0; i < stmt.columnCount(); ++i)
        columns.push_back(DescribeColumn(stmt.column(i)));
    const std::vector<std::string> names = uniqueNames(columns);
    out.beginObject();
    out.key("fields");
    out.beginArray();
    for (size_t i = 0; i < columns.size(); ++i) {
        const FbColumnInfo& c = columns[i];
        const bool key = !c.relation.empty() && isKey(c.relation, c.column);
        writeField(out, c, names[i], key);
    }
    out.endArray();
    out.key("rows");
    out.beginArray();
    std::string scratch;
    while (stmt.fetch()) {
        out.beginArray();
        for (int i = 0; i < stmt.columnCount(); ++i)
            WriteColumnValue(out, stmt, i, scratch);
        out.endArray();
        budget.row();
    }
    out.endArray();
    out.endObject();
}

} // namespace

QByteArray ErrorAnswer(const QString& text) {
    JsonWriter out;
    out.beginObject();
    out.key("error");
    out.string(text);
    out.endObject();
    return out.take();
}

RemoteService::RemoteService(ServerSettings settings)
    : settings_(std::move(settings)),
      pool_(settings_.firebird, std::size_t(settings_.http.workers)) {}

void RemoteService::stop() {
    watch_.stopAll();
}

ServiceReply RemoteService::guarded(const char* what, const std::function<QByteArray()>& body) {
    try {
        return {200, body()};
    } catch (const EJson& e) {
        return {400, ErrorAnswer(QStringLiteral("Requisição inválida (%1): %2")
                                     .arg(QString::fromUtf8(what), e.message()))};
    } catch (const EFirebird& e) {
        return {200, ErrorAnswer(QString::fromUtf8(kDatabaseErrorPrefix) + e.message())};
    } catch (const Exception& e) {
        return {200, ErrorAnswer(e.message())};
    } catch (const std::exception& e) {
        return {200, ErrorAnswer(QString::fromUtf8(e.what()))};
    }
}

void RemoteService::withAttachment(const std::string& database, const CallContext& call,
                                   const std::function<void(FbAttachment&)>& work) {
    FbPool::Lease lease = pool_.acquire(database);
    const auto deadline =
        StatementWatch::Clock::now() + std::chrono::seconds(settings_.query.statementSeconds);
    StatementWatch::Scope watched = watch_.watch(*lease, deadline, call.clientGone);
    try {
        work(*lease);
    } catch (const EFirebird& e) {
        const StatementWatch::Reason reason = watched.finish();
        // A cancel may still be pending on the attachment: it must not hit the next request.
        if (e.connectionLost() || reason != StatementWatch::Reason::None)
            lease.discard();
        if (reason != StatementWatch::Reason::None)
            throw Exception(cancelText(reason, settings_.query));
        throw;
    } catch (...) {
        if (watched.finish() != StatementWatch::Reason::None)
            lease.discard();
        throw;
    }
    if (watched.finish() != StatementWatch::Reason::None)
        lease.discard();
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

ServiceReply RemoteService::open(QByteArrayView request, const CallContext& call) {
    return guarded("abertura", [&] {
        const OpenRequest req = ReadOpenRequest(request);
        for (const DatasetRequest& ds : req.datasets)
            CheckReadStatement(ds.sql);
        const std::string database = settings_.databaseFor(req.welcome);
        JsonWriter out(1 << 16);
        AnswerBudget budget(settings_.query, out);
        withAttachment(database, call, [&](FbAttachment& db) {
            FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
            out.beginObject();
            out.key("error");
            out.string(std::string_view());
            out.key("datasets");
            out.beginArray();
            // The primary key of each table the datasets read from, looked up once.
            std::map<std::string, std::vector<std::string>> keys;
            for (const DatasetRequest& ds : req.datasets) {
                const SqlParamScan scan = ScanSqlParams(ds.sql);
                const std::string sql = scan.sql.toStdString();
                try {
                    FbStatement& stmt = db.prepared(tr, sql);
                    if (stmt.type() != isc_info_sql_stmt_select)
                        throw EPermission(
                            QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
                    bindByName(stmt, scan.occurrences, ds.params);
                    stmt.execute();
                    writeDataset(
                        out, stmt, budget,
                        [&](const std::string& table, const std::string& column) {
                            auto it = keys.find(table);
                            if (it == keys.end())
                                it = keys.emplace(table, primaryKey(tr, database, table)).first;
                            return contains(it->second, column);
                        });
                } catch (...) {
                    // Kept statements are for the ones that ran well.
                    db.forget(sql);
                    throw;
                }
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
