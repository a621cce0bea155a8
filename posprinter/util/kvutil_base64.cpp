/*
 * Encodes bytes as Base64 text and decodes it back, each in one pass. The encoder packs three
 * bytes into a 24-bit value, emits four characters, and pads a short tail with "=". The decoder
 * shifts six bits a character into an accumulator and writes a byte whenever eight are held.
 */
#include "posprinter/util/kvutil_base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time. Every byte outside the alphabet keeps its zero, so it decodes as "A"
// would.
constexpr std::array<unsigned char, 256> makeDecodeTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    return t;
}
constexpr auto kDecode = makeDecodeTable();

} // namespace

QByteArray Base64Codifica(const QByteArray& bytes) {
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out.append(kAlphabet[(v >> 18) & 63]).append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]).append(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        const unsigned v = p[i] << 16;
        out.append(kAlphabet[(v >> 18) & 63]).append(kAlphabet[(v >> 12) & 63]).append("==");
    } else if (n - i == 2) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        out.append(kAlphabet[(v >> 18) & 63]).append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]).append('=');
    }
    return out;
}

QByteArray Base64Decodifica(const QByteArray& text) {
    qsizetype count = text.size();
    while (count > 0 && text[count - 1] == '=')
        --count;
    // Three bytes per four characters once padding is stripped, matching what the bit loop writes:
    // 6 characters hold 36 bits and give 4 bytes, and 3 characters give 2.
    QByteArray out(count * 3 / 4, Qt::Uninitialized);
    char* escrito = out.data();
    unsigned acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < count; ++i) {
        acc = (acc << 6) | kDecode[static_cast<unsigned char>(text[i])];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *escrito++ = static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}
