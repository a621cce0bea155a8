// The DANFE side of the two-way link with the NF-e component. Kept in this one file, apart
// from the options and texts, because it is the only place that needs the NF-e component.
#include "nfe/kvdanfe_dfereport.h"

#include "nfe/kvdanfe_excecao.h"
#include "nfe/kvnfe_model.h"

void TKvDFeDANFeReport::SetKvNFe(QObject* Value) {
    if (Value == static_cast<QObject*>(nullptr) && FKvNFe == nullptr)
        return;
    throw EKvNFeException(QStringLiteral("KvDANFE.NFE deve ser do tipo TKvNFe"));
}

void TKvDFeDANFeReport::DesligarKvNFe() {
    FKvNFe = nullptr;
}

QList<const TNFe*> TKvDFeDANFeReport::NotasDoKvNFe() const {
    return {};
}

QString TKvDFeDANFeReport::SepararPathPDF(const QString& aPath) const {
    return aPath;
}
