/*
 * Converts monochrome pictures between BMP data, raster strings, text rows of '0' and '1', and
 * bands of column bytes for column-image commands. A raster string is top row first, each row the
 * width rounded up to whole bytes, with the leftmost dot in the high bit. MontarFaixas builds
 * every band from a dot lookup, so text and raster sources give the same bands. Colour bitmaps are
 * thresholded by luminance, one-bit bitmaps go through their BMP form, and ReduzirRasterNaLargura
 * shrinks a raster to a maximum width by majority vote.
 */
#include "posprinter/models/kvimagem.h"

#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// IsBMP's monochrome test needs both the planes field at 26 and the bits-per-pixel field at 28 to
// be 1, each of them 16 bits.
constexpr qint64 kBytesTesteMonocromatico = 30; // up to the bits per pixel at offset 28

// Width rounded up to whole bytes: for example, 10 dots give (10 + 7) / 8 = 2 bytes.
int BytesPorLinha(int largura) {
    return (largura + 7) / 8;
}

// Little-endian 16-bit read; the caller must already have checked that pos + 1 is inside b.
quint16 U16(const QByteArray& b, qsizetype pos) {
    return static_cast<quint16>(static_cast<quint8>(b[pos]) |
                                (static_cast<quint8>(b[pos + 1]) << 8));
}

// The first bytes of the stream, its position kept.
QByteArray Espiar(QIODevice& stream, qint64 n) {
    const qint64 posicao = stream.pos();
    QByteArray inicio;
    // A device that cannot seek to 0 yields an empty array, which IsBMP then rejects.
    if (stream.seek(0))
        inicio = stream.read(n);
    stream.seek(posicao);
    return inicio;
}

// Like Espiar, but the whole content from offset 0 with the position put back; an unseekable
// device gives empty data, which BMPMonoToRasterStr refuses.
QByteArray LerTudo(QIODevice& stream) {
    const qint64 posicao = stream.pos();
    QByteArray tudo;
    if (stream.seek(0))
        tudo = stream.readAll();
    stream.seek(posicao);
    return tudo;
}

// Bands of n x 8 rows, each a string of columns n bytes tall, from a dot source.
using FonteDePontos = std::function<bool(int linha, int coluna)>;

// Each band covers n * 8 rows from topo, and each column gets n bytes from top to bottom, the high
// bit of each byte being the top row of its 8. Rows past the bottom stay 0. For example, altura 30
// with n 3 gives two bands, rows 0 to 23 and 24 to 47, and only rows 24 to 29 of the second are
// real. Bands are appended, so Faixas is not cleared first.
void MontarFaixas(int altura, int colunas, int n, const FonteDePontos& ponto,
                  QList<QByteArray>& faixas) {
    const int linhasPorFaixa = n * 8;
    for (int topo = 0; topo < altura; topo += linhasPorFaixa) {
        QByteArray faixa(static_cast<qsizetype>(colunas) * n, '\0');
        char* destino = faixa.data();
        for (int c = 0; c < colunas; ++c) {
            for (int j = 0; j < n; ++j) {
                quint8 byte = 0;
                for (int i = 0; i < 8; ++i) {
                    const int linha = topo + j * 8 + i;
                    if (linha < altura && ponto(linha, c))
                        byte = static_cast<quint8>(byte | (0x80 >> i));
                }
                *destino++ = static_cast<char>(byte);
            }
        }
        faixas.append(faixa);
    }
}

// Bytes a column for a band command: none given means the whole height in one band.
int BytesPorColunaEfetivos(int bytesPorColuna, int altura) {
    // For example, altura 30 with 0 gives (30 + 7) / 8 = 4 bytes, which is one band of 32 rows.
    return bytesPorColuna > 0 ? bytesPorColuna : (altura + 7) / 8;
}

} // namespace

// Data too short to hold the planes and bit-depth fields is not counted as monochrome.
bool IsBMP(const QByteArray& ABMP, bool Monocromatico) {
    if (ABMP.size() < 2 || ABMP[0] != 'B' || ABMP[1] != 'M')
        return false;
    if (!Monocromatico)
        return true;
    return ABMP.size() >= kBytesTesteMonocromatico && U16(ABMP, 26) == 1 && U16(ABMP, 28) == 1;
}

bool IsBMP(QIODevice& AStream, bool Monocromatico) {
    return IsBMP(Espiar(AStream, kBytesTesteMonocromatico), Monocromatico);
}

void BMPMonoToRasterStr(const QByteArray& ABMP, bool Inverter, int& AWidth, QByteArray& ARasterStr,
                        int& AHeight) {
    if (!IsBMP(ABMP, true))
        throw EKvImage(TextoNativo(QStringLiteral("Imagem não é BMP Monocromática")));
    const TKvLayoutBMPMonocromatico l = LerLayoutBMPMonocromatico(ABMP);
    const int b = BytesPorLinha(l.Largura);
    const int bitsDePreenchimento = b * 8 - l.Largura;
    // Mask of the unused low bits of the last byte: width 10 gives b 2, 6 fill bits and mask 0x3F.
    const quint8 preenchimento = static_cast<quint8>((1u << bitsDePreenchimento) - 1);
    // Bytes are complemented when exactly one of Inverter and the palette's inversion holds, so
    // the two together cancel.
    const bool complementar = Inverter != l.PaletaInvertida;

    ARasterStr.clear();
    ARasterStr.reserve(static_cast<qsizetype>(b) * l.Altura);
    // Stored from the bottom: the last stored row is the top of the picture.
    for (int y = l.Altura - 1; y >= 0; --y) {
        // Row y starts at the data offset plus y strides. The stored stride l.BytesPorLinha can
        // exceed b, so each row is cut to its b bytes of dots.
        const qsizetype inicio = static_cast<qsizetype>(l.InicioDados + y * l.BytesPorLinha);
        QByteArray linha = ABMP.mid(inicio, b);
        if (complementar)
            for (char& c : linha)
                c = static_cast<char>(~c);
        // Fill dots never print.
        quint8 ultimo = static_cast<quint8>(linha[b - 1]);
        // Fill bits end up 0 when Inverter is set and 1 otherwise, whatever the file held there.
        ultimo = Inverter ? static_cast<quint8>(ultimo & ~preenchimento)
                          : static_cast<quint8>(ultimo | preenchimento);
        linha[b - 1] = static_cast<char>(ultimo);
        ARasterStr += linha;
    }
    // The width reported is the padded one, so a 10-dot BMP comes back 16 wide, which matches the
    // raster's row bytes.
    AWidth = b * 8;
    AHeight = l.Altura;
}

void BMPMonoToRasterStr(QIODevice& ABMPStream, bool Inverter, int& AWidth, QByteArray& ARasterStr,
                        int& AHeight) {
    BMPMonoToRasterStr(LerTudo(ABMPStream), Inverter, AWidth, ARasterStr, AHeight);
}

// Gives one string of b * 8 characters per whole row, fill bits included; a trailing partial row
// is dropped because the row count is size / b.
void RasterStrToAscII(const QByteArray& ARasterStr, int AWidth, bool InverterCores,
                      QStringList& AStringList) {
    if (AWidth < 1)
        throw EKvImage(TextoNativo(QStringLiteral("RasterStrToAscII: AWidth é obrigatório")));
    const int b = BytesPorLinha(AWidth);
    const qsizetype linhas = ARasterStr.size() / b;
    for (qsizetype y = 0; y < linhas; ++y) {
        QString linha;
        linha.reserve(b * 8);
        for (int i = 0; i < b; ++i) {
            quint8 byte = static_cast<quint8>(ARasterStr[y * b + i]);
            if (InverterCores)
                byte = static_cast<quint8>(~byte);
            for (int bit = 7; bit >= 0; --bit)
                linha += ((byte >> bit) & 1) ? u'1' : u'0';
        }
        AStringList.append(linha);
    }
}

void AscIIToRasterStr(const QStringList& AStringList, int& AWidth, int& AHeight,
                      QByteArray& ARasterStr) {
    AHeight = static_cast<int>(AStringList.size());
    // Width comes from the first line only; an empty list gives 0 x 0 and an empty raster.
    AWidth = AStringList.isEmpty() ? 0 : static_cast<int>(AStringList.first().size());
    const int b = BytesPorLinha(AWidth);
    ARasterStr.clear();
    ARasterStr.reserve(static_cast<qsizetype>(b) * AHeight);
    // Every row is made as wide as the first: a shorter or longer line never shifts the rows
    // after it.
    for (const QString& linha : AStringList) {
        for (int i = 0; i < b; ++i) {
            quint8 byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const qsizetype x = static_cast<qsizetype>(i) * 8 + bit;
                // Positions past the first line's width or past this line's end, and any character
                // other than '1', give a 0 bit.
                if (x < AWidth && x < linha.size() && linha[x] == u'1')
                    byte = static_cast<quint8>(byte | (0x80 >> bit));
            }
            ARasterStr += static_cast<char>(byte);
        }
    }
}

// Columns are the width rounded up to whole bytes, as RasterStrToColunas makes them for the same
// picture; an empty list returns with Faixas untouched.
void AscIIToColunas(const QStringList& AStringList, int& AWidth, int& AHeight, int BytesPorColuna,
                    QList<QByteArray>& Faixas) {
    AHeight = static_cast<int>(AStringList.size());
    AWidth = AHeight == 0 ? 0 : static_cast<int>(AStringList.first().size());
    if (AHeight == 0)
        return;
    const int colunas = BytesPorLinha(AWidth) * 8;
    MontarFaixas(
        AHeight, colunas, BytesPorColunaEfetivos(BytesPorColuna, AHeight),
        [&](int linha, int coluna) {
            const QString& l = AStringList[linha];
            return coluna < l.size() && l[coluna] == u'1';
        },
        Faixas);
}

void RasterStrToColunas(const QByteArray& ARasterStr, int AWidth, QList<QByteArray>& Faixas,
                        int BytesPorColuna) {
    if (AWidth < 1)
        throw EKvImage(TextoNativo(QStringLiteral("RasterStrToAscII: AWidth é obrigatório")));
    // The same bands as through 0/1 text, read straight from the raster's bits.
    const int b = BytesPorLinha(AWidth);
    // Only whole rows count; with none, Faixas is left as it was.
    const int altura = static_cast<int>(ARasterStr.size() / b);
    if (altura == 0)
        return;
    const uchar* dados = reinterpret_cast<const uchar*>(ARasterStr.constData());
    MontarFaixas(
        altura, b * 8, BytesPorColunaEfetivos(BytesPorColuna, altura),
        [&](int linha, int coluna) {
            // Dot (linha, coluna) is bit 7 - coluna % 8 of byte coluna / 8 in row linha, the same
            // high-bit-first order that MontarFaixas writes.
            return (dados[static_cast<qsizetype>(linha) * b + coluna / 8] >> (7 - coluna % 8)) & 1;
        },
        Faixas);
}

void BitmapToRasterStr(const TKvBitmap& ABitmap, bool Inverter, int& AWidth, quint8 LimiarCor,
                       QByteArray& ARasterStr, int& AHeight) {
    // One-bit bitmaps go through a mono BMP with Inverter forced true, so this function's Inverter
    // and LimiarCor apply only to deeper bitmaps.
    if (ABitmap.BitsPorPixel == 1) {
        BMPMonoToRasterStr(GravarBitmapMonocromatico(ABitmap), true, AWidth, ARasterStr, AHeight);
        return;
    }
    AWidth = ABitmap.Largura;
    AHeight = ABitmap.Altura;
    const int b = BytesPorLinha(AWidth);
    // Zeroed first, so only set bits need writing and the fill bits of each row stay 0.
    ARasterStr = QByteArray(static_cast<qsizetype>(b) * AHeight, '\0');
    char* destino = ARasterStr.data();
    for (int y = 0; y < AHeight; ++y, destino += b) {
        for (int x = 0; x < AWidth; ++x) {
            // For example, with LimiarCor 128 a luminance of 200 sets the bit unless Inverter is
            // set; a luminance of exactly 128 sets it only when Inverter is set.
            const bool claro = LuminanciaCor(ABitmap.Pixel(x, y)) > LimiarCor;
            if (claro != Inverter)
                destino[x / 8] = static_cast<char>(destino[x / 8] | (0x80 >> (x % 8)));
        }
    }
}

// Scales both sides by LarguraMaxima / width. Nothing changes when the raster is already narrow
// enough, when the maximum or the height is below 1, or when the raster size does not match width
// and height.
void ReduzirRasterNaLargura(QByteArray& ARasterStr, int& AWidth, int& AHeight, int LarguraMaxima) {
    if (AWidth <= LarguraMaxima || LarguraMaxima < 1 || AHeight < 1 ||
        ARasterStr.size() != static_cast<qsizetype>(BytesPorLinha(AWidth)) * AHeight)
        return;
    const int largura = AWidth;
    const int altura = AHeight;
    // For example, 400 x 100 reduced to 300 gives lround(100 * 300 / 400) = 75 rows, and never
    // fewer than 1.
    const int novaAltura = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(altura) * LarguraMaxima / largura)));
    const int origem = BytesPorLinha(largura);
    const int destino = BytesPorLinha(LarguraMaxima);
    const auto ponto = [&](int x, int y) {
        const auto byte =
            static_cast<quint8>(ARasterStr[static_cast<qsizetype>(y) * origem + x / 8]);
        return (byte >> (7 - x % 8)) & 1;
    };
    // The part of the picture under a new dot: [inicio, fim) of n old dots for m new ones.
    const auto faixa = [](int i, int n, int m) {
        // Old dots under new dot i: for n 400 and m 300, i 1 covers [1, 2) and i 2 covers [2, 4).
        const int inicio = static_cast<int>(static_cast<qint64>(i) * n / m);
        const int fim = static_cast<int>(static_cast<qint64>(i + 1) * n / m);
        return std::pair{inicio, std::max(fim, inicio + 1)};
    };
    QByteArray reduzido(static_cast<qsizetype>(destino) * novaAltura, '\0');
    for (int y = 0; y < novaAltura; ++y) {
        const auto [y0, y1] = faixa(y, altura, novaAltura);
        for (int x = 0; x < LarguraMaxima; ++x) {
            const auto [x0, x1] = faixa(x, largura, LarguraMaxima);
            // For example, a 2 x 2 area with 2 dots set prints, because 4 >= 4.
            int pontos = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    pontos += ponto(xx, yy);
            // A new dot prints where at least half of the picture under it does.
            if (2 * pontos >= (x1 - x0) * (y1 - y0)) {
                char& b = reduzido[static_cast<qsizetype>(y) * destino + x / 8];
                b = static_cast<char>(static_cast<quint8>(b) | (0x80 >> (x % 8)));
            }
        }
    }
    // The raster, width and height change together only once the whole reduction is done.
    ARasterStr = reduzido;
    AWidth = LarguraMaxima;
    AHeight = novaAltura;
}
