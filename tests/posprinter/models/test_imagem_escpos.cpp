// ESC/POS images and stored logos: GS ( L when KeyCode2 is not 0, ESC *, FS p and FS q
// otherwise; "<bmp>" blocks of 0/1 text, Base64 BMP and file names.
#include "posprinter/models/kvescpos.h"
#include "posprinter/models/kvimagem.h"

#include "tests/posprinter/test_imagem_fixtures.h"
#include "tests/posprinter/test_kvposprinter_harness.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

// The 13 x 5 frame of the fixtures: 16 columns of 3 bytes for ESC *, the raster for GS ( L.
const QByteArray kMolduraRaster = Hex("80 08 40 10 3F E0 40 10 FF F8");
const QByteArray kMolduraColunas =
    Hex("880000 580000 280000 280000 280000 280000 280000 280000 280000 280000 280000 580000"
        "880000 000000 000000 000000");

class ImagemEscPos : public ::testing::Test {
protected:
    ImpressoraDeTeste impressora;
    TKvEscPosEpson& epson = impressora.UsarModelo<TKvEscPosEpson>();
    TKvConfigLogo& logo = impressora.ConfigLogo;
    static QString Erro(const std::function<void()>& f) { return MensagemDeErro(f); }
};

TEST_F(ImagemEscPos, RasterImageAsNvGraphics) {
    // Function 112 (monochrome, scale 1 x 1, colour 1), width and height, the raster; then
    // function 50 prints it.
    EXPECT_EQ(epson.ComandoImprimirImagemRasterStr(Hex("FF 00 00 FF"), 16, 2),
              Hex("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 FF 00 00 FF"
                  "1D 28 4C 02 00 30 32"));
    EXPECT_EQ(epson.ComandoImprimirImagemRasterStr(kMolduraRaster, 13, 5),
              Hex("1D 28 4C 14 00 30 70 30 01 01 31 0D 00 05 00") + kMolduraRaster +
                  Hex("1D 28 4C 02 00 30 32"));
}

TEST_F(ImagemEscPos, LargeBlocksUseTheFourByteLength) {
    // 2048 x 256 dots: 65,536 bytes of raster and 10 of parameters no longer fit two bytes.
    const QByteArray raster(256 * 256, '\x55');
    const QByteArray r = epson.ComandoImprimirImagemRasterStr(raster, 2048, 256);
    EXPECT_TRUE(r.startsWith(Hex("1D 38 4C 0A 00 01 00 30 70 30 01 01 31 00 08 00 01")));
    EXPECT_EQ(r.size(), 7 + 10 + raster.size() + 7);
    // One row less fits the two-byte form.
    const QByteArray menor(256 * 255, '\x55');
    EXPECT_TRUE(epson.ComandoImprimirImagemRasterStr(menor, 2048, 255)
                    .startsWith(Hex("1D 28 4C 0A FF 30 70 30 01 01 31 00 08 FF 00")));
}

TEST_F(ImagemEscPos, SizesThatWouldWrapAreRefused) {
    EXPECT_EQ(Erro([&] { epson.ComandoImprimirImagemRasterStr(Hex("FF FF"), 8, 1); }),
              QStringLiteral("Imagem com 2 bytes não corresponde a 8 x 1 pontos"));
    EXPECT_EQ(Erro([&] { epson.ComandoImprimirImagemRasterStr(QByteArray(), 0, 0); }),
              QStringLiteral("Imagem com 0 bytes não corresponde a 0 x 0 pontos"));
    EXPECT_EQ(
        Erro([&] { epson.ComandoImprimirImagemRasterStr(QByteArray(70000 / 8, '\0'), 70000, 1); }),
        QStringLiteral("Largura da imagem [70000] não cabe no comando da impressora "
                       "(máximo 65535)"));
}

TEST_F(ImagemEscPos, RasterImageAsColumnBandsWithoutNvGraphics) {
    logo.KeyCode2 = 0;
    // Line spacing 16, one 24-dot band (ESC * 33) with its 16 columns and LF, back to the
    // printer's spacing.
    EXPECT_EQ(epson.ComandoImprimirImagemRasterStr(kMolduraRaster, 13, 5),
              Hex("1B 33 10 1B 2A 21 10 00") + kMolduraColunas + Hex("0A 1B 32"));
    impressora.EspacoEntreLinhas = 30;
    EXPECT_TRUE(
        epson.ComandoImprimirImagemRasterStr(kMolduraRaster, 13, 5).endsWith(Hex("0A 1B 33 1E")));
}

TEST_F(ImagemEscPos, ColumnBandsStateTheColumnsTheyCarry) {
    logo.KeyCode2 = 0;
    // A 10-dot raster carries 16 columns a band: the header says 16, never 10.
    const QByteArray r = epson.ComandoImprimirImagemRasterStr(Hex("FF C0 FF C0"), 10, 2);
    ASSERT_EQ(r.size(), 3 + 5 + 16 * 3 + 1 + 2);
    EXPECT_EQ(r.mid(3, 5), Hex("1B 2A 21 10 00"));
    // 30 rows make two bands, each with its own header and line feed.
    const QByteArray alto = epson.ComandoImprimirImagemRasterStr(QByteArray(30, '\xFF'), 8, 30);
    EXPECT_EQ(alto, Hex("1B 33 10 1B 2A 21 08 00") + QByteArray(24, '\xFF') +
                        Hex("0A 1B 2A 21 08 00") + Hex("FC 00 00").repeated(8) + Hex("0A 1B 32"));
}

TEST_F(ImagemEscPos, LogoPrint) {
    EXPECT_EQ(epson.ComandoLogo(), Hex("1D 28 4C 06 00 30 45 20 20 01 01"));
    logo = {false, 'A', 'B', 2, 3};
    EXPECT_EQ(epson.ComandoLogo(), Hex("1D 28 4C 06 00 30 45 41 42 02 03"));
    // The older commands: FS p with the logo number and the double width and height bits.
    const struct {
        quint8 kc1, fx, fy;
        QByteArray bytes;
    } legado[] = {
        {'1', 1, 1, Hex("1C 70 01 00")},  {'1', 2, 2, Hex("1C 70 01 03")},
        {'1', 2, 1, Hex("1C 70 01 01")},  {'9', 1, 5, Hex("1C 70 09 02")},
        {0x05, 0, 0, Hex("1C 70 05 00")},
    };
    for (const auto& k : legado) {
        logo = {false, k.kc1, 0, k.fx, k.fy};
        EXPECT_EQ(epson.ComandoLogo(), k.bytes) << int(k.kc1);
    }
}

TEST_F(ImagemEscPos, KeyCodesOutsideTheirRangeAreRefused) {
    const struct {
        quint8 kc1, kc2;
        const char* mensagem;
    } cases[] = {
        {31, 32, "KeyCode1 deve estar entre 32 a 126"},
        {127, 32, "KeyCode1 deve estar entre 32 a 126"},
        {32, 127, "KeyCode2 deve estar entre 32 a 126"},
        {200, 1, "KeyCode1 deve estar entre 32 a 126"},
    };
    for (const auto& k : cases) {
        logo.KeyCode1 = k.kc1;
        logo.KeyCode2 = k.kc2;
        const QString esperado = QString::fromUtf8(k.mensagem);
        EXPECT_EQ(Erro([&] { epson.ComandoLogo(); }), esperado);
        EXPECT_EQ(Erro([&] { epson.ComandoApagarLogo(); }), esperado);
        EXPECT_EQ(Erro([&] { epson.ComandoGravarLogoRasterStr(Hex("FF"), 8, 1); }), esperado);
    }
}

TEST_F(ImagemEscPos, LogoRecordAndErase) {
    logo.KeyCode1 = 'A';
    logo.KeyCode2 = 'B';
    EXPECT_EQ(epson.ComandoGravarLogoRasterStr(Hex("FF 00 00 FF"), 16, 2),
              Hex("1D 28 4C 10 00 30 43 30 41 42 01 10 00 02 00 31 FF 00 00 FF 01"));
    EXPECT_EQ(epson.ComandoApagarLogo(), Hex("1D 28 4C 04 00 30 42 41 42"));
}

TEST_F(ImagemEscPos, OlderLogoRecordCountsUnitsOfEightDots) {
    logo = {false, '1', 0, 1, 1};
    // 10 x 2 dots: x = 2 and y = 1 units of 8 dots, 2 x 8 x 1 = 16 bytes of columns, each
    // the two rows from the top in its high bits.
    const QByteArray raster = Hex("F8 00 07 C0");
    EXPECT_EQ(epson.ComandoGravarLogoRasterStr(raster, 10, 2),
              Hex("1C 71 01 02 00 01 00 80 80 80 80 80 40 40 40 40 40 00 00 00 00 00 00"));
    // 9 rows need two bytes a column: 1 x 8 x 2 bytes.
    EXPECT_EQ(ComandoGravarLogoLegado(QByteArray(9, '\xFF'), 8, 9, 1),
              Hex("1C 71 01 01 00 02 00") + Hex("FF 80").repeated(8));
    // Erasing redefines logo 1 blank: one unit each way, 8 zero bytes.
    EXPECT_EQ(epson.ComandoApagarLogo(), Hex("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"));
    logo.KeyCode1 = '2';
    EXPECT_EQ(Erro([&] { epson.ComandoGravarLogoRasterStr(raster, 10, 2); }),
              QStringLiteral("KvPosPrinter gravando Logo em modo Legado (FS q), somente aceita a "
                             "posição \"1\""));
    EXPECT_EQ(NumeroLogoLegado('0'), 0);
    EXPECT_EQ(NumeroLogoLegado('7'), 7);
    EXPECT_EQ(NumeroLogoLegado(1), 1);
    EXPECT_EQ(NumeroLogoLegado('A'), 'A');
}

TEST_F(ImagemEscPos, BmpBlocks) {
    const QByteArray nv = Hex("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 FF 00 00 FF"
                              "1D 28 4C 02 00 30 32");
    // 0/1 text, with any line break.
    EXPECT_EQ(impressora.Decodificar("<bmp>1111111100000000\n0000000011111111</bmp>"), nv);
    EXPECT_EQ(impressora.Decodificar("<bmp>\r\n 1111111100000000\r\n0000000011111111 \n</bmp>"),
              nv);
    // A Base64 BMP: the frame of the fixtures.
    const QByteArray base64 = Fixture("mono_13x5.bmp").toBase64();
    EXPECT_EQ(impressora.Decodificar("<bmp>" + base64 + "</bmp>"),
              Hex("1D 28 4C 14 00 30 70 30 01 01 31 10 00 05 00") + kMolduraRaster +
                  Hex("1D 28 4C 02 00 30 32"));
    // A file name: a 24-bit file keeps its own width.
    const QByteArray arquivo = (kFixtures + QStringLiteral("rgb24_20x1.bmp")).toUtf8();
    EXPECT_EQ(impressora.Decodificar("<bmp>" + arquivo + "</bmp>"),
              Hex("1D 28 4C 0D 00 30 70 30 01 01 31 14 00 01 00 FF C0 00 1D 28 4C 02 00 30 32"));
    EXPECT_TRUE(impressora.Decodificar("<bmp>   </bmp>").isEmpty());
}

TEST_F(ImagemEscPos, ShortFirstLineIsNoBinaryText) {
    // The line break falls among the first 10 characters: not 0/1 text, not Base64, so it is
    // taken as a file name.
    try {
        impressora.Decodificar("<bmp>11110000\n00001111</bmp>");
        FAIL() << "no such file";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo: 11110000\n00001111 não encontrado"));
    }
}

TEST_F(ImagemEscPos, FileNamesWithAccentsSurviveTheCodePage) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/logotipo São João.bmp");
    ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("mono_13x5.bmp"), arquivo));
    for (TKvPosPaginaCodigo pagina : {pc850, pc860, pc1252, pcUTF8}) {
        impressora.PaginaDeCodigo = pagina;
        // The text passes through the printer's code page before the tags are decoded.
        EXPECT_EQ(impressora.Imprimir(QStringLiteral("<bmp>") + arquivo + QStringLiteral("</bmp>")),
                  Hex("1D 28 4C 14 00 30 70 30 01 01 31 10 00 05 00") + kMolduraRaster +
                      Hex("1D 28 4C 02 00 30 32"))
            << pagina;
    }
}

TEST_F(ImagemEscPos, StreamsAndFilesThroughTheModelBase) {
    QByteArray mono = Fixture("mono_13x5.bmp");
    QBuffer stream(&mono);
    stream.open(QIODevice::ReadOnly);
    logo.KeyCode1 = 'A';
    logo.KeyCode2 = 'B';
    const QByteArray gravar =
        Hex("1D 28 4C 16 00 30 43 30 41 42 01 10 00 05 00 31") + kMolduraRaster + Hex("01");
    EXPECT_EQ(epson.ComandoGravarLogoStream(stream), gravar);
    EXPECT_EQ(epson.ComandoGravarLogoArquivo(kFixtures + QStringLiteral("mono_13x5.bmp")), gravar);
    EXPECT_EQ(epson.ComandoImprimirImagemStream(stream),
              epson.ComandoImprimirImagemArquivo(kFixtures + QStringLiteral("mono_13x5_topo.bmp")));
    EXPECT_TRUE(epson.ComandoImprimirImagemArquivo(QStringLiteral(" ")).isEmpty());
    QByteArray rgb = Fixture("rgb24_11x3.bmp");
    QBuffer streamRgb(&rgb);
    streamRgb.open(QIODevice::ReadOnly);
    EXPECT_THROW(epson.ComandoImprimirImagemStream(streamRgb), EKvImage);
}

// A 1-bit bottom-up BMP whose left quarter is black (palette entry 0, which prints).
QByteArray BmpQuartoPreto(int largura, int altura) {
    const int passo = (largura + 31) / 32 * 4;
    QByteArray linha(passo, '\xFF');
    for (int x = 0; x < largura / 4; ++x)
        linha[x / 8] = static_cast<char>(static_cast<quint8>(linha[x / 8]) & ~(0x80 >> (x % 8)));
    const auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    const QByteArray dados = linha.repeated(altura);
    return "BM" + le(62 + dados.size(), 4) + le(0, 4) + le(62, 4) + le(40, 4) + le(largura, 4) +
           le(altura, 4) + le(1, 2) + le(1, 2) + le(0, 4) + le(dados.size(), 4) + le(2835, 4) +
           le(2835, 4) + le(2, 4) + le(0, 4) + Hex("00 00 00 00 FF FF FF 00") + dados;
}

// An image wider than the paper would print past its edge, or not at all: it is reduced to the
// printable width with its proportions, on every path an image reaches the printer.
TEST_F(ImagemEscPos, ImagesWiderThanThePaperAreReducedToIt) {
    QTemporaryDir pasta;
    const struct {
        int largura, altura, colunas;
        int larguraImpressa, alturaImpressa;
    } cases[] = {
        {800, 100, 48, 576, 72}, {1200, 64, 48, 576, 31}, {800, 100, 32, 384, 48},
        {800, 100, 42, 504, 63}, {576, 10, 48, 576, 10},  {200, 20, 32, 200, 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.largura) + "x" + std::to_string(k.altura) + ", " +
                     std::to_string(k.colunas) + " columns");
        impressora.ColunasFonteNormal = k.colunas;
        const QByteArray bmp = BmpQuartoPreto(k.largura, k.altura);
        const QString arquivo = pasta.filePath(QStringLiteral("imagem.bmp"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bmp) > 0);
        f.close();
        QBuffer stream;
        stream.setData(bmp);
        stream.open(QIODevice::ReadOnly);
        const QByteArray porBase64 = impressora.Decodificar("<bmp>" + bmp.toBase64() + "</bmp>");
        for (const QByteArray& r :
             {porBase64, epson.ComandoImprimirImagemArquivo(arquivo),
              epson.ComandoImprimirImagemStream(stream),
              impressora.Decodificar("<bmp>" + arquivo.toUtf8() + "</bmp>")}) {
            // GS ( L function 112: the width and height follow "0p0" 1 1 "1".
            const qsizetype p = r.indexOf(Hex("30 70 30 01 01 31"));
            ASSERT_GT(p, 0);
            const int largura = static_cast<quint8>(r[p + 6]) | static_cast<quint8>(r[p + 7]) << 8;
            const int altura = static_cast<quint8>(r[p + 8]) | static_cast<quint8>(r[p + 9]) << 8;
            EXPECT_EQ(largura, k.larguraImpressa);
            EXPECT_EQ(altura, k.alturaImpressa);
            // Each row keeps the picture: its left quarter printed, the rest blank.
            const int bytes = (largura + 7) / 8;
            QStringList linhas;
            RasterStrToAscII(r.mid(p + 10, bytes * altura), largura, false, linhas);
            ASSERT_EQ(linhas.size(), altura);
            const QString esperada = QString(k.larguraImpressa / 4, u'1') +
                                     QString(bytes * 8 - k.larguraImpressa / 4, u'0');
            for (const QString& l : linhas)
                ASSERT_EQ(l, esperada);
        }
    }
    // Without NV graphics the column bands state the reduced width too.
    impressora.ColunasFonteNormal = 48;
    logo.KeyCode2 = 0;
    const QByteArray bandas =
        impressora.Decodificar("<bmp>" + BmpQuartoPreto(800, 100).toBase64() + "</bmp>");
    EXPECT_EQ(bandas.count(Hex("1B 2A 21 40 02")), 3) << "three 24-dot bands of 576 columns";
}

} // namespace
