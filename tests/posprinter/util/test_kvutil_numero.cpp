/*
 * Tests the number helpers: Delphi-style masks, the shortest general form, strict and lenient
 * parsing, implied decimals, rounding, tolerant comparison and version comparison. Formatting
 * takes a TFormatoRegional argument. FormatoRegionalAtual gives the current settings, here ',' for
 * decimals and '.' for thousands, and CopiarFormatoRegional gives an editable copy. Failed
 * conversions raise EConvertError.
 */
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_numero.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the mask table: the value is formatted with the mask and compared with the expected
// UTF-8 text.
struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

// Reference values from a Delphi-compatible FormatFloat with "," and "."; the rows marked
// "ours" differ from it on purpose (decimal rounding, no "-0,00", "%" scaling, empty
// sections, no exponent form for large values).
const MaskCase kMaskCases[] = {
    {"#,##0.00", 0, "0,00"},
    {"#,##0.00", 1234.5, "1.234,50"},
    {"#,##0.00", -1234.567, "-1.234,57"},
    {"#,##0.00", 1234567.891, "1.234.567,89"},
    {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
    {"#,##0.00", 0.005, "0,01"},
    {"#,##0.00", -0.004, "0,00"}, // ours: a value that rounds to zero has no sign
    {"#,##0.00", 999.995, "1.000,00"},
    {"#,##0.00", 12345678901.23, "12.345.678.901,23"},
    {"#,##0.00", 0.5, "0,50"},
    {"#,##0.00", 123456789012345678.0, "123.456.789.012.346.000,00"}, // ours: 15 digits
    {"#,##0.00", 1e-10, "0,00"},
    {"#,##0.00", -1e-10, "0,00"}, // ours
    {"#,##0.00", 100, "100,00"},
    {"#,##0.00", 999999.999, "1.000.000,00"},
    {"#,##0.00", 1.015, "1,02"}, // ours: decimal halves go up
    {"#,##0.00", 1.045, "1,05"}, // ours
    {"#,##0.00", 8.345, "8,35"},
    {"#,##0.00", 1.235, "1,24"},
    {"0.00", 1.005, "1,01"}, // ours
    {"0.00", 2.675, "2,68"}, // ours
    {"0.00", 0.125, "0,13"},
    {"0.00", -2.5, "-2,50"},
    {"0.00", -1.005, "-1,01"}, // ours: away from zero
    {"0.000", 0, "0,000"},
    {"0.000", 1.2345, "1,235"},  // ours
    {"0.000", -0.0004, "0,000"}, // ours
    {"0.000", 12.5, "12,500"},
    {"###0.00", 1234.5, "1234,50"},
    {"###0.00", 0.1, "0,10"},
    {"###0.00", 12345.678, "12345,68"},
    {",0.00", 1234.5, "1.234,50"},
    {",0.00", -1234.567, "-1.234,57"},
    {",0.00", 100, "100,00"},
    {",0.000", 1234.5678, "1.234,568"},
    {"#0.00", 4, "4,00"},
    {"#0.00", 3.1, "3,10"},
    {"#00%", 0.15, "15%"},       // ours: "%" scales by 100
    {"#00%", 0.5, "50%"},        // ours
    {"#00%", 0.0001, "00%"},     // ours
    {"0.00%", 0.1234, "12,34%"}, // ours
    {"#.##", 0, ""},
    {"#.##", 1, "1"},
    {"#.##", 1.5, "1,5"},
    {"#.##", 0.25, ",25"},
    {"0.##", 1, "1"},
    {"0.##", 1.5, "1,5"},
    {"0.##", 1.256, "1,26"},
    {"0", 0.5, "1"},
    {"0", 1.5, "2"},
    {"0", 2.5, "3"},
    {"0", -0.5, "-1"},
    {"0", 1234.5, "1235"},
    {"#", 0, ""},
    {"#,##0", 1234567, "1.234.567"},
    {"#,##0", -1234567, "-1.234.567"},
    {"#,##0", 999, "999"},
    {"0.00;(0.00);'zero'", 1.5, "1,50"},
    {"0.00;(0.00);'zero'", -1.5, "(1,50)"},
    {"0.00;(0.00);'zero'", 0, "zero"},
    {"0.00;(0.00);'zero'", -0.001, "(0,00)"},
    {"0.00;(0.00);'zero'", 0.001, "0,00"},
    {"0.00;;'zero'", -1.5, "-1,50"}, // ours: an empty section falls back to the first
    {"0.00;;'zero'", 0, "zero"},
    {"0.00;", -1.5, "-1,50"}, // ours
    {"0.00;x;", 0, "0,00"},
    {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
    {"R$ #,##0.00", -5, "-R$ 5,00"},
    {"'Total: '0.00", 3, "Total: 3,00"},
    {"\"Qt\" 0", 3, "Qt 3"},
    {"'a;b' 0;'neg'", -3, "neg"},
    {"00-00", 1234, "12-34"},
    {"00-00", 5, "00-05"},
    {"0000", 12, "0012"},
    {"0000", 123456, "123456"},
    {"#,##0.00 kg", 1500.25, "1.500,25 kg"},
    {".00", 12.5, "12,50"},
    {".00", 0.5, ",50"},
    {"#,###,##0.00", 1234567.891, "1.234.567,89"},
    {"###,###,##0.00", 12, "12,00"},
    {"#,###,###,###,##0.00", 98765432109.87, "98.765.432.109,87"},
    {"0.0#", 1.2, "1,2"},
    {"0.0#", 1.25, "1,25"},
    {"0.0#", 1.256, "1,26"},
    {"#,##0.00;-#,##0.00", -1234.5, "-1.234,50"},
    {"", 1234.5, "1234,5"},
    {"", -0.1, "-0,1"},
    {"0,000.00", 1234.5, "1.234,50"},
    {"#,0", 1234567, "1.234.567"},
    {"0.00,", 1234.5, "1.234,50"},
    {"x", 5, "x"},
    {"0.0.0", 1.25, "1,25"},
    {"0.00", 1e20, "100000000000000000000,00"}, // ours
    {"0.00", 0.000001, "0,00"},
    {"'unclosed 0", 5, "unclosed 0"},
};

TEST(FormatarNumeroComMascara, DelphiStyleMasks) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    for (const MaskCase& c : kMaskCases)
        EXPECT_EQ(FormatarNumeroComMascara(c.value, c.mask, f), QString::fromUtf8(c.expected))
            << c.mask << " with " << c.value;
}

// Separators come only from the settings argument, so the same "#,##0.00" mask prints blanks and a
// point with this copy.
TEST(FormatarNumeroComMascara, UsesTheSettingsItIsGiven) {
    TFormatoRegional f = CopiarFormatoRegional();
    f.separadorDecimal = u'.';
    f.separadorMilhar = u' ';
    EXPECT_EQ(FormatarNumeroComMascara(1234567.5, "#,##0.00", f), "1 234 567.50");
    // The current set is untouched by the change of a copy.
    EXPECT_EQ(FormatoRegionalAtual().separadorDecimal, u',');
}

// NaN and infinities skip the mask and come out as fixed words, with a sign only on negative
// infinity.
TEST(FormatarNumeroComMascara, NotFiniteValues) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    EXPECT_EQ(FormatarNumeroComMascara(std::nan(""), "0.00", f), "NAN");
    EXPECT_EQ(FormatarNumeroComMascara(HUGE_VAL, "0.00", f), "INF");
    EXPECT_EQ(FormatarNumeroComMascara(-HUGE_VAL, "0.00", f), "-INF");
}

// Keeps up to 15 significant digits and drops trailing zeros. 1E15 and -2,5E-7 switch to exponent
// form, while 0,00001 and a 15-digit integer print in full. 0.1 + 0.2 shows the 15-digit limit
// hiding the binary error.
TEST(FormatarNumeroGeral, ShortestGeneralForm) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1234,5"},
        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1e-5, "0,00001"},
        {0.0001, "0,0001"},
        {-2.5e-7, "-2,5E-7"},
        {1.5e20, "1,5E20"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0, "0"},
        {-1234.5, "-1234,5"},
        {1.23456789012345678e-12, "1,23456789012346E-12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatarNumeroGeral(c.value, FormatoRegionalAtual()), c.expected) << c.value;
}

// Only the settings' decimal separator is accepted, with no grouping and no hex. Surrounding
// blanks and one leading sign are allowed, and an exponent must have digits. Underflow, as in
// 1e-400, gives 0, while overflow, as in 1e400, throws.
TEST(ConverterTextoParaNumero, StrictGrammar) {
    const TFormatoRegional& f = FormatoRegionalAtual();
    struct Good {
        const char* text;
        double value;
    } good[] = {{"1234,56", 1234.56}, {",5", 0.5},  {"1,", 1}, {"1e3", 1000},
                {"-1,5E-2", -0.015},  {" 12 ", 12}, {"+3", 3}, {"1e-400", 0},
                {"0,1", 0.1},         {"007", 7}};
    for (const Good& g : good)
        EXPECT_DOUBLE_EQ(ConverterTextoParaNumero(g.text, f), g.value) << g.text;
    for (const char* bad :
         {"1.5", "abc", "", "1e", "-", "1,2,3", "1e400", "0x10", "1 2", ",", "e5", "--1", "1e+"})
        EXPECT_THROW(ConverterTextoParaNumero(bad, f), EConvertError) << bad;
}

// Either '.' or ',' is accepted, and the last one present is the decimal point, so "1.234.567"
// reads as 1234.567, not as grouped thousands.
TEST(TextoParaNumero, EitherSeparatorLastOneDecimal) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.234,56", 1234.56}, {"1,234.56", 1234.56},   {" 4.00 ", 4}, {"3.10", 3.1},
                 {"-0,5", -0.5},        {"1.234.567", 1234.567}, {"12", 12},    {"1e2", 100}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextoParaNumero(c.text), c.value) << c.text;
    EXPECT_THROW(TextoParaNumero("abc"), EConvertError);
    EXPECT_THROW(TextoParaNumero(""), EConvertError);
    // Checks the wording of the message. If nothing were thrown the check would be skipped, which
    // the EXPECT_THROW above already covers.
    try {
        TextoParaNumero("abc");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("'abc' não é um valor de ponto flutuante válido"));
    }
    // TextoParaNumeroPadrao returns the fallback instead of throwing on empty or bad text.
    EXPECT_EQ(TextoParaNumeroPadrao("", 7), 7);
    EXPECT_EQ(TextoParaNumeroPadrao("x", -1), -1);
    EXPECT_EQ(TextoParaNumeroPadrao("2,5", -1), 2.5);
}

// The last n digits become the decimals, with leading zeros added when the text is shorter, so "5"
// with 3 gives 0.005. Empty text is 0, and any non-digit throws.
TEST(DecimalImplicitoParaNumero, InsertsTheImpliedDecimals) {
    EXPECT_DOUBLE_EQ(DecimalImplicitoParaNumero("1234", 2), 12.34);
    EXPECT_DOUBLE_EQ(DecimalImplicitoParaNumero("12345", 3), 12.345);
    EXPECT_DOUBLE_EQ(DecimalImplicitoParaNumero("5", 3), 0.005);
    EXPECT_DOUBLE_EQ(DecimalImplicitoParaNumero("", 2), 0);
    EXPECT_DOUBLE_EQ(DecimalImplicitoParaNumero("42", 0), 42);
    EXPECT_THROW(DecimalImplicitoParaNumero("12a4", 2), EConvertError);
}

// Formats with the mask, drops grouping and uses the given character as the decimal point. Without
// a mask the general form is used, hence 1.5E20.
TEST(NumeroParaTexto, DropsThousandsAndSetsTheDecimal) {
    EXPECT_EQ(NumeroParaTexto(4, u'.', "#0.00"), "4.00");
    EXPECT_EQ(NumeroParaTexto(3.1, u'.', "#0.00"), "3.10");
    EXPECT_EQ(NumeroParaTexto(1234567.891, u'.', "#,##0.00"), "1234567.89");
    EXPECT_EQ(NumeroParaTexto(1234.5, u',', "#,##0.00"), "1234,50");
    EXPECT_EQ(NumeroParaTexto(1234.5, u'.'), "1234.5");
    EXPECT_EQ(NumeroParaTexto(1.5e20, u'.'), "1.5E20");
}

// With no mask, or an empty one, FormatarNumeroBrasil gives two decimals with grouping.
// MascaraDecimais builds a mask with n decimals and optional grouping, and turns n of zero or
// below into "0".
TEST(FormatarNumeroBrasil, MasksAndDefaults) {
    EXPECT_EQ(FormatarNumeroBrasil(1234.5), "1.234,50");
    EXPECT_EQ(FormatarNumeroBrasil(-1234.567, ""), "-1.234,57");
    EXPECT_EQ(FormatarNumeroBrasil(0.1, "0.0000"), "0,1000");
    EXPECT_EQ(MascaraDecimais(2, true), ",0.00");
    EXPECT_EQ(MascaraDecimais(3, false), "0.000");
    EXPECT_EQ(MascaraDecimais(0, true), "0");
    EXPECT_EQ(MascaraDecimais(-1, false), "0");
    EXPECT_EQ(FormatarNumeroBrasil(1234.567, MascaraDecimais(0)), "1235");

    // FormatarValorPadrao picks a preset by index. Indexes 0 to 5 give two decimals, 6 and 7 give
    // three and four, and 8 is a percentage with no decimals: 1234567.891 × 100 rounds to
    // 123456789, and 0.256 gives 26%. Indexes out of range fall back to two decimals.
    const double v = 1234567.891;
    const char* expected[] = {"1.234.567,89",  "1.234.567,89",   "1.234.567,89",
                              "1.234.567,89",  "1.234.567,89",   "1.234.567,89",
                              "1.234.567,891", "1.234.567,8910", "123456789%"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(FormatarValorPadrao(v, i), expected[i]) << i;
    EXPECT_EQ(FormatarValorPadrao(v, 9), "1.234.567,89");
    EXPECT_EQ(FormatarValorPadrao(v, -1), "1.234.567,89");
    EXPECT_EQ(FormatarValorPadrao(0.256, 8), "26%");
}

// ArredondarPara rounds to a multiple of 10^exponent, with halves away from zero judged on the
// decimal value. For example, 2.675 at -2 gives 2.68, and 1250 at 2 gives 1300. NaN passes
// through.
TEST(Arredondamento, HalvesAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double value;
        int exponent;
        double expected;
    } cases[] = {{1.005, -2, 1.01},   {2.675, -2, 2.68},
                 {-2.675, -2, -2.68}, {1.004, -2, 1.0},
                 {1234, 2, 1200},     {1250, 2, 1300},
                 {-1250, 2, -1300},   {0.4, 0, 0},
                 {0.5, 0, 1},         {1.23456789012, -9, 1.23456789},
                 {0, -2, 0},          {99.995, -2, 100}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ArredondarPara(c.value, c.exponent), c.expected)
            << c.value << " at " << c.exponent;
    EXPECT_TRUE(std::isnan(ArredondarPara(std::nan(""), -2)));

    // TruncarArredondado absorbs tiny binary error before truncating toward zero, so
    // 2.9999999999999996 gives 3 but 2.99 gives 2. Values too large give the qint64 maximum, and
    // NaN gives 0.
    EXPECT_EQ(TruncarArredondado(2.9999999999999996), 3);
    EXPECT_EQ(TruncarArredondado(2.99), 2);
    EXPECT_EQ(TruncarArredondado(-2.7), -2);
    EXPECT_EQ(TruncarArredondado(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TruncarArredondado(std::nan("")), 0);

    // The result is -1, 0 or 1, and a difference within the tolerance counts as equal. A tolerance
    // of 0 still treats differences as small as 1e-12, and the 0.1 + 0.2 error, as equal.
    EXPECT_EQ(CompararComTolerancia(1.0, 1.0 + 1e-12, 0), 0);
    EXPECT_EQ(CompararComTolerancia(1.0, 1.01, 0.01), 0);
    EXPECT_EQ(CompararComTolerancia(1.0, 1.02, 0.01), -1);
    EXPECT_EQ(CompararComTolerancia(1.02, 1.0, 0.01), 1);
    EXPECT_EQ(CompararComTolerancia(0.1 + 0.2, 0.3, 0), 0);
}

// Each part is normalised before comparing. Numeric parts are left-padded to nine digits, so "10"
// sorts above "9". Other parts are only trimmed and compare as text. A missing part normalises
// like an empty one, so 1.2 equals 1.2.0. Only the sign of the double result matters.
TEST(CompararVersoes, PartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.10", "1.9", 1},  {"2.0", "10.0", -1}, {"1.2.3", "1.2.3", 0},       {" 1.2 ", "1.2", 0},
        {"1.2", "1.2.0", 0}, {"1.2.1", "1.2", 1}, {"1.0.0.5", "1.0.0.12", -1}, {"4.00", "3.10", 1},
        {"1.a", "1.b", -1},  {"2", "10", -1}};
    for (const Case& c : cases) {
        const double r = CompararVersoes(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The first differing part outweighs every later one.
    EXPECT_GT(CompararVersoes("1.1.0.0", "1.0.9.9"), 0);
    // The third argument sets the part separator.
    EXPECT_LT(CompararVersoes("1-2", "1-3", u'-'), 0);
    EXPECT_EQ(NormalizarParteVersao(""), "000000000");
    EXPECT_EQ(NormalizarParteVersao("12"), "000000012");
    EXPECT_EQ(NormalizarParteVersao(" beta "), "beta");
    EXPECT_EQ(NormalizarParteVersao("1234567890"), "1234567890");
}

} // namespace
