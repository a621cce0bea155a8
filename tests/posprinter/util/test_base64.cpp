/*
 * Checks the Base64 codec and the ANSI text conversion it works on. Base64Codifica encodes bytes,
 * so text is first narrowed with TextoParaAnsi and decoded bytes are widened again with
 * AnsiParaTexto. The tests pin padding, lenient decoding, the Windows special characters, and a
 * lossless round trip for every byte, including the five bytes the page leaves undefined.
 */
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_base64.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QByteArray plain;
    QByteArray encoded;
};

// Covers inputs of 0, 1, 2 and 3 bytes, for two, one and no padding characters, plus bytes at and
// above 0x80.
const Case kCases[] = {
    {"empty", "", ""},
    {"one_byte_two_pads", "a", "YQ=="},
    {"two_bytes_one_pad", "ab", "YWI="},
    {"three_bytes_no_pad", "abc", "YWJj"},
    {"host_and_path", "localhost|/data/demo.fdb", "bG9jYWxob3N0fC9kYXRhL2RlbW8uZmRi"},
    {"c_cedilla_from_its_ansi_byte", QByteArray("\xE7"), "5w=="},
    {"all_high_bytes", QByteArray("\xFF\xFE\xFD"), "//79"},
};

TEST(Base64, EncodesAndDecodesStandardText) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Base64Codifica(c.plain), c.encoded) << c.name;
        EXPECT_EQ(Base64Decodifica(c.encoded), c.plain) << c.name;
    }
}

// The encoding of ç matches the single byte \xE7 case, not the two UTF-8 bytes.
TEST(Base64, AccentIsEncodedFromAnsiNotUtf8) {
    EXPECT_EQ(Base64Codifica(TextoParaAnsi(QStringLiteral("ç"))), QByteArray("5w=="));
}

// Decoding never signals errors. Incomplete groups yield only the whole bytes they hold, and
// missing padding is tolerated.
TEST(Base64, DecodingNeverFails) {
    struct {
        const char* name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"only_padding", "====", ""},
        {"one_char_yields_nothing", "Y", ""},
        {"partial_group_yields_whole_bytes", "YWJjZA", "abcd"},
        // Characters outside the alphabet count as zero and still take their place.
        {"invalid_chars_count_as_zero", "!!!!", QByteArray(3, '\0')},
        {"missing_padding", "YQ", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decodifica(c.in), c.out) << c.name;
}

// One character per byte. The five undefined bytes map to the code point of the same number, which
// is what lets them come back.
TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = AnsiParaTexto(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(TextoParaAnsi(text), all);
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[b].unicode(), b) << int(b);
}

TEST(Ansi, MapsTheWindowsSpecialsAndSubstitutesTheRest) {
    EXPECT_EQ(AnsiParaTexto("\x80\x96\x9F"), QString::fromUtf8("€–Ÿ"));
    EXPECT_EQ(TextoParaAnsi(QString::fromUtf8("€ção")), QByteArray("\x80\xE7\xE3o"));
    // A letter off the page prints as its base letter; anything else as "?".
    EXPECT_EQ(TextoParaAnsi(QString::fromUtf8("ā😀zŁ")), QByteArray("a?z?"));
    EXPECT_EQ(TextoParaAnsi(QString::fromUtf8("ǘ")), QByteArray("\xFC")); // ü, not u
}

TEST(Ansi, TheFiveUndefinedBytesSurviveEveryTextRoute) {
    const QByteArray cinco = QByteArray::fromHex("818D8F909D");
    const QString texto = AnsiParaTexto(cinco);
    EXPECT_TRUE(CabeEmAnsi(texto));
    EXPECT_EQ(TextoParaAnsi(texto), cinco);
    EXPECT_EQ(TextoParaAnsi(AnsiParaTexto(TextoParaAnsi(texto))), cinco);
}

// CabeEmAnsi is true only when TextoParaAnsi would need no substitution. Empty text fits.
TEST(Ansi, CabeEmAnsiTellsTextThatNarrowsExactly) {
    EXPECT_TRUE(CabeEmAnsi(QString::fromUtf8("ação €")));
    EXPECT_TRUE(CabeEmAnsi(QString()));
    EXPECT_FALSE(CabeEmAnsi(QString::fromUtf8("ő")));
    // U+0080 is a C1 control character. The page puts € on byte 0x80, so U+0080 itself has no
    // byte.
    EXPECT_FALSE(CabeEmAnsi(QString(QChar(0x80)))); // the C1 control, not the euro's byte
}

} // namespace
