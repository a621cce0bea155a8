#pragma once
// The permission rule for reading: what an open may run. Pure functions of the SQL text (and
// of the names the caller gives), so they can be tried on any input; the text is read as the
// engine reads it (SqlLexer), one token at a time.
#include <QString>

#include <functional>
#include <string>

struct QueryLimits;

// Throws EPermission unless the text is one SELECT (or WITH ... SELECT), optionally ending
// with ";", that reads no monitoring or security table (MON$..., SEC$...), calls gen_id only
// with a step of 1, sets no context variable (rdb$set_context) and builds no BLOB by
// aggregation (list). Throws EBadRequest when the text is longer, nests parentheses deeper or
// holds more operators than the limits allow: the engine's parser recurses over them.
// `sql` is the text exactly as it goes to the engine (parameters already as "?").
void CheckReadStatement(const QString& sql, const QueryLimits& limits);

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
