#include "posprinter/ports/kvdevice_lpt.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/util/kvutil_texto.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EhArquivoComum(const QByteArray& caminho) {
    struct stat estado {};
    return ::lstat(caminho.constData(), &estado) == 0 && S_ISREG(estado.st_mode);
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
    GravaLog(QByteArrayLiteral("  TKvDeviceLPT.EnviaString "));
    EnviarStringNormal(AString);
}

void TKvDeviceLPT::EnviarStringNormal(const QByteArray& AString) {
    const QString nome = NomeArquivo();
    const TKvDescritor arquivo = Abrir(nome);
    const int espera = fpOwner.TimeOutMilissegundos();
    ComTrace([&] {
        EnviarEmPartes(AString, [&](QByteArrayView parte) {
            EscreverTudo(arquivo.fd(), parte, espera, TKvTipoDescritor::Arquivo, fpPorta);
            return parte.size();
        });
    });
}

TKvDescritor TKvDeviceLPT::Abrir(const QString& nome) {
    const bool arquivo = EhPortaArquivo();
    // Non-blocking: a FIFO without a reader fails at once instead of hanging the caller, and a
    // busy printer is waited for with the time-out rather than forever.
    int modo = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (arquivo) {
        modo |= O_APPEND;
        if (!EhCaminhoDeDispositivo(nome))
            modo |= O_CREAT;
    }
    TKvDescritor descritor(::open(QFile::encodeName(nome).constData(), modo, 0666));
    if (!descritor.Aberto()) {
        const QString motivo = DescricaoErroSistema(errno);
        if (arquivo)
            DoException(EKvDeviceException(
                TextoNativo(QStringLiteral("Erro ao abrir o arquivo %1: %2").arg(nome, motivo))));
        DoException(EKvDeviceException(TextoNativo(
            QStringLiteral("Porta %1 não acessível (%2: %3)").arg(fpPorta, nome, motivo))));
    }
    struct stat estado {};
    if (!arquivo && (::fstat(descritor.fd(), &estado) != 0 || !S_ISCHR(estado.st_mode)))
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Porta %1 não acessível (%2 não é um dispositivo)")
                            .arg(fpPorta, nome))));
    return descritor;
}
