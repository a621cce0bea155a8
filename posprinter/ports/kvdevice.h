#pragma once
// TKvDevice: the receipt printer's port. Its port name (grammar and Linux mapping in
// kvdevice_porta.h) decides the kind of port, and with it the driver that opens, closes,
// sends and reads; the component holds the settings every driver reads (time-out, pacing,
// serial line, document name, hook events) and writes an optional trace file of all it does.
//
// Everything runs on the caller's thread and blocks until the driver is done or its time-out
// ends. Errors are exceptions: the component's own are Exception, written to the trace first;
// the drivers' pass through as they come (EKvDeviceException for the operating system's).
#include "posprinter/ports/kvdevice_tipos.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class TKvDeviceClass;
class TKvDeviceSerial;
class TKvDeviceTCP;
class TKvDeviceLPT;
class TKvDeviceRaw;
class TKvDeviceHook;
class TKvDeviceWinUSB;
class TKvDeviceBlueTooth;
class TKvUSBWinDeviceAPI;
class TKvBluetooth;

// A print-queue job's wait, in milliseconds, unless set otherwise.
inline constexpr int kTimeOutFilaPadrao = 20000;

class TKvDevice {
public:
    TKvDevice();
    ~TKvDevice();
    TKvDevice(const TKvDevice&) = delete;
    TKvDevice& operator=(const TKvDevice&) = delete;

    // The port name; it cannot change while the port is open. Setting it sets DeviceType.
    const QString& Porta() const { return fsPorta; }
    void SetPorta(const QString& Value);
    TKvDeviceType DeviceType() const { return fsDeviceType; }
    // Refused unless the kind agrees with the port name.
    void SetDeviceType(TKvDeviceType Value);
    TKvDeviceType DeduzirTipoPorta(const QString& APorta);
    bool IsSerialPort() const { return fsDeviceType == dtSerial; }
    bool IsParallelPort() const { return fsDeviceType == dtParallel; }
    bool IsTCPPort() const { return fsDeviceType == dtTCP; }
    bool IsRawPort() const { return fsDeviceType == dtRawPrinter; }
    bool IsTXTFilePort() const { return fsDeviceType == dtFile; }
    bool IsDLLPort() const { return fsDeviceType == dtHook; }
    bool IsUSBPort() const { return fsDeviceType == dtUSB; }

    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool Value);
    void Ativar();
    void Desativar();

    // Whole seconds of TimeOutMilissegundos, at least 1; a value written is clamped to the
    // seconds the milliseconds can hold.
    int TimeOut() const;
    void SetTimeOut(int ASegundos);
    int TimeOutMilissegundos() const { return fsTimeOutMilissegundos; }
    void SetTimeOutMilissegundos(int AValue);
    // The current driver's send-rate limit in bytes per second (serial and TCP only).
    int MaxBandwidth() const;
    void SetMaxBandwidth(int AValue);
    // Sends go out in chunks of SendBytesCount bytes (0 = all at once), with a pause of
    // SendBytesInterval milliseconds after each chunk.
    // How long a print-queue send waits for CUPS to finish its job before cancelling it: long
    // enough for the socket backend's first retry (about 5 s after the job starts). Below 1
    // keeps the current value.
    int TimeOutFilaMilissegundos() const { return fsTimeOutFilaMilissegundos; }
    void SetTimeOutFilaMilissegundos(int AValue);
    int SendBytesCount() const { return fsSendBytesCount; }
    void SetSendBytesCount(int AValue) { fsSendBytesCount = AValue; }
    int SendBytesInterval() const { return fsSendBytesInterval; }
    void SetSendBytesInterval(int AValue) { fsSendBytesInterval = AValue; }

    // Serial line settings, kept by the serial driver and applied at once to an open port.
    int Baud() const;
    void SetBaud(int AValue);
    int Data() const;
    void SetData(int AValue);
    TKvSerialParity Parity() const;
    void SetParity(TKvSerialParity AValue);
    TKvSerialStop Stop() const;
    void SetStop(TKvSerialStop AValue);
    TKvHandShake HandShake() const;
    void SetHandShake(TKvHandShake AValue);
    bool SoftFlow() const;
    void SetSoftFlow(bool AValue);
    bool HardFlow() const;
    void SetHardFlow(bool AValue);
    // Told when the serial port opens, writes, reads and closes.
    const TKvSerialOnStatus& OnStatus() const;
    void SetOnStatus(TKvSerialOnStatus AValue);
    // "BAUD=19200 PARITY=E ..." with only what differs from the defaults; writing it resets
    // the settings and then reads the words it holds.
    QString ParamsString();
    void SetParamsString(const QString& AValue);
    // The settings text: every word, or only those that differ from the defaults.
    QString DeviceToString(bool OnlyException);
    void SetDefaultValues();

    // The title of print-queue jobs; "TKvDevice" when none was given.
    QString NomeDocumento();
    void SetNomeDocumento(const QString& AValue);
    bool ProcessMessages() const { return fProcessMessages; }
    void SetProcessMessages(bool AValue) { fProcessMessages = AValue; }

    // The events of a hook port ("DLL..."), which do its opening, closing, sending and reading.
    const TKvDeviceHookAtivar& HookAtivar() const;
    void SetHookAtivar(TKvDeviceHookAtivar AValue);
    const TKvDeviceHookDesativar& HookDesativar() const;
    void SetHookDesativar(TKvDeviceHookDesativar AValue);
    const TKvDeviceHookEnviaString& HookEnviaString() const;
    void SetHookEnviaString(TKvDeviceHookEnviaString AValue);
    const TKvDeviceHookLeString& HookLeString() const;
    void SetHookLeString(TKvDeviceHookLeString AValue);

    void EnviaString(const QByteArray& AString);
    void EnviaByte(quint8 AByte);
    // A time-out below 1 means TimeOutMilissegundos. NumBytes of 1 or more reads that many
    // bytes; else a Terminador reads up to it; else one packet.
    QByteArray LeString(int ATimeOutMilissegundos = 0, int NumBytes = 0,
                        const QByteArray& Terminador = QByteArray());
    quint8 LeByte(int ATimeOutMilissegundos = 0);
    void Limpar();
    int BytesParaLer();
    // Whether the device is ready, waiting up to the seconds (at least 1).
    bool EmLinha(int ATimeOutSegundos = 1);

    // Positioned printing on a form: line feeds, a carriage return and blanks bring the head
    // from PosImp (X line, Y column) to the place, ejecting the page first when the line is
    // above the current one.
    void ImprimePos(int Linha, int Coluna, const QByteArray& AString);
    void Eject();
    QPoint PosImp() const { return fsPosImp; }

    // Port lists, appended to the given list.
    void AcharPortasSeriais(QStringList& AStringList, int UltimaPorta = 64);
    void AcharPortasRAW(QStringList& AStringList);
    void AcharPortasUSB(QStringList& AStringList);
    void AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas = false);
    // What kind of USB device is behind a serial or USB port, and the printer model it speaks;
    // TipoHardware keeps its value when nothing is identified.
    void DetectarTipoEProtocoloDispositivoUSB(TKvUSBHardwareType& TipoHardware, int& ProtocoloKv);

    // The USB device layer (its HardwareType limits which known devices the port lists) and the
    // Bluetooth component under the USB and Bluetooth drivers.
    TKvUSBWinDeviceAPI& WinUSB() const;
    TKvBluetooth& BlueTooth() const;
    // The parallel and file driver, whose stream and thread modes the caller may switch on.
    TKvDeviceLPT& DeviceLPT() const { return *fsDeviceLPT; }

    // Copies the line, pacing and hook settings; not the port, the time-outs, the document
    // name or the trace file.
    void Assign(const TKvDevice& Source);

    // The trace file; empty writes no trace.
    const QString& ArqLOG() const { return fsArqLOG; }
    // The USB device layer writes its lines to the same file.
    void SetArqLOG(const QString& AValue);
    bool TemArqLog() const { return !fsArqLOG.isEmpty(); }
    // One trace line "-- dd/mm hh:nn:ss:zzz text"; with Traduz unprintable bytes are written
    // as "[ESC]", "[LF]", "[200]". Failures to write are ignored.
    void GravaLog(const QByteArray& AString, bool Traduz = false);
    void GravaLog(const QString& AString, bool Traduz = false);
    // Writes "<error class>: <message>" to the trace, then raises the error.
    template <class E> [[noreturn]] void DoException(const E& E_) {
        GravaLogExcecao(E_);
        throw E_;
    }

private:
    void GravaLogExcecao(const std::exception& E_);
    [[noreturn]] void Erro(const QString& mensagem);
    TKvDeviceClass& DriverDoTipo(TKvDeviceType tipo) const;

    std::unique_ptr<TKvDeviceClass> fsDeviceNenhum;
    std::unique_ptr<TKvDeviceSerial> fsDeviceSerial;
    std::unique_ptr<TKvDeviceTCP> fsDeviceTCP;
    std::unique_ptr<TKvDeviceLPT> fsDeviceLPT;
    std::unique_ptr<TKvDeviceHook> fsDeviceHook;
    std::unique_ptr<TKvDeviceRaw> fsDeviceRaw;
    std::unique_ptr<TKvDeviceWinUSB> fsDeviceWinUSB;
    std::unique_ptr<TKvDeviceBlueTooth> fsDeviceBlueTooth;
    TKvDeviceClass* fsDeviceAtivo = nullptr;

    QPoint fsPosImp;
    QString fsPorta;
    QString fsNomeDocumento;
    TKvDeviceType fsDeviceType = dtNenhum;
    int fsTimeOutMilissegundos = 3000;
    int fsTimeOutFilaMilissegundos = kTimeOutFilaPadrao;
    bool fsAtivo = false;
    int fsSendBytesCount = 0;
    int fsSendBytesInterval = 0;
    bool fProcessMessages = true;
    QString fsArqLOG;
};
