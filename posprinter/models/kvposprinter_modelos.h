#pragma once
// The printer models the receipt-printer component creates by its Modelo setting.
#include "posprinter/models/kvposprinter_class.h"

#include <memory>

// A new model object for the setting, owned by the caller: ESC/POS for ppEscPosEpson, the
// model of its own command set for each of the other printers. None for ppTexto (the
// component's plain-text model) and ppExterno (the caller's model).
std::unique_ptr<TKvPosPrinterClass> CriarModeloImpressora(TKvPosPrinterModelo modelo,
                                                          TKvPosPrinterBase* dono);
