#pragma once
// The answer of an open, written as Firebird fetches the rows: the server never holds more of
// it than one piece, whatever the answer's size.
//
// Creating it does what can fail before a byte of the answer is written: it checks the
// statements with the permission rule, attaches to the database and prepares every statement.
// next() then gives the answer's JSON piece by piece: {"datasets": [...], "error": ""}, the
// "error" member last, so an answer that stops early is seen to be incomplete. A failure
// before the first piece is the whole answer ({"error": text}, no datasets); one after it
// (a database error on a later row, a cap passed, a cancel) closes what is open and ends the
// answer with its error, which the client takes as the failure of the whole open.
//
// The piece being built (one row of it may be a large BLOB) is held in the server's memory
// budget, on the share of the request that creates the stream (MemoryShare::current()).
#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/protocol/kvjson.h"
#include "server/memory_budget.h"
#include "server/service_requests.h"
#include "server/watched_attachment.h"

class RemoteService;

class OpenStream {
public:
    // Throws as the service's operations do (EJson, EPermission, EFirebird, Exception).
    OpenStream(RemoteService& service, OpenRequest request, std::unique_ptr<WatchedAttachment> db,
               const std::string& database);
    ~OpenStream();
    OpenStream(const OpenStream&) = delete;
    OpenStream& operator=(const OpenStream&) = delete;

    // The next piece of the answer (some 64 KB); false once the answer has ended.
    bool next(QByteArray& piece);
    // Whether the last piece has been given.
    bool done() const { return done_; }

private:
    // Refuses the stored routines (of the database's `routines`) the settings do not list.
    void checkRoutines(const QString& sql, const std::vector<std::string>& routines);
    // Refuses a statement whose plan reads what the permission rule forbids.
    void checkPlan(FbStatement& stmt);
    // Refuses a statement the engine describes with a BLOB that is not a column as stored: a
    // value of the select list, or a parameter, of BLOB type.
    static void checkBlobs(const FbStatement& stmt);
    void step();
    void startDataset();
    void writeRow();
    // Holds in the budget what the piece's buffer takes (and, nearly full, its next growth);
    // false when the budget cannot give it.
    bool holdBuffer();
    void endAnswer();
    // Inside a catch block: ends the database work and rethrows the failure as its client
    // reads it.
    [[noreturn]] void endWork();
    void fail(const QString& error);

    RemoteService& service_;
    OpenRequest request_;
    std::string database_;
    std::unique_ptr<WatchedAttachment> db_;
    std::optional<FbTransaction> transaction_; // declared after db_: it ends first
    std::vector<std::string> sqls_;            // one per dataset, parameters as "?"
    std::vector<QStringList> occurrences_;     // the parameter each "?" stands for

    JsonWriter out_;
    MemoryHold outMemory_;
    bool memoryRefused_ = false;
    std::optional<JsonWriter::Mark> unitStart_; // a value being written, dropped on failure
    bool begun_ = false;
    bool done_ = false;
    std::size_t dataset_ = 0;
    FbStatement* fetching_ = nullptr; // the dataset whose rows are being written
    qint64 rows_ = 0;
    qint64 sent_ = 0; // bytes of earlier pieces
};
