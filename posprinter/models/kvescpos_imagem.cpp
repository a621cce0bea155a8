// ESC/POS images and stored logos: the NV graphics functions of GS ( L, and the older column
// images (ESC *) and single-number logos (FS p, FS q) for printers without them.
#include "posprinter/models/kvescpos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvimagem.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_texto.h"

namespace {

constexpr char ESC = 0x1B;
constexpr char FS = 0x1C;
constexpr char GS = 0x1D;
constexpr qint64 kMaiorDoisBytes = 65535;
constexpr int kBytesPorColunaEscAsterisco = 3; // ESC * 33: 24 dots a column

// A size in the two bytes of a command (low first); a value they cannot hold would wrap and
// leave the printer reading the wrong number of bytes, so it is refused.
QByteArray DoisBytes(qint64 valor, const QString& nome) {
    if (valor < 0 || valor > kMaiorDoisBytes)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("%1 [%2] não cabe no comando da impressora (máximo %3)")
                            .arg(nome)
                            .arg(valor)
                            .arg(kMaiorDoisBytes)));
    return InteiroParaBytesLE(valor, 2);
}

int BytesPorLinha(int largura) {
    return (largura + 7) / 8;
}

// A GS ( L function block with its length: 2 bytes up to 65535, else the GS 8 L form with 4.
QByteArray BlocoGraficos(const QByteArray& bloco) {
    if (bloco.size() <= kMaiorDoisBytes)
        return ComandoBytes({GS, '(', 'L'}) + InteiroParaBytesLE(bloco.size(), 2) + bloco;
    return ComandoBytes({GS, '8', 'L'}) + InteiroParaBytesLE(bloco.size(), 4) + bloco;
}

QByteArray DimensoesImagem(int largura, int altura) {
    return DoisBytes(largura, QStringLiteral("Largura da imagem")) +
           DoisBytes(altura, QStringLiteral("Altura da imagem"));
}

// The NV functions declare the data's size through the width and height: a raster of any
// other size would leave the printer out of step with the bytes that follow.
void VerificarTamanhoRaster(const QByteArray& raster, int largura, int altura) {
    const qint64 esperado = qint64(BytesPorLinha(largura)) * altura;
    if (largura < 1 || altura < 1 || raster.size() != esperado)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Imagem com %1 bytes não corresponde a %2 x %3 pontos")
                            .arg(raster.size())
                            .arg(largura)
                            .arg(altura)));
}

} // namespace

quint8 NumeroLogoLegado(quint8 KeyCode) {
    if (KeyCode >= '0' && KeyCode <= '9')
        return static_cast<quint8>(KeyCode - '0');
    return KeyCode;
}

QByteArray ComandoImagemPorColunas(TKvPosPrinterClass& AModelo, const QByteArray& ARasterStr,
                                   int AWidth, bool PularLinha) {
    QList<QByteArray> faixas;
    RasterStrToColunas(ARasterStr, AWidth, faixas, kBytesPorColunaEscAsterisco);
    QByteArray r = AModelo.ComandoEspacoEntreLinhas(16);
    for (const QByteArray& faixa : faixas) {
        // The header counts the columns the band really carries: the width in whole bytes.
        const qint64 colunas = faixa.size() / kBytesPorColunaEscAsterisco;
        r += ComandoBytes({ESC, '*', 33}) + DoisBytes(colunas, QStringLiteral("Largura da imagem"));
        r += faixa;
        if (PularLinha)
            r += '\n';
    }
    return r + AModelo.ComandoEspacoEntreLinhas(AModelo.PosPrinter()->EspacoEntreLinhas);
}

QByteArray ComandoGravarLogoLegado(const QByteArray& ARasterStr, int AWidth, int AHeight,
                                   int NumeroLogo) {
    if (NumeroLogo != 1)
        throw EPosPrinterException(TextoNativo(
            QStringLiteral("KvPosPrinter gravando Logo em modo Legado (FS q), somente aceita a "
                           "posição \"1\"")));
    // FS q counts both sizes in units of 8 dots and takes x x y x 8 bytes of columns.
    const int x = BytesPorLinha(AWidth);
    const int y = BytesPorLinha(AHeight);
    QList<QByteArray> faixas;
    if (!ARasterStr.isEmpty())
        RasterStrToColunas(ARasterStr, AWidth, faixas, y);
    QByteArray faixa = faixas.value(0);
    const qsizetype tamanho = qsizetype(x) * 8 * y;
    faixa = faixa.left(tamanho) + QByteArray(std::max<qsizetype>(0, tamanho - faixa.size()), '\0');
    return ComandoBytes({FS, 'q', 1}) + DoisBytes(x, QStringLiteral("Largura do logo")) +
           DoisBytes(y, QStringLiteral("Altura do logo")) + faixa;
}

QByteArray TKvEscPosEpson::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                                          int AHeight) {
    if (PosPrinter()->ConfigLogo.KeyCode2 == 0)
        return ComandoImagemPorColunas(*this, RasterStr, AWidth, true);
    VerificarTamanhoRaster(RasterStr, AWidth, AHeight);
    // Function 112: monochrome, scale 1 x 1, colour 1; then function 50 prints it.
    const QByteArray bloco =
        ComandoBytes({0x30, 0x70, 0x30, 1, 1, 0x31}) + DimensoesImagem(AWidth, AHeight) + RasterStr;
    return BlocoGraficos(bloco) + ComandoBytes({GS, '(', 'L', 2, 0, 0x30, 0x32});
}

QByteArray TKvEscPosEpson::ComandoLogo() {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    if (logo.KeyCode2 == 0) {
        const int m = (logo.FatorX > 1 ? 1 : 0) + (logo.FatorY > 1 ? 2 : 0);
        return ComandoBytes({FS, 'p', NumeroLogoLegado(logo.KeyCode1), m});
    }
    VerificarKeyCodes();
    return ComandoBytes(
        {GS, '(', 'L', 6, 0, 0x30, 0x45, logo.KeyCode1, logo.KeyCode2, logo.FatorX, logo.FatorY});
}

QByteArray TKvEscPosEpson::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                                      int AHeight) {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    if (logo.KeyCode2 == 0)
        return ComandoGravarLogoLegado(RasterStr, AWidth, AHeight, NumeroLogoLegado(logo.KeyCode1));
    VerificarKeyCodes();
    VerificarTamanhoRaster(RasterStr, AWidth, AHeight);
    // Function 67: define NV graphics, monochrome, one colour.
    const QByteArray bloco = ComandoBytes({0x30, 0x43, 0x30, logo.KeyCode1, logo.KeyCode2, 1}) +
                             DimensoesImagem(AWidth, AHeight) + '1' + RasterStr + '\x01';
    return BlocoGraficos(bloco);
}

QByteArray TKvEscPosEpson::ComandoApagarLogo() {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    if (logo.KeyCode2 == 0)
        return ComandoGravarLogoLegado(QByteArray(), 1, 1, 1); // logo 1 redefined blank
    VerificarKeyCodes();
    return ComandoBytes({GS, '(', 'L', 4, 0, 0x30, 0x42, logo.KeyCode1, logo.KeyCode2});
}
