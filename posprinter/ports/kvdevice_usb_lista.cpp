/*
 * Device and list logic for USB discovery: a device validates and lower-cases its ids, and looks
 * its names up in the owning list's database once, on first use. Names are matched after swapping
 * any serial port shown in parentheses for "VCOM". The list owns its devices on the heap, so
 * references to them stay valid as items are added.
 */
#include "posprinter/ports/kvdevice_usb_lista.h"

namespace {

// Where the port between parentheses starts and ends (the parentheses excluded); false when
// the name shows none. A Windows name shows "(COMn)", a Linux one the node's path
// "(/dev/ttyUSB0)".
bool AcharPortaVirtual(const QString& nome, qsizetype& inicio, qsizetype& fim) {
    // "(COM" is found in any case, but "(/" is tried only when no COM port is shown.
    qsizetype abre = nome.indexOf(QStringLiteral("(COM"), 0, Qt::CaseInsensitive);
    if (abre < 0)
        abre = nome.indexOf(QStringLiteral("(/"));
    if (abre < 0)
        return false;
    const qsizetype fecha = nome.indexOf(u')', abre + 1);
    if (fecha < 0)
        return false;
    // Example: "USB-Serial Controller (/dev/ttyUSB0)" gives the text between the parentheses,
    // "/dev/ttyUSB0".
    inicio = abre + 1;
    fim = fecha;
    return true;
}

// The text appended to the name, with ", " after what is there already; blank parts are left
// out.
void AcrescentarParte(QString& nome, const QString& parte) {
    if (parte.trimmed().isEmpty())
        return;
    if (!nome.trimmed().isEmpty())
        nome += QStringLiteral(", ");
    nome += parte;
}

} // namespace

QString PortaVirtualNoNome(const QString& nome) {
    qsizetype inicio = 0;
    qsizetype fim = 0;
    return AcharPortaVirtual(nome, inicio, fim) ? nome.mid(inicio, fim - inicio) : QString();
}

QString TrocarPortaVirtual(const QString& nome) {
    const QString porta = PortaVirtualNoNome(nome);
    if (porta.isEmpty())
        return nome;
    QString trocado = nome;
    // Example: "Adapter (COM3)" becomes "Adapter (VCOM)"; every occurrence of the port text is
    // replaced, in any case.
    return trocado.replace(porta, QStringLiteral("VCOM"), Qt::CaseInsensitive);
}

// ---- Device

void TKvUSBWinDevice::SetVendorID(const QString& AValue) {
    if (AValue == FVendorID)
        return;
    ValidarIdUSB(QStringLiteral("VendorID"), AValue);
    FVendorID = AValue.toLower();
    // A changed id forces the next name or kind query to redo the lookup.
    FDescriptionsLoaded = false;
}

void TKvUSBWinDevice::SetProductID(const QString& AValue) {
    if (AValue == FProductID)
        return;
    ValidarIdUSB(QStringLiteral("ProductID"), AValue);
    FProductID = AValue.toLower();
    FDescriptionsLoaded = false;
}

void TKvUSBWinDevice::CarregarDescricoes() {
    if (FDescriptionsLoaded)
        return;
    // A device with no owner is marked loaded with empty names, kind htUnknown and protocol 0.
    if (FOwner != nullptr)
        FOwner->Database().FindDeviceByID(FVendorID, FProductID, FVendorName, FProductModel,
                                          FKvProtocol, FDeviceKind);
    FDescriptionsLoaded = true;
}

const QString& TKvUSBWinDevice::VendorName() {
    CarregarDescricoes();
    return FVendorName;
}

const QString& TKvUSBWinDevice::ProductModel() {
    CarregarDescricoes();
    return FProductModel;
}

TKvUSBHardwareType TKvUSBWinDevice::DeviceKind() {
    CarregarDescricoes();
    return FDeviceKind;
}

int TKvUSBWinDevice::KvProtocol() {
    CarregarDescricoes();
    return FKvProtocol;
}

QString TKvUSBWinDevice::DeviceKvName() {
    CarregarDescricoes();
    QString nome;
    // A model holding a comma is taken to carry its brand and is used alone; otherwise "V, M" for
    // vendor V and model M.
    if (!FProductModel.contains(u','))
        AcrescentarParte(nome, FVendorName);
    AcrescentarParte(nome, FProductModel);
    if (nome.isEmpty())
        nome = FVendorID + QStringLiteral(", ") + FProductID;
    return nome;
}

QString TKvUSBWinDevice::DeviceName() {
    return FFrendlyName.isEmpty() ? DeviceKvName() : FFrendlyName;
}

// ---- List

TKvUSBWinDeviceList::TKvUSBWinDeviceList(const QString& ADataBaseFileName)
    : FDataBase(ADataBaseFileName) {}

TKvUSBWinDevice& TKvUSBWinDeviceList::New(const QString& AVendorID, const QString& AProductID) {
    // Validation in the setters may raise, and the device is added only after both ids pass.
    auto dispositivo = std::make_unique<TKvUSBWinDevice>(this);
    dispositivo->SetVendorID(AVendorID);
    dispositivo->SetProductID(AProductID);
    FItens.push_back(std::move(dispositivo));
    return *FItens.back();
}

void TKvUSBWinDeviceList::Delete(int AIndex) {
    FItens.erase(FItens.begin() + AIndex);
}

int TKvUSBWinDeviceList::FindDeviceByGUID(const QString& AGUID) const {
    if (FItens.empty() || AGUID.trimmed().isEmpty())
        return -1;
    // Stored GUIDs are lower case, so lowering the search makes the match ignore case.
    const QString procurado = AGUID.toLower();
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i).GUID() == procurado)
            return i;
    }
    return -1;
}

int TKvUSBWinDeviceList::FindDeviceByDescription(const QString& ADeviceName) const {
    if (FItens.empty())
        return -1;
    if (ADeviceName.isEmpty())
        return 0;
    // Both sides are uppercased and port-swapped, so "USB-Serial Controller (COM3)" matches a
    // device named "USB-Serial Controller (/dev/ttyUSB0)".
    const QString procurado = TrocarPortaVirtual(ADeviceName).toUpper();
    for (int i = 0; i < Count(); ++i) {
        const QString nome = TrocarPortaVirtual(GetItem(i).DeviceName()).toUpper();
        if (nome.left(procurado.size()) == procurado)
            return i;
    }
    return -1;
}
