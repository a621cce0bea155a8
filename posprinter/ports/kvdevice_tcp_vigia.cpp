#include "posprinter/ports/kvdevice_tcp_vigia.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Bytes sent and not yet acknowledged by the other side, with those still queued; 0 when the
// system cannot tell.
qsizetype BytesNaoConfirmados(int fd) {
    int pendentes = 0;
    return ::ioctl(fd, SIOCOUTQ, &pendentes) == 0 ? pendentes : 0;
}

// The error the connection ended with (a reset), 0 while there is none.
int ErroDaConexao(int fd) {
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 ? erro : errno;
}

// Whether the system waits for an answer from the printer: bytes in flight, or two window probes
// in a row unanswered.
bool AguardaResposta(const tcp_info& info) {
    return info.tcpi_unacked > 0 || info.tcpi_probes >= 2;
}

} // namespace

TKvVigiaTCP::TKvVigiaTCP(int fd, int milissegundos) : fd_(fd), tempo_(milissegundos) {}

TKvEstadoConexao TKvVigiaTCP::Olhar() {
    if ((erro_ = ErroDaConexao(fd_)) != 0)
        return TKvEstadoConexao::Encerrada;
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    const bool temInfo = ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0;
    if (temInfo && info.tcpi_state == TCP_CLOSE)
        return TKvEstadoConexao::Encerrada;
    pendentes_ = BytesNaoConfirmados(fd_);
    // An answer is more bytes acknowledged, or fewer probes unanswered (any acknowledgement
    // sets the count back to 0).
    const bool respondeu = Confirmados() > confirmados_ || (temInfo && info.tcpi_probes < probes_);
    confirmados_ = Confirmados();
    probes_ = temInfo ? info.tcpi_probes : 0;
    // A system that cannot tell is taken to wait whenever bytes are pending.
    if (temInfo && !AguardaResposta(info)) {
        semResposta_.invalidate();
        return TKvEstadoConexao::Viva;
    }
    if (respondeu || !semResposta_.isValid())
        semResposta_.start();
    return tempo_ > 0 && semResposta_.hasExpired(tempo_) ? TKvEstadoConexao::Calada
                                                         : TKvEstadoConexao::Viva;
}

void TKvEsperaTCP::Aguardar(int fd, short eventos) {
    pollfd espera{fd, eventos, 0};
    if (std::chrono::steady_clock::now() - inicio_ < kGiro) {
        ::poll(&espera, 1, 0);
        return;
    }
    const timespec tempo{0, static_cast<long>(std::chrono::nanoseconds(intervalo_).count())};
    // An interruption only shortens this wait: the caller looks again anyway.
    ::ppoll(&espera, 1, &tempo, nullptr);
    intervalo_ = std::min(intervalo_ * 2, kMaior);
}

void TKvEsperaTCP::Reiniciar() {
    inicio_ = std::chrono::steady_clock::now();
    intervalo_ = kPrimeira;
}
