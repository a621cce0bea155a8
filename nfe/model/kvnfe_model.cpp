/*
 * Sets up a new NF-e with Brazil as the issuer's and recipient's country, and decides from the
 * cancellation event and protocol status whether it stands cancelled.
 */
#include "nfe/model/kvnfe_model.h"

namespace {

constexpr int CodigoPaisBrasil = 1058;

void DefinirBrasil(TEnderecoNFe& endereco) {
    endereco.xPais = QStringLiteral("BRASIL");
    endereco.cPais = CodigoPaisBrasil;
}

} // namespace

TNFe::TNFe() {
    infNFe.SetVersao(0);
    DefinirBrasil(Emit.EnderEmit);
    DefinirBrasil(Dest.EnderDest);
}

bool TNFe::Cancelada() const {
    // A new document's protocol status of 0 matches none of these codes, so it counts as not
    // cancelled.
    const int cStat = procNFe.cStat;
    return cancelamento.Registrado() || cStat == 101 || cStat == 135 || cStat == 151 ||
           cStat == 155;
}
