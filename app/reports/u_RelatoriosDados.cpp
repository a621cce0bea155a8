/*
 * Walks a dataset's rows by index and serves their field values. The items connection recomputes
 * the order's money at first() and answers its four money fields from those amounts.
 */
#include "app/reports/u_RelatoriosDados.h"

void TConexaoDataSet::next() {
    // Stopping at eof keeps linha_ at most recordCount.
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

void TConexaoItensPedido::first() {
    TConexaoDataSet::first();
    valores_ = ValoresDoPedido(pedido_, dataSet());
}

QVariant TConexaoItensPedido::value(const QString& field) const {
    // Past the end, or on a row the computed values lack, the dataset's own value is read instead.
    if (eof() || linha() >= valores_.itens.size())
        return TConexaoDataSet::value(field);
    const ValoresItemPedido& item = valores_.itens[linha()];
    const auto campo = [&field](const char* nome) {
        return field.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
    };
    if (campo("PRECO"))
        return Reais(item.preco);
    if (campo("VALOR_TOTAL"))
        return Reais(item.bruto);
    if (campo("DESCONTO"))
        return Reais(item.desconto);
    if (campo("VALOR_LIQUIDO"))
        return Reais(item.liquido);
    return TConexaoDataSet::value(field);
}
