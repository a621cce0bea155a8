/*
 * Table-driven checks of the Brazilian document formatters: a generic mask filler, phone numbers,
 * CNPJ/CPF/CAEPF taxpayer numbers, postal codes, state registrations chosen by federation unit,
 * and a few other documents. Each case compares a formatter's output with a literal, so the tables
 * serve as the specification. Most formatters keep only digits, pad short values with leading
 * zeros and drop surplus digits from the left or from the right depending on the document. Unknown
 * units and non-numeric registrations come back unchanged.
 */
#include "posprinter/util/kvutil_masks.h"

#include <gtest/gtest.h>

namespace {

// Row type for the tables whose only input is one string.
struct Case {
    const char* name;
    QString in;
    QString out;
};

TEST(MascarasDocumento, AplicarMascaraFillsFromTheRight) {
    struct {
        const char* name;
        QString valor;
        QString mascara;
        QString esperado;
    } cases[] = {
        {"short_value_gets_zeros", "123", "**-**", "01-23"},
        {"long_value_loses_its_left", "123456", "**-**", "34-56"},
        {"value_is_trimmed", " 12 ", "***", "012"},
        {"empty_value_all_zeros", "", "(**)", "(00)"},
        {"no_stars_mask_as_is", "99", "abc", "abc"},
        {"empty_mask", "99", "", ""},
        {"letters_too", "P0110", "*-****", "P-0110"},
    };
    // Each * takes one character of the trimmed value, filling from right to left, and an unfilled
    // * becomes 0: "123" in "**-**" gives 01-23, while "123456" loses 12. Other mask characters
    // are copied as they are.
    for (const auto& c : cases)
        EXPECT_EQ(AplicarMascara(c.valor, c.mascara), c.esperado) << c.name;
}

TEST(MascarasDocumento, FormatarTelefoneChoosesTheMaskByTheDigitsPresent) {
    struct {
        const char* name;
        QString telefone;
        QString ddd;
        QString esperado;
    } cases[] = {
        {"landline_with_area", "(31) 3333-4444", "", "(31)3333-4444"},
        {"landline_takes_default_area", "3333-4444", "31", "(31)3333-4444"},
        {"mobile_takes_default_area", "99999-8888", "31", "(31)99999-8888"},
        {"mobile_with_area", "31 99999 8888", "", "(31)99999-8888"},
        {"toll_free", "0800 123 4567", "", "0800-123-4567"},
        {"toll_free_0300", "0300-789-1234", "", "0300-789-1234"},
        {"trunk_zero_before_area", "031 3333 4444", "", "(31)3333-4444"},
        {"country_and_trunk_zero", "+55 (031) 3333-4444", "", "+55(31)3333-4444"},
        {"country_mobile", "+55 31 99999-8888", "", "+55(31)99999-8888"},
        {"country_mobile_trunk_zero", "+55 031 99999-8888", "", "+55(31)99999-8888"},
        {"eight_digits_no_area", "3333-4444", "", "3333-4444"},
        {"nine_digits_no_area", "99999-8888", "", "99999-8888"},
        {"short_number_padded", "1234", "", "0000-1234"},
        {"too_long_loses_its_left", "123456789012345", "", "+34(56)78901-2345"},
        {"only_zeros", "000", "", ""},
        {"empty", "", "", ""},
        {"empty_with_area", "", "31", ""},
        {"letters_only", "n/a", "31", ""},
        // The area code counts by the digits it really adds.
        {"area_with_trunk_zero", "3333-4444", "031", "(31)3333-4444"},
        {"area_with_punctuation", "3333-4444", "(31)", "(31)3333-4444"},
        {"area_of_one_digit", "3333-4444", "3", "33333-4444"},
        {"area_without_digits", "3333-4444", "--", "3333-4444"},
        {"area_of_zeros", "3333-4444", "00", "3333-4444"},
        {"area_ignored_for_ten_digits", "31 3333 4444", "21", "(31)3333-4444"},
    };
    // Once non-digits, a trunk zero and the country code are set aside, the digit count picks the
    // shape: eight or nine digits use the local shapes, and ten or eleven add an area code. The
    // default area's digits, without leading zeros, are added only when the number has no area,
    // and the new count decides the shape: area "3" plus 3333-4444 makes nine digits, so the
    // result is 33333-4444. An all-zero or digitless number gives "".
    for (const auto& c : cases)
        EXPECT_EQ(FormatarTelefone(c.telefone, c.ddd), c.esperado) << c.name;
}

TEST(MascarasDocumento, TaxpayerNumbers) {
    const Case cnpjCpf[] = {
        {"empty", "", ""},
        {"no_digits", "abc", ""},
        {"cnpj", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"cnpj_bare", "11222333000181", "11.222.333/0001-81"},
        {"cpf", "12345678901", "123.456.789-01"},
        {"five_digits_as_padded_cpf", "12345", "000.000.123-45"},
        {"thirteen_digits_first_eleven_as_cpf", "1234567890123", "123.456.789-01"},
        {"fifteen_digits_first_eleven_as_cpf", "123456789012345", "123.456.789-01"},
    };
    // Only exactly fourteen digits are formatted as a CNPJ. Any other nonzero count is read as a
    // CPF: short values are left-padded, and long ones keep their first eleven digits.
    for (const Case& c : cnpjCpf)
        EXPECT_EQ(FormatarCNPJCPF(c.in), c.out) << c.name;
    EXPECT_EQ(FormatarCPF(QStringLiteral("1")), QStringLiteral("000.000.000-01"));
    // Unlike FormatarCNPJCPF, an empty input still yields a zero-filled CPF.
    EXPECT_EQ(FormatarCPF(QString()), QStringLiteral("000.000.000-00"));
    // With fifteen digits the rightmost one is dropped.
    EXPECT_EQ(FormatarCNPJ(QStringLiteral("123456789012345")),
              QStringLiteral("12.345.678/9012-34"));
    EXPECT_EQ(FormatarCAEPF(QStringLiteral("12345678901234")),
              QStringLiteral("123.456.789/012-34"));
    EXPECT_EQ(FormatarCAEPF(QStringLiteral("123")), QStringLiteral("000.000.000/001-23"));
}

TEST(MascarasDocumento, PostalCodes) {
    const Case cases[] = {
        {"old_five_digit_completed_on_the_right", "30140", "30140-000"},
        {"formatted", "01310-100", "01310-100"},
        {"lost_leading_zero", "1310100", "01310-100"},
        {"fewer_than_five_padded_then_completed", "123", "00123-000"},
        {"empty", "", "00000-000"},
        {"too_long_cut", "123456789", "12345-678"},
    };
    // Up to five digits are left-padded to five and completed with 000; seven digits are
    // left-padded to eight; nine keep their first eight.
    for (const Case& c : cases)
        EXPECT_EQ(FormatarCEP(c.in), c.out) << c.name;
    // The integer form follows the same rule, so 1310100 gets its lost leading zero back.
    EXPECT_EQ(FormatarCEPInteiro(1310100), QStringLiteral("01310-100"));
    EXPECT_EQ(FormatarCEPInteiro(30140), QStringLiteral("30140-000"));
    EXPECT_EQ(FormatarCEPInteiro(0), QStringLiteral("00000-000"));
}

TEST(MascarasDocumento, StateRegistrationsByFederationUnit) {
    struct {
        const char* uf;
        QString inscricao;
        QString esperado;
    } cases[] = {
        {"AC", "0100482300112", "01.004.823/001-12"},
        {"AL", "240000048", "240000048"},
        {"ap", "030123459", "030123459"},
        {"AM", "041234567", "04.123.456-7"},
        {"SE", "271234563", "27.123.456-3"},
        {"BA", "12345663", "0123456-63"},
        {"CE", "060000015", "06000001-5"},
        {"DF", "0730000100109", "07300001001-09"},
        {"MG", "0623079040081", "062.307.904/0081"},
        {"MT", "00130000019", "0013000001-9"},
        {"PA", "159999995", "15-999999-5"},
        {"PR", "1234567850", "123.45678-50"},
        {"PE", "032141840", "0321418-40"},
        {"PE", "18100100000049", "18.1.001.0000004-9"},
        {"RJ", "99999993", "99.999.99-3"},
        {"RN", "200400401", "20.040.040-1"},
        {"RN", "2000400400", "20.0.040.040-0"},
        {"RS", "2243658792", "224/3658792"},
        {"RO", "101625213", "101.62521-3"},
        {"RO", "00000000625213", "0000000062521-3"},
        {"SC", "251040852", "251.040.852"},
        {"SP", "110042490114", "110.042.490.114"},
        {"SP", "P011004243002", "P-01100424.3/002"},
        {"TO", "29010227836", "29.01.022783-6"},
        {"TO", "290102278", "29.010.227-8"},
        {"XX", "123ABC", "123ABC"},
        {"", "123", "123"},
        {"SP", "isento", "isento"},
        {"MG", " Isento ", " Isento "},
    };
    // The unit is matched without regard to case. PE, RN, RO and TO choose their shape by the
    // length of the number, and an SP number starting with P has its own shape; AL and AP stay
    // unchanged. Unknown or empty units and the word isento, spaces included, pass through
    // untouched.
    for (const auto& c : cases)
        EXPECT_EQ(FormatarIE(c.inscricao, QString::fromLatin1(c.uf)), c.esperado)
            << c.uf << " " << c.inscricao.toStdString();
    // MascaraIE returns the mask itself: an unknown unit gives one * per character, and a lone P
    // does not select the P-prefixed SP shape.
    EXPECT_EQ(MascaraIE(QStringLiteral("12345"), QStringLiteral("zz")), QStringLiteral("*****"));
    EXPECT_EQ(MascaraIE(QStringLiteral("P"), QStringLiteral("SP")),
              QStringLiteral("***.***.***.***"));
}

TEST(MascarasDocumento, OtherDocuments) {
    // Digits are trimmed and left-padded to seven, a hyphen goes before the last one, and longer
    // values keep their first seven: " 123456789 " gives 123456-7.
    EXPECT_EQ(FormatarNumCheque(QStringLiteral("12345")), QStringLiteral("001234-5"));
    EXPECT_EQ(FormatarNumCheque(QStringLiteral(" 123456789 ")), QStringLiteral("123456-7"));
    EXPECT_EQ(FormatarPIS(QStringLiteral("12345678901")), QStringLiteral("12.34567.890.1"));
    EXPECT_EQ(FormatarPIS(QStringLiteral("123")), QStringLiteral("00.00000.012.3"));
    // The plate is trimmed and upper-cased, then three characters, a hyphen and up to four more
    // are kept; "AB" gives "AB-".
    EXPECT_EQ(FormatarPlaca(QStringLiteral(" abc1d23 ")), QStringLiteral("ABC-1D23"));
    EXPECT_EQ(FormatarPlaca(QStringLiteral("ABC1234XYZ")), QStringLiteral("ABC-1234"));
    EXPECT_EQ(FormatarPlaca(QStringLiteral("AB")), QStringLiteral("AB-"));
    // Suframa values come back exactly as given, spaces and dots included.
    EXPECT_EQ(FormatarSuframa(QStringLiteral(" 12.3 ")), QStringLiteral(" 12.3 "));
}

} // namespace
