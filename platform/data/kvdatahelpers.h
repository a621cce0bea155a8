#pragma once
// The parts of the data module's record helpers that need no screen: a new key from a
// generator, the key of a record being inserted, the first empty required field, and the
// saving of a dataset's cached changes. The data module wraps them with its status window,
// messages and silent aborts.
#include <QString>

#include <functional>

#include "platform/data/kvremotedataset.h"

// A new value for `campo` of `tabela` from `generator`, skipping values the table already
// holds (a generator may lag behind keys written by other means). -1 without asking the
// server when the field already holds text. `scratch` runs the queries; it ends closed.
int GetIDCore(RemoteDataSet& dataSet, RemoteDataSet& scratch, const QString& tabela,
              const QString& campo, const QString& generator);

// When `dataSet` is inserting and the key field is empty (blanks count as empty), fills it
// with GetIDCore's value, or 1 when that is -1.
void ObtemIDCore(RemoteDataSet& dataSet, RemoteDataSet& scratch, const QString& tabela,
                 const QString& campo, const QString& generator);

// "O Campo <label> deve ser preenchido!" for the first required field (in field order) whose
// text is empty, after handing that field to `focusField` (the screen focuses its control);
// empty when every required field holds text. Blanks are text.
QString VerificaFieldRequired(RemoteDataSet& dataSet,
                              const std::function<void(Field&)>& focusField = {});

struct SaveOutcome {
    bool applied = false; // false: nothing was pending, nothing was sent
    QString error;        // the server's error text, empty on success
};

// Applies the dataset's pending changes when there are any, calling `beforeApply` first
// (the status window). Exceptions propagate.
SaveOutcome SalvarRegistroCore(RemoteDataSet& dataSet,
                               const std::function<void()>& beforeApply = {});
