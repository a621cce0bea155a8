#pragma once
// Routines of the utility library for pictures: the program's own pictures, and for the error
// report's picture the screen capture, JPEG encoding and recompression, and fitting a JPEG
// into a fixed box.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

// A picture compiled into the program (":/pictures/..."), read by the handler its suffix
// names; a null picture when it is missing. Qt would otherwise load every image plugin and ask
// each about the bytes first, which the start-up cannot afford before the login.
QImage ImagemRecurso(const QString& recurso);
QPixmap PixmapRecurso(const QString& recurso);
QIcon IconeRecurso(const QString& recurso);

// A picture of the whole primary screen, at its size. Raises Exception when the screen
// cannot be captured.
QImage CapturaTela();

// The picture as JPEG bytes at this quality (1 to 100).
QByteArray BitmapParaJPEG(const QImage& bitmap, int qualidade);

// Loads the JPEG `origem` and saves it again as `destino` at the absolute value of
// `qualidade` (0 becomes 1, more than 100 becomes 100). Raises Exception on failure.
void RecomprimeJPEG(int qualidade, const QString& origem, const QString& destino);

// Where a picture of this size goes inside a largura x altura box: scaled down to fit by its
// long side when that side reaches the box (rounded halves to even), unscaled otherwise, and
// centred (offsets truncated).
QRect CalculaMiniatura(const QSize& imagem, int largura, int altura);

// Fits the JPEG into a largura x altura picture (see CalculaMiniatura) on a white background,
// saved as "thumb.JPG" and recompressed at quality 60 as "TEMP_REDIM.JPG", both in the
// current folder.
void MiniaturaJPEG(const QString& arquivo, int largura, int altura);
