// Bitmap files into rasters: fixtures written by an independent writer (Pillow, see
// fixtures/gerar_bitmaps.py) — 1-bit, 8-bit grey, 24-bit and 32-bit, odd widths, bottom-up
// and top-down, a reversed colour table — compared bit for bit with rasters checked by hand,
// and malformed files refused with a clear error without ever reading past their end.
#include "posprinter/models/kvimagem.h"
#include "posprinter/models/kvposprinter_class.h"

#include "tests/posprinter/test_imagem_fixtures.h"
#include "tests/posprinter/test_kvposprinter_harness.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

struct Raster {
    int largura = 0;
    int altura = 0;
    QByteArray bytes;
    bool operator==(const Raster&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Raster& r) {
    return os << r.largura << " x " << r.altura << " [" << BytesParaHexa(r.bytes).toStdString()
              << "]";
}

Raster DoStream(const QByteArray& bmp, bool inverter = true) {
    Raster r;
    QByteArray copia = bmp;
    QBuffer stream(&copia);
    stream.open(QIODevice::ReadOnly);
    BMPMonoToRasterStr(stream, inverter, r.largura, r.bytes, r.altura);
    return r;
}

Raster DoArquivo(const QString& arquivo) {
    Raster r;
    TKvPosPrinterClass::ArquivoImagemToRasterStr(arquivo, r.largura, r.altura, r.bytes);
    return r;
}

// The pictures, as drawn by the fixture writer ("1" black), and their rasters by hand.
//   mono_10x2:  1111100000 / 0000011111 -> 11111000 00|000000 = F8 00, 07 C0
//   mono_13x5:  1000000000001 -> 80 08      rgb24_11x3: black white 127 128 red green blue
//               0100000000010 -> 40 10        (127,128,127) white black 100: luminances
//               0011111111100 -> 3F E0        0 255 127 128 76 150 28 127 255 0 100, so
//               0100000000010 -> 40 10        10101011 011 = AB 60; then 00 20 and FF E0
//               1111111111111 -> FF F8
//   cinza8_9x2: 0 255 127 128 0 255 0 255 50 -> 10101010 1 = AA 80; 8 x 255 and 0 -> 00 80
// A 1-bit bitmap keeps its width rounded up to whole bytes; the others keep their own.
const Raster kMono10x2{16, 2, Hex("F8 00 07 C0")};
const Raster kMoldura{16, 5, Hex("80 08 40 10 3F E0 40 10 FF F8")};
const Raster kCores{11, 3, Hex("AB 60 00 20 FF E0")};
const Raster kCinzas{9, 2, Hex("AA 80 00 80")};

struct CasoFixture {
    const char* arquivo;
    Raster esperado;
};

TEST(ImagemBmp, MonochromeStreamsAsRasters) {
    const CasoFixture cases[] = {
        {"mono_10x2.bmp", kMono10x2},
        {"mono_13x5.bmp", kMoldura},
        {"mono_13x5_paleta_invertida.bmp", kMoldura},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DoStream(Fixture(k.arquivo)), k.esperado) << k.arquivo;
}

TEST(ImagemBmp, WithoutInvertingTheLighterColourIsSetAndFillDotsToo) {
    // The raster of the white dots: the complement, with the fill dots set.
    EXPECT_EQ(DoStream(Fixture("mono_10x2.bmp"), false), (Raster{16, 2, Hex("07 FF F8 3F")}));
}

TEST(ImagemBmp, FilesOfEveryDepthAndOrientation) {
    const CasoFixture cases[] = {
        {"mono_10x2.bmp", kMono10x2},
        {"mono_13x5.bmp", kMoldura},
        {"mono_13x5_topo.bmp", kMoldura},
        {"mono_13x5_paleta_invertida.bmp", kMoldura},
        {"rgb24_20x1.bmp", {20, 1, Hex("FF C0 00")}},
        {"rgb24_11x3.bmp", kCores},
        {"rgb24_11x3_topo.bmp", kCores},
        {"cinza8_9x2.bmp", kCinzas},
        {"rgba32_9x2.bmp", kCinzas},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DoArquivo(kFixtures + QLatin1String(k.arquivo)), k.esperado) << k.arquivo;
}

TEST(ImagemBmp, IsBmpKeepsTheStreamPosition) {
    QByteArray mono = Fixture("mono_13x5.bmp");
    QBuffer stream(&mono);
    stream.open(QIODevice::ReadOnly);
    stream.seek(7);
    EXPECT_TRUE(IsBMP(stream, true));
    EXPECT_EQ(stream.pos(), 7);
    EXPECT_TRUE(IsBMP(Fixture("rgb24_11x3.bmp"), false));
    EXPECT_FALSE(IsBMP(Fixture("rgb24_11x3.bmp"), true));
    EXPECT_FALSE(IsBMP(QByteArray("BM"), true));
    EXPECT_FALSE(IsBMP(QByteArray("PNG"), false));
}

TEST(ImagemBmp, FileNamesBlankOrMissing) {
    EXPECT_EQ(DoArquivo(QStringLiteral("   ")), Raster{});
    try {
        DoArquivo(QStringLiteral("/nao/existe.bmp"));
        FAIL() << "a missing file must raise";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo: /nao/existe.bmp não encontrado"));
    }
}

// Little-endian patches of a fixture.
QByteArray Com32(QByteArray b, int pos, qint32 valor) {
    b.replace(pos, 4, InteiroParaBytesLE(valor, 4));
    return b;
}
QByteArray Com16(QByteArray b, int pos, int valor) {
    b.replace(pos, 2, InteiroParaBytesLE(valor, 2));
    return b;
}

struct Malformado {
    const char* shows;
    QByteArray bytes;
    const char* mensagem; // a part of the message
};

std::vector<Malformado> Malformados() {
    const QByteArray mono = Fixture("mono_13x5.bmp"); // pixels at 62, 4 bytes a row
    const QByteArray rgb = Fixture("rgb24_11x3.bmp");
    return {
        {"pixel rows cut short", mono.left(mono.size() - 1), "truncado"},
        {"header cut short", mono.left(32), "truncado"},
        {"pixel offset past the end", Com32(mono, 10, 5000), "truncado"},
        {"pixel offset inside the header", Com32(mono, 10, 20), "truncado"},
        {"negative width", Com32(mono, 18, -13), "Largura do Bitmap [-13] inválida"},
        {"zero width", Com32(mono, 18, 0), "Largura do Bitmap [0] inválida"},
        {"zero height", Com32(mono, 22, 0), "Altura do Bitmap [0] inválida"},
        {"more rows than the file holds", Com32(mono, 22, 60000), "truncado"},
        {"wider than the file holds", Com32(mono, 18, 65535), "truncado"},
        {"height beyond any printer", Com32(mono, 22, 100000), "Altura do Bitmap [100000]"},
        {"24-bit rows cut short", rgb.left(rgb.size() - 3), "truncado"},
        {"24-bit height beyond the file", Com32(rgb, 22, -40), "truncado"},
        {"run-length compression", Com32(rgb, 30, 1), "compressão 1"},
        {"2 bits a pixel", Com16(rgb, 28, 2), "2 bits por pixel"},
        {"two planes", Com16(rgb, 26, 2), "2 planos"},
        {"header size unknown", Com32(rgb, 14, 20), "20 bytes"},
        {"not a bitmap at all", QByteArray("GIF89a") + QByteArray(80, '\0'), "não é um Bitmap"},
    };
}

// The call raises EKvImage with a message that holds the case's text.
void EsperarErroImagem(const std::function<void()>& chamada, const Malformado& k) {
    try {
        chamada();
        ADD_FAILURE() << k.shows << ": accepted";
    } catch (const EKvImage& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.mensagem)))
            << k.shows << ": " << e.message().toStdString();
    }
}

TEST(ImagemBmp, MalformedFilesAreRefusedClearly) {
    for (const Malformado& k : Malformados())
        EsperarErroImagem([&] { LerBitmap(k.bytes); }, k);
}

TEST(ImagemBmp, MalformedMonochromeStreamsAreRefusedClearly) {
    const QByteArray topo = Fixture("mono_13x5_topo.bmp");
    const QByteArray mono = Fixture("mono_13x5.bmp");
    const Malformado cases[] = {
        {"stored from the top", topo, "Altura do Bitmap [-5] inválida"},
        {"24 bits a pixel", Fixture("rgb24_11x3.bmp"), "Imagem não é BMP Monocromática"},
        {"shorter than its header", mono.left(20), "Imagem não é BMP Monocromática"},
        {"pixel rows cut short", mono.left(70), "truncado"},
        {"negative width", Com32(mono, 18, -8), "Largura do Bitmap [-8] inválida"},
        {"pixel offset past the end", Com32(mono, 10, 83), "truncado"},
    };
    for (const Malformado& k : cases)
        EsperarErroImagem([&] { DoStream(k.bytes); }, k);
}

// The bytes placed right before a page the process may not read: a read past their end
// stops the test program at once.
class BytesAntesDePaginaProtegida {
public:
    explicit BytesAntesDePaginaProtegida(const QByteArray& bytes) {
        const long pagina = sysconf(_SC_PAGESIZE);
        paginas_ = (bytes.size() + pagina - 1) / pagina + 1;
        tamanho_ = static_cast<std::size_t>(paginas_ * pagina);
        memoria_ = static_cast<char*>(
            mmap(nullptr, tamanho_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        char* guarda = memoria_ + tamanho_ - static_cast<std::size_t>(pagina);
        mprotect(guarda, static_cast<std::size_t>(pagina), PROT_NONE);
        char* inicio = guarda - bytes.size();
        std::memcpy(inicio, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        dados_ = QByteArray::fromRawData(inicio, bytes.size());
    }
    ~BytesAntesDePaginaProtegida() { munmap(memoria_, tamanho_); }
    const QByteArray& Dados() const { return dados_; }

private:
    long paginas_ = 0;
    std::size_t tamanho_ = 0;
    char* memoria_ = nullptr;
    QByteArray dados_;
};

// Reading either succeeds or raises EKvImage; anything else fails the test.
void LerSemPassarDoFim(const QByteArray& bytes, const std::string& caso) {
    const BytesAntesDePaginaProtegida protegido(bytes);
    try {
        LerBitmap(protegido.Dados());
    } catch (const EKvImage&) {
    }
    try {
        Raster r;
        BMPMonoToRasterStr(protegido.Dados(), true, r.largura, r.bytes, r.altura);
    } catch (const EKvImage&) {
    } catch (...) {
        ADD_FAILURE() << caso << ": an error other than EKvImage";
    }
}

TEST(ImagemBmp, NeverReadsPastTheEndOfCutOrCorruptedFiles) {
    const char* fixtures[] = {"mono_13x5.bmp", "mono_13x5_topo.bmp", "rgb24_11x3.bmp",
                              "cinza8_9x2.bmp", "rgba32_9x2.bmp"};
    std::mt19937 aleatorio(20240315);
    for (const char* nome : fixtures) {
        const QByteArray bmp = Fixture(nome);
        for (qsizetype n = 0; n <= bmp.size(); ++n)
            LerSemPassarDoFim(bmp.left(n), std::string(nome) + " cut to " + std::to_string(n));
        // Header fields overwritten with random values, the file sometimes cut as well.
        for (int i = 0; i < 400; ++i) {
            QByteArray corrompido = bmp;
            const int campos = 1 + static_cast<int>(aleatorio() % 3);
            for (int c = 0; c < campos; ++c) {
                const int pos = static_cast<int>(aleatorio() % 54);
                corrompido[pos] = static_cast<char>(aleatorio());
            }
            if (aleatorio() % 4 == 0)
                corrompido.truncate(static_cast<qsizetype>(aleatorio() % corrompido.size()));
            LerSemPassarDoFim(corrompido, std::string(nome) + " corrupted " + std::to_string(i));
        }
    }
}

} // namespace
