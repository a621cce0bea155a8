/*
 * Maps a vehicle's fuel code to its model description through a table indexed by code minus one,
 * falling back to the stored text for any code the table lacks.
 */
#include "nfe/model/kvnfe_det.h"

#include "nfe/model/kvnfe_descricoes.h"

namespace {

// The fuel codes 1, 2, 3 ... as the model describes them.
constexpr QStringView Combustiveis[] = {u"01 - ALCOOL",
                                        u"02 - GASOLINA",
                                        u"03 - DIESEL",
                                        u"04 - GASOGENIO",
                                        u"05 - GAS METANO",
                                        u"06 - ELETRICO/FONTE INTERNA",
                                        u"07 - ELETRICO/FONTE EXTERNA",
                                        u"08 - GASOL/GAS NATURAL COMBUSTIVEL",
                                        u"09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
                                        u"10 - DIESEL/GAS NATURAL COMBUSTIVEL",
                                        u"11 - VIDE/CAMPO/OBSERVACAO",
                                        u"12 - ALCOOL/GAS NATURAL VEICULAR",
                                        u"13 - GASOLINA/GAS NATURAL VEICULAR",
                                        u"14 - DIESEL/GAS NATURAL VEICULAR",
                                        u"15 - GAS NATURAL VEICULAR",
                                        u"16 - ALCOOL/GASOLINA",
                                        u"17 - GASOLINA/ALCOOL/GAS NATURAL",
                                        u"18 - GASOLINA/ELETRICO"};

} // namespace

QString TveicProd::CombDescricao() const {
    // Text that is not a decimal integer reads as 0, so it fails the range check below and returns
    // tpComb as written.
    const int codigo = CodigoInteiro(tpComb);
    // The bound follows the table's size, so a code such as "19" or "0" prints unchanged rather
    // than indexing past either end.
    if (codigo < 1 || codigo > static_cast<int>(std::size(Combustiveis)))
        return tpComb;
    // Codes start at 1: "02" reads as 2 and picks entry 1, "02 - GASOLINA".
    return Combustiveis[codigo - 1].toString();
}
