#pragma once
// Thin owners of the Firebird client's handles (attachments, transactions, statements,
// BLOBs). The client C API is used directly rather than Qt's driver because the protocol
// needs what that driver hides: column sizes in characters, the origin relation and column
// of every output, BLOB sub-types, and untouched NULLs.
#include <ibase.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "posprinter/util/kvexception.h"

// A failure reported by the database; the message is Firebird's own text.
class EFirebird : public Exception {
public:
    EFirebird(QString message, ISC_STATUS code) : Exception(std::move(message)), code_(code) {}
    ISC_STATUS code() const { return code_; }
    // The attachment is unusable (network failure, server shut down).
    bool connectionLost() const;
    // The statement was stopped by FbAttachment::cancel.
    bool cancelled() const { return code_ == isc_cancelled; }

private:
    ISC_STATUS code_;
};

// Throws EFirebird when the status vector holds an error.
void FbCheck(const ISC_STATUS* status);

class FbStatement;
class FbTransaction;

struct FbLogin {
    std::string user = "SYSDBA";
    std::string password;
};

class FbAttachment {
public:
    // database: a file path (embedded engine) or "host[/port]:path" (a Firebird server).
    FbAttachment(const std::string& database, const FbLogin& login);
    ~FbAttachment();
    FbAttachment(const FbAttachment&) = delete;
    FbAttachment& operator=(const FbAttachment&) = delete;

    // Creates a new database (UTF8 by default, dialect 3) and leaves it detached.
    static void createDatabase(const std::string& database, const FbLogin& login);
    // Stores in the database how many pages the engine caches for it once opened.
    static void setPageBuffers(const std::string& database, const FbLogin& login, int pages);

    isc_db_handle* handle() { return &db_; }
    // True while the attachment answers.
    bool alive();
    // Asks the engine to stop what runs on this attachment, from any thread: the running
    // call (or the next one) fails with "operation was cancelled".
    void cancel();

    // The statement of this text prepared on this attachment, set to run under `transaction`:
    // prepared now the first time, kept for later requests (preparing costs more than many a
    // query, and takes locks every request would queue for).
    FbStatement& prepared(FbTransaction& transaction, const std::string& sql);
    // Drops a kept statement (it failed and may be in any state).
    void forget(const std::string& sql);

private:
    isc_db_handle db_ = 0;
    std::unordered_map<std::string, std::unique_ptr<FbStatement>> statements_;
};

class FbTransaction {
public:
    enum class Mode {
        ReadSnapshot, // read only, one consistent view for every statement
        Write,        // read committed, waits a few seconds on locked rows
    };
    FbTransaction(FbAttachment& attachment, Mode mode);
    ~FbTransaction(); // rolls back when still active
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    void commit();
    // Commits what was done so far and goes on in the same transaction (bulk loads).
    void commitRetaining();
    void rollback();
    isc_tr_handle* handle() { return &tr_; }
    FbAttachment& attachment() { return attachment_; }

private:
    FbAttachment& attachment_;
    isc_tr_handle tr_ = 0;
};

// XSQLVAR type without its NULL flag.
inline short FbBaseType(const XSQLVAR& v) {
    return short(v.sqltype & ~1);
}

class FbStatement {
public:
    // Prepares the statement (parameters as "?") and describes its input and output.
    FbStatement(FbTransaction& transaction, const std::string& sql);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    // One of isc_info_sql_stmt_*.
    int type();
    // The engine's plan: every table and view the statement reads, by name. Throws EFirebird
    // when the engine gives none whole (a plan past 32 KB).
    std::string plan();
    // Runs from now on under this transaction (of the same attachment).
    void use(FbTransaction& transaction);

    int paramCount() const { return in_->sqld; }
    const XSQLVAR& param(int i) const { return in_->sqlvar[i]; }
    void bindNull(int i);
    void bindInt64(int i, ISC_INT64 value);
    void bindDouble(int i, double value);
    void bindBool(int i, bool value);
    void bindDate(int i, ISC_DATE value);
    void bindTime(int i, ISC_TIME value);
    void bindTimestamp(int i, ISC_TIMESTAMP value);
    // Text in the connection's character set (UTF8), or raw bytes with charset OCTETS.
    void bindText(int i, const std::string& bytes, bool octets = false);
    // Writes the bytes into a new BLOB and binds its id.
    void bindBlob(int i, const std::string& bytes);

    int columnCount() const { return out_->sqld; }
    const XSQLVAR& column(int i) const { return out_->sqlvar[i]; }
    bool isNull(int i) const {
        return (out_->sqlvar[i].sqltype & 1) && *out_->sqlvar[i].sqlind < 0;
    }
    // Reads the BLOB of an output column segment by segment, until `segment` returns false;
    // false when it stopped so. Text BLOBs come in UTF8.
    bool readBlob(int i, const std::function<bool(std::string_view)>& segment);

    void execute();
    // Moves to the next row; false at the end.
    bool fetch();
    // Rows inserted, updated or deleted by the last execution.
    unsigned long rowsAffected();

private:
    void prepare(const std::string& sql);
    void release();
    void allocateInput();
    void allocateOutput();
    char* paramBuffer(int i, short type, short length);
    int readType();

    FbTransaction* transaction_;
    int type_ = -1;
    bool executed_ = false;
    isc_stmt_handle stmt_ = 0;
    XSQLDA* in_ = nullptr;
    XSQLDA* out_ = nullptr;
    std::vector<std::vector<char>> inData_;
    std::vector<short> inNull_;
    std::vector<char> outData_;
    std::vector<short> outNull_;
};

// Firebird's day numbers count from 17 November 1858; its times are ten-thousandths of a
// second since midnight.
void FbDateToCivil(ISC_DATE date, int& year, int& month, int& day);
ISC_DATE FbCivilToDate(int year, int month, int day);
