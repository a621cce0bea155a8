#pragma once
// TKvDeviceTCP: network printers reached as "TCP:host:port" (port 9100 when none is given;
// "TCP:[::1]:9100" for an IPv6 address) over a POSIX stream socket.
//
// The connection time-out is TimeOutMilissegundos, which TKvDevice sets at every Conectar;
// it also bounds a send that makes no progress. A printer that drops the connection makes the
// next send or read raise; it never signals the process.
#include "posprinter/kvdevice_classe.h"
#include "posprinter/kvdevice_posix.h"

class TKvDeviceTCP : public TKvDeviceClass {
public:
    explicit TKvDeviceTCP(TKvDevice& AOwner);
    ~TKvDeviceTCP() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceTCP"); }
    int MaxSendBandwidth() const override { return fsMaxBandwidth; }
    void SetMaxSendBandwidth(int AValue) override { fsMaxBandwidth = AValue; }
    int TimeOutMilissegundos() const override { return fsTimeOut; }
    void SetTimeOutMilissegundos(int AValue) override { fsTimeOut = AValue; }

    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& AString) override;
    void EnviaByte(quint8 AByte) override;
    // Reads that do not complete within the time-out raise.
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;
    quint8 LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    bool Conectado() const { return fsSocket.Aberto(); }
    const QString& IP() const { return fsIP; }
    const QString& PortaTCP() const { return fsPorta; }

private:
    TKvDescritor AbrirConexao();
    void ExigirAberto();
    // Open, and not closed by the printer.
    void ExigirConectado();
    void Escrever(const QByteArray& dados);

    TKvDescritor fsSocket;
    TKvEntradaDescritor fsEntrada;
    QString fsIP;
    QString fsPorta;
    int fsTimeOut = 3000;
    int fsMaxBandwidth = 0;
};
