#pragma once
// TKvUSBWinDeviceAPI: USB receipt printers reached through their device node, without the
// print queue. Discovery lists the USB devices the kernel shows (kvdevice_usb_sistema.h) by
// the class identifiers the Windows device setup used, so the order and the rules of the
// list stay those of the settings users already have:
//   {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}  USB printer interfaces: the usblp nodes
//   {4D36E978-E325-11CE-BFC1-08002BE10318}  ports: USB-to-serial and CDC ACM tty nodes
//   {4D36E979-E325-11CE-BFC1-08002BE10318}  printers \ no Linux equivalent: a search
//   {5DD901C0-BCF4-11D1-9738-008029E6A5B3}  Epson TM  / for them finds nothing
//   {A5DCBF10-6530-11D2-901F-00C04FB951ED}  every USB device (the "known devices" search)
// A device's GUID is its USB bus and port path, so one physical device is listed once by the
// known-devices search.
//
// Reads and writes go to the open node with time-outs; reads return what came when the time
// is up (fewer bytes, or nothing), and bytes received beyond what a read returned stay for
// the next read. Errors are Exception with the messages users know; the operating system's
// code is shown as 8 hexadecimal digits.
#include "posprinter/ports/kvdevice_posix.h"
#include "posprinter/ports/kvdevice_recepcao.h"
#include "posprinter/ports/kvdevice_usb_lista.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A log line for the owner of the layer; setting tratado keeps it out of the log file.
using TKvUSBLogEvent = std::function<void(const QString& linha, bool& tratado)>;

extern const QString kGuidInterfaceImpressoraUSB;
extern const QString kGuidClassePortas;
extern const QString kGuidClasseImpressoras;
extern const QString kGuidInterfaceEpsonTM;
extern const QString kGuidInterfaceDispositivoUSB;

class TKvUSBWinDeviceAPI {
public:
    TKvUSBWinDeviceAPI();
    ~TKvUSBWinDeviceAPI();
    TKvUSBWinDeviceAPI(const TKvUSBWinDeviceAPI&) = delete;
    TKvUSBWinDeviceAPI& operator=(const TKvUSBWinDeviceAPI&) = delete;

    // Discovery needs no library on Linux: loading only marks the layer ready.
    bool Loaded() const { return FLoaded; }
    void LoadAPI() { FLoaded = true; }
    void UnLoadAPI() { FLoaded = false; }

    TKvUSBWinDeviceList& DeviceList() { return FDeviceList; }
    TKvUSBIDDataBase& DataBase() { return FDeviceList.Database(); }
    // The kind the known-devices search keeps (htUnknown keeps every known device).
    TKvUSBHardwareType HardwareType() const { return FHardwareType; }
    void SetHardwareType(TKvUSBHardwareType AValue) { FHardwareType = AValue; }

    // The device Connect opened from the list; -1 for none or for a path given directly.
    int DeviceIndex() const { return FDeviceIndex; }
    // Closes an open device; raises "Dispositivo USB num: N não existe" beyond the list.
    void SetDeviceIndex(int AValue);

    // Each search appends to the list given, or to the layer's own list when none is given,
    // and returns how many it added (-1 when the system shows no USB bus).
    int FindUSBDevicesByGUID(const QString& AGUID, TKvUSBWinDeviceList* AList = nullptr,
                             const QString& DeviceSufix = QString());
    // The known devices of HardwareType that no earlier entry of the list already holds.
    int FindUSBKnownDevices(TKvUSBWinDeviceList* AList = nullptr);
    // Empties the list and runs every search in order: printer interfaces, ports, printers,
    // Epson TM, known devices. Returns how many were found.
    int FindUSBPrinters(TKvUSBWinDeviceList* AList = nullptr);

    // "USB" or "USB:" opens the first device found; "USB:name" the first whose name starts
    // with the name (any case); a path ("/dev/usb/lp0") is opened as it is, found or not.
    void Connect(const QString& AInterfaceName);
    void Close();
    bool Active() const { return FUSBHandle.Aberto(); }
    int USBHandle() const { return FUSBHandle.fd(); }
    const QString& InterfaceName() const { return FInterfaceName; }

    // Milliseconds a send or a read waits; a time-out of 0 given to a call means this one.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int AValue) { FTimeOut = AValue; }

    // Writes every byte; a device that takes nothing for the time-out raises "Erro TimeOut,
    // ao enviar N bytes para USB". Returns the bytes written.
    int SendData(const QByteArray& AData, int ATimeout = 0);
    // Bytes kept from an earlier read, or else what the device sends first (empty when
    // nothing comes in time).
    QByteArray ReceivePacket(int ATimeOut = 0);
    // The first BytesToRead bytes, fewer when the time runs out.
    QByteArray ReceiveNumBytes(int BytesToRead, int ATimeout = 0);
    // The bytes before the terminator (dropped); empty when it does not come in time, and
    // what came stays for the next read.
    QByteArray ReceiveTerminated(const QByteArray& ATerminator, int ATimeOut = 0);

    const TKvUSBLogEvent& OnLog() const { return FOnLog; }
    void SetOnLog(TKvUSBLogEvent AValue) { FOnLog = std::move(AValue); }
    const QString& LogFile() const { return FLogFile; }
    void SetLogFile(const QString& AValue) { FLogFile = AValue; }
    // "-- dd/mm hh:nn:ss:zzz - text" to OnLog and then, unless OnLog took it, to LogFile.
    void DoLog(const QByteArray& AMessage, bool Translate = false, bool AddTimeStamp = true);

private:
    TKvUSBWinDeviceList& ListaOuPropria(TKvUSBWinDeviceList* AList) {
        return AList != nullptr ? *AList : FDeviceList;
    }
    void ExigirAberto() const;
    int TempoOuPadrao(int milissegundos) const {
        return milissegundos > 0 ? milissegundos : FTimeOut;
    }
    // One packet from the device, waiting up to the time-out.
    QByteArray LerDoDispositivo(int ATimeOut);
    TKvRecepcao::TLerPacote LeitorDePacotes();

    bool FLoaded = false;
    TKvUSBWinDeviceList FDeviceList;
    TKvDescritor FUSBHandle;
    QString FInterfaceName;
    int FDeviceIndex = -1;
    int FTimeOut = 1000;
    TKvRecepcao FInternalBuffer;
    QString FLogFile;
    TKvUSBLogEvent FOnLog;
    TKvUSBHardwareType FHardwareType = htUnknown;
};
