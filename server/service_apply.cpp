// The apply operation: one dataset's cached changes written in one transaction, all or none.
#include "server/remote_service.h"
#include "server/service_requests.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// The tables this program writes; the permission rule refuses any other.
const char* const kWritableTables[] = {"KV_USUARIOS", "CADORC", "KV_MOVORC"};

std::string writableTable(const QString& requested) {
    const std::string upper = requested.trimmed().toUpper().toStdString();
    for (const char* t : kWritableTables)
        if (upper == t)
            return upper;
    throw EPermission(
        QStringLiteral("A tabela %1 não pode ser alterada por este programa.").arg(requested));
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

BoundStatement buildStatement(const ChangeRequest& change, const std::vector<std::string>& columns,
                              const std::string& table) {
    BoundStatement b;
    if (change.action != ChangeAction::Insert && change.key.empty())
        throw EPermission(
            QStringLiteral("Alteração sem chave na tabela %1.").arg(QString::fromStdString(table)));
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

} // namespace

ServiceReply RemoteService::apply(QByteArrayView request) {
    return guarded("gravação", [&] {
        const ApplyRequest req = ReadApplyRequest(request);
        const std::string table = writableTable(req.table);
        const std::string database = settings_.databaseFor(req.welcome);
        withAttachment(database, [&](FbAttachment& db) {
            FbTransaction tr(db, FbTransaction::Mode::Write);
            const std::vector<std::string> columns = tableColumns(tr, database, table);
            if (columns.empty())
                throw EPermission(
                    QStringLiteral("A tabela %1 não existe.").arg(QString::fromStdString(table)));
            // Rows of one kind share a statement: prepare each distinct text once.
            std::map<std::string, std::unique_ptr<FbStatement>> prepared;
            bool first = true;
            for (const ChangeRequest& change : req.changes) {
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
        });
        return QByteArray("{\"error\":\"\"}");
    });
}
