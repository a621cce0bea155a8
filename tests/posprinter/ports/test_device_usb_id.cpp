// The USB ID database: the built-in table, a KvUSBID.ini beside the program that replaces it,
// and the names, kinds and protocols a device gets from them.
#include "posprinter/ports/kvdevice_usb_lista.h"
#include "posprinter/ports/kvusbid.h"
#include "posprinter/util/kvutil_pasta.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using device_teste::MensagemDoErro;

namespace {

// Collects the outputs of one lookup. The defaults of -1 and htFiscal are values a lookup is
// expected to overwrite: a miss must still come back as protocol 0 and htUnknown, so an output
// left untouched fails the test.
struct Achado {
    bool achou = false;
    QString fabricante;
    QString modelo;
    int protocolo = -1;
    TKvUSBHardwareType tipo = htFiscal;
};

// Wraps the call's out-parameters so each case reads as one value. The bool the lookup returns
// goes into achou.
Achado Procurar(TKvUSBIDDataBase& base, const QString& vid, const QString& pid) {
    Achado a;
    a.achou = base.FindDeviceByID(vid, pid, a.fabricante, a.modelo, a.protocolo, a.tipo);
    return a;
}

// Each test reads the program's folder from a folder of its own.
class BaseUSBID : public ::testing::Test {
protected:
    // Points the program folder at a fresh temporary folder, so a lookup reads only the
    // KvUSBID.ini that a test writes there. If no test writes one, the lookup falls back to the
    // built-in table.
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        DefinirPastaDoPrograma(pasta_.path());
    }
    // Resets the program folder to an empty path, so the next test does not inherit this test's
    // folder.
    void TearDown() override { DefinirPastaDoPrograma(QString()); }

    // Writes the bytes as given, with their CR LF line ends, and returns the full path. A failed
    // open is only an EXPECT, so the test still runs and fails later on the missing data.
    QString Arquivo(const QString& nome, const QByteArray& conteudo) const {
        const QString caminho = pasta_.filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    QTemporaryDir pasta_;
};

// No KvUSBID.ini exists in the folder, so every case comes from the built-in table. A known vendor
// with an unknown product still counts as found: it gets the vendor name, an empty model,
// htUnknown and protocol 0. An unknown vendor is not found and every output is cleared.
TEST_F(BaseUSBID, TabelaEmbutidaDaNomeTipoEProtocolo) {
    const struct {
        const char* vid;
        const char* pid;
        bool achou;
        const char* fabricante;
        const char* modelo;
        TKvUSBHardwareType tipo;
        int protocolo;
    } casos[] = {
        {"04b8", "0e03", true, "Epson", "TM-T20", htPOSPrinter, 1},
        {"04B8", "0E27", true, "Epson", "TM-T20X", htPOSPrinter, 1}, // ids in any case
        {"04b8", "0202", true, "Epson", "USB Controller", htUnknown, 1},
        {"20d1", "7007", true, "Dascom", "Elgin, I7", htPOSPrinter, 1},
        {"0483", "5743", true, "STMicroelectronics", "Tanca,TP-550", htPOSPrinter, 10},
        {"0525", "a4a7", true, "PLX Technology", "Tanca, TS-1000", htFiscal, 2},
        {"0a5f", "00d3", true, "Zebra", "GC420t", htLabelPrinter, 0},
        {"0b1b", "0003", true, "Bematech", "MP-4200 TH", htPOSPrinter, 2},
        {"0dd4", "818e", true, "Custom", "Q3X", htPOSPrinter, 7},
        {"23b8", "0005", true, "Daruma", "DR800", htPOSPrinter, 3},
        {"0fe6", "811e", true, "Sospita", "Tanca, TP-650", htPOSPrinter, 10},
        {"067b", "2303", true, "Prolific", "USB-to-Serial Comm Port", htUnknown, 0}, // empty
        {"1753", "0b00", true, "Gertec", "G250", htUnknown, 0}, // no kind nor protocol
        {"04b8", "ffff", true, "Epson", "", htUnknown, 0},      // vendor known only
        {"1234", "abcd", false, "", "", htUnknown, 0},
        {"", "", false, "", "", htUnknown, 0},
    };
    // Built without arguments and never loaded by hand; the first lookup loads it.
    TKvUSBIDDataBase base;
    for (const auto& c : casos) {
        const Achado a = Procurar(base, QString::fromLatin1(c.vid), QString::fromLatin1(c.pid));
        const std::string caso = std::string(c.vid) + ":" + c.pid;
        EXPECT_EQ(a.achou, c.achou) << caso;
        EXPECT_EQ(a.fabricante, QString::fromUtf8(c.fabricante)) << caso;
        EXPECT_EQ(a.modelo, QString::fromUtf8(c.modelo)) << caso;
        EXPECT_EQ(a.tipo, c.tipo) << caso;
        EXPECT_EQ(a.protocolo, c.protocolo) << caso;
    }
    // Loaded is true only because the lookups above loaded the table, since Load was never called.
    EXPECT_TRUE(base.Loaded());
}

// The outputs are seeded with "velho" before the call. The test then shows that a refused id
// clears the name, the model, the protocol and the kind before the lookup fails.
TEST_F(BaseUSBID, IdQueNaoEHexadecimalERecusadoELimpaAsSaidas) {
    TKvUSBIDDataBase base;
    Achado a;
    a.fabricante = QStringLiteral("velho");
    a.modelo = QStringLiteral("velho");
    // 'g' is not a hex digit, so the vendor id is refused with a message that quotes the id
    // exactly as it was written.
    EXPECT_EQ(MensagemDoErro([&] {
                  base.FindDeviceByID(QStringLiteral("04g8"), QStringLiteral("0e03"), a.fabricante,
                                      a.modelo, a.protocolo, a.tipo);
              }),
              QStringLiteral("VendorID inválido [04g8]"));
    EXPECT_TRUE(a.fabricante.isEmpty());
    EXPECT_TRUE(a.modelo.isEmpty());
    EXPECT_EQ(a.protocolo, 0);
    EXPECT_EQ(a.tipo, htUnknown);
    // A blank inside the product id is refused just like a non-hex letter.
    EXPECT_EQ(
        MensagemDoErro([&] { Procurar(base, QStringLiteral("04b8"), QStringLiteral("0e 3")); }),
        QStringLiteral("ProductID inválido [0e 3]"));
}

// Each product value is "model;kind;protocol". In the cases below, kind 1 reads as htPOSPrinter
// and kind 2 as htLabelPrinter. Lines that begin with ';' are skipped, and the section [04B8]
// matches vendor 04b8 whatever its case.
TEST_F(BaseUSBID, ArquivoAoLadoDoProgramaSubstituiATabela) {
    Arquivo(QStringLiteral("KvUSBID.ini"), "; comentario=nada\r\n"
                                           "[Vendors]\r\n"
                                           "04b8=Seiko Epson\r\n"
                                           ";1234=Comentado\r\n"
                                           "abcd=Loja\r\n"
                                           "[04B8]\r\n"
                                           "0e03=TM-T20 II;1;1\r\n"
                                           "[abcd]\r\n"
                                           "0001=Sem protocolo;1\r\n"
                                           "0002=Tipo errado;x;7\r\n"
                                           "0003=Fora da faixa;9;99\r\n"
                                           "0004= Com brancos ; 2 ; 3 \r\n");
    TKvUSBIDDataBase base;
    // Load reports true once the file beside the program has been read.
    ASSERT_TRUE(base.Load());
    // "Sem protocolo;1" lacks a protocol, which reads as 0. In " Com brancos ; 2 ; 3 " the model
    // loses its leading blank but keeps its trailing one, while the numbers still parse.
    const struct {
        const char* vid;
        const char* pid;
        const char* fabricante;
        const char* modelo;
        TKvUSBHardwareType tipo;
        int protocolo;
    } casos[] = {
        {"04b8", "0e03", "Seiko Epson", "TM-T20 II", htPOSPrinter, 1},
        {"abcd", "0001", "Loja", "Sem protocolo", htPOSPrinter, 0},
        {"abcd", "0002", "Loja", "Tipo errado", htUnknown, 7},
        // A kind or protocol the program does not have reads 0.
        {"abcd", "0003", "Loja", "Fora da faixa", htUnknown, 0},
        {"abcd", "0004", "Loja", "Com brancos ", htLabelPrinter, 3},
        {"20d1", "7007", "", "", htUnknown, 0}, // only in the built-in table
        {"1234", "0001", "", "", htUnknown, 0}, // commented out
    };
    for (const auto& c : casos) {
        const Achado a = Procurar(base, QString::fromLatin1(c.vid), QString::fromLatin1(c.pid));
        const std::string caso = std::string(c.vid) + ":" + c.pid;
        EXPECT_EQ(a.fabricante, QString::fromUtf8(c.fabricante)) << caso;
        EXPECT_EQ(a.modelo, QString::fromUtf8(c.modelo)) << caso;
        EXPECT_EQ(a.tipo, c.tipo) << caso;
        EXPECT_EQ(a.protocolo, c.protocolo) << caso;
    }
}

// A fresh base names KvUSBID.ini in the program folder and the resource KvUSBID, and it holds
// nothing until something loads it.
TEST_F(BaseUSBID, TrocarDeArquivo) {
    const QString outro = Arquivo(QStringLiteral("outro.ini"), "[Vendors]\r\n04b8=Outro\r\n");
    TKvUSBIDDataBase base;
    EXPECT_EQ(base.FileName(), pasta_.filePath(QStringLiteral("KvUSBID.ini")));
    EXPECT_EQ(base.ResourceName(), QStringLiteral("KvUSBID"));
    EXPECT_FALSE(base.Loaded());

    // Setting a file name loads that file at once, so Loaded is true without a lookup.
    base.SetFileName(outro);
    EXPECT_TRUE(base.Loaded());
    // With an empty product id the lookup still returns the vendor name from the new file.
    EXPECT_EQ(Procurar(base, QStringLiteral("04b8"), QString()).fabricante,
              QStringLiteral("Outro"));

    const QString faltando = pasta_.filePath(QStringLiteral("faltando.ini"));
    // A missing file is refused with its full path in the message. The previous file name and the
    // data already loaded stay in place.
    EXPECT_EQ(MensagemDoErro([&] { base.SetFileName(faltando); }),
              QStringLiteral("Arquivo: %1 não encontrado").arg(faltando));
    EXPECT_EQ(base.FileName(), outro);
    EXPECT_EQ(Procurar(base, QStringLiteral("04b8"), QString()).fabricante,
              QStringLiteral("Outro"));

    // No file: the built-in table.
    base.SetFileName(QString());
    EXPECT_EQ(Procurar(base, QStringLiteral("04b8"), QString()).fabricante,
              QStringLiteral("Epson"));
}

// There is no file and the resource OutroRecurso does not exist, so Load fails and nothing is
// found. The built-in resource loads under the name "kvusbid", which differs from the default
// "KvUSBID" only in case.
TEST_F(BaseUSBID, SemArquivoNemRecursoNadaEConhecido) {
    TKvUSBIDDataBase base(QString(), QStringLiteral("OutroRecurso"));
    EXPECT_FALSE(base.Load());
    EXPECT_FALSE(Procurar(base, QStringLiteral("04b8"), QStringLiteral("0e03")).achou);
    TKvUSBIDDataBase embutida(QString(), QStringLiteral("kvusbid"));
    EXPECT_TRUE(embutida.Load());
    // Clear drops the loaded data, so Loaded goes back to false.
    embutida.Clear();
    EXPECT_FALSE(embutida.Loaded());
}

// ---- Names of the devices

TEST_F(BaseUSBID, NomeDoDispositivo) {
    // A friendly name, when set, wins outright. Otherwise the name is "vendor, model", or the
    // model alone when it already holds a comma. A known vendor with no model gives the vendor
    // alone, and an unknown pair gives "vid, pid".
    const struct {
        const char* vid;
        const char* pid;
        const char* amigavel;
        const char* nome;
        TKvUSBHardwareType tipo;
        int protocolo;
    } casos[] = {
        {"04b8", "0e03", "", "Epson, TM-T20", htPOSPrinter, 1},
        {"20d1", "7007", "", "Elgin, I7", htPOSPrinter, 1},     // the model carries its brand
        {"0483", "5743", "", "Tanca,TP-550", htPOSPrinter, 10}, // even without a blank
        {"04b8", "ffff", "", "Epson", htUnknown, 0},
        {"1234", "abcd", "", "1234, abcd", htUnknown, 0},
        {"04B8", "0E03", "", "Epson, TM-T20", htPOSPrinter, 1},
        {"067b", "2303", "USB-Serial (/dev/ttyUSB0)", "USB-Serial (/dev/ttyUSB0)", htUnknown, 0},
    };
    // New appends a device and returns a reference to it, so each case sets up the device it just
    // added.
    TKvUSBWinDeviceList lista;
    for (const auto& c : casos) {
        TKvUSBWinDevice& d = lista.New(QString::fromLatin1(c.vid), QString::fromLatin1(c.pid));
        d.SetFrendlyName(QString::fromUtf8(c.amigavel));
        const std::string caso = std::string(c.vid) + ":" + c.pid;
        EXPECT_EQ(d.DeviceName(), QString::fromUtf8(c.nome)) << caso;
        EXPECT_EQ(d.DeviceKind(), c.tipo) << caso;
        EXPECT_EQ(d.KvProtocol(), c.protocolo) << caso;
        // Vendor ids are stored lower-cased, so "04B8" reads back as "04b8".
        EXPECT_EQ(d.VendorID(), QString::fromLatin1(c.vid).toLower()) << caso;
    }
    // DeviceKvName ignores the friendly name and always builds the name from the table.
    EXPECT_EQ(lista[6].DeviceKvName(), QStringLiteral("Prolific, USB-to-Serial Comm Port"));
}

// A refused id throws before the device is added, so the list stays empty.
TEST_F(BaseUSBID, IdRecusadoNaoEntraNaLista) {
    TKvUSBWinDeviceList lista;
    EXPECT_EQ(MensagemDoErro([&] { lista.New(QStringLiteral("04b8"), QStringLiteral("xyz")); }),
              QStringLiteral("ProductID inválido [xyz]"));
    EXPECT_EQ(lista.Count(), 0);
    TKvUSBWinDevice& d = lista.New(QStringLiteral("04b8"), QStringLiteral("0e03"));
    // A refused vendor id leaves the previous valid id in place.
    EXPECT_EQ(MensagemDoErro([&] { d.SetVendorID(QStringLiteral("epson")); }),
              QStringLiteral("VendorID inválido [epson]"));
    EXPECT_EQ(d.VendorID(), QStringLiteral("04b8"));
    d.SetClassGUID(QStringLiteral("{ABC}"));
    d.SetGUID(QStringLiteral("1-1.2"));
    // The class GUID is stored lower-cased.
    EXPECT_EQ(d.ClassGUID(), QStringLiteral("{abc}"));
}

// The port is taken from the last parenthesised group, and every occurrence of it is then replaced
// by VCOM. Without a closing parenthesis there is no port, and the name stays as it is.
TEST(PortaVirtualUSB, TrocaAPortaQueOAdaptadorMostra) {
    const struct {
        const char* nome;
        const char* porta;
        const char* trocado;
    } casos[] = {
        {"Prolific USB-to-Serial Comm Port (COM5)", "COM5",
         "Prolific USB-to-Serial Comm Port (VCOM)"},
        {"USB-Serial Controller (/dev/ttyUSB0)", "/dev/ttyUSB0", "USB-Serial Controller (VCOM)"},
        {"adaptador (com12) em com12", "com12", "adaptador (VCOM) em VCOM"},
        {"Adaptador (COM5", "", "Adaptador (COM5"},
        {"Epson, TM-T20", "", "Epson, TM-T20"},
        {"Fone (Bluetooth) (COM3)", "COM3", "Fone (Bluetooth) (VCOM)"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PortaVirtualNoNome(QString::fromUtf8(c.nome)), QString::fromUtf8(c.porta))
            << c.nome;
        EXPECT_EQ(TrocarPortaVirtual(QString::fromUtf8(c.nome)), QString::fromUtf8(c.trocado))
            << c.nome;
    }
}

// Descriptions match as a case-insensitive prefix of each device's name, and the first match wins.
// An empty description matches the first device but finds nothing in an empty list.
TEST(ListaUSB, AchaPeloComecoDoNomeEPeloGuid) {
    TKvUSBWinDeviceList lista;
    EXPECT_EQ(lista.FindDeviceByDescription(QStringLiteral("Epson")), -1);
    EXPECT_EQ(lista.FindDeviceByDescription(QString()), -1);
    lista.New(QStringLiteral("04b8"), QStringLiteral("0e03")).SetGUID(QStringLiteral("1-1"));
    TKvUSBWinDevice& adaptador = lista.New(QStringLiteral("067b"), QStringLiteral("2303"));
    adaptador.SetFrendlyName(QStringLiteral("Prolific USB-to-Serial Comm Port (COM5)"));
    adaptador.SetGUID(QStringLiteral("1-2"));
    lista.New(QStringLiteral("20d1"), QStringLiteral("7007")).SetGUID(QStringLiteral("2-1"));
    const struct {
        const char* nome;
        int indice;
    } casos[] = {
        {"", 0},
        {"Epson", 0},
        {"epson, tm", 0},
        {"Epson, TM-T20 II", -1}, // longer than the device's name
        {"ELGIN, I7", 2},
        {"Prolific USB-to-Serial Comm Port (COM7)", 1}, // another port of the same adapter
        {"prolific usb-to-serial comm port (com5)", 1},
        {"Bematech", -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(lista.FindDeviceByDescription(QString::fromUtf8(c.nome)), c.indice) << c.nome;
    EXPECT_EQ(lista.FindDeviceByGUID(QStringLiteral("2-1")), 2);
    // GUIDs must match in full; an unknown one and a blank one both give -1.
    EXPECT_EQ(lista.FindDeviceByGUID(QStringLiteral("3-1")), -1);
    EXPECT_EQ(lista.FindDeviceByGUID(QStringLiteral("  ")), -1);
}

} // namespace
