#pragma once
// TKvDeviceFluxo: what the serial and TCP drivers share, a port that is one descriptor both
// written and read: its time-out, its send-rate limit, the buffered reads with time-outs and the
// closing. The kinds differ only in how they open and configure the descriptor.
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_posix.h"

class TKvDeviceFluxo : public TKvDeviceClass {
public:
    using TKvDeviceClass::TKvDeviceClass;

    int MaxSendBandwidth() const override { return fsMaxBandwidth; }
    void SetMaxSendBandwidth(int AValue) override { fsMaxBandwidth = AValue; }
    int TimeOutMilissegundos() const override { return fsTimeOut; }
    void SetTimeOutMilissegundos(int AValue) override { fsTimeOut = AValue; }

    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaByte(quint8 AByte) override;
    // Reads that do not complete within the time-out raise, keeping what came for the next.
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;
    quint8 LeByte(int ATimeOutMilissegundos) override;

    bool Aberto() const { return fsDescritor.Aberto(); }

protected:
    // The port is now this descriptor, read from with the port's name in errors.
    void Associar(TKvDescritor descritor, const QString& porta);
    // Closes it without a word.
    void Fechar();
    // Raises when the port is not open.
    void ExigirAberto();
    // Writes all the bytes within the time-out and the rate limit.
    void Escrever(QByteArrayView dados);
    virtual TKvTipoDescritor TipoDescritor() const = 0;

    TKvDescritor fsDescritor;
    TKvEntradaDescritor fsEntrada;
    int fsTimeOut = 3000;
    int fsMaxBandwidth = 0;
};
