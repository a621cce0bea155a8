#pragma once
// The amounts of an order as its receipt and its A4 report print them, worked out in one place
// so that both print the same: the order's stored amount to pay (VALOR) and discount
// (DESCONTO), and item lines that add up to them.
//
// Every amount is in whole cents, taken as the printed text shows it (the value rounded to four
// decimals, then to two, halves away from zero). An item's price is its PRECO so rounded, its
// gross amount the quantity times that price, so rounded, and its discount its own share of the
// order's discount (the item's DESCONTO; when no item has one but the order has a discount,
// its part of the gross) so rounded. The few cents this rounding leaves between the items and
// the order (at most one an item) go to the items whose shares lost the most to it, so that
// each item's net (gross less discount) adds up to the stored amount to pay. Items that do not
// agree with the stored amounts by more than that (stored amounts written by other means) keep
// their own shares: their lines still add up, and the totals are the stored ones.
#include <QList>

class RemoteDataSet;

struct ValoresItemPedido {
    qint64 preco = 0;
    qint64 bruto = 0;
    qint64 desconto = 0;
    qint64 liquido = 0;
};

struct ValoresPedido {
    QList<ValoresItemPedido> itens; // in the items' order
    qint64 bruto = 0;               // VALOR + DESCONTO
    qint64 desconto = 0;            // DESCONTO
    qint64 total = 0;               // VALOR
};

struct ItemDoPedido {
    double qtde = 0;
    double preco = 0;
    double desconto = 0; // the item's share of the order's discount
};

ValoresPedido CalculaValoresPedido(const QList<ItemDoPedido>& itens, double valor, double desconto);

// From the print datasets, without moving their records: the order's VALOR and DESCONTO and the
// QTDE, PRECO and DESCONTO of each item row. A closed or empty order reads as zero.
ValoresPedido ValoresDoPedido(const RemoteDataSet& pedido, const RemoteDataSet& itens);

// A value as the whole cents it prints as.
qint64 Centavos(double valor);
double Reais(qint64 centavos);
