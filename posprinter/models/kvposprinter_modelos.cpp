// The model factory: ESC/POS, the Epson-derived models and the command sets of Bematech,
// Elgin, Daruma and EpsonP2.
#include "posprinter/models/kvposprinter_modelos.h"

#include "posprinter/models/kvescmodelos.h"
#include "posprinter/models/kvescpos.h"

namespace {

// Every model is built from the owning component's pointer and returned as the common model type,
// so each switch case has the same return type.
template <class Modelo> std::unique_ptr<TKvPosPrinterClass> Criar(TKvPosPrinterBase* dono) {
    return std::make_unique<Modelo>(dono);
}

// Covers the models whose command sets derive from ESC/POS; any value without a case of its own
// falls through to the plain ESC/POS Epson model rather than to no model.
std::unique_ptr<TKvPosPrinterClass> CriarModeloDerivado(TKvPosPrinterModelo modelo,
                                                        TKvPosPrinterBase* dono) {
    switch (modelo) {
    case ppEscBematech:
        return Criar<TKvEscBematech>(dono);
    case ppEscDaruma:
        return Criar<TKvEscDaruma>(dono);
    // The ppEscVox setting is served by the Elgin command set.
    case ppEscVox:
        return Criar<TKvEscElgin>(dono);
    case ppEscDiebold:
        return Criar<TKvEscDiebold>(dono);
    case ppEscEpsonP2:
        return Criar<TKvEscEpsonP2>(dono);
    case ppCustomPos:
        return Criar<TKvEscCustomPos>(dono);
    case ppEscPosStar:
        return Criar<TKvEscPosStar>(dono);
    case ppEscZJiang:
        return Criar<TKvEscZJiang>(dono);
    case ppEscGPrinter:
        return Criar<TKvEscGPrinter>(dono);
    case ppEscDatecs:
        return Criar<TKvEscDatecs>(dono);
    default:
        return Criar<TKvEscPosEpson>(dono);
    }
}

} // namespace

std::unique_ptr<TKvPosPrinterClass> CriarModeloImpressora(TKvPosPrinterModelo modelo,
                                                          TKvPosPrinterBase* dono) {
    // ppTexto and ppExterno must be handled before the derived switch, whose default would
    // otherwise give them an ESC/POS model instead of none.
    switch (modelo) {
    case ppTexto:
    case ppExterno:
        return nullptr;
    case ppEscPosEpson:
        return Criar<TKvEscPosEpson>(dono);
    default:
        return CriarModeloDerivado(modelo, dono);
    }
}
