#include "posprinter/util/kvutil_ansi.h"

#include <array>
#include <cstring>

namespace {

// 0x80..0x9F differ from Latin-1; the five undefined bytes map to the C1 control of the
// same value, as Windows' conversion does, so they survive a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int kNotOnPage = -1;

// The byte of a character, or kNotOnPage.
int exactByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<int>(0x80 + i);
    return kNotOnPage;
}

char encodeChar(char32_t c) {
    int byte = exactByte(c);
    for (char32_t fit = c; byte == kNotOnPage && (fit = CaractereAproximado(fit)) != 0;)
        byte = exactByte(fit);
    return byte == kNotOnPage ? '?' : static_cast<char>(byte);
}

// The code point at i, advancing i past a surrogate pair's first half.
char32_t codePointAt(const QString& text, qsizetype& i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(c, text[i]);
    }
    return c.unicode();
}

} // namespace

char32_t CaractereAproximado(char32_t c) {
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return 0;
    const QString parts = QChar::decomposition(c);
    qsizetype i = 0;
    const char32_t base = codePointAt(parts, i);
    return QChar::isLetterOrNumber(base) ? base : 0;
}

QChar AnsiParaCaractere(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

// The conversions run over whole documents: they write into a buffer sized once and take
// sixteen bytes or characters at a time while each is its own character (ASCII, and the
// Latin-1 letters the page shares with Unicode), as vectors the compiler maps to the
// processor's own.

namespace {

using Bytes16 = quint8 __attribute__((vector_size(16)));
using Chars8 = quint16 __attribute__((vector_size(16)));
using Bytes8 = quint8 __attribute__((vector_size(8)));
using Chars16 = quint16 __attribute__((vector_size(32)));
constexpr qsizetype kBloco = 16;

template <typename V> V Ler(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether any lane of a 16-byte comparison holds.
template <typename M> bool Algum(const M& m) {
    static_assert(sizeof m == 16);
    quint64 w[2];
    std::memcpy(w, &m, sizeof w);
    return (w[0] | w[1]) != 0;
}

// Whether every byte reads as its own character: none is in 0x80..0x9F, where the page
// differs from Latin-1.
bool SaoCaracteres(Bytes16 b) {
    return !Algum((b & 0xE0) == 0x80);
}

// Whether each of sixteen characters is its own byte: up to U+00FF and outside
// U+0080..U+009F.
bool SaoBytes(Chars8 a, Chars8 b) {
    const Chars8 foraDoLatin1 = (a | b) & 0xFF00;
    const auto faixaC1 = ((a & 0xFFE0) == 0x80) | ((b & 0xFFE0) == 0x80);
    return !Algum(foraDoLatin1 | reinterpret_cast<const Chars8&>(faixaC1));
}

} // namespace

QString AnsiParaTexto(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    const char* s = bytes.constData();
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    const auto umAUm = [&](qsizetype de, qsizetype ate) {
        for (qsizetype k = de; k < ate; ++k)
            d[k] = AnsiParaCaractere(static_cast<unsigned char>(s[k])).unicode();
    };
    qsizetype i = 0;
    for (; i + kBloco <= n; i += kBloco) {
        const Bytes16 b = Ler<Bytes16>(s + i);
        if (!SaoCaracteres(b)) {
            umAUm(i, i + kBloco);
            continue;
        }
        const Chars16 c = __builtin_convertvector(b, Chars16);
        std::memcpy(d + i, &c, sizeof c);
    }
    umAUm(i, n);
    return out;
}

QByteArray TextoParaAnsi(const QString& text) {
    const qsizetype n = text.size();
    // A surrogate pair gives one byte, so the bytes never outnumber the characters.
    QByteArray out(n, Qt::Uninitialized);
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    char* d = out.data();
    qsizetype i = 0;
    while (i < n) {
        if (i + kBloco <= n) {
            const Chars8 a = Ler<Chars8>(s + i);
            const Chars8 b = Ler<Chars8>(s + i + 8);
            if (SaoBytes(a, b)) {
                const Bytes8 ba = __builtin_convertvector(a, Bytes8);
                const Bytes8 bb = __builtin_convertvector(b, Bytes8);
                std::memcpy(d, &ba, sizeof ba);
                std::memcpy(d + 8, &bb, sizeof bb);
                d += kBloco;
                i += kBloco;
                continue;
            }
        }
        // A surrogate pair may cross the block's end: the next block starts after it.
        for (const qsizetype fim = qMin(i + kBloco, n); i < fim; ++i)
            *d++ = encodeChar(codePointAt(text, i));
    }
    out.truncate(d - out.constData());
    return out;
}

bool CabeEmAnsi(const QString& text) {
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const auto umAUm = [s](qsizetype de, qsizetype ate) {
        for (qsizetype k = de; k < ate; ++k)
            if (exactByte(s[k]) == kNotOnPage)
                return false;
        return true;
    };
    qsizetype i = 0;
    for (; i + kBloco <= n; i += kBloco)
        if (!SaoBytes(Ler<Chars8>(s + i), Ler<Chars8>(s + i + 8)) && !umAUm(i, i + kBloco))
            return false;
    return umAUm(i, n);
}
