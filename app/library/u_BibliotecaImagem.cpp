/*
 * Reads, encodes and fits pictures. Compiled-in pictures are decoded by the handler their suffix
 * names and cached as pixmaps, and the screen capture is turned into RGB32. JPEGs go to files or
 * to bytes at a chosen quality. MiniaturaJPEG chains the rest: it decodes a JPEG, draws it on a
 * white box at the rectangle CalculaMiniatura gives, writes the box to a fixed file, then
 * recompresses that file into a second fixed file. Read and write failures raise Exception with
 * the reader's or writer's error text, except in ImagemRecurso and PixmapRecurso, which give null
 * pictures.
 */
#include "app/library/u_BibliotecaImagem.h"

#include "posprinter/util/kvexception.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace {

const QString kMiniatura = QStringLiteral("thumb.JPG");
const QString kRedimensionada = QStringLiteral("TEMP_REDIM.JPG");

// Throws rather than returning a null image, so no caller draws or re-encodes an empty picture.
QImage carregaJPEG(const QString& arquivo) {
    QImageReader leitor(arquivo, "jpg");
    QImage imagem = leitor.read();
    if (imagem.isNull()) {
        throw Exception(QStringLiteral("Não foi possível ler a imagem %1: %2")
                            .arg(arquivo, leitor.errorString()));
    }
    return imagem;
}

void gravaJPEG(const QImage& imagem, int qualidade, const QString& arquivo) {
    QImageWriter escritor(arquivo, "jpg");
    escritor.setQuality(qualidade);
    if (!escritor.write(imagem)) {
        throw Exception(QStringLiteral("Não foi possível gravar a imagem %1: %2")
                            .arg(arquivo, escritor.errorString()));
    }
}

// Halves go to the even neighbour, as the program has always rounded.
int arredonda(double valor) {
    return int(std::nearbyint(valor));
}

} // namespace

QImage ImagemRecurso(const QString& recurso) {
    QImageReader leitor(recurso, QFileInfo(recurso).suffix().toLatin1());
    // With detection off, a missing resource or one with a wrong suffix gives a null image, not a
    // second try by content.
    leitor.setAutoDetectImageFormat(false);
    return leitor.read();
}

QPixmap PixmapRecurso(const QString& recurso) {
    // The program's pictures never change: each is decoded once (the logo of the splash is the
    // login's too).
    QPixmap figura;
    // Keyed by the resource path; a pixmap the cache has evicted is decoded again on the next
    // call.
    if (!QPixmapCache::find(recurso, &figura)) {
        figura = QPixmap::fromImage(ImagemRecurso(recurso));
        QPixmapCache::insert(recurso, figura);
    }
    return figura;
}

QIcon IconeRecurso(const QString& recurso) {
    return QIcon(PixmapRecurso(recurso));
}

QImage CapturaTela() {
    QScreen* tela = QGuiApplication::primaryScreen();
    // Null when there is no primary screen; window 0 grabs the whole screen.
    const QImage imagem = tela ? tela->grabWindow(0).toImage() : QImage();
    if (imagem.isNull())
        throw Exception(QStringLiteral("Não foi possível capturar a tela"));
    return imagem.convertToFormat(QImage::Format_RGB32);
}

QByteArray BitmapParaJPEG(const QImage& bitmap, int qualidade) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "jpg");
    escritor.setQuality(qualidade);
    if (!escritor.write(bitmap))
        throw Exception(QStringLiteral("Não foi possível converter a imagem em JPEG: %1")
                            .arg(escritor.errorString()));
    return bytes;
}

void RecomprimeJPEG(int qualidade, const QString& origem, const QString& destino) {
    // -70 becomes 70, 0 becomes 1, 150 becomes 100.
    const int q = qBound(1, std::abs(qualidade), 100);
    gravaJPEG(carregaJPEG(origem), q, destino);
}

QRect CalculaMiniatura(const QSize& imagem, int largura, int altura) {
    const int w = imagem.width();
    const int h = imagem.height();
    double fator = 0;
    // 800x600 in a 100x80 box: h < w and w >= 100, so fator = 80/800 = 0.1 and the size is 80x60.
    // 50x40 in the same box matches neither branch and stays unscaled.
    if (h >= w && h >= altura)
        fator = double(largura) / h;
    else if (h <= w && w >= largura)
        fator = double(altura) / w;
    // arredonda sends halves to even: 2.5 gives 2, 3.5 gives 4.
    const QSize tamanho = fator > 0 ? QSize(arredonda(w * fator), arredonda(h * fator)) : imagem;
    // 80x60 in 100x80 sits at (10,10); 81 wide would give (100-81)/2 = 9.
    return QRect(QPoint((largura - tamanho.width()) / 2, (altura - tamanho.height()) / 2), tamanho);
}

void MiniaturaJPEG(const QString& arquivo, int largura, int altura) {
    const QImage imagem = carregaJPEG(arquivo);
    QImage quadro(largura, altura, QImage::Format_RGB32);
    quadro.fill(Qt::white);
    {
        QPainter pintor(&quadro);
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
        pintor.drawImage(CalculaMiniatura(imagem.size(), largura, altura), imagem);
    }
    // Relative names, so both files land in the current folder.
    QFile::remove(kMiniatura);
    QFile::remove(kRedimensionada);
    gravaJPEG(quadro, 90, kMiniatura);
    // The second file is made from the first, so the picture is compressed at 90 and again at 60.
    RecomprimeJPEG(60, kMiniatura, kRedimensionada);
}
