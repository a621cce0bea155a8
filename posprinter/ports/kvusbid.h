#pragma once
// TKvUSBIDDataBase: which USB devices the program knows. An INI text maps a vendor id to the
// vendor's name (section "Vendors") and, in one section per vendor id, a product id to
// "model;kind;protocol": the model name, the kind of device (TKvUSBHardwareType number) and
// the receipt-printer model that drives it (TKvPosPrinterModelo number, 0 for none). A model
// name holding "," already carries its brand. ";" starts a comment line.
//
// The text is read from "KvUSBID.ini" beside the program when that file exists, else from
// the table built into the program.
#include "posprinter/ports/kvdevice_tipos.h"
#include "posprinter/util/kvinifile.h"

#include <QString>

// The highest protocol number a device may name: the ordinal of the last receipt-printer model
// (the external one), which the models check against their own list.
constexpr int KvUSBIDProtocoloMaximo = 12;

// The built-in table of that name ("KvUSBID", any case); false when there is none.
bool RecursoUSBID(const QString& nome, QString& texto);

class TKvUSBIDDataBase {
public:
    // An empty file name means PastaDoPrograma() + "KvUSBID.ini"; an empty resource name
    // means "KvUSBID". Nothing is read until the first look-up or Load.
    explicit TKvUSBIDDataBase(const QString& ADataBaseFileName = QString(),
                              const QString& AResourceName = QString());

    // Reads the file when it is named and exists, else the built-in table; false when neither
    // could be read.
    bool Load();
    void Clear();
    bool Loaded() const { return FLoaded; }

    const QString& FileName() const { return FFileName; }
    // Raises "Arquivo: ... não encontrado" for a name of a file that does not exist (the
    // database is then unchanged); otherwise reads the new file, or the built-in table for an
    // empty name.
    void SetFileName(const QString& AValue);
    const QString& ResourceName() const { return FResourceName; }

    // Finds the names, kind and protocol of a device; true when its vendor or its model is
    // known. Ids that are not hexadecimal raise "VendorID inválido [x]" / "ProductID
    // inválido [x]". A kind or protocol that is not a number, or not one the program has,
    // reads 0.
    bool FindDeviceByID(const QString& AVendorID, const QString& AProductID, QString& AVendorName,
                        QString& AProductModel, int& AKvProtocol, TKvUSBHardwareType& ADeviceKind);

private:
    IniFile FIni;
    QString FFileName;
    QString FResourceName;
    bool FLoaded = false;
};

// Raises "<campo> inválido [<valor>]" unless the value is hexadecimal (empty passes).
void ValidarIdUSB(const QString& campo, const QString& valor);
