// The print roads of an order that are not built yet: each tells the user so instead of
// doing nothing. A road moves to a unit of its own when it is built.
#include "app/u_DM.h"

namespace {

void NaoImplementado(TDM& dm) {
    dm.Alerta(QStringLiteral("Atenção!"), QStringLiteral("Não implementado"));
}

} // namespace

void TDM::ImprimePedidoESC_POS(const QString&, int) {
    NaoImplementado(*this);
}

void TDM::CarregaXMLPedido() {
    NaoImplementado(*this);
}

void TDM::ImprimeXML() {
    NaoImplementado(*this);
}
