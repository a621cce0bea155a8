#pragma once
// The allow-list of the read rule: the grammar of the program's own SELECTs, checked over the
// tokens of one statement. Read by read_rule.cpp, which bounds the text's size and nesting
// first (so the recursion here is bounded too) and refuses the monitoring and security
// tables' names wherever they stand.
#include <vector>

#include "server/sql_lexer.h"

struct ReadVocabulary;
enum class ReadNames;

// Throws EPermission naming, in Portuguese, the first construct of the statement that the
// program's reads do not use; tells whether it names only what the vocabulary knows.
ReadNames CheckReadGrammar(const std::vector<SqlToken>& tokens, const ReadVocabulary& vocabulary);
