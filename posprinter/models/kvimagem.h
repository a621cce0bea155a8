#pragma once
// The image conversions of the printers. A raster string holds the rows of an image from top
// to bottom, ceil(width / 8) bytes a row, the most significant bit the leftmost dot, a set
// bit a printed dot; it travels with its width in dots and its height in rows. 0/1 text
// ("ASCII art") holds one line per row, "1" for a dot and "0" for none. Column bands cut an
// image into horizontal bands of n x 8 rows, each band a string of vertical columns from the
// left, n bytes a column from the top, the most significant bit at the top.
#include "posprinter/models/kvbmp.h"
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

class EKvImage : public Exception {
public:
    using Exception::Exception;
};

// The stream starts with "BM"; with Monocromatico its planes and bits per pixel are both 1.
// The stream's position is kept.
bool IsBMP(QIODevice& AStream, bool Monocromatico);
bool IsBMP(const QByteArray& ABMP, bool Monocromatico);

// A 1-bit bottom-up BMP as a raster: the output width is the BMP's rounded up to whole bytes,
// its fill dots never printed. With Inverter a bit is set for the darker colour of the BMP's
// table (the raster prints what the picture shows); without, for the lighter one.
void BMPMonoToRasterStr(QIODevice& ABMPStream, bool Inverter, int& AWidth, QByteArray& ARasterStr,
                        int& AHeight);
void BMPMonoToRasterStr(const QByteArray& ABMP, bool Inverter, int& AWidth, QByteArray& ARasterStr,
                        int& AHeight);

// The raster as 0/1 text, one line of ceil(width / 8) x 8 characters per row; an incomplete
// last row is dropped. Appends to the list.
void RasterStrToAscII(const QByteArray& ARasterStr, int AWidth, bool InverterCores,
                      QStringList& AStringList);
// 0/1 text as a raster: the width is the first line's length, the height the line count;
// every line is padded with "0" or cut to the width rounded up to whole bytes.
void AscIIToRasterStr(const QStringList& AStringList, int& AWidth, int& AHeight,
                      QByteArray& ARasterStr);

// The raster cut into column bands of BytesPorColuna bytes a column (0, or more than the
// image needs: one band for the whole height). Appends to the list.
void RasterStrToColunas(const QByteArray& ARasterStr, int AWidth, QList<QByteArray>& Faixas,
                        int BytesPorColuna);
void AscIIToColunas(const QStringList& AStringList, int& AWidth, int& AHeight, int BytesPorColuna,
                    QList<QByteArray>& Faixas);

// A bitmap as a raster: a monochrome bitmap goes through BMPMonoToRasterStr; any other sets a
// bit for a pixel whose luminance is above the threshold (below or at it, with Inverter).
void BitmapToRasterStr(const TKvBitmap& ABitmap, bool Inverter, int& AWidth, quint8 LimiarCor,
                       QByteArray& ARasterStr, int& AHeight);

// A raster wider than the paper reduced to the width, its proportions kept: each new dot
// prints where at least half of the picture under it does. A raster that fits, or whose size
// does not match its width and height, is left as it is.
void ReduzirRasterNaLargura(QByteArray& ARasterStr, int& AWidth, int& AHeight, int LarguraMaxima);
