// Bitmap files as the printer reads them for "<bmp>" blocks, logos and image files: the general
// reader and the monochrome one, then the conversions to the printer's raster, 0/1 text and
// column bands, each checked against the sizes it promises.
#include "posprinter/models/kvbmp.h"
#include "posprinter/models/kvimagem.h"
#include "tests/fuzz/common/fuzz_common.h"

namespace {

qsizetype BytesDoRaster(int largura, int altura) {
    return static_cast<qsizetype>((largura + 7) / 8) * altura;
}

// A raster through 0/1 text and back, and into the bands of the column commands.
void ConverterRaster(const QByteArray& raster, int largura, int altura) {
    Exigir(raster.size() == BytesDoRaster(largura, altura), "um raster de outro tamanho");
    if (largura < 1)
        return;
    QStringList linhas;
    RasterStrToAscII(raster, largura, false, linhas);
    Exigir(linhas.size() == altura, "o texto 0/1 tem outra altura");
    int larguraTexto = 0;
    int alturaTexto = 0;
    QByteArray deVolta;
    AscIIToRasterStr(linhas, larguraTexto, alturaTexto, deVolta);
    Exigir(deVolta == raster, "o raster não volta do texto 0/1");
    QList<QByteArray> faixas;
    RasterStrToColunas(raster, largura, faixas, 3);
    Exigir(faixas.size() == (altura + 23) / 24, "outro número de faixas");
}

void LerGeral(const QByteArray& bytes) {
    const TKvBitmap bitmap = LerBitmap(bytes);
    Exigir(bitmap.Pixels.size() ==
               static_cast<std::size_t>(bitmap.Largura) * static_cast<std::size_t>(bitmap.Altura),
           "pixels a mais ou a menos");
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    BitmapToRasterStr(bitmap, true, largura, 127, raster, altura);
    ConverterRaster(raster, largura, altura);
}

void LerMonocromatico(const QByteArray& bytes) {
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    BMPMonoToRasterStr(bytes, true, largura, raster, altura);
    Exigir(IsBMP(bytes, true), "um BMP monocromático que IsBMP recusa");
    ConverterRaster(raster, largura, altura);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = EntradaFuzz(data, size);
    AceitaOuRecusa([&] { LerGeral(bytes); });
    AceitaOuRecusa([&] { LerMonocromatico(bytes); });
    return 0;
}
