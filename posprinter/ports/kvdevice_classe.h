#pragma once
// TKvDeviceClass: the driver of one kind of port. TKvDevice keeps one driver per kind and
// forwards every open, close, send and receive to the driver of the current kind; this base
// is also the driver of "no device", which accepts everything and reads nothing.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_tipos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class TKvDeviceClass {
public:
    explicit TKvDeviceClass(TKvDevice& AOwner);
    virtual ~TKvDeviceClass();
    TKvDeviceClass(const TKvDeviceClass&) = delete;
    TKvDeviceClass& operator=(const TKvDeviceClass&) = delete;

    // The class name the trace lines show.
    virtual QString NomeClasse() const { return QStringLiteral("TKvDeviceClass"); }

    // Bytes per second a send may use (0 = no limit); drivers without a limit ignore it.
    virtual int MaxSendBandwidth() const { return 0; }
    virtual void SetMaxSendBandwidth(int) {}
    virtual int TimeOutMilissegundos() const { return 100; }
    virtual void SetTimeOutMilissegundos(int) {}

    virtual void Conectar(const QString& APorta, int ATimeOutMilissegundos);
    // With IgnorarErros a failure to close is swallowed.
    virtual void Desconectar(bool IgnorarErros = true);
    virtual bool EmLinha(int ATimeOutMilissegundos);
    virtual int BytesParaLer();
    virtual void EnviaString(const QByteArray& AString);
    virtual void EnviaByte(quint8 AByte);
    // NumBytes of 1 or more reads that many bytes; else a Terminador reads up to it (and drops
    // it); else one packet, what arrives first.
    virtual QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                                const QByteArray& Terminador);
    // The first byte read, 0 when nothing came.
    virtual quint8 LeByte(int ATimeOutMilissegundos);
    // Discards pending input.
    virtual void Limpar();

    // The port name given to the last Conectar.
    const QString& Porta() const { return fpPorta; }

protected:
    void GravaLog(const QByteArray& AString, bool Traduz = false);
    void GravaLog(const QString& AString, bool Traduz = false);
    // Writes the error's trace line through the owner, then raises it.
    template <class E> [[noreturn]] void DoException(const E& E_) { fpOwner.DoException(E_); }
    // Runs an operation of the operating-system layer, writing its error to the trace before
    // it goes on.
    template <class F> auto ComTrace(F operacao) -> decltype(operacao()) {
        try {
            return operacao();
        } catch (const EKvDeviceException& erro) {
            DoException(erro);
        }
    }

    // The owner's pacing applied to a send: the bytes go out in chunks of SendBytesCount (all
    // at once when 0) with a pause of SendBytesInterval after each. enviarParte sends the
    // start of what it is given and returns how many bytes it took; an attempt that takes
    // nothing is repeated, and after maxFalhas such attempts in a row (0 = no limit) the
    // result is false.
    bool EnviarEmPartes(QByteArrayView dados,
                        const std::function<qsizetype(QByteArrayView)>& enviarParte,
                        int maxFalhas = 0);

    TKvDevice& fpOwner;
    QString fpPorta;
};
