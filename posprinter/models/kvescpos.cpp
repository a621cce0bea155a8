/*
 * Implements the Epson ESC/POS model. The constructor fills the command table and the unsupported
 * tags. The command methods turn configuration read from the owning component (drawer, page mode,
 * font state) into byte strings. A font change is rebuilt from the component's whole font state
 * into one ESC ! byte, so its result depends on FonteStatus before the change. Page-mode,
 * positioning and cheque commands are composed from these pieces with two-byte little-endian
 * values.
 */
#include "posprinter/models/kvescpos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_bytes.h"

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

} // namespace

TKvEscPosEpson::TKvEscPosEpson(TKvPosPrinterBase* AOwner) : TKvPosPrinterClass(AOwner) {
    SetModeloStr(QStringLiteral("EscPosEpson"));
    TKvPosComandos& c = Cmd();
    c.Zera = ComandoBytes({ESC, '@'});
    c.PuloDeLinha = ComandoBytes({0x0A});
    c.PuloDePagina = ComandoBytes({0x0C});
    c.EspacoEntreLinhasPadrao = ComandoBytes({ESC, '2'});
    c.EspacoEntreLinhas = ComandoBytes({ESC, '3'});
    c.FonteNormal = ComandoBytes({ESC, '!', 0});
    c.FonteA = ComandoBytes({ESC, 'M', 0});
    c.FonteB = ComandoBytes({ESC, 'M', 1});
    // ESC M and bit 0 of ESC ! are the same setting: font A ends the condensed (small) font.
    SetAtributosDaFonteA({ftCondensado});
    c.LigaNegrito = ComandoBytes({ESC, 'E', 1});
    c.DesligaNegrito = ComandoBytes({ESC, 'E', 0});
    // GS ! writes the whole size byte, so switching double width or double height on or off also
    // resets the other.
    c.LigaExpandido = ComandoBytes({GS, '!', 0x10});
    c.DesligaExpandido = ComandoBytes({GS, '!', 0});
    c.LigaAlturaDupla = ComandoBytes({GS, '!', 1});
    c.DesligaAlturaDupla = ComandoBytes({GS, '!', 0});
    c.LigaSublinhado = ComandoBytes({ESC, '-', 1});
    c.DesligaSublinhado = ComandoBytes({ESC, '-', 0});
    c.LigaInvertido = ComandoBytes({GS, 'B', 1});
    c.DesligaInvertido = ComandoBytes({GS, 'B', 0});
    c.LigaCondensado = ComandoBytes({0x0F});
    c.DesligaCondensado = ComandoBytes({0x12});
    c.AlinhadoEsquerda = ComandoBytes({ESC, 'a', 0});
    c.AlinhadoCentro = ComandoBytes({ESC, 'a', 1});
    c.AlinhadoDireita = ComandoBytes({ESC, 'a', 2});
    c.CorteTotal = ComandoBytes({GS, 'V', 0});
    c.CorteParcial = ComandoBytes({GS, 'V', 1});
    c.Beep = ComandoBytes({ESC, '(', 'A', 5, 0, 'a', 'd', 1, '2', '2'});
    c.LigaModoPagina = ComandoBytes({ESC, 'L'});
    c.DesligaModoPagina = ComandoBytes({ESC, 'S'});
    c.ImprimePagina = ComandoBytes({ESC, 0x0C});
    // ESC/POS has no italic.
    c.LigaItalico.clear();
    c.DesligaItalico.clear();
    // This replaces any list set by the base class. Derived models then add or remove tags from
    // this one.
    TagsNaoSuportadas() = {QStringLiteral("<msi>"), QStringLiteral("<i>"), QStringLiteral("</i>")};
}

QByteArray TKvEscPosEpson::ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
    case ftNormal:
    case ftInvertido:
    case ftItalico:
    case ftFonteB:
        // These attributes go through their own table commands, not the ESC ! byte.
        return ComandoFonteTabela(TipoFonte, Ligar);
    default:
        break;
    }
    // This works on a copy of the component's font state with the change applied. FonteStatus
    // itself is not altered here.
    TKvPosFonte s = PosPrinter()->FonteStatus;
    s.Definir(TipoFonte, Ligar);
    static constexpr TKvBitModo modo[] = {
        {ftCondensado, 0}, {ftNegrito, 3}, {ftAlturaDupla, 4}, {ftExpandido, 5}, {ftSublinhado, 7},
    };
    QByteArray r = ComandoModoImpressao(s, modo);
    // Italic is not in the ESC ! byte and is appended after it. In this model the italic command
    // is empty, so nothing is added.
    if (s.Contem(ftItalico))
        r += Cmd().LigaItalico;
    return r;
}

QByteArray TKvEscPosEpson::ComandoModoImpressao(const TKvPosFonte& estado,
                                                std::span<const TKvBitModo> bits) const {
    quint32 n = 0;
    for (const TKvBitModo& b : bits)
        if (estado.Contem(b.fonte))
            LigarBit(n, b.bit);
    // Bit 0 is the font itself: left clear, ESC ! would put a printer in font B back in A.
    if (estado.Contem(ftFonteB))
        LigarBit(n, 0);
    QByteArray r = ComandoBytes({ESC, '!', static_cast<int>(n)});
    if (estado.Contem(ftInvertido))
        r += Cmd().LigaInvertido;
    return r;
}

QByteArray TKvEscPosEpson::ComandoPaginaCodigo(TKvPosPaginaCodigo APagCodigo) {
    int n = 0;
    switch (APagCodigo) {
    case pc437:
        n = 0;
        break;
    case pc850:
        n = 2;
        break;
    case pc852:
        n = 18;
        break;
    case pc860:
        n = 3;
        break;
    case pc1252:
        n = 16;
        break;
    case pcNone:
    case pcUTF8:
        // These pages have no ESC t, so the command is empty and nothing is sent.
        return {};
    }
    return ComandoBytes({ESC, 't', n});
}

QByteArray TKvEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TKvConfigGaveta& g = PosPrinter()->ConfigGaveta;
    // Drawer 1 or less uses pin 0 and any other number uses pin 1. The on and off times go as
    // single bytes.
    return ComandoBytes({ESC, 'p', NumGaveta <= 1 ? 0 : 1, g.TempoON, g.TempoOFF});
}

QByteArray TKvEscPosEpson::ComandoConfiguraModoPagina() {
    const TKvConfigModoPagina& mp = PosPrinter()->ConfigModoPagina;
    int d = 0;
    switch (mp.Direcao) {
    case dirEsquerdaParaDireita:
        d = 0;
        break;
    case dirTopoParaBaixo:
        d = 3;
        break;
    case dirDireitaParaEsquerda:
        d = 2;
        break;
    case dirBaixoParaTopo:
        d = 1;
        break;
    }
    // ESC T takes the direction. ESC W then gives left, top, width and height as two-byte
    // little-endian values, so a width of 512 is 0x00 0x02.
    return ComandoBytes({ESC, 'T', d}) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) +
           ComandoBytes({ESC, 'W'}) + InteiroParaBytesLE(mp.Esquerda, 2) +
           InteiroParaBytesLE(mp.Topo, 2) + InteiroParaBytesLE(mp.Largura, 2) +
           InteiroParaBytesLE(mp.Altura, 2);
}

QByteArray TKvEscPosEpson::ComandoPosicionaModoPagina(QPoint APoint) {
    // ESC $ takes x and GS $ takes y, each as two little-endian bytes, so x = 300 is 0x2C 0x01.
    return ComandoBytes({ESC, '$'}) + InteiroParaBytesLE(APoint.x(), 2) + ComandoBytes({GS, '$'}) +
           InteiroParaBytesLE(APoint.y(), 2);
}

QByteArray TKvEscPosEpson::ComandoEsperaCheque(quint8 SegundosEspera) const {
    // The wait is multiplied by 10 and kept to one byte. 25 gives 250, but 30 gives 300 & 0xFF =
    // 44.
    return ComandoBytes({ESC, '=', 1, ESC, 'f', 0, (SegundosEspera * 10) & 0xFF, ESC, 'J', 0});
}

QByteArray TKvEscPosEpson::ComandoCarregaCheque(bool LerCMC7, quint8 SegundosEspera) {
    // When reading CMC7, the wait built into the CMC7 command (called with 0) replaces the given
    // seconds, which are then ignored.
    const QByteArray espera = LerCMC7 ? ComandoLerCMC7(0) : ComandoEsperaCheque(SegundosEspera);
    return espera + ComandoBytes({GS, '(', 'G', 2, 0, 0x30, 0x04}) +
           ComandoBytes({GS, '(', 'G', 2, 0, 0x54, 0x01});
}

QByteArray TKvEscPosEpson::ComandoEjetarCheque() {
    // Page mode is left and the page feed is taken from the command table, so a derived model's
    // table entries are the ones sent.
    return ComandoBytes({0x10, 0x05, 0x03, 0x18}) + Cmd().DesligaModoPagina +
           ComandoBytes({0x1C, 'a', '2'}) + Cmd().PuloDePagina;
}

QByteArray TKvEscPosEpson::ComandoLerCMC7(quint8 SegundosEspera) {
    // This starts with the same wait as a plain cheque load. Through ComandoCarregaCheque the
    // seconds are always 0.
    return ComandoEsperaCheque(SegundosEspera) +
           ComandoBytes({0x1C, '(', 'f', 8, 0, 0, 0xFF, 1, 1, 2, 1, 3, 0}) +
           ComandoBytes({0x1C, 'a', '0', 1});
}
