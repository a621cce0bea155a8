#pragma once
// The tokens of SQL text as the Firebird engine reads them, one at a time: the text is never
// split up front, so memory stays bounded whatever its length, and nothing recurses.
//
// What the engine reads, and so what this lexer reads: blanks are space, tab, line feed and
// carriage return; a "--" comment ends at a line feed or a carriage return; a "/* */" comment
// does not nest; a literal is '...' (a doubled quote stands for itself) or q'<c>...<c>' (with
// (), [], {} and <> paired); a quoted identifier is "..." (doubled quote likewise). Any other
// character outside literals, quoted identifiers and comments (other control characters,
// anything beyond ASCII) is one the engine refuses: the lexer refuses it first.
#include <QString>
#include <QStringView>

struct SqlToken {
    enum class Kind {
        Word,    // identifier or keyword, upper case (the engine's own folding)
        Quoted,  // quoted identifier, its text without the quotes, case kept
        Number,  // numeric literal, as written
        Literal, // string literal (its text is not kept)
        Symbol,  // operator or punctuation: "(", ",", "||", "<=", ...
    };
    Kind kind = Kind::Symbol;
    QString text;

    bool is(Kind k, QStringView t) const { return kind == k && text == t; }
    bool isSymbol(QStringView t) const { return is(Kind::Symbol, t); }
    bool isWord(QStringView t) const { return is(Kind::Word, t); }
    // A word, or a quoted identifier that reads the same in upper case.
    bool isName(QStringView upper) const;
};

class SqlLexer {
public:
    // The text must outlive the lexer.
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
