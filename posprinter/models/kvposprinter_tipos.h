#pragma once
// The kinds and settings that the receipt-printer component shares with its printer models
// and its tag translation: models, code pages, fonts, statuses, the five settings objects and
// the exception of the printing units.
#include "posprinter/util/kvexception.h"

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>

class EPosPrinterException : public Exception {
public:
    using Exception::Exception;
};

// Ordinals count from 0 in the order below; the USB protocol numbers of the printers are these
// ordinals.
enum TKvPosPrinterModelo {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppExterno
};

enum TKvPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

// The Windows code-page number of a printer code page; 0 for pcNone (plain ASCII).
constexpr int NumeroPaginaCodigo(TKvPosPaginaCodigo pagina) {
    switch (pagina) {
    case pcNone:
        return 0;
    case pc437:
        return 437;
    case pc850:
        return 850;
    case pc852:
        return 852;
    case pc860:
        return 860;
    case pcUTF8:
        return 65001;
    case pc1252:
        return 1252;
    }
    return 0;
}

enum TKvPosTipoCorte { ctTotal, ctParcial };

enum TKvPosTipoAlinhamento { alEsquerda, alCentro, alDireita };

enum TKvPosTipoFonte {
    ftNormal,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla
};

enum TKvPosTipoStatus {
    stErro,
    stApenasEscrita,
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura,
    stSlip,
    stMICR,
    stAguardandoSlip,
    stTOF,
    stBOF
};

enum TKvPosDirecao {
    dirEsquerdaParaDireita,
    dirTopoParaBaixo,
    dirDireitaParaEsquerda,
    dirBaixoParaTopo
};

enum TKvPosOperacaoCheque { agcCancelado, agcConcluido, agcSleep, agcImpressao, agcLerCMC7 };

// A set of one of the enumerations above in 16 bits: bit n is the member of ordinal n.
template <typename E> class TKvConjunto {
public:
    constexpr TKvConjunto() = default;
    constexpr TKvConjunto(std::initializer_list<E> membros) {
        for (E m : membros)
            Incluir(m);
    }
    static constexpr TKvConjunto DeBits(quint16 bits) {
        TKvConjunto c;
        c.bits_ = bits;
        return c;
    }

    constexpr bool Contem(E m) const { return (bits_ & Bit(m)) != 0; }
    constexpr void Incluir(E m) { bits_ = static_cast<quint16>(bits_ | Bit(m)); }
    constexpr void Excluir(E m) { bits_ = static_cast<quint16>(bits_ & ~Bit(m)); }
    constexpr void Definir(E m, bool incluir) { incluir ? Incluir(m) : Excluir(m); }
    constexpr void Alternar(E m) { Definir(m, !Contem(m)); }
    constexpr bool Vazio() const { return bits_ == 0; }
    constexpr quint16 Bits() const { return bits_; }

    constexpr bool operator==(const TKvConjunto&) const = default;

private:
    static constexpr quint16 Bit(E m) { return static_cast<quint16>(1u << static_cast<int>(m)); }
    quint16 bits_ = 0;
};

using TKvPosFonte = TKvConjunto<TKvPosTipoFonte>;
using TKvPosPrinterStatus = TKvConjunto<TKvPosTipoStatus>;

// QR-code settings; every write keeps the value within what the printers accept.
class TKvConfigQRCode {
public:
    int Tipo() const { return tipo_; }
    int LarguraModulo() const { return larguraModulo_; }
    int ErrorLevel() const { return errorLevel_; }
    void SetTipo(int valor) { tipo_ = std::clamp(valor, 1, 2); }
    void SetLarguraModulo(int valor) { larguraModulo_ = std::clamp(valor, 1, 16); }
    void SetErrorLevel(int valor) { errorLevel_ = std::clamp(valor, 0, 3); }

private:
    int tipo_ = 2;
    int larguraModulo_ = 4;
    int errorLevel_ = 0;
};

// The logo stored in the printer: its two key codes and its magnification.
struct TKvConfigLogo {
    bool IgnorarLogo = false;
    quint8 KeyCode1 = 32;
    quint8 KeyCode2 = 32;
    quint8 FatorX = 1;
    quint8 FatorY = 1;
};

// The cash-drawer pulse: on and off times in the printer's units.
struct TKvConfigGaveta {
    bool SinalInvertido = false; // the drawer sensor reports open as closed
    quint8 TempoON = 50;
    quint8 TempoOFF = 200;
};

// The print region and text direction of page mode.
struct TKvConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TKvPosDirecao Direcao = dirEsquerdaParaDireita;
    quint8 EspacoEntreLinhas = 0;
};

// Barcode settings; 0 means the model's default for each number.
struct TKvECFConfigBarras {
    bool MostrarCodigo = false;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};
