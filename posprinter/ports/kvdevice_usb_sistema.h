#pragma once
// The USB devices the Linux kernel shows in sysfs, and the device nodes that reach them.
//
// A printer-class interface that the kernel's usblp driver serves has the node
// /dev/usb/lpN (sysfs: <interface>/usbmisc/lpN); a USB-to-serial adapter or a modem-class
// (CDC ACM) printer has /dev/ttyUSBN or /dev/ttyACMN (<interface>/ttyUSBN or
// <interface>/tty/ttyACMN). Nothing else is opened: a device whose interface no such driver
// serves is listed without a node.
#include <QList>
#include <QString>

// What a search returns.
enum class TKvClasseUSB {
    Impressora, // the printer interfaces with a usblp node
    Portas,     // the serial interfaces with a tty node
    Todos,      // every USB device, with its first node when it has one
};

struct TKvDispositivoUSBSistema {
    QString vendorID;     // 4 hexadecimal digits, as the kernel writes them
    QString productID;    //
    QString nomeSysfs;    // bus and port path of the device, "1-1.2"
    QString caminho;      // the device node; empty when it has none
    QString nomeAmigavel; // an adapter's product name and its node: "USB Serial (/dev/ttyUSB0)"
    QString idHardware;   // the kernel's modalias of the interface (of the device for Todos)
};

// Appends the devices of the class, in the kernel's bus order; the number appended, or -1
// when the system shows no USB bus.
int ListarDispositivosUSB(TKvClasseUSB classe, QList<TKvDispositivoUSBSistema>& lista);

// The folder in which "sys" and "dev" are looked for: "/" (an empty text) on a real system;
// tests point it to a tree of their own.
QString RaizSistemaUSB();
void DefinirRaizSistemaUSB(const QString& raiz);
