#pragma once
// TKvDeviceTCP: network printers reached as "TCP:host:port" (port 9100 when none is given;
// "TCP:[::1]:9100" for an IPv6 address) over a POSIX stream socket.
//
// The connection time-out is TimeOutMilissegundos, which TKvDevice sets at every Conectar;
// it also bounds how long a send waits on a printer that stopped answering. A send returns only
// when the printer has acknowledged every byte: bytes the system merely took into its buffers
// may still be lost with the connection. A slow printer is waited for as long as it takes
// bytes or answers the system's window probes (see TKvVigiaTCP). A printer that resets or
// closes the connection first, or that goes silent for the time-out, makes the send raise,
// and a send that raises resets the connection, so that nothing of it prints later; it never
// signals the process.
#include "posprinter/ports/kvdevice_fluxo.h"

class TKvVigiaTCP;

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
    // The send of EnviaString and EnviaByte, paced as the owner asks.
    void Enviar(QByteArrayView dados);
    // Writes every byte, waiting for room while the printer stays alive.
    void EscreverVigiando(QByteArrayView dados, TKvVigiaTCP& vigia, qsizetype total);
    // Returns once the printer has acknowledged every byte sent.
    void AguardarConfirmacao(TKvVigiaTCP& vigia, qsizetype total);
    // The bytes still unacknowledged; raises when the printer ended the connection or went
    // silent (total: the bytes of the send, for the message).
    qsizetype Julgar(TKvVigiaTCP& vigia, qsizetype total);
    // Resets the connection and raises the message.
    [[noreturn]] void FalharEnvio(const QString& mensagem);

    QString fsIP;
    QString fsPorta;
};
