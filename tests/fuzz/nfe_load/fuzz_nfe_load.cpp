// The NF-e loader: any bytes, as the program hands a file or a stored column to it.
#include "nfe/reader/kvnfe_componente.h"
#include "posprinter/util/kvutil_ansi.h"
#include "tests/fuzz/common/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString texto = AnsiParaTexto(EntradaFuzz(data, size));
    TKvNFe kvnfe;
    AceitaOuRecusa([&] { kvnfe.NotasFiscais().LoadFromString(texto); });
    return 0;
}
