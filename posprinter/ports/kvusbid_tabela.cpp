// The USB devices the program knows when no "KvUSBID.ini" is beside it.
#include "posprinter/ports/kvusbid.h"

namespace {

// The built-in INI text, in the same format as a KvUSBID.ini file. Entries lacking a kind or
// protocol, such as "0b00=G250", read 0 through FindDeviceByID. So does an empty protocol, as in
// "2303=USB-to-Serial Comm Port;0;". Vendor sections are looked up by name, so their order does
// not matter.
const char* const kTabelaKvUSBID = R"ini(; Equipamentos USB conhecidos
;
; [Vendors]: identificador do fabricante = nome do fabricante
; [identificador do fabricante]: identificador do produto = modelo;tipo;protocolo
;
; Tipo: 0 = diversos, 1 = impressora de cupom, 2 = impressora de etiquetas,
;       3 = equipamento fiscal
; Protocolo: 0 = nenhum, 1 = ppEscPosEpson, 2 = ppEscBematech, 3 = ppEscDaruma,
;            7 = ppCustomPos, 10 = ppEscGPrinter
; Um modelo com "," já traz a marca: o nome do fabricante não vai à frente dele.

[Vendors]
0483=STMicroelectronics
04b8=Epson
0525=PLX Technology
067b=Prolific
0a5f=Zebra
0b1b=Bematech
0dd4=Custom
0fe6=Sospita
154f=Shandong New
1753=Gertec
1cbe=Texas Instruments
1c8a=Shin Heung
20d1=Dascom
23b8=Daruma
2d84=Zhuhai J-Speed
3036=Control iD

[0483]
5743=Tanca,TP-550;1;10

[04b8]
0202=USB Controller;0;1
0e03=TM-T20;1;1
0e27=TM-T20X;1;1

[0525]
a4a7=Tanca, TS-1000;3;2

[067b]
2303=USB-to-Serial Comm Port;0;

[0a5f]
00d3=GC420t;2;0

[0b1b]
0003=MP-4200 TH;1;2
0006=MP-5100 TH;1;2
0007=MP-2800 TH;1;1

[0dd4]
018e=Q3X;1;7
818e=Q3X;1;7

[154f]
1000=Elgin, L42;2;0

[1cbe]
0002=Dimep, D-Print 250;1;1

[1c8a]
3001=Sweda, SI-300S;1;1
3002=Sweda, SI-300S;1;1

[1753]
0b00=G250

[20d1]
0700=Elgin, L42 PRO;2;0
7007=Elgin, I7;1;1
7008=Elgin, I9;1;1

[2d84]
7589=Elgin, L42DT;2;0

[23b8]
0005=DR800;1;3

[3036]
0001=Print iD;1;1

[0fe6]
811e=Tanca, TP-650;1;10
)ini";

} // namespace

// Only the name "KvUSBID", in any case such as "kvusbid", yields the table.
bool RecursoUSBID(const QString& nome, QString& texto) {
    // Resource names are matched without regard to case, as the executable's resources were.
    if (nome.compare(QStringLiteral("KvUSBID"), Qt::CaseInsensitive) != 0) {
        // Cleared so the caller's setText loads an empty table instead of stale text.
        texto.clear();
        return false;
    }
    // Decoded as UTF-8 on each call.
    texto = QString::fromUtf8(kTabelaKvUSBID);
    return true;
}
