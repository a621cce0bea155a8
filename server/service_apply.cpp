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

// The tables this program writes, with what it does to each; the permission rule refuses
// any other table or operation.
struct WritableTable {
    const char* name;
    bool insert;
    bool update;
    bool remove;
};
const WritableTable kWritableTables[] = {
    // New users and their changes; users are never deleted, only made inactive.
    {"KV_USUARIOS", true, true, false},
    // Orders come from the back office: the program writes tracking, notes and the NF-e.
    {"CADORC", false, true, false},
    // A step is recorded once; its note may change later.
    {"KV_MOVORC", true, true, false},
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

// What identifies an apply's changes: a retry with the same id must carry the same ones.
QByteArray fingerprint(QByteArrayView request) {
    return QCryptographicHash::hash(request, QCryptographicHash::Sha256);
}

} // namespace

ServiceReply RemoteService::apply(QByteArrayView request, const CallContext& call) {
    return guarded("gravação", [&] {
        static const QByteArray kApplied = "{\"error\":\"\"}";
        const ApplyRequest req = ReadApplyRequest(request);
        const WritableTable& writable = writableTable(req.table);
        const std::string table = writable.name;
        for (const ChangeRequest& change : req.changes)
            checkOperation(writable, change.action);
        const std::string database = settings_.databaseFor(req.welcome);
        std::optional<ApplyJournal::Claim> claim;
        if (!req.id.isEmpty()) {
            claim.emplace(
                journal_.claim(database + '\x1f' + req.id.toStdString(), fingerprint(request)));
            if (claim->done())
                return *claim->done();
        }
        withAttachment(database, call, [&](FbAttachment& db) {
            FbTransaction tr(db, FbTransaction::Mode::Write);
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
                auto& stmt = prepared[b.sql];
                if (!stmt)
                    stmt = std::make_unique<FbStatement>(tr, b.sql);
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
            tr.commit();
            // Committed: a retry of this id gets this answer, whatever happens to it now.
            if (claim)
                claim->commit(kApplied);
        });
        return kApplied;
    });
}
