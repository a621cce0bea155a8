#pragma once
// Port names: which kind of port a name selects, and which Linux device, file or address it
// stands for.
//
// The names the receipt-printer settings hold were written for Windows; on Linux they mean:
//   "COM1" .. "COMn", "\\.\COMn"  serial port /dev/ttyS0 .. /dev/ttyS(n-1)
//   "LPT1" .. "LPTn"              parallel port /dev/lp0 .. /dev/lp(n-1)
//   "TCP:host[:port]"             network printer, port 9100 when none is given; an IPv6
//                                 address goes in brackets: "TCP:[::1]:9100"
//   "RAW:queue", a bare queue name, "*"   a CUPS print queue ("*" the default queue)
//   "FILE:name", "name.txt", any name with "/" or "\"   a file (or a FIFO, or /dev/null)
//   "DLL", "DLL:brand"            a vendor library driven through the hook events
//   "USB", "USB:name", "/dev/usb/lpN"     a USB printer
//   "BTH:name"                    a paired Bluetooth printer
//   "NULL..."                     no device
// Linux device paths may be written directly: "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0",
// "/dev/pts/N" and "/dev/serial/by-id/..." are serial ports, "/dev/lpN" a parallel port.
// USB-to-serial adapters have no COM name here: the kernel numbers them apart from the
// built-in ports (/dev/ttyUSBn, /dev/ttyACMn) and in plug order, so they are named by their
// path, best the stable link under /dev/serial/by-id/.
#include "posprinter/ports/kvdevice_tipos.h"

#include <QString>

#include <functional>

// The name as the port keeps it: without surrounding blanks, and in upper case when it is a
// COM or LPT name ("com3 " is kept as "COM3").
QString NormalizarNomePorta(const QString& nome);

// The kind of port a name selects. Windows names are tested first, in the order that has
// always decided them, with the Linux device paths after the file-name rules; a bare name is
// a print queue when impressoraInstalada knows it (asked only when no earlier rule decides).
TKvDeviceType TipoDoNomePorta(const QString& porta,
                              const std::function<bool(const QString&)>& impressoraInstalada);

// The name without a prefix written in any case ("file:x.prn" without "FILE:" is "x.prn");
// the name unchanged when it does not start with it.
QString SemPrefixo(const QString& nome, const QString& prefixo);

// The serial device of a serial port name: COMn and \\.\COMn become /dev/ttyS(n-1); a path is
// kept as given.
QString CaminhoDispositivoSerial(const QString& porta);

// The file a parallel or file port writes: the name without "FILE:", with LPTn as
// /dev/lp(n-1).
QString NomeArquivoPorta(const QString& porta);

// True for a path under /dev/: such a path is a device and is never created as a file.
bool EhCaminhoDeDispositivo(const QString& caminho);

// Host and TCP port of a "TCP:" port name.
struct TKvEnderecoTCP {
    QString host;
    QString porta;
};
constexpr int kPortaTCPPadrao = 9100;
TKvEnderecoTCP EnderecoTCP(const QString& porta);
