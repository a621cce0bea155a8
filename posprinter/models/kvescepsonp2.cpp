#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"

namespace {

constexpr char ESC = 0x1B;

} // namespace

TKvEscEpsonP2::TKvEscEpsonP2(TKvPosPrinterBase* AOwner) : TKvPosPrinterClass(AOwner) {
    SetModeloStr(QStringLiteral("EscEpsonP2"));
    TKvPosComandos& c = Cmd();
    // No beep, alignment, cut, double height, inverse print or page mode.
    c.EspacoEntreLinhasPadrao = ComandoBytes({ESC, '2'});
    c.EspacoEntreLinhas = ComandoBytes({ESC, '0'});
    // Condensed print (SI) is the normal font; DC2 leaves it for the wider one.
    c.FonteNormal = ComandoBytes({0x0F});
    // SI sets only the font: bold, double width, italic and underline stay as they were.
    SetAtributosDaFonteNormal({ftCondensado, ftFonteB});
    c.FonteA = ComandoBytes({0x12});
    c.FonteB = ComandoBytes({0x0F});
    c.LigaCondensado = ComandoBytes({0x0F});
    c.DesligaCondensado = ComandoBytes({0x12});
    c.LigaExpandido = ComandoBytes({ESC, 'W', '1'});
    c.DesligaExpandido = ComandoBytes({ESC, 'W', '0'});
    c.LigaItalico = ComandoBytes({ESC, '4'});
    c.DesligaItalico = ComandoBytes({ESC, '5'});
    c.LigaNegrito = ComandoBytes({ESC, 'G'});
    c.DesligaNegrito = ComandoBytes({ESC, 'H'});
    c.LigaSublinhado = ComandoBytes({ESC, '-', 1});
    c.DesligaSublinhado = ComandoBytes({ESC, '-', 0});
    c.PuloDeLinha = ComandoBytes({0x0A});
    c.PuloDePagina.clear();
    c.Zera = ComandoBytes({ESC, '@', 0x0F});
    // Barcodes, QR codes and alignment blocks print their content as plain text.
    TagsNaoSuportadas() = {
        QStringLiteral("<ean8>"),         QStringLiteral("<ean13>"),
        QStringLiteral("<std>"),          QStringLiteral("<inter>"),
        QStringLiteral("<code11>"),       QStringLiteral("<code39>"),
        QStringLiteral("<code93>"),       QStringLiteral("<code128>"),
        QStringLiteral("<upca>"),         QStringLiteral("<upce>"),
        QStringLiteral("<codabar>"),      QStringLiteral("<msi>"),
        QStringLiteral("<code128a>"),     QStringLiteral("<code128b>"),
        QStringLiteral("<code128c>"),     QStringLiteral("<qrcode>"),
        QStringLiteral("<ad>"),           QStringLiteral("<ae>"),
        QStringLiteral("<ce>"),           QStringLiteral("<in>"),
        QStringLiteral("</in>"),          QStringLiteral("</corte_parcial>"),
        QStringLiteral("</corte_total>"), QStringLiteral("<logo_imprimir>"),
        QStringLiteral("</abre_gaveta>"), QStringLiteral("<abre_gaveta>"),
        QStringLiteral("</beep>"),        QStringLiteral("<mp>"),
    };
}

bool TKvEscEpsonP2::PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) {
    return PaginaComComando(APagCodigo);
}
