/*
 * Drives a USB printer through the fsWinUSB object. Conectar opens the device and then sets its
 * time-out; sends go through EnviarEmPartes, and reads choose a receive mode from their arguments.
 * DispositivoDaPorta matches a port name against the device list that FindUSBPrinters fills.
 * DetectarTipoEProtocoloDispositivoUSB uses that match to report the hardware kind and protocol,
 * and it can move a dtUSB owner onto the device's virtual serial port.
 */
#include "posprinter/ports/kvdevice_usb.h"

#include <QFileInfo>

namespace {

// Two paths of one node: the same text, or links that lead to the same file (a port may be
// written as /dev/serial/by-id/... for the adapter's /dev/ttyUSB0).
bool MesmoNo(const QString& caminho, const QString& outro) {
    // Equal text needs no file system. Otherwise canonicalFilePath resolves links and is empty for
    // a missing path, so two missing paths never count as the same node.
    if (caminho == outro)
        return true;
    const QString real = QFileInfo(caminho).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(outro).canonicalFilePath();
}

} // namespace

// The owner hands its trace file to the device layer whenever it changes (it has none while
// it creates its drivers).
TKvDeviceWinUSB::TKvDeviceWinUSB(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceWinUSB::~TKvDeviceWinUSB() = default;

void TKvDeviceWinUSB::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    // The base bookkeeping runs first; then the device is opened, and only after that is it given
    // the time-out.
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    fsWinUSB.Connect(APorta);
    fsWinUSB.SetTimeOut(ATimeOutMilissegundos);
}

void TKvDeviceWinUSB::Desconectar(bool IgnorarErros) {
    TKvDeviceClass::Desconectar(IgnorarErros);
    fsWinUSB.Close();
}

void TKvDeviceWinUSB::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceWinUSB.EnviaString"));
    EnviarEmPartes(AString, [this](QByteArrayView parte) {
        // For each part, the lambda returns the count that SendData reports.
        return static_cast<qsizetype>(fsWinUSB.SendData(parte.toByteArray(), 0));
    });
}

QByteArray TKvDeviceWinUSB::LeString(int ATimeOutMilissegundos, int NumBytes,
                                     const QByteArray& Terminador) {
    // NumBytes wins over Terminador. A positive count reads that many bytes, otherwise a non-empty
    // terminator reads up to it, otherwise one packet is read.
    if (NumBytes > 0)
        return fsWinUSB.ReceiveNumBytes(NumBytes, ATimeOutMilissegundos);
    if (!Terminador.isEmpty())
        return fsWinUSB.ReceiveTerminated(Terminador, ATimeOutMilissegundos);
    return fsWinUSB.ReceivePacket(ATimeOutMilissegundos);
}

void TKvDeviceWinUSB::AcharPortasUSB(QStringList& AStringList) {
    GravaLog(QByteArrayLiteral("AcharPortasUSB"));
    fsWinUSB.FindUSBPrinters();
    TKvUSBWinDeviceList& lista = fsWinUSB.DeviceList();
    for (int i = 0; i < lista.Count(); ++i)
        AStringList.append(QStringLiteral("USB:") + lista[i].DeviceName());
}

int TKvDeviceWinUSB::DispositivoDaPorta(const QString& APorta) {
    TKvUSBWinDeviceList& lista = fsWinUSB.DeviceList();
    const QString up = APorta.toUpper();
    // The match depends on the prefix. A path is compared as a file node, and "COM..." is looked
    // for as "(COMn)" in the friendly name. "\\?..." is compared with the start of the interface
    // path. For "USB:...", the start of the device name is compared, with both sides passed
    // through TrocarPortaVirtual. Any other port gives -1.
    const QString prefixo = up.left(3);
    const QString nome = TrocarPortaVirtual(up.mid(4));
    for (int i = 0; i < lista.Count(); ++i) {
        TKvUSBWinDevice& dispositivo = lista[i];
        bool igual = false;
        if (APorta.startsWith(u'/'))
            igual = !dispositivo.DeviceInterface().isEmpty() &&
                    MesmoNo(APorta, dispositivo.DeviceInterface());
        else if (prefixo == u"COM")
            igual = dispositivo.FrendlyName().toUpper().contains(u'(' + up + u')');
        else if (prefixo == u"\\\\?")
            igual = dispositivo.DeviceInterface().left(up.size()).toUpper() == up;
        else if (prefixo == u"USB")
            igual =
                TrocarPortaVirtual(dispositivo.DeviceName()).left(nome.size()).toUpper() == nome;
        if (igual)
            return i;
    }
    return -1;
}

void TKvDeviceWinUSB::DetectarTipoEProtocoloDispositivoUSB(const QString& APorta,
                                                           TKvUSBHardwareType& TipoHardware,
                                                           int& ProtocoloKv) {
    // The list is filled on first use. An unmatched port leaves both outputs as the caller set
    // them.
    if (fsWinUSB.DeviceList().Count() == 0)
        fsWinUSB.FindUSBPrinters();
    const int indice = DispositivoDaPorta(APorta);
    if (indice < 0)
        return;
    TKvUSBWinDevice& dispositivo = fsWinUSB.DeviceList()[indice];
    TipoHardware = dispositivo.DeviceKind();
    ProtocoloKv = dispositivo.KvProtocol();
    // Only a dtUSB owner is repointed, and only when the device name yields a virtual serial port.
    if (fpOwner.DeviceType() != dtUSB)
        return;
    const QString portaSerial = PortaVirtualNoNome(dispositivo.DeviceName());
    if (!portaSerial.isEmpty())
        fpOwner.SetPorta(portaSerial);
}
