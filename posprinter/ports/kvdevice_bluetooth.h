#pragma once
// TKvDeviceBlueTooth: the driver of Bluetooth ports, "BTH:" + the name of a paired device (the
// first paired device whose name starts with it, in any case; "BTH:" alone is the first
// paired device). A port may also name the device by its address, "BTH:00:11:22:AA:BB:CC",
// which tells apart printers that share a name. It prints over the Serial Port Profile
// (kvdevice_bluetooth_bluez.h), pauses after each send for as long as the bytes take at
// 9600 bytes per second (at least 100 ms), reconnects up to five times when a send fails on
// the link, and reads with time-outs, returning what came when the time is up.
#include "posprinter/ports/kvdevice_bluetooth_bluez.h"
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_recepcao.h"

#include <QStringList>

#include <memory>
#include <optional>

// The pause after a send of that many bytes: their time at 9600 bytes per second, at least
// 100 ms.
int PausaAposEnvioBluetooth(qsizetype bytes);

class TKvDeviceBlueTooth : public TKvDeviceClass {
public:
    explicit TKvDeviceBlueTooth(TKvDevice& AOwner);
    ~TKvDeviceBlueTooth() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceBlueTooth"); }
    // The socket time-out, which every Bluetooth port of the process shares.
    int TimeOutMilissegundos() const override { return TKvBluetooth::SocketTimeout(); }
    void SetTimeOutMilissegundos(int AValue) override { TKvBluetooth::SetSocketTimeout(AValue); }

    // Raises "Dispositivo [port] não encontrado ou não pareado" or "Erro ao conectar com
    // Dispositivo [name]"; the port stays closed.
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    // A time-out of 0 means 5000 ms.
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;

    // Appends "BTH:" + name of the paired printers (of every paired device with TodasPortas).
    void AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas);
    // A device of the imaging major class (0x0600) with the printer bit (0x80) of its minor
    // class; cameras, scanners and displays are not printers.
    static bool IsPrinterDevice(const TKvBluetoothDevice& ABluetoothDevice);
    // The first paired device whose name starts with AName, ignoring case, or else the
    // paired device whose address it is.
    std::optional<TKvBluetoothDevice> GetBluetoothDevice(const QString& AName);

    TKvBluetooth& BlueTooth() { return fsBluetooth; }
    TKvBluetoothSocket* BlueToothSocket() const { return fsBlueToothSocket.get(); }
    const std::optional<TKvBluetoothDevice>& BlueToothDevice() const { return fsBlueToothDevice; }

private:
    // A socket to the current device, connected, or the error.
    void AbrirSocket();
    void FecharSocket();
    QByteArray LerPacote(int milissegundos);

    TKvBluetooth fsBluetooth;
    std::unique_ptr<TKvBluetoothSocket> fsBlueToothSocket;
    std::optional<TKvBluetoothDevice> fsBlueToothDevice;
    TKvRecepcao fsInternalBuffer;
};
