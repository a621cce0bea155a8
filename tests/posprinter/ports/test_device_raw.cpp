// Print-queue ports against a private CUPS daemon started by each test with its own
// configuration folder: two raw queues whose devices are loopback listeners standing in for
// network receipt printers, the second one the default.
#include "posprinter/ports/kvdevice.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QThread>
#include <QTimer>

#include "posprinter/util/kvutil_cups.h"
#include "posprinter/util/kvutil_lib.h"

#include <gtest/gtest.h>

using device_teste::CupsdPrivado;
using device_teste::MensagemDoErro;
using device_teste::PortaSemEscuta;
using device_teste::ServidorTCP;

namespace {

// Starts the daemon and points the process's CUPS client at it.
void LigarCupsd(CupsdPrivado& cupsd) {
    ASSERT_EQ(cupsd.Iniciar(), QString());
    ASSERT_TRUE(device_teste::UsarServidorCups(cupsd.Socket()));
}

void DesligarCupsd(CupsdPrivado& cupsd) {
    device_teste::UsarServidorCups(QString());
    cupsd.Parar();
}

class FilaDeImpressao : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(balcao_.Escutando());
        ASSERT_TRUE(caixa_.Escutando());
        ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd_));
    }
    void TearDown() override { DesligarCupsd(cupsd_); }

    // The titles of the queue's jobs, oldest first.
    static QStringList TitulosDosTrabalhos(const char* fila) {
        return device_teste::TrabalhosDaFila(fila, CUPS_WHICHJOBS_ALL).values();
    }

    ServidorTCP balcao_;
    ServidorTCP caixa_;
    CupsdPrivado cupsd_{{{QStringLiteral("balcao"), balcao_.Porta()},
                         {QStringLiteral("caixa"), caixa_.Porta(), true}}};
    TKvDevice porta_;
};

TEST_F(FilaDeImpressao, BytesDoTrabalhoChegamExatos) {
    porta_.SetPorta(QStringLiteral("RAW:balcao"));
    ASSERT_TRUE(porta_.IsRawPort());
    porta_.Ativar();
    const QByteArray dados = device_teste::TodosOsBytes().repeated(8);
    porta_.EnviaString(dados);
    ASSERT_TRUE(balcao_.EsperarEncerramentos(1));
    EXPECT_EQ(balcao_.Recebido(), dados);
    EXPECT_EQ(caixa_.Recebido(), QByteArray());
}

TEST_F(FilaDeImpressao, CadaEnvioEUmTrabalhoComONomeDoDocumento) {
    porta_.SetPorta(QStringLiteral("raw:BALCAO"));
    porta_.SetNomeDocumento(QStringLiteral("KvPorPrinterDemo"));
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("um\n"));
    ASSERT_TRUE(balcao_.EsperarEncerramentos(1));
    porta_.EnviaString(QByteArray());
    porta_.EnviaString(QByteArrayLiteral("dois\n"));
    ASSERT_TRUE(balcao_.EsperarEncerramentos(2));
    EXPECT_EQ(balcao_.Recebido(), QByteArrayLiteral("um\ndois\n"));
    EXPECT_EQ(TitulosDosTrabalhos("balcao"), (QStringList{QStringLiteral("KvPorPrinterDemo"),
                                                          QStringLiteral("KvPorPrinterDemo")}));
}

TEST_F(FilaDeImpressao, AsteriscoUsaAFilaPadrao) {
    porta_.SetPorta(QStringLiteral("*"));
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("padrao"));
    ASSERT_TRUE(caixa_.EsperarEncerramentos(1));
    EXPECT_EQ(caixa_.Recebido(), QByteArrayLiteral("padrao"));
    EXPECT_EQ(balcao_.Recebido(), QByteArray());
    EXPECT_EQ(TitulosDosTrabalhos("caixa"), QStringList{QStringLiteral("TKvDevice")});
}

TEST_F(FilaDeImpressao, NomeDeFilaInstaladaSemPrefixo) {
    porta_.SetPorta(QStringLiteral("Caixa"));
    EXPECT_TRUE(porta_.IsRawPort());
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("sem prefixo"));
    ASSERT_TRUE(caixa_.EsperarEncerramentos(1));
    EXPECT_EQ(caixa_.Recebido(), QByteArrayLiteral("sem prefixo"));
    porta_.Desativar();
    porta_.SetPorta(QStringLiteral("Cozinha"));
    EXPECT_EQ(porta_.DeviceType(), dtNenhum);
}

TEST_F(FilaDeImpressao, FilaDesconhecida) {
    porta_.SetPorta(QStringLiteral("RAW:x"));
    EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }),
              QStringLiteral("Impressora não encontrada [x]"));
    EXPECT_FALSE(porta_.Ativo());
}

TEST_F(FilaDeImpressao, ListaAsFilas) {
    QStringList portas;
    porta_.AcharPortasRAW(portas);
    EXPECT_EQ(portas, (QStringList{QStringLiteral("RAW:balcao"), QStringLiteral("RAW:caixa")}));
}

TEST_F(FilaDeImpressao, FilaParadaRecusaOEnvio) {
    porta_.SetPorta(QStringLiteral("RAW:balcao"));
    porta_.Ativar();
    ASSERT_TRUE(cupsd_.Comando(QStringLiteral("cupsdisable"), {QStringLiteral("balcao")}));
    EXPECT_EQ(MensagemDoErro([&] { porta_.EnviaString(QByteArrayLiteral("parada")); }),
              QStringLiteral("Impressora balcao está parada"));
}

TEST_F(FilaDeImpressao, FilaQueRecusaTrabalhos) {
    porta_.SetPorta(QStringLiteral("RAW:balcao"));
    porta_.Ativar();
    ASSERT_TRUE(cupsd_.Comando(QStringLiteral("cupsreject"), {QStringLiteral("balcao")}));
    EXPECT_TRUE(
        MensagemDoErro([&] {
            porta_.EnviaString(QByteArrayLiteral("recusado"));
        }).startsWith(QStringLiteral("Erro ao enviar o trabalho para a impressora balcao: ")));
}

TEST_F(FilaDeImpressao, ServicoParadoRecusaOEnvio) {
    porta_.SetPorta(QStringLiteral("RAW:balcao"));
    porta_.Ativar();
    cupsd_.Parar();
    EXPECT_TRUE(MensagemDoErro([&] {
                    porta_.EnviaString(QByteArrayLiteral("sem servico"));
                }).startsWith(QStringLiteral("Serviço de impressão indisponível")));
    porta_.Desativar();
    EXPECT_TRUE(MensagemDoErro([&] {
                    porta_.Ativar();
                }).startsWith(QStringLiteral("Serviço de impressão indisponível")));
}

// Queues whose printer cannot be reached: the socket backend gives up connecting and fails the
// job (the first time about five seconds after the job starts), which CUPS then aborts, holds
// for a later try, or keeps waiting on a queue it stops, as each queue's error policy says.
// The send says the receipt was not printed, naming the queue, and the job is cancelled so it
// never comes out later.
struct CasoSemImpressora {
    const char* nome;
    const char* fila; // its error policy's queue
    int tempoMs;      // the port's wait for a queued job; 0 keeps the port's own
    const char* motivo;
};

class FilaSemImpressora : public ::testing::TestWithParam<CasoSemImpressora> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd_)); }
    void TearDown() override { DesligarCupsd(cupsd_); }

    PortaSemEscuta fechada_;
    CupsdPrivado cupsd_{{{QStringLiteral("abortar"), fechada_.Porta(), false,
                          QStringLiteral("contimeout=1"), QStringLiteral("abort-job")},
                         {QStringLiteral("reter"), fechada_.Porta(), false,
                          QStringLiteral("contimeout=1"), QStringLiteral("retry-job")},
                         {QStringLiteral("parar"), fechada_.Porta(), false,
                          QStringLiteral("contimeout=1"), QStringLiteral("stop-printer")}}};
};

TEST_P(FilaSemImpressora, ReciboNaoImpressoEUmErroEOTrabalhoSaiDaFila) {
    const CasoSemImpressora& k = GetParam();
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("RAW:") + QLatin1String(k.fila));
    if (k.tempoMs > 0)
        porta.SetTimeOutFilaMilissegundos(k.tempoMs);
    porta.Ativar();
    const QString erro = MensagemDoErro([&] { porta.EnviaString(QByteArrayLiteral("cupom\n")); });
    EXPECT_TRUE(erro.startsWith(
        QStringLiteral("Impressora %1 não imprimiu o trabalho ").arg(QLatin1String(k.fila))))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral(": ") + QString::fromUtf8(k.motivo)))
        << erro.toStdString();
    EXPECT_TRUE(device_teste::EsperarFilaSemTrabalhosAtivos(k.fila));
}

INSTANTIATE_TEST_SUITE_P(
    PoliticaDeErro, FilaSemImpressora,
    ::testing::Values(
        // The port's own wait outlasts the backend's first try: the send ends as soon as CUPS
        // aborts the job, never with a success while the job is still queued.
        CasoSemImpressora{"esperaPadrao", "abortar", 0, "trabalho abortado"},
        CasoSemImpressora{"abortar", "abortar", 30000, "trabalho abortado"},
        // CUPS would try again minutes later, and the receipt would come out then.
        CasoSemImpressora{"reter", "reter", 30000, "trabalho retido"},
        // Restarting the queue would print it.
        CasoSemImpressora{"parar", "parar", 30000, "impressora parada"},
        // The time runs out before the backend gives up: the job is given up all the same.
        CasoSemImpressora{"tempoEsgotado", "reter", 1000, "tempo esgotado"}),
    [](const ::testing::TestParamInfo<CasoSemImpressora>& info) {
        return std::string(info.param.nome);
    });

// A printer that takes the connection and never finishes reading: the job stays in print
// until the wait runs out, and is then cancelled, so it is not left to come out later. The
// application is not frozen meanwhile.
TEST(FilaDeImpressaoLenta, TrabalhoQueNaoTerminaNoPrazoECancelado) {
    ServidorTCP lenta(device_teste::ModoServidor::NaoLer);
    ASSERT_TRUE(lenta.Escutando());
    CupsdPrivado cupsd({{QStringLiteral("lenta"), lenta.Porta()}});
    ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd));
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("RAW:lenta"));
    porta.SetTimeOutFilaMilissegundos(1500);
    porta.Ativar();
    // The application keeps running its timers while the send waits.
    int disparos = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&disparos] { ++disparos; });
    relogio.start(10);
    const QString erro = MensagemDoErro([&] { porta.EnviaString(QByteArrayLiteral("cupom\n")); });
    relogio.stop();
    EXPECT_GT(disparos, 1);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Impressora lenta não imprimiu o trabalho ")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral(": tempo esgotado"))) << erro.toStdString();
    EXPECT_TRUE(device_teste::EsperarFilaSemTrabalhosAtivos("lenta"));
    DesligarCupsd(cupsd);
}

// A daemon that keeps no job history ("PreserveJobHistory No", a setting a shop may choose):
// a job's record is gone the moment the job ends, printed or not. The port judges it by what
// CUPS still says (its completion notice): a printed receipt is printed, with the port's
// default wait, and one that failed, or that someone cancelled, is an error.
class FilaSemHistorico : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(balcao_.Escutando());
        ASSERT_TRUE(lenta_.Escutando());
        ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd_));
    }
    void TearDown() override { DesligarCupsd(cupsd_); }

    ServidorTCP balcao_;
    ServidorTCP lenta_{device_teste::ModoServidor::NaoLer};
    PortaSemEscuta fechada_;
    CupsdPrivado cupsd_{{{QStringLiteral("balcao"), balcao_.Porta()},
                         {QStringLiteral("lenta"), lenta_.Porta()},
                         {QStringLiteral("abortar"), fechada_.Porta(), false,
                          QStringLiteral("contimeout=1"), QStringLiteral("abort-job")},
                         {QStringLiteral("parar"), fechada_.Porta(), false,
                          QStringLiteral("contimeout=1"), QStringLiteral("stop-printer")}},
                        {.preservarHistorico = false}};
    TKvDevice porta_;
};

TEST_F(FilaSemHistorico, ReciboImpressoEImpresso) {
    porta_.SetPorta(QStringLiteral("RAW:balcao"));
    porta_.Ativar();
    QByteArray enviados;
    for (const QByteArray& cupom : {QByteArrayLiteral("um\n"), QByteArrayLiteral("dois\n"),
                                    device_teste::TodosOsBytes().repeated(64)}) {
        EXPECT_EQ(MensagemDoErro([&] { porta_.EnviaString(cupom); }), QStringLiteral("<sem erro>"));
        enviados += cupom;
    }
    EXPECT_EQ(balcao_.EsperarBytes(enviados.size()), enviados);
    EXPECT_TRUE(device_teste::TrabalhosDaFila("balcao", CUPS_WHICHJOBS_ALL).isEmpty())
        << "the daemon kept a job's record";
}

TEST_F(FilaSemHistorico, ReciboQueFalhaEErro) {
    const struct {
        const char* fila;
        const char* motivo;
    } casos[] = {{"abortar", "trabalho abortado"}, {"parar", "impressora parada"}};
    for (const auto& k : casos) {
        TKvDevice porta;
        porta.SetPorta(QStringLiteral("RAW:") + QLatin1String(k.fila));
        porta.SetTimeOutFilaMilissegundos(30000);
        porta.Ativar();
        const QString erro =
            MensagemDoErro([&] { porta.EnviaString(QByteArrayLiteral("cupom\n")); });
        EXPECT_TRUE(erro.startsWith(
            QStringLiteral("Impressora %1 não imprimiu o trabalho ").arg(QLatin1String(k.fila))))
            << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral(": ") + QLatin1String(k.motivo)))
            << erro.toStdString();
        EXPECT_TRUE(device_teste::EsperarFilaSemTrabalhosAtivos(k.fila));
    }
}

// Someone cancels the receipt while it waits on a printer that takes nothing: the job and its
// record go at once, and the send says so, while the application kept running.
TEST_F(FilaSemHistorico, ReciboCanceladoEErro) {
    porta_.SetPorta(QStringLiteral("RAW:lenta"));
    porta_.SetTimeOutFilaMilissegundos(60000);
    porta_.Ativar();
    QTimer cancelar;
    cancelar.setSingleShot(true);
    QObject::connect(&cancelar, &QTimer::timeout, [&] {
        cupsd_.Comando(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("lenta")});
    });
    cancelar.start(500);
    const QString erro = MensagemDoErro([&] { porta_.EnviaString(QByteArrayLiteral("cupom\n")); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Impressora lenta não imprimiu o trabalho ")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral(": trabalho cancelado"))) << erro.toStdString();
}

// Without history and with a policy that refuses subscriptions, nothing tells how a job ended
// but the queue: a job gone from a working queue printed, and one left on a stopped queue did
// not.
TEST(FilaSemHistoricoNemAvisos, JulgadoPelaFila) {
    ServidorTCP balcao;
    ASSERT_TRUE(balcao.Escutando());
    PortaSemEscuta fechada;
    CupsdPrivado cupsd({{QStringLiteral("balcao"), balcao.Porta()},
                        {QStringLiteral("parar"), fechada.Porta(), false,
                         QStringLiteral("contimeout=1"), QStringLiteral("stop-printer")}},
                       {.preservarHistorico = false, .recusarAssinaturas = true});
    ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd));
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("RAW:balcao"));
    porta.Ativar();
    EXPECT_EQ(MensagemDoErro([&] { porta.EnviaString(QByteArrayLiteral("cupom\n")); }),
              QStringLiteral("<sem erro>"));
    EXPECT_EQ(balcao.EsperarBytes(6), QByteArrayLiteral("cupom\n"));
    porta.Desativar();
    porta.SetPorta(QStringLiteral("RAW:parar"));
    porta.SetTimeOutFilaMilissegundos(30000);
    porta.Ativar();
    const QString erro = MensagemDoErro([&] { porta.EnviaString(QByteArrayLiteral("cupom\n")); });
    EXPECT_TRUE(erro.contains(QStringLiteral(": impressora parada"))) << erro.toStdString();
    DesligarCupsd(cupsd);
}

// A server without queues.
TEST(FilaDeImpressaoVazia, AsteriscoSemImpressoras) {
    CupsdPrivado cupsd({});
    ASSERT_NO_FATAL_FAILURE(LigarCupsd(cupsd));
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("*"));
    EXPECT_EQ(MensagemDoErro([&] { porta.Ativar(); }),
              QStringLiteral("Erro Nenhuma impressora Padrão foi detectada"));
    DesligarCupsd(cupsd);
}

} // namespace
