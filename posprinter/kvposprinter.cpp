/*
 * Implements TKvPosPrinter: choosing and swapping the printer model, activating and deactivating
 * the port, the print pipeline, and logging. Ativar runs the vendor hook setup, USB identification
 * and the code-page check before the device opens and the model is configured. Imprimir joins the
 * buffered lines with the text, encodes it, normalizes line breaks, decodes tags and hands each
 * copy to EnviarStringDevice. EnviarStringDevice opens the port, prepends the model's init command
 * while Inicializada is false, offers the bytes to OnEnviarStringDevice and otherwise writes them
 * to the device. Ativar, Desativar, FecharPorta, Zerar, Reset and Inicializar all set or clear the
 * shared Inicializada flag, and ativo_ decides whether Imprimir may activate the printer itself.
 */
#include "posprinter/kvposprinter.h"

#include "posprinter/models/kvposprinter_modelos.h"
#include "posprinter/ports/kvdevice_hook_vendor.h"
#include "posprinter/ports/kvdevice_usb_api.h"
#include "posprinter/ports/kvusbid.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_log.h"
#include "posprinter/util/kvutil_texto.h"

#include <QThread>

#include <cmath>

// A USB device names its model by ordinal: the port layer knows the highest one.
static_assert(ppExterno == KvUSBIDProtocoloMaximo);

namespace {

// CortarPapel and AbrirGaveta sleep for this long on the caller's thread after sending their
// command, so the next send waits.
constexpr int kPausaAposMecanica = 500; // ms after a cut or a drawer pulse

// Indexed by the model's ordinal, so the order must follow TKvPosPrinterModelo, from ppTexto at 0
// to ppExterno last. It is used only for log text.
const char* const kNomesModelo[] = {
    "ppTexto",       "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",  "ppEscVox",
    "ppEscDiebold",  "ppEscEpsonP2",  "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
    "ppEscGPrinter", "ppEscDatecs",   "ppExterno",
};

QString NomeModelo(TKvPosPrinterModelo modelo) {
    return QString::fromLatin1(kNomesModelo[modelo]);
}

// Indexed by the PaginaDeCodigo ordinal, for the error message of VerificarPaginaDeCodigo.
const char* const kNomesPagina[] = {"pcNone", "pc437",  "pc850", "pc852",
                                    "pc860",  "pcUTF8", "pc1252"};

// Frames each log banner with CR LF, then 80 dashes, then CR LF.
QString Separador() {
    return QStringLiteral("\r\n") + QString(80, u'-') + QStringLiteral("\r\n");
}

QString SimNao(bool valor) {
    return valor ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

// Every CR LF, then every CR, then every LF made the model's line feed, each step skipped
// when the line feed already is that break.
QByteArray TrocarQuebras(QByteArray texto, const QByteArray& puloDeLinha) {
    // Most texts hold no CR at all: one look for it spares the two searches.
    const bool temCR = texto.contains('\r');
    // Example with line feed "\n" and text "a\r\nb\rc": step one gives "a\nb\rc", step two gives
    // "a\nb\nc", and step three is skipped. CR LF pairs must go first, or the lone-CR step would
    // split each pair into two breaks.
    if (temCR && puloDeLinha != "\r\n")
        texto.replace("\r\n", puloDeLinha);
    if (temCR && puloDeLinha != "\r")
        texto.replace('\r', puloDeLinha);
    if (puloDeLinha != "\n")
        texto.replace('\n', puloDeLinha);
    return texto;
}

} // namespace

TKvPosPrinter::TKvPosPrinter() {
    // The port lists and identifies receipt printers only.
    device_.WinUSB().SetHardwareType(htPOSPrinter);
    // Each change to the buffer lets BufferAlterado flush it once it grows past LinhasBuffer.
    buffer_.OnAlterado = [this] { BufferAlterado(); };
}

TKvPosPrinter::~TKvPosPrinter() {
    // Clears the device's hook callbacks, which capture this, before the hook object goes.
    LiberarHook();
}

// ---- Model

void TKvPosPrinter::SetModelo(TKvPosPrinterModelo AValue) {
    // Setting the model it already has keeps the current model object and leaves the printer
    // active.
    if (AValue == modelo_)
        return;
    if (ativo_)
        Desativar();
    Log(QStringLiteral("SetModelo(") + NomeModelo(AValue) + u')');
    // Refused before anything changes, so the previous model stays in use.
    if (AValue == ppExterno && modeloExterno_ == nullptr)
        throw EPosPrinterException(TextoNativo(QStringLiteral("Nenhum Modelo Externo atribuído")));
    // The new object is built before the old one is touched, so a failure here leaves the current
    // model in place.
    std::unique_ptr<TKvPosPrinterClass> novo = CriarModeloImpressora(AValue, this);
    // Leaving an external model restores the send handler that Loaded saved.
    if (modeloExterno_ != nullptr && PosPrinter() == modeloExterno_)
        OnEnviarStringDevice = onEnviarStringDeviceDefault_;
    modeloProprio_ = std::move(novo);
    SetPosPrinter(AValue == ppExterno ? modeloExterno_ : modeloProprio_.get());
    modelo_ = AValue;
}

void TKvPosPrinter::SetModeloExterno(TKvPosPrinterClass* AValue) {
    if (AValue == modeloExterno_)
        return;
    Log(QStringLiteral("SetModeloExterno()"));
    // SetModelo does nothing when the model already is ppTexto; only the pointer is cleared then.
    if (AValue == nullptr) {
        SetModelo(ppTexto);
        // The caller's object may go away now: never keep a pointer to it.
        modeloExterno_ = nullptr;
        return;
    }
    // Unlike SetModelo, this does not deactivate the printer; the caller's object is configured at
    // once.
    modeloProprio_.reset();
    modeloExterno_ = AValue;
    SetPosPrinter(AValue);
    modelo_ = ppExterno;
    AValue->Configurar();
}

// ---- Activation

void TKvPosPrinter::SetAtivo(bool AValue) {
    if (AValue)
        Ativar();
    else
        Desativar();
}

void TKvPosPrinter::GravarBanner(const QString& titulo, const QString& detalhes) {
    // Without a log handler or file, neither the time nor the text is built.
    if (!GravandoLog())
        return;
    const QString momento =
        FormatarDataHora(DataHoraAtual(), QStringLiteral("dd/mm/yy hh:nn:ss:zzz"));
    // Traduz and AdicionaTempo are both false: the banner carries its own time stamp.
    GravarLog(TextoParaAnsi(Separador() + titulo + QStringLiteral(" - ") + momento + detalhes +
                            Separador()),
              false, false);
}

// A second call does nothing. If any step before device_.Ativar throws, ativo_ stays false and the
// port stays closed.
void TKvPosPrinter::Ativar() {
    if (ativo_)
        return;
    QString detalhes = QStringLiteral("\r\n  - Modelo.: ") + PosPrinter()->ModeloStr() +
                       QStringLiteral("\r\n  - TimeOut: ") + QString::number(device_.TimeOut()) +
                       QStringLiteral("\r\n  - Porta..: ") + Porta() +
                       QStringLiteral("\r\n  - Tipo...: ") +
                       NomeTipoDispositivo(device_.DeviceType()).mid(2, 20);
    if (device_.IsSerialPort())
        detalhes += QStringLiteral("\r\n  - Params.: ") + device_.DeviceToString(false);
    GravarBanner(QStringLiteral("ATIVAR"), detalhes);
    // The order matters: the hook and the USB identification may both change the model, so the
    // code page is checked only against the final model, and only then does the port open.
    ConfigurarHook();
    AjustarModeloPeloDispositivoUSB();
    VerificarPaginaDeCodigo();
    device_.Ativar();
    ativo_ = true;
    PosPrinter()->Configurar();
    // The first send after activation prepends the model's init command, and the capabilities are
    // asked for again.
    Inicializada = false;
    LimparCapacidades();
}

void TKvPosPrinter::Desativar() {
    if (!ativo_)
        return;
    GravarBanner(QStringLiteral("DESATIVAR"), QString());
    // The component ends inactive even when the port fails to close.
    struct Final {
        TKvPosPrinter& p;
        ~Final() {
            p.ativo_ = false;
            p.Inicializada = false;
            p.LimparCapacidades();
        }
    } final{*this};
    device_.Desativar();
}

// The USB layer identifies the device behind a serial or USB port: a label printer or fiscal
// device is refused, and a known printer's protocol (a model ordinal) selects its model.
void TKvPosPrinter::AjustarModeloPeloDispositivoUSB() {
    // These defaults let a device the USB layer cannot identify pass unchanged.
    TKvUSBHardwareType tipo = htPOSPrinter;
    int protocolo = 0;
    device_.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    // Every hardware type ordered after htPOSPrinter is refused.
    if (tipo > htPOSPrinter)
        throw EPosPrinterException(TextoNativo(
            QStringLiteral("Porta: %1 não está conectada a uma Impressora").arg(Porta())));
    // A protocol from 1 to ppExterno is taken as a model ordinal; 0 or anything above that keeps
    // the current model.
    if (protocolo > 0 && protocolo <= ppExterno)
        SetModelo(static_cast<TKvPosPrinterModelo>(protocolo));
}

// Text sent in a page the printer cannot be set to would print as another page's characters.
void TKvPosPrinter::VerificarPaginaDeCodigo() {
    if (PosPrinter()->PaginaCodigoSuportada(PaginaDeCodigo))
        return;
    throw EPosPrinterException(TextoNativo(
        QStringLiteral("Página de código %1 não suportada pelo modelo %2")
            .arg(QLatin1String(kNomesPagina[PaginaDeCodigo]), PosPrinter()->ModeloStr())));
}

// ---- Vendor-library hooks

void TKvPosPrinter::ConfigurarHook() {
    // Any other port type drops a hook left over from earlier.
    if (device_.DeviceType() != dtHook) {
        LiberarHook();
        return;
    }
    // For a port such as "x:brand", the brand is the text after the first colon, upper-cased and
    // passed through Aparar. With no colon, or nothing after it, the first available vendor
    // library is used.
    const QString porta = Porta().toUpper();
    const qsizetype doisPontos = porta.indexOf(u':');
    QString marca = doisPontos < 0 ? QString() : Aparar(porta.mid(doisPontos + 1));
    if (marca.isEmpty()) {
        marca = MarcaHookDisponivel();
        if (marca.isEmpty())
            throw EPosPrinterException(
                TextoNativo(QStringLiteral("Nenhuma biblioteca de modo USB encontrada")));
    }
    // The same brand keeps its hook; it is neither made again nor re-initialized.
    if (hook_) {
        if (marcaHook_ == marca)
            return;
        LiberarHook();
    }
    hook_ = CriarHookDaMarca(marca);
    if (!hook_)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Marca %1, não tem suporte em modo USB").arg(marca)));
    marcaHook_ = marca;
    // The hook's model ordinal selects the model before Init runs and the events are connected.
    SetModelo(static_cast<TKvPosPrinterModelo>(hook_->PosPrinterModel()));
    hook_->Init();
    LigarEventosHook();
}

void TKvPosPrinter::LigarEventosHook() {
    // Each callback dereferences hook_, so it holds only while the hook exists; LiberarHook clears
    // them before freeing it.
    device_.SetHookAtivar([this](const QString& APort, const QString&) { hook_->Open(APort); });
    device_.SetHookDesativar([this](const QString&) { hook_->Close(); });
    device_.SetHookEnviaString([this](const QByteArray& cmd) { hook_->WriteData(cmd); });
    device_.SetHookLeString([this](int NumBytes, int ATimeOut, QByteArray& Retorno) {
        Retorno = hook_->ReadData(NumBytes, ATimeOut);
    });
}

void TKvPosPrinter::LiberarHook() {
    device_.SetHookAtivar({});
    device_.SetHookDesativar({});
    device_.SetHookEnviaString({});
    device_.SetHookLeString({});
    hook_.reset();
    marcaHook_.clear();
}

// ---- Port

void TKvPosPrinter::AbrirPorta() {
    if (device_.Ativo())
        return;
    Log(QStringLiteral("Ativando a porta: ") + Porta());
    device_.Ativar();
}

void TKvPosPrinter::FecharPorta() {
    if (!device_.Ativo())
        return;
    Log(QStringLiteral("Desativando a porta: ") + Porta());
    device_.Desativar();
    // A serial printer keeps its state while the line is closed; the others may not.
    if (!device_.IsSerialPort())
        Inicializada = false;
}

void TKvPosPrinter::EnviarStringDevice(QByteArray AString) {
    // An empty send writes nothing, not even the init command.
    if (AString.isEmpty())
        return;
    try {
        AbrirPorta();
        if (!Inicializada) {
            const QByteArray init = PosPrinter()->ComandoInicializa();
            // Init counts as done when the model has none or when the data already carries it.
            Inicializada = init.isEmpty() || AString.contains(init);
            // The reset command goes out alone. Zerar and Reset clear Inicializada right after it.
            if (!Inicializada && AString != PosPrinter()->Cmd().Zera) {
                if (GravandoLog())
                    GravarLog("EnviarStringDevice - Inicializando: " + init, true);
                AString.prepend(init);
                Inicializada = true;
            }
        }
        bool tratado = false;
        // A handler that sets tratado takes over the write; init is still counted as sent.
        if (OnEnviarStringDevice)
            OnEnviarStringDevice(AnsiParaTexto(AString), tratado);
        if (GravandoLog())
            GravarLog((tratado ? "OnEnviarStringDevice(" : "EnviarStringDevice(") + AString + ")",
                      true);
        if (!tratado)
            device_.EnviaString(AString);
    } catch (...) {
        // With ControlePorta the port is closed on failure too, and the original error is
        // rethrown.
        if (ControlePorta) {
            try {
                FecharPorta();
            } catch (...) {
                // The send's own error is the one to report.
            }
        }
        throw;
    }
    if (ControlePorta)
        FecharPorta();
}

// ---- Printing

void TKvPosPrinter::BufferAlterado() {
    // With LinhasBuffer 3, adding a fourth line prints and empties all four.
    if (LinhasBuffer <= 0 || buffer_.Count() <= LinhasBuffer)
        return;
    Log(QStringLiteral("Esvaziando Buffer: %1 linhas").arg(buffer_.Count()));
    Imprimir(QString(), false, true, true, 1);
}

void TKvPosPrinter::VerificarStatusAntesDeImprimir() {
    // Problems are checked in this table's order, so only the first is reported. A status that
    // could not be read (stErroLeitura) is not in the table and does not stop the print.
    const TKvPosPrinterStatus s = LerStatusImpressora(1);
    const struct {
        TKvPosTipoStatus status;
        const char* texto;
    } problemas[] = {
        {stTampaAberta, "com Tampa Aberta"},
        {stSemPapel, "Sem Papel"},
        {stOffLine, "Desligada"},
        {stErro, "em Erro"},
    };
    for (const auto& p : problemas)
        if (s.Contem(p.status))
            throw EPosPrinterException(
                TextoNativo(QStringLiteral("Impressora ") + QString::fromUtf8(p.texto)));
}

QByteArray TKvPosPrinter::CodificarPaginaDeCodigo(const QString& texto) const {
    const int pagina = NumeroPaginaCodigo(PaginaDeCodigo);
    // Page number 0 sends the text through TextoParaAnsi with its accents removed.
    if (pagina == 0)
        return TextoParaAnsi(RemoverAcentos(texto));
    // Straight from the text to the printer's page: a detour through Windows-1252 would lose
    // every character that page lacks (the Polish letters of 852, the box drawings of 437).
    return TextoParaPaginaCodigo(texto, pagina);
}

QByteArray TKvPosPrinter::CodificarParaTags(const QString& texto) const {
    QByteArray bytes = CodificarPaginaDeCodigo(texto);
    RecusarCodigosNumericosDobrados(texto, bytes);
    return bytes;
}

QByteArray TKvPosPrinter::ProcessarTags(QByteArray texto) {
    PosPrinter()->AntesDecodificar(texto);
    QByteArray decodificado = TagProcessor().DecodificarTagsFormatacao(texto);
    PosPrinter()->DepoisDecodificar(decodificado);
    return decodificado;
}

void TKvPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags,
                             bool CodificarPagina, int Copias) {
    const TKvPosComandos& cmd = PosPrinter()->Cmd();
    QString texto;
    {
        // Whatever happens up to here, the buffered lines are spent.
        struct Esvaziar {
            TKvListaLinhas& buffer;
            ~Esvaziar() { buffer.Clear(); }
        } esvaziar{buffer_};
        // Only with ControlePorta may a print activate the printer itself.
        if (!ativo_ && !ControlePorta)
            throw EPosPrinterException(TextoNativo(QStringLiteral("Não está Ativo")));
        if (!ativo_)
            Ativar();
        if (VerificarImpressora)
            VerificarStatusAntesDeImprimir();
        const QString pulo = AnsiParaTexto(PosPrinter()->Cmd().PuloDeLinha);
        // Example: buffered "A" and "BC" with line feed "\n", plus "D", reserve 1+1+2+1+1 = 6
        // characters and build "A\nBC\nD". AString gets no line feed unless PulaLinha asks for
        // one.
        qsizetype tamanho = AString.size();
        for (const QString& linha : buffer_.Linhas())
            tamanho += linha.size() + pulo.size();
        texto.reserve(tamanho);
        for (const QString& linha : buffer_.Linhas())
            texto.append(linha).append(pulo);
    }
    texto += AString;
    Log(QStringLiteral("Imprimir, Copias:%1, DecodificarTags:%2, TraduzirTags:%3")
            .arg(Copias)
            .arg(SimNao(DecodificarTags), SimNao(TraduzirTags())));
    if (GravandoLog())
        GravarLog(TextoParaAnsi(texto), true);

    // Without page encoding, tags are still decoded later but the numeric-barcode check is
    // skipped.
    QByteArray bytes = !CodificarPagina  ? TextoParaAnsi(texto)
                       : DecodificarTags ? CodificarParaTags(texto)
                                         : CodificarPaginaDeCodigo(texto);
    // Breaks are normalized before tags are decoded, so the line feeds that the tag commands
    // produce stay untouched.
    bytes = TrocarQuebras(bytes, cmd.PuloDeLinha);
    if (PulaLinha)
        bytes += cmd.PuloDeLinha;
    if (DecodificarTags)
        bytes = ProcessarTags(bytes);
    // Copias of 0 or less sends nothing. Init is prepended only to the first copy, unless
    // ControlePorta closes a non-serial port between copies and clears Inicializada.
    for (int i = 0; i < Copias; ++i)
        EnviarStringDevice(bytes);
}

void TKvPosPrinter::ImprimirCmd(const QByteArray& AString) {
    // Pending lines go out first, so they print before the command.
    if (!buffer_.Vazio())
        Imprimir(QString(), false, true, true, 1);
    if (!AString.isEmpty())
        EnviarStringDevice(AString);
}

void TKvPosPrinter::Zerar() {
    Log(QStringLiteral("Zerar"));
    // Sends the reset, forgets the init and font state, then sends the init command explicitly.
    // Reset does the same without the last step.
    ImprimirCmd(PosPrinter()->Cmd().Zera);
    Inicializada = false;
    FonteReiniciada();
    Inicializar();
}

void TKvPosPrinter::Inicializar() {
    Log(QStringLiteral("Inicializar"));
    ImprimirCmd(PosPrinter()->ComandoInicializa());
    Inicializada = true;
}

void TKvPosPrinter::Reset() {
    Log(QStringLiteral("Reset"));
    ImprimirCmd(PosPrinter()->Cmd().Zera);
    Inicializada = false;
    FonteReiniciada();
}

void TKvPosPrinter::PularLinhas(int NumLinhas) {
    Log(QStringLiteral("PularLinhas(%1)").arg(NumLinhas));
    // 0 feeds LinhasEntreCupons lines.
    ImprimirCmd(PosPrinter()->ComandoPuloLinhas(NumLinhas == 0 ? LinhasEntreCupons : NumLinhas));
}

void TKvPosPrinter::CortarPapel(bool Parcial) {
    Log(QStringLiteral("CortarPapel(") +
        (Parcial ? QStringLiteral("Parcial") : QStringLiteral("Total")) + u')');
    const TKvPosComandos& cmd = PosPrinter()->Cmd();
    ImprimirCmd(Parcial ? cmd.CorteParcial : cmd.CorteTotal);
    QThread::msleep(kPausaAposMecanica);
}

void TKvPosPrinter::AbrirGaveta(int NumGaveta) {
    Log(QStringLiteral("AbrirGaveta"));
    ImprimirCmd(PosPrinter()->ComandoGaveta(NumGaveta));
    QThread::msleep(kPausaAposMecanica);
}

void TKvPosPrinter::ImprimirTags() {
    Log(QStringLiteral("ImprimirTags"));
    QStringList linhas;
    RetornarTags(linhas, true);
    // Resets, centers and switches tag decoding off, so the listed tags print as text. A full cut
    // follows them.
    linhas.prepend(QStringLiteral("</zera><c><ignorar_tags>"));
    linhas << QStringLiteral("</ignorar_tags>") << QStringLiteral("</corte_total>");
    // Replaces whatever the buffer held.
    buffer_.Assign(linhas);
    Imprimir(QString(), false, true, true, 1);
}

// ---- Images and logos

void TKvPosPrinter::AjustarKeyCodes(int AKC1, int AKC2) {
    // Negative values keep the current setting. The cast keeps only the low byte, so 300 becomes
    // 44.
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = static_cast<quint8>(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = static_cast<quint8>(AKC2);
}

void TKvPosPrinter::ImprimirImagemStream(QIODevice& ABMPStream) {
    Log(QStringLiteral("ImprimirImagemStream( %1 bytes )").arg(ABMPStream.size()));
    ImprimirCmd(PosPrinter()->ComandoImprimirImagemStream(ABMPStream));
}

void TKvPosPrinter::ImprimirImagemArquivo(const QString& ArquivoBMP) {
    Log(QStringLiteral("ImprimirImagemArquivo( %1 )").arg(ArquivoBMP));
    ImprimirCmd(PosPrinter()->ComandoImprimirImagemArquivo(ArquivoBMP));
}

void TKvPosPrinter::ImprimirImagemRasterStr(const QByteArray& ARasterStr, int AWidth, int AHeight) {
    Log(QStringLiteral("ImprimirImagemRasterStr( %1 bytes, %2, %3 )")
            .arg(ARasterStr.size())
            .arg(AWidth)
            .arg(AHeight));
    ImprimirCmd(PosPrinter()->ComandoImagemNoPapel(ARasterStr, AWidth, AHeight));
}

void TKvPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY) {
    Log(QStringLiteral("ImprimirLogo( %1, %2, %3, %4 )")
            .arg(AKC1)
            .arg(AKC2)
            .arg(AFatorX)
            .arg(AFatorY));
    AjustarKeyCodes(AKC1, AKC2);
    if (AFatorX >= 0)
        ConfigLogo.FatorX = static_cast<quint8>(AFatorX);
    if (AFatorY >= 0)
        ConfigLogo.FatorY = static_cast<quint8>(AFatorY);
    ImprimirCmd(PosPrinter()->ComandoLogo());
}

void TKvPosPrinter::GravarLogoStream(QIODevice& ABMPStream, int AKC1, int AKC2) {
    Log(QStringLiteral("GravarLogoStream( %1 bytes, %2, %3 )")
            .arg(ABMPStream.size())
            .arg(AKC1)
            .arg(AKC2));
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(PosPrinter()->ComandoGravarLogoStream(ABMPStream));
}

void TKvPosPrinter::GravarLogoArquivo(const QString& ArquivoBMP, int AKC1, int AKC2) {
    Log(QStringLiteral("GravarLogoArquivo( %1, %2, %3 )").arg(ArquivoBMP).arg(AKC1).arg(AKC2));
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(PosPrinter()->ComandoGravarLogoArquivo(ArquivoBMP));
}

void TKvPosPrinter::ApagarLogo(int AKC1, int AKC2) {
    Log(QStringLiteral("ApagarLogo( %1, %2 )").arg(AKC1).arg(AKC2));
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(PosPrinter()->ComandoApagarLogo());
}

// ---- Layout helpers

int TKvPosPrinter::CalcularAlturaTexto(int ALinhas) const {
    // Example: with EspacoEntreLinhas 0, 3 lines give 3 x 62 = 186.
    const int s = EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas;
    return ALinhas * (s + 2);
}

int TKvPosPrinter::CalcularLinhasAltura(int AAltura) const {
    // The inverse of CalcularAlturaTexto: 186 gives 3, and 93 (1.5 lines) gives 2.
    const int s = EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas;
    // Halves go to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<double>(AAltura) / (s + 2)));
}

int TKvPosPrinter::CalcularAlturaQRCodeAlfaNumM(const QString& QRCodeData) {
    // Alphanumeric capacity at error level M, each QR version 32 dots taller.
    static constexpr int kAteTamanho[] = {19,  37,  60,  89,  121, 153, 177, 220,
                                          261, 310, 365, 418, 482, 527, 599};
    // Example: 20 characters pass the limit of 19 and fit within 37, giving 248 + 32 = 280. An
    // empty text gives 248, and more than 599 characters throws.
    const qsizetype n = QRCodeData.size();
    int altura = 248;
    for (int limite : kAteTamanho) {
        if (n <= limite)
            return altura;
        altura += 32;
    }
    throw EPosPrinterException(TextoNativo(QStringLiteral("QRCode muito grande")));
}

QString TKvPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura,
                                                  int ALargura) const {
    // The closing tag is the opening one with "<" turned into "</": bloco("<mp_topo>", 10) gives
    // "<mp_topo>10</mp_topo>".
    const auto bloco = [](const QString& tag, int valor) {
        QString fecha = tag;
        fecha.replace(u'<', QStringLiteral("</"));
        return tag + QString::number(valor) + fecha;
    };
    // The final tag applies the region just set.
    return bloco(QStringLiteral("<mp_esquerda>"), AEsquerda) +
           bloco(QStringLiteral("<mp_topo>"), ATopo) +
           bloco(QStringLiteral("<mp_altura>"), AAltura) +
           bloco(QStringLiteral("<mp_largura>"), ALargura) +
           bloco(QStringLiteral("<mp_espaco>"), EspacoEntreLinhas) +
           QStringLiteral("</mp_configurar>");
}

// ---- Log

void TKvPosPrinter::Log(const QString& texto, bool traduz) {
    // Log lines always get the time stamp.
    if (GravandoLog())
        GravarLog(TextoParaAnsi(texto), traduz, true);
}

bool TKvPosPrinter::GravandoLog() const {
    return OnGravarLog || !ArqLOG.isEmpty();
}

void TKvPosPrinter::GravarLog(const QByteArray& AString, bool Traduz, bool AdicionaTempo) {
    // Nobody takes the line: it is not even made readable.
    if (!GravandoLog())
        return;
    // With Traduz, the bytes pass through TraduzirNaoImprimiveis; otherwise they are only made
    // text.
    const QString linha = Traduz ? TraduzirNaoImprimiveis(AString) : AnsiParaTexto(AString);
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(linha, tratado);
    // A handler that sets tratado keeps the line out of the file.
    if (tratado || ArqLOG.isEmpty())
        return;
    const QByteArray bytes = TextoParaAnsi(linha);
    // The line is encoded again for the file, with a time stamp and " - " added when AdicionaTempo
    // is set.
    AnexarLinhaLog(ArqLOG, AdicionaTempo ? LinhaLogDatada(bytes, " - ") : bytes);
}
