/*
 * Serves the open and event requests of the remote protocol and keeps the catalog facts they need
 * for each database. Each request runs inside guarded, which turns an exception into an HTTP
 * status and a JSON error body. An open decodes its request, maps its welcome to an allowed
 * database and checks every statement against that database's read vocabulary. It then starts an
 * OpenStream on a watched attachment. Column lists, primary keys and vocabularies are kept in maps
 * shared by all workers under metaMutex_, while the database reads that fill them run outside the
 * lock.
 */
#include "server/remote_service.h"

#include "server/open_stream.h"
#include "server/read_rule.h"
#include "server/service_requests.h"

#include "platform/data/protocol/kvsqlparams.h"

#include <cstring>

namespace {

// The names the statement lists in its first column, its parameter (if any) set to `table`.
std::vector<std::string> readNames(FbStatement& stmt, const std::string& table) {
    // Only the per-table catalog queries take a parameter; the routines query has none, so its
    // empty table name is never bound.
    if (stmt.paramCount() > 0) {
        WireValue v;
        v.null = false;
        v.bytes = table;
        BindWireValue(stmt, 0, v);
    }
    stmt.execute();
    std::vector<std::string> names;
    while (stmt.fetch()) {
        // Each statement casts its one column to varchar, so the value arrives as a 2-byte length
        // followed by that many bytes; e.g. length 5 over "NOME " gives "NOME" once the trailing
        // blanks are dropped.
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

} // namespace

QByteArray ErrorAnswer(const QString& text) {
    JsonWriter out;
    out.beginObject();
    out.key("error");
    out.string(text);
    out.endObject();
    return out.take();
}

// Members start in declaration order, so settings_ is filled first and the pool (Firebird
// settings, HTTP worker count) and the watch (cap on temporary bytes) read the moved-in copy.
RemoteService::RemoteService(ServerSettings settings)
    : settings_(std::move(settings)),
      pool_(settings_.firebird, std::size_t(settings_.http.workers)),
      watch_(std::uint64_t(settings_.query.maxTempBytes)) {}

RequestLimits RemoteService::requestLimits() const {
    RequestLimits limits;
    limits.maxSqlBytes = settings_.query.maxSqlBytes;
    limits.maxReadBytes = qint64(settings_.http.maxRequestBytes);
    return limits;
}

void RemoteService::stop() {
    watch_.stopAll();
}

// Must run inside a catch block: the bare throw rethrows the exception being handled so its type
// can be tested here. Database errors are tested first and get kDatabaseErrorPrefix before their
// message; an exception not derived from std::exception leaves this function uncaught.
QString HandledFailureText() {
    try {
        throw;
    } catch (const EFirebird& e) {
        return QString::fromUtf8(kDatabaseErrorPrefix) + e.message();
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Status 400 is kept for a request document that cannot be read (EJson, naming what was being
// read, or EBadRequest); any other failure still answers 200, with its text as the error body.
// Those two are caught before the general handler, so their status is not lost.
ServiceReply RemoteService::guarded(const char* what, const std::function<QByteArray()>& body) {
    try {
        return {200, body()};
    } catch (const EJson& e) {
        return {400, ErrorAnswer(QStringLiteral("Requisição inválida (%1): %2")
                                     .arg(QString::fromUtf8(what), e.message()))};
    } catch (const EBadRequest& e) {
        return {400, ErrorAnswer(e.message())};
    } catch (const std::exception&) {
        return {200, ErrorAnswer(HandledFailureText())};
    }
}

void RemoteService::withAttachment(const std::string& database, const CallContext& call,
                                   const std::function<void(WatchedAttachment&)>& work) {
    WatchedAttachment db(pool_, watch_, database, settings_.query, call.clientGone);
    try {
        work(db);
    } catch (...) {
        db.rethrowFailure();
    }
}

std::vector<std::string>
RemoteService::cachedNames(std::map<std::string, std::vector<std::string>>& cache,
                           FbTransaction& tr, const std::string& database, const std::string& table,
                           const char* sql) {
    // The separator byte keeps apart pairs that plain concatenation would merge, e.g. database
    // "AB" with table "C" and database "A" with table "BC".
    const std::string cacheKey = database + '\x1f' + table;
    {
        std::lock_guard lock(metaMutex_);
        auto it = cache.find(cacheKey);
        if (it != cache.end())
            return it->second;
    }
    // The lock is released while the catalog is read, so two workers may read the same names at
    // once; the later store replaces the earlier one.
    FbStatement stmt(tr, sql);
    auto names = readNames(stmt, table);
    std::lock_guard lock(metaMutex_);
    cache[cacheKey] = names;
    // A copy is returned, so the caller's list does not depend on what happens to the cache
    // afterwards.
    return names;
}

std::vector<std::string> RemoteService::tableColumns(FbTransaction& tr, const std::string& database,
                                                     const std::string& table) {
    // Rows come in field position order, so the list follows the table's column order.
    return cachedNames(columns_, tr, database, table,
                       "select cast(rdb$field_name as varchar(63)) from rdb$relation_fields "
                       "where rdb$relation_name = ? order by rdb$field_position");
}

std::vector<std::string> RemoteService::primaryKey(FbTransaction& tr, const std::string& database,
                                                   const std::string& table) {
    // Key columns come in the order of the primary key index's segments, so a composite key keeps
    // that order.
    return cachedNames(keys_, tr, database, table,
                       "select cast(s.rdb$field_name as varchar(63)) "
                       "from rdb$relation_constraints c join rdb$index_segments s "
                       "on s.rdb$index_name = c.rdb$index_name "
                       "where c.rdb$constraint_type = 'PRIMARY KEY' "
                       "and c.rdb$relation_name = ? order by s.rdb$field_position");
}

std::vector<std::string> RemoteService::routines(FbTransaction& tr) {
    // Read afresh for each open (a routine made later is refused as well), with a statement
    // the attachment keeps prepared.
    static const std::string sql =
        "select cast(rdb$procedure_name as varchar(63)) from rdb$procedures "
        "where coalesce(rdb$system_flag, 0) = 0 "
        "union select cast(rdb$function_name as varchar(63)) from rdb$functions "
        "where coalesce(rdb$system_flag, 0) = 0 "
        "union select cast(rdb$package_name as varchar(63)) from rdb$packages "
        "where coalesce(rdb$system_flag, 0) = 0";
    return readNames(tr.attachment().prepared(tr, sql), std::string());
}

ReadVocabulary RemoteService::readVocabulary(FbTransaction& tr, const QStringList& extras) {
    // The vocabulary starts from ReadVocabulary::program with the extra names, and the catalog
    // rows below add to its column maps.
    ReadVocabulary vocabulary = ReadVocabulary::program(extras);
    // The columns of every table and view, and the outputs of every selectable procedure,
    // with whether each is a BLOB (type 261).
    FbStatement stmt(tr, "select cast(rf.rdb$relation_name as varchar(63)), "
                         "cast(rf.rdb$field_name as varchar(63)), f.rdb$field_type "
                         "from rdb$relation_fields rf "
                         "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                         "union all select cast(pp.rdb$procedure_name as varchar(63)), "
                         "cast(pp.rdb$parameter_name as varchar(63)), f.rdb$field_type "
                         "from rdb$procedure_parameters pp "
                         "join rdb$fields f on f.rdb$field_name = pp.rdb$field_source "
                         "where pp.rdb$parameter_type = 1 and pp.rdb$package_name is null");
    stmt.execute();
    // Reads column i as a varchar (2-byte length, then bytes) and trims the surrounding
    // whitespace.
    const auto text = [&](int i) {
        const XSQLVAR& var = stmt.column(i);
        short n;
        std::memcpy(&n, var.sqldata, 2);
        return QString::fromUtf8(var.sqldata + 2, n).trimmed();
    };
    while (stmt.fetch()) {
        const QString table = text(0);
        const QString column = text(1);
        short type;
        // The field type is read as a 2-byte integer; every row adds a column entry for its table
        // or procedure, and a blob entry only when the type matches.
        std::memcpy(&type, stmt.column(2).sqldata, 2);
        vocabulary.columns[table].insert(column);
        if (type == 261)
            vocabulary.blobColumns[table].insert(column);
    }
    return vocabulary;
}

std::shared_ptr<const ReadVocabulary> RemoteService::vocabularyFor(const std::string& database,
                                                                   Clock::time_point notBefore) {
    {
        std::lock_guard lock(metaMutex_);
        const auto it = vocabularies_.find(database);
        // With the default notBefore any kept vocabulary will do; checkReads passes the moment a
        // request arrived to demand one read after it.
        if (it != vocabularies_.end() && it->second.readAt >= notBefore)
            return it->second.vocabulary;
    }
    // The time is taken before the catalog is read, so readAt never claims more than the read can
    // show: a change made during the read counts as later.
    const Clock::time_point readAt = Clock::now();
    const auto read = [&] {
        FbPool::Lease lease = pool_.acquire(database);
        try {
            FbTransaction tr(*lease, FbTransaction::Mode::ReadSnapshot);
            auto v = std::make_shared<const ReadVocabulary>(
                readVocabulary(tr, settings_.query.readRoutines));
            tr.commit();
            return v;
        } catch (const EFirebird& e) {
            if (e.connectionLost())
                lease.discard();
            throw;
        }
    };
    std::shared_ptr<const ReadVocabulary> vocabulary;
    try {
        // The read is tried at most twice: a second lost connection, or any other failure,
        // propagates to the caller.
        vocabulary = read();
    } catch (const EFirebird& e) {
        // A pooled attachment that lost its server: once more on a fresh one.
        if (!e.connectionLost())
            throw;
        vocabulary = read();
    }
    std::lock_guard lock(metaMutex_);
    CatalogVocabulary& kept = vocabularies_[database];
    // Another worker may have stored a newer read meanwhile; it is kept, and the caller gets
    // whichever of the two was read later.
    if (!kept.vocabulary || kept.readAt < readAt)
        kept = {vocabulary, readAt};
    return kept.vocabulary;
}

void RemoteService::checkReads(const OpenRequest& request, const std::string& database) {
    // Taken before the first lookup, so a vocabulary read at or after this moment is not read
    // again for this request.
    const Clock::time_point received = Clock::now();
    std::shared_ptr<const ReadVocabulary> vocabulary = vocabularyFor(database);
    // The rule reads the text the engine gets: parameters as "?". A name the vocabulary does
    // not know may be one the catalog has got since it was read (a BLOB column added, say):
    // the catalog is read again, unless that was done since the request came.
    for (const DatasetRequest& ds : request.datasets) {
        const QString sql = ScanSqlParams(ds.sql).sql;
        // Only a statement that names something unknown leads to a second look; a refused
        // statement throws out of checkReads.
        if (CheckReadStatement(sql, settings_.query, *vocabulary) == ReadNames::Unknown) {
            const auto fresh = vocabularyFor(database, received);
            // The same pointer means the kept vocabulary was already read after the request came,
            // so the first check's answer stands; otherwise the statement is checked once more,
            // and only a throw from that check matters.
            if (fresh != vocabulary) {
                vocabulary = fresh;
                CheckReadStatement(sql, settings_.query, *vocabulary);
            }
        }
    }
}

ServiceReply RemoteService::open(QByteArrayView request, const CallContext& call) {
    std::shared_ptr<OpenStream> stream;
    // The stream is set from inside guarded, so it stays null when anything fails, and the reply
    // then carries only the error body.
    ServiceReply reply = guarded("abertura", [&] {
        OpenRequest req = ReadOpenRequest(request, requestLimits());
        const std::string database = settings_.databaseFor(req.welcome);
        checkReads(req, database);
        // start takes its request by value: the first try gets a copy, so req is still whole for
        // the retry, which moves it.
        const auto start = [&](OpenRequest request) {
            return std::make_shared<OpenStream>(
                *this, std::move(request),
                std::make_unique<WatchedAttachment>(pool_, watch_, database, settings_.query,
                                                    call.clientGone),
                database);
        };
        try {
            stream = start(req);
        } catch (const EFirebird& e) {
            // A pooled attachment that lost its server (restarted meanwhile) fails before
            // anything is read: a read is safe to run once more, on a fresh attachment.
            if (!e.connectionLost())
                throw;
            stream = start(std::move(req));
        }
        // The body stays empty, since the answer comes from the stream.
        return QByteArray();
    });
    reply.stream = std::move(stream);
    return reply;
}

ServiceReply RemoteService::event(const QString& name, QByteArrayView request) {
    return guarded("evento", [&] {
        // Only GetVersoes is known; any other name throws, and guarded answers 200 with its text.
        const std::vector<NamedValue> params = ReadEventRequest(request, requestLimits());
        if (name != u"GetVersoes")
            throw Exception(QStringLiteral("Evento desconhecido: ") + name);
        const NamedValue* modulo = FindNamed(params, QStringLiteral("modulo"));
        // A missing or null modulo gives an empty name, which is then looked up like any other.
        const QString module =
            modulo && !modulo->value.null ? QString::fromStdString(modulo->value.bytes) : QString();
        // Keys were stored trimmed and upper-cased by ServerSettings::load, so " caixa " finds the
        // section [VERSAO CAIXA]; an unknown module gets a default-constructed ModuleVersion.
        const ModuleVersion v = settings_.versions.value(module.trimmed().toUpper());
        JsonWriter out;
        out.beginObject();
        out.key("error");
        // The answer always carries an error key, empty on this path.
        out.string(std::string_view());
        out.key("params");
        out.beginArray();
        // The three outputs are written in this order, each as an object with its name, the type
        // "string" and its value.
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
