// The postal tracking service's answer as the orders screen reads it (the status line of an
// order) and as the movement window's tracking button reads it (description, postal unit and
// expected date of the latest event).
#include "app/data/u_Correios.h"
#include "tests/fuzz/common/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString resposta = QString::fromUtf8(EntradaFuzz(data, size));
    if (ObjetoNaoEncontrado(resposta))
        return 0;
    AceitaOuRecusa([&] { LinhaStatusCorreios(resposta); });
    AceitaOuRecusa([&] {
        const UltimoEvento ultimo = LeUltimoEvento(resposta);
        TextoJSON(ultimo.evento, QStringLiteral("descricao"));
        TextoJSON(ultimo.unidade, QStringLiteral("nome"));
        TextoJSON(ultimo.objeto, QStringLiteral("dtPrevista"));
    });
    // The date reader alone, on the start of the text.
    AceitaOuRecusa([&] { LeDataJSON(resposta.left(24)); });
    return 0;
}
