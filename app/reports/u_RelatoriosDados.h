#pragma once
// The report data connections: a remote dataset as a source of records for the report engine.
// The connection walks the dataset's rows with a cursor of its own, so printing never moves the
// record a screen shows; a closed dataset has no records.
#include "app/reports/u_ValoresPedido.h"
#include "platform/data/kvremotedataset.h"
#include "platform/report/rpdatasource.h"

class TConexaoDataSet : public ReportDataSource {
public:
    explicit TConexaoDataSet(RemoteDataSet& dataSet) : dataSet_(dataSet) {}

    RemoteDataSet& dataSet() const { return dataSet_; }

    void first() override { linha_ = 0; }
    void next() override;
    bool eof() const override;
    // A field the dataset does not have reads as an invalid value, as past the end.
    QVariant value(const QString& field) const override;

protected:
    int linha() const { return linha_; }

private:
    RemoteDataSet& dataSet_;
    int linha_ = 0;
};

// The items of the order being printed, with their money as the order prints it
// (u_ValoresPedido.h): PRECO, VALOR_TOTAL (gross), DESCONTO and VALOR_LIQUIDO (net) read as
// those amounts, so the nets add up to the order's stored amount to pay. Worked out again each
// time a report starts on the items.
class TConexaoItensPedido : public TConexaoDataSet {
public:
    TConexaoItensPedido(RemoteDataSet& itens, RemoteDataSet& pedido)
        : TConexaoDataSet(itens), pedido_(pedido) {}

    void first() override;
    QVariant value(const QString& field) const override;
    // The order's amounts, as of the last first().
    const ValoresPedido& valores() const { return valores_; }

private:
    RemoteDataSet& pedido_;
    ValoresPedido valores_;
};
