#pragma once
// The POSIX plumbing the serial, TCP and file drivers share: descriptors that close
// themselves, writes that wait for room within a time-out and never raise SIGPIPE (a printer
// or reader that goes away becomes an error, not the end of the process), and buffered reads
// with time-outs. Failures raise EKvDeviceException naming the port.
#include "posprinter/ports/kvdevice_tipos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>

// The operating system's text for an errno value.
QString DescricaoErroSistema(int codigo);

// Sleeps on the calling thread; nothing for 0 or less.
void Pausar(int milissegundos);

// Lets the application handle its events while a port waits, when called from the
// application's own thread (elsewhere, and without an application, it does nothing).
void ProcessarEventosDaAplicacao(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Sleeps as long as the bytes take at the given rate (nothing when the rate is 0 or less).
void LimitarBanda(qsizetype bytes, int maxBytesPorSegundo);

// An open file descriptor, closed when the object goes.
class TKvDescritor {
public:
    TKvDescritor() = default;
    explicit TKvDescritor(int fd) : fd_(fd) {}
    ~TKvDescritor();
    TKvDescritor(TKvDescritor&& outro) noexcept;
    TKvDescritor& operator=(TKvDescritor&& outro) noexcept;
    TKvDescritor(const TKvDescritor&) = delete;
    TKvDescritor& operator=(const TKvDescritor&) = delete;

    int fd() const { return fd_; }
    bool Aberto() const { return fd_ >= 0; }
    // Closes it; 0 when the system accepted, else its errno (the descriptor is gone anyway).
    int Fechar();

private:
    int fd_ = -1;
};

// Waits until the descriptor is readable (POLLIN) or writable (POLLOUT) or reports an error
// or hang-up; false when the time-out passed first.
bool AguardarDescritor(int fd, short eventos, QDeadlineTimer prazo);

enum class TKvTipoDescritor { Arquivo, Socket };

// One write: waits up to the time-out for room and writes what fits. The bytes written, 0 when
// the time-out passed first.
qsizetype EscreverParte(int fd, QByteArrayView dados, int milissegundos, TKvTipoDescritor tipo,
                        const QString& porta);

// Writes every byte; the wait starts again whenever some bytes go, and a device that takes
// nothing for the whole time-out raises.
void EscreverTudo(int fd, QByteArrayView dados, int milissegundos, TKvTipoDescritor tipo,
                  const QString& porta, int maxBytesPorSegundo = 0);

// Buffered input of a descriptor. Bytes read beyond what a call returns stay for the next
// call. A read that does not complete within its time-out raises and keeps what came; so does
// a peer that closes its side.
class TKvEntradaDescritor {
public:
    // Reads from fd from now on, naming the port in errors; forgets buffered bytes.
    void Associar(int fd, const QString& porta);
    void Desassociar();

    // Buffered bytes plus those the system holds for the descriptor.
    qsizetype Disponiveis() const;
    // Drops the buffer and everything the system holds right now.
    void Descartar();

    // A port read: quantidade of 1 or more reads that many bytes, else a terminador reads up
    // to it, else one packet.
    QByteArray Ler(int milissegundos, int quantidade, const QByteArray& terminador);
    QByteArray LerQuantidade(qsizetype quantidade, int milissegundos);
    // The bytes before the terminator; the terminator itself is consumed.
    QByteArray LerAte(const QByteArray& terminador, int milissegundos);
    // What is buffered, or else the first bytes that arrive.
    QByteArray LerPacote(int milissegundos);

private:
    // Appends what one read gives, waiting for it until the deadline.
    void Receber(QDeadlineTimer prazo, int milissegundos);
    QByteArray Retirar(qsizetype quantidade, qsizetype descartar = 0);

    int fd_ = -1;
    QString porta_;
    QByteArray buffer_;
};
