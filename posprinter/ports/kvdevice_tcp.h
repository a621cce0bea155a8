#pragma once
// TKvDeviceTCP: network printers reached as "TCP:host:port" (port 9100 when none is given;
// "TCP:[::1]:9100" for an IPv6 address) over a POSIX stream socket.
//
// The connection time-out is TimeOutMilissegundos, which TKvDevice sets at every Conectar;
// it also bounds a send that makes no progress. A send returns only when the printer has
// acknowledged every byte: bytes the system merely took into its buffers may still be lost
// with the connection. A printer that drops or resets the connection before acknowledging
// them, or that takes nothing more for the time-out, makes the send raise; it never signals
// the process.
#include "posprinter/ports/kvdevice_fluxo.h"

class TKvDeviceTCP : public TKvDeviceFluxo {
public:
    explicit TKvDeviceTCP(TKvDevice& AOwner);
    ~TKvDeviceTCP() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceTCP"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const QByteArray& AString) override;
    void EnviaByte(quint8 AByte) override;
    void Limpar() override;

    const QString& IP() const { return fsIP; }
    const QString& PortaTCP() const { return fsPorta; }

protected:
    TKvTipoDescritor TipoDescritor() const override { return TKvTipoDescritor::Socket; }

private:
    TKvDescritor AbrirConexao();
    // Open, and not closed by the printer.
    void ExigirConectado();
    // Returns once the printer has acknowledged every byte sent; raises when the connection
    // ends first, or when the printer acknowledges nothing for the time-out.
    void AguardarConfirmacao();

    QString fsIP;
    QString fsPorta;
};
