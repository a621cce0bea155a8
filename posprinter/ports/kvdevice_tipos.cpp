/*
 * Turns each port enum into the spelling traces and messages use; each table lists its names in
 * enum order, so the value is the index.
 */
#include "posprinter/ports/kvdevice_tipos.h"

#include <array>

namespace {
// A value outside the table, such as an int cast to the enum, comes out as its number in decimal
// instead of reading past the array.
template <std::size_t N> QString NomeDaTabela(const std::array<const char*, N>& nomes, int valor) {
    if (valor < 0 || valor >= static_cast<int>(N))
        return QString::number(valor);
    return QString::fromLatin1(nomes[valor]);
}
} // namespace

QString NomeTipoDispositivo(TKvDeviceType tipo) {
    static constexpr std::array nomes = {"dtNenhum",   "dtFile", "dtSerial",
                                         "dtParallel", "dtTCP",  "dtRawPrinter",
                                         "dtHook",     "dtUSB",  "dtBlueTooth"};
    return NomeDaTabela(nomes, tipo);
}

QString NomeParidade(TKvSerialParity paridade) {
    static constexpr std::array nomes = {"pNone", "pOdd", "pEven", "pMark", "pSpace"};
    return NomeDaTabela(nomes, paridade);
}

QString NomeStop(TKvSerialStop stop) {
    static constexpr std::array nomes = {"s1", "s1eMeio", "s2"};
    return NomeDaTabela(nomes, stop);
}

QString NomeHandShake(TKvHandShake handShake) {
    static constexpr std::array nomes = {"hsNenhum", "hsXON_XOFF", "hsRTS_CTS", "hsDTR_DSR"};
    return NomeDaTabela(nomes, handShake);
}
