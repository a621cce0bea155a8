#pragma once
// TKvDeviceWinUSB: the driver of USB ports ("USB", "USB:name", "/dev/usb/lpN"), over the
// device layer TKvUSBWinDeviceAPI, and the identification of the USB device behind a USB or
// serial port, which the receipt printer uses to refuse devices that are not receipt
// printers and to pick the printer model.
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_usb_api.h"

#include <QStringList>

class TKvDeviceWinUSB : public TKvDeviceClass {
public:
    explicit TKvDeviceWinUSB(TKvDevice& AOwner);
    ~TKvDeviceWinUSB() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceWinUSB"); }
    int TimeOutMilissegundos() const override { return fsWinUSB.TimeOut(); }
    void SetTimeOutMilissegundos(int AValue) override { fsWinUSB.SetTimeOut(AValue); }

    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    // In chunks of the owner's SendBytesCount, pausing SendBytesInterval after each.
    void EnviaString(const QByteArray& AString) override;
    // Returns what came when the time is up (fewer bytes, or nothing for a terminator that
    // did not come).
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;

    TKvUSBWinDeviceAPI& WinUSB() { return fsWinUSB; }

    // Appends "USB:" + the name of every device found.
    void AcharPortasUSB(QStringList& AStringList);
    // The kind and the printer protocol of the device behind the port; both keep their values
    // when no device matches. A USB port that turns out to be a USB-to-serial adapter is
    // switched to the adapter's serial port, which the serial driver then opens.
    void DetectarTipoEProtocoloDispositivoUSB(const QString& APorta,
                                              TKvUSBHardwareType& TipoHardware, int& ProtocoloKv);

private:
    // The index of the device a port names; -1 for none.
    int DispositivoDaPorta(const QString& APorta);

    TKvUSBWinDeviceAPI fsWinUSB;
};
