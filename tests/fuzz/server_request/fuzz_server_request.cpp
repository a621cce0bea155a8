// The server's reading of a request body: the three protocol documents (open, apply, event)
// with their named values, and the SQL of every dataset scanned for its parameters and for the
// permission rule, as the server does before anything reaches the database.
#include "platform/data/protocol/kvsqlparams.h"
#include "server/service_requests.h"
#include "tests/fuzz/common/fuzz_common.h"

namespace {

void LerValores(const std::vector<NamedValue>& valores) {
    for (const NamedValue& valor : valores) {
        WireValueText(valor.value);
        Exigir(FindNamed(valores, valor.name) != nullptr, "um valor não acha o próprio nome");
    }
}

void LerAbertura(const QByteArray& corpo) {
    for (const DatasetRequest& dataset : ReadOpenRequest(corpo).datasets) {
        LerValores(dataset.params);
        SqlCodeOnly(dataset.sql);
        // Each parameter of the text is bound by its name, as the server binds them.
        for (const QString& nome : ScanSqlParams(dataset.sql).occurrences)
            FindNamed(dataset.params, nome);
    }
}

void LerAlteracoes(const QByteArray& corpo) {
    for (const ChangeRequest& alteracao : ReadApplyRequest(corpo).changes) {
        LerValores(alteracao.key);
        LerValores(alteracao.values);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray corpo = EntradaFuzz(data, size);
    AceitaOuRecusa([&] { LerAbertura(corpo); });
    AceitaOuRecusa([&] { LerAlteracoes(corpo); });
    AceitaOuRecusa([&] { LerValores(ReadEventRequest(corpo)); });
    return 0;
}
