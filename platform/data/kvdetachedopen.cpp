/*
 * Opens a dataset without letting a worker thread touch it. The constructor, on the dataset's
 * thread, builds a private connection and dataset from the target's settings, declared fields, SQL
 * and parameters. run() fetches rows through that copy and holds them in result_. install(), back
 * on the dataset's thread, copies the SQL and parameters back and hands the rows to the target
 * through DataSetWire. Calls must go constructor, run, install.
 */
#include "platform/data/kvdetachedopen.h"

#include "platform/data/kvdatasetwire.h"

namespace {

FieldDef definitionOf(const Field& f) {
    FieldDef def;
    def.name = f.fieldName();
    def.type = f.dataType();
    def.size = f.size();
    def.required = f.required();
    def.readOnly = f.readOnly();
    def.key = f.isKey();
    def.calculated = f.calculated();
    def.displayLabel = f.displayLabel();
    def.displayFormat = f.displayFormat();
    def.alignment = f.alignment();
    return def;
}

} // namespace

// Parameters are matched by name: only those that `to` has after taking the SQL get the type and
// value, and the rest are skipped.
void CopySqlAndParams(RemoteDataSet& from, RemoteDataSet& to) {
    to.setSql(from.sql());
    for (int i = 0; i < from.params().count(); ++i) {
        const Param& p = from.params()[i];
        if (Param* copy = to.params().findParam(p.name())) {
            copy->setDataType(p.dataType());
            copy->setValue(p.value());
        }
    }
}

// Members are built in declaration order, so connection_ already exists when copy_ takes its
// address; its settings are assigned later in the body.
DetachedOpen::DetachedOpen(RemoteDataSet& dataSet)
    : target_(dataSet), copy_(&connection_, dataSet.name()) {
    // Closed, a dataset keeps only the fields it declares (those of an open go with it).
    target_.close();
    if (!target_.connection())
        throw EDatabase(QStringLiteral("%1 não tem conexão").arg(target_.name()));
    connection_ = *target_.connection();
    connection_.setStatusHandler({});
    copy_.setUpdateTable(target_.updateTable());
    copy_.setReadOnly(target_.readOnly());
    for (int i = 0; i < target_.fieldCount(); ++i)
        copy_.addField(definitionOf(target_.field(i)));
    CopySqlAndParams(target_, copy_);
}

void DetachedOpen::run() {
    // Cleared first so that a fetch that throws leaves no rows from an earlier run, and
    // hasResult() reports false.
    result_.reset();
    result_ = connection_.fetch(copy_);
}

void DetachedOpen::install() {
    // Closed even when run() brought nothing, so a failed or skipped run leaves the dataset closed
    // but with the copy's SQL and parameter values.
    target_.close();
    CopySqlAndParams(copy_, target_);
    if (!result_)
        return;
    DataSetWire::install(target_, std::move(*result_));
    result_.reset();
    // The rows are in place before finishOpen, so the open handlers it runs see them.
    DataSetWire::finishOpen(target_);
}
