#pragma once
// The tokens of SQL text as the Firebird engine reads them, one at a time: the text is never
// split up front, so memory stays bounded whatever its length, and nothing recurses. A token
// is a view into the text (which must outlive it), so reading one allocates nothing.
//
// What the engine reads, and so what this lexer reads: blanks are space, tab, line feed and
// carriage return; a "--" comment ends at a line feed or a carriage return; a "/* */" comment
// does not nest; a literal is '...' (a doubled quote stands for itself) or q'<c>...<c>' (with
// (), [], {} and <> paired); a quoted identifier is "..." (doubled quote likewise). Any other
// character outside literals, quoted identifiers and comments (other control characters,
// anything beyond ASCII) is one the engine refuses: the lexer refuses it first.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The engine folds unquoted names, which are ASCII, to upper case.
constexpr char16_t SqlFoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Whether `text` is `t`, exactly or (`fold`) with its ASCII letters in upper case.
inline bool SqlReads(QStringView text, std::u16string_view t, bool fold) {
    if (std::size_t(text.size()) != t.size())
        return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char16_t c = text[qsizetype(i)].unicode();
        if ((fold ? SqlFoldAscii(c) : c) != t[i])
            return false;
    }
    return true;
}

// A name as the catalog holds it, read in place: a word's letters in upper case (the engine's
// own folding of unquoted names, which are ASCII), a quoted name as it is. Compares and hashes
// as that text without building it; a plain QString stands for itself.
class SqlName {
public:
    SqlName() = default;
    SqlName(const QString& catalogName) : text_(catalogName) {}
    SqlName(QStringView text, bool word) : text_(text), word_(word) {}

    bool isEmpty() const { return text_.isEmpty(); }
    qsizetype size() const { return text_.size(); }
    // Its i-th character as the catalog holds it.
    char16_t at(qsizetype i) const {
        const char16_t c = text_[i].unicode();
        return word_ ? SqlFoldAscii(c) : c;
    }
    // The text as written (a word in its own case).
    QStringView written() const { return text_; }
    // The name as the catalog holds it.
    QString toString() const;

private:
    QStringView text_;
    bool word_ = false;
};
bool operator==(const SqlName& a, const SqlName& b);
std::size_t qHash(const SqlName& name, std::size_t seed = 0) noexcept;

struct SqlNameHash {
    using is_transparent = void;
    std::size_t operator()(const SqlName& name) const noexcept { return qHash(name); }
};
struct SqlNameEqual {
    using is_transparent = void;
    bool operator()(const SqlName& a, const SqlName& b) const { return a == b; }
};
// Catalog names, looked up by a name read in place.
using SqlNameSet = std::unordered_set<QString, SqlNameHash, SqlNameEqual>;
template <typename T> using SqlNameMap = std::unordered_map<QString, T, SqlNameHash, SqlNameEqual>;

struct SqlToken {
    enum class Kind {
        Word,    // identifier or keyword, read in upper case (the engine's own folding)
        Quoted,  // quoted identifier, without the quotes, case kept
        Number,  // numeric literal, as written
        Literal, // string literal (its text is not kept)
        Symbol,  // operator or punctuation: "(", ",", "||", "<=", ...
    };
    Kind kind = Kind::Symbol;
    // The token as written, a view into the text: a word in its own case, a quoted
    // identifier between its quotes; empty for a literal.
    QStringView source;
    // A quoted identifier that doubles a quote, as the engine reads it (the one token that
    // is not its source).
    QString undoubled;

    // The token's text as the engine reads it, but for a word's case.
    QStringView written() const { return undoubled.isNull() ? source : QStringView(undoubled); }
    // A word or a quoted identifier as a name.
    SqlName name() const { return SqlName(written(), kind == Kind::Word); }
    // The token as the engine reads it (a word in upper case), for messages.
    QString text() const;

    // `t` is in upper case for a word.
    bool is(Kind k, std::u16string_view t) const {
        return kind == k && SqlReads(written(), t, k == Kind::Word);
    }
    bool isSymbol(std::u16string_view t) const { return is(Kind::Symbol, t); }
    bool isWord(std::u16string_view upper) const { return is(Kind::Word, upper); }
    // A word, or a quoted identifier that reads the same in upper case.
    bool isName(std::u16string_view upper) const;
};

class SqlLexer {
public:
    // The text must outlive the lexer and its tokens.
    explicit SqlLexer(QStringView sql) : sql_(sql) {}

    // The next token; false at the end of the text. Throws EPermission on text the engine
    // would not read as this lexer does (an unknown character, an unclosed literal or comment).
    bool next(SqlToken& token);

private:
    void skipBlanksAndComments();
    void readQuoted(QChar quote, SqlToken& token);
    void readAlternativeLiteral(SqlToken& token);
    void readWord(SqlToken& token);
    void readNumber(SqlToken& token);
    void readSymbol(SqlToken& token);

    QStringView sql_;
    qsizetype i_ = 0;
};
