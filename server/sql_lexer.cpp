/*
 * Splits SQL text into tokens on demand, one per call to SqlLexer::next, which moves the index i_
 * through a view of the text and throws EPermission on text the engine would read differently.
 * next skips blanks and comments, then picks a reader by the first character: quotes, q' literals,
 * words, numbers or symbols. Each reader sets the token's kind and source view and leaves i_ just
 * past the token. SqlName compares and hashes a word as its upper-case folding without building a
 * string, so a name read in place matches a catalog QString.
 */
#include "server/sql_lexer.h"

#include "platform/data/protocol/kvsqlparams.h"
#include "server/server_settings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Only these four count as blanks; any other control character reaches readSymbol and is refused
// there.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// '$' continues a word but cannot start one: next sends a leading '$' to readSymbol, which reads
// it as a one-character symbol.
bool isWordChar(QChar c) {
    return isAsciiLetter(c) || isDigit(c) || c == u'_' || c == u'$';
}

[[noreturn]] void refuseText(const QString& why) {
    throw EPermission(
        QStringLiteral("O texto da instrução não é aceito para leitura: %1.").arg(why));
}

// Operators of two characters, longest first where they share a start.
constexpr std::u16string_view kTwoCharSymbols[] = {u"||", u"<>", u"!=", u"^=", u"~=", u"<=", u">=",
                                                   u"!<", u"^<", u"~<", u"!>", u"^>", u"~>"};

// Compared exactly, without folding, since no listed symbol holds a letter; a single character
// never matches because SqlReads checks the size first.
bool isTwoCharSymbol(QStringView text) {
    return std::any_of(std::begin(kTwoCharSymbols), std::end(kTwoCharSymbols),
                       [&](std::u16string_view two) { return SqlReads(text, two, false); });
}

} // namespace

// Copies each folded character from at(), so a word written abc gives ABC and a quoted name stays
// as written.
QString SqlName::toString() const {
    QString name(text_.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text_.size(); ++i)
        name[i] = QChar(at(i));
    return name;
}

// Goes through at() on both sides, so a word read as cliente equals the catalog QString CLIENTE,
// while a quoted "cliente" does not.
bool operator==(const SqlName& a, const SqlName& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

// Hashes the same folded characters that operator== compares, so equal names hash alike whether
// read in place or held as a QString.
std::size_t qHash(const SqlName& name, std::size_t seed) noexcept {
    // FNV-1a over the name as the catalog holds it.
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
    for (qsizetype i = 0; i < name.size(); ++i)
        h = (h ^ name.at(i)) * 0x100000001b3ull;
    return std::size_t(h);
}

QString SqlToken::text() const {
    return kind == Kind::Word ? name().toString() : written().toString();
}

// A quoted identifier is compared without regard to case, so "Nome" matches NOME; Literal, Number
// and Symbol tokens never match.
bool SqlToken::isName(std::u16string_view upper) const {
    if (kind == Kind::Word)
        return isWord(upper);
    return kind == Kind::Quoted &&
           written().compare(QStringView(upper.data(), qsizetype(upper.size())),
                             Qt::CaseInsensitive) == 0;
}

bool SqlLexer::next(SqlToken& token) {
    skipBlanksAndComments();
    if (i_ >= sql_.size())
        return false;
    const QChar c = sql_[i_];
    // Both fields are reset because a caller may reuse one token; a Literal relies on this to
    // leave source empty and undoubled null.
    token.source = {};
    token.undoubled.clear();
    if (c == u'\'' || c == u'"') {
        readQuoted(c, token);
    } else if ((c == u'q' || c == u'Q') && i_ + 1 < sql_.size() && sql_[i_ + 1] == u'\'') {
        readAlternativeLiteral(token);
    } else if (isAsciiLetter(c) || c == u'_') {
        readWord(token);
    } else if (isDigit(c) || (c == u'.' && i_ + 1 < sql_.size() && isDigit(sql_[i_ + 1]))) {
        readNumber(token);
    } else {
        readSymbol(token);
    }
    return true;
}

void SqlLexer::skipBlanksAndComments() {
    const qsizetype n = sql_.size();
    while (i_ < n) {
        const QChar c = sql_[i_];
        if (isBlank(c)) {
            ++i_;
        } else if (c == u'-' && i_ + 1 < n && sql_[i_ + 1] == u'-') {
            // The engine ends this comment at either line end.
            i_ += 2;
            while (i_ < n && sql_[i_] != u'\n' && sql_[i_] != u'\r')
                ++i_;
        } else if (c == u'/' && i_ + 1 < n && sql_[i_ + 1] == u'*') {
            const qsizetype end = sql_.indexOf(u"*/", i_ + 2);
            if (end < 0)
                refuseText(QStringLiteral("comentário /* sem fim"));
            i_ = end + 2;
        } else {
            return;
        }
    }
}

void SqlLexer::readQuoted(QChar quote, SqlToken& token) {
    const qsizetype n = sql_.size();
    const bool identifier = quote == u'"';
    bool doubled = false;
    for (qsizetype j = i_ + 1; j < n; ++j) {
        if (sql_[j] != quote)
            continue;
        // A doubled quote stands for one and does not close: in 'it''s' the pair is skipped and
        // the last quote ends the token.
        if (j + 1 < n && sql_[j + 1] == quote) {
            doubled = true;
            ++j;
            continue;
        }
        token.kind = identifier ? SqlToken::Kind::Quoted : SqlToken::Kind::Literal;
        if (identifier) {
            // source keeps pairs as written and undoubled is built only when a pair occurred:
            // "a""b" gives source a""b and undoubled a"b.
            token.source = sql_.mid(i_ + 1, j - i_ - 1);
            if (doubled)
                token.undoubled =
                    token.source.toString().replace(QString(2, quote), QString(quote));
        }
        i_ = j + 1;
        return;
    }
    refuseText(identifier ? QStringLiteral("identificador entre aspas sem fim")
                          : QStringLiteral("texto entre apóstrofos sem fim"));
}

void SqlLexer::readAlternativeLiteral(SqlToken& token) {
    // q'<c>...<c>': any one character opens it; brackets close with their pair.
    if (i_ + 2 >= sql_.size() || sql_[i_ + 2].unicode() >= 0x80)
        refuseText(QStringLiteral("texto q'...' sem delimitador válido"));
    const QChar close = SqlQuoteClosing(sql_[i_ + 2]);
    const char16_t end[] = {close.unicode(), u'\'', 0};
    // The search starts past the opening delimiter: in q'(x)' the closing )' is found at 4 and i_
    // moves to 6.
    const qsizetype at = sql_.indexOf(QStringView(end), i_ + 3);
    if (at < 0)
        refuseText(QStringLiteral("texto q'...' sem fim"));
    token.kind = SqlToken::Kind::Literal;
    i_ = at + 2;
}

void SqlLexer::readWord(SqlToken& token) {
    qsizetype j = i_;
    while (j < sql_.size() && isWordChar(sql_[j]))
        ++j;
    token.kind = SqlToken::Kind::Word;
    token.source = sql_.mid(i_, j - i_);
    i_ = j;
}

void SqlLexer::readNumber(SqlToken& token) {
    // Digits, a point and an exponent; the engine splits a number glued to letters in ways
    // of its own (1e1from, 0x10), so glued text is refused rather than guessed.
    qsizetype j = i_;
    // Letters and underscores are taken into the run so glued text can be seen whole and refused.
    while (j < sql_.size() && (isWordChar(sql_[j]) || sql_[j] == u'.'))
        ++j;
    const QStringView number = sql_.mid(i_, j - i_);
    // Only digits, points and e or E may remain: 1.5e3 passes, while 0x10 is refused at the x.
    for (QChar c : number) {
        const bool exponent = c == u'e' || c == u'E';
        if (!isDigit(c) && c != u'.' && !exponent)
            refuseText(QStringLiteral("número colado a letras (%1)").arg(number.toString()));
    }
    // An exponent sign: 1e-5.
    if (j + 1 < sql_.size() && (sql_[j - 1] == u'e' || sql_[j - 1] == u'E') &&
        (sql_[j] == u'-' || sql_[j] == u'+') && isDigit(sql_[j + 1])) {
        // The run stopped at the sign, so it is taken only after a final e or E and before a
        // digit: 1e-5 is one token.
        j += 1;
        while (j < sql_.size() && isDigit(sql_[j]))
            ++j;
    }
    token.kind = SqlToken::Kind::Number;
    token.source = sql_.mid(i_, j - i_);
    i_ = j;
}

void SqlLexer::readSymbol(SqlToken& token) {
    const QChar c = sql_[i_];
    // Characters below '!' or from DEL up are refused here with their code in hex, as blanks were
    // already skipped.
    if (c.unicode() < 0x21 || c.unicode() >= 0x7f)
        refuseText(QStringLiteral("caractere U+%1 fora de texto entre apóstrofos ou aspas")
                       .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                       .toUpper());
    token.kind = SqlToken::Kind::Symbol;
    // Two characters are taken only when they form a listed operator: <= is one token, < before (
    // is < alone.
    const qsizetype length = isTwoCharSymbol(sql_.mid(i_, 2)) ? 2 : 1;
    token.source = sql_.mid(i_, length);
    i_ += length;
}
