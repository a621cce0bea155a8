/*
 * Checks the byte helpers: bit tests and sets on 32-bit values, binary and hexadecimal text,
 * little-endian integer bytes and the XOR coding, with the edge inputs each one accepts or
 * rejects.
 */
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_erros.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

TEST(Bits, TestAndSet) {
    EXPECT_EQ(CaractereDoByte(0x1B), '\x1B');
    // Only the low byte is kept: 0x141 gives 0x41, which is 'A', and -1 gives 0xFF.
    EXPECT_EQ(CaractereDoByte(0x141), 'A');
    EXPECT_EQ(CaractereDoByte(-1), '\xFF');
    EXPECT_TRUE(TestarBit(0b1010, 1));
    EXPECT_FALSE(TestarBit(0b1010, 0));
    EXPECT_TRUE(TestarBit(0x80000000u, 31));
    // Bit 32 or -1 tests false, and setting bit 40 below changes nothing.
    EXPECT_FALSE(TestarBit(0xFFFFFFFFu, 32));
    EXPECT_FALSE(TestarBit(0xFFFFFFFFu, -1));
    quint32 v = 0;
    LigarBit(v, 0);
    LigarBit(v, 31);
    LigarBit(v, 40); // ignored
    EXPECT_EQ(v, 0x80000001u);
}

TEST(Bits, BinaryText) {
    EXPECT_EQ(InteiroParaBinario(5, 8), "00000101");
    EXPECT_EQ(InteiroParaBinario(0, 4), "0000");
    // A negative value, -3 here, gives all zeros at the width asked.
    EXPECT_EQ(InteiroParaBinario(-3, 4), "0000");
    EXPECT_EQ(InteiroParaBinario(255, 8), "11111111");
    EXPECT_EQ(InteiroParaBinario(5, 0), "");
    EXPECT_EQ(BinarioParaInteiro("00000101"), 5);
    // Characters other than '1' count as zero bits, so "1x1" reads as 101, which is 5.
    EXPECT_EQ(BinarioParaInteiro("1x1"), 5);
    EXPECT_EQ(BinarioParaInteiro(""), 0);
    EXPECT_EQ(BinarioParaInteiro(InteiroParaBinario(0x5A5A, 16)), 0x5A5A);
}

TEST(Bytes, LittleEndian) {
    // 300 is 0x012C, so the low byte 2C comes first, then 01.
    EXPECT_EQ(InteiroParaBytesLE(300, 2), QByteArray("\x2C\x01", 2));
    EXPECT_EQ(InteiroParaBytesLE(0, 2), QByteArray("\0\0", 2));
    EXPECT_EQ(InteiroParaBytesLE(0x01020304, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(InteiroParaBytesLE(65535, 2), QByteArray("\xFF\xFF", 2));
    // 65536 is 0x10000, and its two low bytes are zero.
    EXPECT_EQ(InteiroParaBytesLE(65536, 2), QByteArray("\0\0", 2)); // low bytes only
    EXPECT_EQ(InteiroParaBytesLE(-1, 2), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(InteiroParaBytesLE(1, 10), QByteArray("\x01\0\0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(InteiroParaBytesLE(300, 0), QByteArray());
}

TEST(Bytes, Hexadecimal) {
    // Surrounding spaces are trimmed and digits may be either case, but a space between digits
    // throws EConvertError.
    EXPECT_EQ(HexaParaBytes(" 1b40aF "), QByteArray("\x1B\x40\xAF"));
    EXPECT_EQ(HexaParaBytes("1B4"), QByteArray("\x1B")); // odd last digit ignored
    EXPECT_EQ(HexaParaBytes(""), QByteArray());
    EXPECT_THROW(HexaParaBytes("0G"), EConvertError);
    EXPECT_THROW(HexaParaBytes("1B 40"), EConvertError);

    QByteArray out = "stale";
    EXPECT_TRUE(TentarHexaParaBytes("00ff", out));
    EXPECT_EQ(out, QByteArray("\0\xFF", 2));
    // On failure out is cleared rather than left holding its earlier bytes.
    EXPECT_FALSE(TentarHexaParaBytes("0G", out));
    EXPECT_TRUE(out.isEmpty());

    EXPECT_EQ(BytesParaHexa(QByteArray("\x00\x1b\xab\xff", 4)), "001BABFF");
    EXPECT_EQ(BytesParaHexa(QByteArray()), "");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(HexaParaBytes(BytesParaHexa(all)), all);
}

// The key repeats over the text: with key k (0x6B), a (0x61) codes to 0x0A and b (0x62) codes to
// 0x09.
TEST(Bytes, XorNeverProducesZero) {
    const QByteArray key = "k3y";
    const QByteArray text = "secret k3y text";
    const QByteArray coded = CifrarXOR(text, key);
    EXPECT_NE(coded, text);
    EXPECT_FALSE(coded.contains('\0'));
    // Without zero bytes in the text, coding twice gives the text back.
    EXPECT_EQ(CifrarXOR(coded, key), text);
    // Bytes equal to their key byte are kept instead of becoming zero.
    EXPECT_EQ(CifrarXOR("kab", "k"), QByteArray("k\x0A\x09"));
    EXPECT_EQ(CifrarXOR("", "k"), QByteArray());
    // An empty key leaves the text as it was.
    EXPECT_EQ(CifrarXOR("abc", ""), QByteArray("abc"));
}

} // namespace
