// Network printers: a loopback listener started by each test records what arrives, answers
// status queries, closes the connection at once, stays silent, stops reading, reads slowly or
// falls silent.
#include "posprinter/ports/kvdevice.h"
#include "tests/common/waituntil.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstring>
#include <optional>

#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>

using device_teste::MensagemDoErro;
using device_teste::ModoServidor;
using device_teste::ServidorTCP;

namespace {

class PortaTCP : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        porta_.SetArqLOG(pasta_.filePath(QStringLiteral("trace.log")));
    }

    void Conectar(const ServidorTCP& servidor, const QString& host = QStringLiteral("127.0.0.1")) {
        ASSERT_TRUE(servidor.Escutando());
        porta_.SetPorta(QStringLiteral("TCP:%1:%2").arg(host).arg(servidor.Porta()));
        ASSERT_TRUE(porta_.IsTCPPort());
        porta_.Ativar();
    }

    int ContarNoTrace(const QString& final) const {
        return device_teste::ContarNoTrace(pasta_.filePath(QStringLiteral("trace.log")), final);
    }

    QTemporaryDir pasta_;
    TKvDevice porta_;
};

TEST_F(PortaTCP, BytesChegamExatamente) {
    ServidorTCP impressora;
    Conectar(impressora);
    const QByteArray dados = device_teste::TodosOsBytes().repeated(4096);
    porta_.EnviaString(dados);
    porta_.EnviaByte(0x0a);
    porta_.Desativar();
    ASSERT_TRUE(impressora.EsperarEncerramentos(1));
    EXPECT_EQ(impressora.Recebido(), dados + '\n');
    EXPECT_EQ(ContarNoTrace(QStringLiteral("  IP:127.0.0.1, Porta:%1)").arg(impressora.Porta())),
              1);
}

TEST_F(PortaTCP, ImpressoraRespondeStatus) {
    ServidorTCP impressora(ModoServidor::Responder, QByteArrayLiteral("\x10\x04\x01"),
                           QByteArrayLiteral("\x16"));
    Conectar(impressora);
    porta_.EnviaString(QByteArrayLiteral("\x10\x04\x01"));
    EXPECT_EQ(porta_.LeString(3000, 1), QByteArrayLiteral("\x16"));
    porta_.EnviaString(QByteArrayLiteral("\x10\x04\x01"));
    EXPECT_EQ(porta_.LeByte(3000), 0x16);
}

TEST_F(PortaTCP, LeituraPorTerminadorEPorPacote) {
    ServidorTCP impressora(ModoServidor::Responder, QByteArrayLiteral("?"),
                           QByteArrayLiteral("OK\r\nresto"));
    Conectar(impressora);
    porta_.EnviaString(QByteArrayLiteral("?"));
    EXPECT_EQ(porta_.LeString(3000, 0, QByteArrayLiteral("\r\n")), QByteArrayLiteral("OK"));
    EXPECT_EQ(porta_.LeString(3000), QByteArrayLiteral("resto"));
}

TEST_F(PortaTCP, ImpressoraQueFechaAConexaoViraErro) {
    ServidorTCP impressora(ModoServidor::FecharLogo);
    Conectar(impressora);
    ASSERT_TRUE(impressora.EsperarEncerramentos(1));
    // The close travels on its own: the first send after it may still be taken by the system,
    // but one of the next ones must fail, with an error and not the end of the process.
    QString mensagem = QStringLiteral("<sem erro>");
    for (int tentativa = 0; tentativa < 50 && mensagem == QStringLiteral("<sem erro>");
         ++tentativa) {
        mensagem =
            MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(QByteArray(1000, 'x')); });
        QThread::msleep(20);
    }
    EXPECT_NE(mensagem, QStringLiteral("<sem erro>"));
    EXPECT_NE(MensagemDoErro<EKvDeviceException>([&] { porta_.LeString(500, 1); }),
              QStringLiteral("<sem erro>"));
}

TEST_F(PortaTCP, ImpressoraCaladaEsgotaOTempo) {
    ServidorTCP impressora;
    Conectar(impressora);
    for (const QByteArray& terminador : {QByteArray(), QByteArrayLiteral("\r")}) {
        const QString mensagem =
            MensagemDoErro<EKvDeviceException>([&] { porta_.LeString(200, 0, terminador); });
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Tempo esgotado aguardando resposta")))
            << mensagem.toStdString();
    }
}

// A printer with the small receive buffer printers have reads 4 KB and resets the connection:
// the send is an error, however much of it the system's buffers took, with the port's own
// time-out.
TEST_F(PortaTCP, ImpressoraQueReiniciaAConexaoNoMeioDoEnvioViraErro) {
    for (const qsizetype tamanho : {72 * 1024, 2 * 1024 * 1024}) {
        ServidorTCP impressora(ModoServidor::Reiniciar, device_teste::OpcoesServidor{4096, 4096});
        Conectar(impressora);
        const QString mensagem = MensagemDoErro<EKvDeviceException>(
            [&] { porta_.EnviaString(QByteArray(tamanho, 'x')); });
        EXPECT_NE(mensagem, QStringLiteral("<sem erro>")) << tamanho;
        EXPECT_EQ(impressora.Recebido().size(), 4096) << tamanho;
        porta_.Desativar();
    }
}

// The send ends when the printer has acknowledged the bytes, not when the system took them.
TEST_F(PortaTCP, EnvioTerminaQuandoAImpressoraConfirmaOsBytes) {
    ServidorTCP impressora(ModoServidor::Gravar, device_teste::OpcoesServidor{4096, 0});
    Conectar(impressora);
    const QByteArray dados = device_teste::TodosOsBytes().repeated(2048); // 512 KB
    porta_.EnviaString(dados);
    // By then the printer has read all but what its small buffer holds (a few kilobytes; the
    // bound leaves room for a loaded machine).
    EXPECT_GE(impressora.Recebido().size(), dados.size() - 32 * 1024);
    EXPECT_EQ(impressora.EsperarBytes(dados.size()), dados);
}

// A printer that prints slowly, or stops for a while, is not a failure: its system answers
// while its buffer is full, and the send ends well once the printer has taken every byte, however
// long its window stays closed (seconds, against a time-out of 1 s here). The printers on
// a network announce Ethernet's segment (1460 bytes), and the slow ones get a receipt just
// larger than what they hold, so that the send waits on them at least once.
struct CasoLeitura {
    const char* nome;
    device_teste::OpcoesServidor opcoes;
    // The receipt's size; 0: what the printer holds before its window closes, and
    // `alemDoQueGuarda` bytes more.
    qsizetype tamanho = 0;
    qsizetype alemDoQueGuarda = 0;
    // The printer closes the connection as soon as it has read the whole receipt.
    bool fechaNoFim = false;
};

constexpr int kSegmentoEthernet = 1460;

const CasoLeitura kLeituras[] = {
    {.nome = "Le200BytesPorSegundoComBufferDe4KB",
     .opcoes = {.bufferRecepcao = 4096, .segmento = kSegmentoEthernet, .bytesPorSegundo = 200},
     .alemDoQueGuarda = 512},
    {.nome = "Le400BytesPorSegundoComBufferDe4KB",
     .opcoes = {.bufferRecepcao = 4096, .segmento = kSegmentoEthernet, .bytesPorSegundo = 400},
     .alemDoQueGuarda = 512},
    {.nome = "Le2KBPorSegundoComOsBuffersDoSistema",
     .opcoes = {.segmento = kSegmentoEthernet, .bytesPorSegundo = 2048},
     .alemDoQueGuarda = 2048},
    {.nome = "LeTudoEFecha",
     .opcoes = {.bufferRecepcao = 4096},
     .tamanho = 64 * 1024,
     .fechaNoFim = true},
    {.nome = "PausaMenosQueOTempo",
     .opcoes = {.bufferRecepcao = 4096, .pausarApos = 8192, .pausaMilissegundos = 300},
     .tamanho = 64 * 1024},
    {.nome = "PausaMaisQueOTempo",
     .opcoes = {.bufferRecepcao = 4096, .pausarApos = 8192, .pausaMilissegundos = 2500},
     .tamanho = 64 * 1024},
};

// What a printer of these options holds before its window closes when it reads nothing: a
// socket of the test's own writes to one until the system probes the closed window.
qsizetype BytesAteAJanelaFechar(device_teste::OpcoesServidor opcoes) {
    opcoes.bytesPorSegundo = 0;
    device_teste::ServidorTCP impressora(ModoServidor::NaoLer, opcoes);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<quint16>(impressora.Porta()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
        ::close(fd);
        return -1;
    }
    const QByteArray bloco(64 * 1024, 'x');
    qsizetype escritos = 0;
    const bool fechou = waitUntil([&] {
        ssize_t n;
        while ((n = ::send(fd, bloco.constData(), bloco.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0)
            escritos += n;
        tcp_info info{};
        socklen_t tamanho = sizeof info;
        return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0 &&
               info.tcpi_unacked == 0 && info.tcpi_backoff > 0;
    });
    int pendentes = 0;
    ::ioctl(fd, SIOCOUTQ, &pendentes);
    ::close(fd);
    return fechou ? escritos - pendentes : -1;
}

// The case's name in the test's name and in messages.
void PrintTo(const CasoLeitura& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class PortaTCPLeitura : public PortaTCP, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(PortaTCPLeitura, ImpressoraQueRecebeDevagarRecebeTudoSemErro) {
    const CasoLeitura& caso = GetParam();
    qsizetype tamanho = caso.tamanho;
    if (tamanho == 0) {
        const qsizetype guarda = BytesAteAJanelaFechar(caso.opcoes);
        ASSERT_GT(guarda, 0);
        tamanho = guarda + caso.alemDoQueGuarda;
    }
    device_teste::OpcoesServidor opcoes = caso.opcoes;
    if (caso.fechaNoFim)
        opcoes.fecharApos = tamanho;
    ServidorTCP impressora(ModoServidor::Gravar, opcoes);
    porta_.SetTimeOutMilissegundos(1000);
    Conectar(impressora);
    const QByteArray dados = device_teste::TodosOsBytes().repeated(tamanho / 256 + 1).left(tamanho);
    EXPECT_EQ(MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(dados); }),
              QStringLiteral("<sem erro>"));
    // What it still holds it reads at once from here on: the test need not wait for its pace.
    impressora.Apressar();
    EXPECT_EQ(impressora.EsperarBytes(dados.size()), dados);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, PortaTCPLeitura, ::testing::ValuesIn(kLeituras),
                         [](const auto& info) { return std::string(info.param.nome); });

// A printer that falls silent (its system answers nothing more, as when it is switched off or
// its cable pulled) fails the send after the port's time-out, whether bytes were in flight, its
// window was closed or the system's buffers were full; and the connection is reset, so that when
// the printer comes back nothing more of that send reaches it.
struct CasoSilencio {
    const char* nome;
    device_teste::OpcoesServidor opcoes;
    qsizetype tamanho;
};

const CasoSilencio kSilencios[] = {
    {.nome = "ComBytesEmVoo",
     .opcoes = {.bufferRecepcao = 4096, .bytesAntesDeCalar = 4096},
     .tamanho = 72 * 1024},
    {.nome = "ComAJanelaFechada",
     .opcoes = {.bufferRecepcao = 4096, .bytesAntesDeCalar = 4096, .calarComJanelaFechada = true},
     .tamanho = 72 * 1024},
    {.nome = "ComOsBuffersDoSistemaCheios",
     .opcoes = {.bytesAntesDeCalar = 0, .calarComJanelaFechada = true},
     .tamanho = 64 * 1024 * 1024},
};

void PrintTo(const CasoSilencio& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class PortaTCPSilencio : public PortaTCP, public ::testing::WithParamInterface<CasoSilencio> {};

// Set in the environment of a test run once more in a network namespace of its own.
constexpr char kRedePropria[] = "ZZ_REDE_PROPRIA";

// The current test once more, as this user, in a user and network namespace of its own, where
// the user may attach the filter that silences a printer; its output when it failed.
std::optional<QString> FalhaEmRedePropria() {
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess rodada;
    dieWithTest(rodada);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QLatin1String(kRedePropria), QStringLiteral("1"));
    rodada.setProcessEnvironment(ambiente);
    rodada.setProcessChannelMode(QProcess::MergedChannels);
    rodada.start(QStringLiteral("unshare"),
                 {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                  QStringLiteral("--net"), QCoreApplication::applicationFilePath(),
                  QStringLiteral("--gtest_filter=%1.%2")
                      .arg(QLatin1String(teste->test_suite_name()), QLatin1String(teste->name()))});
    if (!rodada.waitForFinished(120000)) {
        rodada.kill();
        rodada.waitForFinished();
    }
    const QString saida = QString::fromLocal8Bit(rodada.readAll());
    if (rodada.exitStatus() == QProcess::NormalExit && rodada.exitCode() == 0)
        return std::nullopt;
    return QStringLiteral("in a network namespace of its own (unshare: %1): %2")
        .arg(rodada.errorString(), saida);
}

TEST_P(PortaTCPSilencio, ImpressoraCaladaFalhaEONaoEnviadoNuncaChega) {
    if (qEnvironmentVariableIsSet(kRedePropria)) {
        ASSERT_TRUE(device_teste::SubirLoopback());
    } else if (!device_teste::PodeCalarConexoes()) {
        const std::optional<QString> falha = FalhaEmRedePropria();
        EXPECT_FALSE(falha) << falha.value_or(QString()).toStdString();
        return;
    }
    const CasoSilencio& caso = GetParam();
    ServidorTCP impressora(ModoServidor::Calar, caso.opcoes);
    porta_.SetTimeOutMilissegundos(300);
    Conectar(impressora);
    const QString mensagem = MensagemDoErro<EKvDeviceException>(
        [&] { porta_.EnviaString(QByteArray(caso.tamanho, 'x')); });
    ASSERT_EQ(impressora.ErroAoCalar(), 0)
        << "the printer could not fall silent: " << std::strerror(impressora.ErroAoCalar());
    EXPECT_TRUE(mensagem.startsWith(
        QStringLiteral("Tempo esgotado aguardando o dispositivo em TCP:127.0.0.1:%1 receber os "
                       "dados (")
            .arg(impressora.Porta())))
        << mensagem.toStdString();
    EXPECT_TRUE(mensagem.endsWith(
        QStringLiteral("; a conexão foi encerrada e o restante não será impresso")))
        << mensagem.toStdString();
    EXPECT_EQ(
        MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(QByteArrayLiteral("x")); }),
        QStringLiteral("Porta %1 não está aberta").arg(porta_.Porta()));
    impressora.Voltar();
    ASSERT_TRUE(impressora.EsperarEncerramentos(1));
    EXPECT_TRUE(impressora.ReiniciadaAoVoltar());
    EXPECT_LT(impressora.Recebido().size(), caso.tamanho);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, PortaTCPSilencio, ::testing::ValuesIn(kSilencios),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(PortaTCP, ConexaoRecusada) {
    const device_teste::PortaSemEscuta semImpressora;
    ASSERT_GT(semImpressora.Porta(), 0);
    porta_.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(semImpressora.Porta()));
    EXPECT_TRUE(
        MensagemDoErro<EKvDeviceException>([&] { porta_.Ativar(); })
            .startsWith(
                QStringLiteral("Erro ao conectar em 127.0.0.1:%1").arg(semImpressora.Porta())));
    EXPECT_FALSE(porta_.Ativo());
}

TEST_F(PortaTCP, HostVazioNaoResolve) {
    porta_.SetPorta(QStringLiteral("TCP::9100"));
    EXPECT_TRUE(MensagemDoErro<EKvDeviceException>([&] {
                    porta_.Ativar();
                }).startsWith(QStringLiteral("Endereço :9100")));
    EXPECT_FALSE(porta_.Ativo());
}

TEST_F(PortaTCP, EnderecoIPv6EntreColchetes) {
    ServidorTCP impressora(ModoServidor::Gravar, {}, {}, AF_INET6);
    if (!impressora.Escutando())
        GTEST_SKIP() << "sem IPv6 na interface de loopback";
    Conectar(impressora, QStringLiteral("[::1]"));
    porta_.EnviaString(QByteArrayLiteral("ipv6"));
    EXPECT_EQ(impressora.EsperarBytes(4), QByteArrayLiteral("ipv6"));
}

TEST_F(PortaTCP, EnvioEmPartesComPausa) {
    ServidorTCP impressora;
    porta_.SetSendBytesCount(10);
    porta_.SetSendBytesInterval(20);
    Conectar(impressora);
    const QByteArray dados(25, 'z');
    porta_.EnviaString(dados);
    EXPECT_EQ(impressora.EsperarBytes(dados.size()), dados);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" BytesToSend:10")), 3);
    EXPECT_EQ(ContarNoTrace(QStringLiteral(" Sleep(20)")), 3);
}

TEST_F(PortaTCP, LimparDescartaORecebido) {
    ServidorTCP impressora(ModoServidor::Responder, QByteArrayLiteral("?"),
                           QByteArrayLiteral("lixo"));
    Conectar(impressora);
    porta_.EnviaString(QByteArrayLiteral("?"));
    EXPECT_TRUE(waitUntil([&] { return porta_.BytesParaLer() >= 4; }));
    EXPECT_EQ(porta_.BytesParaLer(), 4);
    porta_.Limpar();
    EXPECT_EQ(porta_.BytesParaLer(), 0);
}

TEST_F(PortaTCP, ReativarAbreNovaConexao) {
    ServidorTCP impressora;
    Conectar(impressora);
    porta_.EnviaString(QByteArrayLiteral("um"));
    porta_.Desativar();
    EXPECT_EQ(
        MensagemDoErro<EKvDeviceException>([&] { porta_.EnviaString(QByteArrayLiteral("x")); }),
        QStringLiteral("Porta %1 não está aberta").arg(porta_.Porta()));
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("dois"));
    porta_.Desativar();
    ASSERT_TRUE(impressora.EsperarEncerramentos(2));
    EXPECT_EQ(impressora.Recebido(), QByteArrayLiteral("umdois"));
}

} // namespace
