/*
 * Wraps the Firebird C API (isc_* calls) in owning classes. FbAttachment holds a database handle
 * and a cache of prepared statements keyed by SQL text. FbTransaction starts with a parameter
 * block chosen by its mode and rolls back in its destructor unless committed. FbStatement prepares
 * SQL, describes its parameters and columns into XSQLDA buffers it owns, binds values, executes,
 * and fetches rows and BLOBs. Every API call fills a status vector that FbCheck turns into an
 * EFirebird exception. A cached statement is pointed at the caller's transaction each time it is
 * handed out.
 */
#include "server/fbclient.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kUtf8CharsetId = 4;
constexpr int kOctetsCharsetId = 1;

// Parameters of a text BLOB converted between two character sets.
std::string textBlobBpb(int sourceCharset, int targetCharset) {
    // Each clause is a tag, a length of 1 and one value byte. Source and target type 1 mean text,
    // and the interp values are character set ids. The engine converts the BLOB's text between
    // them.
    return {char(isc_bpb_version1), char(isc_bpb_source_type), 1, 1, char(isc_bpb_source_interp), 1,
            char(sourceCharset),    char(isc_bpb_target_type), 1, 1, char(isc_bpb_target_interp), 1,
            char(targetCharset)};
}

XSQLDA* newSqlda(int n) {
    // calloc zeroes every XSQLVAR. At least one slot is allocated even for n 0. sqln is the
    // capacity the engine may fill; sqld is what it actually describes.
    auto* d = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(n < 1 ? 1 : n)));
    d->version = SQLDA_VERSION1;
    d->sqln = short(n < 1 ? 1 : n);
    return d;
}

void appendDpbString(std::string& dpb, char tag, const std::string& value) {
    dpb.push_back(tag);
    // Each entry is tag, one length byte, then the raw bytes.
    dpb.push_back(char(value.size()));
    dpb.append(value);
}

std::string dpbFor(const FbLogin& login) {
    // The block starts with its version byte. The user name is always sent, the password only when
    // non-empty. lc_ctype UTF8 makes the engine exchange text with this client in UTF-8.
    std::string dpb(1, char(isc_dpb_version1));
    appendDpbString(dpb, isc_dpb_user_name, login.user);
    if (!login.password.empty())
        appendDpbString(dpb, isc_dpb_password, login.password);
    appendDpbString(dpb, isc_dpb_lc_ctype, "UTF8");
    return dpb;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    // The year is shifted to start in March, so February's leap day falls at its end. For
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080. 4 × 146097 + 135080 −
    // 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

// FbCivilToDate(1970, 1, 1) therefore returns 0 − (−40587) = 40587.
constexpr long kFbEpochFromUnix = -40587; // 1858-11-17

// Caps the cache built by prepared().
constexpr std::size_t kMaxPreparedStatements = 100;

} // namespace

// ---- errors ----

bool EFirebird::connectionLost() const {
    // These codes mean the network or the database went away. Other errors leave the attachment
    // usable.
    switch (code_) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_shutdown:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

void FbCheck(const ISC_STATUS* status) {
    // A status vector starting 1 followed by a non-zero code is an error. Anything else, including
    // warnings, returns quietly.
    if (!(status[0] == 1 && status[1] > 0))
        return;
    std::string text;
    const ISC_STATUS* pv = status;
    char line[1024];
    // fb_interpret moves pv past each message it formats. The loop collects every message of the
    // vector, one per line.
    while (fb_interpret(line, sizeof line, &pv) > 0) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    // status[1] is the first error code, the one connectionLost() tests.
    throw EFirebird(QString::fromUtf8(text.c_str()), status[1]);
}

// ---- attachment ----

FbAttachment::FbAttachment(const std::string& database, const FbLogin& login) {
    ISC_STATUS_ARRAY st;
    const std::string dpb = dpbFor(login);
    isc_attach_database(st, short(database.size()), database.c_str(), &db_, short(dpb.size()),
                        dpb.data());
    FbCheck(st);
}

FbAttachment::~FbAttachment() {
    statements_.clear(); // freed while the attachment lives
    ISC_STATUS_ARRAY st;
    if (db_)
        isc_detach_database(st, &db_);
}

FbStatement& FbAttachment::prepared(FbTransaction& transaction, const std::string& sql) {
    // Lookup is by exact SQL text, so texts differing only in spacing are prepared separately.
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // The program runs a few dozen texts; a client sending ever new ones only refills.
        if (statements_.size() >= kMaxPreparedStatements)
            statements_.clear();
        it = statements_.emplace(sql, std::make_unique<FbStatement>(transaction, sql)).first;
    }
    // The cached statement may have been prepared under another transaction. From here on its
    // execute and BLOB calls use this one.
    it->second->use(transaction);
    return *it->second;
}

void FbAttachment::forget(const std::string& sql) {
    statements_.erase(sql);
}

void FbAttachment::createDatabase(const std::string& database, const FbLogin& login) {
    // Creating through execute_immediate with zero handles leaves the new database attached to db.
    // It is detached at once, so later work attaches through FbAttachment with the usual parameter
    // block. Page size and default character set are fixed here.
    std::string sql = "CREATE DATABASE '" + database + "' USER '" + login.user + "'";
    if (!login.password.empty())
        sql += " PASSWORD '" + login.password + "'";
    sql += " PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    FbCheck(st);
    isc_detach_database(st, &db);
    FbCheck(st);
}

void FbAttachment::setPageBuffers(const std::string& database, const FbLogin& login, int pages) {
    std::string dpb = dpbFor(login);
    // The count goes in as a 4-byte value. For example, 2048 pages become bytes 00 08 00 00. The
    // attach itself applies the setting; nothing else is done on this connection before detaching.
    dpb.push_back(char(isc_dpb_set_page_buffers));
    dpb.push_back(4);
    for (int shift = 0; shift < 32; shift += 8) // little-endian, as the engine reads numbers
        dpb.push_back(char((unsigned(pages) >> shift) & 0xff));
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_attach_database(st, short(database.size()), database.c_str(), &db, short(dpb.size()),
                        dpb.data());
    FbCheck(st);
    isc_detach_database(st, &db);
    FbCheck(st);
}

bool FbAttachment::alive() {
    ISC_STATUS_ARRAY st;
    // Asks for a small info item that needs the server. Any error status means the connection no
    // longer works, and nothing is thrown.
    const char items[] = {isc_info_ods_version, isc_info_end};
    char result[32];
    isc_database_info(st, &db_, sizeof items, items, sizeof result, result);
    return !(st[0] == 1 && st[1] > 0);
}

void FbAttachment::cancel() {
    ISC_STATUS_ARRAY st;
    // The status is not checked. fb_cancel_raise makes the operation running on this attachment
    // fail with a cancel error where it runs.
    fb_cancel_operation(st, &db_, fb_cancel_raise);
}

// ---- transaction ----

FbTransaction::FbTransaction(FbAttachment& attachment, Mode mode) : attachment_(attachment) {
    std::string tpb;
    tpb.push_back(char(isc_tpb_version3));
    // Read snapshot: read-only with snapshot (concurrency) isolation, and nowait so a lock
    // conflict fails at once. Otherwise the transaction writes with read-committed record versions
    // and waits up to 10 seconds on a lock.
    if (mode == Mode::ReadSnapshot) {
        tpb.push_back(char(isc_tpb_read));
        tpb.push_back(char(isc_tpb_concurrency));
        tpb.push_back(char(isc_tpb_nowait));
    } else {
        tpb.push_back(char(isc_tpb_write));
        tpb.push_back(char(isc_tpb_read_committed));
        tpb.push_back(char(isc_tpb_rec_version));
        tpb.push_back(char(isc_tpb_wait));
        tpb.push_back(char(isc_tpb_lock_timeout));
        tpb.push_back(char(4));
        const ISC_LONG seconds = 10;
        // The timeout value follows its length byte 4 as a 4-byte integer in native byte order.
        tpb.append(reinterpret_cast<const char*>(&seconds), 4);
    }
    ISC_STATUS_ARRAY st;
    isc_start_transaction(st, &tr_, 1, attachment.handle(), unsigned(tpb.size()), tpb.data());
    FbCheck(st);
}

FbTransaction::~FbTransaction() {
    // The engine zeroes the handle when commit or rollback succeeds, so only an open transaction
    // is rolled back here. Errors are ignored, since a destructor must not throw.
    if (tr_) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &tr_);
    }
}

void FbTransaction::commit() {
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &tr_);
    FbCheck(st);
}

void FbTransaction::commitRetaining() {
    ISC_STATUS_ARRAY st;
    // Commits the work but keeps the same handle open, so statements bound to this transaction go
    // on working.
    isc_commit_retaining(st, &tr_);
    FbCheck(st);
}

void FbTransaction::rollback() {
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &tr_);
    FbCheck(st);
}

// ---- statement ----

FbStatement::FbStatement(FbTransaction& transaction, const std::string& sql)
    : transaction_(&transaction) {
    try {
        prepare(sql);
    } catch (...) {
        // A constructor that throws runs no destructor.
        release();
        throw;
    }
}

void FbStatement::prepare(const std::string& sql) {
    FbTransaction& transaction = *transaction_;
    ISC_STATUS_ARRAY st;
    // Output is first described into room for 20 columns. If the statement has more, e.g. 25, sqld
    // reports 25: the SQLDA is reallocated for 25 and described again.
    isc_dsql_allocate_statement(st, transaction.attachment().handle(), &stmt_);
    FbCheck(st);
    out_ = newSqlda(20);
    isc_dsql_prepare(st, transaction.handle(), &stmt_, 0, sql.c_str(), SQL_DIALECT_V6, out_);
    FbCheck(st);
    if (out_->sqld > out_->sqln) {
        const int n = out_->sqld;
        free(out_);
        out_ = newSqlda(n);
        isc_dsql_describe(st, &stmt_, SQL_DIALECT_V6, out_);
        FbCheck(st);
    }
    allocateOutput();
    // Parameters are described the same way, starting with room for 10.
    in_ = newSqlda(10);
    isc_dsql_describe_bind(st, &stmt_, SQL_DIALECT_V6, in_);
    FbCheck(st);
    if (in_->sqld > in_->sqln) {
        const int n = in_->sqld;
        free(in_);
        in_ = newSqlda(n);
        isc_dsql_describe_bind(st, &stmt_, SQL_DIALECT_V6, in_);
        FbCheck(st);
    }
    allocateInput();
}

FbStatement::~FbStatement() {
    release();
}

// stmt_ is zeroed by the drop and both pointers are nulled, so a second call frees nothing again.
void FbStatement::release() {
    ISC_STATUS_ARRAY st;
    if (stmt_)
        isc_dsql_free_statement(st, &stmt_, DSQL_drop);
    free(in_);
    free(out_);
    in_ = nullptr;
    out_ = nullptr;
}

void FbStatement::allocateOutput() {
    // One buffer for the whole row; VARCHARs carry their 2-byte length first.
    size_t total = 0;
    std::vector<size_t> offsets(size_t(out_->sqld));
    for (int i = 0; i < out_->sqld; ++i) {
        XSQLVAR& v = out_->sqlvar[i];
        size_t len = size_t(v.sqllen);
        if (FbBaseType(v) == SQL_VARYING)
            len += 2;
        // Each column starts on an 8-byte boundary. For an INTEGER then a VARCHAR(10): offsets 0
        // and 8, total 20, buffer 28. sqldata points into outData_, so that vector must not be
        // resized while the statement lives.
        total = (total + 7) & ~size_t(7);
        offsets[size_t(i)] = total;
        total += len;
    }
    outData_.assign(total + 8, 0);
    outNull_.assign(size_t(out_->sqld), 0);
    for (int i = 0; i < out_->sqld; ++i) {
        XSQLVAR& v = out_->sqlvar[i];
        v.sqldata = outData_.data() + offsets[size_t(i)];
        v.sqlind = &outNull_[size_t(i)];
    }
}

void FbStatement::allocateInput() {
    // Every parameter starts out NULL with its described type, so an executed statement sends NULL
    // for any value left unbound.
    inData_.assign(size_t(in_->sqld), {});
    inNull_.assign(size_t(in_->sqld), 0);
    for (int i = 0; i < in_->sqld; ++i) {
        XSQLVAR& v = in_->sqlvar[i];
        v.sqlind = &inNull_[size_t(i)];
        bindNull(i);
    }
}

int FbStatement::type() {
    // The statement type is read once and cached, since it cannot change after prepare.
    if (type_ < 0)
        type_ = readType();
    return type_;
}

int FbStatement::readType() {
    ISC_STATUS_ARRAY st;
    const char items[] = {isc_info_sql_stmt_type};
    char buf[16];
    isc_dsql_sql_info(st, &stmt_, sizeof items, items, sizeof buf, buf);
    FbCheck(st);
    if (buf[0] != isc_info_sql_stmt_type)
        return 0;
    // The info reply is item byte, 2-byte length, value. isc_vax_integer reads them as
    // little-endian.
    const short len = short(isc_vax_integer(buf + 1, 2));
    return int(isc_vax_integer(buf + 3, len));
}

std::string FbStatement::plan() {
    ISC_STATUS_ARRAY st;
    const char items[] = {isc_info_sql_get_plan};
    // The reply buffer is as large as the 16-bit length allows. A reply that does not start with
    // the plan item is taken as not fitting.
    std::vector<char> buf(32767);
    isc_dsql_sql_info(st, &stmt_, sizeof items, items, short(buf.size()), buf.data());
    FbCheck(st);
    if (buf[0] != isc_info_sql_get_plan)
        throw EFirebird(QStringLiteral("O plano da instrução não cabe na resposta do banco."), 0);
    const auto len = size_t(isc_vax_integer(buf.data() + 1, 2));
    // The copy never reads past the buffer, whatever length the reply claims.
    return std::string(buf.data() + 3, std::min(len, buf.size() - 3));
}

char* FbStatement::paramBuffer(int i, short type, short length) {
    XSQLVAR& v = in_->sqlvar[i];
    auto& data = inData_[size_t(i)];
    // Replaces the described type with the bound one. Setting the low bit makes the engine read
    // the null indicator, which is cleared here. The buffer holds the value, a 2-byte length for
    // VARYING and 8 spare bytes: text "abc" gets 3 + 2 + 8 = 13.
    data.assign(size_t(length) + (type == SQL_VARYING ? 2 : 0) + 8, 0);
    v.sqltype = short(type | 1);
    v.sqlscale = 0;
    v.sqllen = length;
    v.sqldata = data.data();
    inNull_[size_t(i)] = 0;
    return data.data();
}

void FbStatement::bindNull(int i) {
    XSQLVAR& v = in_->sqlvar[i];
    // Keep the described type; only the indicator matters for a NULL.
    const short type = FbBaseType(v);
    // A described length of 0 still gets an 8-byte buffer, so sqldata never points at an empty
    // vector.
    const short len = v.sqllen > 0 ? v.sqllen : 8;
    auto& data = inData_[size_t(i)];
    data.assign(size_t(len) + 10, 0);
    v.sqltype = short(type | 1);
    v.sqldata = data.data();
    inNull_[size_t(i)] = -1;
}

void FbStatement::bindInt64(int i, ISC_INT64 value) {
    std::memcpy(paramBuffer(i, SQL_INT64, 8), &value, 8);
}

void FbStatement::bindDouble(int i, double value) {
    std::memcpy(paramBuffer(i, SQL_DOUBLE, 8), &value, 8);
}

void FbStatement::bindBool(int i, bool value) {
    *paramBuffer(i, SQL_BOOLEAN, 1) = value ? 1 : 0;
}

void FbStatement::bindDate(int i, ISC_DATE value) {
    std::memcpy(paramBuffer(i, SQL_TYPE_DATE, sizeof value), &value, sizeof value);
}

void FbStatement::bindTime(int i, ISC_TIME value) {
    std::memcpy(paramBuffer(i, SQL_TYPE_TIME, sizeof value), &value, sizeof value);
}

void FbStatement::bindTimestamp(int i, ISC_TIMESTAMP value) {
    std::memcpy(paramBuffer(i, SQL_TIMESTAMP, sizeof value), &value, sizeof value);
}

void FbStatement::bindText(int i, const std::string& bytes, bool octets) {
    // The limit keeps the value and its 2-byte length within the engine's largest VARCHAR
    // parameter. Longer text must go through bindBlob.
    if (bytes.size() > 32765)
        throw EFirebird(
            QStringLiteral("Texto longo demais para um parâmetro (%1 bytes)").arg(bytes.size()),
            isc_string_truncation);
    char* p = paramBuffer(i, SQL_VARYING, short(bytes.size()));
    const short len = short(bytes.size());
    // The length is written in native byte order, as the engine reads an XSQLVAR's VARYING data.
    std::memcpy(p, &len, 2);
    std::memcpy(p + 2, bytes.data(), bytes.size());
    // For a VARYING parameter the subtype carries the character set: OCTETS passes the bytes
    // unchanged, UTF8 lets the engine convert into the column's set.
    in_->sqlvar[i].sqlsubtype = short(octets ? kOctetsCharsetId : kUtf8CharsetId);
}

void FbStatement::bindBlob(int i, const std::string& bytes) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // A text BLOB is written as UTF8 text and stored in the parameter's character set.
    const XSQLVAR& target = in_->sqlvar[i];
    std::string bpb;
    // Subtype 1 is text. Its sqlscale gives the column's character set, so the BLOB is converted
    // from UTF-8 into it. Other BLOBs are stored byte for byte.
    if (target.sqlsubtype == 1)
        bpb = textBlobBpb(kUtf8CharsetId, target.sqlscale);
    isc_create_blob2(st, transaction_->attachment().handle(), transaction_->handle(), &blob, &id,
                     short(bpb.size()), bpb.empty() ? nullptr : bpb.data());
    FbCheck(st);
    // Written in pieces of at most 32768 bytes because a segment length is an unsigned short. On a
    // failed write the BLOB is cancelled before the error is thrown, so no half-written BLOB stays
    // open.
    for (size_t at = 0; at < bytes.size(); at += 32768) {
        const size_t n = std::min<size_t>(32768, bytes.size() - at);
        isc_put_segment(st, &blob, static_cast<unsigned short>(n), bytes.data() + at);
        if (st[0] == 1 && st[1] > 0) {
            ISC_STATUS_ARRAY ignored;
            isc_cancel_blob(ignored, &blob);
            FbCheck(st);
        }
    }
    isc_close_blob(st, &blob);
    FbCheck(st);
    const short subtype = in_->sqlvar[i].sqlsubtype;
    std::memcpy(paramBuffer(i, SQL_BLOB, sizeof id), &id, sizeof id);
    in_->sqlvar[i].sqlsubtype = subtype;
}

// Expects a fetched, non-NULL BLOB in column i. It passes the content to segment piece by piece
// and stops as soon as segment returns false. The return value tells whether the whole BLOB was
// read.
bool FbStatement::readBlob(int i, const std::function<bool(std::string_view)>& segment) {
    const XSQLVAR& v = out_->sqlvar[i];
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    // Text BLOBs are converted into the connection's character set on the way out.
    // For text BLOBs, sqlscale holds the BLOB's character set.
    std::string bpb;
    if (v.sqlsubtype == 1)
        bpb = textBlobBpb(v.sqlscale, kUtf8CharsetId);
    isc_open_blob2(st, transaction_->attachment().handle(), transaction_->handle(), &blob, &id,
                   short(bpb.size()), reinterpret_cast<const ISC_UCHAR*>(bpb.data()));
    FbCheck(st);
    char buf[32768];
    bool whole = true;
    while (whole) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(st, &blob, &got, sizeof buf, buf);
        // isc_segment only means the piece did not fit the buffer. The rest comes on the next
        // call, so it is handled like a full segment.
        if (rc == isc_segstr_eof)
            break;
        if (rc != 0 && rc != isc_segment) {
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            FbCheck(st);
        }
        whole = segment(std::string_view(buf, got));
    }
    isc_close_blob(st, &blob);
    FbCheck(st);
    return whole;
}

void FbStatement::use(FbTransaction& transaction) {
    transaction_ = &transaction;
}

void FbStatement::execute() {
    ISC_STATUS_ARRAY st;
    // Re-running a SELECT whose cursor is still open would fail, so the previous cursor is closed
    // first. Statements without output columns have no cursor to close.
    if (executed_ && out_->sqld > 0) {
        // The cursor of the last run may still be open (its transaction ending closes it).
        ISC_STATUS_ARRAY ignored;
        isc_dsql_free_statement(ignored, &stmt_, DSQL_close);
    }
    executed_ = true;
    // No input SQLDA is passed when the statement has no parameters.
    isc_dsql_execute(st, transaction_->handle(), &stmt_, SQL_DIALECT_V6, in_->sqld ? in_ : nullptr);
    FbCheck(st);
}

bool FbStatement::fetch() {
    ISC_STATUS_ARRAY st;
    const ISC_STATUS rc = isc_dsql_fetch(st, &stmt_, SQL_DIALECT_V6, out_);
    // 100 marks the end of the cursor. Any other failure throws.
    if (rc == 100)
        return false;
    FbCheck(st);
    return true;
}

unsigned long FbStatement::rowsAffected() {
    ISC_STATUS_ARRAY st;
    const char items[] = {isc_info_sql_records, isc_info_end};
    char buf[128];
    isc_dsql_sql_info(st, &stmt_, sizeof items, items, sizeof buf, buf);
    FbCheck(st);
    if (buf[0] != isc_info_sql_records)
        return 0;
    unsigned long total = 0;
    // The reply starts with the records item and its 2-byte length. Then come sub-items, each a
    // tag, a 2-byte length and a count.
    const char* p = buf + 3;
    while (*p != isc_info_end) {
        const char item = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const long count = isc_vax_integer(p, len);
        p += len;
        // Select counts are not added. An UPDATE that changes 3 rows returns 3.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            total += static_cast<unsigned long>(count);
    }
    return total;
}

// ---- dates ----

void FbDateToCivil(ISC_DATE date, int& year, int& month, int& day) {
    // The inverse of daysFromCivil. The engine day is moved to the Unix epoch and then to a count
    // starting in year 0's March. Example: 40587 gives z 719468, which comes out as 1970-01-01.
    long z = long(date) + kFbEpochFromUnix + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = long(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

ISC_DATE FbCivilToDate(int year, int month, int day) {
    // FbCivilToDate(1970, 1, 1) = 0 + 40587 = 40587, which FbDateToCivil turns back into
    // 1970-01-01.
    return ISC_DATE(daysFromCivil(year, unsigned(month), unsigned(day)) - kFbEpochFromUnix);
}
