/*
 * Checks a tokenized read statement against the narrow SQL grammar of the program's own reads and
 * refuses anything else with EPermission. Grammar walks the tokens by recursive descent in a fixed
 * clause order. It checks each table, routine and function against the ReadVocabulary and reports
 * tables, columns, outputs and conditions to ReadScopes as it goes. Every column reference is also
 * collected. After the whole statement has parsed, a BLOB column is refused unless it was read as
 * it is in the top-level select list or only tested for NULL. The only other shape accepted is
 * select gen_id(name, 1) from rdb$database.
 */
#include "server/read_grammar.h"

#include "server/read_rule.h"
#include "server/read_scopes.h"
#include "server/server_settings.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

using Kind = SqlToken::Kind;

// Every refusal in the grammar ends here. Callers rely on it never returning, so no parse goes on
// past a refused construct.
[[noreturn]] void refuse(const QString& why) {
    throw EPermission(why);
}

// Words that start or end a clause: never a column, a table or an alias.
const SqlNameSet& reservedWords() {
    // isName rejects these words, which is how alias() stops at a following clause: in "select a
    // from t where ...", no alias is taken because FROM and WHERE are reserved. DATE, TIME and
    // TIMESTAMP are absent, so they can still be names unless a literal follows them in primary().
    static const SqlNameSet words = {
        u"SELECT"_qs,       u"FROM"_qs,         u"WHERE"_qs,
        u"GROUP"_qs,        u"BY"_qs,           u"HAVING"_qs,
        u"ORDER"_qs,        u"UNION"_qs,        u"JOIN"_qs,
        u"INNER"_qs,        u"LEFT"_qs,         u"RIGHT"_qs,
        u"FULL"_qs,         u"OUTER"_qs,        u"CROSS"_qs,
        u"NATURAL"_qs,      u"ON"_qs,           u"USING"_qs,
        u"AS"_qs,           u"AND"_qs,          u"OR"_qs,
        u"NOT"_qs,          u"IS"_qs,           u"NULL"_qs,
        u"LIKE"_qs,         u"IN"_qs,           u"BETWEEN"_qs,
        u"EXISTS"_qs,       u"CASE"_qs,         u"WHEN"_qs,
        u"THEN"_qs,         u"ELSE"_qs,         u"END"_qs,
        u"DISTINCT"_qs,     u"ALL"_qs,          u"FIRST"_qs,
        u"SKIP"_qs,         u"ASC"_qs,          u"DESC"_qs,
        u"ASCENDING"_qs,    u"DESCENDING"_qs,   u"SIMILAR"_qs,
        u"CONTAINING"_qs,   u"STARTING"_qs,     u"WITH"_qs,
        u"ESCAPE"_qs,       u"FOR"_qs,          u"PLAN"_qs,
        u"ROWS"_qs,         u"INTO"_qs,         u"OVER"_qs,
        u"PARTITION"_qs,    u"NULLS"_qs,        u"WINDOW"_qs,
        u"FETCH"_qs,        u"OFFSET"_qs,       u"RETURNING"_qs,
        u"UPDATE"_qs,       u"DELETE"_qs,       u"INSERT"_qs,
        u"EXECUTE"_qs,      u"BLOCK"_qs,        u"SOME"_qs,
        u"ANY"_qs,          u"SINGULAR"_qs,     u"LATERAL"_qs,
        u"TO"_qs,           u"RECURSIVE"_qs,    u"MERGE"_qs,
        u"INTERSECT"_qs,    u"EXCEPT"_qs,       u"LOCK"_qs,
        u"TRUE"_qs,         u"FALSE"_qs,        u"CAST"_qs,
        u"CURRENT_DATE"_qs, u"CURRENT_TIME"_qs, u"CURRENT_TIMESTAMP"_qs,
    };
    return words;
}

// Aggregates: the program counts, sums and takes maxima, once over a window.
const SqlNameSet& aggregates() {
    // Only these may take DISTINCT or ALL, COUNT(*), and an OVER window in call().
    static const SqlNameSet names = {u"COUNT"_qs, u"SUM"_qs, u"MAX"_qs, u"MIN"_qs, u"AVG"_qs};
    return names;
}

// Functions of bounded cost whose results are no BLOB unless a BLOB goes in (and a BLOB
// column never goes into an expression).
const SqlNameSet& scalarFunctions() {
    // Matched only when called as a plain word: a quoted name of the same spelling must be a
    // vocabulary routine instead.
    static const SqlNameSet names = {u"IIF"_qs, u"COALESCE"_qs, u"UPPER"_qs, u"LOWER"_qs,
                                     u"MOD"_qs, u"LPAD"_qs,     u"RPAD"_qs,  u"NULLIF"_qs,
                                     u"ABS"_qs, u"ROUND"_qs};
    return names;
}

// The token must be a symbol before its text is compared, so a word or literal spelled like an
// operator never matches.
bool isOneOf(const SqlToken& t, std::initializer_list<std::u16string_view> symbols) {
    return t.kind == Kind::Symbol &&
           std::any_of(symbols.begin(), symbols.end(),
                       [&](std::u16string_view symbol) { return t.isSymbol(symbol); });
}

// Comparisons are included, so expr() reads "a = b" as one expression that continues past the
// comparison.
bool isBinaryOperator(const SqlToken& t) {
    return isOneOf(t, {u"+", u"-", u"*",  u"/",  u"||", u"=",  u"<>", u"!=", u"^=", u"~=",
                       u"<", u">", u"<=", u">=", u"!<", u"^<", u"~<", u"!>", u"^>", u"~>"});
}

// Leaves out AND and the comparisons, so in "x between 1 and 2" the bounds stop at the AND that
// belongs to BETWEEN.
bool isArithmetic(const SqlToken& t) {
    return isOneOf(t, {u"+", u"-", u"*", u"/", u"||"});
}

[[noreturn]] void refuseGenId() {
    refuse(QStringLiteral("gen_id só é aceito na leitura como select gen_id(GERADOR, 1) from "
                          "rdb$database, a forma com que o programa obtém uma chave nova."));
}

// A name as the catalog holds it: words fold to upper case, quoted names keep theirs.
bool isName(const SqlToken& t) {
    // A quoted token is always a name, even one spelled like a reserved word.
    return t.kind == Kind::Quoted || (t.kind == Kind::Word && !reservedWords().contains(t.name()));
}

// Used only in refusal messages. A literal's content is never echoed, only described.
QString describe(const SqlToken& t) {
    switch (t.kind) {
    case Kind::Word:
        return t.text();
    case Kind::Quoted:
        return u'"' + t.text() + u'"';
    case Kind::Number:
        return QStringLiteral("o número ") + t.text();
    case Kind::Literal:
        return QStringLiteral("um texto entre apóstrofos");
    case Kind::Symbol:
        return u'"' + t.text() + u'"';
    }
    return t.text();
}

// One column as written. Whether it is a BLOB is settled only after the parse, once every alias is
// known.
struct ColumnRef {
    SqlName qualifier; // empty when the name stands alone
    SqlName name;
    bool asIs = false; // read as it is (a top-level select item) or only tested for NULL
};

// Holds references to the tokens and vocabulary, which must outlive it. It is used once per
// statement, and i_ only moves forward except for predicate()'s rewind.
class Grammar {
public:
    Grammar(const std::vector<SqlToken>& tokens, const ReadVocabulary& vocabulary)
        : t_(tokens), v_(vocabulary), scopes_(vocabulary) {}

    // The BLOB check runs after the whole parse because FROM, and therefore each alias, comes
    // after the select list that uses it. Tokens left over after the query and its trailing
    // semicolons are refused.
    ReadNames statement() {
        if (newKeyForm())
            return ReadNames::Known;
        query();
        while (acceptSymbol(u";")) {
        }
        if (i_ < t_.size())
            unexpected();
        for (const ColumnRef& ref : refs_)
            if (!ref.asIs && isBlob(ref))
                refuse(QStringLiteral("A coluna BLOB %1 só é aceita na leitura como está, na "
                                      "lista da consulta principal: numa expressão, condição "
                                      "ou subconsulta ela cria um BLOB novo no banco.")
                           .arg(ref.qualifier.isEmpty()
                                    ? ref.name.toString()
                                    : ref.qualifier.toString() + u'.' + ref.name.toString()));
        // Unknown when ReadScopes reports metUnknown; otherwise Known.
        return scopes_.metUnknown() ? ReadNames::Unknown : ReadNames::Known;
    }

private:
    // Past the end, a static default token stands for the end of input, so lookahead never indexes
    // outside t_.
    const SqlToken& peek(std::size_t k = 0) const {
        static const SqlToken end;
        return i_ + k < t_.size() ? t_[i_ + k] : end;
    }
    bool acceptWord(std::u16string_view w) {
        if (!peek().isWord(w))
            return false;
        ++i_;
        return true;
    }
    bool acceptSymbol(std::u16string_view s) {
        if (i_ >= t_.size() || !peek().isSymbol(s))
            return false;
        ++i_;
        return true;
    }
    void expectWord(std::u16string_view w) {
        if (!acceptWord(w))
            unexpected();
    }
    void expectSymbol(std::u16string_view s) {
        if (!acceptSymbol(s))
            unexpected();
    }
    // Returns the token's name() form, the one compared with the vocabulary and the aliases.
    SqlName expectName() {
        if (!isName(peek()))
            unexpected();
        return t_[i_++].name();
    }

    // The end of input gets its own message. A few constructs the grammar never accepts are named
    // as such; anything else is described through describe().
    [[noreturn]] void unexpected() const {
        if (i_ >= t_.size())
            refuse(QStringLiteral("A instrução de leitura termina antes de se completar."));
        const SqlToken& t = peek();
        if (t.isWord(u"SIMILAR") || t.isWord(u"WITH") || t.isWord(u"UNION") ||
            t.isWord(u"NATURAL") || t.isWord(u"CONTAINING") || t.isWord(u"STARTING"))
            refuse(QStringLiteral("A construção %1 não é aceita na leitura: o servidor aceita só "
                                  "as construções das leituras do programa.")
                       .arg(t.text()));
        refuse(QStringLiteral("A leitura usa %1 onde as leituras do programa não o usam; o "
                              "servidor aceita só as construções delas.")
                   .arg(describe(t)));
    }

    // select gen_id(GENERATOR, 1) from rdb$database: the program's one read that writes.
    bool newKeyForm() {
        std::size_t k = 0;
        auto at = [&](std::size_t j) -> const SqlToken& {
            static const SqlToken end;
            return j < t_.size() ? t_[j] : end;
        };
        if (!at(0).isWord(u"SELECT") || !at(1).isName(u"GEN_ID"))
            return false;
        if (!at(2).isSymbol(u"(") || !isName(at(3)) || !at(4).isSymbol(u",") ||
            !at(5).is(Kind::Number, u"1") || !at(6).isSymbol(u")"))
            refuseGenId();
        k = 7;
        if (at(k).isWord(u"AS"))
            ++k;
        if (isName(at(k)))
            ++k;
        if (!at(k).isWord(u"FROM") || !at(k + 1).isName(u"RDB$DATABASE"))
            refuseGenId();
        // Anything other than semicolons after RDB$DATABASE is refused.
        for (k += 2; k < t_.size(); ++k)
            if (!at(k).isSymbol(u";"))
                refuseGenId();
        return true;
    }

    // A query; a derived table's (`derived`) gives the names of its columns.
    const SqlNameSet* query(bool derived = false) {
        ++depth_;
        scopes_.beginQuery();
        expectWord(u"SELECT");
        if (acceptWord(u"FIRST"))
            rowCount();
        if (acceptWord(u"SKIP"))
            rowCount();
        if (!acceptWord(u"DISTINCT"))
            acceptWord(u"ALL");
        do
            selectItem();
        while (acceptSymbol(u","));
        expectWord(u"FROM");
        fromClause();
        scopes_.fromDone();
        if (acceptWord(u"WHERE"))
            condition();
        scopes_.checkTied();
        if (acceptWord(u"GROUP")) {
            expectWord(u"BY");
            exprList();
        }
        if (acceptWord(u"HAVING"))
            expr();
        if (acceptWord(u"ORDER")) {
            expectWord(u"BY");
            orderItems();
        }
        --depth_;
        // For a derived table, the set ReadScopes returns lists its output columns for
        // scopes_.derived().
        return scopes_.endQuery(derived);
    }

    // ON and WHERE: their conjuncts tie the tables they name.
    void condition() {
        // Brackets the expression so ReadScopes can see which tables each conjunct ties together.
        scopes_.beginCondition();
        expr(true);
        scopes_.endCondition();
    }

    // Accepts a number, a "?" parameter, or a parenthesized expression.
    void rowCount() {
        if (peek().kind == Kind::Number || acceptSymbol(u"?")) {
            if (peek().kind == Kind::Number)
                ++i_;
            return;
        }
        expectSymbol(u"(");
        expr();
        expectSymbol(u")");
    }

    // "*" and "q.*" are handled before expr(). A plain column marks its ref as read as it is only
    // at depth 1, so a BLOB in a sub-query's select list is still refused. The output name is the
    // alias, else the column's own name; an unaliased expression adds no name.
    void selectItem() {
        if (acceptSymbol(u"*")) {
            scopes_.star(SqlName());
            return;
        }
        if (isName(peek()) && peek(1).isSymbol(u".") && peek(2).isSymbol(u"*")) {
            scopes_.star(peek().name());
            i_ += 3;
            return;
        }
        const std::size_t before = refs_.size();
        const bool plain = expr();
        if (plain && depth_ == 1)
            refs_[before].asIs = true;
        const SqlName named = alias();
        if (!named.isEmpty())
            scopes_.output(named);
        else if (plain)
            scopes_.output(refs_[before].name);
    }

    // An optional alias; empty when there is none.
    SqlName alias() {
        if (acceptWord(u"AS"))
            return expectName();
        if (isName(peek()))
            return t_[i_++].name();
        return SqlName();
    }

    void exprList() {
        do
            expr();
        while (acceptSymbol(u","));
    }

    // Direction and NULLS FIRST/LAST are each optional.
    void orderItems() {
        do {
            expr();
            if (!acceptWord(u"ASC") && !acceptWord(u"ASCENDING") && !acceptWord(u"DESC"))
                acceptWord(u"DESCENDING");
            if (acceptWord(u"NULLS") && !acceptWord(u"FIRST"))
                expectWord(u"LAST");
        } while (acceptSymbol(u","));
    }

    // On joins must be followed by ON and a condition; Cross joins take none.
    enum class Join { None, On, Cross };

    // The table count covers every table of this one FROM, whether listed with commas or joined:
    // "a, b join c" counts 3. A sub-query's FROM keeps its own count.
    void fromClause() {
        int tables = 0;
        do {
            tablePrimary(tables);
            for (Join j = join(); j != Join::None; j = join()) {
                tablePrimary(tables);
                if (j == Join::On) {
                    expectWord(u"ON");
                    condition();
                }
            }
        } while (acceptSymbol(u","));
    }

    // NATURAL is refused here explicitly. When no join word follows, None is returned with nothing
    // consumed.
    Join join() {
        if (peek().isWord(u"NATURAL"))
            refuse(QStringLiteral("A junção NATURAL não é aceita na leitura."));
        if (acceptWord(u"CROSS")) {
            expectWord(u"JOIN");
            return Join::Cross;
        }
        if (acceptWord(u"INNER")) {
            expectWord(u"JOIN");
            return Join::On;
        }
        if (acceptWord(u"LEFT") || acceptWord(u"RIGHT") || acceptWord(u"FULL")) {
            acceptWord(u"OUTER");
            expectWord(u"JOIN");
            return Join::On;
        }
        return acceptWord(u"JOIN") ? Join::On : Join::None;
    }

    // A derived table must have a name. It is mapped to an empty table, so isBlob cannot resolve
    // it and checks every table read. A table followed by "(" must be a vocabulary routine. A
    // plain name may be a table or a routine.
    void tablePrimary(int& tables) {
        if (++tables > kMaxJoinedTables)
            refuse(QStringLiteral("A leitura junta mais de %1 tabelas numa cláusula FROM, mais "
                                  "que qualquer leitura do programa.")
                       .arg(kMaxJoinedTables));
        if (acceptSymbol(u"(")) {
            if (!peek().isWord(u"SELECT"))
                unexpected();
            const SqlNameSet* columns = query(true);
            expectSymbol(u")");
            acceptWord(u"AS");
            const SqlName name = expectName();
            addAlias(name, SqlName());
            scopes_.derived(name, columns);
            return;
        }
        const SqlName table = expectName();
        const bool called = peek().isSymbol(u"(");
        if (called) {
            if (!v_.routines.contains(table))
                refuseRoutine(table);
            // Its arguments may take columns of the tables before it: that ties it to them.
            scopes_.beginCondition();
            // Skips the "(" found by the lookahead.
            ++i_;
            arguments();
        } else if (!v_.tables.contains(table) && !v_.routines.contains(table)) {
            refuse(QStringLiteral("A tabela %1 não é das que o programa lê; uma tabela, visão ou "
                                  "procedimento da loja entra em PROCEDIMENTOS nas "
                                  "configurações do servidor, se for seguro.")
                       .arg(table.toString()));
        }
        useTable(table);
        // Mapping the table's own name to itself lets "t.col" resolve when no alias is given.
        addAlias(table, table);
        const SqlName named = alias();
        if (!named.isEmpty())
            addAlias(named, table);
        scopes_.table(named.isEmpty() ? table : named, table);
        if (called)
            scopes_.endCondition();
    }

    // After "(": the arguments of a call and its ")".
    void arguments() {
        if (acceptSymbol(u")"))
            return;
        exprList();
        expectSymbol(u")");
    }

    [[noreturn]] static void refuseRoutine(const SqlName& name) {
        refuse(QStringLiteral("A função ou procedimento %1 não é dos que as leituras do programa "
                              "usam; um procedimento ou função da loja entra em PROCEDIMENTOS "
                              "nas configurações do servidor, se for seguro.")
                   .arg(name.toString()));
    }

    // Example: alias X used for table A in one sub-query and for table B in another maps to empty,
    // so a column under X is checked against every table read.
    void addAlias(const SqlName& alias, const SqlName& table) {
        const auto it = aliases_.constFind(alias);
        // One name for two things (in different sub-queries): neither is trusted.
        aliases_[alias] = it == aliases_.cend() || *it == table ? table : SqlName();
    }

    // The tables read are a few of the vocabulary's, however often they are named.
    void useTable(const SqlName& table) {
        if (std::find(tablesUsed_.begin(), tablesUsed_.end(), table) == tablesUsed_.end())
            tablesUsed_.push_back(table);
    }

    // An expression or condition; true when it is one column named alone. A condition's
    // (`conjuncts`) top-level ANDs end its conjuncts.
    bool expr(bool conjuncts = false) {
        bool plain = unary();
        bool operand = plain; // the last term is a column alone, after AND, OR or at the start
        for (;;) {
            const SqlToken& t = peek();
            // Only tested for NULL: "x is null", "a = 1 and x is not null".
            if (operand && t.isWord(u"IS"))
                refs_.back().asIs = true;
            const bool boolean = t.isWord(u"AND") || t.isWord(u"OR");
            // Only a condition's own top-level ANDs split conjuncts: a parenthesized part is
            // parsed by a nested expr() without `conjuncts`.
            if (conjuncts && t.isWord(u"AND"))
                scopes_.nextConjunct();
            if (boolean || isBinaryOperator(t)) {
                ++i_;
                operand = unary() && boolean;
            } else if (predicate()) {
                operand = false;
            } else {
                // plain survives only when the loop ends at once after a single column term.
                return plain;
            }
            plain = false;
        }
    }

    // Terms joined by arithmetic only: the bounds of BETWEEN.
    void arithmetic() {
        // Used only for the operands of LIKE and BETWEEN, so the AND of BETWEEN is not read as
        // boolean.
        unary();
        while (isArithmetic(peek())) {
            ++i_;
            unary();
        }
    }

    // NOT is accepted only before LIKE, IN or BETWEEN. Otherwise the parse rewinds to `start`,
    // leaving NOT unconsumed, and returns false. IS takes only NULL or NOT NULL.
    bool predicate() {
        const std::size_t start = i_;
        const bool negated = acceptWord(u"NOT");
        if (acceptWord(u"LIKE")) {
            arithmetic();
            if (acceptWord(u"ESCAPE"))
                unary();
            return true;
        }
        if (acceptWord(u"IN")) {
            expectSymbol(u"(");
            // IN takes either a sub-query or a list of expressions.
            if (peek().isWord(u"SELECT"))
                query();
            else
                exprList();
            expectSymbol(u")");
            return true;
        }
        if (acceptWord(u"BETWEEN")) {
            arithmetic();
            expectWord(u"AND");
            arithmetic();
            return true;
        }
        if (negated) {
            i_ = start;
            return false;
        }
        if (acceptWord(u"IS")) {
            acceptWord(u"NOT");
            expectWord(u"NULL");
            return true;
        }
        return false;
    }

    // A prefixed term is never a lone column, so "-a" or "not a" counts as an expression for the
    // BLOB check.
    bool unary() {
        if (acceptWord(u"NOT") || acceptSymbol(u"-") || acceptSymbol(u"+")) {
            unary();
            return false;
        }
        return primary();
    }

    // One term; true when it is a column named alone.
    bool primary() {
        const SqlToken& t = peek();
        if (t.kind == Kind::Number || t.kind == Kind::Literal || t.isSymbol(u"?") ||
            t.isWord(u"NULL") || t.isWord(u"TRUE") || t.isWord(u"FALSE") ||
            t.isWord(u"CURRENT_DATE") || t.isWord(u"CURRENT_TIME") ||
            t.isWord(u"CURRENT_TIMESTAMP")) {
            ++i_;
            return false;
        }
        if ((t.isWord(u"DATE") || t.isWord(u"TIME") || t.isWord(u"TIMESTAMP")) &&
            peek(1).kind == Kind::Literal) {
            i_ += 2;
            return false;
        }
        if (acceptSymbol(u"(")) {
            if (peek().isWord(u"SELECT"))
                query();
            else
                expr();
            expectSymbol(u")");
            return false;
        }
        if (acceptWord(u"EXISTS")) {
            expectSymbol(u"(");
            query();
            expectSymbol(u")");
            return false;
        }
        if (acceptWord(u"CASE")) {
            caseExpression();
            return false;
        }
        if (acceptWord(u"CAST")) {
            cast();
            return false;
        }
        // A word or quoted name followed by "(" is a call. Its name is checked in call(), never
        // treated as a column.
        if ((t.kind == Kind::Word || t.kind == Kind::Quoted) && peek(1).isSymbol(u"(")) {
            call();
            return false;
        }
        if (!isName(t))
            unexpected();
        columnRef();
        return true;
    }

    // A qualifier is the first part of "q.name". ReadScopes is told of the column before it is
    // recorded.
    void columnRef() {
        ColumnRef ref;
        ref.name = t_[i_++].name();
        if (acceptSymbol(u".")) {
            ref.qualifier = ref.name;
            ref.name = expectName();
        }
        scopes_.column(ref.qualifier, ref.name);
        refs_.push_back(ref);
    }

    // GEN_ID, LIST and RDB$SET_CONTEXT are refused before the vocabulary is consulted, so listing
    // them as routines does not admit them. An aggregate takes "*" only after COUNT; otherwise it
    // takes one expression, with optional DISTINCT or ALL. Anything neither scalar nor a routine
    // is refused.
    void call() {
        const SqlToken& called = t_[i_];
        const SqlName name = called.name();
        const bool word = called.kind == Kind::Word;
        i_ += 2; // the name and "("
        if (called.isName(u"GEN_ID"))
            refuseGenId();
        if (called.isName(u"LIST"))
            refuse(QStringLiteral("A função list não é aceita na leitura."));
        if (called.isName(u"RDB$SET_CONTEXT"))
            refuse(QStringLiteral("rdb$set_context não é aceito na leitura."));
        if (word && aggregates().contains(name)) {
            if (!(called.isWord(u"COUNT") && acceptSymbol(u"*"))) {
                if (!acceptWord(u"DISTINCT"))
                    acceptWord(u"ALL");
                expr();
            }
            expectSymbol(u")");
            window();
            return;
        }
        if ((word && scalarFunctions().contains(name)) || v_.routines.contains(name)) {
            arguments();
            return;
        }
        refuseRoutine(name);
    }

    // Only PARTITION BY and ORDER BY, each optional; no other window clause is accepted.
    void window() {
        if (!acceptWord(u"OVER"))
            return;
        expectSymbol(u"(");
        if (acceptWord(u"PARTITION")) {
            expectWord(u"BY");
            exprList();
        }
        if (acceptWord(u"ORDER")) {
            expectWord(u"BY");
            orderItems();
        }
        expectSymbol(u")");
    }

    // A simple CASE has an operand before its first WHEN; a searched CASE starts with WHEN. At
    // least one WHEN/THEN pair is required.
    void caseExpression() {
        if (!peek().isWord(u"WHEN"))
            expr();
        expectWord(u"WHEN");
        do {
            expr();
            expectWord(u"THEN");
            expr();
        } while (acceptWord(u"WHEN"));
        if (acceptWord(u"ELSE"))
            expr();
        expectWord(u"END");
    }

    // Only CAST(expression AS type); type() decides what target is accepted.
    void cast() {
        expectSymbol(u"(");
        expr();
        expectWord(u"AS");
        type();
        expectSymbol(u")");
    }

    // The types the values of the program's tables have; no BLOB, and no domain (which may
    // be one). A BLOB made by a read, of a parameter, of NULL or of anything else, is a new
    // BLOB in the database's pages, and what string functions and || then build of it too:
    // the pages grow for good, and the engine may not stop building it when asked.
    void type() {
        static const SqlNameSet plain = {u"SMALLINT"_qs,  u"INTEGER"_qs, u"INT"_qs,  u"BIGINT"_qs,
                                         u"FLOAT"_qs,     u"REAL"_qs,    u"DATE"_qs, u"TIME"_qs,
                                         u"TIMESTAMP"_qs, u"BOOLEAN"_qs};
        // BLOB is tested first so it gets its own message; any type name not listed here, a domain
        // included, reaches unexpected().
        const SqlToken& t = peek();
        if (t.isWord(u"BLOB"))
            refuse(QStringLiteral("A conversão para BLOB não é aceita na leitura: um BLOB feito "
                                  "pela leitura, do que for, cresce o banco para sempre."));
        if (t.kind == Kind::Word && plain.contains(t.name())) {
            ++i_;
        } else if (acceptWord(u"DOUBLE")) {
            expectWord(u"PRECISION");
        } else if (acceptWord(u"NUMERIC") || acceptWord(u"DECIMAL")) {
            if (acceptSymbol(u"(")) {
                size();
                if (acceptSymbol(u","))
                    size();
                expectSymbol(u")");
            }
        } else if (acceptWord(u"CHAR") || acceptWord(u"CHARACTER") || acceptWord(u"VARCHAR")) {
            acceptWord(u"VARYING");
            if (acceptSymbol(u"(")) {
                size();
                expectSymbol(u")");
            }
            // A character set name, if given, is only required to be a name.
            if (acceptWord(u"CHARACTER")) {
                expectWord(u"SET");
                expectName();
            }
        } else {
            unexpected();
        }
    }

    // A size must be a number literal; a parameter or expression is refused.
    void size() {
        if (peek().kind != Kind::Number)
            unexpected();
        ++i_;
    }

    // Example: in "select t.memo from a t", t resolves to table a, so only a's MEMO is checked. An
    // unresolved or emptied qualifier falls back to every table read.
    bool isBlob(const ColumnRef& ref) const {
        if (!ref.qualifier.isEmpty()) {
            const auto it = aliases_.constFind(ref.qualifier);
            if (it != aliases_.cend() && !it->isEmpty())
                return v_.isBlob(*it, ref.name);
        }
        // Alone, or through a sub-query's alias: a BLOB of any table the statement reads.
        return std::any_of(tablesUsed_.begin(), tablesUsed_.end(),
                           [&](const SqlName& table) { return v_.isBlob(table, ref.name); });
    }

    const std::vector<SqlToken>& t_;
    const ReadVocabulary& v_;
    std::size_t i_ = 0;
    int depth_ = 0; // queries open: 1 is the statement's own
    // Every column met, in order, across all sub-queries; selectItem() and expr() mark which are
    // read as they are.
    std::vector<ColumnRef> refs_;
    // Filled by addAlias() during the parse and read only by isBlob() afterwards.
    QHash<SqlName, SqlName> aliases_; // alias or table name -> table, empty for a sub-query
    std::vector<SqlName> tablesUsed_;
    ReadScopes scopes_;
};

} // namespace

// Builds a fresh Grammar per call, so no state carries from one statement to the next. Any refusal
// leaves as an EPermission exception.
ReadNames CheckReadGrammar(const std::vector<SqlToken>& tokens, const ReadVocabulary& vocabulary) {
    return Grammar(tokens, vocabulary).statement();
}
