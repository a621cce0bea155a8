/*
 * Helpers for printer command strings: bit tests and settings on 32-bit words, fixed-width binary
 * text, little-endian integers, hexadecimal both ways and a repeating-key XOR. The two hexadecimal
 * readers trim the text and share one decoder. HexaParaBytes turns a failure into an EConvertError
 * that quotes the offending pair, while TentarHexaParaBytes only returns false.
 */
#include "posprinter/util/kvutil_bytes.h"

#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_texto.h"

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The bytes of the pairs, or the index of the first pair that is not hexadecimal.
bool decodeHex(const QString& text, QByteArray& out, qsizetype& badPair) {
    out.clear();
    out.reserve(text.size() / 2);
    // Steps two characters at a time and stops before a lone final digit, so "ABC" yields only the
    // byte AB.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            badPair = i;
            out.clear();
            return false;
        }
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

} // namespace

char CaractereDoByte(int valor) {
    return static_cast<char>(valor & 0xFF);
}

bool TestarBit(quint32 valor, int bit) {
    return bit >= 0 && bit < 32 && (valor >> bit) & 1u;
}

void LigarBit(quint32& variavel, int bit) {
    if (bit >= 0 && bit < 32)
        variavel |= 1u << bit;
}

QString InteiroParaBinario(qint64 valor, int largura) {
    QString out(std::max(largura, 0), u'0');
    // Zero or a negative value leaves every digit "0". For 5 with width 4, bits 0 and 2 set
    // positions 3 and 1, giving "0101".
    if (valor <= 0)
        return out;
    for (int bit = 0; bit < largura && bit < 63; ++bit)
        if ((valor >> bit) & 1)
            out[largura - 1 - bit] = u'1';
    return out;
}

qint64 BinarioParaInteiro(const QString& texto) {
    quint64 value = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype power = n - 1 - i;
        // Digits 64 or more places from the right are skipped, since shifting by 64 or more is
        // undefined. "101" gives 4 + 1 = 5.
        if (texto[i] == u'1' && power < 64)
            value |= quint64(1) << power;
    }
    return static_cast<qint64>(value);
}

QByteArray InteiroParaBytesLE(qint64 valor, int bytes) {
    QByteArray out;
    out.reserve(std::max(bytes, 0));
    const auto bits = static_cast<quint64>(valor);
    for (int i = 0; i < bytes; ++i) {
        // Past the eighth byte the value is sign-extended: -2 in 3 bytes gives FE FF FF, and 5 in
        // 10 bytes ends with two 00 bytes.
        const quint64 byte = i < 8 ? (bits >> (8 * i)) & 0xFF : (valor < 0 ? 0xFF : 0);
        out.append(static_cast<char>(byte));
    }
    return out;
}

QByteArray HexaParaBytes(const QString& texto) {
    const QString t = Aparar(texto);
    QByteArray out;
    qsizetype bad = 0;
    if (!decodeHex(t, out, bad))
        throw EConvertError(TextoNativo(
            QString::fromUtf8("'%1' não é um valor hexadecimal válido").arg(t.mid(bad, 2))));
    return out;
}

bool TentarHexaParaBytes(const QString& texto, QByteArray& bytes) {
    qsizetype bad = 0;
    return decodeHex(Aparar(texto), bytes, bad);
}

QString BytesParaHexa(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray CifrarXOR(const QByteArray& texto, const QByteArray& chave) {
    if (texto.isEmpty() || chave.isEmpty())
        return texto;
    QByteArray out = texto;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (out[i] != k)
            out[i] = static_cast<char>(out[i] ^ k);
    }
    return out;
}
