#pragma once
// Bitmap files (BMP) read into pixels, and monochrome bitmaps written back as BMP bytes.
// The reader trusts nothing in a file: every offset and size in its headers is checked
// against the bytes there are before anything is read, so a truncated or lying file gives
// EKvImage with a clear message and never a read past its end.
#include <QByteArray>
#include <QString>

#include <vector>

// A bitmap in memory: colours as 0xRRGGBB, rows from top to bottom.
struct TKvBitmap {
    int Largura = 0;
    int Altura = 0;
    // As the file stores them; 1 is a monochrome bitmap.
    int BitsPorPixel = 0;
    // The colour table of a bitmap of 8 bits a pixel or fewer.
    std::vector<quint32> Paleta;
    std::vector<quint32> Pixels;

    quint32 Pixel(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Largura) +
                      static_cast<std::size_t>(x)];
    }
};

// Reads a bitmap file's bytes: 1, 4, 8, 16, 24 and 32 bits a pixel, uncompressed or with
// bit fields, bottom-up or top-down. EKvImage for anything else or anything inconsistent.
TKvBitmap LerBitmap(const QByteArray& arquivoBMP);
// The same from a file; EKvImage when it cannot be read.
TKvBitmap LerBitmapArquivo(const QString& arquivo);

// Where the rows of a 1-bit bottom-up BMP lie in its bytes, checked against them.
struct TKvLayoutBMPMonocromatico {
    int Largura = 0;
    int Altura = 0;
    qint64 InicioDados = 0;
    qint64 BytesPorLinha = 0;     // a stored row, padded to 4 bytes
    bool PaletaInvertida = false; // colour 0 of the table is the lighter one
};
// EKvImage also for a bitmap stored from the top (a height below 1) or not of 1 bit a pixel.
TKvLayoutBMPMonocromatico LerLayoutBMPMonocromatico(const QByteArray& arquivoBMP);

// A 1-bit bottom-up BMP of a monochrome bitmap, with its own two colours as the colour table
// (index 0 for the first colour of its table).
QByteArray GravarBitmapMonocromatico(const TKvBitmap& bitmap);

// The luminance of a colour as the printer conversions use it: trunc(0.3 R + 0.59 G + 0.11 B),
// computed exactly.
int LuminanciaCor(quint32 rgb);
