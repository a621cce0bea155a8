/*
 * Gives the ESC/Bema model its command bytes and overrides the barcode, QR code, code page,
 * drawer, status, info and logo commands of TKvPosPrinterClass. The constructor fills the shared
 * command table through Cmd() and names the tags this model cannot print. Status and info are
 * questions through PosPrinter()->TxRx with a 500 ms wait; both use the status question built by
 * PerguntaStatus. Logo writing and erasing check the legacy key codes before building their
 * command, and initialisation prefixes the command-set selection to the base sequence.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr int kTempoResposta = 500; // ms for each question

// GS 0xF8 1: the printer's five status bytes.
QByteArray PerguntaStatus() {
    // Shared by LerStatus and LerInfo, which each ask for its five bytes.
    return ComandoBytes({GS, 0xF8, '1'});
}

} // namespace

TKvEscBematech::TKvEscBematech(TKvPosPrinterBase* AOwner) : TKvPosPrinterClass(AOwner) {
    SetModeloStr(QStringLiteral("EscBematech"));
    TKvPosComandos& c = Cmd();
    c.Beep = ComandoBytes({ESC, '(', 'A', 0x04, 0x00, 0x01, 0x02, 0x01, 0x00});
    c.AlinhadoCentro = ComandoBytes({ESC, 'a', 1});
    c.AlinhadoDireita = ComandoBytes({ESC, 'a', 2});
    c.AlinhadoEsquerda = ComandoBytes({ESC, 'a', 0});
    c.CorteParcial = ComandoBytes({ESC, 'm'});
    c.CorteTotal = ComandoBytes({ESC, 'w'});
    c.LigaAlturaDupla = ComandoBytes({ESC, 'd', 1});
    c.DesligaAlturaDupla = ComandoBytes({ESC, 'd', 0});
    c.EspacoEntreLinhasPadrao = ComandoBytes({ESC, '2'});
    c.EspacoEntreLinhas = ComandoBytes({ESC, '3'});
    c.LigaCondensado = ComandoBytes({ESC, 0x0F});
    c.DesligaCondensado = ComandoBytes({ESC, 'H'});
    c.LigaItalico = ComandoBytes({ESC, '4'});
    c.DesligaItalico = ComandoBytes({ESC, '5'});
    // ESC ! 0, then condensed and italic off.
    c.FonteNormal = ComandoBytes({ESC, '!', 0}) + c.DesligaCondensado + c.DesligaItalico;
    // Bold, double width and height and underline have commands of their own here, which the
    // normal font does not count on ESC ! 0 to clear.
    SetAtributosDaFonteNormal({ftCondensado, ftFonteB, ftItalico});
    // FonteA is the same bytes as DesligaCondensado and FonteB the same as LigaCondensado: here
    // font B and condensed share one command.
    c.FonteA = ComandoBytes({ESC, 'H'});
    c.FonteB = ComandoBytes({ESC, 0x0F});
    c.LigaExpandido = ComandoBytes({ESC, 'W', 1});
    c.DesligaExpandido = ComandoBytes({ESC, 'W', 0});
    c.LigaNegrito = ComandoBytes({ESC, 'E'});
    c.DesligaNegrito = ComandoBytes({ESC, 'F'});
    c.LigaSublinhado = ComandoBytes({ESC, '-', 1});
    c.DesligaSublinhado = ComandoBytes({ESC, '-', 0});
    c.PuloDeLinha = ComandoBytes({0x0A});
    // This model has no page-feed command, so PuloDePagina is left empty.
    c.PuloDePagina.clear();
    c.Zera = ComandoBytes({ESC, '@'});
    // These tags are listed as unsupported on this model.
    TagsNaoSuportadas() = {QStringLiteral("<msi>"), QStringLiteral("<code128c>"),
                           QStringLiteral("<mp>")};
}

QByteArray TKvEscBematech::ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) {
    const TKvECFConfigBarras& b = PosPrinter()->ConfigBarras;
    // Barcodes all go through ComandoCode128Simples with the show-code, line-width and height
    // settings of ConfigBarras.
    return ComandoCode128Simples(ATag, ACodigo, b.MostrarCodigo, b.LarguraLinha, b.Altura);
}

QByteArray TKvEscBematech::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // Its module size is twice the setting.
    const int modulo = LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), 2 * q.LarguraModulo());
    // The data length follows the fixed bytes as 2 little-endian bytes. Example: 300 bytes of data
    // give 0x2C 0x01, then the data.
    return ComandoBytes({GS, 'k', 'Q', q.ErrorLevel(), modulo, 0x00, 0x01}) +
           InteiroParaBytesLE(ACodigo.size(), 2) + ACodigo;
}

QByteArray TKvEscBematech::ComandoPaginaCodigo(TKvPosPaginaCodigo APagCodigo) {
    int n = 0;
    // Code pages are mapped to this printer's table numbers; pcNone, pc852 and pc1252 send no
    // command.
    switch (APagCodigo) {
    case pc437:
        n = 3;
        break;
    case pc850:
        n = 2;
        break;
    case pc860:
        n = 4;
        break;
    case pcUTF8:
        n = 8;
        break;
    case pcNone:
    case pc852:
    case pc1252:
        return {};
    }
    return ComandoBytes({ESC, 't', n});
}

bool TKvEscBematech::PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) {
    return PaginaComComando(APagCodigo);
}

QByteArray TKvEscBematech::ComandoGaveta(int NumGaveta) {
    const TKvConfigGaveta& g = PosPrinter()->ConfigGaveta;
    // The single time byte takes the larger of the on and off times; drawers 0 and 1 use ESC v,
    // higher numbers ESC 0x80. Example: TempoON 100 and TempoOFF 200 send 200.
    const int t = std::max(g.TempoON, g.TempoOFF);
    return NumGaveta < 2 ? ComandoBytes({ESC, 'v', t}) : ComandoBytes({ESC, 0x80, t});
}

QByteArray TKvEscBematech::ComandoInicializa() {
    // GS 0xF9 0x20 0: the printer's ESC/Bema command set.
    return ComandoBytes({GS, 0xF9, 0x20, 0x00}) + TKvPosPrinterClass::ComandoInicializa();
}

void TKvEscBematech::LerStatus(TKvPosPrinterStatus& AStatus) {
    // Bits 2 and 4 of the first byte both map to stImprimindo, and bits 2 and 5 of the second byte
    // both map to stSemPapel.
    static constexpr TKvBitStatus primeiro[] = {
        {2, true, stImprimindo},
        {4, true, stImprimindo},
        {3, true, stOffLine},
    };
    static constexpr TKvBitStatus segundo[] = {
        {1, true, stPoucoPapel},    {2, true, stSemPapel}, {5, true, stSemPapel},
        {4, false, stGavetaAberta}, {6, true, stErro},     {7, false, stTampaAberta},
    };
    QByteArray resposta;
    try {
        // Five bytes are asked for, but only the first two are used here. Any exception from TxRx
        // becomes an empty answer.
        resposta = PosPrinter()->TxRx(PerguntaStatus(), 5, kTempoResposta, false);
    } catch (...) {
        resposta.clear();
    }
    // Reading the status never raises: the component retries on this flag.
    if (resposta.size() < 2) {
        AStatus.Incluir(stErroLeitura);
        return;
    }
    AplicarBitsStatus(static_cast<quint8>(resposta.at(0)), primeiro, AStatus);
    AplicarBitsStatus(static_cast<quint8>(resposta.at(1)), segundo, AStatus);
}

QString TKvEscBematech::LerInfo() {
    TKvPosPrinterBase& p = *PosPrinter();
    // Unlike LerStatus, no exception from TxRx is caught here, so a failed question leaves
    // LerInfo.
    const auto perguntar = [&p](const QByteArray& comando, quint8 bytes) {
        return p.TxRx(comando, bytes, kTempoResposta, false);
    };
    const auto identificacao = [&perguntar](int item, quint8 bytes) {
        // Each identification item is the question GS 0xF9 0x27 with the item number, and the
        // answer is decoded as ANSI.
        return AnsiParaTexto(perguntar(ComandoBytes({GS, 0xF9, 0x27, item}), bytes));
    };
    QString info;
    AdicionarLinhaInfo(info, QStringLiteral("Modelo"), identificacao(0x00, 10));
    AdicionarLinhaInfo(info, QStringLiteral("Serial"), identificacao(0x01, 0));
    AdicionarLinhaInfo(info, QStringLiteral("Firmware"), identificacao(0x03, 3));
    const QByteArray status = perguntar(PerguntaStatus(), 5);
    // Needs a third status byte; Guilhotina reads "0" when its bit 2 is set and "1" when it is
    // clear.
    if (status.size() > 2)
        AdicionarLinhaInfo(info, QStringLiteral("Guilhotina"),
                           TestarBit(static_cast<quint8>(status.at(2)), 2) ? QStringLiteral("0")
                                                                           : QStringLiteral("1"));
    return info;
}

void TKvEscBematech::VerificarLogoLegado() const {
    VerificarKeyCodesLegado(PosPrinter()->ConfigLogo, QStringLiteral("Bematech"));
}

QByteArray TKvEscBematech::ComandoLogo() {
    const TKvConfigLogo& logo = PosPrinter()->ConfigLogo;
    // Two key codes name the logo by a number of two digits; one key code is the number itself.
    const int n = logo.KeyCode2 != 0 ? NumeroDosKeyCodes(logo.KeyCode1, logo.KeyCode2, 1)
                                     : NumeroLogoLegado(logo.KeyCode1);
    // Bit 0 of m is set for FatorX above 1 and bit 1 for FatorY above 1. Example: FatorX 2 and
    // FatorY 1 give m = 1; both above 1 give 3.
    const int m = (logo.FatorX > 1 ? 1 : 0) + (logo.FatorY > 1 ? 2 : 0);
    return ComandoBytes({0x1C, 'p', n, m});
}

QByteArray TKvEscBematech::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                                          int) {
    // The height is not needed: the image is sent column by column from the raster and its width.
    return ComandoImagemPorColunas(*this, RasterStr, AWidth, true);
}

QByteArray TKvEscBematech::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth,
                                                      int AHeight) {
    VerificarLogoLegado();
    // Writes the image as logo 1 through the legacy logo command.
    return ComandoGravarLogoLegado(RasterStr, AWidth, AHeight, 1);
}

QByteArray TKvEscBematech::ComandoApagarLogo() {
    VerificarLogoLegado();
    // Logo 1 redefined blank.
    return ComandoGravarLogoLegado(QByteArray(), 1, 1, 1);
}
