#include "posprinter/ports/kvdevice_tcp.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/util/kvutil_texto.h"

#include <cerrno>
#include <memory>

#include <algorithm>

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

EKvDeviceException ErroTCP(const QString& mensagem) {
    return EKvDeviceException(TextoNativo(mensagem));
}

QDeadlineTimer PrazoDeConexao(int milissegundos) {
    return milissegundos > 0 ? QDeadlineTimer(milissegundos)
                             : QDeadlineTimer(QDeadlineTimer::Forever);
}

// Waits for a non-blocking connect; 0 when it succeeded, the socket's error otherwise, and
// ETIMEDOUT when the deadline came first.
int AguardarConexao(int fd, QDeadlineTimer prazo) {
    if (!AguardarDescritor(fd, POLLOUT, prazo))
        return ETIMEDOUT;
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0)
        return errno;
    return erro;
}

// Bytes sent and not yet acknowledged by the other side, with those still queued; 0 when the
// system cannot tell.
int BytesNaoConfirmados(int fd) {
    int pendentes = 0;
    return ::ioctl(fd, SIOCOUTQ, &pendentes) == 0 ? pendentes : 0;
}

// The error the connection ended with (a reset), 0 while there is none.
int ErroDaConexao(int fd) {
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 ? erro : errno;
}

bool ConexaoEncerrada(int fd) {
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0 &&
           info.tcpi_state == TCP_CLOSE;
}

// Acknowledgements come in their own time: the wait between two looks grows from 1 ms to
// this, and an error or hang-up of the connection ends it at once.
constexpr int kMaiorIntervaloConfirmacao = 50;

} // namespace

TKvDeviceTCP::TKvDeviceTCP(TKvDevice& AOwner) : TKvDeviceFluxo(AOwner) {}

TKvDeviceTCP::~TKvDeviceTCP() = default;

void TKvDeviceTCP::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    const TKvEnderecoTCP endereco = EnderecoTCP(APorta);
    fsIP = endereco.host;
    fsPorta = endereco.porta;
    Fechar();
    GravaLog(QStringLiteral("  IP:%1, Porta:%2)").arg(fsIP, fsPorta));
    fsTimeOut = ATimeOutMilissegundos;
    Associar(AbrirConexao(), APorta);
    fsEntrada.Descartar();
}

TKvDescritor TKvDeviceTCP::AbrirConexao() {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const int resolvido =
        ::getaddrinfo(fsIP.toUtf8().constData(), fsPorta.toUtf8().constData(), &dica, &lista);
    if (resolvido != 0)
        DoException(
            ErroTCP(QStringLiteral("Endereço %1:%2 não encontrado: %3")
                        .arg(fsIP, fsPorta, QString::fromLocal8Bit(::gai_strerror(resolvido)))));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> enderecos(lista, &::freeaddrinfo);

    const QDeadlineTimer prazo = PrazoDeConexao(fsTimeOut);
    int erro = EHOSTUNREACH;
    for (const addrinfo* endereco = enderecos.get(); endereco != nullptr && erro != ETIMEDOUT;
         endereco = endereco->ai_next) {
        TKvDescritor socket(::socket(endereco->ai_family,
                                     endereco->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                     endereco->ai_protocol));
        if (!socket.Aberto()) {
            erro = errno;
            continue;
        }
        erro = ::connect(socket.fd(), endereco->ai_addr, endereco->ai_addrlen) == 0 ? 0 : errno;
        if (erro == EINPROGRESS)
            erro = AguardarConexao(socket.fd(), prazo);
        if (erro == 0) {
            // Printer commands are small and a status query waits for its answer: no delay.
            const int ligado = 1;
            ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &ligado, sizeof ligado);
            return socket;
        }
    }
    if (erro == ETIMEDOUT)
        DoException(ErroTCP(QStringLiteral("Tempo esgotado ao conectar em %1:%2 (%3 ms)")
                                .arg(fsIP, fsPorta)
                                .arg(fsTimeOut)));
    DoException(ErroTCP(QStringLiteral("Erro ao conectar em %1:%2: %3")
                            .arg(fsIP, fsPorta, DescricaoErroSistema(erro))));
}

void TKvDeviceTCP::ExigirConectado() {
    ExigirAberto();
    // A printer that closed its end would swallow the first send without a word (the system
    // still takes the bytes): a close already announced is reported before sending.
    pollfd estado{fsDescritor.fd(), POLLRDHUP, 0};
    if (::poll(&estado, 1, 0) > 0 && (estado.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
        DoException(
            ErroTCP(QStringLiteral("A porta %1 foi fechada pelo dispositivo").arg(Porta())));
}

void TKvDeviceTCP::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceTCP.EnviaString"));
    ExigirConectado();
    EnviarEmPartes(AString, [this](QByteArrayView parte) {
        Escrever(parte);
        return parte.size();
    });
    AguardarConfirmacao();
}

void TKvDeviceTCP::EnviaByte(quint8 AByte) {
    ExigirConectado();
    Escrever(QByteArray(1, static_cast<char>(AByte)));
    AguardarConfirmacao();
}

void TKvDeviceTCP::AguardarConfirmacao() {
    const int fd = fsDescritor.fd();
    QDeadlineTimer prazo = PrazoDeConexao(fsTimeOut);
    int pendentes = BytesNaoConfirmados(fd);
    for (int intervalo = 1; pendentes > 0;
         intervalo = std::min(intervalo * 2, kMaiorIntervaloConfirmacao)) {
        if (const int erro = ErroDaConexao(fd))
            DoException(ErroTCP(QStringLiteral("A porta %1 foi fechada pelo dispositivo antes de "
                                               "receber %2 bytes: %3")
                                    .arg(Porta())
                                    .arg(pendentes)
                                    .arg(DescricaoErroSistema(erro))));
        if (ConexaoEncerrada(fd))
            DoException(ErroTCP(
                QStringLiteral("A porta %1 foi fechada pelo dispositivo antes de receber %2 bytes")
                    .arg(Porta())
                    .arg(pendentes)));
        if (prazo.hasExpired())
            DoException(ErroTCP(QStringLiteral("Tempo esgotado aguardando o dispositivo em %1 "
                                               "receber os dados (%2 bytes sem confirmação em "
                                               "%3 ms)")
                                    .arg(Porta())
                                    .arg(pendentes)
                                    .arg(fsTimeOut)));
        // No event tells of an acknowledgement; an error or a hang-up wakes the wait at once.
        pollfd espera{fd, 0, 0};
        ::poll(&espera, 1,
               prazo.isForever()
                   ? intervalo
                   : static_cast<int>(std::min<qint64>(intervalo, prazo.remainingTime())));
        const int agora = BytesNaoConfirmados(fd);
        // The printer still takes bytes: the wait starts again.
        if (agora < pendentes)
            prazo = PrazoDeConexao(fsTimeOut);
        pendentes = agora;
    }
}

void TKvDeviceTCP::Limpar() {
    fsEntrada.Descartar();
}
