/*
 * Fills the ESC/POS command table of an Epson-style printer. It also builds the commands that
 * depend on the printer's current settings: combined font modes, code page, cash drawer, page mode
 * and cheque handling. The fixed table is set once in the constructor. The builders read the
 * owner's font status and configuration on every call.
 */
#include "posprinter/kvescpos.h"

#include "posprinter/kvposprinter_base.h"
#include "posprinter/kvutil_bytes.h"

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// Turns each int into one byte through CaractereDoByte, so a command can be written as a list of
// codes and characters.
QByteArray Bytes(std::initializer_list<int> valores) {
    QByteArray r;
    r.reserve(static_cast<qsizetype>(valores.size()));
    for (int v : valores)
        r.append(CaractereDoByte(v));
    return r;
}

} // namespace

TKvEscPosEpson::TKvEscPosEpson(TKvPosPrinterBase* AOwner) : TKvPosPrinterClass(AOwner) {
    SetModeloStr(QStringLiteral("EscPosEpson"));
    TKvPosComandos& c = Cmd();
    c.Zera = Bytes({ESC, '@'});
    c.PuloDeLinha = Bytes({0x0A});
    c.PuloDePagina = Bytes({0x0C});
    c.EspacoEntreLinhasPadrao = Bytes({ESC, '2'});
    c.EspacoEntreLinhas = Bytes({ESC, '3'});
    c.FonteNormal = Bytes({ESC, '!', 0});
    c.FonteA = Bytes({ESC, 'M', 0});
    c.FonteB = Bytes({ESC, 'M', 1});
    c.LigaNegrito = Bytes({ESC, 'E', 1});
    c.DesligaNegrito = Bytes({ESC, 'E', 0});
    c.LigaExpandido = Bytes({GS, '!', 0x10});
    c.DesligaExpandido = Bytes({GS, '!', 0});
    c.LigaAlturaDupla = Bytes({GS, '!', 1});
    c.DesligaAlturaDupla = Bytes({GS, '!', 0});
    c.LigaSublinhado = Bytes({ESC, '-', 1});
    c.DesligaSublinhado = Bytes({ESC, '-', 0});
    c.LigaInvertido = Bytes({GS, 'B', 1});
    c.DesligaInvertido = Bytes({GS, 'B', 0});
    c.LigaCondensado = Bytes({0x0F});
    c.DesligaCondensado = Bytes({0x12});
    c.AlinhadoEsquerda = Bytes({ESC, 'a', 0});
    c.AlinhadoCentro = Bytes({ESC, 'a', 1});
    c.AlinhadoDireita = Bytes({ESC, 'a', 2});
    c.CorteTotal = Bytes({GS, 'V', 0});
    c.CorteParcial = Bytes({GS, 'V', 1});
    c.Beep = Bytes({ESC, '(', 'A', 5, 0, 'a', 'd', 1, '2', '2'});
    c.LigaModoPagina = Bytes({ESC, 'L'});
    c.DesligaModoPagina = Bytes({ESC, 'S'});
    c.ImprimePagina = Bytes({ESC, 0x0C});
    // ESC/POS has no italic.
    c.LigaItalico.clear();
    c.DesligaItalico.clear();
    // Italic has no command here, so the italic tags are listed as unsupported along with <msi>.
    TagsNaoSuportadas() = {QStringLiteral("<msi>"), QStringLiteral("<i>"), QStringLiteral("</i>")};
}

// Normal, inverted, italic and font B come straight from the table. Any other attribute is applied
// to a copy of the owner's font status, and every attribute active in that copy is sent together
// in one ESC ! byte, so switching one keeps the others. Inverted and italic, which that byte does
// not carry, follow as separate commands. Example: bold and underline on set bits 3 and 7, giving
// n = 136.
QByteArray TKvEscPosEpson::ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
    case ftNormal:
    case ftInvertido:
    case ftItalico:
    case ftFonteB:
        return ComandoFonteTabela(TipoFonte, Ligar);
    default:
        break;
    }
    TKvPosFonte s = PosPrinter()->FonteStatus;
    s.Definir(TipoFonte, Ligar);
    struct Bit {
        TKvPosTipoFonte fonte;
        int bit;
    };
    static constexpr Bit modo[] = {
        {ftCondensado, 0}, {ftNegrito, 3}, {ftAlturaDupla, 4}, {ftExpandido, 5}, {ftSublinhado, 7},
    };
    quint32 n = 0;
    for (const Bit& b : modo)
        if (s.Contem(b.fonte))
            LigarBit(n, b.bit);
    QByteArray r = Bytes({ESC, '!', static_cast<int>(n)});
    if (s.Contem(ftInvertido))
        r += Cmd().LigaInvertido;
    // LigaItalico is empty, so this adds nothing.
    if (s.Contem(ftItalico))
        r += Cmd().LigaItalico;
    return r;
}

// pcNone and pcUTF8 select no table, so no command is sent.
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
        return {};
    }
    return Bytes({ESC, 't', n});
}

// Drawer 1 and below send 0, every other drawer sends 1; the on and off times come from
// ConfigGaveta.
QByteArray TKvEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TKvConfigGaveta& g = PosPrinter()->ConfigGaveta;
    return Bytes({ESC, 'p', NumGaveta <= 1 ? 0 : 1, g.TempoON, g.TempoOFF});
}

// Sends the print direction, the line spacing and the page-mode area. The area is left, top, width
// and height, each as two bytes from InteiroParaBytesLE.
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
    return Bytes({ESC, 'T', d}) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) +
           Bytes({ESC, 'W'}) + InteiroParaBytesLE(mp.Esquerda, 2) + InteiroParaBytesLE(mp.Topo, 2) +
           InteiroParaBytesLE(mp.Largura, 2) + InteiroParaBytesLE(mp.Altura, 2);
}

// The x position follows ESC $ and the y position follows GS $, two bytes each.
QByteArray TKvEscPosEpson::ComandoPosicionaModoPagina(QPoint APoint) {
    return Bytes({ESC, '$'}) + InteiroParaBytesLE(APoint.x(), 2) + Bytes({GS, '$'}) +
           InteiroParaBytesLE(APoint.y(), 2);
}

// The wait value is SegundosEspera times ten, kept to its low byte.
QByteArray TKvEscPosEpson::ComandoEsperaCheque(quint8 SegundosEspera) const {
    return Bytes({ESC, '=', 1, ESC, 'f', 0, (SegundosEspera * 10) & 0xFF, ESC, 'J', 0});
}

QByteArray TKvEscPosEpson::ComandoCarregaCheque(bool LerCMC7, quint8 SegundosEspera) {
    // When reading CMC7, ComandoLerCMC7 gets 0, so SegundosEspera is not used.
    const QByteArray espera = LerCMC7 ? ComandoLerCMC7(0) : ComandoEsperaCheque(SegundosEspera);
    return espera + Bytes({GS, '(', 'G', 2, 0, 0x30, 0x04}) +
           Bytes({GS, '(', 'G', 2, 0, 0x54, 0x01});
}

QByteArray TKvEscPosEpson::ComandoEjetarCheque() {
    return Bytes({0x10, 0x05, 0x03, 0x18}) + Cmd().DesligaModoPagina + Bytes({0x1C, 'a', '2'}) +
           Cmd().PuloDePagina;
}

QByteArray TKvEscPosEpson::ComandoLerCMC7(quint8 SegundosEspera) {
    // The read command is preceded by the same wait command that a plain cheque load uses.
    return ComandoEsperaCheque(SegundosEspera) +
           Bytes({0x1C, '(', 'f', 8, 0, 0, 0xFF, 1, 1, 2, 1, 3, 0}) + Bytes({0x1C, 'a', '0', 1});
}
