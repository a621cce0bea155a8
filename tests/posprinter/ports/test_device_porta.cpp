// The port names and the port component's own rules: kinds, Linux devices and addresses a
// name stands for, the settings, time-outs, positioned printing and the trace file.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_porta.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QRegularExpression>
#include <QSet>

#include <cctype>
#include <climits>
#include <string>

#include <gtest/gtest.h>

using device_teste::MensagemDoErro;

namespace {

// One row of the name table: a port name and the kind TipoDoNomePorta must return for it.
struct CasoTipo {
    const char* porta;
    TKvDeviceType tipo;
};

// gtest calls PrintTo to show a parameter in failure output. Only the quoted name is printed,
// which is enough to find the row.
void PrintTo(const CasoTipo& caso, std::ostream* saida) {
    *saida << '"' << caso.porta << '"';
}

class GramaticaDaPorta : public ::testing::TestWithParam<CasoTipo> {};

TEST_P(GramaticaDaPorta, DecideOTipo) {
    // Queue names the predicate reports as installed. They are compared case-insensitively, so
    // "BALCAO" counts, while "Cozinha" does not and must give dtNenhum.
    const QSet<QString> instaladas = {QStringLiteral("Balcao"),
                                      QStringLiteral("\\\\servidor\\impressora")};
    const auto instalada = [&](const QString& nome) {
        for (const QString& fila : instaladas) {
            if (fila.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const QString porta = QString::fromUtf8(GetParam().porta);
    // Both sides go through NomeTipoDispositivo, so a mismatch prints readable kind names.
    EXPECT_EQ(NomeTipoDispositivo(TipoDoNomePorta(porta, instalada)),
              NomeTipoDispositivo(GetParam().tipo))
        << porta.toStdString();
}

// Notable rows: "TCP" alone and "NULL1" give dtNenhum. "/dev/ttyUSB0.txt" is a file because of its
// suffix. "\\servidor\outra", a UNC name not in the installed set, falls to dtFile.
INSTANTIATE_TEST_SUITE_P(
    Nomes, GramaticaDaPorta,
    ::testing::Values(
        CasoTipo{"*", dtRawPrinter}, CasoTipo{"NULL", dtNenhum}, CasoTipo{"null", dtNenhum},
        CasoTipo{"NULL1", dtNenhum}, CasoTipo{"TCP:192.168.0.10:9100", dtTCP},
        CasoTipo{"tcp:impressora", dtTCP}, CasoTipo{"TCP", dtNenhum},
        CasoTipo{"RAW:Balcao", dtRawPrinter}, CasoTipo{"raw:qualquer", dtRawPrinter},
        CasoTipo{"BTH:MPT-II", dtBlueTooth}, CasoTipo{"cupom.txt", dtFile},
        CasoTipo{"c:\\cupom.txt", dtFile}, CasoTipo{"FILE:cupom.prn", dtFile},
        CasoTipo{"file:Cupom.TXT", dtFile}, CasoTipo{"D:\\saida\\cupom.prn", dtFile},
        CasoTipo{"/tmp/cupom.prn", dtFile}, CasoTipo{"/dev/null", dtFile},
        CasoTipo{"/dev/ttyUSB0.txt", dtFile}, CasoTipo{"/dev/ttyS0", dtSerial},
        CasoTipo{"/dev/ttyUSB0", dtSerial}, CasoTipo{"/dev/ttyACM1", dtSerial},
        CasoTipo{"/dev/pts/3", dtSerial},
        CasoTipo{"/dev/serial/by-id/usb-EPSON_TM-T20-if00", dtSerial},
        CasoTipo{"/dev/lp0", dtParallel}, CasoTipo{"/dev/usb/lp0", dtUSB},
        CasoTipo{"LPT1", dtParallel}, CasoTipo{"lpt2", dtParallel}, CasoTipo{"COM1", dtSerial},
        CasoTipo{"com3", dtSerial}, CasoTipo{"\\\\.\\COM12", dtSerial}, CasoTipo{"DLL", dtHook},
        CasoTipo{"DLL:ELGIN", dtHook}, CasoTipo{"dll:epson", dtHook}, CasoTipo{"USB", dtUSB},
        CasoTipo{"USB:TM-T20", dtUSB}, CasoTipo{"\\\\?\\usb#vid_04b8&pid_0e03", dtUSB},
        CasoTipo{"Balcao", dtRawPrinter}, CasoTipo{"BALCAO", dtRawPrinter},
        CasoTipo{"\\\\servidor\\impressora", dtRawPrinter}, CasoTipo{"\\\\servidor\\outra", dtFile},
        CasoTipo{"Cozinha", dtNenhum}, CasoTipo{"", dtNenhum}),
    [](const ::testing::TestParamInfo<CasoTipo>& info) {
        std::string nome = "n" + std::to_string(info.index) + "_";
        for (const char* c = info.param.porta; *c != 0; ++c)
            nome += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return nome;
    });

// The name as stored, the serial device and the file or parallel device a name stands for.
TEST(NomesDaPorta, NomeGuardadoEDispositivoLinux) {
    // Each row pairs a translating function with an input and its expected output, so three
    // functions share one loop.
    struct Caso {
        QString (*traduzir)(const QString&);
        const char* porta;
        const char* resultado;
    };
    // NormalizarNomePorta trims and upper-cases COM and LPT names but keeps the case of "file:"
    // and "raw:" names. COMn maps to /dev/ttyS(n-1), so COM12 gives ttyS11, while "COM0" and
    // "COMX" come back unchanged. LPTn maps to /dev/lp(n-1), and the "file:" prefix is dropped in
    // any case.
    const Caso casos[] = {
        {NormalizarNomePorta, " com3 ", "COM3"},
        {NormalizarNomePorta, "lpt1", "LPT1"},
        {NormalizarNomePorta, "file:Cupom.TXT", "file:Cupom.TXT"},
        {NormalizarNomePorta, " /dev/ttyUSB0 ", "/dev/ttyUSB0"},
        {NormalizarNomePorta, "raw:Balcao", "raw:Balcao"},
        {CaminhoDispositivoSerial, "COM1", "/dev/ttyS0"},
        {CaminhoDispositivoSerial, "COM12", "/dev/ttyS11"},
        {CaminhoDispositivoSerial, "\\\\.\\COM3", "/dev/ttyS2"},
        {CaminhoDispositivoSerial, "COM1:", "/dev/ttyS0"},
        {CaminhoDispositivoSerial, "COM0", "COM0"},
        {CaminhoDispositivoSerial, "COMX", "COMX"},
        {CaminhoDispositivoSerial, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {NomeArquivoPorta, "LPT1", "/dev/lp0"},
        {NomeArquivoPorta, "LPT3", "/dev/lp2"},
        {NomeArquivoPorta, "FILE:cupom.prn", "cupom.prn"},
        {NomeArquivoPorta, "file:/tmp/a.prn", "/tmp/a.prn"},
        {NomeArquivoPorta, "/dev/lp1", "/dev/lp1"},
        {NomeArquivoPorta, "cupom.txt", "cupom.txt"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(caso.traduzir(QString::fromUtf8(caso.porta)), QString::fromUtf8(caso.resultado))
            << caso.porta;
}

// The TCP port defaults to 9100 when it is missing or empty. "1234567" is cut to its first five
// digits, "12345". Brackets around an IPv6 host are removed, so its colons are not taken as the
// port separator.
TEST(NomesDaPorta, EnderecoTCP) {
    struct Caso {
        const char* porta;
        const char* host;
        const char* portaTCP;
    };
    const Caso casos[] = {{"TCP:192.168.0.10:9100", "192.168.0.10", "9100"},
                          {"TCP:impressora", "impressora", "9100"},
                          {"TCP:impressora:", "impressora", "9100"},
                          {"tcp:impressora:515", "impressora", "515"},
                          {"TCP:h:1234567", "h", "12345"},
                          {"TCP:[::1]:9101", "::1", "9101"},
                          {"TCP:[fe80::1]", "fe80::1", "9100"}};
    for (const auto& caso : casos) {
        const TKvEnderecoTCP endereco = EnderecoTCP(QString::fromUtf8(caso.porta));
        EXPECT_EQ(endereco.host, QString::fromUtf8(caso.host)) << caso.porta;
        EXPECT_EQ(endereco.porta, QString::fromUtf8(caso.portaTCP)) << caso.porta;
    }
}

// The component, with CUPS pointed at a server that is not there, so that bare names are never
// taken for queues of the machine the tests run on.
class ComponenteDaPorta : public ::testing::Test {
protected:
    // The socket path lies inside this test's own temporary directory, which is deleted after each
    // test.
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        ASSERT_TRUE(
            device_teste::UsarServidorCups(pasta_.filePath(QStringLiteral("sem-cups.sock"))));
    }
    // Passing an empty string after each test keeps the setting from pointing at a directory that
    // no longer exists.
    void TearDown() override { device_teste::UsarServidorCups(QString()); }

    QStringList LinhasDoTrace() const {
        return device_teste::LinhasDoTrace(pasta_.filePath(QStringLiteral("trace.log")));
    }

    // A hook port whose sends are kept in `enviados`.
    void UsarPortaGancho() {
        // "DLL" makes a hook port; the callback appends each sent block to enviados_ in order.
        dispositivo_.SetPorta(QStringLiteral("DLL"));
        dispositivo_.SetHookEnviaString(
            [this](const QByteArray& dados) { enviados_.append(dados); });
    }

    QTemporaryDir pasta_;
    TKvDevice dispositivo_;
    QList<QByteArray> enviados_;
};

// Porta() returns the normalized name, and the kind follows it. "TCP" without an address gives
// dtNenhum.
TEST_F(ComponenteDaPorta, PortaGuardadaDecideOTipo) {
    dispositivo_.SetPorta(QStringLiteral(" com3 "));
    EXPECT_EQ(dispositivo_.Porta(), QStringLiteral("COM3"));
    EXPECT_TRUE(dispositivo_.IsSerialPort());
    dispositivo_.SetPorta(QStringLiteral("file:Cupom.TXT"));
    EXPECT_EQ(dispositivo_.Porta(), QStringLiteral("file:Cupom.TXT"));
    EXPECT_TRUE(dispositivo_.IsTXTFilePort());
    dispositivo_.SetPorta(QStringLiteral("TCP:10.0.0.1"));
    EXPECT_TRUE(dispositivo_.IsTCPPort());
    dispositivo_.SetPorta(QStringLiteral("TCP"));
    EXPECT_EQ(dispositivo_.DeviceType(), dtNenhum);
}

// A COM name accepts only file, serial, parallel or none. The last accepted type is dtNenhum, so
// the check after each refusal shows that a refused type leaves the previous one in place.
TEST_F(ComponenteDaPorta, TipoInformadoPrecisaCondizerComAPorta) {
    dispositivo_.SetPorta(QStringLiteral("COM1"));
    for (const TKvDeviceType aceito : {dtFile, dtSerial, dtParallel, dtNenhum}) {
        dispositivo_.SetDeviceType(aceito);
        EXPECT_EQ(dispositivo_.DeviceType(), aceito);
    }
    for (const TKvDeviceType recusado : {dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth}) {
        EXPECT_EQ(MensagemDoErro([&] { dispositivo_.SetDeviceType(recusado); }),
                  QStringLiteral("Tipo de dispositivo informado não condiz com o valor da Porta"));
        EXPECT_EQ(dispositivo_.DeviceType(), dtNenhum);
    }
}

// An empty port and a bare name that is not an installed queue both give dtNenhum and the same
// message.
TEST_F(ComponenteDaPorta, AtivarExigePortaDefinida) {
    EXPECT_EQ(MensagemDoErro([&] { dispositivo_.Ativar(); }), QStringLiteral("Porta não definida"));
    dispositivo_.SetPorta(QStringLiteral("Cozinha"));
    EXPECT_EQ(MensagemDoErro([&] { dispositivo_.Ativar(); }), QStringLiteral("Porta não definida"));
    EXPECT_FALSE(dispositivo_.Ativo());
}

// "null1" still counts as a null port. SetAtivo(true) opens it, sends vanish, reads return empty
// or 0, and EmLinha reports true.
TEST_F(ComponenteDaPorta, PortaNulaAbreEDescartaTudo) {
    dispositivo_.SetPorta(QStringLiteral("null1"));
    dispositivo_.SetAtivo(true);
    EXPECT_TRUE(dispositivo_.Ativo());
    dispositivo_.EnviaString(QByteArrayLiteral("nada"));
    EXPECT_EQ(dispositivo_.LeString(10, 0, QByteArray()), QByteArray());
    EXPECT_EQ(dispositivo_.LeByte(10), 0);
    EXPECT_TRUE(dispositivo_.EmLinha(1));
    dispositivo_.SetAtivo(false);
    EXPECT_FALSE(dispositivo_.Ativo());
}

// Setting the same name while active is allowed; a different one throws and keeps the old name.
TEST_F(ComponenteDaPorta, PortaNaoMudaComDispositivoAtivo) {
    dispositivo_.SetPorta(QStringLiteral("NULL"));
    dispositivo_.Ativar();
    dispositivo_.SetPorta(QStringLiteral("NULL"));
    EXPECT_EQ(MensagemDoErro([&] { dispositivo_.SetPorta(QStringLiteral("COM1")); }),
              QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    EXPECT_EQ(dispositivo_.Porta(), QStringLiteral("NULL"));
}

// The default is 3000 ms, or 3 s. Zero or negative seconds become 1000 ms. Large values are
// clamped at INT_MAX / 1000 × 1000 = 2,147,483,000 ms so the product cannot overflow. Read back in
// seconds, 1500 ms gives 1, and so does 200 ms.
TEST_F(ComponenteDaPorta, TempoLimiteEmSegundosNaoTransborda) {
    EXPECT_EQ(dispositivo_.TimeOutMilissegundos(), 3000);
    EXPECT_EQ(dispositivo_.TimeOut(), 3);
    const struct {
        int segundos;
        int milissegundos;
    } casos[] = {{0, 1000},
                 {-5, 1000},
                 {7, 7000},
                 {INT_MAX / 1000, INT_MAX / 1000 * 1000},
                 {INT_MAX / 1000 + 1, INT_MAX / 1000 * 1000},
                 {INT_MAX, INT_MAX / 1000 * 1000}};
    for (const auto& caso : casos) {
        dispositivo_.SetTimeOut(caso.segundos);
        EXPECT_EQ(dispositivo_.TimeOutMilissegundos(), caso.milissegundos) << caso.segundos;
    }
    dispositivo_.SetTimeOutMilissegundos(1500);
    EXPECT_EQ(dispositivo_.TimeOut(), 1);
    dispositivo_.SetTimeOutMilissegundos(200);
    EXPECT_EQ(dispositivo_.TimeOut(), 1);
}

TEST_F(ComponenteDaPorta, NomeDocumentoPadraoEAparado) {
    EXPECT_EQ(dispositivo_.NomeDocumento(), QStringLiteral("TKvDevice"));
    dispositivo_.SetNomeDocumento(QStringLiteral("  KvPorPrinterDemo "));
    EXPECT_EQ(dispositivo_.NomeDocumento(), QStringLiteral("KvPorPrinterDemo"));
}

// ParamsString lists only values that differ from the defaults, while DeviceToString(false) lists
// them all. Unknown parity "X" and "BAUD=abc" are dropped, and SOFTFLOW also sets
// HANDSHAKE=XON/XOFF.
TEST_F(ComponenteDaPorta, ParametrosSeriaisEmTexto) {
    EXPECT_EQ(dispositivo_.ParamsString(), QString());
    EXPECT_EQ(dispositivo_.DeviceToString(false),
              QStringLiteral(
                  "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 "
                  "SENDBYTESINTERVAL=0"));
    const struct {
        const char* escrito;
        const char* lido;
    } casos[] = {
        {"baud=19200 parity=e stop=2 softflow",
         "BAUD=19200 PARITY=E STOP=2 HANDSHAKE=XON/XOFF SOFTFLOW"},
        {"BAUD = 115200 DATA=7 PARITY=O STOP=1,5", "BAUD=115200 DATA=7 PARITY=O STOP=1,5"},
        {"HANDSHAKE=RTS/CTS", "HANDSHAKE=RTS/CTS HARDFLOW"},
        {"handshake=dtr/dsr parity=X", "HANDSHAKE=DTR/DSR"},
        {"SENDBYTESCOUNT=10 SENDBYTESINTERVAL=20 BAUD=abc",
         "SENDBYTESCOUNT=10 SENDBYTESINTERVAL=20"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        dispositivo_.SetParamsString(QString::fromUtf8(caso.escrito));
        EXPECT_EQ(dispositivo_.ParamsString(), QString::fromUtf8(caso.lido)) << caso.escrito;
        // The send values are reset after each case so that the empty case reads back empty.
        dispositivo_.SetSendBytesCount(0);
        dispositivo_.SetSendBytesInterval(0);
    }
}

// After SetBaud(19200), an out-of-range BAUD throws and leaves Baud at 9600 and parity at pNone.
// So the failed string restores the defaults and applies none of its other settings, including
// PARITY=E.
TEST_F(ComponenteDaPorta, BaudForaDaFaixaMantemOsPadroes) {
    dispositivo_.SetBaud(19200);
    EXPECT_EQ(
        MensagemDoErro([&] { dispositivo_.SetParamsString(QStringLiteral("BAUD=10 PARITY=E")); }),
        QStringLiteral(
            "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais "
            "utilizam: 9600"));
    EXPECT_EQ(dispositivo_.Baud(), 9600);
    EXPECT_EQ(dispositivo_.Parity(), pNone);
    // Only the first 27 characters are compared, enough to show which range message was thrown.
    EXPECT_EQ(MensagemDoErro([&] { dispositivo_.SetBaud(4000001); }).left(27),
              QStringLiteral("Valor deve estar na faixa d"));
    EXPECT_EQ(dispositivo_.Baud(), 9600);
    EXPECT_EQ(MensagemDoErro([&] { dispositivo_.SetParamsString(QStringLiteral("DATA=4")); }),
              QStringLiteral("Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos "
                             "Seriais utilizam: 7 ou 8"));
    EXPECT_EQ(dispositivo_.Data(), 8);
}

// Hard and soft flow are views of a single HandShake value: turning one on replaces the other.
// Turning off the flow that is not current is ignored, and DTR/DSR clears both.
TEST_F(ComponenteDaPorta, FluxoSegueOHandShake) {
    dispositivo_.SetHardFlow(true);
    EXPECT_EQ(dispositivo_.HandShake(), hsRTS_CTS);
    dispositivo_.SetSoftFlow(true);
    EXPECT_EQ(dispositivo_.HandShake(), hsXON_XOFF);
    EXPECT_FALSE(dispositivo_.HardFlow());
    // Turning off a flow that is not the current one changes nothing.
    dispositivo_.SetHardFlow(false);
    EXPECT_EQ(dispositivo_.HandShake(), hsXON_XOFF);
    dispositivo_.SetSoftFlow(false);
    EXPECT_EQ(dispositivo_.HandShake(), hsNenhum);
    dispositivo_.SetHandShake(hsDTR_DSR);
    EXPECT_FALSE(dispositivo_.SoftFlow());
    EXPECT_FALSE(dispositivo_.HardFlow());
    dispositivo_.SetDefaultValues();
    EXPECT_EQ(dispositivo_.HandShake(), hsNenhum);
}

// Assign copies the line settings, ProcessMessages and the send hook. It does not copy Porta or
// the time-out, which stays at 3000 ms instead of 700.
TEST_F(ComponenteDaPorta, AssignCopiaLinhaEGanchosMasNaoAPorta) {
    TKvDevice origem;
    origem.SetPorta(QStringLiteral("NULL"));
    origem.SetParamsString(QStringLiteral("BAUD=38400 DATA=7 PARITY=M STOP=2 HANDSHAKE=RTS/CTS"));
    origem.SetSendBytesCount(16);
    origem.SetSendBytesInterval(5);
    origem.SetProcessMessages(false);
    origem.SetTimeOutMilissegundos(700);
    int chamadas = 0;
    origem.SetHookEnviaString([&](const QByteArray&) { ++chamadas; });
    dispositivo_.Assign(origem);
    EXPECT_EQ(dispositivo_.DeviceToString(true), origem.DeviceToString(true));
    EXPECT_FALSE(dispositivo_.ProcessMessages());
    EXPECT_EQ(dispositivo_.Porta(), QString());
    EXPECT_EQ(dispositivo_.TimeOutMilissegundos(), 3000);
    dispositivo_.SetPorta(QStringLiteral("DLL"));
    dispositivo_.EnviaString(QByteArrayLiteral("x"));
    EXPECT_EQ(chamadas, 1);
}

TEST_F(ComponenteDaPorta, ImprimePosicionado) {
    UsarPortaGancho();
    dispositivo_.ImprimePos(2, 5, QByteArrayLiteral("A"));
    EXPECT_EQ(dispositivo_.PosImp(), QPoint(2, 6));
    dispositivo_.ImprimePos(1, 0, QByteArrayLiteral("B"));
    EXPECT_EQ(dispositivo_.PosImp(), QPoint(1, 1));
    dispositivo_.ImprimePos(1, 3, QByteArray());
    dispositivo_.ImprimePos(-1, 3, QByteArrayLiteral("C"));
    const QList<QByteArray> esperado = {QByteArrayLiteral("\n\n     A"), QByteArrayLiteral("\x0c"),
                                        QByteArrayLiteral("\n\rB")};
    EXPECT_EQ(enviados_, esperado);
}

// Without SetArqLOG, the temporary directory stays empty; the unused CUPS socket path creates
// nothing either.
TEST_F(ComponenteDaPorta, SemArquivoDeTraceNadaEGravado) {
    dispositivo_.SetPorta(QStringLiteral("NULL"));
    dispositivo_.Ativar();
    dispositivo_.EnviaString(QByteArrayLiteral("x"));
    EXPECT_TRUE(QDir(pasta_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// Each trace line must read "-- dd/MM hh:mm:ss:zzz text". Control bytes are written as [ESC], [LF]
// and [CR]. A LeString time-out of 0 is logged as the component's 3000 ms, the same value passed
// to Conectar.
TEST_F(ComponenteDaPorta, TraceDatadoTraduzidoEComErros) {
    dispositivo_.SetArqLOG(pasta_.filePath(QStringLiteral("trace.log")));
    dispositivo_.SetPorta(QStringLiteral("Cozinha"));
    MensagemDoErro([&] { dispositivo_.Ativar(); });
    dispositivo_.SetPorta(QStringLiteral("NULL"));
    dispositivo_.Ativar();
    dispositivo_.EnviaString(QByteArrayLiteral("\x1b@ok\n"));
    dispositivo_.LeString(0, 0, QByteArrayLiteral("\r"));
    const QStringList linhas = LinhasDoTrace();
    const QRegularExpression formato(
        QStringLiteral("^-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d (.*)$"));
    QStringList textos;
    for (const QString& linha : linhas) {
        const auto achado = formato.match(linha);
        ASSERT_TRUE(achado.hasMatch()) << linha.toStdString();
        textos.append(achado.captured(1));
    }
    for (const char* esperado :
         {"SetPorta(Cozinha)", "DeduzirTipoPorta(Cozinha)", "  dtNenhum",
          "Ativar - Porta Nenhum: Cozinha", "Exception: Porta não definida",
          "Ativar - Porta Nenhum: NULL", "   TKvDeviceClass.Conectar(NULL, 3000)",
          "EnviaString([ESC]@ok[LF])", "LeString(3000, 0, [CR])"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado)))
            << esperado << "\n"
            << linhas.join(u'\n').toStdString();
}

} // namespace
