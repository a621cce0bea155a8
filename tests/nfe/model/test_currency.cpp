/*
 * Tests the Currency fixed-point type, whose raw value is a signed 64-bit count of
 * ten-thousandths. It covers reading from text and from doubles, writing with four decimals, and
 * checked arithmetic. Every accepting text case goes through one helper that parses with fromText,
 * compares the raw value and requires the ok flag to be set. Rejected inputs must instead give a
 * default Currency and clear ok. Writing and reading are tied by round trips, and arithmetic that
 * leaves the 64-bit range must throw Exception.
 */
#include "nfe/model/kvcurrency.h"
#include "posprinter/util/kvexception.h"

#include "tests/nfe/nfe_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// These are the ends of the raw range. As ten-thousandths they read as 922337203685477.5807 and
// -922337203685477.5808, which the cases below parse and print.
constexpr std::int64_t Maximo = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Minimo = std::numeric_limits<std::int64_t>::min();

// Holds one accepting case: the input text and the exact raw value it must produce.
struct Leitura {
    const char* texto;
    std::int64_t raw; // ten-thousandths
};

// The array is taken by reference, so N is deduced from each brace-initialised table and no count
// is passed.
template <std::size_t N> void ExpectLeituras(const Leitura (&casos)[N]) {
    for (const Leitura& caso : casos) {
        // ok starts false, so the check below fails unless fromText sets it. The text is streamed
        // into each failure message to name the failing case.
        bool ok = false;
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(caso.texto), &ok).raw(), caso.raw)
            << caso.texto;
        EXPECT_TRUE(ok) << caso.texto;
    }
}

TEST(Currency, ReadsDecimalTexts) {
    // The last separator is the decimal point and earlier ones are dropped. In 1.234.567,8 the
    // comma is last, so the value is 1234567.8 and the raw value is 12345678000. In 1,2e3 the
    // comma is last, so the value is 1.2e3 = 1200, raw 12000000. In 12345E-8 the value is
    // 0.00012345, which is 1.2345 ten-thousandths and rounds to 1.
    const Leitura casos[] = {
        {"0", 0},
        {"1", 10000},
        {"1.5", 15000},
        {"1,5", 15000},
        {"  12.34\t", 123400},
        {"-12.34", -123400},
        {"+7", 70000},
        {"000123.4500", 1234500},
        {".5", 5000},
        {"5.", 50000},
        {"-0", 0},
        // Every separator but the last groups thousands.
        {"1.234,56", 12345600},
        {"1,234.56", 12345600},
        {"1.234.567,8", 12345678000},
        {"1..5", 15000},
        {"0.000,5", 5000},
        {"5,,", 50000},
        {".-.5", -5000}, // a grouping separator before the sign reads as nothing
        {"1,2e3", 12000000},
        // Exponents shift the decimal point exactly.
        {"1e3", 10000000},
        {"1.5E-2", 150},
        {"12345E-8", 1},
        {"0e999999999999", 0},
        {"1e-999999999999", 0},
        // The largest totals of a document (13 whole digits, 2 decimals) and the range ends.
        {"9999999999999.99", 99999999999999900},
        {"-9999999999999.99", -99999999999999900},
        {"922337203685477.5807", Maximo},
        {"-922337203685477.5808", Minimo},
    };
    ExpectLeituras(casos);
}

TEST(Currency, RoundsToFourPlacesInDecimalWithTiesToEven) {
    // Rounding acts on the exact decimal digits, not a binary double. In 1.23456789 the value is
    // 12345.6789 ten-thousandths, which rounds to 12346. An exact half such as 0.00025 (2.5 units)
    // goes to the even 2. A nonzero digit anywhere after the half, as in 0.000250…01, pushes it to
    // 3. Negative ties mirror the positive ones. The two range-end cases round back inside the
    // range.
    const Leitura casos[] = {
        {"1.23456789", 12346},
        {"123.456749999", 1234567},
        {"0.00004999999999999999999999", 0},
        {"0.00005", 0}, // tie, 0 is even
        {"0.00015", 2}, // tie, 1 is odd
        {"0.00025", 2}, // tie, 2 is even
        {"0.000250000000000000000001", 3},
        {"-0.00015", -2},
        {"-0.00025", -2},
        {"-0.00005", 0},
        {"2.5e-4", 2},
        {"3.5E-4", 4},
        {"1,00005", 10000},
        {"1.234.567,12345", 12345671234},
        {"922337203685477.58074", Maximo},
        {"-922337203685477.58085", Minimo},
    };
    ExpectLeituras(casos);
    // Far more digits than any range holds still round on every one of them.
    const QString zeros(300, u'0');
    const struct {
        QString texto;
        std::int64_t raw;
    } longos[] = {
        {QStringLiteral("0.") + zeros + QStringLiteral("9"), 0},
        {QStringLiteral("1.00005") + zeros, 10000},
        {QStringLiteral("1.00005") + zeros + QStringLiteral("1"), 10001},
        {QStringLiteral("1") + QStringLiteral(".000").repeated(4) + QStringLiteral(",5"),
         10000000000005000},
    };
    // Only the first 20 characters go into the failure message, to keep it short.
    for (const auto& caso : longos)
        EXPECT_EQ(Currency::fromText(caso.texto).raw(), caso.raw)
            << caso.texto.left(20).toStdString();
}

TEST(Currency, RejectsNonNumbersAndValuesOutsideTheRange) {
    // Each text either fails to parse or parses to a value outside the raw range. Parse failures
    // include stray letters, doubled signs, a lone sign or separator, an exponent with no digits,
    // hex, and non-ASCII digits. Of the range failures, 922337203685477.5808 is one ten-thousandth
    // above the maximum and 1e999 is far beyond it.
    const char* casos[] = {"",
                           "   ",
                           "abc",
                           "1a",
                           "1 2",
                           "--1",
                           "+-1",
                           "1e",
                           "1e+",
                           "e5",
                           ".",
                           "-",
                           "0x10",
                           "1e2.5x",
                           "1.2e3,4", // the last separator falls in the exponent
                           "1e,5",
                           ",-5",
                           "١٢", // digits of another script
                           "922337203685477.5808",
                           "922337203685477.58075", // rounds up past the maximum
                           "-922337203685477.5809",
                           "99999999999999999999",
                           "1e999"};
    for (const char* texto : casos) {
        // ok starts true so the test sees fromText clear it on failure.
        bool ok = true;
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(texto), &ok), Currency()) << texto;
        EXPECT_FALSE(ok) << texto;
    }
    EXPECT_EQ(Currency::fromText(u"12,5").raw(), 125000); // ok is optional
}

TEST(Currency, ReadsDoublesThroughTheirShortestDecimalText) {
    // Each expected raw value is what fromText gives for the double's shortest decimal text. So
    // 1.005, stored in binary just below 1.005, still gives 10050. The text rounding rules then
    // apply, so 0.00005 ties to 0 and 0.00015 to 2.
    const struct {
        double valor;
        std::int64_t raw;
    } casos[] = {
        {0.1, 1000},
        {1.005, 10050}, // binary 1.00499999... would round down
        {2.675, 26750},
        {-0.0, 0},
        {0.00005, 0}, // tie to even
        {0.00015, 2},
        {-2.00015, -20002},
        {123456789.12345, 1234567891234},
        {9999999999999.99, 99999999999999900},
        {1e-20, 0},
    };
    for (const auto& caso : casos) {
        bool ok = false;
        EXPECT_EQ(Currency::fromDouble(caso.valor, &ok).raw(), caso.raw) << caso.valor;
        EXPECT_TRUE(ok) << caso.valor;
    }
    // Values beyond the raw range, NaN and infinity must all give a default Currency and clear ok.
    for (double invalido : {1e20, -1e20, std::nan(""), std::numeric_limits<double>::infinity()}) {
        bool ok = true;
        EXPECT_EQ(Currency::fromDouble(invalido, &ok), Currency()) << invalido;
        EXPECT_FALSE(ok) << invalido;
    }
}

TEST(Currency, WritesFourDecimals) {
    // toString always writes exactly four decimals. The minus sign is kept even when the whole
    // part is zero, as in -0.0001.
    EXPECT_EQ(Currency().toString(), "0.0000");
    EXPECT_EQ(Currency::fromRaw(1).toString(), "0.0001");
    EXPECT_EQ(Currency::fromRaw(-1).toString(), "-0.0001");
    EXPECT_EQ(Currency::fromRaw(-1234500).toString(), "-123.4500");
    EXPECT_EQ(Currency::fromRaw(Maximo).toString(), "922337203685477.5807");
    EXPECT_EQ(Currency::fromRaw(Minimo).toString(), "-922337203685477.5808");
    // What is written reads back to the same value.
    for (std::int64_t raw :
         {std::int64_t{0}, std::int64_t{-5}, std::int64_t{99999999999999900}, Maximo, Minimo})
        EXPECT_EQ(Currency::fromText(Currency::fromRaw(raw).toString()).raw(), raw);
}

TEST(Currency, AddsExactlyAndRefusesOverflow) {
    // Sums are exact because every operand is a whole count of ten-thousandths: 1000 + 2000 =
    // 3000. So 0.1 + 0.2 equals 0.3, and ten additions of 0.1 reach exactly Currency(1).
    // Currency(n) builds n whole units, so Currency(5) minus one raw unit is 4.9999.
    const Currency decimo = Currency::fromText(u"0.1");
    EXPECT_EQ(decimo + Currency::fromText(u"0.2"), Currency::fromText(u"0.3"));
    EXPECT_EQ(Currency(5) - Currency::fromText(u"0.0001"), Currency::fromText(u"4.9999"));
    EXPECT_EQ(-Currency(3), Currency::fromText(u"-3"));
    Currency soma;
    for (int i = 0; i < 10; ++i)
        soma += decimo;
    EXPECT_EQ(soma, Currency(1));
    soma -= Currency(2);
    EXPECT_EQ(soma, Currency(-1));
    EXPECT_LT(Currency(-1), Currency());
    EXPECT_GT(Currency::fromText(u"0.0001"), Currency());
    EXPECT_DOUBLE_EQ(Currency::fromText(u"-1234.5678").toDouble(), -1234.5678);

    // Each step past the range throws: Maximo plus one unit, Minimo minus one, and negating
    // Minimo, whose magnitude is one more than Maximo.
    EXPECT_THROW(Currency::fromRaw(Maximo) + Currency::fromRaw(1), Exception);
    EXPECT_THROW(Currency::fromRaw(Minimo) - Currency::fromRaw(1), Exception);
    EXPECT_THROW(-Currency::fromRaw(Minimo), Exception);
}

} // namespace
