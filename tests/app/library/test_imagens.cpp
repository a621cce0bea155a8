// The program's own pictures are read by the handler their suffix names, without asking the
// image plugins: each must still come out whole, at its size.
#include "app/library/u_BibliotecaImagem.h"

#include <QDirIterator>
#include <QImageReader>

#include <gtest/gtest.h>

TEST(ImagemRecurso, EveryPictureOfTheProgramReadsAsQtWouldReadIt) {
    int lidas = 0;
    for (QDirIterator it(QStringLiteral(":/pictures")); it.hasNext(); ++lidas) {
        const QString recurso = it.next();
        const QImage esperada = QImageReader(recurso).read();
        ASSERT_FALSE(esperada.isNull()) << recurso.toStdString();
        const QImage lida = ImagemRecurso(recurso);
        EXPECT_EQ(lida.size(), esperada.size()) << recurso.toStdString();
        EXPECT_EQ(lida.convertToFormat(QImage::Format_ARGB32),
                  esperada.convertToFormat(QImage::Format_ARGB32))
            << recurso.toStdString();
        EXPECT_EQ(IconeRecurso(recurso).availableSizes().value(0), esperada.size())
            << recurso.toStdString();
    }
    EXPECT_GT(lidas, 5);
}

TEST(ImagemRecurso, AMissingPictureIsNull) {
    EXPECT_TRUE(ImagemRecurso(QStringLiteral(":/pictures/nao-existe.png")).isNull());
    EXPECT_TRUE(PixmapRecurso(QStringLiteral(":/pictures/nao-existe.png")).isNull());
}
