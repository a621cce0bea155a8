// The image sources every printer model shares: "<bmp>" blocks, monochrome BMP streams and
// bitmap files, turned into a raster and handed to the model's raster commands.
#include "posprinter/models/kvposprinter_class.h"

#include "posprinter/models/kvimagem.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_base64.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr quint8 kLimiarCor = 127;  // luminance up to this prints
constexpr int kPrefixoBinario = 10; // 0/1 text is told by its first characters

// Only the first kPrefixoBinario characters go to EhBinario, so a text shorter than that is never
// read as 0/1 text and falls through to the Base64 and file-name checks.
bool EhTextoBinario(const QString& texto) {
    return texto.size() >= kPrefixoBinario && EhBinario(texto.left(kPrefixoBinario));
}

} // namespace

QByteArray TKvPosPrinterClass::ComandoImagemBMP(const QByteArray& Conteudo) {
    // The block's bytes are already in the printer's code page; a file name is read back
    // from it.
    const QString texto = Aparar(PosPrinter()->TextoDoConteudo(Conteudo));
    if (texto.isEmpty())
        return {};
    // The order of the checks decides the kind: 0/1 text first, then Base64, and anything that
    // passes neither is taken as a file name.
    if (EhTextoBinario(texto)) {
        // Built once; CR LF is listed before the lone CR, so a Windows line break splits once and
        // adds no empty row between lines.
        static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
        int largura = 0;
        int altura = 0;
        QByteArray raster;
        AscIIToRasterStr(texto.split(quebra), largura, altura, raster);
        // An empty raster or a size below one dot has nothing to print, so no command is sent.
        if (raster.isEmpty() || largura < 1 || altura < 1)
            return {};
        return ComandoImagemNoPapel(raster, largura, altura);
    }
    if (EhBase64(texto)) {
        // Base64 text is plain ASCII, so toLatin1 keeps it whole; the buffer reads bmp in place,
        // and both live until the command is built.
        QByteArray bmp = Base64Decodifica(texto.toLatin1());
        QBuffer stream(&bmp);
        stream.open(QIODevice::ReadOnly);
        return ComandoImprimirImagemStream(stream);
    }
    return ComandoImprimirImagemArquivo(texto);
}

void TKvPosPrinterClass::NaLarguraDoPapel(QByteArray& raster, int& largura, int& altura) const {
    // The limit follows the settings at call time: 48 normal columns give 576 dots, so a
    // 640-dot-wide raster is cut down to 576.
    ReduzirRasterNaLargura(raster, largura, altura, PosPrinter()->LarguraImpressaoPontos());
}

QByteArray TKvPosPrinterClass::ComandoImagemNoPapel(QByteArray raster, int largura, int altura) {
    // The raster arrives by value, so the reduction changes this copy and never the caller's
    // bytes.
    NaLarguraDoPapel(raster, largura, altura);
    return ComandoImprimirImagemRasterStr(raster, largura, altura);
}

QByteArray TKvPosPrinterClass::ComandoImprimirImagemStream(QIODevice& ABMPStream) {
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    BMPMonoToRasterStr(ABMPStream, true, largura, raster, altura);
    return ComandoImagemNoPapel(raster, largura, altura);
}

QByteArray TKvPosPrinterClass::ComandoGravarLogoStream(QIODevice& ABMPStream) {
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    BMPMonoToRasterStr(ABMPStream, true, largura, raster, altura);
    // A stored logo is reduced too, so it never exceeds the paper's printable width.
    NaLarguraDoPapel(raster, largura, altura);
    return ComandoGravarLogoRasterStr(raster, largura, altura);
}

QByteArray TKvPosPrinterClass::ComandoImprimirImagemArquivo(const QString& ArquivoBMP) {
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    ArquivoImagemToRasterStr(ArquivoBMP, largura, altura, raster);
    if (raster.isEmpty())
        return {}; // no file named: nothing to print
    return ComandoImagemNoPapel(raster, largura, altura);
}

QByteArray TKvPosPrinterClass::ComandoGravarLogoArquivo(const QString& ArquivoBMP) {
    int largura = 0;
    int altura = 0;
    QByteArray raster;
    ArquivoImagemToRasterStr(ArquivoBMP, largura, altura, raster);
    if (raster.isEmpty())
        return {};
    NaLarguraDoPapel(raster, largura, altura);
    return ComandoGravarLogoRasterStr(raster, largura, altura);
}

void TKvPosPrinterClass::ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth,
                                                  int& AHeight, QByteArray& ARasterStr) {
    // The outputs are reset first, so a blank name returns an empty raster with zero size, which
    // the callers test to send nothing.
    ARasterStr.clear();
    AWidth = 0;
    AHeight = 0;
    const QString arquivo = Aparar(ArquivoImagem);
    if (arquivo.isEmpty())
        return;
    if (!QFile::exists(arquivo))
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Arquivo: %1 não encontrado").arg(arquivo)));
    // With Inverter and the threshold of 127, a non-monochrome pixel of luminance 127 prints and
    // one of 128 stays blank.
    BitmapToRasterStr(LerBitmapArquivo(arquivo), true, AWidth, kLimiarCor, ARasterStr, AHeight);
}
