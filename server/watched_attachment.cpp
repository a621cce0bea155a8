/*
 * Joins a pool lease to a StatementWatch scope so a request's database work is cancelled at its
 * deadline, when its client goes, or on shutdown, and turns such cancels into texts for the
 * client. The lease is taken first and then watched with a deadline of now plus statementSeconds.
 * The destructor and rethrowFailure end the scope and discard the lease whenever a cancel was
 * issued, since one may still be pending on it.
 */
#include "server/watched_attachment.h"

#include "platform/data/protocol/kvwire.h"

QString TimeLimitText(int statementSeconds) {
    return QString::fromUtf8(kDatabaseErrorPrefix) +
           QStringLiteral("A instrução passou do tempo limite de %1 s do servidor "
                          "(TEMPO_INSTRUCAO) e foi cancelada.")
               .arg(statementSeconds);
}

namespace {

// Why the database work of a request was cancelled, as its client reads it.
QString cancelText(StatementWatch::Reason reason, const QueryLimits& limits) {
    switch (reason) {
    case StatementWatch::Reason::TimeLimit:
        return TimeLimitText(limits.statementSeconds);
    case StatementWatch::Reason::ClientGone:
        return QStringLiteral("Requisição cancelada: o cliente desconectou.");
    case StatementWatch::Reason::TempSpace:
        return QStringLiteral("A instrução passou do limite de %1 MB de arquivos temporários do "
                              "banco no servidor (MAX_TEMPORARIOS_MB) e foi cancelada.")
            .arg(limits.maxTempBytes >> 20);
    default:
        return QStringLiteral("Requisição cancelada: o servidor está sendo encerrado.");
    }
}

} // namespace

// lease_ is built before scope_ so the watch gets a live attachment, and scope_ is destroyed
// first, so no cancel reaches a returned attachment.
WatchedAttachment::WatchedAttachment(FbPool& pool, StatementWatch& watch,
                                     const std::string& database, const QueryLimits& limits,
                                     std::function<bool()> clientGone)
    : limits_(limits), lease_(pool.acquire(database)),
      scope_(watch.watch(
          *lease_, StatementWatch::Clock::now() + std::chrono::seconds(limits.statementSeconds),
          std::move(clientGone))) {}

WatchedAttachment::~WatchedAttachment() {
    if (scope_.finish() != StatementWatch::Reason::None)
        lease_.discard();
}

void WatchedAttachment::checkNotCancelled() {
    const StatementWatch::Reason reason = scope_.reason();
    if (reason != StatementWatch::Reason::None)
        throw Exception(cancelText(reason, limits_));
}

void WatchedAttachment::rethrowFailure() {
    try {
        throw;
    } catch (const EFirebird& e) {
        // finish comes first so no cancel can arrive after the lease's fate is set; a failure
        // caused by a cancel is replaced by the reason's text.
        const StatementWatch::Reason reason = scope_.finish();
        if (e.connectionLost() || reason != StatementWatch::Reason::None)
            lease_.discard();
        if (reason != StatementWatch::Reason::None)
            throw Exception(cancelText(reason, limits_));
        throw;
    } catch (...) {
        // Other failures still end the watch and drop a cancelled attachment, then propagate
        // unchanged.
        if (scope_.finish() != StatementWatch::Reason::None)
            lease_.discard();
        throw;
    }
}
