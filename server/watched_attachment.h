#pragma once
// One request's hold on the database: an attachment leased from the pool and watched for as
// long as this lives, so its work is cancelled past the statement time limit, when its client
// hangs up, or when the server stops. An attachment that lost its server, or whose work was
// cancelled (a cancel may still be pending on it), goes back to no one.
//
//   WatchedAttachment db(pool, watch, database, limits, call.clientGone);
//   try { ... statements on *db ... } catch (...) { db.rethrowFailure(); }
#include <functional>
#include <string>

#include "server/fbpool.h"
#include "server/server_settings.h"
#include "server/statement_watch.h"

class WatchedAttachment {
public:
    WatchedAttachment(FbPool& pool, StatementWatch& watch, const std::string& database,
                      const QueryLimits& limits, std::function<bool()> clientGone);
    ~WatchedAttachment();
    WatchedAttachment(const WatchedAttachment&) = delete;
    WatchedAttachment& operator=(const WatchedAttachment&) = delete;

    FbAttachment& operator*() { return *lease_; }
    FbAttachment* operator->() { return lease_.operator->(); }

    // Throws the text rethrowFailure() gives once the work has been cancelled (the database
    // may have let a statement end normally after its cancel): what must not happen after a
    // cancel, such as a commit, checks this first.
    void checkNotCancelled();

    // Inside a catch block: rethrows the failure being handled; when a cancel caused it, as a
    // text that says why (the time limit, the client gone, the server stopping).
    [[noreturn]] void rethrowFailure();

private:
    const QueryLimits& limits_;
    FbPool::Lease lease_;
    StatementWatch::Scope scope_;
};

// The error text of database work cancelled at its time limit (TEMPO_INSTRUCAO).
QString TimeLimitText(int statementSeconds);
