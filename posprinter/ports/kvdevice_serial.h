#pragma once
// TKvDeviceSerial: serial ports through termios ("COMn" is /dev/ttyS(n-1); adapters and
// pseudo-terminals by their path, see kvdevice_porta.h), and the serial line settings with
// their text form ("BAUD=19200 PARITY=E STOP=2 HANDSHAKE=XON/XOFF SOFTFLOW").
//
// On Linux: 1.5 stop bits is CSTOPB, which the UART sends as 1.5 with 5 data bits and as 2
// otherwise; mark and space parity use CMSPAR; DTR/DSR handshake has no termios flow control,
// so DTR is raised at configuration and DSR is what EmLinha waits for.
#include "posprinter/ports/kvdevice_fluxo.h"

#include <QChar>
#include <QStringList>

// The termios control flags (c_cflag, speed aside) for the line settings: data bits, parity
// ("N", "O", "E", "M", "S"), stop-bit code and hardware flow, with CLOCAL and CREAD.
unsigned int FlagsDeControleSerial(int data, QChar paridade, int stop, bool hardFlow);

class TKvDeviceSerial : public TKvDeviceFluxo {
public:
    explicit TKvDeviceSerial(TKvDevice& AOwner);
    ~TKvDeviceSerial() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceSerial"); }
    // TimeOutMilissegundos is how long one write may wait for the line to take bytes.
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    // Not open: false at once. With RTS/CTS handshake ready is CTS high, with DTR/DSR DSR
    // high; otherwise ready at once.
    bool EmLinha(int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    void EnviaByte(quint8 AByte) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;
    quint8 LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    // Told when the port opens, writes, reads and closes.
    const TKvSerialOnStatus& OnStatus() const { return fsOnStatus; }
    void SetOnStatus(TKvSerialOnStatus AValue) { fsOnStatus = std::move(AValue); }

    // The device the last Conectar opened.
    const QString& Dispositivo() const { return fsDispositivo; }

    // Applies the settings to the open port (nothing when closed).
    void ConfigurarSerial();
    QString ParametrosSerial(bool ApenasExcecoes);
    QString ParamsString() { return ParametrosSerial(true); }
    void SetParamsString(const QString& AValue);
    // COM1 .. COM<UltimaPorta> that open, then the USB and ACM adapters that open.
    void AcharPortasSeriais(QStringList& AStringList, int UltimaPorta);
    void ValoresPadroes();

    int Baud() const { return fsBaud; }
    void SetBaud(int AValue);
    int Data() const { return fsData; }
    void SetData(int AValue);
    TKvSerialParity Parity() const;
    void SetParity(TKvSerialParity AValue);
    TKvSerialStop Stop() const { return static_cast<TKvSerialStop>(fsStop); }
    void SetStop(TKvSerialStop AValue);
    TKvHandShake HandShake() const { return fsHandShake; }
    void SetHandShake(TKvHandShake AValue);
    bool HardFlow() const { return fsHardFlow; }
    void SetHardFlow(bool AValue);
    bool SoftFlow() const { return fsSoftFlow; }
    void SetSoftFlow(bool AValue);

protected:
    TKvTipoDescritor TipoDescritor() const override { return TKvTipoDescritor::Arquivo; }

private:
    void AplicarTermios();
    void LigarLinhasDeControle();
    void AvisarStatus(TKvSerialStatusMotivo motivo, const QString& valor) const;
    void AvisarContagem(TKvSerialStatusMotivo motivo, qsizetype bytes) const;
    // Closes an open port and tells the handler so.
    void FecharAvisando();

    QString fsDispositivo;
    TKvSerialOnStatus fsOnStatus;
    bool fsHardFlow = false;
    bool fsSoftFlow = false;
    TKvHandShake fsHandShake = hsNenhum;
    QChar fsParity = u'N';
    int fsData = 8;
    int fsBaud = 9600;
    int fsStop = 0;
};
