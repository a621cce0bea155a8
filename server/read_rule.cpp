#include "server/read_rule.h"

#include "server/read_grammar.h"
#include "server/server_settings.h"
#include "server/sql_lexer.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

using Kind = SqlToken::Kind;

[[noreturn]] void refuse(const QString& why) {
    throw EPermission(why);
}

bool isSystemSpying(QStringView name) {
    // Most names have no "$" fourth, and then neither prefix, whatever the case.
    return name.size() >= 4 && name[3] == u'$' &&
           (name.startsWith(u"MON$", Qt::CaseInsensitive) ||
            name.startsWith(u"SEC$", Qt::CaseInsensitive));
}

[[noreturn]] void refuseSpying(const QString& name) {
    refuse(QStringLiteral("As tabelas de monitoramento e de segurança (%1) não podem ser lidas.")
               .arg(name));
}

// Operators and separators: each joins two terms, and the engine's parser and compiler
// recurse once per term of a chain (a+a+..., x or y or ..., in (a, b, ...)).
bool isOperator(const SqlToken& t) {
    if (t.kind == Kind::Symbol)
        return !t.isSymbol(u"(") && !t.isSymbol(u")") && !t.isSymbol(u".") && !t.isSymbol(u";") &&
               !t.isSymbol(u"?") && !t.isSymbol(u":");
    return t.isWord(u"AND") || t.isWord(u"OR") || t.isWord(u"NOT") || t.isWord(u"UNION");
}

[[noreturn]] void refuseRoutine(const QString& name) {
    refuse(QStringLiteral("O procedimento ou função %1 não é aceito na leitura: inclua-o em "
                          "PROCEDIMENTOS nas configurações do servidor, se for seguro.")
               .arg(name));
}

qint64 utf8Length(const QString& s) {
    qint64 n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

// Reads the tokens of a statement, bounding what the engine's parser (and the read rule's)
// would recurse over: the operators are counted along the open parentheses (those of each open
// level, summed), since the engine recurses once per term of a chain and once per nested
// parenthesis.
class SizeCheck {
public:
    explicit SizeCheck(const QueryLimits& limits) : limits_(limits) {}

    void take(const SqlToken& t) {
        // A CASE nests as a parenthesis does (the parsers recurse into it) and its END closes
        // it: END ends nothing else in a read.
        if (t.isSymbol(u"(") || t.isWord(u"CASE")) {
            if (int(levels_.size()) >= limits_.maxSqlDepth)
                throw EBadRequest(QStringLiteral("A instrução SQL aninha parênteses ou CASE em "
                                                 "mais de %1 níveis, o limite do servidor "
                                                 "(MAX_SQL_NIVEIS).")
                                      .arg(limits_.maxSqlDepth));
            levels_.push_back(0);
        } else if ((t.isSymbol(u")") || t.isWord(u"END")) && !levels_.empty()) {
            chain_ -= levels_.back();
            levels_.pop_back();
        } else if (isOperator(t)) {
            ++chain_;
            if (!levels_.empty())
                ++levels_.back();
            if (chain_ > limits_.maxSqlTerms)
                throw EBadRequest(QStringLiteral("A instrução SQL encadeia mais de %1 "
                                                 "operadores e separadores, o limite do "
                                                 "servidor (MAX_SQL_TERMOS).")
                                      .arg(limits_.maxSqlTerms));
        }
        if ((t.kind == Kind::Word || t.kind == Kind::Quoted) && isSystemSpying(t.written()))
            refuseSpying(t.text());
    }

private:
    const QueryLimits& limits_;
    std::vector<int> levels_; // operators of each open parenthesis, outermost first
    int chain_ = 0;           // operators of the statement's level and of every open one
};

// The tables and views of the program's reads: its screens, reports, search form (with the
// column lookup in the catalog) and data module.
const char16_t* const kProgramTables[] = {
    u"KV_USUARIOS",  u"KV_MOVORC",
    u"CADORC",       u"CADIORC",
    u"CADCLI",       u"CADVEN",
    u"CADLOJ",       u"CADNOT",
    u"CRM",          u"APROD",
    u"CADVAR",       u"AGRADE",
    u"RDB$DATABASE", u"RDB$RELATION_FIELDS",
    u"RDB$FIELDS",
};

} // namespace

ReadVocabulary ReadVocabulary::program(const QStringList& extras) {
    ReadVocabulary v;
    for (const char16_t* table : kProgramTables)
        v.tables.insert(QString::fromUtf16(table));
    for (const QString& extra : extras) {
        const QString name = extra.trimmed().toUpper();
        if (!name.isEmpty())
            v.routines.insert(name);
    }
    return v;
}

bool ReadVocabulary::isBlob(const SqlName& table, const SqlName& column) const {
    const auto it = blobColumns.find(table);
    return it != blobColumns.end() && it->second.contains(column);
}

const SqlNameSet* ReadVocabulary::columnsOf(const SqlName& table) const {
    const auto it = columns.find(table);
    return it == columns.end() ? nullptr : &it->second;
}

void RefuseLongSql(qint64 maxBytes) {
    throw EBadRequest(QStringLiteral("A instrução SQL passa de %1 KB, o limite do servidor por "
                                     "instrução de leitura (MAX_SQL_KB).")
                          .arg(maxBytes >> 10));
}

void CheckSqlLength(const QString& sql, qint64 maxBytes) {
    if (utf8Length(sql) > maxBytes)
        RefuseLongSql(maxBytes);
}

ReadNames CheckReadStatement(const QString& sql, const QueryLimits& limits,
                             const ReadVocabulary& vocabulary) {
    CheckSqlLength(sql, limits.maxSqlBytes);
    SizeCheck size(limits);
    std::vector<SqlToken> tokens;
    SqlLexer lexer(sql);
    SqlToken t;
    while (lexer.next(t)) {
        size.take(t);
        tokens.push_back(std::move(t));
    }
    return CheckReadGrammar(tokens, vocabulary);
}

ReadNames CheckReadStatement(const QString& sql, const QueryLimits& limits) {
    return CheckReadStatement(sql, limits, ReadVocabulary::program(limits.readRoutines));
}

void CheckRoutineUse(const QString& sql, const std::function<bool(const QString&)>& refused) {
    // A routine runs when it is called ("name(" or "package.name") or selected from ("from
    // name", "join name", ", name").
    SqlLexer lexer(sql);
    SqlToken t, previous;
    QString candidate;
    while (lexer.next(t)) {
        if (!candidate.isEmpty() && (t.isSymbol(u"(") || t.isSymbol(u".")))
            refuseRoutine(candidate);
        const bool named = t.kind == Kind::Word || t.kind == Kind::Quoted;
        const QString name = named ? t.text() : QString();
        const bool routine = named && refused(name);
        if (routine &&
            (previous.isWord(u"FROM") || previous.isWord(u"JOIN") || previous.isSymbol(u",")))
            refuseRoutine(name);
        candidate = routine ? name : QString();
        previous = t;
    }
}

void CheckReadPlan(const std::string& plan) {
    static const QRegularExpression name(QStringLiteral("[A-Za-z0-9_$]+"));
    const QString text = QString::fromUtf8(plan);
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured();
        if (isSystemSpying(word))
            refuseSpying(word);
    }
}
