// The server's reading of a request body: the three protocol documents (open, apply, event)
// with their named values, and the SQL of every dataset scanned for its parameters and for the
// permission rule, as the server does before anything reaches the database; and the same bytes
// framed as a request head and a chunked body after it, and checked for UTF-8, as the server
// does before a worker takes the request.
#include "platform/data/protocol/kvjson.h"
#include "platform/data/protocol/kvsqlparams.h"
#include "server/read_rule.h"
#include "server/request_frame.h"
#include "server/server_settings.h"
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
        // The rule reads the text as the engine gets it, parameters as "?".
        const QString texto = ScanSqlParams(dataset.sql).sql;
        AceitaOuRecusa([&] { CheckReadStatement(texto, QueryLimits()); });
        AceitaOuRecusa(
            [&] { CheckRoutineUse(texto, [](const QString& nome) { return nome == u"PROC"; }); });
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
    // The same bytes as the head of a request, as the server frames it before any worker.
    const RequestFrame quadro = ScanRequestHead(std::string_view(corpo.constData(), size));
    Exigir(quadro.headBytes <= size, "o cabeçalho passa do fim da entrada");
    // What follows the head as a chunked body, arriving whole or in two parts.
    const std::string_view resto =
        std::string_view(corpo.constData(), size).substr(quadro.headBytes);
    ChunkedBody inteiro, partes;
    const ChunkedBody::State estado = inteiro.scan(resto);
    if (estado == ChunkedBody::State::Complete)
        Exigir(inteiro.end() <= resto.size(), "o corpo em partes passa do fim da entrada");
    if (partes.scan(resto.substr(0, resto.size() / 2)) == ChunkedBody::State::Incomplete)
        Exigir(partes.scan(resto) == estado &&
                   (estado != ChunkedBody::State::Complete || partes.end() == inteiro.end()),
               "o corpo em partes muda com o ritmo da chegada");
    IsValidUtf8(resto);
    AceitaOuRecusa([&] { LerAbertura(corpo); });
    AceitaOuRecusa([&] { LerAlteracoes(corpo); });
    AceitaOuRecusa([&] { LerValores(ReadEventRequest(corpo)); });
    return 0;
}
