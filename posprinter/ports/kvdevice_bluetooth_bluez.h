#pragma once
// The Bluetooth classic stack under the Bluetooth driver, on BlueZ:
// - the paired devices with their names and class of device, from BlueZ's object manager on
//   the system D-Bus (org.bluez, interface org.bluez.Device1, property Paired);
// - Serial Port Profile client sockets: an RFCOMM socket to the channel the device's SDP
//   record gives for the service 00001101-0000-1000-8000-00805F9B34FB (channel 1 when the
//   record cannot be read). The SDP functions come from libbluetooth.so.3, loaded by name at
//   the first connection, so nothing links against it.
// Sockets are not secure (no link encryption is asked for), as the printers expect.
#include "posprinter/ports/kvdevice_posix.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

// A send or receive that failed on the link (the device went away, the link dropped, or it
// took nothing for the time-out): the driver reconnects on it.
class EKvBluetoothIO : public EKvDeviceException {
public:
    using EKvDeviceException::EKvDeviceException;
};

// A Bluetooth address as written "00:11:22:AA:BB:CC" (any case), the bytes in that order.
using TKvEnderecoBluetooth = std::array<quint8, 6>;
// False for a text that is not six pairs of hexadecimal digits separated by ":".
bool LerEnderecoBluetooth(const QString& texto, TKvEnderecoBluetooth& endereco);
// Upper case with ":".
QString TextoEnderecoBluetooth(const TKvEnderecoBluetooth& endereco);

// A paired device.
struct TKvBluetoothDevice {
    QString DeviceName;
    QString Address; // "00:11:22:AA:BB:CC"
    quint32 ClassDevice = 0;
};

// Opens a connection to the device's Serial Port Profile within the milliseconds; a closed
// descriptor when it cannot.
using TKvConectorBluetooth =
    std::function<TKvDescritor(const TKvBluetoothDevice& ADevice, int milissegundos)>;

// The RFCOMM connection of a Serial Port Profile client.
TKvDescritor ConectarRfcomm(const TKvBluetoothDevice& ADevice, int milissegundos);

// A client socket to one device.
class TKvBluetoothSocket {
public:
    TKvBluetoothSocket(TKvBluetoothDevice ADevice, TKvConectorBluetooth AConector)
        : fDevice(std::move(ADevice)), fConector(std::move(AConector)) {}

    void Connect();
    bool Connected() const { return fDescritor.Aberto(); }
    void Close() { fDescritor.Fechar(); }
    // Writes every byte within the socket time-out; raises EKvBluetoothIO when the link fails.
    void SendData(const QByteArray& AData);
    // The bytes that arrive first within the milliseconds; empty when none came. A device that
    // closed the link raises EKvBluetoothIO.
    QByteArray ReceiveData(int milissegundos);

private:
    QString Nome() const { return QStringLiteral("BTH:") + fDevice.DeviceName; }

    TKvBluetoothDevice fDevice;
    TKvConectorBluetooth fConector;
    TKvDescritor fDescritor;
};

// The Bluetooth component: the paired devices and the sockets to them.
class TKvBluetooth {
public:
    TKvBluetooth();

    // Ordered by adapter and address; empty when BlueZ cannot be reached.
    QList<TKvBluetoothDevice> PairedDevices() const;
    std::unique_ptr<TKvBluetoothSocket> CreateClientSocket(const TKvBluetoothDevice& ADevice) const;

    // How sockets connect; RFCOMM unless set otherwise (tests connect elsewhere).
    void SetConector(TKvConectorBluetooth AConector) { fConector = std::move(AConector); }

    // The time-out of every Bluetooth socket of the process (5000 ms at start): connecting,
    // sending.
    static int SocketTimeout();
    static void SetSocketTimeout(int AValue);

private:
    TKvConectorBluetooth fConector;
};

// The D-Bus bus whose BlueZ lists the paired devices: the system bus (an empty text), or the
// bus at this address.
void DefinirBarramentoBluetooth(const QString& endereco);
