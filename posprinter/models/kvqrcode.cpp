/*
 * Sizes a byte-mode QR symbol from a table of the bytes that versions 1 to 40 hold at each of the
 * four error levels. Both public functions look up their row in one place, which maps any level
 * outside 0..3 to L so the table is never indexed past its end. CapacidadeQrCode reads the last
 * entry of the row, and ModulosQrCode scans the row upward for the first version that holds the
 * data.
 */
#include "posprinter/models/kvqrcode.h"

#include <array>

namespace {

// Versions run from 1 to this count, and each row of the table has one entry per version.
constexpr int kVersoes = 40;

// The bytes each version holds in byte mode, from version 1, at levels L, M, Q and H.
constexpr std::array<std::array<short, kVersoes>, kNiveisQrCode> kCapacidade = {{
    {17,   32,   53,   78,   106,  134,  154,  192,  230,  271,  321,  367,  425,  458,
     520,  586,  644,  718,  792,  858,  929,  1003, 1091, 1171, 1273, 1367, 1465, 1528,
     1628, 1732, 1840, 1952, 2068, 2188, 2303, 2431, 2563, 2699, 2809, 2953},
    {14,   26,   42,   62,   84,   106,  122,  152,  180,  213,  251,  287,  331,  362,
     412,  450,  504,  560,  624,  666,  711,  779,  857,  911,  997,  1059, 1125, 1190,
     1264, 1370, 1452, 1538, 1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331},
    {11,  20,  32,   46,   60,   74,   86,   108,  130,  151,  177,  203, 241, 258,
     292, 322, 364,  394,  442,  482,  509,  565,  611,  661,  715,  751, 805, 868,
     908, 982, 1030, 1112, 1168, 1228, 1283, 1351, 1423, 1499, 1579, 1663},
    {7,   14,  24,  34,  44,  58,  64,  84,   98,   119,  137,  155, 177, 194,
     220, 250, 280, 310, 338, 382, 403, 439,  461,  511,  535,  593, 625, 658,
     698, 742, 790, 842, 898, 958, 983, 1051, 1093, 1139, 1219, 1273},
}};

const std::array<short, kVersoes>& CapacidadesDoNivel(int nivel) {
    return kCapacidade[static_cast<std::size_t>(nivel >= 0 && nivel < kNiveisQrCode ? nivel : 0)];
}

} // namespace

qsizetype CapacidadeQrCode(int nivel) {
    return CapacidadesDoNivel(nivel).back();
}

int ModulosQrCode(qsizetype bytes, int nivel) {
    const std::array<short, kVersoes>& capacidades = CapacidadesDoNivel(nivel);
    // For example, 30 bytes at level M (1) do not fit version 1 (14) or version 2 (26), but fit
    // version 3 (42), giving 17 + 4 × 3 = 29 modules.
    for (int versao = 1; versao <= kVersoes; ++versao)
        if (bytes <= capacidades[static_cast<std::size_t>(versao - 1)])
            return 17 + 4 * versao;
    // This is reached only when the bytes exceed version 40's capacity, for example 3000 bytes at
    // L.
    return 0;
}
