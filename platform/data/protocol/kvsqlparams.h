#pragma once
// Named parameters (":name") in SQL text. Both sides of the remote protocol read them the same
// way: the client to list a dataset's parameters, the server to bind them. A colon inside a
// string literal ('...', q'{...}'), a quoted identifier ("...") or a comment is plain text.
#include <QString>
#include <QStringList>

struct SqlParamScan {
    QString sql;             // the text with every parameter replaced by "?"
    QStringList occurrences; // the parameter name of each "?", in order
};

SqlParamScan ScanSqlParams(const QString& sql);

// The SQL with every comment turned into a blank and every string literal and quoted
// identifier into an empty one ('' or ""), so the statement's own words can be inspected;
// with keepQuotedIdentifiers the quoted identifiers stay as written.
QString SqlCodeOnly(const QString& sql, bool keepQuotedIdentifiers = false);

// The delimiter that closes a q'<c>...<c>' literal opened by c: ( [ { < pair with ) ] } >,
// any other character closes itself.
QChar SqlQuoteClosing(QChar open);

// The distinct parameter names in order of first appearance (compared without case).
QStringList SqlParamNames(const QString& sql);
