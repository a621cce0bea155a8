// The USB ID file ("KvUSBID.ini") as the USB driver reads it: every vendor and product it
// names becomes a device whose names, kind and printer model come from the file, and each
// device is found again by its own name.
#include "posprinter/ports/kvdevice_usb_lista.h"
#include "tests/fuzz/common/fuzz_common.h"

#include <algorithm>

namespace {

// Enough ids to cover the file without letting a long file make a slow input.
constexpr qsizetype kMaisIds = 8;

QStringList Primeiros(const QStringList& lista) {
    return lista.mid(0, kMaisIds);
}

void ConferirDispositivo(TKvUSBWinDevice& dispositivo) {
    const int tipo = dispositivo.DeviceKind();
    Exigir(tipo >= htUnknown && tipo <= htFiscal, "um tipo de dispositivo que não existe");
    const int protocolo = dispositivo.KvProtocol();
    Exigir(protocolo >= 0 && protocolo <= KvUSBIDProtocoloMaximo, "um protocolo que não existe");
    PortaVirtualNoNome(dispositivo.ProductModel());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = EntradaFuzz(data, size);
    TKvUSBWinDeviceList lista(ArquivoComBytes(bytes));
    // The ids the file names: its vendors, and the products of every vendor section.
    IniFile ini;
    ini.setBytes(bytes);
    QStringList fabricantes = Primeiros(ini.sectionKeys(QStringLiteral("Vendors")));
    fabricantes += Primeiros(ini.sections());
    for (const QString& fabricante : std::as_const(fabricantes)) {
        const QStringList produtos = Primeiros(ini.sectionKeys(fabricante)) << QString();
        for (const QString& produto : produtos)
            AceitaOuRecusa([&] { ConferirDispositivo(lista.New(fabricante, produto)); });
    }
    for (int i = 0; i < lista.Count(); ++i) {
        const int achado = lista.FindDeviceByDescription(lista[i].DeviceName());
        Exigir(achado >= 0 && achado <= i, "um dispositivo não é achado pelo próprio nome");
    }
    return 0;
}
