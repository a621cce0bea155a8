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
