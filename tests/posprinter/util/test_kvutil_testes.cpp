/*
 * Tests the predicate and filter helpers: empty-text and zero checks, classes of single characters
 * and of whole texts, and filters that keep only chosen characters. Only ASCII digits and letters
 * belong to the tested classes, so accented and non-Latin characters fall outside them.
 */
#include "posprinter/util/kvutil_testes.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// TextoVazio is true only for zero length, while the third argument of TextoOuAlternativo says
// whether blanks count as empty. EhZero compares exactly, so 1e-300 is not zero.
TEST(Testes, EmptyAndAlternatives) {
    EXPECT_TRUE(TextoVazio(""));
    EXPECT_FALSE(TextoVazio("  "));
    EXPECT_TRUE(TextoPreenchido(" "));
    EXPECT_EQ(TextoOuAlternativo("  ", "alt", true), "alt");
    EXPECT_EQ(TextoOuAlternativo("  ", "alt", false), "  ");
    EXPECT_EQ(TextoOuAlternativo(" x ", "alt", true), " x "); // untrimmed when kept
    EXPECT_EQ(TextoOuAlternativo("", "alt", false), "alt");
    EXPECT_TRUE(EhZero(0.0));
    EXPECT_TRUE(EhZero(-0.0));
    EXPECT_FALSE(EhZero(1e-300));
    EXPECT_TRUE(DiferenteDeZero(-0.01));
    EXPECT_TRUE(InteiroEhZero(0));
    EXPECT_FALSE(InteiroEhZero(-1));
}

TEST(Testes, CharacterClasses) {
    // Each flag string holds one character per character of all, in the same order, and '1' means
    // that character belongs to the class.
    const QString all = QString::fromUtf8("09AZafgz+/=é ");
    const char* digit = "1100000000000";
    const char* letter = "0011111100000";
    const char* hex = "1110110000000";
    const char* base64 = "1111111111000";
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        EXPECT_EQ(EhDigito(c), digit[i] == '1') << i;
        EXPECT_EQ(EhLetra(c), letter[i] == '1') << i;
        EXPECT_EQ(EhLetraOuDigito(c), digit[i] == '1' || letter[i] == '1') << i;
        EXPECT_EQ(EhDigitoHexa(c), hex[i] == '1') << i;
        EXPECT_EQ(EhCaractereBase64(c), base64[i] == '1') << i;
    }
    EXPECT_TRUE(EhDigitoBinario(u'0'));
    EXPECT_TRUE(EhDigitoBinario(u'1'));
    EXPECT_FALSE(EhDigitoBinario(u'2'));
    EXPECT_FALSE(EhDigito(QChar(0x0663))); // Arabic-Indic three is not a digit here
}

TEST(Testes, WholeTexts) {
    EXPECT_TRUE(EhSoDigitos("0123"));
    EXPECT_FALSE(EhSoDigitos(""));
    EXPECT_FALSE(EhSoDigitos("12a"));
    EXPECT_TRUE(EhAlfanumerico(""));
    EXPECT_TRUE(EhAlfanumerico("ab12"));
    EXPECT_FALSE(EhAlfanumerico(QString::fromUtf8("ação")));
    EXPECT_TRUE(EhHexa(""));
    EXPECT_TRUE(EhHexa("09afAF"));
    EXPECT_FALSE(EhHexa("0G"));
    EXPECT_TRUE(EhBinario("0101"));
    EXPECT_FALSE(EhBinario("012"));

    // Valid Base64 needs a length that is a multiple of four, with at most two '=' and only at the
    // end. Empty text is rejected.
    struct Case {
        const char* text;
        bool expected;
    } base64[] = {{"QQ==", true},  {"QUI=", true}, {"QUJD", true},  {"Q===", false},
                  {"", false},     {"QQ=", false}, {"QQ=A", false}, {"Q Q=", false},
                  {"====", false}, {"ab+/", true}};
    for (const Case& c : base64)
        EXPECT_EQ(EhBase64(c.text), c.expected) << c.text;
}

TEST(Testes, Filters) {
    EXPECT_EQ(SomenteDigitos("(31) 3333-4444"), "3133334444");
    EXPECT_EQ(SomenteDigitos(""), "");
    EXPECT_EQ(SomenteLetrasEDigitos(QString::fromUtf8("Ab-1 ç_2")), "Ab12");
    // Keeps, in order, each character of the text that appears in the allowed set.
    EXPECT_EQ(SomenteCaracteres("12,5 kg", "0123456789,"), "12,5");
    EXPECT_EQ(SomenteCaracteres(QString::fromUtf8("é€e"), QString::fromUtf8("é€")),
              QString::fromUtf8("é")); // "€" is above 255 and never belongs
}

} // namespace
