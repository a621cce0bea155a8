// USB ports: discovery in a sysfs tree the test builds (no USB device exists here), and the
// sends and reads of the port through the node discovery returns, which is a link to a
// pseudo-terminal standing in for the printer.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_usb_api.h"
#include "posprinter/ports/kvdevice_usb_sistema.h"
#include "posprinter/util/kvutil_pasta.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <termios.h>

using device_teste::MensagemDoErro;
using device_teste::PseudoTerminal;

namespace {

// The printer's node carries bytes as they are: the pseudo-terminal standing in for it is put
// in raw mode (a usblp node has no line discipline at all).
void ModoBruto(const PseudoTerminal& terminal) {
    // Reads the slave side's current settings and switches them to raw with cfmakeraw, which turns
    // off echo, canonical line buffering and CR/NL translation; without this the "12\r34" the read
    // test writes could reach the port with its CR turned into a NL, and a read would wait for a
    // whole line.
    termios modo{};
    ASSERT_EQ(::tcgetattr(terminal.EscravoFd(), &modo), 0);
    ::cfmakeraw(&modo);
    // TCSANOW applies the raw mode at once, before any test writes to either side.
    ASSERT_EQ(::tcsetattr(terminal.EscravoFd(), TCSANOW, &modo), 0);
}

// A sysfs tree and a /dev folder under a temporary root.
class SistemaFalso {
public:
    // Points the USB layer at this object's temporary root; the destructor clears it with an empty
    // path, and that runs before raiz_ itself, and so the folder, is destroyed.
    SistemaFalso() { DefinirRaizSistemaUSB(raiz_.path()); }
    ~SistemaFalso() { DefinirRaizSistemaUSB(QString()); }

    QString Raiz() const { return raiz_.path(); }
    // The path discovery reports for a node; Dev("ttyUSB0") is the root followed by
    // "/dev/ttyUSB0", and tests compare discovery output against it.
    QString Dev(const QString& nome) const { return raiz_.path() + QStringLiteral("/dev/") + nome; }

    // Each sysfs value is written with a trailing newline; the product file is only created when a
    // name is given, so "1-4" and "1-5" below have none.
    void Dispositivo(const QString& nome, const QByteArray& vid, const QByteArray& pid,
                     const QByteArray& produto = QByteArray()) {
        const QString pasta = Pasta(nome);
        Escrever(pasta + QStringLiteral("/idVendor"), vid + '\n');
        Escrever(pasta + QStringLiteral("/idProduct"), pid + '\n');
        if (!produto.isEmpty())
            Escrever(pasta + QStringLiteral("/product"), produto + '\n');
    }
    // An interface; no, when given, is the node its driver made ("lp0", "ttyUSB0",
    // "ttyACM0"), linked to alvo under /dev.
    void Interface(const QString& nome, const QString& no = QString(),
                   const QString& alvo = QString()) {
        // The modalias is "usb:" plus the interface name, e.g. "usb:1-1:1.0", which later comes
        // back as HardwareID. Each driver's node sits in its own place in the tree: an lp node
        // under usbmisc with its link in /dev/usb, a ttyUSB node directly in the interface folder,
        // a ttyACM node under tty. Any other name, empty included, leaves only the modalias.
        const QString pasta = Pasta(nome);
        Escrever(pasta + QStringLiteral("/modalias"), "usb:" + nome.toLatin1() + '\n');
        if (no.startsWith(u"lp")) {
            QDir().mkpath(pasta + QStringLiteral("/usbmisc/") + no);
            // With an empty alvo Ligar creates nothing, so a node can exist in sysfs with no file
            // under /dev, as lp1 and ttyACM0 do.
            Ligar(QStringLiteral("usb/") + no, alvo);
        } else if (no.startsWith(u"ttyUSB")) {
            QDir().mkpath(pasta + u'/' + no);
            Ligar(no, alvo);
        } else if (no.startsWith(u"ttyACM")) {
            QDir().mkpath(pasta + QStringLiteral("/tty/") + no);
            Ligar(no, alvo);
        }
    }

private:
    // Devices and interfaces both land flat under sys/bus/usb/devices, so "1-1" and "1-1:1.0" are
    // siblings; mkpath also creates every missing parent.
    QString Pasta(const QString& nome) const {
        const QString pasta = raiz_.path() + QStringLiteral("/sys/bus/usb/devices/") + nome;
        QDir().mkpath(pasta);
        return pasta;
    }
    // A failing ASSERT_TRUE here only returns from this helper; the test that called it goes on,
    // with the file missing.
    static void Escrever(const QString& caminho, const QByteArray& conteudo) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }
    // Creates the parent folder first (dev/usb for an lp node), then a symbolic link to alvo, the
    // pseudo-terminal's slave path; QFile::link fails if the link already exists.
    void Ligar(const QString& no, const QString& alvo) const {
        if (alvo.isEmpty())
            return;
        const QString caminho = Dev(no);
        QDir().mkpath(QFileInfo(caminho).path());
        ASSERT_TRUE(QFile::link(alvo, caminho));
    }

    // The temporary root; it is deleted together with this object.
    QTemporaryDir raiz_;
};

// The bench of the USB tests: an Epson TM-T20 on the usblp driver, a USB-to-serial adapter, a
// label printer and a Bematech the kernel gives no node, an unknown device, and an Elgin
// printer of the modem class.
class PortaUSB : public ::testing::Test {
protected:
    // Both pseudo-terminals must be ready and raw before their slave paths become link targets
    // below.
    void SetUp() override {
        ASSERT_TRUE(impressora_.Pronto());
        ASSERT_TRUE(adaptador_.Pronto());
        ModoBruto(impressora_);
        ModoBruto(adaptador_);
        DefinirPastaDoPrograma(sistema_.Raiz()); // no KvUSBID.ini there: the built-in table
        // The host controller and its interface carry no node; none of the expected discovery
        // lists include it.
        sistema_.Dispositivo(QStringLiteral("usb1"), "1d6b", "0002", "xHCI Host Controller");
        sistema_.Interface(QStringLiteral("usb1:1.0"));
        sistema_.Dispositivo(QStringLiteral("1-1"), "04b8", "0e03", "TM-T20");
        sistema_.Interface(QStringLiteral("1-1:1.0"), QStringLiteral("lp0"), impressora_.Escravo());
        sistema_.Dispositivo(QStringLiteral("1-2"), "067b", "2303", "USB-Serial Controller");
        sistema_.Interface(QStringLiteral("1-2:1.0"), QStringLiteral("ttyUSB0"),
                           adaptador_.Escravo());
        sistema_.Dispositivo(QStringLiteral("1-3"), "0a5f", "00d3", "ZTC GC420t");
        sistema_.Interface(QStringLiteral("1-3:1.0"));
        // No product file and no node: discovery still names this one "Bematech, MP-4200 TH",
        // which can only come from the built-in table.
        sistema_.Dispositivo(QStringLiteral("1-4"), "0b1b", "0003");
        sistema_.Interface(QStringLiteral("1-4:1.0"));
        // A device with no interface at all; it appears in no list.
        sistema_.Dispositivo(QStringLiteral("1-5"), "1234", "abcd");
        // ttyACM0 gets a sysfs node but no link, yet discovery still reports Dev("ttyACM0") as its
        // path.
        sistema_.Dispositivo(QStringLiteral("2-1"), "20d1", "7007", "I7");
        sistema_.Interface(QStringLiteral("2-1:1.0"), QStringLiteral("ttyACM0"));
    }
    // Only the program folder is reset here; the USB root is cleared by sistema_'s destructor.
    void TearDown() override { DefinirPastaDoPrograma(QString()); }

    // Each call uses a fresh TKvDevice, so the hardware type set on its WinUSB layer applies to
    // this one search only.
    QStringList PortasUSB(TKvUSBHardwareType tipo) {
        TKvDevice porta;
        porta.WinUSB().SetHardwareType(tipo);
        QStringList portas;
        porta.AcharPortasUSB(portas);
        return portas;
    }

    // Members are built in declaration order and destroyed in reverse, so both pseudo-terminals
    // exist before sistema_ links to them and outlive it.
    PseudoTerminal impressora_;
    PseudoTerminal adaptador_;
    SistemaFalso sistema_;
};

TEST_F(PortaUSB, DescobertaNaOrdemDasClasses) {
    const QStringList impressorasECaixa{
        QStringLiteral("USB:Epson, TM-T20"),
        QStringLiteral("USB:USB-Serial Controller (%1)")
            .arg(sistema_.Dev(QStringLiteral("ttyUSB0"))),
        QStringLiteral("USB:I7 (%1)").arg(sistema_.Dev(QStringLiteral("ttyACM0"))),
        QStringLiteral("USB:Bematech, MP-4200 TH"),
    };
    EXPECT_EQ(PortasUSB(htPOSPrinter), impressorasECaixa);
    // Any kind: the label printer too; never an unknown device, never one already listed.
    QStringList todos = impressorasECaixa;
    // Index 3 places the label printer between I7 and the Bematech, where htUnknown lists it.
    todos.insert(3, QStringLiteral("USB:Zebra, GC420t"));
    EXPECT_EQ(PortasUSB(htUnknown), todos);
}

TEST_F(PortaUSB, DispositivosGuardamCaminhoEIdentificacao) {
    TKvUSBWinDeviceAPI usb;
    // Five devices: Epson at index 0, Bematech at index 4.
    EXPECT_EQ(usb.FindUSBPrinters(), 5);
    ASSERT_EQ(usb.DeviceList().Count(), 5);
    TKvUSBWinDevice& epson = usb.DeviceList()[0];
    EXPECT_EQ(epson.DeviceInterface(), sistema_.Dev(QStringLiteral("usb/lp0")));
    EXPECT_EQ(epson.ClassGUID(), kGuidInterfaceImpressoraUSB.toLower());
    EXPECT_EQ(epson.GUID(), QStringLiteral("1-1"));
    EXPECT_EQ(epson.USBPort(), QStringLiteral("1-1"));
    EXPECT_EQ(epson.HardwareID(), QStringLiteral("usb:1-1:1.0"));
    EXPECT_TRUE(epson.FrendlyName().isEmpty());
    TKvUSBWinDevice& bematech = usb.DeviceList()[4];
    EXPECT_TRUE(bematech.DeviceInterface().isEmpty());
    EXPECT_EQ(bematech.ClassGUID(), kGuidInterfaceDispositivoUSB.toLower());

    // Searches append to the list they are given.
    TKvUSBWinDeviceList outra;
    // Each search appends to outra: 2 + 0 + 7 gives the 9 counted below, while the API's own list
    // keeps its 5.
    EXPECT_EQ(usb.FindUSBDevicesByGUID(kGuidClassePortas, &outra), 2);
    EXPECT_EQ(usb.FindUSBDevicesByGUID(kGuidClasseImpressoras, &outra), 0);
    EXPECT_EQ(usb.FindUSBDevicesByGUID(kGuidInterfaceDispositivoUSB, &outra), 7);
    EXPECT_EQ(outra.Count(), 9);
    EXPECT_EQ(usb.DeviceList().Count(), 5);
}

TEST_F(PortaUSB, IdMalFormadoInterrompeADescoberta) {
    // "zz12" is not hexadecimal; the whole search aborts with an error naming it rather than
    // skipping the device.
    sistema_.Dispositivo(QStringLiteral("3-1"), "zz12", "0001");
    sistema_.Interface(QStringLiteral("3-1:1.0"), QStringLiteral("lp1"));
    TKvUSBWinDeviceAPI usb;
    EXPECT_EQ(MensagemDoErro([&] { usb.FindUSBPrinters(); }),
              QStringLiteral("VendorID inválido [zz12]"));
}

TEST(PortaUSBSemBarramento, NadaEncontradoEAbrirFalha) {
    QTemporaryDir vazio;
    DefinirRaizSistemaUSB(vazio.path());
    TKvUSBWinDeviceAPI usb;
    // With no bus folder a search by GUID returns -1, while FindUSBPrinters reports 0.
    EXPECT_EQ(usb.FindUSBDevicesByGUID(kGuidInterfaceImpressoraUSB), -1);
    EXPECT_EQ(usb.FindUSBPrinters(), 0);
    TKvDevice porta;
    const struct {
        const char* porta;
        const char* erro;
    } casos[] = {
        {"USB", "Nenhum dispositivo USB encontrado"},
        {"USB:TM-T20", "Erro, dispositivo [USB:TM-T20] não encontrado"},
        {"/dev/usb/lp97", "Erro 00000002 ao abrir o Porta USB /dev/usb/lp97"},
    };
    for (const auto& c : casos) {
        porta.SetPorta(QString::fromUtf8(c.porta));
        // A /dev path counts as USB as well; each case leaves the port inactive.
        EXPECT_EQ(porta.DeviceType(), dtUSB);
        EXPECT_EQ(MensagemDoErro([&] { porta.Ativar(); }), QString::fromUtf8(c.erro)) << c.porta;
        EXPECT_FALSE(porta.Ativo());
    }
    // Nothing identified: the kind stays, the protocol is 0.
    TKvUSBHardwareType tipo = htLabelPrinter;
    int protocolo = 7;
    porta.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    EXPECT_EQ(tipo, htLabelPrinter);
    EXPECT_EQ(protocolo, 0);
    // Cleared by hand because there is no fixture to do it.
    DefinirRaizSistemaUSB(QString());
}

TEST(PortaUSBSemBarramento, CaminhoAbreMesmoSemDescoberta) {
    QTemporaryDir vazio;
    DefinirRaizSistemaUSB(vazio.path());
    PseudoTerminal impressora;
    ASSERT_TRUE(impressora.Pronto());
    ModoBruto(impressora);
    TKvUSBWinDeviceAPI usb;
    usb.Connect(impressora.Escravo());
    EXPECT_TRUE(usb.Active());
    // -1: the port was opened by path, not by an entry of the device list.
    EXPECT_EQ(usb.DeviceIndex(), -1);
    EXPECT_EQ(usb.SendData(QByteArrayLiteral("ok")), 2);
    EXPECT_EQ(impressora.Ler(2), QByteArrayLiteral("ok"));
    usb.Close();
    EXPECT_FALSE(usb.Active());
    // After Close a send throws instead of writing.
    EXPECT_EQ(MensagemDoErro([&] { usb.SendData(QByteArrayLiteral("x")); }),
              QStringLiteral("Dispositivo USB não está aberto"));
    DefinirRaizSistemaUSB(QString());
}

TEST_F(PortaUSB, EscolheODispositivoPeloNome) {
    const struct {
        const char* porta;
        const char* erro;
    } casos[] = {
        {"USB", ""}, // the first device found
        {"USB:", ""},
        {"usb:epson, tm", ""}, // the start of its name, any case
        {"USB:Bematech", "Erro 00000002 ao abrir o Porta USB USB:Bematech"}, // no node
        {"USB:Daruma", "Erro, dispositivo [USB:Daruma] não encontrado"},
    };
    for (const auto& c : casos) {
        TKvDevice porta;
        porta.SetPorta(QString::fromUtf8(c.porta));
        // A non-empty expected message marks a case that must fail. The others must all resolve to
        // index 0, the Epson, whose node is impressora_; "USB:Bematech" is found but has no node
        // to open.
        if (*c.erro != '\0') {
            EXPECT_EQ(MensagemDoErro([&] { porta.Ativar(); }), QString::fromUtf8(c.erro))
                << c.porta;
            continue;
        }
        porta.Ativar();
        EXPECT_EQ(porta.WinUSB().DeviceIndex(), 0) << c.porta;
        porta.EnviaString(QByteArrayLiteral("\x1b@"));
        EXPECT_EQ(impressora_.Ler(2), QByteArrayLiteral("\x1b@")) << c.porta;
        porta.Desativar();
    }
}

TEST_F(PortaUSB, EnviaTodosOsBytesEmPartes) {
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("USB:Epson"));
    porta.SetSendBytesCount(100);
    const QString trace = sistema_.Raiz() + QStringLiteral("/trace.log");
    porta.SetArqLOG(trace);
    porta.Ativar();
    const QByteArray bytes = device_teste::TodosOsBytes();
    porta.EnviaString(bytes);
    EXPECT_EQ(impressora_.Ler(bytes.size()), bytes);
    EXPECT_EQ(device_teste::ContarNoTrace(trace, QStringLiteral("BytesToSend:100")), 3);
    EXPECT_EQ(device_teste::ContarNoTrace(trace, QStringLiteral("TKvDeviceWinUSB.EnviaString")), 1);
}

TEST_F(PortaUSB, LeituraPorPacoteQuantidadeETerminador) {
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("USB"));
    const QString trace = sistema_.Raiz() + QStringLiteral("/trace.log");
    porta.SetArqLOG(trace);
    porta.Ativar();

    impressora_.Escrever(QByteArrayLiteral("12\r34"));
    // The CR ends the read and is dropped; "34" stays buffered for the next read.
    EXPECT_EQ(porta.LeString(2000, 0, QByteArrayLiteral("\r")), QByteArrayLiteral("12"));
    // The bytes after the terminator are the next read's, whatever its form.
    EXPECT_EQ(porta.LeString(2000), QByteArrayLiteral("34"));

    impressora_.Escrever(QByteArrayLiteral("abcd"));
    QElapsedTimer relogio;
    relogio.start();
    // Only 4 of the 10 bytes asked for arrive, so the read waits out most of its 400 ms (350
    // leaves slack) and returns what it has.
    EXPECT_EQ(porta.LeString(400, 10), QByteArrayLiteral("abcd"));
    EXPECT_GE(relogio.elapsed(), 350);

    impressora_.Escrever(QByteArrayLiteral("xy"));
    // No NL arrives: the read gives an empty result after 300 ms, and "xy" stays for the count
    // read that follows.
    EXPECT_EQ(porta.LeString(300, 0, QByteArrayLiteral("\n")), QByteArray());
    EXPECT_EQ(porta.LeString(300, 2), QByteArrayLiteral("xy"));
    EXPECT_EQ(porta.LeString(200), QByteArray());
    // With nothing left, a packet read is empty and a byte read returns 0.
    EXPECT_EQ(porta.LeByte(200), 0);

    // The device layer writes to the port's trace file, with its own separator.
    const QStringList linhas = device_teste::LinhasDoTrace(trace);
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.startsWith(u"-- ") && l.endsWith(u" - ReceivePacket: TimeOut: 200");
    }));
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.endsWith(u" - ReceiveTerminated: Terminator: [CR], TimeOut: 2000");
    }));
}

TEST_F(PortaUSB, ImpressoraQueSomeELeituraComErro) {
    TKvUSBWinDeviceAPI usb;
    usb.Connect(QStringLiteral("USB:Epson"));
    // Closing both sides of the pseudo-terminal makes the port's next read report that the device
    // closed it.
    impressora_.FecharMestre();
    impressora_.FecharEscravo();
    EXPECT_EQ(MensagemDoErro([&] { usb.ReceivePacket(500); }),
              QStringLiteral("A porta USB:Epson foi fechada pelo dispositivo"));
}

TEST_F(PortaUSB, EnvioQueODispositivoNaoAceitaEsgotaOTempo) {
    TKvUSBWinDeviceAPI usb;
    usb.Connect(QStringLiteral("USB"));
    usb.SetTimeOut(300);
    // 1 MiB = 1048576 bytes, far more than the pseudo-terminal buffers while nobody reads the
    // master side, so the send stops at the 300 ms time-out; the port stays open.
    const QByteArray grande(1 << 20, 'x');
    EXPECT_EQ(MensagemDoErro([&] { usb.SendData(grande); }),
              QStringLiteral("Erro TimeOut, ao enviar 1048576 bytes para USB"));
    EXPECT_TRUE(usb.Active());
}

TEST_F(PortaUSB, IndiceDoDispositivo) {
    TKvUSBWinDeviceAPI usb;
    usb.FindUSBPrinters();
    usb.Connect(QStringLiteral("USB"));
    // Valid indices are 0 to 4; an out-of-range index throws and leaves the connection as it was.
    EXPECT_EQ(MensagemDoErro([&] { usb.SetDeviceIndex(5); }),
              QStringLiteral("Dispositivo USB num: 5 não existe"));
    EXPECT_TRUE(usb.Active());
    // A valid new index closes the current connection; a negative one is stored as -1.
    usb.SetDeviceIndex(2);
    EXPECT_FALSE(usb.Active());
    EXPECT_EQ(usb.DeviceIndex(), 2);
    usb.SetDeviceIndex(-7);
    EXPECT_EQ(usb.DeviceIndex(), -1);
}

TEST_F(PortaUSB, IdentificaTipoEProtocolo) {
    const struct {
        QString porta;
        TKvUSBHardwareType tipo;
        int protocolo;
        QString portaDepois;
    } casos[] = {
        {QStringLiteral("USB"), htPOSPrinter, 1, QStringLiteral("USB")},
        {QStringLiteral("USB:epson"), htPOSPrinter, 1, QStringLiteral("USB:epson")},
        {QStringLiteral("USB:Elgin"), htLabelPrinter, 5, QStringLiteral("USB:Elgin")}, // no match
        {QStringLiteral("USB:Zebra"), htLabelPrinter, 0, QStringLiteral("USB:Zebra")},
        {QStringLiteral("USB:Bematech"), htPOSPrinter, 2, QStringLiteral("USB:Bematech")},
        // An adapter is used through its serial port from then on.
        {QStringLiteral("USB:USB-Serial Controller (/dev/ttyUSB3)"), htUnknown, 0,
         sistema_.Dev(QStringLiteral("ttyUSB0"))},
        // A serial port that is the adapter's node.
        {adaptador_.Escravo(), htUnknown, 0, adaptador_.Escravo()},
        {QStringLiteral("COM1"), htLabelPrinter, 5, QStringLiteral("COM1")},
    };
    for (const auto& c : casos) {
        TKvDevice porta;
        porta.SetPorta(c.porta);
        TKvUSBHardwareType tipo = htLabelPrinter;
        int protocolo = 5;
        porta.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
        const int esperado = c.protocolo == 5 ? 0 : c.protocolo; // always 0 when not found
        EXPECT_EQ(tipo, c.tipo) << c.porta.toStdString();
        EXPECT_EQ(protocolo, esperado) << c.porta.toStdString();
        EXPECT_EQ(porta.Porta(), c.portaDepois) << c.porta.toStdString();
    }
}

TEST_F(PortaUSB, LogDaCamadaPodeSerTratadoPeloDono) {
    TKvUSBWinDeviceAPI usb;
    const QString arquivo = sistema_.Raiz() + QStringLiteral("/usb.log");
    usb.SetLogFile(arquivo);
    QStringList vistas;
    // The handler sees every line, with ESC shown as [ESC]; setting tratado keeps that line out of
    // the file, so only two of the three reach it.
    usb.SetOnLog([&](const QString& linha, bool& tratado) {
        vistas.append(linha);
        tratado = linha.startsWith(u"fica");
    });
    usb.DoLog(QByteArrayLiteral("fica comigo"));
    usb.DoLog(QByteArrayLiteral("vai \x1b ao arquivo"), true);
    // The third argument false writes the line bare, without the "-- " time prefix the other line
    // gets.
    usb.DoLog(QByteArrayLiteral("sem hora"), false, false);
    EXPECT_EQ(vistas,
              (QStringList{QStringLiteral("fica comigo"), QStringLiteral("vai [ESC] ao arquivo"),
                           QStringLiteral("sem hora")}));
    const QStringList linhas = device_teste::LinhasDoTrace(arquivo);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(u"-- "));
    EXPECT_TRUE(linhas[0].endsWith(u" - vai [ESC] ao arquivo"));
    EXPECT_EQ(linhas[1], QStringLiteral("sem hora"));
}

} // namespace
