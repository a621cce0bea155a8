/*
 * Runs the record helpers against a RemoteDataSet without any screen. The server queries go
 * through a separate `scratch` dataset, and the edited dataset is only read, for its key and
 * fields. Saving goes through the dataset's own connection.
 */
#include "platform/data/kvdatahelpers.h"

#include "platform/data/kvremoteconnection.h"

namespace {

// Throws EDatabase naming the dataset when it has no connection. Callers check this before any
// query runs or any change is sent.
void requireConnection(const RemoteDataSet& ds) {
    if (!ds.connection())
        throw EDatabase(QStringLiteral("%1 não tem conexão").arg(ds.name()));
}

} // namespace

int GetIDCore(RemoteDataSet& dataSet, RemoteDataSet& scratch, const QString& tabela,
              const QString& campo, const QString& generator) {
    if (!dataSet.fieldByName(campo).asString().isEmpty())
        return -1;
    requireConnection(scratch);
    // Each pass draws the next generator value and looks it up in the table, and only a value no
    // row holds is returned. For example, if the generator yields 41 and a row with 41 exists, the
    // loop draws 42. The loop has no other exit.
    for (;;) {
        scratch.close();
        scratch.setSql(QStringLiteral("select gen_id(%1, 1) from rdb$database ").arg(generator));
        scratch.open();
        const qint64 n = scratch.fieldByName(QStringLiteral("GEN_ID")).asLargeInt();
        scratch.close();
        // arg(campo, tabela) fills %1 and %2, and the later arg(n) fills %3.
        scratch.setSql(QStringLiteral("select %1 from %2 where %1 = %3").arg(campo, tabela).arg(n));
        scratch.open();
        const bool taken = !scratch.isEmpty();
        scratch.close();
        if (!taken)
            return int(n);
    }
}

void ObtemIDCore(RemoteDataSet& dataSet, RemoteDataSet& scratch, const QString& tabela,
                 const QString& campo, const QString& generator) {
    if (dataSet.state() != DataSetState::Insert)
        return;
    Field& key = dataSet.fieldByName(campo);
    if (!key.asString().trimmed().isEmpty())
        return;
    const int n = GetIDCore(dataSet, scratch, tabela, campo, generator);
    // By this point the field is empty after trimming, so -1 only comes back for a field of blanks
    // alone. A key of "  " is therefore set to 1.
    key.setAsInteger(n == -1 ? 1 : n);
}

QString VerificaFieldRequired(RemoteDataSet& dataSet,
                              const std::function<void(Field&)>& focusField) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field& f = dataSet.field(i);
        if (!f.required() || !f.asString().isEmpty())
            continue;
        if (focusField)
            focusField(f);
        return QStringLiteral("O Campo ") + f.displayLabel() +
               QStringLiteral(" deve ser preenchido!");
    }
    return {};
}

SaveOutcome SalvarRegistroCore(RemoteDataSet& dataSet, const std::function<void()>& beforeApply) {
    // With nothing pending, the result is the default: applied false and an empty error. The
    // connection is not even checked.
    if (dataSet.pendingChanges() == 0)
        return {};
    requireConnection(dataSet);
    if (beforeApply)
        beforeApply();
    return {true, dataSet.connection()->applyUpdates(dataSet)};
}
