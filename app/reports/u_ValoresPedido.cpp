#include "app/reports/u_ValoresPedido.h"

#include "platform/data/kvremotedataset.h"
#include "posprinter/util/kvutil_decimal.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

double Campo(const RemoteDataSet& ds, int linha, const char* nome) {
    const Field* campo = ds.findField(QLatin1String(nome));
    if (campo == nullptr || linha >= ds.recordCount())
        return 0;
    return ds.valueAt(linha, campo->index()).toDouble();
}

// Each item's discount in cents: its own share rounded, the cents that rounding leaves between
// them and the order's discount (at most one an item) given to the items whose shares lost
// the most to the rounding, the first of equal ones.
QList<qint64> DescontosDosItens(const QList<double>& partes, qint64 desconto) {
    QList<qint64> centavos;
    qint64 soma = 0;
    for (double parte : partes) {
        centavos << Centavos(parte);
        soma += centavos.last();
    }
    const qint64 resto = desconto - soma;
    if (resto == 0 || std::abs(resto) > partes.size())
        return centavos;
    const qint64 passo = resto > 0 ? 1 : -1;
    std::vector<qsizetype> ordem(size_t(partes.size()));
    std::iota(ordem.begin(), ordem.end(), 0);
    // What rounding took from each share, in the direction the cents go.
    const auto perda = [&](qsizetype i) { return double(passo) * (partes[i] * 100 - centavos[i]); };
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](qsizetype a, qsizetype b) { return perda(a) > perda(b); });
    for (qint64 k = 0; k < std::abs(resto); ++k)
        centavos[ordem[size_t(k)]] += passo;
    return centavos;
}

} // namespace

qint64 Centavos(double valor) {
    if (!std::isfinite(valor))
        return 0;
    // As the receipt prints it: four decimals first, then two.
    TDecimal d = DecimalDe(valor);
    ArredondarDecimal(d, 4);
    ArredondarDecimal(d, 2);
    return std::llround(DecimalParaDouble(d) * 100);
}

double Reais(qint64 centavos) {
    return double(centavos) / 100;
}

ValoresPedido CalculaValoresPedido(const QList<ItemDoPedido>& itens, double valor,
                                   double desconto) {
    ValoresPedido v;
    v.total = Centavos(valor);
    v.desconto = Centavos(desconto);
    v.bruto = v.total + v.desconto;
    qint64 brutoDosItens = 0;
    double partes = 0;
    for (const ItemDoPedido& item : itens) {
        ValoresItemPedido linha;
        linha.preco = Centavos(item.preco);
        linha.bruto = Centavos(item.qtde * Reais(linha.preco));
        brutoDosItens += linha.bruto;
        partes += std::abs(item.desconto);
        v.itens.append(linha);
    }
    // Each item's share of the discount: its own, or, when the order's discount is a sum of
    // money with no share on any item, its part of the gross.
    QList<double> parte;
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (partes == 0 && brutoDosItens != 0)
            parte << Reais(v.desconto) * double(v.itens[i].bruto) / double(brutoDosItens);
        else
            parte << itens[i].desconto;
    }
    const QList<qint64> descontos = DescontosDosItens(parte, brutoDosItens - v.total);
    for (qsizetype i = 0; i < v.itens.size(); ++i) {
        v.itens[i].desconto = descontos[i];
        v.itens[i].liquido = v.itens[i].bruto - descontos[i];
    }
    return v;
}

ValoresPedido ValoresDoPedido(const RemoteDataSet& pedido, const RemoteDataSet& itens) {
    QList<ItemDoPedido> lidos;
    if (itens.active()) {
        for (int linha = 0; linha < itens.recordCount(); ++linha)
            lidos.append({Campo(itens, linha, "QTDE"), Campo(itens, linha, "PRECO"),
                          Campo(itens, linha, "DESCONTO")});
    }
    if (!pedido.active() || pedido.recordCount() == 0)
        return CalculaValoresPedido(lidos, 0, 0);
    return CalculaValoresPedido(lidos, Campo(pedido, 0, "VALOR"), Campo(pedido, 0, "DESCONTO"));
}
