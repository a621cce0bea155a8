/*
 * Portrait DANFE component: its fonts are a child object, EAN display stays off on the portrait
 * type, and printing sends one note or the linked component's notes to the portrait form.
 */
#include "nfe/danfe/kvnfe_danferl.h"

#include "nfe/danfe/frldanfe_retrato.h"

TFonte::TFonte(QObject* AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("Fonte"));
}

TKvNFeDANFeRL::TKvNFeDANFeRL(QObject* AOwner)
    : TKvNFeDANFEClass(AOwner), FFonte(new TFonte(this)) {}

TKvNFeDANFeRL::~TKvNFeDANFeRL() = default;

void TKvNFeDANFeRL::SetExibeEAN(bool Value) {
    FExibeEAN = TipoDANFE() == tiRetrato ? false : Value;
}

void TKvNFeDANFeRL::SetTipoDANFE(TpcnTipoImpressao Value) {
    if (Value != TipoDANFE())
        TKvNFeDANFEClass::SetTipoDANFE(Value);
    // Checked after the base call, on whatever type the base now holds.
    if (TipoDANFE() == tiRetrato)
        FExibeEAN = false;
}

void TKvNFeDANFeRL::ImprimirDANFE(const TNFe* ANFe) {
    const QList<const TNFe*> notas = ANFe ? QList<const TNFe*>{ANFe} : NotasDoKvNFe();
    // Every layout type of this system prints on the portrait form.
    TfrlDANFeRL::Imprimir(this, notas, TfrlDANFeRLRetrato::Criar);
}
