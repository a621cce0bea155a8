// libFuzzer entry: any bytes, as the program hands a file or a stored column to the loader.
// The loader may refuse them with one of the library's exceptions, nothing else.
#include "nfe/reader/kvnfe_componente.h"
#include "posprinter/util/kvutil_ansi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString texto = AnsiParaTexto(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TKvNFe kvnfe;
    try {
        kvnfe.NotasFiscais().LoadFromString(texto);
    } catch (const Exception&) {
    }
    return 0;
}
