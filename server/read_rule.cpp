#include "server/read_rule.h"

#include "platform/data/protocol/kvsqlparams.h"
#include "server/server_settings.h"

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// A quoted identifier starting at i ("a""b" is a"b); returns the index past it.
qsizetype readQuoted(const QString& code, qsizetype i, QString& text) {
    const qsizetype n = code.size();
    for (++i; i < n; ++i) {
        if (code[i] != u'"') {
            text.append(code[i]);
        } else if (i + 1 < n && code[i + 1] == u'"') {
            text.append(u'"');
            ++i;
        } else {
            return i + 1;
        }
    }
    return n;
}

[[noreturn]] void refuse(const QString& why) {
    throw EPermission(why);
}

void checkSingleSelect(const std::vector<SqlToken>& tokens) {
    size_t end = tokens.size();
    while (end > 0 && tokens[end - 1].kind == SqlToken::Kind::Symbol &&
           tokens[end - 1].text == u";")
        --end;
    bool select = end > 0 && tokens[0].kind == SqlToken::Kind::Word &&
                  (tokens[0].text == u"SELECT" || tokens[0].text == u"WITH");
    for (size_t i = 0; select && i < end; ++i)
        if (tokens[i].kind == SqlToken::Kind::Symbol && tokens[i].text == u";")
            select = false;
    if (!select)
        refuse(QStringLiteral("Somente uma instrução SELECT é aceita para leitura."));
}

// Monitoring tables show other clients' statements; security tables hold the logins.
void checkNoSystemSpying(const std::vector<SqlToken>& tokens) {
    for (const SqlToken& t : tokens) {
        if (t.kind == SqlToken::Kind::Symbol)
            continue;
        const QString name = t.text.toUpper();
        if (name.startsWith(u"MON$") || name.startsWith(u"SEC$"))
            refuse(QStringLiteral("As tabelas de monitoramento e de segurança (%1) não podem "
                                  "ser lidas.")
                       .arg(t.text));
    }
}

// gen_id(generator, step) advances the generator for good; reading may only take the next
// value, as the program does for a new key.
void checkGeneratorSteps(const std::vector<SqlToken>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool call = tokens[i].kind == SqlToken::Kind::Word && tokens[i].text == u"GEN_ID" &&
                          i + 1 < tokens.size() && tokens[i + 1].text == u"(" &&
                          tokens[i + 1].kind == SqlToken::Kind::Symbol;
        if (!call)
            continue;
        // The tokens of the second argument, at the call's own depth.
        std::vector<const SqlToken*> step;
        int depth = 0, argument = 0;
        size_t j = i + 1;
        for (; j < tokens.size(); ++j) {
            const SqlToken& t = tokens[j];
            const bool symbol = t.kind == SqlToken::Kind::Symbol;
            if (symbol && t.text == u"(" && ++depth == 1)
                continue;
            if (symbol && t.text == u")" && --depth == 0)
                break;
            if (depth == 0)
                break;
            if (depth == 1 && symbol && t.text == u",") {
                ++argument;
                continue;
            }
            if (argument == 1)
                step.push_back(&t);
        }
        const bool stepOfOne = argument == 1 && step.size() == 1 &&
                               step[0]->kind == SqlToken::Kind::Word && step[0]->text == u"1";
        if (!stepOfOne)
            refuse(QStringLiteral("gen_id só é aceito com passo 1 na leitura."));
        i = j;
    }
}

} // namespace

std::vector<SqlToken> SqlTokens(const QString& sql) {
    const QString code = SqlCodeOnly(sql, true);
    std::vector<SqlToken> tokens;
    const qsizetype n = code.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = code[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"') {
            SqlToken t{SqlToken::Kind::Quoted, {}};
            i = readQuoted(code, i, t.text);
            tokens.push_back(std::move(t));
        } else if (c == u'\'') {
            // SqlCodeOnly left every literal as ''.
            tokens.push_back({SqlToken::Kind::Symbol, QStringLiteral("'")});
            i = (i + 1 < n && code[i + 1] == u'\'') ? i + 2 : i + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(code[j]))
                ++j;
            tokens.push_back({SqlToken::Kind::Word, code.mid(i, j - i).toUpper()});
            i = j;
        } else {
            tokens.push_back({SqlToken::Kind::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

void CheckReadStatement(const QString& sql) {
    const std::vector<SqlToken> tokens = SqlTokens(sql);
    checkSingleSelect(tokens);
    checkNoSystemSpying(tokens);
    checkGeneratorSteps(tokens);
}
