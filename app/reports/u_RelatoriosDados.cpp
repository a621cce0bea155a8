#include "app/reports/u_RelatoriosDados.h"

void TConexaoDataSet::next() {
    if (!eof())
        ++linha_;
}

bool TConexaoDataSet::eof() const {
    return !dataSet_.active() || linha_ >= dataSet_.recordCount();
}

QVariant TConexaoDataSet::value(const QString& field) const {
    const Field* campo = dataSet_.findField(field);
    if (eof() || !campo)
        return {};
    return dataSet_.valueAt(linha_, campo->index());
}
