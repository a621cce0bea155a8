/*
 * Tests the helpers that lay out fixed-width lines: padding or cutting on either side for QString
 * and QByteArray, centring, zero filling, and spreading padding over separators with
 * JustificarTexto. The tests expect empty output for widths of zero or below, and longer text is
 * cut so that its start is kept.
 */
#include "posprinter/util/kvutil_preenchimento.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

TEST(Preenchimento, PadsOrCutsToTheWidth) {
    EXPECT_EQ(CompletarDireita("ab", 4), "ab  ");
    EXPECT_EQ(CompletarDireita("abcdef", 3), "abc");
    EXPECT_EQ(CompletarDireita("ab", 0), "");
    EXPECT_EQ(CompletarDireita("ab", -2), "");
    EXPECT_EQ(CompletarEsquerda("12", 5, u'0'), "00012");
    EXPECT_EQ(CompletarEsquerda("12345", 3, u'0'), "123"); // keeps the start
    EXPECT_EQ(CompletarDireitaBytes("ab", 4, '.'), "ab..");
    EXPECT_EQ(CompletarEsquerdaBytes("ab", 4), "  ab");
    EXPECT_EQ(CompletarEsquerdaBytes("abcdef", 2), "ab");
    EXPECT_EQ(TextoEsquerda("abc", 2), "ab");
    EXPECT_EQ(TextoEsquerda("abc", 9), "abc");
    EXPECT_EQ(TextoEsquerda("abc", -1), "");
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(Espacos(-3), "");
    EXPECT_EQ(ComprimentoTexto(QString::fromUtf8("ação")), 4);
}

// An odd number of blanks puts the extra one on the right, so width 5 around "ab" leaves 3 blanks:
// 1 left and 2 right. Text longer than the width is cut, not centred.
TEST(Preenchimento, CentresWithTheOddBlankOnTheRight) {
    EXPECT_EQ(CentralizarBytes("ab", 6), "  ab  ");
    EXPECT_EQ(CentralizarBytes("ab", 5), " ab  ");
    EXPECT_EQ(CentralizarBytes("abc", 4, '*'), "abc*");
    EXPECT_EQ(CentralizarBytes("abcdef", 4), "abcd");
    EXPECT_EQ(CentralizarBytes("", 3), "   ");
    EXPECT_EQ(CentralizarBytes("ab", 0), "");
}

// CompletarZeros trims blanks, then pads on the left or keeps the first digits.
// RemoverZerosEsquerda keeps a single zero when the text is all zeros, but drops the zeros before
// a letter.
TEST(Preenchimento, ZeroFilling) {
    EXPECT_EQ(CompletarZeros("  42 ", 5), "00042");
    EXPECT_EQ(CompletarZeros("123456", 4), "1234");
    EXPECT_EQ(InteiroComZeros(7, 3), "007");
    EXPECT_EQ(InteiroComZeros(0, 2), "00");
    EXPECT_EQ(InteiroComZeros(1234567890123LL, 13), "1234567890123");
    EXPECT_EQ(RemoverZerosEsquerda("000"), "0");
    EXPECT_EQ(RemoverZerosEsquerda("00120"), "120");
    EXPECT_EQ(RemoverZerosEsquerda(""), "");
    EXPECT_EQ(RemoverZerosEsquerda("0a"), "a");
}

// Each separator is replaced by its share of the padding, and the remainder goes to the last
// separators. For example, "A|B|D" to width 8 has 3 letters and needs 5 pads over 2 gaps, so the
// gaps get 2 and 3. The text is cut to the width before this.
TEST(JustificarTexto, SpreadsThePaddingOverTheSeparators) {
    struct Case {
        const char* shows;
        const char* text;
        int width;
        char separator;
        char pad;
        bool trim;
        const char* expected;
    } cases[] = {
        {"one separator", "A|B", 6, '|', ' ', false, "A    B"},
        {"remainder goes to the last separators", "A|B|D", 8, '|', '.', false, "A..B...D"},
        {"even split", "A|B|C", 7, '|', ' ', false, "A  B  C"},
        {"no separator pads on the right", "Total", 8, '|', ' ', false, "Total   "},
        {"text cut to the width first", "ABCDEF|G", 4, '|', ' ', false, "ABCD"},
        {"separator cut off with the tail", "ABCD|EF", 5, '|', ' ', false, "ABCD "},
        {"separator at the start", "|AB", 5, '|', ' ', false, "   AB"},
        {"separator equal to the pad", "A B C", 9, ' ', ' ', false, "A   B   C"},
        {"pad equal to separator with trimming keeps the layout", " A B", 6, ' ', ' ', true,
         "  A  B"},
        {"trimming removes blanks around", "  A|B  ", 6, '|', ' ', true, "A    B"},
        {"trimming does not remove the separators' absence", "  AB  ", 6, '|', '-', true, "  AB  "},
        {"a blank separator trimmed away leaves the line padded", " AB", 5, ' ', '.', true,
         "AB..."},
        {"exact fit", "AB|CD", 5, '|', ' ', false, "AB CD"},
        {"width 0", "A|B", 0, '|', ' ', false, ""},
    };
    for (const Case& c : cases) {
        const QString out = JustificarTexto(c.text, c.width, QChar::fromLatin1(c.separator),
                                            QChar::fromLatin1(c.pad), c.trim);
        EXPECT_EQ(out, QString(c.expected)) << c.shows;
        // Whatever the case, the output length is exactly the width.
        EXPECT_EQ(out.size(), std::max(c.width, 0)) << c.shows;
    }
}

// By default the separator is '|' and the pad is a blank. Width counts characters, so the two
// 7-character sides leave 24 - 14 = 10 blanks.
TEST(JustificarTexto, ReceiptLine) {
    EXPECT_EQ(JustificarTexto(QString::fromUtf8("Café 2x|R$ 9,00"), 24),
              QString::fromUtf8("Café 2x") + QString(10, u' ') + "R$ 9,00");
}

} // namespace
