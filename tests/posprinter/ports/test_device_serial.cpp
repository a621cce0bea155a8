// Serial ports over a pseudo-terminal pair: the port opens the slave as the driver opens any
// serial device, the test plays the printer on the master side, and `stty` reads back the line
// settings the kernel holds.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_serial.h"
#include "tests/common/waituntil.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QRegularExpression>
#include <QSet>

#include <thread>

#include <termios.h>

#include <gtest/gtest.h>

using device_teste::MensagemDoErro;
using device_teste::PseudoTerminal;

namespace {

// Each test gets its own temporary folder for the trace log, its own pseudo-terminal pair and a
// port aimed at the slave side. SetUp asserts that the port takes the slave's name as a serial
// port before any test body runs.
class PortaSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        ASSERT_TRUE(impressora_.Pronto());
        // The trace file sits in the fixture's temporary folder, so each test counts only its own
        // trace lines and the file goes away with the folder.
        porta_.SetArqLOG(pasta_.filePath(QStringLiteral("trace.log")));
        porta_.SetPorta(impressora_.Escravo());
        ASSERT_TRUE(porta_.IsSerialPort());
    }

    // Splits stty's output on runs of whitespace and semicolons into a set, so each flag is
    // matched as a whole word. For example, "speed 9600 baud; -cstopb" gives "speed", "9600",
    // "baud" and "-cstopb". Looking for "cstopb" therefore never matches "-cstopb". Order and
    // repeats are lost, so tests can only check whether a word is present.
    QSet<QString> PalavrasDoStty() const {
        const QString texto = device_teste::ConfiguracaoStty(impressora_.Escravo());
        const QStringList palavras =
            texto.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        return QSet<QString>(palavras.begin(), palavras.end());
    }

    // Returns the digits after "speed" and before "baud". When stty prints no such phrase, the
    // failed match captures an empty string, so a comparison with a number fails instead of
    // crashing.
    QString Velocidade() const {
        const auto achado = QRegularExpression(QStringLiteral("speed (\\d+) baud"))
                                .match(device_teste::ConfiguracaoStty(impressora_.Escravo()));
        return achado.captured(1);
    }

    QStringList LinhasDoTrace() const { return device_teste::LinhasDoTrace(Trace()); }
    int ContarNoTrace(const QString& final) const {
        return device_teste::ContarNoTrace(Trace(), final);
    }
    QString Trace() const { return pasta_.filePath(QStringLiteral("trace.log")); }

    // Waits until the port holds at least `quantidade` bytes from the printer.
    bool EsperarBytes(int quantidade) {
        return waitUntil([&] { return porta_.BytesParaLer() >= quantidade; });
    }

    // Members are destroyed in reverse order, so the port closes the slave before the
    // pseudo-terminal pair and the folder are torn down.
    QTemporaryDir pasta_;
    PseudoTerminal impressora_;
    TKvDevice porta_;
};

TEST_F(PortaSerial, BytesChegamExatamente) {
    porta_.Ativar();
    const QByteArray dados = device_teste::TodosOsBytes().repeated(40);
    porta_.EnviaString(dados);
    porta_.EnviaByte(0x1b);
    // The read asks for exactly one byte more than the string, so the byte sent alone with
    // EnviaByte must arrive right after the data, in order.
    EXPECT_EQ(impressora_.Ler(dados.size() + 1), dados + '\x1b');
}

// The status handler, given to another port and copied over with Assign, hears the port open,
// write, read and close, in that order, with the port's name and the byte counts.
TEST_F(PortaSerial, StatusOuveAberturaEnvioLeituraEFechamento) {
    QStringList eventos;
    TKvDevice origem;
    origem.SetOnStatus([&](TKvSerialStatusMotivo motivo, const QString& valor) {
        // Indexes the names by the reason's value, so this relies on the reasons having the values
        // 0 to 3 in this order.
        static const char* const nomes[] = {"conectado", "fechado", "escritos", "lidos"};
        eventos << QLatin1String(nomes[motivo]) + u' ' + valor;
    });
    // Only origem has the handler, so any events recorded here reached porta_ through Assign.
    porta_.Assign(origem);
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("abc"));
    porta_.EnviaByte(0x1b);
    ASSERT_EQ(impressora_.Ler(4), QByteArrayLiteral("abc\x1b"));
    impressora_.Escrever(QByteArrayLiteral("ok!"));
    // Two of the three bytes are read here and the last one by LeByte, which is why the expected
    // events are "lidos 2" and then "lidos 1".
    EXPECT_EQ(porta_.LeString(1000, 2), QByteArrayLiteral("ok"));
    EXPECT_EQ(porta_.LeByte(1000), '!');
    porta_.Desativar();
    porta_.Desativar(); // already closed: nothing more
    const QString nome = impressora_.Escravo();
    EXPECT_EQ(eventos,
              (QStringList{QStringLiteral("conectado ") + nome, QStringLiteral("escritos 3"),
                           QStringLiteral("escritos 1"), QStringLiteral("lidos 2"),
                           QStringLiteral("lidos 1"), QStringLiteral("fechado ") + nome}));

    // Without a handler the port goes on as before.
    eventos.clear();
    // An empty handler clears it. The open, write and close below must then record nothing and
    // must not throw.
    porta_.SetOnStatus({});
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("x"));
    porta_.Desativar();
    EXPECT_TRUE(eventos.isEmpty());
}

TEST_F(PortaSerial, EnvioVazioNaoEnviaNemFalha) {
    porta_.Ativar();
    porta_.EnviaString(QByteArray());
    // The second argument limits the wait on the printer side. An empty result means no byte went
    // out, and reaching this line means EnviaString did not throw.
    EXPECT_EQ(impressora_.Ler(1, 100), QByteArray());
}

// A pseudo-terminal keeps the speed, the stop bits and the flow control it is given, but forces
// eight data bits without parity (and glibc then reports the request as refused): data bits and
// parity are checked on the flags the port asks for, below.
TEST_F(PortaSerial, ConfiguracaoDaLinhaLidaPeloStty) {
    struct Caso {
        const char* parametros;
        QStringList presentes;
    };
    // Raw-mode flags expected after every open, whatever the parameters are.
    const QStringList cru = {QStringLiteral("-icanon"), QStringLiteral("-echo"),
                             QStringLiteral("-opost"),  QStringLiteral("-icrnl"),
                             QStringLiteral("clocal"),  QStringLiteral("cread")};
    // Empty parameters give 9600 baud, eight data bits, no parity, one stop bit and no flow
    // control. Termios has only one or two stop bits, so "STOP=1,5" is expected to show cstopb.
    // DTR/DSR sets neither hardware nor software flow flags.
    const Caso casos[] = {
        {"", {"9600", "cs8", "-parenb", "-cstopb", "-crtscts", "-ixon", "-ixoff"}},
        {"BAUD=19200 STOP=2", {"19200", "cstopb", "-crtscts"}},
        {"BAUD=115200 STOP=1,5", {"115200", "cstopb"}},
        {"BAUD=4000000", {"4000000", "-cstopb"}},
        {"BAUD=1200 HANDSHAKE=XON/XOFF", {"1200", "ixon", "ixoff", "-crtscts"}},
        {"HANDSHAKE=RTS/CTS", {"crtscts", "-ixon", "-ixoff"}},
        {"HANDSHAKE=DTR/DSR", {"-crtscts", "-ixon", "-ixoff"}},
    };
    for (const Caso& caso : casos) {
        porta_.SetParamsString(QString::fromUtf8(caso.parametros));
        porta_.Ativar();
        const QSet<QString> palavras = PalavrasDoStty();
        for (const QString& esperada : caso.presentes + cru)
            EXPECT_TRUE(palavras.contains(esperada))
                << caso.parametros << ": " << esperada.toStdString();
        // Closing at the end of each case makes the next SetParamsString take effect on its
        // Ativar.
        porta_.Desativar();
    }
}

// Checks the control-flag builder directly, with no device. Stop value 0 sets no CSTOPB, while 1
// and 2 both set it. Mark parity adds PARODD and CMSPAR, space parity adds only CMSPAR, and the
// unknown 'X' adds no parity. CLOCAL and CREAD are expected in every case.
TEST(LinhaSerial, BitsDeDadosParidadeEParada) {
    struct Caso {
        int data;
        char16_t paridade;
        int stop;
        bool hardFlow;
        tcflag_t flags;
    };
    const Caso casos[] = {
        {8, u'N', 0, false, CS8},
        {7, u'E', 2, false, CS7 | PARENB | CSTOPB},
        {7, u'O', 1, false, CS7 | PARENB | PARODD | CSTOPB},
        {5, u'M', 0, false, CS5 | PARENB | PARODD | CMSPAR},
        {6, u'S', 0, true, CS6 | PARENB | CMSPAR | CRTSCTS},
        {8, u'X', 0, false, CS8},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(FlagsDeControleSerial(caso.data, QChar(caso.paridade), caso.stop, caso.hardFlow),
                  caso.flags | CLOCAL | CREAD)
            << caso.data << char(caso.paridade) << caso.stop;
    }
}

// Each setter takes effect on the open line at once, as stty shows. SetDefaultValues brings back
// 9600 baud, one stop bit and no software flow.
TEST_F(PortaSerial, ParametrosMudamComAPortaAberta) {
    porta_.Ativar();
    porta_.SetBaud(38400);
    EXPECT_EQ(Velocidade(), QStringLiteral("38400"));
    porta_.SetStop(s2);
    EXPECT_TRUE(PalavrasDoStty().contains(QStringLiteral("cstopb")));
    porta_.SetSoftFlow(true);
    EXPECT_TRUE(PalavrasDoStty().contains(QStringLiteral("ixoff")));
    porta_.SetDefaultValues();
    EXPECT_EQ(Velocidade(), QStringLiteral("9600"));
    EXPECT_TRUE(PalavrasDoStty().contains(QStringLiteral("-cstopb")));
    EXPECT_TRUE(PalavrasDoStty().contains(QStringLiteral("-ixoff")));
}

TEST_F(PortaSerial, TresFormasDeLeitura) {
    struct Caso {
        QByteArray daImpressora;
        int quantidade;
        QByteArray terminador;
        QByteArray lido;
        QByteArray sobra;
    };
    // Cases in order: a count alone, a terminator alone, a count reached before the terminator,
    // and neither. A matched terminator is dropped from the result and is not left pending. With
    // no count and no terminator, the read returns everything pending.
    const Caso casos[] = {
        {"ABCDEF", 4, {}, "ABCD", "EF"},
        {"OK\r\nXY", 0, "\r\n", "OK", "XY"},
        {"ABC\rDEF", 2, "\r", "AB", "C\rDEF"},
        {"pacote", 0, {}, "pacote", {}},
    };
    porta_.Ativar();
    for (const Caso& caso : casos) {
        impressora_.Escrever(caso.daImpressora);
        // Waiting for all the bytes first lets the last case, which has no count and no
        // terminator, see the whole packet.
        ASSERT_TRUE(EsperarBytes(static_cast<int>(caso.daImpressora.size())));
        EXPECT_EQ(porta_.LeString(1000, caso.quantidade, caso.terminador), caso.lido);
        if (!caso.sobra.isEmpty()) {
            EXPECT_EQ(porta_.LeString(1000, static_cast<int>(caso.sobra.size())), caso.sobra);
        }
        // The port holds nothing after each case, so the next case starts from an empty buffer.
        EXPECT_EQ(porta_.BytesParaLer(), 0);
    }
}

TEST_F(PortaSerial, TerminadorQueChegaEmDuasPartes) {
    porta_.Ativar();
    impressora_.Escrever("12");
    // The terminator only arrives about 50 ms after the read starts, so LeString must keep waiting
    // across separate arrivals. The byte after the terminator stays for LeByte.
    std::thread resto([this] {
        QThread::msleep(50);
        impressora_.Escrever("3\r4");
    });
    const QByteArray lido = porta_.LeString(3000, 0, "\r");
    resto.join();
    EXPECT_EQ(lido, QByteArray("123"));
    EXPECT_EQ(porta_.LeByte(1000), '4');
}

TEST_F(PortaSerial, LeituraSemRespostaEsgotaOTempoEGuardaOQueVeio) {
    porta_.Ativar();
    impressora_.Escrever("AB");
    ASSERT_TRUE(EsperarBytes(2));
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                    porta_.LeString(150, 5);
                }).startsWith(QStringLiteral("Tempo esgotado")));
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                    porta_.LeString(150, 0, "\r");
                }).startsWith(QStringLiteral("Tempo esgotado")));
    // Neither read that timed out used up "AB": both bytes are still there for a read of exactly
    // two.
    EXPECT_EQ(porta_.LeString(150, 2), QByteArray("AB"));
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                    porta_.LeByte(100);
                }).startsWith(QStringLiteral("Tempo esgotado")));
    // The trace's last line records the exception from the final timeout.
    EXPECT_TRUE(
        LinhasDoTrace().last().contains(QStringLiteral("EKvDeviceException: Tempo esgotado")));
}

TEST_F(PortaSerial, LimparDescartaOPendente) {
    porta_.Ativar();
    impressora_.Escrever("lixo");
    ASSERT_TRUE(EsperarBytes(4));
    // Limpar drops the buffered input, and bytes that come later are read normally.
    porta_.Limpar();
    EXPECT_EQ(porta_.BytesParaLer(), 0);
    impressora_.Escrever("Z");
    EXPECT_EQ(porta_.LeString(1000, 1), QByteArray("Z"));
}

TEST_F(PortaSerial, EnvioEmPartesComPausa) {
    porta_.SetSendBytesCount(10);
    porta_.SetSendBytesInterval(20);
    porta_.Ativar();
    const QByteArray dados(25, 'x');
    // Twenty-five bytes in chunks of ten make three chunks. The trace shows one EnviaString entry,
    // three BytesToSend:10 lines and three Sleep(20) pauses.
    porta_.EnviaString(dados);
    EXPECT_EQ(impressora_.Ler(dados.size()), dados);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" TKvDeviceSerial.EnviaString")), 1);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" BytesToSend:10")), 3);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" Sleep(20)")), 3);
}

TEST_F(PortaSerial, LimiteDeBandaAindaEntregaTudo) {
    porta_.SetMaxBandwidth(1000);
    EXPECT_EQ(porta_.MaxBandwidth(), 1000);
    // The bandwidth limit is the only setting this string holds for the fixture's port.
    EXPECT_EQ(porta_.DeviceToString(true), QStringLiteral("MAXBANDWIDTH=1000"));
    porta_.Ativar();
    porta_.EnviaString(QByteArray(50, 'b'));
    EXPECT_EQ(impressora_.Ler(50), QByteArray(50, 'b'));
}

TEST_F(PortaSerial, PortaInexistenteNaoECriada) {
    for (const QString& nome : {QStringLiteral("/dev/ttyZZNaoExiste"), QStringLiteral("COM250")}) {
        porta_.SetPorta(nome);
        EXPECT_EQ(MensagemDoErro<EKvDeviceException>([&] { porta_.Ativar(); }),
                  QStringLiteral("Porta %1 não encontrada").arg(nome));
        EXPECT_FALSE(porta_.Ativo());
    }
    // A failed Ativar leaves no file behind, either at the named path or at /dev/ttyS249, the path
    // checked for COM250.
    EXPECT_FALSE(device_teste::Existe(QStringLiteral("/dev/ttyZZNaoExiste")));
    EXPECT_FALSE(device_teste::Existe(QStringLiteral("/dev/ttyS249")));
}

// With the master closed, both writing and reading must throw EKvDeviceException. The message text
// is not fixed, only that one is raised.
TEST_F(PortaSerial, ImpressoraQueSomeViraErro) {
    porta_.Ativar();
    impressora_.FecharMestre();
    EXPECT_NE(MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(QByteArray(100, 'x')); }),
              QStringLiteral("<sem erro>"));
    EXPECT_NE(MensagemDoErro<EKvDeviceException>([&] { porta_.LeString(200, 1); }),
              QStringLiteral("<sem erro>"));
}

TEST_F(PortaSerial, PortaFechadaNaoEnvia) {
    porta_.Ativar();
    porta_.Desativar();
    // Sending on a closed port raises an error naming the port, and reopening it makes sending
    // work again.
    EXPECT_EQ(MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString("x"); }),
              QStringLiteral("Porta %1 não está aberta").arg(impressora_.Escravo()));
    porta_.Ativar();
    porta_.EnviaString("y");
    EXPECT_EQ(impressora_.Ler(1), QByteArray("y"));
}

TEST_F(PortaSerial, EmLinhaSegueOHandShake) {
    // EmLinha is false while the port is closed and true once it is open without a handshake.
    EXPECT_FALSE(porta_.EmLinha(1));
    porta_.Ativar();
    EXPECT_TRUE(porta_.EmLinha(1));
    // A pseudo-terminal has no CTS line: a printer that never raises it is never ready.
    porta_.SetHandShake(hsRTS_CTS);
    EXPECT_FALSE(porta_.EmLinha(1));
}

// Every name listed must be COM1 to COM8 or a ttyUSB or ttyACM device. If the list is empty, the
// loop checks nothing and the test passes.
TEST(PortasSeriais, ListaSoNomesDePortasSeriais) {
    TKvDevice porta;
    QStringList portas;
    porta.AcharPortasSeriais(portas, 8);
    const QRegularExpression nome(QStringLiteral("^(COM[1-8]|/dev/tty(USB|ACM)\\d+)$"));
    for (const QString& encontrada : portas)
        EXPECT_TRUE(nome.match(encontrada).hasMatch()) << encontrada.toStdString();
}

} // namespace
