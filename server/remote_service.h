#pragma once
// The remote data service: open (one or several SELECTs in one read transaction), apply (the
// cached changes of one dataset in one write transaction) and the server events. Requests and
// answers are the JSON documents of docs/remote-protocol.md; HTTP is the caller's business.
// Each request's database work runs under a time limit and is cancelled when its client
// hangs up or the server stops.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/apply_journal.h"
#include "server/fbpool.h"
#include "server/read_rule.h"
#include "server/server_settings.h"
#include "server/service_requests.h"
#include "server/statement_watch.h"
#include "server/watched_attachment.h"

class OpenStream;

struct ServiceReply {
    int status = 200; // 400 for a request that is not a valid protocol document
    QByteArray body;
    // An open that got as far as its rows: the answer comes from it piece by piece, and body
    // is empty.
    std::shared_ptr<OpenStream> stream = {};
};

// What the caller tells the service about one request.
struct CallContext {
    std::function<bool()> clientGone; // true once the client has hung up; may be empty
};

class RemoteService {
public:
    explicit RemoteService(ServerSettings settings);

    // The answer of an open is streamed (ServiceReply::stream) once the statements are
    // prepared; a failure before that is the reply's body.
    ServiceReply open(QByteArrayView request, const CallContext& call = {});
    ServiceReply apply(QByteArrayView request, const CallContext& call = {});
    ServiceReply event(const QString& name, QByteArrayView request);
    // Cancels the database work that runs and refuses new work (the server stops).
    void stop();
    // Requests whose database work is under way (cancelled or not).
    std::size_t runningWork() { return watch_.running(); }

    const ServerSettings& settings() const { return settings_; }
    // Test hook: after writing the first change of an apply, say so on stderr and wait this
    // long before going on (lets a test stop the server in the middle of an apply).
    void setPauseAfterFirstChange(int ms) { pauseAfterFirstChangeMs_ = ms; }

    // The columns of a table (catalog names, in order) and its primary key columns; cached
    // per database, since the schema does not change under a running server.
    std::vector<std::string> tableColumns(FbTransaction& tr, const std::string& database,
                                          const std::string& table);
    std::vector<std::string> primaryKey(FbTransaction& tr, const std::string& database,
                                        const std::string& table);

    // The names of the database's stored routines (procedures, functions, packages).
    static std::vector<std::string> routines(FbTransaction& tr);
    // What reads of this database may name: the program's tables with the extra names of
    // the settings, and the BLOB columns of every table, from its catalog.
    static ReadVocabulary readVocabulary(FbTransaction& tr, const QStringList& extras);

private:
    RequestLimits requestLimits() const;
    ServiceReply guarded(const char* what, const std::function<QByteArray()>& body);
    std::vector<std::string> cachedNames(std::map<std::string, std::vector<std::string>>& cache,
                                         FbTransaction& tr, const std::string& database,
                                         const std::string& table, const char* sql);
    using Clock = std::chrono::steady_clock;
    // The database's read vocabulary, as read from its catalog at `notBefore` or later (read
    // again when the one kept is older).
    std::shared_ptr<const ReadVocabulary>
    vocabularyFor(const std::string& database,
                  Clock::time_point notBefore = Clock::time_point::min());
    // Throws unless the read rule lets every statement of the request through.
    void checkReads(const OpenRequest& request, const std::string& database);
    // Runs `work` on an attachment of the database, watched (WatchedAttachment).
    void withAttachment(const std::string& database, const CallContext& call,
                        const std::function<void(WatchedAttachment&)>& work);

    ServerSettings settings_;
    FbPool pool_;
    StatementWatch watch_;
    ApplyJournal journal_;
    int pauseAfterFirstChangeMs_ = 0;
    std::mutex metaMutex_;
    std::map<std::string, std::vector<std::string>> columns_;
    std::map<std::string, std::vector<std::string>> keys_;
    struct CatalogVocabulary {
        std::shared_ptr<const ReadVocabulary> vocabulary;
        Clock::time_point readAt; // the catalog was read from then on
    };
    std::map<std::string, CatalogVocabulary> vocabularies_;
};

// {"error": text}
QByteArray ErrorAnswer(const QString& text);

// Inside a catch block: the text a client reads for the failure being handled (database
// errors with their prefix).
QString HandledFailureText();
