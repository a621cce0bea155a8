// The image conversions between rasters, 0/1 text and column bands.
#include "posprinter/models/kvimagem.h"

#include "tests/posprinter/test_imagem_fixtures.h"
#include "tests/posprinter/test_kvposprinter_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ImagemConversoes, RasterToAsciiAndBack) {
    QStringList linhas;
    RasterStrToAscII(Hex("F8 00 07 C0 AA"), 10, false, linhas);
    // Each row as wide as its bytes; the incomplete last row (AA) is dropped.
    EXPECT_EQ(linhas, QStringList({"1111100000000000", "0000011111000000"}));
    QStringList invertidas;
    RasterStrToAscII(Hex("F0"), 4, true, invertidas);
    EXPECT_EQ(invertidas, QStringList({"00001111"}));
    EXPECT_EQ(MensagemDeErro([] {
                  QStringList l;
                  RasterStrToAscII("x", 0, false, l);
              }),
              QStringLiteral("RasterStrToAscII: AWidth é obrigatório"));
}

TEST(ImagemConversoes, AsciiToRaster) {
    const struct {
        const char* shows;
        QStringList linhas;
        int largura, altura;
        QByteArray raster;
    } cases[] = {
        {"two rows of 16", {"1111111100000000", "0000000011111111"}, 16, 2, Hex("FF 00 00 FF")},
        {"an odd width pads each row with 0",
         {"1010101010", "0000000001"},
         10,
         2,
         Hex("AA 80 00 40")},
        // Every row takes the first row's width, also when that width is whole bytes: a
        // shorter or longer row never shifts the rows after it.
        {"rows of other lengths",
         {"11111111", "1111", "1111111111", "1"},
         8,
         4,
         Hex("FF F0 FF 80")},
        {"characters other than 1 are no dot", {"1x1 10ab"}, 8, 1, Hex("A8")},
        {"no rows", {}, 0, 0, {}},
    };
    for (const auto& k : cases) {
        int largura = -1;
        int altura = -1;
        QByteArray raster = "lixo";
        AscIIToRasterStr(k.linhas, largura, altura, raster);
        EXPECT_EQ(largura, k.largura) << k.shows;
        EXPECT_EQ(altura, k.altura) << k.shows;
        EXPECT_EQ(raster, k.raster) << k.shows;
    }
}

TEST(ImagemConversoes, AsciiToColumnBands) {
    // 10 x 2: columns 0-4 have row 0 set, columns 5-9 row 1; 16 columns in all.
    const QStringList figura = {"1111100000", "0000011111"};
    const struct {
        const char* shows;
        int bytesPorColuna;
        QList<QByteArray> faixas;
    } cases[] = {
        {"one byte a column", 1, {Hex("80 80 80 80 80 40 40 40 40 40 00 00 00 00 00 00")}},
        {"none given: the height in one band",
         0,
         {Hex("80 80 80 80 80 40 40 40 40 40 00 00 00 00 00 00")}},
        // ESC * 33 takes 3 bytes a column whatever the picture's height.
        {"three bytes a column for two rows",
         3,
         {Hex("800000 800000 800000 800000 800000 400000 400000 400000 400000 400000"
              "000000 000000 000000 000000 000000 000000")}},
    };
    for (const auto& k : cases) {
        int largura = 0;
        int altura = 0;
        QList<QByteArray> faixas;
        AscIIToColunas(figura, largura, altura, k.bytesPorColuna, faixas);
        EXPECT_EQ(largura, 10) << k.shows;
        EXPECT_EQ(altura, 2) << k.shows;
        EXPECT_EQ(faixas, k.faixas) << k.shows;
    }
}

TEST(ImagemConversoes, BandsOfTallPictures) {
    // 8 x 20: row r has its dot in column r % 8. Bands of 8 rows (1 byte a column) give
    // three bands, the last one half empty; column c of band b holds rows 8b + c and, in
    // the first two bands, nothing else.
    QStringList figura;
    for (int r = 0; r < 20; ++r) {
        QString linha(8, u'0');
        linha[r % 8] = u'1';
        figura << linha;
    }
    int largura = 0;
    int altura = 0;
    QList<QByteArray> faixas;
    AscIIToColunas(figura, largura, altura, 1, faixas);
    ASSERT_EQ(faixas.size(), 3);
    EXPECT_EQ(faixas[0], Hex("80 40 20 10 08 04 02 01"));
    EXPECT_EQ(faixas[1], Hex("80 40 20 10 08 04 02 01"));
    EXPECT_EQ(faixas[2], Hex("80 40 20 10 00 00 00 00"));
    faixas.clear();
    AscIIToColunas(figura, largura, altura, 0, faixas);
    ASSERT_EQ(faixas.size(), 1) << "no count given: one band of ceil(20 / 8) = 3 bytes a column";
    EXPECT_EQ(faixas[0], Hex("808080 404040 202020 101010 080800 040400 020200 010100"));
}

TEST(ImagemConversoes, RasterBandsAgreeWithBandsOfItsText) {
    // The raster's bands are read straight from its bits; they must be those of its 0/1 text.
    std::mt19937 aleatorio(7);
    for (int largura : {1, 7, 8, 13, 24, 50}) {
        for (int altura : {1, 2, 9, 24, 25, 61}) {
            QByteArray raster;
            for (int i = 0; i < (largura + 7) / 8 * altura; ++i)
                raster += static_cast<char>(aleatorio());
            for (int n : {0, 1, 3}) {
                QList<QByteArray> direto;
                RasterStrToColunas(raster, largura, direto, n);
                QStringList texto;
                RasterStrToAscII(raster, largura, false, texto);
                QList<QByteArray> pelaTexto;
                int l = 0;
                int a = 0;
                AscIIToColunas(texto, l, a, n, pelaTexto);
                EXPECT_EQ(direto, pelaTexto) << largura << " x " << altura << " n " << n;
            }
        }
    }
}

TEST(ImagemConversoes, BitmapsByLuminance) {
    TKvBitmap bmp;
    bmp.Largura = 3;
    bmp.Altura = 1;
    bmp.BitsPorPixel = 24;
    bmp.Pixels = {0x000000, 0x808080, 0x7F7F7F}; // luminances 0, 128, 127
    const struct {
        bool inverter;
        quint8 limiar;
        QByteArray raster;
    } cases[] = {
        {true, 127, Hex("A0")},  // 127 or less prints
        {false, 127, Hex("40")}, // above 127 is set
        {true, 0, Hex("80")},
        {false, 200, Hex("00")},
    };
    for (const auto& k : cases) {
        int largura = 0;
        int altura = 0;
        QByteArray raster;
        BitmapToRasterStr(bmp, k.inverter, largura, k.limiar, raster, altura);
        EXPECT_EQ(raster, k.raster) << k.inverter << " " << int(k.limiar);
        EXPECT_EQ(largura, 3);
        EXPECT_EQ(altura, 1);
    }
}

TEST(ImagemConversoes, MonochromeBitmapsGoThroughTheirBmpForm) {
    // Whatever the invert flag, a 1-bit bitmap prints its darker colour, its width rounded up.
    TKvBitmap bmp;
    bmp.Largura = 3;
    bmp.Altura = 2;
    bmp.BitsPorPixel = 1;
    bmp.Paleta = {0xFFFFFF, 0x000000};
    bmp.Pixels = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    for (bool inverter : {true, false}) {
        int largura = 0;
        int altura = 0;
        QByteArray raster;
        BitmapToRasterStr(bmp, inverter, largura, 127, raster, altura);
        EXPECT_EQ(raster, Hex("A0 20"));
        EXPECT_EQ(largura, 8);
        EXPECT_EQ(altura, 2);
    }
}

} // namespace
