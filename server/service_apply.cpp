// The apply operation: one dataset's cached changes written in one transaction, all or none.
#include "server/remote_service.h"
#include "server/service_requests.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The tables this program writes, with what it does to each and the columns each of its
// screens writes; the permission rule refuses any other table, operation or column.
struct WritableTable {
    const char* name;
    bool insert;
    bool update;
    bool remove;
    std::initializer_list<const char*> inserted; // columns an insert may set
    std::initializer_list<const char*> updated;  // columns an update may set
};
const WritableTable kWritableTables[] = {
    // New users and their changes (the user register); users are never deleted, only made
    // inactive, and keep their number. ULTIMA_ATUALIZACAO is the database's.
    {"KV_USUARIOS",
     true,
     true,
     false,
     {"IDUSUARIO", "NOME", "SENHA", "CRM", "PEDIDOS", "PED_FINANCEIRO", "PED_SEPARACAO",
      "PED_FATURAMENTO", "PED_EXPEDICAO", "PED_FINALIZAR", "USUARIOS", "INATIVO"},
     {"NOME", "SENHA", "CRM", "PEDIDOS", "PED_FINANCEIRO", "PED_SEPARACAO", "PED_FATURAMENTO",
      "PED_EXPEDICAO", "PED_FINALIZAR", "USUARIOS", "INATIVO"}},
    // Orders come from the back office: the program writes the quick note (orders screen),
    // the tracking code (movements) and its postal status (tracking), the NF-e and its key.
    // Their status moves only through movements.
    {"CADORC",
     false,
     true,
     false,
     {},
     {"KV_OBS_RAPIDA", "KV_RASTREIO", "KV_CORREIOS_STATUS", "KV_XML", "KV_CHAVE_NFE"}},
    // A step is recorded once, by its user at its time; only its note may change later.
    {"KV_MOVORC",
     true,
     true,
     false,
     {"LOJA", "CODIGO_ORCAMENTO", "TIPO", "IDUSUARIO", "DATA_HORA", "OBS"},
     {"OBS"}},
};

const WritableTable& writableTable(const QString& requested) {
    const std::string upper = requested.trimmed().toUpper().toStdString();
    for (const WritableTable& t : kWritableTables)
        if (upper == t.name)
            return t;
    throw EPermission(
        QStringLiteral("A tabela %1 não pode ser alterada por este programa.").arg(requested));
}

void checkOperation(const WritableTable& table, ChangeAction action) {
    const bool allowed = action == ChangeAction::Insert   ? table.insert
                         : action == ChangeAction::Update ? table.update
                                                          : table.remove;
    if (allowed)
        return;
    const QString what = action == ChangeAction::Insert   ? QStringLiteral("inclusões")
                         : action == ChangeAction::Update ? QStringLiteral("alterações")
                                                          : QStringLiteral("exclusões");
    throw EPermission(QStringLiteral("A tabela %1 não aceita %2 deste programa.")
                          .arg(QString::fromLatin1(table.name), what));
}

// Statements one apply keeps prepared at most.
constexpr std::size_t kMaxKeptStatements = 64;

// Each value of a change names a column the program writes with that operation.
void checkColumns(const WritableTable& table, const ChangeRequest& change) {
    const auto& allowed = change.action == ChangeAction::Insert ? table.inserted : table.updated;
    for (const NamedValue& v : change.values) {
        const std::string upper = v.name.trimmed().toUpper().toStdString();
        const bool written = std::any_of(allowed.begin(), allowed.end(),
                                         [&](const char* column) { return upper == column; });
        if (!written)
            throw EPermission(QStringLiteral("A coluna %1 de %2 não é alterada por este "
                                             "programa.")
                                  .arg(v.name, QString::fromLatin1(table.name)));
    }
}

std::string quoted(const std::string& identifier) {
    return '"' + identifier + '"';
}

// The catalog name of a column the client named, compared without case.
std::string catalogColumn(const std::vector<std::string>& columns, const QString& name,
                          const std::string& table) {
    for (const std::string& c : columns)
        if (QString::fromStdString(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw EPermission(QStringLiteral("A coluna %1 não existe na tabela %2.")
                          .arg(name, QString::fromStdString(table)));
}

struct BoundStatement {
    std::string sql;
    std::vector<const WireValue*> values; // one per "?", in order
};

// "A" = ? AND "B" IS NULL ...; NULL keys are matched with IS NULL.
std::string whereClause(const std::vector<NamedValue>& key, const std::vector<std::string>& columns,
                        const std::string& table, std::vector<const WireValue*>& values) {
    std::string where;
    for (const NamedValue& k : key) {
        if (!where.empty())
            where += " AND ";
        where += quoted(catalogColumn(columns, k.name, table));
        if (k.value.null) {
            where += " IS NULL";
        } else {
            where += " = ?";
            values.push_back(&k.value);
        }
    }
    return where;
}

// An update or delete names its row by the table's primary key: every column of it, once,
// and nothing else.
void checkKey(const std::vector<NamedValue>& key, const std::vector<std::string>& columns,
              const std::vector<std::string>& primaryKey, const std::string& table) {
    std::vector<std::string> named;
    for (const NamedValue& k : key)
        named.push_back(catalogColumn(columns, k.name, table));
    std::vector<std::string> wanted = primaryKey;
    std::sort(named.begin(), named.end());
    std::sort(wanted.begin(), wanted.end());
    if (named.empty() || named != wanted) {
        QStringList names;
        for (const std::string& c : primaryKey)
            names.append(QString::fromStdString(c));
        throw EPermission(QStringLiteral("A chave de uma alteração em %1 deve ser a chave "
                                         "primária da tabela (%2).")
                              .arg(QString::fromStdString(table), names.join(u", ")));
    }
}

BoundStatement buildStatement(const ChangeRequest& change, const std::vector<std::string>& columns,
                              const std::string& table) {
    BoundStatement b;
    if (change.action != ChangeAction::Delete && change.values.empty())
        throw Exception(QStringLiteral("Alteração sem colunas na tabela %1.")
                            .arg(QString::fromStdString(table)));
    switch (change.action) {
    case ChangeAction::Insert: {
        std::string names, marks;
        for (const NamedValue& v : change.values) {
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += quoted(catalogColumn(columns, v.name, table));
            marks += "?";
            b.values.push_back(&v.value);
        }
        b.sql = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")";
        break;
    }
    case ChangeAction::Update: {
        std::string sets;
        for (const NamedValue& v : change.values) {
            if (!sets.empty())
                sets += ", ";
            sets += quoted(catalogColumn(columns, v.name, table)) + " = ?";
            b.values.push_back(&v.value);
        }
        b.sql = "UPDATE " + quoted(table) + " SET " + sets + " WHERE " +
                whereClause(change.key, columns, table, b.values);
        break;
    }
    case ChangeAction::Delete:
        b.sql = "DELETE FROM " + quoted(table) + " WHERE " +
                whereClause(change.key, columns, table, b.values);
        break;
    }
    return b;
}

QString keyText(const std::vector<NamedValue>& key) {
    QStringList parts;
    for (const NamedValue& k : key)
        parts.append(k.name + u'=' + QString::fromStdString(WireValueText(k.value)));
    return parts.join(QStringLiteral(", "));
}

// An update or delete must touch exactly the one row its key names.
void checkOneRow(unsigned long rows, const ChangeRequest& change, const std::string& table) {
    if (change.action == ChangeAction::Insert || rows == 1)
        return;
    const QString what = change.action == ChangeAction::Update ? QStringLiteral("alteração")
                                                               : QStringLiteral("exclusão");
    if (rows == 0)
        throw Exception(QStringLiteral("Registro não encontrado em %1 (%2): %3 não aplicada.")
                            .arg(QString::fromStdString(table), keyText(change.key), what));
    throw Exception(QStringLiteral("A chave %2 de %1 identifica %3 registros: %4 não aplicada.")
                        .arg(QString::fromStdString(table), keyText(change.key))
                        .arg(rows)
                        .arg(what));
}

void addToFingerprint(QCryptographicHash& hash, const std::vector<NamedValue>& values) {
    hash.addData(QByteArrayView("[", 1));
    for (const NamedValue& v : values) {
        // Names are compared without case; the value as read, whatever its JSON spelling.
        const QByteArray name = v.name.toUpper().toUtf8();
        hash.addData(QByteArray::number(name.size()) + ':' + name);
        hash.addData(QByteArray(WireTypeName(v.value.type)) + (v.value.null ? "!" : "="));
        const std::string text = WireValueText(v.value);
        hash.addData(QByteArray::number(qsizetype(text.size())) + ':');
        hash.addData(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    hash.addData(QByteArrayView("]", 1));
}

// What identifies an apply's changes: a retry with the same id must carry the same ones. The
// changes as read, not their JSON text, which a client may space or order otherwise.
QByteArray fingerprint(const ApplyRequest& request) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray table = request.table.trimmed().toUpper().toUtf8();
    hash.addData(QByteArray::number(table.size()) + ':' + table);
    for (const ChangeRequest& change : request.changes) {
        hash.addData(QByteArray::number(int(change.action)));
        addToFingerprint(hash, change.key);
        addToFingerprint(hash, change.values);
    }
    return hash.result();
}

} // namespace

ServiceReply RemoteService::apply(QByteArrayView request, const CallContext& call) {
    return guarded("gravação", [&] {
        static const QByteArray kApplied = "{\"error\":\"\"}";
        const ApplyRequest req = ReadApplyRequest(request, requestLimits());
        const WritableTable& writable = writableTable(req.table);
        const std::string table = writable.name;
        for (const ChangeRequest& change : req.changes) {
            checkOperation(writable, change.action);
            checkColumns(writable, change);
        }
        const std::string database = settings_.databaseFor(req.welcome);
        std::optional<ApplyJournal::Claim> claim;
        if (!req.id.isEmpty()) {
            claim.emplace(
                journal_.claim(database + '\x1f' + req.id.toStdString(), fingerprint(req)));
            if (claim->done())
                return *claim->done();
        }
        withAttachment(database, call, [&](WatchedAttachment& db) {
            FbTransaction tr(*db, FbTransaction::Mode::Write);
            const std::vector<std::string> columns = tableColumns(tr, database, table);
            if (columns.empty())
                throw EPermission(
                    QStringLiteral("A tabela %1 não existe.").arg(QString::fromStdString(table)));
            const std::vector<std::string> key = primaryKey(tr, database, table);
            // Rows of one kind share a statement: prepare each distinct text once.
            std::map<std::string, std::unique_ptr<FbStatement>> prepared;
            bool first = true;
            for (const ChangeRequest& change : req.changes) {
                if (change.action != ChangeAction::Insert)
                    checkKey(change.key, columns, key, table);
                const BoundStatement b = buildStatement(change, columns, table);
                auto found = prepared.find(b.sql);
                if (found == prepared.end()) {
                    // Each kept statement holds the engine's memory: a client varying its
                    // column sets only prepares again.
                    if (prepared.size() >= kMaxKeptStatements)
                        prepared.clear();
                    found = prepared.emplace(b.sql, std::make_unique<FbStatement>(tr, b.sql)).first;
                }
                FbStatement* stmt = found->second.get();
                for (size_t i = 0; i < b.values.size(); ++i)
                    BindWireValue(*stmt, int(i), *b.values[i]);
                stmt->execute();
                checkOneRow(stmt->rowsAffected(), change, table);
                if (first && pauseAfterFirstChangeMs_ > 0) {
                    std::fprintf(stderr, "apply: first change written, pausing\n");
                    std::fflush(stderr);
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(pauseAfterFirstChangeMs_));
                }
                first = false;
            }
            prepared.clear();
            // A change the database finished after its cancel (its client may already have
            // been told of the time limit) is not committed.
            db.checkNotCancelled();
            tr.commit();
            // Committed: a retry of this id gets this answer, whatever happens to it now.
            if (claim)
                claim->commit(kApplied);
        });
        return kApplied;
    });
}
