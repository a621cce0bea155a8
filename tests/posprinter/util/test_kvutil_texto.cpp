/*
 * Tests the text helpers: replacing and counting occurrences, normalising line breaks, wrapping to
 * a width, byte searches with 1-based results, cutting between delimiters, guessing a separator,
 * splitting quoted fields and trimming. Long repetitive inputs check that the search and the
 * wrapping stay linear.
 */
#include "posprinter/util/kvutil_texto.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

const QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// SubstituirTodas and IgnorarCaixa are bit flags, and without SubstituirTodas only the first match
// is replaced. The search resumes after each inserted replacement, so matches never overlap and
// replacements are never rescanned.
TEST(SubstituirOcorrencias, ReplacesAsOptionsSay) {
    struct Case {
        const char* shows;
        const char* text;
        const char* pattern;
        const char* replacement;
        int options;
        const char* expected;
    } cases[] = {
        {"matches never overlap", "aaa", "aa", "b", SubstituirTodas, "ba"},
        {"without option 1 only the first", "a-a-a", "a", "x", 0, "x-a-a"},
        {"empty text", "", "a", "b", SubstituirTodas, ""},
        {"empty pattern never matches", "abc", "", "x", SubstituirTodas, "abc"},
        {"no match", "abc", "z", "x", SubstituirTodas, "abc"},
        {"ignoring case", "Abc abc", "ABC", "x", SubstituirTodas | IgnorarCaixa, "x x"},
        {"case matters without option 2", "Abc abc", "ABC", "x", SubstituirTodas, "Abc abc"},
        {"same length overwrites in place", "a.b.c", ".", ",", SubstituirTodas, "a,b,c"},
        {"longer replacement", "a;b;c", ";", "<br>", SubstituirTodas, "a<br>b<br>c"},
        {"replacement removes", "a  b  c", " ", "", SubstituirTodas, "abc"},
        {"match at both ends", "xax", "x", "yy", SubstituirTodas, "yyayy"},
        {"replacement holding the pattern is not rescanned", "ab", "a", "aa", SubstituirTodas,
         "aab"},
        {"caseless pattern without letters", "1-2-3", "-", "+", SubstituirTodas | IgnorarCaixa,
         "1+2+3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituirOcorrencias(c.text, c.pattern, c.replacement, c.options),
                  QString(c.expected))
            << c.shows;
}

TEST(SubstituirOcorrencias, CaselessKeepsPositionsAndOriginalText) {
    // "ß" upper-cases to "SS" as a whole string; per character it keeps its length, so the
    // match positions stay right and the stretches between come from the original text.
    EXPECT_EQ(SubstituirOcorrencias(u("straße Ação ação"), u("AÇÃO"), "X",
                                    SubstituirTodas | IgnorarCaixa),
              u("straße X X"));
    EXPECT_EQ(SubstituirOcorrencias(u("ßaß"), "A", "-", SubstituirTodas | IgnorarCaixa), u("ß-ß"));
    // Without SubstituirTodas only the first match changes, and caseless matching pairs "É" with
    // "é".
    EXPECT_EQ(SubstituirOcorrencias(u("Éé"), u("é"), "e", IgnorarCaixa), u("eé"));
}

TEST(SubstituirOcorrencias, LongRepetitiveTextStaysFast) {
    // A pattern that almost matches everywhere: a naive search would cost length × pattern.
    const QString text = QString(400000, u'a');
    const QString pattern = QString(20000, u'a') + u'b';
    EXPECT_EQ(SubstituirOcorrencias(text, pattern, "x", SubstituirTodas), text);
    // Counting overlaps: after each match the search moves one character on, so a run of 400000
    // holds 400000 - 20000 + 1 copies, unlike the non-overlapping replace.
    EXPECT_EQ(ContarOcorrencias(text, QString(20000, u'a')), 400000 - 20000 + 1);
}

// Replacement is always global and case-sensitive, and an empty pattern leaves the text as it is.
TEST(SubstituirSePresente, ReplacesEveryOccurrenceCaseSensitively) {
    EXPECT_EQ(SubstituirSePresente("a&b&c", "&", "&amp;"), "a&amp;b&amp;c");
    EXPECT_EQ(SubstituirSePresente("A&B", "a", "x"), "A&B");
    EXPECT_EQ(SubstituirSePresente("abc", "", "x"), "abc");
}

// CR LF, a lone CR and a lone LF each become one replacement, so the empty line between two CR LF
// pairs gives two separators.
TEST(TrocarQuebrasDeLinha, NormalisesEveryKindOfBreak) {
    EXPECT_EQ(TrocarQuebrasDeLinha("a\r\nb\rc\nd", "\n"), "a\nb\nc\nd");
    EXPECT_EQ(TrocarQuebrasDeLinha("a\r\nb\rc\nd", "\r\n"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(TrocarQuebrasDeLinha("a\nb", ";"), "a;b");
    EXPECT_EQ(TrocarQuebrasDeLinha("a\r\n\r\nb", "|"), "a||b");
    // Blank or control-only text comes back as it is.
    EXPECT_EQ(TrocarQuebrasDeLinha(" \r\n\t", "|"), " \r\n\t");
}

// Every output line ends in \n, including the last, so empty text gives one line. A '<' cut at the
// width pulls the rest of its tag onto the line, up to any line break, which can overrun the
// width, and padding never cuts it back. Widths of 0 or below break only at line breaks, and a
// lone CR is kept as text.
TEST(QuebrarLinhas, BreaksAtWidthAndAtLineBreaks) {
    struct Case {
        const char* shows;
        const char* text;
        int width;
        int maxLines;
        bool pad;
        const char* expected;
    } cases[] = {
        {"width breaks", "abcdefgh", 3, 0, false, "abc\ndef\ngh\n"},
        {"own breaks, CR LF too", "ab\r\ncd\nef", 10, 0, false, "ab\ncd\nef\n"},
        {"break right at the width", "abc\ndef", 3, 0, false, "abc\ndef\n"},
        {"padded lines", "ab\nc", 3, 0, true, "ab \nc  \n"},
        {"line limit", "abcdefgh", 3, 2, false, "abc\ndef\n"},
        {"empty lines kept", "a\n\nb", 5, 0, false, "a\n\nb\n"},
        {"empty text", "", 5, 0, false, "\n"},
        {"empty text padded", "", 3, 0, true, "   \n"},
        {"a tag's < stays with the tag", "ab<n>cd", 3, 0, false, "ab<n>\ncd\n"},
        {"a tag's </ stays with the tag", "a</n>cd", 3, 0, false, "a</n>\ncd\n"},
        {"the tag rule never swallows a line break", "ab<\ncd", 3, 0, false, "ab<\ncd\n"},
        {"the tag rule never crosses a later break", "ab<c\nd", 3, 0, false, "ab<c\nd\n"},
        {"the tag rule at the end of the text", "abc<", 4, 0, false, "abc<\n"},
        {"longer line after the tag rule is not cut by padding", "ab<n>", 3, 0, true, "ab<n>\n"},
        {"width 0 breaks only at line breaks", "abc\ndefgh", 0, 0, false, "abc\ndefgh\n"},
        {"negative width", "abc", -4, 0, true, "abc\n"},
        {"a line break first", "\nab", 2, 0, false, "\nab\n"},
        {"lone CR is not a break", "a\rb", 5, 0, false, "a\rb\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuebrarLinhas(c.text, c.width, c.maxLines, c.pad), QByteArray(c.expected))
            << c.shows;
}

// A 2000000-byte line at width 48 yields ceil(2000000 / 48) lines, written as (n + 47) / 48.
TEST(QuebrarLinhas, LongTextIsLinear) {
    const QByteArray text(2000000, 'x');
    const QByteArray lines = QuebrarLinhas(text, 48);
    EXPECT_EQ(lines.count('\n'), (2000000 + 47) / 48);
}

// Results are 1-based, and 0 means not found. PosicaoBytesAPartir takes the needle first; a start
// past the end or an empty needle gives 0. UltimaPosicao returns the last start, overlaps
// included, so "aa" in "aaa" is found at 2.
TEST(Busca, CountsAndPositions) {
    EXPECT_EQ(ContarOcorrencias("aaa", "aa"), 2);
    EXPECT_EQ(ContarOcorrencias("abcabc", "bc"), 2);
    EXPECT_EQ(ContarOcorrencias("abc", ""), 0);
    EXPECT_EQ(ContarOcorrencias("", "a"), 0);

    EXPECT_EQ(PosicaoBytesAPartir("b", "abcb", 1), 2);
    EXPECT_EQ(PosicaoBytesAPartir("b", "abcb", 3), 4);
    EXPECT_EQ(PosicaoBytesAPartir("b", "abcb", 4), 4);
    EXPECT_EQ(PosicaoBytesAPartir("b", "abcb", 5), 0);
    EXPECT_EQ(PosicaoBytesAPartir("x", "abcb", 1), 0);
    EXPECT_EQ(PosicaoBytesAPartir("", "abcb", 1), 0);
    EXPECT_EQ(PosicaoBytesAPartir("\x1B@", QByteArray("A\x1B@B\x1B@", 6), 3), 5);

    EXPECT_EQ(UltimaPosicao("ab", "abxab"), 4);
    EXPECT_EQ(UltimaPosicao("aa", "aaa"), 2);
    EXPECT_EQ(UltimaPosicao("z", "abc"), 0);
    EXPECT_EQ(UltimaPosicao("", "abc"), 0);
}

// A true fourth argument keeps the delimiters. If either delimiter is missing the result is empty,
// and equal delimiters work because the closing one is searched after the opening one.
TEST(TextoEntreMarcas, CutsBetweenDelimiters) {
    EXPECT_EQ(TextoEntreMarcas("x[a]y[b]", "[", "]"), "a");
    EXPECT_EQ(TextoEntreMarcas("x[a]y", "[", "]", true), "[a]");
    EXPECT_EQ(TextoEntreMarcas("xa]y", "[", "]"), "");
    EXPECT_EQ(TextoEntreMarcas("x[ay", "[", "]"), "");
    EXPECT_EQ(TextoEntreMarcas("x[ay", "[", "]", true), "");
    // The closing delimiter is searched only after the opening one.
    EXPECT_EQ(TextoEntreMarcas("]x[a]", "[", "]"), "a");
    EXPECT_EQ(TextoEntreMarcas("<b>1</b>", "<b>", "</b>"), "1");
    EXPECT_EQ(TextoEntreMarcas("--a--", "--", "--"), "a");
    EXPECT_EQ(TextoEntreMarcas("a[]b", "[", "]"), "");
}

// The candidates are tried in a fixed order, and the first one present wins, not the first one in
// the text. ';' and ',' are tried before '|', and a blank is returned when none is present. A
// second argument replaces the candidate list.
TEST(DetectarSeparador, FirstCandidatePresent) {
    EXPECT_EQ(DetectarSeparador("a|b;c"), u';');
    EXPECT_EQ(DetectarSeparador("a|b,c"), u',');
    EXPECT_EQ(DetectarSeparador("a|b"), u'|');
    EXPECT_EQ(DetectarSeparador("abc"), u' ');
    EXPECT_EQ(DetectarSeparador("a\tb;c", "\t;"), u'\t');
}

// The list starts with "kept" to show that fields are appended and that the count covers only new
// ones. Quotes work only when they open a field: inside them a doubled quote is one quote, and
// text after the closing quote joins the field.
TEST(DividirTexto, SplitsStrictlyAndAppends) {
    struct Case {
        const char* shows;
        const char* text;
        char delimiter;
        QStringList expected;
    } cases[] = {
        {"plain", "a;b;c", ';', {"a", "b", "c"}},
        {"blanks are not separators", " a b ;c", ';', {" a b ", "c"}},
        {"empty fields kept", ";a;;", ';', {"", "a", "", ""}},
        {"quoted field holds the delimiter", "\"a;b\";c", ';', {"a;b", "c"}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\";x", ';', {"say \"hi\"", "x"}},
        {"text after the closing quote stays in the field", "\"ab\"c;d", ';', {"abc", "d"}},
        {"unclosed quote runs to the end", "\"a;b", ';', {"a;b"}},
        {"quote inside a field is literal", "a\"b;c", ';', {"a\"b", "c"}},
    };
    for (const Case& c : cases) {
        QStringList list{"kept"};
        const int n = DividirTexto(c.text, QChar::fromLatin1(c.delimiter), list);
        EXPECT_EQ(n, c.expected.size()) << c.shows;
        EXPECT_EQ(list, QStringList{"kept"} + c.expected) << c.shows;
    }
    // Empty text adds no field, and the fourth argument changes the quote character.
    QStringList list;
    EXPECT_EQ(DividirTexto("", ';', list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(DividirTexto("'a,b',c", ',', list, u'\''), 2);
    EXPECT_EQ(list, QStringList({"a,b", "c"}));
}

// Only ASCII blanks and control characters are trimmed, so no-break spaces stay. TextoNativo
// leaves accented text unchanged.
TEST(Aparar, RemovesBlanksAndControlsOnly) {
    EXPECT_EQ(Aparar(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Aparar(u("\u00A0a\u00A0")), u("\u00A0a\u00A0"));
    EXPECT_EQ(Aparar("   "), "");
    EXPECT_EQ(TextoNativo(u("ação")), u("ação"));
}

} // namespace
