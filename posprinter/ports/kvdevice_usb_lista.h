#pragma once
// The USB devices discovery found: TKvUSBWinDevice, one device with its ids, the path that
// opens it and its names, and TKvUSBWinDeviceList, the list of them with the USB ID database
// that names them.
#include "posprinter/ports/kvusbid.h"

#include <QString>

#include <memory>
#include <vector>

class TKvUSBWinDeviceList;

// The port a device name shows between parentheses: a serial port a USB adapter gives, as in
// "USB-Serial Controller (/dev/ttyUSB0)" (or "(COM5)" in a name written on Windows); empty
// when the name shows none.
QString PortaVirtualNoNome(const QString& nome);
// The name with every occurrence of that port replaced by "VCOM", so a name typed with one
// adapter's port matches the same adapter on another port.
QString TrocarPortaVirtual(const QString& nome);

class TKvUSBWinDevice {
public:
    explicit TKvUSBWinDevice(TKvUSBWinDeviceList* AOwner) : FOwner(AOwner) {}

    // Ids are 4 hexadecimal digits, kept in lower case; other text raises "VendorID
    // inválido [x]" / "ProductID inválido [x]".
    const QString& VendorID() const { return FVendorID; }
    void SetVendorID(const QString& AValue);
    const QString& ProductID() const { return FProductID; }
    void SetProductID(const QString& AValue);

    // What discovery searched for when it found the device (lower case).
    const QString& ClassGUID() const { return FClassGUID; }
    void SetClassGUID(const QString& AValue) { FClassGUID = AValue.toLower(); }
    // What tells one physical device from another: its USB bus and port path ("1-1.2").
    const QString& GUID() const { return FGUID; }
    void SetGUID(const QString& AValue) { FGUID = AValue.toLower(); }
    const QString& FrendlyName() const { return FFrendlyName; }
    void SetFrendlyName(const QString& AValue) { FFrendlyName = AValue; }
    const QString& HardwareID() const { return FHardwareID; }
    void SetHardwareID(const QString& AValue) { FHardwareID = AValue; }
    // The device node that opens it; empty when it has none.
    const QString& DeviceInterface() const { return FDeviceInterface; }
    void SetDeviceInterface(const QString& AValue) { FDeviceInterface = AValue; }
    const QString& USBPort() const { return FUSBPort; }
    void SetUSBPort(const QString& AValue) { FUSBPort = AValue; }

    // From the USB ID database, looked up once.
    const QString& VendorName();
    const QString& ProductModel();
    TKvUSBHardwareType DeviceKind();
    int KvProtocol();

    // "Vendor, Model" from the database ("Model" alone when the model carries its brand;
    // "vendorid, productid" for a device the database does not know).
    QString DeviceKvName();
    // The friendly name when there is one, else DeviceKvName.
    QString DeviceName();

    TKvUSBWinDeviceList* Owner() const { return FOwner; }

private:
    void CarregarDescricoes();

    int FKvProtocol = 0;
    QString FClassGUID;
    TKvUSBHardwareType FDeviceKind = htUnknown;
    QString FFrendlyName;
    QString FGUID;
    QString FHardwareID;
    TKvUSBWinDeviceList* FOwner;
    QString FDeviceInterface;
    QString FProductID;
    QString FProductModel;
    QString FUSBPort;
    QString FVendorID;
    QString FVendorName;
    bool FDescriptionsLoaded = false;
};

class TKvUSBWinDeviceList {
public:
    explicit TKvUSBWinDeviceList(const QString& ADataBaseFileName = QString());
    TKvUSBWinDeviceList(const TKvUSBWinDeviceList&) = delete;
    TKvUSBWinDeviceList& operator=(const TKvUSBWinDeviceList&) = delete;

    TKvUSBIDDataBase& Database() { return FDataBase; }

    int Count() const { return static_cast<int>(FItens.size()); }
    TKvUSBWinDevice& GetItem(int AIndex) const { return *FItens.at(static_cast<size_t>(AIndex)); }
    TKvUSBWinDevice& operator[](int AIndex) const { return GetItem(AIndex); }
    // A new device with these ids, added at the end (nothing is added when an id is refused).
    TKvUSBWinDevice& New(const QString& AVendorID, const QString& AProductID);
    void Delete(int AIndex);
    void Clear() { FItens.clear(); }

    // The first device whose GUID is the given one; -1 for a blank GUID or none.
    int FindDeviceByGUID(const QString& AGUID) const;
    // The first device whose DeviceName starts with the name, ignoring case and the port an
    // adapter shows; 0 for an empty name, -1 for none (and for an empty list).
    int FindDeviceByDescription(const QString& ADeviceName) const;

private:
    std::vector<std::unique_ptr<TKvUSBWinDevice>> FItens;
    TKvUSBIDDataBase FDataBase;
};
