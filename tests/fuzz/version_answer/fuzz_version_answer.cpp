// The answer of the server event "GetVersoes" as the version check at start reads it: the error
// text, then the three outputs as text.
#include "platform/data/kvremoteconnection.h"
#include "tests/fuzz/common/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray resposta = EntradaFuzz(data, size);
    EventParams parametros;
    parametros.add(QStringLiteral("modulo"), EventParam::Direction::In).value =
        QStringLiteral("RORORUVERE");
    const QStringList saidas = {QStringLiteral("versao"), QStringLiteral("link"),
                                QStringLiteral("msg")};
    for (const QString& saida : saidas)
        parametros.add(saida, EventParam::Direction::Out);
    AceitaOuRecusa([&] {
        if (!ReadEventAnswer(resposta, parametros).isEmpty())
            return;
        for (const QString& saida : saidas)
            parametros.byName(saida).value.toString();
    });
    // The answer never writes the input parameter.
    Exigir(parametros.byName(QStringLiteral("modulo")).value == QStringLiteral("RORORUVERE"),
           "a resposta alterou um parâmetro de entrada");
    return 0;
}
