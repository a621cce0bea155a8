/*
 * The GPrinter model is Epson ESC/POS with only the beep replaced by ESC B.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"

TKvEscGPrinter::TKvEscGPrinter(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscGPrinter"));
    Cmd().Beep = ComandoBytes({0x1B, 'B', 0x01, 0x03});
}
