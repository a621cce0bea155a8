#pragma once
// The permission rule for reading: what an open may run. Pure functions of the SQL text (and
// of the names the caller gives), so they can be tried on any input; the text is read as the
// engine reads it (SqlLexer), one token at a time.
//
// The rule is an allow-list: a read may use the constructs of the program's own statements
// (its screens, reports, search form and data module) and nothing else, so whatever the
// program never sends, and the engine could spend without bound on (SIMILAR TO, WITH, NATURAL
// or long joins, BLOBs built by expressions, generators moved by a read), is refused as a
// class rather than one construct at a time.
#include "server/sql_lexer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct QueryLimits;

// The names a read may use: the program's tables, the shop's extra ones, and, from the
// database's catalog, their columns and which of them are BLOBs (read as they are, never used
// in an expression: each use builds a new BLOB in the database's pages, which grow for good).
// Catalog names, looked up as a statement names them without a copy.
struct ReadVocabulary {
    SqlNameSet tables;   // tables and views, catalog names (upper case)
    SqlNameSet routines; // procedures and functions a read may call, catalog names
    // From the catalog (both empty without it): table, view or selectable routine -> its
    // columns, and -> its BLOB columns.
    SqlNameMap<SqlNameSet> columns;
    SqlNameMap<SqlNameSet> blobColumns;

    // The program's own tables, plus the shop's extra tables, views and routines (the
    // setting PROCEDIMENTOS).
    static ReadVocabulary program(const QStringList& extras = {});
    bool isBlob(const SqlName& table, const SqlName& column) const;
    // The columns of a table, nullptr when the catalog did not tell them.
    const SqlNameSet* columnsOf(const SqlName& table) const;
};

// What the rule found of a read it lets through.
enum class ReadNames {
    Known,  // every table and column is one the vocabulary knows (or the read gives)
    Unknown // some are not: the catalog may have changed since the vocabulary was read
};

// The most tables one FROM clause joins: the program's largest (an order's items with their
// order, product, colour and grid).
inline constexpr int kMaxJoinedTables = 5;

// Throws EPermission unless the text is one SELECT, optionally ending with ";", made of the
// program's constructs over the vocabulary's names (see docs/remote-protocol.md), or the one
// form that takes a new key: select gen_id(GENERATOR, 1) from rdb$database. Throws
// EBadRequest when the text is longer, nests parentheses deeper or holds more operators than
// the limits allow: the engine's parser recurses over them.
// `sql` is the text exactly as it goes to the engine (parameters already as "?").
ReadNames CheckReadStatement(const QString& sql, const QueryLimits& limits,
                             const ReadVocabulary& vocabulary);
// The same over the program's vocabulary with the limits' extra names.
ReadNames CheckReadStatement(const QString& sql, const QueryLimits& limits);

// Throws EBadRequest when the text is longer than `maxBytes` in UTF-8.
void CheckSqlLength(const QString& sql, qint64 maxBytes);
// The same refusal, for a text known to be longer.
[[noreturn]] void RefuseLongSql(qint64 maxBytes);

// Throws EPermission when the text calls or selects from a routine (stored procedure,
// function or package) that `refused` names: their code runs beyond this rule's sight.
void CheckRoutineUse(const QString& sql, const std::function<bool(const QString&)>& refused);

// Throws EPermission when the engine's plan of a prepared statement reads a monitoring or
// security table (through a view, where the text does not show it).
void CheckReadPlan(const std::string& plan);
