#pragma once
// What a TCP send watches while it waits on the printer, to tell a printer that is slow from one
// that is gone.
//
// A printer with a small buffer that prints slowly (a kitchen printer reading a few hundred bytes
// a second) keeps its window closed for seconds at a time: it acknowledges nothing new, and the
// system only asks it, now and then, whether the window is still closed (a window probe). Such a
// printer is alive as long as it answers. It is silent when something the system asked has gone
// unanswered for the time-out: bytes in flight that nobody acknowledges, or window probes nobody
// answers. Two unanswered probes in a row are needed for that: a Linux receiver answers at most
// one probe each half second, so a single probe sent soon after the last answer may go
// unanswered by a printer that is well.
#include <QElapsedTimer>
#include <QtGlobal>

#include <chrono>

enum class TKvEstadoConexao {
    Viva,      // taking bytes, answering, or asked nothing yet
    Encerrada, // reset or closed by the printer
    Calada,    // asked and silent for the time-out
};

class TKvVigiaTCP {
public:
    // Watches the connected socket; a time-out of 0 or less never judges the printer silent.
    TKvVigiaTCP(int fd, int milissegundos);

    // Bytes the system took from this send.
    void Escritos(qsizetype bytes) { escritos_ += bytes; }
    qsizetype TotalEscrito() const { return escritos_; }
    // Of those, the bytes the printer acknowledged, as of the last look.
    qsizetype Confirmados() const { return escritos_ - pendentes_; }
    // Bytes sent and not yet acknowledged, with those still queued, as of the last look.
    qsizetype Pendentes() const { return pendentes_; }
    // The error the connection ended with (a reset), 0 when the printer closed it or it lives.
    int Erro() const { return erro_; }

    // Looks at the connection now.
    TKvEstadoConexao Olhar();

private:
    int fd_;
    int tempo_;
    qsizetype escritos_ = 0;
    qsizetype pendentes_ = 0;
    qsizetype confirmados_ = 0;
    int probes_ = 0;
    int erro_ = 0;
    // Running while the system waits for an answer that has not come.
    QElapsedTimer semResposta_;
};

// The waits between two looks at a printer. A printer on the local network acknowledges within
// microseconds, sooner than the system can put a thread to sleep and wake it (it lets a short
// sleep run 50 us late): the looks of the first kGiro come one after the other. Then each wait
// doubles, from kPrimeira to kMaior, so a printer that takes seconds costs a few looks a second.
// The events asked for, an error and a hang-up end a wait at once.
class TKvEsperaTCP {
public:
    void Aguardar(int fd, short eventos);
    void Reiniciar();

private:
    static constexpr std::chrono::microseconds kGiro{100};
    static constexpr std::chrono::microseconds kPrimeira{50};
    static constexpr std::chrono::microseconds kMaior{10000};
    std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
    std::chrono::microseconds intervalo_ = kPrimeira;
};
