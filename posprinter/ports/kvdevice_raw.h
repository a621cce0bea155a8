#pragma once
// TKvDeviceRaw: print-queue ports ("RAW:queue", a bare queue name, "*" for the default queue)
// through CUPS. Each send is one raw job (the bytes reach the printer untouched), titled with
// the owner's NomeDocumento; an empty send makes no job. Every step of the job is checked, and
// a queue that is stopped, refuses jobs or cannot be reached makes the send raise. The queue is
// looked up again at every send; nothing is held between sends, and the pacing settings do not
// apply.
//
// A job can still fail after CUPS took it (the printer cannot be reached and the backend gives
// up): the send returns only when CUPS reports the job completed. A daemon may keep no record
// of a job once it ends ("PreserveJobHistory No"): each send subscribes to the end of the
// queue's jobs before the job is made, and a job whose record is gone is judged by the notice
// of its end (completed, aborted, cancelled); where the daemon refuses the subscription, by the
// queue (gone from a working queue is printed, from a stopped one is not). It raises when CUPS
// aborts, cancels, stops or holds the job, when the job waits on a queue that stopped, and when the
// job has not completed within the owner's TimeOutFilaMilissegundos; such a job is cancelled,
// so the receipt never comes out later by surprise.
//
// The queues and the default queue are those of the CUPS server the process talks to (the
// local one, or CUPS_SERVER / client.conf).
#include "posprinter/ports/kvdevice_classe.h"

#include <QStringList>

struct TKvFuncoesCups;
struct TKvEstadoIpp;

// A CUPS queue as the port sees it.
struct TKvFilaImpressao {
    QString nome;
    bool padrao = false;
    bool parada = false;
};

class TKvDeviceRaw : public TKvDeviceClass {
public:
    explicit TKvDeviceRaw(TKvDevice& AOwner);
    ~TKvDeviceRaw() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceRaw"); }
    // Checks that the queue exists, so that a queue that is not installed fails at Ativar.
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const QByteArray& AString) override;

    // "RAW:" + name of every queue, in the server's order.
    void AcharPortasRAW(QStringList& AStringList);
    // The position of the queue in the server's list (case ignored), -1 when absent.
    int GetLabelPrinterIndex(const QString& APrinterName);

private:
    // The CUPS library; raises when it is missing.
    const TKvFuncoesCups& Cups();
    // The position of the port's queue in the list; raises when it has none.
    int GetPrinterIndex(const QList<TKvFilaImpressao>& filas);
    QList<TKvFilaImpressao> ListarFilas(bool exigirServico);
    bool FilaParada(const QString& fila);
    // The job's number.
    int EnviarTrabalho(const QString& fila, const QByteArray& dados);
    // A subscription to the end of the queue's jobs (kvdevice_raw.cpp).
    class Assinatura;
    // Returns once CUPS completed the job; raises (cancelling it) when it will not print, or
    // has not printed within the owner's TimeOutFilaMilissegundos. When CUPS no longer keeps
    // the job's record, its end is read from the subscription.
    void AcompanharTrabalho(const QString& fila, int trabalho, const Assinatura& assinatura);
    // The state of a job CUPS keeps no record of: the notice of its end (state 0 while none
    // came), or, when there is no subscription to read it from, what the queue says.
    TKvEstadoIpp EstadoSemRegistro(const QString& fila, int trabalho, const Assinatura& assinatura);
    // Between two looks at the job: the application keeps drawing itself and running its
    // timers (its input waits, so no second print starts inside this one).
    void EsperarUmPouco();
    // Cancels the job and raises the error of a receipt that was not printed.
    [[noreturn]] void FalharTrabalho(const QString& fila, int trabalho, const QString& motivo,
                                     const QString& mensagemCups);
};
