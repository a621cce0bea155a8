#include "server/open_stream.h"

#include "platform/data/protocol/kvsqlparams.h"
#include "server/read_rule.h"
#include "server/remote_service.h"

#include <QSet>

#include <algorithm>

namespace {

// A piece of the answer is sent once it holds this much.
constexpr qsizetype kPieceBytes = 64 * 1024;
// The most one segment of a BLOB grows the piece by (text that is all control characters, six
// bytes of JSON each): a buffer with less room left is about to double.
constexpr qsizetype kGrowthAhead = 256 * 1024;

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

QString rowCapText(const QueryLimits& limits) {
    return QStringLiteral("A consulta passou do limite de %1 linhas por requisição do servidor "
                          "(MAX_LINHAS).")
        .arg(limits.maxRows);
}

QString byteCapText(const QueryLimits& limits) {
    return QStringLiteral("A resposta passou do limite de %1 MB por requisição do servidor "
                          "(MAX_RESPOSTA_MB).")
        .arg(limits.maxAnswerBytes >> 20);
}

} // namespace

OpenStream::OpenStream(RemoteService& service, OpenRequest request,
                       std::unique_ptr<WatchedAttachment> db, const std::string& database)
    : service_(service), request_(std::move(request)), database_(database), db_(std::move(db)),
      out_(kPieceBytes + kPieceBytes / 2), outMemory_(MemoryShare::current()) {
    try {
        transaction_.emplace(**db_, FbTransaction::Mode::ReadSnapshot);
        // Every statement is prepared before the answer starts, so one the database refuses
        // fails the open with nothing sent.
        const std::vector<std::string> routines = RemoteService::routines(*transaction_);
        for (const DatasetRequest& ds : request_.datasets) {
            const SqlParamScan scan = ScanSqlParams(ds.sql);
            checkRoutines(scan.sql, routines);
            sqls_.push_back(scan.sql.toStdString());
            occurrences_.push_back(scan.occurrences);
            FbStatement& stmt = (*db_)->prepared(*transaction_, sqls_.back());
            if (stmt.type() != isc_info_sql_stmt_select)
                throw EPermission(
                    QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
            checkPlan(stmt);
            checkBlobs(stmt);
        }
    } catch (...) {
        // Kept statements are for the ones that ran well.
        if (!sqls_.empty())
            (*db_)->forget(sqls_.back());
        endWork();
    }
}

void OpenStream::checkRoutines(const QString& sql, const std::vector<std::string>& routines) {
    if (routines.empty())
        return;
    const QStringList& allowed = service_.settings().query.readRoutines;
    CheckRoutineUse(sql, [&](const QString& name) {
        return std::find(routines.begin(), routines.end(), name.toStdString()) != routines.end() &&
               !allowed.contains(name, Qt::CaseInsensitive);
    });
}

void OpenStream::checkPlan(FbStatement& stmt) {
    std::string plan;
    try {
        plan = stmt.plan();
    } catch (const EFirebird&) {
        // What the statement reads cannot be told: refused rather than guessed.
        throw EPermission(QStringLiteral("O plano da instrução é longo demais para ser "
                                         "conferido; divida a leitura."));
    }
    CheckReadPlan(plan);
}

void OpenStream::checkBlobs(const FbStatement& stmt) {
    // The rule refuses them in the text; the engine's own description is asked as well, so
    // that no way of making one it did not foresee gets through the select list.
    for (int i = 0; i < stmt.paramCount(); ++i)
        if (FbBaseType(stmt.param(i)) == SQL_BLOB)
            throw EPermission(QStringLiteral("A leitura faria de um parâmetro um BLOB; o servidor "
                                             "não aceita BLOBs feitos pela leitura."));
    for (int i = 0; i < stmt.columnCount(); ++i) {
        const XSQLVAR& column = stmt.column(i);
        if (FbBaseType(column) == SQL_BLOB && column.relname_length == 0)
            throw EPermission(QStringLiteral("A coluna %1 da leitura seria um BLOB feito pela "
                                             "leitura; só colunas BLOB como estão guardadas são "
                                             "aceitas.")
                                  .arg(i + 1));
    }
}

void OpenStream::endWork() {
    // The transaction ends before the attachment may be dropped.
    transaction_.reset();
    db_->rethrowFailure();
}

OpenStream::~OpenStream() = default;

bool OpenStream::next(QByteArray& piece) {
    piece.clear();
    if (done_)
        return false;
    out_.clearData();
    try {
        while (!done_ && out_.data().size() < kPieceBytes)
            step();
    } catch (...) {
        // The statement that failed may be in any state: kept statements are for the ones
        // that ran well.
        if (dataset_ < sqls_.size())
            (*db_)->forget(sqls_[dataset_]);
        try {
            endWork();
        } catch (...) {
            fail(HandledFailureText());
        }
    }
    piece = out_.data();
    sent_ += piece.size();
    return true;
}

void OpenStream::step() {
    if (!begun_) {
        out_.beginObject();
        out_.key("datasets");
        out_.beginArray();
        begun_ = true;
    } else if (fetching_) {
        writeRow();
    } else if (dataset_ < sqls_.size()) {
        startDataset();
    } else {
        endAnswer();
    }
}

void OpenStream::startDataset() {
    // Kept from the start, unless the attachment's store of statements was emptied since.
    FbStatement& stmt = (*db_)->prepared(*transaction_, sqls_[dataset_]);
    bindByName(stmt, occurrences_[dataset_], request_.datasets[dataset_].params);
    stmt.execute();
    std::vector<FbColumnInfo> columns;
    for (int i = 0; i < stmt.columnCount(); ++i)
        columns.push_back(DescribeColumn(stmt.column(i)));
    const std::vector<std::string> names = uniqueNames(columns);
    unitStart_ = out_.mark();
    out_.beginObject();
    out_.key("fields");
    out_.beginArray();
    for (size_t i = 0; i < columns.size(); ++i) {
        const FbColumnInfo& c = columns[i];
        const bool key =
            !c.relation.empty() &&
            contains(service_.primaryKey(*transaction_, database_, c.relation), c.column);
        writeField(out_, c, names[i], key);
    }
    out_.endArray();
    out_.key("rows");
    out_.beginArray();
    unitStart_.reset();
    fetching_ = &stmt;
}

void OpenStream::writeRow() {
    FbStatement& stmt = *fetching_;
    if (!stmt.fetch()) {
        out_.endArray();
        out_.endObject();
        fetching_ = nullptr;
        ++dataset_;
        return;
    }
    unitStart_ = out_.mark();
    out_.beginArray();
    // The caps are told after each row, the last one included; a BLOB is counted as it is
    // read, and its reading stops at the cap or when the memory budget cannot hold more.
    const QueryLimits& limits = service_.settings().query;
    const qsizetype room = qsizetype(std::max<qint64>(limits.maxAnswerBytes - sent_, 0));
    const ValueRoom valueRoom = [&](qsizetype size) { return size <= room && holdBuffer(); };
    for (int i = 0; i < stmt.columnCount(); ++i)
        if (!WriteColumnValue(out_, stmt, i, valueRoom))
            throw Exception(memoryRefused_ ? MemoryBudgetRefusalText() : byteCapText(limits));
    out_.endArray();
    if (++rows_ > limits.maxRows)
        throw Exception(rowCapText(limits));
    if (sent_ + out_.data().size() > limits.maxAnswerBytes)
        throw Exception(byteCapText(limits));
    if (!holdBuffer())
        throw Exception(MemoryBudgetRefusalText());
    unitStart_.reset();
}

bool OpenStream::holdBuffer() {
    const QByteArray& data = out_.data();
    std::size_t wanted = std::size_t(data.capacity());
    if (data.capacity() - data.size() < kGrowthAhead)
        wanted *= 2;
    if (outMemory_.set(std::max(wanted, outMemory_.bytes()), MemoryBudget::kWait))
        return true;
    memoryRefused_ = true;
    return false;
}

void OpenStream::endAnswer() {
    out_.endArray();
    transaction_->commit();
    transaction_.reset();
    out_.key("error");
    out_.string(std::string_view());
    out_.endObject();
    done_ = true;
}

void OpenStream::fail(const QString& error) {
    fetching_ = nullptr;
    if (unitStart_)
        out_.rewind(*unitStart_);
    unitStart_.reset();
    if (sent_ == 0) {
        // Nothing went out yet: the answer is the error alone, as when nothing opened.
        out_ = JsonWriter();
        out_.beginObject();
    } else {
        out_.closeTo(1);
    }
    out_.key("error");
    out_.string(error);
    out_.endObject();
    done_ = true;
}
