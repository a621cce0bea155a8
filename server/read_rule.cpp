#include "server/read_rule.h"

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

bool isSystemSpying(const QString& name) {
    return name.startsWith(u"MON$", Qt::CaseInsensitive) ||
           name.startsWith(u"SEC$", Qt::CaseInsensitive);
}

[[noreturn]] void refuseSpying(const QString& name) {
    refuse(QStringLiteral("As tabelas de monitoramento e de segurança (%1) não podem ser lidas.")
               .arg(name));
}

// Operators and separators: each joins two terms, and the engine's parser and compiler
// recurse once per term of a chain (a+a+..., x or y or ..., in (a, b, ...)).
bool isOperator(const SqlToken& t) {
    if (t.kind == Kind::Symbol)
        return t.text != u"(" && t.text != u")" && t.text != u"." && t.text != u";" &&
               t.text != u"?" && t.text != u":";
    return t.kind == Kind::Word &&
           (t.text == u"AND" || t.text == u"OR" || t.text == u"NOT" || t.text == u"UNION");
}

// gen_id(generator, step) advances the generator for good; reading may only take the next
// value, as the program does for a new key. Follows one call's tokens.
class GeneratorCall {
public:
    bool active() const { return depth_ > 0; }
    // Starts at the call's "(", at parenthesis depth `depth` (counting that one).
    void start(int depth) {
        depth_ = depth;
        argument_ = 0;
        stepTokens_ = 0;
        stepOfOne_ = false;
    }
    // Each token inside the call, with the depth after it.
    void take(const SqlToken& t, int depth) {
        if (t.isSymbol(u")") && depth == depth_ - 1) {
            if (argument_ != 1 || stepTokens_ != 1 || !stepOfOne_)
                refuse(QStringLiteral("gen_id só é aceito com passo 1 na leitura."));
            depth_ = 0;
            return;
        }
        if (t.isSymbol(u",") && depth == depth_) {
            ++argument_;
            return;
        }
        if (argument_ == 1) {
            ++stepTokens_;
            stepOfOne_ = t.is(Kind::Number, u"1");
        }
    }

private:
    int depth_ = 0;
    int argument_ = 0;
    int stepTokens_ = 0;
    bool stepOfOne_ = false;
};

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

// Follows a statement token by token.
class ReadCheck {
public:
    explicit ReadCheck(const QueryLimits& limits) : limits_(limits) {}

    void take(const SqlToken& t) {
        checkSingleSelect(t);
        checkSize(t);
        checkName(t);
        // list() builds a BLOB of any size in the database's own pages.
        if (afterList_ && t.isSymbol(u"("))
            refuse(QStringLiteral("A função list não é aceita na leitura."));
        afterList_ = t.isName(u"LIST");
        if (afterGenId_ && t.isSymbol(u"(")) {
            generator_.start(depth());
        } else if (generator_.active()) {
            if (t.isName(u"GEN_ID"))
                refuse(QStringLiteral("gen_id só é aceito com passo 1 na leitura."));
            generator_.take(t, depth());
        }
        afterGenId_ = t.isName(u"GEN_ID");
    }

    void end() const {
        if (first_ || generator_.active())
            refuse(QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
    }

private:
    void checkSingleSelect(const SqlToken& t) {
        const bool semicolon = t.isSymbol(u";");
        const bool select = t.isWord(u"SELECT") || t.isWord(u"WITH");
        if ((first_ && !select) || (ended_ && !semicolon))
            refuse(QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
        first_ = false;
        ended_ = ended_ || semicolon;
    }

    // The engine recurses once per term of a chain and once per nested parenthesis; a chain
    // inside parentheses adds to the chains around them. So the operators are counted along
    // the open parentheses: those of each open level, summed.
    void checkSize(const SqlToken& t) {
        if (t.isSymbol(u"(")) {
            if (int(levels_.size()) >= limits_.maxSqlDepth)
                throw EBadRequest(QStringLiteral("A instrução SQL aninha parênteses em mais de "
                                                 "%1 níveis, o limite do servidor "
                                                 "(MAX_SQL_NIVEIS).")
                                      .arg(limits_.maxSqlDepth));
            levels_.push_back(0);
        } else if (t.isSymbol(u")") && !levels_.empty()) {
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
    }

    static void checkName(const SqlToken& t) {
        if (t.kind != Kind::Word && t.kind != Kind::Quoted)
            return;
        if (isSystemSpying(t.text))
            refuseSpying(t.text);
        // A value set here would stay on the pooled attachment for later requests.
        if (t.isName(u"RDB$SET_CONTEXT"))
            refuse(QStringLiteral("rdb$set_context não é aceito na leitura."));
    }

    int depth() const { return int(levels_.size()); }

    const QueryLimits& limits_;
    bool first_ = true;
    bool ended_ = false;
    bool afterList_ = false;
    bool afterGenId_ = false;
    std::vector<int> levels_; // operators of each open parenthesis, outermost first
    int chain_ = 0;           // operators of the statement's level and of every open one
    GeneratorCall generator_;
};

} // namespace

void RefuseLongSql(qint64 maxBytes) {
    throw EBadRequest(QStringLiteral("A instrução SQL passa de %1 KB, o limite do servidor por "
                                     "instrução de leitura (MAX_SQL_KB).")
                          .arg(maxBytes >> 10));
}

void CheckSqlLength(const QString& sql, qint64 maxBytes) {
    if (utf8Length(sql) > maxBytes)
        RefuseLongSql(maxBytes);
}

void CheckReadStatement(const QString& sql, const QueryLimits& limits) {
    CheckSqlLength(sql, limits.maxSqlBytes);
    ReadCheck check(limits);
    SqlLexer lexer(sql);
    SqlToken t;
    while (lexer.next(t))
        check.take(t);
    check.end();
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
        const bool routine = (t.kind == Kind::Word || t.kind == Kind::Quoted) && refused(t.text);
        if (routine &&
            (previous.isWord(u"FROM") || previous.isWord(u"JOIN") || previous.isSymbol(u",")))
            refuseRoutine(t.text);
        candidate = routine ? t.text : QString();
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
