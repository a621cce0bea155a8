#include "posprinter/ports/kvdevice_tcp.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/ports/kvdevice_tcp_vigia.h"
#include "posprinter/util/kvutil_texto.h"

#include <cerrno>
#include <memory>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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
        FalharEnvio(QStringLiteral("A porta %1 foi fechada pelo dispositivo").arg(Porta()));
}

void TKvDeviceTCP::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceTCP.EnviaString"));
    Enviar(AString);
}

void TKvDeviceTCP::EnviaByte(quint8 AByte) {
    Enviar(QByteArray(1, static_cast<char>(AByte)));
}

void TKvDeviceTCP::Enviar(QByteArrayView dados) {
    ExigirConectado();
    TKvVigiaTCP vigia(fsDescritor.fd(), fsTimeOut);
    EnviarEmPartes(dados, [&](QByteArrayView parte) {
        EscreverVigiando(parte, vigia, dados.size());
        return parte.size();
    });
    AguardarConfirmacao(vigia, dados.size());
}

void TKvDeviceTCP::EscreverVigiando(QByteArrayView dados, TKvVigiaTCP& vigia, qsizetype total) {
    TKvEsperaTCP espera;
    while (!dados.isEmpty()) {
        const ssize_t escritos = ::send(fsDescritor.fd(), dados.constData(),
                                        static_cast<size_t>(dados.size()), MSG_NOSIGNAL);
        if (escritos > 0) {
            vigia.Escritos(escritos);
            LimitarBanda(escritos, fsMaxBandwidth);
            dados = dados.sliced(escritos);
            espera.Reiniciar();
            continue;
        }
        const int erro = errno;
        if (escritos < 0 && erro == EINTR)
            continue;
        if (escritos < 0 && erro != EAGAIN && erro != EWOULDBLOCK)
            FalharEnvio(QStringLiteral("Erro ao enviar dados para a porta %1: %2")
                            .arg(Porta(), DescricaoErroSistema(erro)));
        // The system's buffers are full: room comes as the printer takes bytes.
        Julgar(vigia, total);
        espera.Aguardar(fsDescritor.fd(), POLLOUT);
    }
}

void TKvDeviceTCP::AguardarConfirmacao(TKvVigiaTCP& vigia, qsizetype total) {
    // No event tells of an acknowledgement; an error or a hang-up ends each wait at once. A
    // printer that just took bytes takes the next ones as soon: the waits start short again.
    TKvEsperaTCP espera;
    for (qsizetype antes = -1, pendentes; (pendentes = Julgar(vigia, total)) > 0;
         antes = pendentes) {
        if (pendentes < antes)
            espera.Reiniciar();
        espera.Aguardar(fsDescritor.fd(), 0);
    }
}

qsizetype TKvDeviceTCP::Julgar(TKvVigiaTCP& vigia, qsizetype total) {
    switch (vigia.Olhar()) {
    case TKvEstadoConexao::Viva:
        return vigia.Pendentes();
    case TKvEstadoConexao::Encerrada: {
        const QString mensagem =
            QStringLiteral("A porta %1 foi fechada pelo dispositivo antes de receber %2 bytes")
                .arg(Porta())
                .arg(total - vigia.Confirmados());
        FalharEnvio(vigia.Erro() == 0
                        ? mensagem
                        : mensagem + QStringLiteral(": ") + DescricaoErroSistema(vigia.Erro()));
    }
    case TKvEstadoConexao::Calada:
        break;
    }
    FalharEnvio(QStringLiteral("Tempo esgotado aguardando o dispositivo em %1 receber os dados "
                               "(%2 de %3 bytes sem confirmação, sem resposta em %4 ms); a "
                               "conexão foi encerrada e o restante não será impresso")
                    .arg(Porta())
                    .arg(total - vigia.Confirmados())
                    .arg(total)
                    .arg(fsTimeOut));
}

void TKvDeviceTCP::FalharEnvio(const QString& mensagem) {
    // A send reported failed must not print later: closing with a zero linger resets the
    // connection and drops what the system still held, where a plain close would go on
    // delivering it to a printer that comes back.
    const linger imediato{1, 0};
    ::setsockopt(fsDescritor.fd(), SOL_SOCKET, SO_LINGER, &imediato, sizeof imediato);
    Fechar();
    DoException(ErroTCP(mensagem));
}

void TKvDeviceTCP::Limpar() {
    fsEntrada.Descartar();
}
