/*
 * Provides the POSIX I/O the port drivers share. Writes go through EscreverSemSinal, which keeps
 * SIGPIPE from reaching the process. EscreverParte retries it with poll waits under one deadline,
 * and EscreverTudo repeats EscreverParte until every byte is out. Reads fill TKvEntradaDescritor's
 * buffer_: each Ler variant calls Receber until the buffer holds what it needs, then Retirar cuts
 * that amount from the front, so surplus bytes stay for the next call. TKvDescritor owns one
 * descriptor and closes it at most once.
 */
#include "posprinter/ports/kvdevice_posix.h"

#include "posprinter/util/kvutil_texto.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds to sleep between write attempts once the device has said it is ready but still
// takes nothing.
constexpr int kPausaDispositivoOcupado = 10;

EKvDeviceException ErroDaPorta(const QString& mensagem) {
    return EKvDeviceException(TextoNativo(mensagem));
}

// write() to a pipe or FIFO whose reader has gone raises SIGPIPE, which ends the process by
// default. The signal is blocked on this thread for the call, and one it caused is taken off
// the pending set again, so the caller sees EPIPE and nothing else changes.
ssize_t EscreverSemSinal(int fd, const char* dados, size_t tamanho, TKvTipoDescritor tipo) {
    // Sockets suppress the signal per call with MSG_NOSIGNAL, so they need no change to the signal
    // mask.
    if (tipo == TKvTipoDescritor::Socket)
        return ::send(fd, dados, tamanho, MSG_NOSIGNAL);
    sigset_t sigpipe;
    sigset_t anterior;
    sigset_t pendentes;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &anterior);
    sigpending(&pendentes);
    // Standard signals do not queue, so a SIGPIPE that was already pending is left in place; only
    // one this write raised is consumed.
    const bool jaPendente = sigismember(&pendentes, SIGPIPE) == 1;
    const ssize_t escritos = ::write(fd, dados, tamanho);
    const int erro = errno;
    if (escritos < 0 && erro == EPIPE && !jaPendente) {
        const timespec zero{0, 0};
        // A zero timeout makes sigtimedwait take the pending signal without waiting; it is retried
        // only when interrupted.
        while (sigtimedwait(&sigpipe, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
    // The mask and sigtimedwait calls can change errno, so the write's own errno is put back for
    // the caller.
    errno = erro;
    return escritos;
}

int MilissegundosRestantes(QDeadlineTimer prazo) {
    if (prazo.isForever())
        return -1;
    // poll takes -1 as an endless wait; an expired deadline clamps to 0, which makes poll return
    // at once.
    return static_cast<int>(std::clamp<qint64>(prazo.remainingTime(), 0, INT32_MAX));
}

} // namespace

QString DescricaoErroSistema(int codigo) {
    char texto[256] = {};
    // This is the strerror_r that returns a char pointer, and that pointer can lead to a static
    // text rather than to texto, so the returned pointer is used and not the buffer.
    return QString::fromLocal8Bit(strerror_r(codigo, texto, sizeof texto));
}

void Pausar(int milissegundos) {
    if (milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(milissegundos));
}

void ProcessarEventosDaAplicacao(QEventLoop::ProcessEventsFlags flags) {
    const QCoreApplication* aplicacao = QCoreApplication::instance();
    // From any other thread, such as the sending thread of thread mode, nothing is processed.
    if (aplicacao != nullptr && aplicacao->thread() == QThread::currentThread())
        QCoreApplication::processEvents(flags);
}

void LimitarBanda(qsizetype bytes, int maxBytesPorSegundo) {
    if (maxBytesPorSegundo > 0 && bytes > 0)
        Pausar(static_cast<int>(std::min<qint64>(bytes * 1000 / maxBytesPorSegundo, INT32_MAX)));
}

TKvDescritor::~TKvDescritor() {
    Fechar();
}

TKvDescritor::TKvDescritor(TKvDescritor&& outro) noexcept : fd_(outro.fd_) {
    // The source is left at -1, so its destructor closes nothing and the descriptor is closed
    // exactly once.
    outro.fd_ = -1;
}

TKvDescritor& TKvDescritor::operator=(TKvDescritor&& outro) noexcept {
    if (this != &outro) {
        Fechar();
        fd_ = outro.fd_;
        outro.fd_ = -1;
    }
    return *this;
}

int TKvDescritor::Fechar() {
    if (fd_ < 0)
        return 0;
    // Linux frees the descriptor even when close reports an error: it is never retried.
    const int resultado = ::close(fd_);
    fd_ = -1;
    return resultado == 0 ? 0 : errno;
}

bool AguardarDescritor(int fd, short eventos, QDeadlineTimer prazo) {
    pollfd espera{fd, eventos, 0};
    for (;;) {
        // Each retry after EINTR recomputes the time left from the same deadline, so interruptions
        // do not stretch the total wait. A result above 0 also covers POLLERR and POLLHUP; the
        // next write then reports the error.
        const int resultado = ::poll(&espera, 1, MilissegundosRestantes(prazo));
        if (resultado > 0)
            return true;
        if (resultado == 0 || errno != EINTR)
            return false;
    }
}

qsizetype EscreverParte(int fd, QByteArrayView dados, int milissegundos, TKvTipoDescritor tipo,
                        const QString& porta) {
    if (dados.isEmpty())
        return 0;
    // A single deadline covers all attempts in this call; with 0 ms the device still gets one
    // immediate write, one zero-length poll and one retry.
    const QDeadlineTimer prazo(std::max(milissegundos, 0));
    for (bool aguardou = false;; aguardou = true) {
        const ssize_t escritos =
            EscreverSemSinal(fd, dados.constData(), static_cast<size_t>(dados.size()), tipo);
        // A partial write is returned as it is; EscreverTudo writes the rest.
        if (escritos >= 0)
            return escritos;
        const int erro = errno;
        if (erro == EINTR)
            continue;
        if (erro != EAGAIN && erro != EWOULDBLOCK)
            throw ErroDaPorta(QStringLiteral("Erro ao enviar dados para a porta %1: %2")
                                  .arg(porta, DescricaoErroSistema(erro)));
        if (aguardou) {
            // The parallel printer driver has no poll of its own and always answers "ready":
            // a short pause keeps a busy printer from spinning the processor.
            if (prazo.hasExpired())
                return 0;
            Pausar(kPausaDispositivoOcupado);
        }
        // A timeout, or a poll error other than EINTR, ends as 0, which EscreverTudo reports as a
        // time-out.
        if (!AguardarDescritor(fd, POLLOUT, prazo))
            return 0;
    }
}

void EscreverTudo(int fd, QByteArrayView dados, int milissegundos, TKvTipoDescritor tipo,
                  const QString& porta, int maxBytesPorSegundo) {
    qsizetype posicao = 0;
    while (posicao < dados.size()) {
        // Each call gets a fresh time-out, so a slow printer that keeps taking bytes may take far
        // longer in total than milissegundos.
        const qsizetype escritos =
            EscreverParte(fd, dados.sliced(posicao), milissegundos, tipo, porta);
        if (escritos == 0)
            throw ErroDaPorta(QStringLiteral("Tempo esgotado enviando dados para a porta %1 (%2 "
                                             "ms, %3 de %4 bytes enviados)")
                                  .arg(porta)
                                  .arg(milissegundos)
                                  .arg(posicao)
                                  .arg(dados.size()));
        LimitarBanda(escritos, maxBytesPorSegundo);
        posicao += escritos;
    }
}

void TKvEntradaDescritor::Associar(int fd, const QString& porta) {
    fd_ = fd;
    porta_ = porta;
    // Clearing the buffer keeps bytes read from an earlier descriptor out of answers read from
    // this one.
    buffer_.clear();
}

void TKvEntradaDescritor::Desassociar() {
    fd_ = -1;
    buffer_.clear();
}

qsizetype TKvEntradaDescritor::Disponiveis() const {
    int pendentes = 0;
    // With no descriptor, or when the query fails, only the buffered bytes are counted.
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &pendentes) != 0)
        pendentes = 0;
    return buffer_.size() + pendentes;
}

void TKvEntradaDescritor::Descartar() {
    buffer_.clear();
    if (fd_ < 0)
        return;
    char lixo[4096];
    // A device that never stops talking must not hold the caller here: one buffer's worth of
    // reads at most.
    for (int leitura = 0; leitura < 64; ++leitura) {
        const ssize_t lidos = ::read(fd_, lixo, sizeof lixo);
        if (lidos > 0)
            continue;
        if (lidos < 0 && errno == EINTR)
            continue;
        break;
    }
}

QByteArray TKvEntradaDescritor::Ler(int milissegundos, int quantidade,
                                    const QByteArray& terminador) {
    // A count wins over a terminator; a count of 0 or less hands the decision on to the
    // terminator.
    if (quantidade >= 1)
        return LerQuantidade(quantidade, milissegundos);
    if (!terminador.isEmpty())
        return LerAte(terminador, milissegundos);
    return LerPacote(milissegundos);
}

QByteArray TKvEntradaDescritor::LerQuantidade(qsizetype quantidade, int milissegundos) {
    const QDeadlineTimer prazo(std::max(milissegundos, 0));
    // Receber throws when the deadline passes, so a short read leaves its partial bytes in
    // buffer_.
    while (buffer_.size() < quantidade)
        Receber(prazo, milissegundos);
    return Retirar(quantidade);
}

QByteArray TKvEntradaDescritor::LerAte(const QByteArray& terminador, int milissegundos) {
    const QDeadlineTimer prazo(std::max(milissegundos, 0));
    qsizetype posicao;
    // For buffer "OK\r\nX" and terminator "\r\n", posicao is 2: "OK" is returned, four bytes are
    // removed and "X" stays.
    while ((posicao = buffer_.indexOf(terminador)) < 0)
        Receber(prazo, milissegundos);
    return Retirar(posicao, terminador.size());
}

QByteArray TKvEntradaDescritor::LerPacote(int milissegundos) {
    const QDeadlineTimer prazo(std::max(milissegundos, 0));
    while (buffer_.isEmpty())
        Receber(prazo, milissegundos);
    return Retirar(buffer_.size());
}

void TKvEntradaDescritor::Receber(QDeadlineTimer prazo, int milissegundos) {
    if (fd_ < 0)
        throw ErroDaPorta(QStringLiteral("Porta %1 não está aberta").arg(porta_));
    const auto tempoEsgotado = [&] {
        return ErroDaPorta(QStringLiteral("Tempo esgotado aguardando resposta da porta %1 (%2 ms)")
                               .arg(porta_)
                               .arg(milissegundos));
    };
    if (!AguardarDescritor(fd_, POLLIN, prazo))
        throw tempoEsgotado();
    char bloco[4096];
    const ssize_t lidos = ::read(fd_, bloco, sizeof bloco);
    if (lidos > 0) {
        buffer_.append(bloco, lidos);
        return;
    }
    // A read of 0 bytes after poll reported input means end of stream: the peer or device has
    // closed.
    if (lidos == 0)
        throw ErroDaPorta(QStringLiteral("A porta %1 foi fechada pelo dispositivo").arg(porta_));
    const int erro = errno;
    if (erro == EINTR || erro == EAGAIN || erro == EWOULDBLOCK) {
        // A wake-up without data: the caller waits again, unless the time is already up.
        if (prazo.hasExpired())
            throw tempoEsgotado();
        return;
    }
    throw ErroDaPorta(
        QStringLiteral("Erro ao ler da porta %1: %2").arg(porta_, DescricaoErroSistema(erro)));
}

QByteArray TKvEntradaDescritor::Retirar(qsizetype quantidade, qsizetype descartar) {
    const QByteArray parte = buffer_.left(quantidade);
    // descartar drops extra bytes after the returned part, as LerAte does with the terminator.
    buffer_.remove(0, quantidade + descartar);
    return parte;
}
