#pragma once
// The kinds of printer port, the serial line settings, the hook events and the port error
// that every driver of TKvDevice shares.
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The kind of port a port name selects; each kind has its own driver.
enum TKvDeviceType {
    dtNenhum, // no device: sends go nowhere, reads return nothing
    dtFile,
    dtSerial,
    dtParallel,
    dtTCP,
    dtRawPrinter, // a print queue
    dtHook,       // a vendor library reached through the hook events
    dtUSB,
    dtBlueTooth,
};

enum TKvSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum TKvSerialStop { s1, s1eMeio, s2 };
enum TKvHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

// What a serial port tells its status handler: it opened or closed (the value is the port's
// name), or it wrote or read bytes (the value is their count in decimal).
enum TKvSerialStatusMotivo { smConectado, smFechado, smEscritos, smLidos };
using TKvSerialOnStatus = std::function<void(TKvSerialStatusMotivo Motivo, const QString& Valor)>;

// What a USB device behind a port turns out to be.
enum TKvUSBHardwareType { htUnknown, htPOSPrinter, htLabelPrinter, htFiscal };

// The names the traces and messages use: "dtSerial", "pEven", "s1eMeio", "hsRTS_CTS".
QString NomeTipoDispositivo(TKvDeviceType tipo);
QString NomeParidade(TKvSerialParity paridade);
QString NomeStop(TKvSerialStop stop);
QString NomeHandShake(TKvHandShake handShake);

// The four events through which the owner of a hook port does the port's work.
using TKvDeviceHookAtivar = std::function<void(const QString& APort, const QString& Params)>;
using TKvDeviceHookDesativar = std::function<void(const QString& APort)>;
using TKvDeviceHookEnviaString = std::function<void(const QByteArray& cmd)>;
using TKvDeviceHookLeString = std::function<void(int NumBytes, int ATimeOut, QByteArray& Retorno)>;

// A port that cannot be opened, written or read: the operating system's refusal, a device
// that stops answering within the time-out, or a peer that closes the connection.
class EKvDeviceException : public Exception {
public:
    using Exception::Exception;
};
