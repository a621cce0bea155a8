#pragma once
// The permission rule for reading: what an open may run. Pure functions of the SQL text, so
// they can be tried on any input.
#include <QString>

#include <vector>

// The words and symbols of a statement's code: comments and string literals are left out
// (a literal stands as the symbol '), unquoted words are upper case, quoted identifiers keep
// their text without the quotes.
struct SqlToken {
    enum class Kind { Word, Quoted, Symbol };
    Kind kind = Kind::Symbol;
    QString text;
};
std::vector<SqlToken> SqlTokens(const QString& sql);

// Throws EPermission unless the text is one SELECT (or WITH ... SELECT), optionally ending
// with ";", that reads no monitoring or security table (MON$..., SEC$...) and calls gen_id
// only with a step of 1.
void CheckReadStatement(const QString& sql);
