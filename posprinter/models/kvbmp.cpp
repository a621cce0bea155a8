/*
 * Parses BMP bytes into a TKvBitmap of 0xRRGGBB pixels, finds where the rows of a 1-bit file lie
 * without decoding them, and writes a two-colour bitmap back as a 1-bit BMP. Every read goes
 * through Bytes, which throws EKvImage for any position or length outside the buffer. LerCabecalho
 * validates the headers first, and LerPaleta and LerPixel then work from the checked Cabecalho.
 * LerBitmap checks the whole pixel area before its row loop and flips bottom-up files, so Pixels
 * is always top to bottom.
 */
#include "posprinter/models/kvbmp.h"

#include "posprinter/models/kvimagem.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace {

// The info header starts right after these 14 bytes, so its own offsets 4, 8 and 14 become the
// file offsets 18, 22 and 28 read below.
constexpr qint64 kCabecalhoArquivo = 14;
constexpr qint64 kCabecalhoCore = 12;    // the old OS/2 header: 16-bit sizes, 3-byte colours
constexpr qint64 kCabecalhoInfo = 40;    // BITMAPINFOHEADER and its longer successors
constexpr qint64 kMaiorDimensao = 65535; // the printers' commands carry sizes in 2 bytes

// Compression codes as stored at file offset 30; 3 and 6 both mean the pixels are decoded through
// three channel masks.
constexpr quint32 kSemCompressao = 0;
constexpr quint32 kCamposDeBits = 3;
constexpr quint32 kCamposDeBitsAlfa = 6;

// Every failure of this reader ends here as EKvImage, with the message passed through TextoNativo.
[[noreturn]] void Falhar(const QString& mensagem) {
    throw EKvImage(TextoNativo(mensagem));
}

[[noreturn]] void FalharTruncado() {
    Falhar(QStringLiteral("Bitmap truncado: o arquivo termina antes dos dados que declara"));
}

// Little-endian reads that never pass the end of the bytes.
class Bytes {
public:
    explicit Bytes(const QByteArray& b) : b_(b) {}
    qint64 Tamanho() const { return b_.size(); }
    // Written as pos > size - n rather than pos + n > size, so a huge n cannot overflow the sum.
    // Example: size 100, pos 98, n 4 gives 98 > 96 and throws.
    void Exigir(qint64 pos, qint64 n) const {
        if (pos < 0 || n < 0 || pos > Tamanho() - n)
            FalharTruncado();
    }
    quint8 U8(qint64 pos) const {
        Exigir(pos, 1);
        return static_cast<quint8>(b_[static_cast<qsizetype>(pos)]);
    }
    // Little-endian: the byte at pos is the low one. Each U8 checks its own byte, so a 4-byte read
    // at size - 2 still throws.
    quint16 U16(qint64 pos) const { return static_cast<quint16>(U8(pos) | (U8(pos + 1) << 8)); }
    quint32 U32(qint64 pos) const {
        return static_cast<quint32>(U16(pos)) | (static_cast<quint32>(U16(pos + 2)) << 16);
    }
    // Reinterprets the bits, so a stored 0xFFFFFFF6 gives -10, the signed height of a top-down
    // file.
    qint32 I32(qint64 pos) const { return static_cast<qint32>(U32(pos)); }
    const uchar* Dados(qint64 pos, qint64 n) const {
        Exigir(pos, n);
        return reinterpret_cast<const uchar*>(b_.constData()) + pos;
    }

private:
    // Only a reference: a Bytes must not outlive its QByteArray, and each one here lives in the
    // same function as its argument.
    const QByteArray& b_;
};

// One colour channel under a bit mask, scaled to 0..255.
struct Canal {
    quint32 mascara = 0;
    int deslocamento = 0;
    quint32 maximo = 0;

    // deslocamento counts the mask's trailing zero bits and maximo is the mask shifted down.
    // Example: 0x03E0 gives deslocamento 5 and maximo 0x1F. A zero mask leaves both at 0.
    explicit Canal(quint32 m = 0) : mascara(m) {
        if (m == 0)
            return;
        while (((m >> deslocamento) & 1u) == 0)
            ++deslocamento;
        maximo = m >> deslocamento;
    }
    quint32 Valor(quint32 pixel) const {
        if (maximo == 0)
            return 0;
        const quint64 v = (pixel & mascara) >> deslocamento;
        // Rounds to nearest, and quint64 keeps v * 255 from overflowing for wide masks. Example:
        // value 16 under maximo 31 gives (4080 + 15) / 31 = 132.
        return static_cast<quint32>((v * 255 + maximo / 2) / maximo);
    }
};

struct Cabecalho {
    qint64 tamanho = 0; // of the info header
    qint64 largura = 0;
    qint64 altura = 0; // negative: rows stored from the top
    int bits = 0;
    quint32 compressao = kSemCompressao;
    qint64 coresUsadas = 0;
    qint64 inicioDados = 0;
    std::array<Canal, 3> canais; // red, green, blue
};

// Called only for 16 and 32 bits. Without compression it uses the fixed 5-5-5 or 8-8-8 masks. With
// bit fields it reads three masks at offset 54, which is both the end of a 40-byte header and the
// mask fields of a longer one.
void LerMascaras(const Bytes& b, Cabecalho& c) {
    if (c.compressao == kSemCompressao) {
        if (c.bits == 16)
            c.canais = {Canal(0x7C00), Canal(0x03E0), Canal(0x001F)};
        else
            c.canais = {Canal(0xFF0000), Canal(0x00FF00), Canal(0x0000FF)};
        return;
    }
    // The masks sit in the longer headers, or right after the 40-byte one.
    const qint64 pos = kCabecalhoArquivo + kCabecalhoInfo;
    c.canais = {Canal(b.U32(pos)), Canal(b.U32(pos + 4)), Canal(b.U32(pos + 8))};
}

Cabecalho LerCabecalho(const Bytes& b) {
    // 26 bytes cover the file header and the smallest info header; fields of longer headers are
    // bounds-checked one by one by Bytes.
    if (b.Tamanho() < kCabecalhoArquivo + kCabecalhoCore || b.U8(0) != 'B' || b.U8(1) != 'M')
        Falhar(QStringLiteral("Imagem não é um Bitmap (BMP)"));
    Cabecalho c;
    // Offset 10 is where the pixels begin; it is checked against the headers and the file size at
    // the end.
    c.inicioDados = b.U32(10);
    c.tamanho = b.U32(kCabecalhoArquivo);
    int planos = 0;
    if (c.tamanho == kCabecalhoCore) {
        c.largura = b.U16(18);
        // The old header stores 16-bit sizes; the height is read as signed, so 0xFFF6 gives -10.
        c.altura = static_cast<qint16>(b.U16(20));
        planos = b.U16(22);
        c.bits = b.U16(24);
    } else if (c.tamanho >= kCabecalhoInfo) {
        c.largura = b.I32(18);
        c.altura = b.I32(22);
        planos = b.U16(26);
        c.bits = b.U16(28);
        c.compressao = b.U32(30);
        c.coresUsadas = b.U32(46);
    } else {
        Falhar(QStringLiteral("Cabeçalho de Bitmap de %1 bytes não suportado").arg(c.tamanho));
    }
    if (c.largura < 1 || c.largura > kMaiorDimensao)
        Falhar(QStringLiteral("Largura do Bitmap [%1] inválida").arg(c.largura));
    if (c.altura == 0 || c.altura < -kMaiorDimensao || c.altura > kMaiorDimensao)
        Falhar(QStringLiteral("Altura do Bitmap [%1] inválida").arg(c.altura));
    if (planos != 1)
        Falhar(QStringLiteral("Bitmap com %1 planos não suportado").arg(planos));
    static constexpr int kBitsAceitos[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(kBitsAceitos), std::end(kBitsAceitos), c.bits) ==
        std::end(kBitsAceitos))
        Falhar(QStringLiteral("Bitmap de %1 bits por pixel não suportado").arg(c.bits));
    // Bit fields are accepted only with 16 or 32 bits; compression 3 with 24 bits fails on the
    // next check.
    const bool camposDeBits =
        (c.compressao == kCamposDeBits || c.compressao == kCamposDeBitsAlfa) &&
        (c.bits == 16 || c.bits == 32);
    if (c.compressao != kSemCompressao && !camposDeBits)
        Falhar(QStringLiteral("Bitmap com compressão %1 não suportado").arg(c.compressao));
    if (c.bits >= 16)
        LerMascaras(b, c);
    // The pixels must start after both headers and no later than the end of the file. The row data
    // itself is checked later by the callers.
    if (c.inicioDados < kCabecalhoArquivo + c.tamanho || c.inicioDados > b.Tamanho())
        FalharTruncado();
    return c;
}

std::vector<quint32> LerPaleta(const Bytes& b, const Cabecalho& c) {
    if (c.bits > 8)
        return {};
    const qint64 maximo = qint64(1) << c.bits;
    // Uses coresUsadas only when it is 1..2^bits-1; otherwise the full table. Example: 8 bits with
    // coresUsadas 0 gives 256 entries.
    const qint64 n = (c.coresUsadas > 0 && c.coresUsadas < maximo) ? c.coresUsadas : maximo;
    const qint64 tamanhoCor = c.tamanho == kCabecalhoCore ? 3 : 4;
    const qint64 inicio = kCabecalhoArquivo + c.tamanho;
    // Some writers leave the table shorter than the bits allow: take what lies before the
    // pixels, and the rest reads as black.
    const qint64 cabem = std::max<qint64>(0, (c.inicioDados - inicio) / tamanhoCor);
    std::vector<quint32> paleta;
    for (qint64 i = 0; i < std::min(n, cabem); ++i) {
        const uchar* cor = b.Dados(inicio + i * tamanhoCor, 3);
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
        paleta.push_back((quint32(cor[2]) << 16) | (quint32(cor[1]) << 8) | cor[0]);
    }
    return paleta;
}

quint32 CorDaPaleta(const std::vector<quint32>& paleta, quint32 indice) {
    // An index beyond the table reads as black.
    return indice < paleta.size() ? paleta[indice] : 0;
}

// Precondition: linha spans the stored row and x is below the width, so every index stays inside
// bytes already checked by Dados. Packed pixels are most significant bit first. Example: 1-bit x =
// 10 reads byte 1, shifted right by 5.
quint32 LerPixel(const uchar* linha, qint64 x, const Cabecalho& c,
                 const std::vector<quint32>& paleta) {
    switch (c.bits) {
    case 1:
        return CorDaPaleta(paleta, (linha[x / 8] >> (7 - x % 8)) & 1u);
    case 4:
        return CorDaPaleta(paleta, (linha[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0Fu);
    case 8:
        return CorDaPaleta(paleta, linha[x]);
    case 24:
        return (quint32(linha[3 * x + 2]) << 16) | (quint32(linha[3 * x + 1]) << 8) | linha[3 * x];
    default: {
        // 16 and 32 bits: n little-endian bytes form v, and each channel mask extracts and scales
        // its part.
        const qint64 n = c.bits / 8;
        quint32 v = 0;
        for (qint64 i = n - 1; i >= 0; --i)
            v = (v << 8) | linha[n * x + i];
        return (c.canais[0].Valor(v) << 16) | (c.canais[1].Valor(v) << 8) | c.canais[2].Valor(v);
    }
    }
}

qint64 BytesPorLinhaArmazenada(qint64 largura, int bits) {
    // Rows are padded to 4 bytes. Example: width 10 gives (10 + 31) / 32 * 4 = 4 bytes at 1 bit
    // and (240 + 31) / 32 * 4 = 32 bytes at 24 bits.
    return (largura * bits + 31) / 32 * 4;
}

} // namespace

int LuminanciaCor(quint32 rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    // Integer weights out of 100; white gives 100 * 255 / 100 = 255.
    return (30 * r + 59 * g + 11 * b) / 100;
}

TKvBitmap LerBitmap(const QByteArray& arquivoBMP) {
    const Bytes b(arquivoBMP);
    const Cabecalho c = LerCabecalho(b);
    const qint64 altura = c.altura < 0 ? -c.altura : c.altura;
    const qint64 passo = BytesPorLinhaArmazenada(c.largura, c.bits);
    // Checks every stored row at once before any pixel is read; at most 65535 rows of 262140
    // bytes, so the product fits qint64.
    b.Exigir(c.inicioDados, passo * altura);

    TKvBitmap bmp;
    bmp.Largura = static_cast<int>(c.largura);
    bmp.Altura = static_cast<int>(altura);
    bmp.BitsPorPixel = c.bits;
    bmp.Paleta = LerPaleta(b, c);
    bmp.Pixels.resize(static_cast<std::size_t>(c.largura * altura));
    for (qint64 y = 0; y < altura; ++y) {
        // In a bottom-up file, output row 0 comes from the last stored row.
        const qint64 armazenada = c.altura < 0 ? y : altura - 1 - y;
        const uchar* linha = b.Dados(c.inicioDados + armazenada * passo, passo);
        for (qint64 x = 0; x < c.largura; ++x)
            bmp.Pixels[static_cast<std::size_t>(y * c.largura + x)] =
                LerPixel(linha, x, c, bmp.Paleta);
    }
    return bmp;
}

TKvLayoutBMPMonocromatico LerLayoutBMPMonocromatico(const QByteArray& arquivoBMP) {
    const Bytes b(arquivoBMP);
    const Cabecalho c = LerCabecalho(b);
    // Rejects the old 12-byte header as well as depths other than 1 bit.
    if (c.tamanho < kCabecalhoInfo || c.bits != 1)
        Falhar(QStringLiteral("Imagem não é BMP Monocromática"));
    // Only bottom-up files pass, so the rows are stored from the last one upward.
    if (c.altura < 1)
        Falhar(QStringLiteral("Altura do Bitmap [%1] inválida").arg(c.altura));
    TKvLayoutBMPMonocromatico l;
    l.Largura = static_cast<int>(c.largura);
    l.Altura = static_cast<int>(c.altura);
    l.InicioDados = c.inicioDados;
    l.BytesPorLinha = BytesPorLinhaArmazenada(c.largura, 1);
    b.Exigir(c.inicioDados, l.BytesPorLinha * c.altura);
    const std::vector<quint32> paleta = LerPaleta(b, c);
    // Set only when the table has both colours and colour 0 is the brighter; a shorter table
    // leaves it false.
    l.PaletaInvertida = paleta.size() >= 2 && LuminanciaCor(paleta[0]) > LuminanciaCor(paleta[1]);
    return l;
}

TKvBitmap LerBitmapArquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        Falhar(QStringLiteral("Não foi possível ler o arquivo: %1").arg(arquivo));
    return LerBitmap(f.readAll());
}

QByteArray GravarBitmapMonocromatico(const TKvBitmap& bitmap) {
    // When the table lacks a colour, colour 0 defaults to black and colour 1 to white.
    const quint32 cor0 = bitmap.Paleta.size() > 0 ? bitmap.Paleta[0] : 0x000000;
    const quint32 cor1 = bitmap.Paleta.size() > 1 ? bitmap.Paleta[1] : 0xFFFFFF;
    const qint64 passo = BytesPorLinhaArmazenada(bitmap.Largura, 1);
    // 14-byte file header, 40-byte info header and two 4-byte table entries: the pixels start at
    // 62.
    const qint64 inicioDados = kCabecalhoArquivo + kCabecalhoInfo + 8;
    const qint64 tamanhoDados = passo * bitmap.Altura;

    QByteArray r = "BM";
    // The file size, then a zero reserved field and the pixel offset.
    r += InteiroParaBytesLE(inicioDados + tamanhoDados, 4);
    r += InteiroParaBytesLE(0, 4);
    r += InteiroParaBytesLE(inicioDados, 4);
    r += InteiroParaBytesLE(kCabecalhoInfo, 4);
    r += InteiroParaBytesLE(bitmap.Largura, 4);
    r += InteiroParaBytesLE(bitmap.Altura, 4);
    r += InteiroParaBytesLE(1, 2); // planes
    r += InteiroParaBytesLE(1, 2); // bits per pixel
    r += InteiroParaBytesLE(kSemCompressao, 4);
    r += InteiroParaBytesLE(tamanhoDados, 4);
    r += InteiroParaBytesLE(3780, 4); // 96 dots per inch, in dots per metre
    r += InteiroParaBytesLE(3780, 4);
    r += InteiroParaBytesLE(2, 4); // colours used
    r += InteiroParaBytesLE(0, 4);
    // Each 0x00RRGGBB colour written as 4 little-endian bytes gives blue, green, red, 0: the
    // table's own order.
    r += InteiroParaBytesLE(cor0, 4);
    r += InteiroParaBytesLE(cor1, 4);
    // Rows are written last to first, matching the positive height of a bottom-up file.
    for (int y = bitmap.Altura - 1; y >= 0; --y) {
        QByteArray linha(static_cast<qsizetype>(passo), '\0');
        for (int x = 0; x < bitmap.Largura; ++x)
            if (bitmap.Pixel(x, y) == cor1 && cor1 != cor0)
                linha[x / 8] = static_cast<char>(linha[x / 8] | (0x80 >> (x % 8)));
        r += linha;
    }
    return r;
}
