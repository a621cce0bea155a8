/*
 * Gives the Daruma model its own command bytes, set-up, barcode, QR code, status and info commands
 * on top of TKvPosPrinterClass. Configurar reads the identification through LerInfo when the port
 * can answer. From it, it takes the columns of the normal font and the condensed ratio by model
 * number, then sends the set-up command and sets FConfigurado. ComandoInicializa sends the default
 * set-up for as long as Configurar has not completed. Status comes from two one-byte questions,
 * ENQ and GS ENQ.
 */
#include "posprinter/models/kvescmodelos.h"

#include "posprinter/models/kvescmodelos_comum.h"
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1B;
constexpr int kTempoResposta = 500; // ms for each question
// Ratio used for condensed columns; Configurar switches to the narrower ratio for model numbers
// above kModeloNovo.
constexpr double kCondensadaPadrao = 0.8421;
constexpr double kCondensadaModeloNovo = 0.75;
constexpr int kModeloNovo = 20000; // model numbers above this have the narrower condensed font

// The GS k-like barcode types of ESC b, by tag.
int TipoCodBarras(const QString& tag) {
    struct Tipo {
        const char* tag;
        int tipo;
    };
    static constexpr Tipo tipos[] = {
        {"<ean13>", 1},    {"<ean8>", 2},     {"<std>", 3},      {"<inter>", 4},   {"<code128>", 5},
        {"<code128a>", 5}, {"<code128b>", 5}, {"<code128c>", 5}, {"<code39>", 6},  {"<code93>", 7},
        {"<upca>", 8},     {"<codabar>", 9},  {"<msi>", 10},     {"<code11>", 11},
    };
    for (const Tipo& t : tipos)
        if (tag == QLatin1String(t.tag))
            return t.tipo;
    return 0;
}

// The value of a line "name=value" of the identification text; empty when missing.
QString ValorDaLinha(const QString& info, const QString& nome) {
    // The first line whose text before its first "=" equals the name wins; a line starting with
    // "=" never matches.
    for (const QString& linha : info.split(QStringLiteral("\r\n"))) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual > 0 && linha.left(igual) == nome)
            return linha.mid(igual + 1);
    }
    return {};
}

// The character at a 1-based position of an answer; empty when the answer is shorter.
QString CaractereNaPosicao(const QByteArray& resposta, qsizetype posicao) {
    // Example: position 9 of a 12-byte answer reads the byte at index 8; an 8-byte answer gives
    // empty.
    return resposta.size() >= posicao ? AnsiParaTexto(resposta.mid(posicao - 1, 1)) : QString();
}

} // namespace

TKvEscDaruma::TKvEscDaruma(TKvPosPrinterBase* AOwner) : TKvPosPrinterClass(AOwner) {
    SetModeloStr(QStringLiteral("EscDaruma"));
    TKvPosComandos& c = Cmd();
    c.Beep = ComandoBytes({0x07});
    c.AlinhadoCentro = ComandoBytes({ESC, 'j', 1});
    c.AlinhadoDireita = ComandoBytes({ESC, 'j', 2});
    c.AlinhadoEsquerda = ComandoBytes({ESC, 'j', 0});
    c.CorteParcial = ComandoBytes({ESC, 'm'});
    // Partial and full cut send the same ESC m.
    c.CorteTotal = ComandoBytes({ESC, 'm'});
    c.LigaAlturaDupla = ComandoBytes({ESC, 'w', 1});
    c.DesligaAlturaDupla = ComandoBytes({ESC, 'w', 0});
    c.EspacoEntreLinhasPadrao = ComandoBytes({ESC, '2'});
    c.EspacoEntreLinhas = ComandoBytes({ESC, '3'});
    // ESC ! 0 followed by 0x12, the same byte as DesligaCondensado.
    c.FonteNormal = ComandoBytes({ESC, '!', 0, 0x12});
    // DC2 ends the condensed font; the other attributes have commands of their own here.
    SetAtributosDaFonteNormal({ftCondensado, ftFonteB});
    c.FonteA = ComandoBytes({0x14});
    // FonteB is the same command as LigaCondensado.
    c.FonteB = ComandoBytes({ESC, 0x0F});
    c.LigaCondensado = ComandoBytes({ESC, 0x0F});
    c.DesligaCondensado = ComandoBytes({0x12});
    c.LigaExpandido = ComandoBytes({ESC, 'W', 1});
    c.DesligaExpandido = ComandoBytes({ESC, 'W', 0});
    c.LigaItalico = ComandoBytes({ESC, '4', 1});
    c.DesligaItalico = ComandoBytes({ESC, '4', 0});
    c.LigaNegrito = ComandoBytes({ESC, 'E'});
    c.DesligaNegrito = ComandoBytes({ESC, 'F'});
    c.LigaSublinhado = ComandoBytes({ESC, '-', 1});
    c.DesligaSublinhado = ComandoBytes({ESC, '-', 0});
    c.PuloDeLinha = ComandoBytes({0x0A});
    c.PuloDePagina.clear();
    c.Zera = ComandoBytes({ESC, '@'});
    // The default ratio, in use until Configurar reads the model.
    RazaoColunaFonte().Condensada = kCondensadaPadrao;
    TagsNaoSuportadas() = {QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

QByteArray TKvEscDaruma::ComandoConfiguracao(char c) const {
    // ESC 0xC6 and 40 parameters; "X" leaves a parameter as the printer has it.
    return ComandoBytes({ESC, 0xC6}) + QByteArray(30, 'X') + c + QByteArray(9, 'X');
}

void TKvEscDaruma::Configurar() {
    // Cleared first, so an early return or an exception from LerInfo leaves ComandoInicializa
    // sending the default set-up.
    FConfigurado = false;
    TKvPosPrinterBase& p = *PosPrinter();
    // Only these ports can answer the identification the set-up depends on.
    if (!p.PortaSerialTCPouDLL())
        return;
    const QString info = LerInfo();
    bool ok = false;
    const int colunas = ValorDaLinha(info, QStringLiteral("Colunas")).toInt(&ok);
    // The column count is replaced only when the value parses as an integer.
    if (ok)
        p.ColunasFonteNormal = colunas;
    const int modelo = ValorDaLinha(info, QStringLiteral("Modelo")).toInt(&ok);
    const bool modeloNovo = ok && modelo > kModeloNovo;
    RazaoColunaFonte().Condensada = modeloNovo ? kCondensadaModeloNovo : kCondensadaPadrao;
    // "0" for new models and "1" otherwise; "1" is also the default that ComandoInicializa sends.
    p.EnviarStringPorta(ComandoConfiguracao(modeloNovo ? '0' : '1'));
    FConfigurado = true;
}

QByteArray TKvEscDaruma::ComandoInicializa() {
    const QByteArray configuracao = FConfigurado ? QByteArray() : ComandoConfiguracao('1');
    return configuracao + TKvPosPrinterClass::ComandoInicializa();
}

bool TKvEscDaruma::PaginaCodigoSuportada(TKvPosPaginaCodigo APagCodigo) {
    return PaginaComComando(APagCodigo);
}

QByteArray TKvEscDaruma::ComandoCodBarras(const QString& ATag, const QByteArray& ACodigo) {
    const int tipo = TipoCodBarras(ATag.toLower());
    if (tipo == 0)
        return ACodigo;
    const TKvECFConfigBarras& b = PosPrinter()->ConfigBarras;
    // 0 means the default; other values are clamped. Example: width 7 becomes 5, and height 30
    // becomes 50.
    const int largura = b.LarguraLinha == 0 ? 2 : std::clamp(b.LarguraLinha, 2, 5);
    const int altura = b.Altura == 0 ? 50 : std::clamp(b.Altura, 50, 200);
    // The barcode data ends with a NUL byte.
    return ComandoBytes({ESC, 'b', tipo, largura, altura, b.MostrarCodigo ? 1 : 0}) + ACodigo +
           '\0';
}

QByteArray TKvEscDaruma::ComandoQrCode(const QByteArray& ACodigo) {
    TKvConfigQRCode& q = PosPrinter()->ConfigQRCode;
    int largura = std::clamp(q.LarguraModulo(), 3, 7);
    int minimo = 3;
    // Level 0 lets the printer choose; its smallest symbol (level L) is the one measured.
    int nivelMedido = q.ErrorLevel();
    // Level 0 is sent as a NUL byte, which leaves the level to the printer.
    char nivel = q.ErrorLevel() == 0 ? '\0' : LetraNivelQRCode(q.ErrorLevel());
    // Over 256 bytes: the module goes to at least 4, the stored setting is raised to 4, and level
    // 0 becomes M, measured as level 1.
    if (ACodigo.size() > 256) {
        // Longer data needs at least module size 4 and a fixed level; the setting follows.
        largura = std::max(largura, 4);
        minimo = 4;
        if (q.LarguraModulo() < 4)
            q.SetLarguraModulo(4);
        if (nivel == '\0') {
            nivel = 'M';
            nivelMedido = 1;
        }
    }
    largura = LarguraModuloQrCode(ACodigo.size(), nivelMedido, largura, minimo);
    // The length counts the data plus the width and level bytes. Example: 100 bytes of data give
    // 102, sent as 0x66 0x00.
    return ComandoBytes({ESC, 0x81}) + InteiroParaBytesLE(ACodigo.size() + 2, 2) +
           ComandoBytes({largura, nivel}) + ACodigo;
}

QByteArray TKvEscDaruma::ComandoLogo() {
    return ComandoBytes({0x16, 0x08, 0x16, 0x09});
}

QByteArray TKvEscDaruma::ComandoGaveta(int) {
    // The drawer number is not used: every drawer gets ESC p.
    return ComandoBytes({ESC, 'p'});
}

void TKvEscDaruma::LerStatus(TKvPosPrinterStatus& AStatus) {
    static constexpr TKvBitStatus enq[] = {
        {0, true, stImprimindo}, {3, true, stErro},        {4, false, stOffLine},
        {5, true, stSemPapel},   {7, true, stTampaAberta},
    };
    static constexpr TKvBitStatus gsEnq[] = {
        {0, true, stPoucoPapel},   {1, true, stSemPapel}, {3, true, stOffLine},
        {4, false, stTampaAberta}, {6, true, stErro},     {7, true, stGavetaAberta},
    };
    TKvPosPrinterBase& p = *PosPrinter();
    const auto perguntar = [&](const QByteArray& comando, std::span<const TKvBitStatus> bits) {
        const QByteArray resposta = p.TxRx(comando, 1, kTempoResposta, false);
        // No byte is no status: reported as a failed reading, never as a healthy printer.
        if (resposta.isEmpty())
            return false;
        AplicarBitsStatus(static_cast<quint8>(resposta.at(0)), bits, AStatus);
        return true;
    };
    try {
        // Both questions must answer; a missing first byte skips the second question. Any
        // exception, or a missing byte, ends in stErroLeitura.
        if (perguntar(ComandoBytes({0x05}), enq) && perguntar(ComandoBytes({0x1D, 0x05}), gsEnq))
            return;
    } catch (...) {
    }
    AStatus.Incluir(stErroLeitura);
}

QString TKvEscDaruma::LerInfo() {
    TKvPosPrinterBase& p = *PosPrinter();
    const auto perguntar = [&p](int funcao) {
        return p.TxRx(ComandoBytes({ESC, funcao}), '\r', kTempoResposta, true);
    };
    // The answers start with a byte of their own before the value.
    const auto semPrimeiro = [](const QByteArray& resposta) {
        return AnsiParaTexto(resposta.mid(1));
    };
    QString info;
    AdicionarLinhaInfo(info, QStringLiteral("Fabricante"), QStringLiteral("Daruma"));
    AdicionarLinhaInfo(info, QStringLiteral("Firmware"), semPrimeiro(perguntar(0xC7)));
    AdicionarLinhaInfo(info, QStringLiteral("Modelo"), semPrimeiro(perguntar(0xC3)));
    const QByteArray parametros = perguntar(0xE5);
    // Positions count from the answer's first byte, which is not dropped here as it is for
    // firmware and model.
    AdicionarLinhaInfo(info, QStringLiteral("Guilhotina"), CaractereNaPosicao(parametros, 9));
    const QString colunas = CaractereNaPosicao(parametros, 12);
    // Column code "1" gives 52 and "2" gives 34; anything else, including a missing character,
    // gives 48.
    AdicionarLinhaInfo(info, QStringLiteral("Colunas"),
                       colunas == u"1"   ? QStringLiteral("52")
                       : colunas == u"2" ? QStringLiteral("34")
                                         : QStringLiteral("48"));
    AdicionarLinhaInfo(info, QStringLiteral("CodPage"), CaractereNaPosicao(parametros, 40));
    return info;
}
