/*
 * Builds one INSERT with one placeholder per column and prepares it once. Each typed setter binds
 * the next placeholder in column order. done() checks that every placeholder got a value, runs the
 * insert and starts the next row. Values are bound with the caller's type; only s() looks at the
 * column, to choose between text and BLOB.
 */
#include "server/demo/demo_rows.h"

namespace {

// For table "CADVEN" with columns NUMERO and NOME this gives "INSERT INTO CADVEN (NUMERO, NOME)
// VALUES (?, ?)".
std::string insertSql(const char* table, std::initializer_list<const char*> columns) {
    std::string names, marks;
    for (const char* c : columns) {
        names += names.empty() ? "" : ", ";
        marks += marks.empty() ? "?" : ", ?";
        names += c;
    }
    return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")";
}

} // namespace

Rows::Rows(FbTransaction& tr, const char* table, std::initializer_list<const char*> columns)
    : stmt_(tr, insertSql(table, columns)) {}

int Rows::next() {
    // Values go to placeholders in call order. One more value than there are columns throws
    // instead of overrunning the parameter list.
    if (column_ >= stmt_.paramCount())
        throw Exception(QStringLiteral("Valores demais para a linha"));
    return column_++;
}

Rows& Rows::s(const QString& value) {
    const int i = next();
    if (value.isNull()) {
        stmt_.bindNull(i);
        return *this;
    }
    const QByteArray utf8 = value.toUtf8();
    const std::string bytes(utf8.constData(), size_t(utf8.size()));
    // A BLOB column cannot take a VARCHAR parameter, so text bound to one is written as a BLOB
    // holding the same UTF-8 bytes.
    if (FbBaseType(stmt_.param(i)) == SQL_BLOB)
        stmt_.bindBlob(i, bytes);
    else
        stmt_.bindText(i, bytes);
    return *this;
}

Rows& Rows::i(qint64 value) {
    stmt_.bindInt64(next(), value);
    return *this;
}

Rows& Rows::d(double value) {
    stmt_.bindDouble(next(), value);
    return *this;
}

Rows& Rows::date(const QDate& value) {
    const int i = next();
    if (value.isValid())
        stmt_.bindDate(i, FbCivilToDate(value.year(), value.month(), value.day()));
    else
        stmt_.bindNull(i);
    return *this;
}

Rows& Rows::ts(const QDateTime& value) {
    const int i = next();
    if (!value.isValid()) {
        stmt_.bindNull(i);
        return *this;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    // The engine counts time in tenths of a millisecond: 15:42:07 is 56527000 ms, which becomes
    // 565270000.
    const ISC_TIME time = ISC_TIME(t.msecsSinceStartOfDay()) * 10;
    stmt_.bindTimestamp(i, {FbCivilToDate(d.year(), d.month(), d.day()), time});
    return *this;
}

Rows& Rows::bytes(const QByteArray& value) {
    const int i = next();
    if (value.isNull())
        stmt_.bindNull(i);
    else
        stmt_.bindBlob(i, std::string(value.constData(), size_t(value.size())));
    return *this;
}

Rows& Rows::null() {
    stmt_.bindNull(next());
    return *this;
}

void Rows::done() {
    // Fewer values than columns throw before anything executes. Only after a successful execute
    // are the column index reset and the row counted.
    if (column_ != stmt_.paramCount())
        throw Exception(QStringLiteral("Valores de menos para a linha"));
    stmt_.execute();
    column_ = 0;
    ++count_;
}
