#include "posprinter/ports/kvdevice_lpt.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFatiaEscrita = 50;   // ms a thread-mode write waits before it looks for a stop
constexpr int kIntervaloVigia = 10; // ms between two looks at the sending thread

// The sending thread was told to stop.
struct EnvioInterrompido {};

bool EhArquivoComum(const QByteArray& caminho) {
    struct stat estado {};
    return ::lstat(caminho.constData(), &estado) == 0 && S_ISREG(estado.st_mode);
}

// A plain file, or nothing yet (it will be one).
bool ArquivoComumOuAusente(const QByteArray& caminho) {
    struct stat estado {};
    return ::lstat(caminho.constData(), &estado) == 0 ? S_ISREG(estado.st_mode) : errno == ENOENT;
}

} // namespace

TKvDeviceLPT::TKvDeviceLPT(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceLPT::~TKvDeviceLPT() = default;

QString TKvDeviceLPT::NomeArquivo() const {
    return NomeArquivoPorta(fpPorta);
}

bool TKvDeviceLPT::EhPortaArquivo() const {
    return fpOwner.DeviceType() == dtFile;
}

void TKvDeviceLPT::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    const QString nome = NomeArquivo();
    GravaLog(QStringLiteral("  NomeArq: ") + nome);
    const QByteArray caminho = QFile::encodeName(nome);
    if (EhPortaArquivo() && EhArquivoComum(caminho)) {
        GravaLog(QStringLiteral("  DeleteFile(%1)").arg(nome));
        if (::unlink(caminho.constData()) != 0)
            DoException(
                EKvDeviceException(TextoNativo(QStringLiteral("Erro ao apagar o arquivo %1: %2")
                                                   .arg(nome, DescricaoErroSistema(errno)))));
    }
    EnviarStringNormal(QByteArray());
}

void TKvDeviceLPT::Desconectar(bool IgnorarErros) {
    TKvDeviceClass::Desconectar(IgnorarErros);
}

void TKvDeviceLPT::EnviaString(const QByteArray& AString) {
    if (fsUsarThread) {
        GravaLog(QByteArrayLiteral("  TKvDeviceLPT.EnviaString  - UsarThread"));
        EnviarPelaThread(AString);
        return;
    }
    GravaLog(QByteArrayLiteral("  TKvDeviceLPT.EnviaString "));
    EnviarStringNormal(AString);
}

void TKvDeviceLPT::EnviarStringNormal(const QByteArray& AString) {
    const int espera = fpOwner.TimeOutMilissegundos();
    EscreverNaPorta(AString, [&](int fd, QByteArrayView parte) {
        EscreverTudo(fd, parte, espera, TKvTipoDescritor::Arquivo, fpPorta);
    });
}

void TKvDeviceLPT::EscreverNaPorta(
    QByteArrayView AString, const std::function<void(int fd, QByteArrayView parte)>& escrever) {
    const TKvDescritor arquivo = Abrir(NomeArquivo());
    ComTrace([&] {
        EnviarEmPartes(AString, [&](QByteArrayView parte) {
            escrever(arquivo.fd(), parte);
            return parte.size();
        });
    });
}

// The thread does the writing; the time-out is kept here, on the bytes the device takes.
void TKvDeviceLPT::EnviarPelaThread(const QByteArray& AString) {
    TKvThreadEnviaLPT envio(*this, AString);
    const int limite = fpOwner.TimeOutMilissegundos();
    QDeadlineTimer prazo(limite);
    qint64 visto = 0;
    while (!envio.Terminou()) {
        const qint64 enviados = envio.BytesSent();
        if (enviados != visto) {
            visto = enviados;
            prazo.setRemainingTime(limite);
        } else if (prazo.hasExpired()) {
            envio.Parar();
            envio.Aguardar();
            DoException(
                Exception(TextoNativo(QStringLiteral("Erro gravando em: %1 ").arg(fpPorta))));
        }
        if (fpOwner.ProcessMessages())
            ProcessarEventosDaAplicacao();
        Pausar(kIntervaloVigia);
    }
    envio.Aguardar();
    envio.RelancarErro();
}

TKvDescritor TKvDeviceLPT::Abrir(const QString& nome) {
    const bool arquivo = EhPortaArquivo();
    // Non-blocking: a FIFO without a reader fails at once instead of hanging the caller, and a
    // busy printer is waited for with the time-out rather than forever.
    const QByteArray caminho = QFile::encodeName(nome);
    int modo = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!arquivo) {
        modo |= O_WRONLY;
    } else {
        if (!EhCaminhoDeDispositivo(nome))
            modo |= O_CREAT;
        // A stream reads and writes a plain file, written at its end. A FIFO or a device is
        // only written: opened for reading too, a FIFO would swallow what no reader takes.
        modo |= fsUsarStream && ArquivoComumOuAusente(caminho) ? O_RDWR : O_WRONLY | O_APPEND;
    }
    TKvDescritor descritor(::open(caminho.constData(), modo, 0666));
    if (!descritor.Aberto())
        FalharAbertura(nome, DescricaoErroSistema(errno));
    struct stat estado {};
    if (!arquivo && (::fstat(descritor.fd(), &estado) != 0 || !S_ISCHR(estado.st_mode)))
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Porta %1 não acessível (%2 não é um dispositivo)")
                            .arg(fpPorta, nome))));
    if (fsUsarStream) {
        // No other writer while this one writes.
        if (::flock(descritor.fd(), LOCK_EX | LOCK_NB) != 0)
            FalharAbertura(nome, errno == EWOULDBLOCK ? QStringLiteral("em uso por outro programa")
                                                      : DescricaoErroSistema(errno));
        if (arquivo)
            ::lseek(descritor.fd(), 0, SEEK_END);
    }
    return descritor;
}

void TKvDeviceLPT::FalharAbertura(const QString& nome, const QString& motivo) {
    if (EhPortaArquivo())
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Erro ao abrir o arquivo %1: %2").arg(nome, motivo))));
    DoException(EKvDeviceException(
        TextoNativo(QStringLiteral("Porta %1 não acessível (%2: %3)").arg(fpPorta, nome, motivo))));
}

// ---- Sending thread

namespace {

TKvDeviceLPT& DonoDaThread(TKvDeviceClass& AOwner) {
    auto* lpt = dynamic_cast<TKvDeviceLPT*>(&AOwner);
    if (lpt == nullptr)
        throw Exception(TextoNativo(QStringLiteral("Uso Inválido da TKvThreadEnviaLPT")));
    return *lpt;
}

} // namespace

TKvThreadEnviaLPT::TKvThreadEnviaLPT(TKvDeviceClass& AOwner, QByteArray ATextoAEnviar)
    : fsOwner(DonoDaThread(AOwner)), fsTextoAEnviar(std::move(ATextoAEnviar)) {
    thread_ = std::thread([this] { Executar(); });
}

TKvThreadEnviaLPT::~TKvThreadEnviaLPT() {
    Parar();
    Aguardar();
}

void TKvThreadEnviaLPT::Aguardar() {
    if (thread_.joinable())
        thread_.join();
}

void TKvThreadEnviaLPT::RelancarErro() const {
    if (erro_)
        std::rethrow_exception(erro_);
}

void TKvThreadEnviaLPT::Executar() {
    const QString porta = fsOwner.Porta();
    try {
        // Short waits for the device, so a stop is seen soon; the caller keeps the time-out.
        fsOwner.EscreverNaPorta(fsTextoAEnviar, [&](int fd, QByteArrayView parte) {
            while (!parte.isEmpty()) {
                if (parar_)
                    throw EnvioInterrompido{};
                const qsizetype escritos =
                    EscreverParte(fd, parte, kFatiaEscrita, TKvTipoDescritor::Arquivo, porta);
                parte = parte.sliced(escritos);
                fsBytesSent += escritos;
            }
        });
    } catch (const EnvioInterrompido&) {
    } catch (...) {
        erro_ = std::current_exception();
    }
    terminou_ = true;
}
