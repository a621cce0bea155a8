// Bluetooth ports. No Bluetooth adapter exists here, and this kernel creates no AF_BLUETOOTH
// sockets, so: the paired devices come from a BlueZ stand-in on a private D-Bus daemon (the
// driver's own D-Bus client reads it), and the connections the driver opens are stream
// socket pairs whose other end plays the printer. What the RFCOMM connection itself does is
// tested only where the system refuses Bluetooth sockets.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_bluetooth.h"
#include "tests/common/childprocess.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <sys/socket.h>

using device_teste::MensagemDoErro;

using TInterfaces = QMap<QString, QVariantMap>;
using TObjetos = QMap<QDBusObjectPath, TInterfaces>;

namespace {

// ---- BlueZ stand-in

class GerenciadorDeObjetos : public QDBusVirtualObject {
public:
    // Holds its own copy of the object map and answers every GetManagedObjects call with that same
    // map.
    explicit GerenciadorDeObjetos(TObjetos objetos) : objetos_(std::move(objetos)) {}
    // Nothing is described for introspection; only the GetManagedObjects call is served.
    QString introspect(const QString&) const override { return QString(); }
    // Returning false for any other member leaves the message unhandled. The reply carries the
    // whole map as one argument, which can only be marshalled because SetUpTestSuite registered
    // TInterfaces and TObjetos with the D-Bus type system.
    bool handleMessage(const QDBusMessage& mensagem, const QDBusConnection& conexao) override {
        if (mensagem.member() != u"GetManagedObjects")
            return false;
        conexao.send(mensagem.createReply(QVariant::fromValue(objetos_)));
        return true;
    }

private:
    TObjetos objetos_;
};

// Answers org.bluez's GetManagedObjects on the bus, from a thread of its own (the driver's
// call blocks the test's thread).
class BlueZFalso : public QThread {
public:
    // start() runs run() on the new thread, and acquire() blocks until run() has claimed org.bluez
    // and registered the object. A test that queries right after construction therefore finds the
    // service.
    BlueZFalso(QString endereco, TObjetos objetos)
        : endereco_(std::move(endereco)), objetos_(std::move(objetos)) {
        start();
        pronto_.acquire();
    }
    // quit() ends the exec() loop in run(), and wait() joins the thread. By the time the object is
    // gone, its bus name is released, which SemBlueZNenhumPareado relies on after bluez_.reset().
    ~BlueZFalso() override {
        quit();
        wait();
    }

protected:
    // The connection is opened inside run(), so its calls are delivered to this thread's event
    // loop and not to the test's thread, which is blocked in the driver's call.
    void run() override {
        const QString nome = QStringLiteral("bluez-falso");
        {
            // A named connection, so that disconnectFromBus below can close it once the local
            // handle has left the inner block.
            QDBusConnection conexao = QDBusConnection::connectToBus(endereco_, nome);
            GerenciadorDeObjetos gerenciador(objetos_);
            conexao.registerService(QStringLiteral("org.bluez"));
            // The object sits at the root path, and handleMessage matches only by member name.
            conexao.registerVirtualObject(QStringLiteral("/"), &gerenciador);
            pronto_.release();
            exec();
            // Unregistered before the block ends, because gerenciador is destroyed at the closing
            // brace and the connection must not keep a pointer to it.
            conexao.unregisterObject(QStringLiteral("/"));
        }
        QDBusConnection::disconnectFromBus(nome);
    }

private:
    QString endereco_;
    TObjetos objetos_;
    QSemaphore pronto_;
};

// A private D-Bus daemon, stopped by its process id.
class BarramentoPrivado {
public:
    // The bus listens on a socket inside a fresh temporary folder, so no other bus is touched.
    // --nofork keeps the daemon as this child process, so it can be killed. --print-address makes
    // its first line of output the address to connect to. If start-up or that first line takes
    // more than 10 s, endereco_ stays empty and SetUp fails with its message.
    BarramentoPrivado() {
        dieWithTest(daemon_);
        daemon_.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--print-address"),
             QStringLiteral("--address=unix:path=") + pasta_.filePath(QStringLiteral("bus"))});
        if (daemon_.waitForStarted(10000) && daemon_.waitForReadyRead(10000))
            endereco_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Waits up to 5 s for the killed daemon to exit before pasta_, declared earlier and so
    // destroyed later, removes the folder that holds the socket.
    ~BarramentoPrivado() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& Endereco() const { return endereco_; }

private:
    // Declared before daemon_ so the folder exists when the constructor builds the socket path.
    QTemporaryDir pasta_;
    QProcess daemon_;
    QString endereco_;
};

// Builds one org.bluez.Device1 property map. Name and Alias are left out when null, so a device
// can offer only an alias, as "Cozinha" does.
QVariantMap Dispositivo(const char* nome, const char* endereco, quint32 classe, bool pareado,
                        const char* apelido = nullptr) {
    QVariantMap propriedades{{QStringLiteral("Address"), QString::fromLatin1(endereco)},
                             {QStringLiteral("Class"), classe},
                             {QStringLiteral("Paired"), pareado}};
    if (nome != nullptr)
        propriedades.insert(QStringLiteral("Name"), QString::fromUtf8(nome));
    if (apelido != nullptr)
        propriedades.insert(QStringLiteral("Alias"), QString::fromUtf8(apelido));
    return propriedades;
}

// One powered adapter and seven devices, keyed by object path. The expected order in
// ListaOsPareados follows these paths: dev_00, dev_11, dev_22, dev_33, dev_66, dev_77, dev_88.
TObjetos ObjetosDoBlueZ() {
    const auto caminho = [](const char* final) {
        return QDBusObjectPath(QStringLiteral("/org/bluez/hci0") + QString::fromLatin1(final));
    };
    const QString device = QStringLiteral("org.bluez.Device1");
    TObjetos objetos;
    objetos.insert(caminho(""),
                   {{QStringLiteral("org.bluez.Adapter1"), {{QStringLiteral("Powered"), true}}}});
    // Two paired devices share the name MPT-II at different addresses. The name lookups are
    // expected to pick this one, which comes first, and only the address reaches the other one.
    objetos.insert(caminho("/dev_00_11_22_33_44_55"),
                   {{device, Dispositivo("MPT-II", "00:11:22:33:44:55", 0x040680, true)}});
    objetos.insert(caminho("/dev_11_22_33_44_55_66"),
                   {{device, Dispositivo("Fone JBL", "11:22:33:44:55:66", 0x240404, true)}});
    // Not paired, so it is expected to appear in no listing and to match no port, not even by its
    // address.
    objetos.insert(caminho("/dev_22_33_44_55_66_77"),
                   {{device, Dispositivo("Vizinha", "22:33:44:55:66:77", 0x040680, false)}});
    objetos.insert(
        caminho("/dev_33_44_55_66_77_88"),
        {{device, Dispositivo(nullptr, "33:44:55:66:77:88", 0x000680, true, "Cozinha")}});
    // The address is given in lower case so that lookups written in either case can be checked
    // against it.
    objetos.insert(caminho("/dev_66_77_88_99_AA_BB"),
                   {{device, Dispositivo("MPT-II", "66:77:88:99:aa:bb", 0x040680, true)}});
    // Neither a wearable nor a device without a class is a printer.
    objetos.insert(caminho("/dev_77_88_99_AA_BB_CC"),
                   {{device, Dispositivo("Relogio", "77:88:99:aa:bb:cc", 0x000704, true)}});
    objetos.insert(caminho("/dev_88_99_AA_BB_CC_DD"),
                   {{device, Dispositivo("Generico", "88:99:aa:bb:cc:dd", 0x001F00, true)}});
    return objetos;
}

// Connections to "the printer": socket pairs whose other end the test keeps. The first
// `mortos` connections arrive with the printer's end already closed.
class Conector {
public:
    // The lambda captures this, so the Conector must outlive every call the port makes. In the
    // fixture, conector_ is declared before porta_ and is therefore destroyed after it. Each
    // attempt's address is recorded, refused ones included, and an empty TKvDescritor stands for a
    // failed connection. The int argument is ignored.
    TKvConectorBluetooth Funcao() {
        return [this](const TKvBluetoothDevice& dispositivo, int) {
            pedidos.append(dispositivo.Address);
            if (recusar)
                return TKvDescritor();
            int fds[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
                return TKvDescritor();
            // While mortos is above zero, the printer's end is only held here and left to go out
            // of scope. Otherwise it replaces impressora, so impressora is always the end of the
            // latest live connection.
            TKvDescritor deles(fds[1]);
            if (mortos > 0)
                --mortos;
            else
                impressora = std::move(deles);
            return TKvDescritor(fds[0]);
        };
    }
    // Reads in blocks of up to 4096 bytes until quantidade bytes have arrived. It stops early
    // after 3 s without data (the deadline is renewed on every wait), at end of file or on an
    // error. A missing byte therefore shows as a short result and not as a hang.
    QByteArray Ler(qsizetype quantidade) {
        QByteArray lido;
        char bloco[4096];
        while (lido.size() < quantidade &&
               AguardarDescritor(impressora.fd(), POLLIN, QDeadlineTimer(3000))) {
            const ssize_t n = ::read(impressora.fd(), bloco, sizeof bloco);
            if (n <= 0)
                break;
            lido.append(bloco, n);
        }
        return lido;
    }
    void Escrever(const QByteArray& dados) {
        // An ASSERT in a void helper returns only from this helper, but it still marks the test as
        // failed.
        ASSERT_EQ(::write(impressora.fd(), dados.constData(), dados.size()), dados.size());
    }

    // The addresses asked for, one entry per connection attempt, in order.
    QStringList pedidos;
    int mortos = 0;
    bool recusar = false;
    // Stays empty until a live connection arrives. Ler and Escrever need one.
    TKvDescritor impressora;
};

class PortaBluetooth : public ::testing::Test {
protected:
    // Runs once for the suite, before any reply holding the nested maps is built.
    static void SetUpTestSuite() {
        qDBusRegisterMetaType<TInterfaces>();
        qDBusRegisterMetaType<TObjetos>();
    }
    void SetUp() override {
        ASSERT_FALSE(barramento_.Endereco().isEmpty()) << "dbus-daemon did not start";
        DefinirBarramentoBluetooth(barramento_.Endereco());
        bluez_ = std::make_unique<BlueZFalso>(barramento_.Endereco(), ObjetosDoBlueZ());
        porta_.BlueTooth().SetConector(conector_.Funcao());
    }
    void TearDown() override {
        porta_.Desativar();
        bluez_.reset();
        DefinirBarramentoBluetooth(QString());
        TKvBluetooth::SetSocketTimeout(5000);
    }

    BarramentoPrivado barramento_;
    std::unique_ptr<BlueZFalso> bluez_;
    Conector conector_;
    TKvDevice porta_;
};

TEST_F(PortaBluetooth, ListaOsPareados) {
    QStringList impressoras;
    // With false, only paired devices whose class counts as a printer are listed: MPT-II, Cozinha
    // and the second MPT-II. A name shared by two devices appears twice.
    porta_.AcharPortasBlueTooth(impressoras, false);
    EXPECT_EQ(impressoras, (QStringList{QStringLiteral("BTH:MPT-II"), QStringLiteral("BTH:Cozinha"),
                                        QStringLiteral("BTH:MPT-II")}));
    QStringList todas{QStringLiteral("COM1")};
    // With true, the entries are appended after what the list already holds ("COM1" survives).
    // Every paired device is added, printers or not, and the unpaired Vizinha is still left out.
    porta_.AcharPortasBlueTooth(todas, true);
    EXPECT_EQ(todas, (QStringList{QStringLiteral("COM1"), QStringLiteral("BTH:MPT-II"),
                                  QStringLiteral("BTH:Fone JBL"), QStringLiteral("BTH:Cozinha"),
                                  QStringLiteral("BTH:MPT-II"), QStringLiteral("BTH:Relogio"),
                                  QStringLiteral("BTH:Generico")}));
}

// The cases show how a port text finds its device. Names are matched without regard to case or
// surrounding spaces and by their start ("bth:mpt" finds MPT-II at 00:11:…), and addresses are
// matched in either case. "BTH:" alone takes the first paired device. A name match is not limited
// to printers ("BTH: fone " connects to the headset).
TEST_F(PortaBluetooth, EscolheODispositivoPeloNomeOuEndereco) {
    const struct {
        const char* porta;
        const char* endereco; // empty: not found
    } casos[] = {
        {"BTH:MPT-II", "00:11:22:33:44:55"},
        {"bth:mpt", "00:11:22:33:44:55"},
        {"BTH:", "00:11:22:33:44:55"}, // the first paired device
        {"BTH: fone ", "11:22:33:44:55:66"},
        {"BTH:Cozinha", "33:44:55:66:77:88"}, // its alias when it gives no name
        {"BTH:66:77:88:99:AA:BB", "66:77:88:99:aa:bb"},
        {"BTH:66:77:88:99:aa:bb", "66:77:88:99:aa:bb"},
        {"BTH:Vizinha", ""}, // not paired
        {"BTH:22:33:44:55:66:77", ""},
        {"BTH:Impressora", ""},
    };
    for (const auto& c : casos) {
        conector_.pedidos.clear();
        porta_.SetPorta(QString::fromUtf8(c.porta));
        ASSERT_EQ(porta_.DeviceType(), dtBlueTooth);
        // A port that finds nothing fails in Ativar with the whole port text in the message and
        // makes no connection attempt.
        if (*c.endereco == '\0') {
            EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }),
                      QStringLiteral("Dispositivo [%1] não encontrado ou não pareado")
                          .arg(porta_.Porta()))
                << c.porta;
            EXPECT_FALSE(porta_.Ativo());
            EXPECT_TRUE(conector_.pedidos.isEmpty());
            continue;
        }
        porta_.Ativar();
        // Exactly one connection attempt per successful Ativar, to the matched address.
        EXPECT_EQ(conector_.pedidos, QStringList{QString::fromLatin1(c.endereco)}) << c.porta;
        // Closed again so the next case starts from a closed port.
        porta_.Desativar();
    }
}

TEST_F(PortaBluetooth, ConexaoRecusada) {
    conector_.recusar = true;
    porta_.SetPorta(QStringLiteral("BTH:mpt"));
    // The message names the device by its Bluetooth name, not by the port text "BTH:mpt".
    EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }),
              QStringLiteral("Erro ao conectar com Dispositivo [MPT-II]"));
    EXPECT_FALSE(porta_.Ativo());
}

TEST_F(PortaBluetooth, EnviaEPausaPeloTamanho) {
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    // The port's timeout is expected to be copied into the static TKvBluetooth socket timeout when
    // Ativar runs.
    porta_.SetTimeOutMilissegundos(2500);
    porta_.Ativar();
    EXPECT_EQ(TKvBluetooth::SocketTimeout(), 2500);
    const QByteArray bytes = device_teste::TodosOsBytes();
    QElapsedTimer relogio;
    relogio.start();
    porta_.EnviaString(bytes);
    EXPECT_GE(relogio.elapsed(), 95); // at least the 100 ms pause
    // The printer's end receives the whole buffer unchanged, in one connection.
    EXPECT_EQ(conector_.Ler(bytes.size()), bytes);
}

// The cases fit max(100, bytes × 1000 / 9600) with the fraction dropped. For example, 1919 bytes
// give 199.89, hence 199; 1920 give exactly 200; and 960 give 100, the same as the floor.
TEST(PausaBluetooth, TempoDosBytesA9600PorSegundo) {
    const struct {
        qsizetype bytes;
        int pausa;
    } casos[] = {{0, 100}, {10, 100}, {960, 100}, {1919, 199}, {1920, 200}, {19200, 2000}};
    for (const auto& c : casos)
        EXPECT_EQ(PausaAposEnvioBluetooth(c.bytes), c.pausa) << c.bytes;
}

TEST_F(PortaBluetooth, ReconectaQuandoOEnvioFalha) {
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    // mortos only counts down as connections are made, so the fourth attempt is the first with a
    // live printer behind it.
    conector_.mortos = 3; // the connection of Ativar and two reconnections arrive dead
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("cupom"));
    // Four attempts: Ativar's and three reconnections, the last of which carries "cupom".
    EXPECT_EQ(conector_.pedidos.size(), 4);
    EXPECT_EQ(conector_.Ler(5), QByteArrayLiteral("cupom"));
}

TEST_F(PortaBluetooth, SextaFalhaChegaAoChamador) {
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    // Far more dead connections than attempts, so every reconnection fails.
    conector_.mortos = 100;
    porta_.Ativar();
    EXPECT_FALSE(MensagemDoErro<EKvBluetoothIO>([&] {
                     porta_.EnviaString(QByteArrayLiteral("cupom"));
                 }).startsWith(u'<'));
    EXPECT_EQ(conector_.pedidos.size(), 6); // Ativar and five reconnections
}

// After one dead connection the reconnection is refused. The send then reports the connect error,
// and the port is expected to end up closed, not left half open.
TEST_F(PortaBluetooth, ReconexaoQueFalhaFechaAPorta) {
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    conector_.mortos = 1;
    porta_.Ativar();
    conector_.recusar = true;
    EXPECT_EQ(MensagemDoErro([&] { porta_.EnviaString(QByteArrayLiteral("a")); }),
              QStringLiteral("Erro ao conectar com Dispositivo [MPT-II]"));
    // What is sent from then on is refused, never dropped as if printed.
    EXPECT_EQ(
        MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(QByteArrayLiteral("b")); }),
        QStringLiteral("Porta BTH:MPT-II não está aberta"));
    // A closed port reads nothing, and no exception is expected.
    EXPECT_EQ(porta_.LeString(100), QByteArray());
}

TEST_F(PortaBluetooth, LeituraPorPacoteQuantidadeETerminador) {
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    porta_.Ativar();
    conector_.Escrever(QByteArrayLiteral("12\r34"));
    // The bytes before the terminator are returned without the terminator, and "34" is kept for
    // the next read.
    EXPECT_EQ(porta_.LeString(2000, 0, QByteArrayLiteral("\r")), QByteArrayLiteral("12"));
    EXPECT_EQ(porta_.LeString(2000), QByteArrayLiteral("34"));
    conector_.Escrever(QByteArrayLiteral("abcd"));
    // Asking for 10 bytes when only 4 come gives the 4 after the 300 ms timeout.
    EXPECT_EQ(porta_.LeString(300, 10), QByteArrayLiteral("abcd"));
    conector_.Escrever(QByteArrayLiteral("xy"));
    // A terminator that never arrives gives an empty result, yet the bytes read stay buffered, as
    // the next read shows.
    EXPECT_EQ(porta_.LeString(300, 0, QByteArrayLiteral("\n")), QByteArray());
    EXPECT_EQ(porta_.LeString(300, 2), QByteArrayLiteral("xy"));
    // With nothing pending, LeByte is expected to give 0 after its timeout.
    EXPECT_EQ(porta_.LeByte(100), 0);
    // The printer goes away: reading says so.
    conector_.impressora.Fechar();
    EXPECT_EQ(MensagemDoErro<EKvBluetoothIO>([&] { porta_.LeString(300); }),
              QStringLiteral("A porta BTH:MPT-II foi fechada pelo dispositivo"));
}

TEST_F(PortaBluetooth, SemBlueZNenhumPareado) {
    bluez_.reset();
    QStringList portas;
    porta_.AcharPortasBlueTooth(portas, true);
    EXPECT_TRUE(portas.isEmpty());
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }),
              QStringLiteral("Dispositivo [BTH:MPT-II] não encontrado ou não pareado"));
}

TEST_F(PortaBluetooth, SemSocketsBluetoothAConexaoFalhaLimpa) {
    // Probes whether the kernel creates RFCOMM sockets at all. If it does, the real connector
    // could reach real hardware, so the test skips.
    const int teste = ::socket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM);
    if (teste >= 0) {
        ::close(teste);
        GTEST_SKIP() << "this system has Bluetooth sockets";
    }
    // The real RFCOMM connector, whose failure to create a socket must surface as the ordinary
    // connect error.
    porta_.BlueTooth().SetConector(ConectarRfcomm);
    porta_.SetPorta(QStringLiteral("BTH:MPT-II"));
    EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }),
              QStringLiteral("Erro ao conectar com Dispositivo [MPT-II]"));
}

// Only six colon-separated pairs of exactly two hex digits each are accepted. Dashes, a missing
// leading zero, non-hex letters, a missing or extra pair and a leading space are all refused.
// Accepted text comes back with its letters upper-cased.
TEST(EnderecoBluetooth, Gramatica) {
    const struct {
        const char* texto;
        const char* normal; // empty: refused
    } casos[] = {
        {"00:11:22:AA:BB:CC", "00:11:22:AA:BB:CC"},
        {"aa:bb:cc:dd:ee:0f", "AA:BB:CC:DD:EE:0F"},
        {"", ""},
        {"00:11:22:33:44", ""},
        {"00:11:22:33:44:55:66", ""},
        {"0:11:22:33:44:55", ""},
        {"00-11-22-33-44-55", ""},
        {"GG:11:22:33:44:55", ""},
        {"001122334455", ""},
        {" 00:11:22:33:44:55", ""},
    };
    for (const auto& c : casos) {
        // Zero-initialised, so a refused text cannot leave stale bytes in a later comparison.
        TKvEnderecoBluetooth endereco{};
        const bool lido = LerEnderecoBluetooth(QString::fromLatin1(c.texto), endereco);
        EXPECT_EQ(lido, *c.normal != '\0') << c.texto;
        if (lido) {
            EXPECT_EQ(TextoEnderecoBluetooth(endereco), QString::fromLatin1(c.normal)) << c.texto;
        }
    }
    TKvEnderecoBluetooth endereco{};
    // The bytes are stored in the order they are written in the text, not reversed.
    ASSERT_TRUE(LerEnderecoBluetooth(QStringLiteral("01:02:03:04:05:06"), endereco));
    EXPECT_EQ(endereco, (TKvEnderecoBluetooth{1, 2, 3, 4, 5, 6}));
}

// The labels give the reading of each class value. Only a class that the labels call a printer
// passes, and other major classes do not, even with the same minor bits.
TEST(ClasseBluetooth, ImpressoraEAClasseDeImagem) {
    const struct {
        const char* shows;
        quint32 classe;
        bool impressora;
    } casos[] = {
        {"printer with service bits", 0x040680, true},
        {"printer alone", 0x000680, true},
        {"printer that is also a scanner", 0x0006C0, true},
        {"imaging without the printer bit", 0x000600, false},
        {"camera", 0x000620, false},
        {"scanner", 0x000640, false},
        {"display", 0x000610, false},
        {"uncategorised device: every major bit set", 0x001F00, false},
        {"uncategorised with a printer-like minor", 0x001F80, false},
        {"wearable wrist watch", 0x000704, false},
        {"wearable with the printer bit in its minor", 0x000780, false},
        {"audio headset", 0x240404, false},
        {"phone", 0x5a020c, false},
        {"computer with the printer bit in its minor", 0x000180, false},
        {"nothing", 0, false},
    };
    // Name and address are empty, so the verdict rests on the class alone.
    for (const auto& c : casos)
        EXPECT_EQ(TKvDeviceBlueTooth::IsPrinterDevice({QString(), QString(), c.classe}),
                  c.impressora)
            << c.shows << " " << std::hex << c.classe;
}

} // namespace
