/*
 * Adapts the Epson ESC/POS set to Datecs printers. The constructor swaps the beep for the bell
 * byte. The QR code goes out as one GS Q block instead of the ESC/POS function sequence.
 * Stored-logo key codes are held to the legacy pair, and identification is read with ESC Z and ESC
 * N.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"

#include <algorithm>

TKvEscDatecs::TKvEscDatecs(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscDatecs"));
    Cmd().Beep = ComandoBytes({0x07});
}

QByteArray TKvEscDatecs::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // The module width is capped at 14 before it is passed on with the code's length and error
    // level.
    const int modulo =
        LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), std::min(14, q.LarguraModulo()));
    // The level is sent one above the configured value. The data's length goes as two
    // little-endian bytes, so a 300-byte code gives 0x2C 0x01.
    return ComandoBytes({0x1D, 'S', 0x00, 0x1D, 'Q', 0x06, modulo, q.ErrorLevel() + 1}) +
           InteiroParaBytesLE(ACodigo.size(), 2) + ACodigo;
}

void TKvEscDatecs::VerificarKeyCodes() {
    VerificarKeyCodesLegado(PosPrinter()->ConfigLogo, ModeloStr());
}

QString TKvEscDatecs::LerInfo() {
    TKvPosPrinterBase& p = *PosPrinter();
    QString info;
    AdicionarLinhaInfo(info, QStringLiteral("Fabricante"), QStringLiteral("Datecs"));
    // ESC Z: the model name in 22 characters, then the firmware version.
    const QByteArray identificacao = p.TxRx(ComandoBytes({0x1B, 'Z'}), 0, 800, false);
    AdicionarLinhaInfo(info, QStringLiteral("Firmware"),
                       ValorInfoAparado(identificacao.mid(22, 3)));
    AdicionarLinhaInfo(info, QStringLiteral("Modelo"), ValorInfoAparado(identificacao.left(22)));
    // Not every printer knows its serial number.
    QByteArray serial;
    // A serial read that throws leaves the value empty instead of aborting the report. The ESC Z
    // read above has no such guard.
    try {
        serial = p.TxRx(ComandoBytes({0x1B, 'N'}), 0, 500, false);
    } catch (const std::exception&) {
        serial.clear();
    }
    AdicionarLinhaInfo(info, QStringLiteral("Serial"), ValorInfoAparado(serial));
    AdicionarLinhaInfo(info, QStringLiteral("Guilhotina"), QStringLiteral("0"));
    return info;
}
