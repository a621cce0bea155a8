/*
 * A ZJiang variant of the Epson ESC/POS model: its constructor replaces the full-cut and beep
 * bytes, empties the three page-mode commands and marks the page-mode tags unsupported. QR codes
 * go out as a single ESC Z command, and the logo key codes are checked by the legacy rule.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"

#include <algorithm>

TKvEscZJiang::TKvEscZJiang(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscZJiang"));
    TKvPosComandos& c = Cmd();
    c.CorteTotal = ComandoBytes({0x1D, 'V', 0x01});
    c.Beep = ComandoBytes({0x1B, 'B', 0x01, 0x03});
    // No page mode.
    c.LigaModoPagina.clear();
    c.DesligaModoPagina.clear();
    c.ImprimePagina.clear();
    TagsNaoSuportadas().append(TagsModoPagina());
}

QByteArray TKvEscZJiang::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // The configured module width is held to at most 8 before it goes, with the data size and
    // error level, to LarguraModuloQrCode.
    const int modulo =
        LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), std::min(8, q.LarguraModulo()));
    // ESC Z: version chosen by the printer, level letter, module size up to 8, data length.
    return ComandoBytes({0x1B, 'Z', 0x00, LetraNivelQRCode(q.ErrorLevel()), modulo}) +
           InteiroParaBytesLE(ACodigo.size(), 2) + ACodigo;
}

void TKvEscZJiang::VerificarKeyCodes() {
    VerificarKeyCodesLegado(PosPrinter()->ConfigLogo, ModeloStr());
}
