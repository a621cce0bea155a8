#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr int kTempoResposta = 500; // ms for each question

// The model names by the answer to GS I n: the answer's bytes and the name.
struct NomeModelo {
    // Compared with the whole answer, byte for byte.
    QByteArray resposta;
    const char* nome;
};

// The first exact match wins; no match gives an empty name, which LerInfo replaces by the raw
// answer.
QString NomeDaResposta(const QByteArray& resposta, std::initializer_list<NomeModelo> nomes) {
    for (const NomeModelo& n : nomes)
        if (resposta == n.resposta)
            return QLatin1String(n.nome);
    return {};
}

} // namespace

TKvEscCustomPos::TKvEscCustomPos(TKvPosPrinterBase* AOwner) : TKvEscPosEpson(AOwner) {
    SetModeloStr(QStringLiteral("EscCustomPos"));
    TKvPosComandos& c = Cmd();
    c.CorteTotal = ComandoBytes({ESC, 'i'});
    c.CorteParcial = ComandoBytes({ESC, 'm'});
    // These commands become empty on this model.
    for (QByteArray* vazio :
         {&c.Beep, &c.ImprimePagina, &c.LigaModoPagina, &c.DesligaModoPagina, &c.LigaItalico,
          &c.DesligaItalico, &c.LigaCondensado, &c.DesligaCondensado})
        vazio->clear();
    QStringList& tags = TagsNaoSuportadas();
    tags.append(QStringLiteral("</beep>"));
    // Page-mode tags become unsupported, because the page-mode commands were cleared and
    // ComandoConfiguraModoPagina returns nothing.
    tags.append(TagsModoPagina());
    // Italic is a bit of the print mode on these printers.
    tags.removeAll(QStringLiteral("<i>"));
    // Italic is still printed through print-mode bit 6 in ComandoFonte, although LigaItalico and
    // DesligaItalico were cleared.
    tags.removeAll(QStringLiteral("</i>"));
}

QByteArray TKvEscCustomPos::ComandoFonte(TKvPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == ftNormal || TipoFonte == ftInvertido || TipoFonte == ftFonteB)
        return TKvEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    // A copy, so the recorded FonteStatus is not changed here; the copy, with this one attribute
    // set or cleared, gives the whole mode.
    TKvPosFonte s = PosPrinter()->FonteStatus;
    s.Definir(TipoFonte, Ligar);
    static constexpr TKvBitModo modo[] = {
        {ftCondensado, 0}, {ftNegrito, 3}, {ftAlturaDupla, 4},
        {ftExpandido, 5},  {ftItalico, 6}, {ftSublinhado, 7},
    };
    return ComandoModoImpressao(s, modo);
}

QByteArray TKvEscCustomPos::ComandoQrCode(const QByteArray& ACodigo) {
    const TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // Its modules are at least 2 dots wide.
    const int modulo =
        LarguraModuloQrCode(ACodigo.size(), q.ErrorLevel(), std::max(2, q.LarguraModulo()), 2);
    QByteArray r;
    // Function A gets 0 for QR type 2 and 1 for any other type.
    r += ComandoFuncaoQrCode(GS, 'A', ComandoBytes({q.Tipo() == 2 ? 0 : 1}));
    r += ComandoFuncaoQrCode(GS, 'B', ComandoBytes({modulo}));
    r += ComandoFuncaoQrCode(GS, 'E', ComandoBytes({q.ErrorLevel()}));
    // The stored data is prefixed with '1', and function Q with "1" prints it.
    r += ComandoFuncaoQrCode(GS, 'P', '1' + ACodigo);
    r += ComandoFuncaoQrCode(GS, 'Q', "1");
    return r;
}

QByteArray TKvEscCustomPos::ComandoConfiguraModoPagina() {
    // No page-mode set-up command is sent on this model.
    return {};
}

QByteArray TKvEscCustomPos::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    throw EPosPrinterException(TextoNativo(
        QStringLiteral("Comando GravarLogoRasterStr ainda não suportado na CustomPos")));
}

QByteArray TKvEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException(
        TextoNativo(QStringLiteral("Comando ApagarLogo ainda não suportado na CustomPos")));
}

void TKvEscCustomPos::VerificarKeyCodes() {
    VerificarKeyCodesLegado(PosPrinter()->ConfigLogo, QStringLiteral("Custom"));
}

QString TKvEscCustomPos::LerInfo() {
    TKvPosPrinterBase& p = *PosPrinter();
    const auto perguntar = [&p](int funcao, quint8 bytes) {
        return p.TxRx(ComandoBytes({GS, 'I', funcao}), bytes, kTempoResposta, false);
    };
    QString info;
    AdicionarLinhaInfo(info, QStringLiteral("Fabricante"), QStringLiteral("CUSTOM"));
    // GS I 3 answers 4 bytes, shown as the firmware.
    AdicionarLinhaInfo(info, QStringLiteral("Firmware"), AnsiParaTexto(perguntar(0x03, 4)));

    // The printer's type says which question names the model.
    QByteArray resposta = perguntar(0x01, 1);
    QString modelo;
    // A type answer of 0x8E or 0xFF is followed by GS I 0xFF (2 bytes); "_" or "e" is followed by
    // GS I 5 (1 byte). Any other answer, or an unlisted second answer, is shown as raw bytes with
    // the unprintable ones translated.
    if (resposta == ComandoBytes({0x8E}) || resposta == ComandoBytes({0xFF})) {
        resposta = perguntar(0xFF, 2);
        modelo = NomeDaResposta(resposta, {{ComandoBytes({0x02, 0x0A}), "K3"},
                                           {ComandoBytes({0x02, 0x29}), "Q3X"},
                                           {ComandoBytes({0x02, 0x4F}), "Q3X ETH"}});
    } else if (resposta == "_" || resposta == "e") {
        resposta = perguntar(0x05, 1);
        modelo = NomeDaResposta(
            resposta, {{ComandoBytes({0xBC}), "KUBE II"}, {ComandoBytes({0xA6}), "KUBE II ETH"}});
    }
    if (modelo.isEmpty())
        modelo = TraduzirNaoImprimiveis(resposta);
    AdicionarLinhaInfo(info, QStringLiteral("Modelo"), modelo);

    const QByteArray tipo = perguntar(0x02, 1);
    // Guilhotina is "1" when bit 1 of the GS I 2 answer is set, and the line is left out when no
    // byte came back.
    if (!tipo.isEmpty())
        AdicionarLinhaInfo(info, QStringLiteral("Guilhotina"),
                           TestarBit(static_cast<quint8>(tipo.at(0)), 1) ? QStringLiteral("1")
                                                                         : QStringLiteral("0"));
    return info;
}

QByteArray TKvEscCustomPos::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth,
                                                           int) {
    return ComandoImagemPorColunas(*this, RasterStr, AWidth, true);
}
