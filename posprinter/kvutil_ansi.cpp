#include "posprinter/kvutil_ansi.h"

#include <array>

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

QString AnsiParaTexto(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = AnsiParaCaractere(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray TextoParaAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out.append(encodeChar(codePointAt(text, i)));
    return out;
}

bool CabeEmAnsi(const QString& text) {
    for (const QChar c : text)
        if (exactByte(c.unicode()) == kNotOnPage)
            return false;
    return true;
}
