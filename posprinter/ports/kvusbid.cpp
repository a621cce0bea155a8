/*
 * Loads the table of known USB ids, from an INI file or from the built-in text, and answers
 * look-ups by vendor and product id. Load and SetFileName fill FIni. FindDeviceByID loads on first
 * use, then reads the vendor name from "Vendors". It also splits the product entry into model,
 * kind and protocol.
 */
#include "posprinter/ports/kvusbid.h"

#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString kSecaoFabricantes = QStringLiteral("Vendors");

bool ArquivoExiste(const QString& nome) {
    const QFileInfo arquivo(nome);
    return arquivo.exists() && !arquivo.isDir();
}

// A number of the product text; anything else, and numbers out of the range, read 0.
int NumeroNaFaixa(const QStringList& partes, int indice, int maximo) {
    // A missing field gives 0: "G250" has no ";" parts.
    if (indice >= partes.size())
        return 0;
    bool ok = false;
    const int valor = partes.at(indice).trimmed().toInt(&ok);
    // With maximum 12, "7" gives 7, while "13", "-1" or "" give 0.
    return ok && valor >= 0 && valor <= maximo ? valor : 0;
}

} // namespace

void ValidarIdUSB(const QString& campo, const QString& valor) {
    if (!EhHexa(valor))
        throw Exception(TextoNativo(QStringLiteral("%1 inválido [%2]").arg(campo, valor)));
}

TKvUSBIDDataBase::TKvUSBIDDataBase(const QString& ADataBaseFileName, const QString& AResourceName)
    : FFileName(ADataBaseFileName.isEmpty() ? PastaDoPrograma() + QStringLiteral("KvUSBID.ini")
                                            : ADataBaseFileName),
      FResourceName(AResourceName.isEmpty() ? QStringLiteral("KvUSBID") : AResourceName) {}

bool TKvUSBIDDataBase::Load() {
    Clear();
    // The file is used only when it exists and is not a folder; otherwise the built-in table.
    if (!FFileName.isEmpty() && ArquivoExiste(FFileName)) {
        FIni = IniFile(FFileName);
        FLoaded = true;
    } else {
        QString texto;
        FLoaded = RecursoUSBID(FResourceName, texto);
        // On failure the text is empty, so look-ups find nothing.
        FIni.setText(texto);
    }
    return FLoaded;
}

void TKvUSBIDDataBase::Clear() {
    FIni = IniFile();
    FLoaded = false;
}

void TKvUSBIDDataBase::SetFileName(const QString& AValue) {
    if (AValue == FFileName)
        return;
    // Checked before assigning, so a missing file leaves name and data unchanged.
    if (!AValue.isEmpty() && !ArquivoExiste(AValue))
        throw Exception(TextoNativo(QStringLiteral("Arquivo: %1 não encontrado").arg(AValue)));
    FFileName = AValue;
    Load();
}

bool TKvUSBIDDataBase::FindDeviceByID(const QString& AVendorID, const QString& AProductID,
                                      QString& AVendorName, QString& AProductModel,
                                      int& AKvProtocol, TKvUSBHardwareType& ADeviceKind) {
    AVendorName.clear();
    AProductModel.clear();
    AKvProtocol = 0;
    ADeviceKind = htUnknown;
    ValidarIdUSB(QStringLiteral("VendorID"), AVendorID);
    ValidarIdUSB(QStringLiteral("ProductID"), AProductID);
    // A failed Load leaves FLoaded false, so each later look-up tries again.
    if (!FLoaded)
        Load();
    AVendorName = FIni.readString(kSecaoFabricantes, AVendorID, QString());
    const QStringList partes = FIni.readString(AVendorID, AProductID, QString()).split(u';');
    // Splitting an empty entry yields one empty part, so at(0) is valid and the model is empty for
    // an unknown product.
    AProductModel = partes.at(0);
    // Kinds above htFiscal read 0.
    ADeviceKind = static_cast<TKvUSBHardwareType>(NumeroNaFaixa(partes, 1, htFiscal));
    AKvProtocol = NumeroNaFaixa(partes, 2, KvUSBIDProtocoloMaximo);
    return !AVendorName.isEmpty() || !AProductModel.isEmpty();
}
