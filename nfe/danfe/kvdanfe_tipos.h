#pragma once
// The option types of the DANFE components: the enumerations of their properties and the
// sets of specific details an item description may carry. A set is stored as bits, bit n
// for the enumeration value n, so a stored set value means the same in every build.
#include <cstdint>
#include <initializer_list>

enum TDetFormato : std::uint8_t { tdetInteger, tdetMascara };

enum TNomeFonte : std::uint8_t { nfTimesNewRoman, nfCourierNew, nfArial };

enum TpcnTributos : std::uint8_t { trbNenhum, trbNormal, trbSeparadamente };

enum TinfAdcProd : std::uint8_t { infNenhum, infDescricao, infSeparadamente };

enum TImprimirUnidQtdeValor : std::uint8_t { iuComercial, iuTributavel, iuComercialETributavel };

enum TpcnImprimeDescAcrescItem : std::uint8_t { idaiSempre, idaiNunca, idaiComValor };

enum TPosRecibo : std::uint8_t { prCabecalho, prRodape, prEsquerda };

enum TPosReciboLayout : std::uint8_t { prlPadrao, prlBarra };

enum TpcnPercentualTributos : std::uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };

enum TpcnInformacoesDePagamento : std::uint8_t { eipNunca, eipAdicionais, eipQuadro };

enum TDetVeiculo : std::uint8_t {
    dv_tpOp,
    dv_chassi,
    dv_cCor,
    dv_xCor,
    dv_pot,
    dv_cilin,
    dv_pesoL,
    dv_pesoB,
    dv_nSerie,
    dv_tpComb,
    dv_nMotor,
    dv_CMT,
    dv_dist,
    dv_anoMod,
    dv_anoFab,
    dv_tpPint,
    dv_tpVeic,
    dv_espVeic,
    dv_VIN,
    dv_condVeic,
    dv_cMod,
    dv_cCorDENATRAN,
    dv_lota,
    dv_tpRest
};

enum TDetMedicamento : std::uint8_t { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };

enum TDetArmamento : std::uint8_t { da_tpArma, da_nSerie, da_nCano, da_descr };

enum TDetCombustivel : std::uint8_t {
    dc_cProdANP,
    dc_CODIF,
    dc_qTemp,
    dc_UFCons,
    dc_CIDE,
    dc_qBCProd,
    dc_vAliqProd,
    dc_vCIDE
};

enum TDetRastro : std::uint8_t { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

// A set of enumeration values held as bits.
template <typename E> class TConjunto {
public:
    constexpr TConjunto() = default;
    constexpr TConjunto(std::initializer_list<E> valores) {
        for (E v : valores)
            bits_ |= Bit(v);
    }
    static constexpr TConjunto FromBits(std::uint32_t bits) {
        TConjunto c;
        c.bits_ = bits;
        return c;
    }
    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr bool Contem(E v) const { return (bits_ & Bit(v)) != 0; }
    constexpr bool Vazio() const { return bits_ == 0; }
    constexpr void Incluir(E v) { bits_ |= Bit(v); }
    constexpr void Excluir(E v) { bits_ &= ~Bit(v); }
    constexpr bool operator==(const TConjunto&) const = default;

private:
    static constexpr std::uint32_t Bit(E v) { return std::uint32_t{1} << unsigned(v); }
    std::uint32_t bits_ = 0;
};

using TDetVeiculos = TConjunto<TDetVeiculo>;
using TDetMedicamentos = TConjunto<TDetMedicamento>;
using TDetArmamentos = TConjunto<TDetArmamento>;
using TDetCombustiveis = TConjunto<TDetCombustivel>;
using TDetRastros = TConjunto<TDetRastro>;
