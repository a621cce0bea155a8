#pragma once
// The report data connections: a remote dataset as a source of records for the report engine.
// The connection walks the dataset's rows with a cursor of its own, so printing never moves the
// record a screen shows; a closed dataset has no records.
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

private:
    RemoteDataSet& dataSet_;
    int linha_ = 0;
};
