// Hook ports: the four events do the port's work, as the receipt printer wires them to a
// vendor library. The events here play a library that answers in pieces, late or not at all.
#include "posprinter/ports/kvdevice.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using device_teste::MensagemDoErro;

namespace {

// A library that gives its answers one call at a time, and nothing once they are used up.
class Biblioteca {
public:
    explicit Biblioteca(QList<QByteArray> respostas) : respostas_(std::move(respostas)) {}

    void Ligar(TKvDevice& porta) {
        relogio_.start();
        porta.SetHookLeString([this](int NumBytes, int, QByteArray& Retorno) {
            pedidos.append(NumBytes);
            momentos.append(relogio_.nsecsElapsed());
            if (!respostas_.isEmpty())
                Retorno = respostas_.takeFirst();
        });
    }

    QList<int> pedidos;
    QList<qint64> momentos; // of each call, in ns

private:
    QList<QByteArray> respostas_;
    QElapsedTimer relogio_;
};

class PortaGancho : public ::testing::Test {
protected:
    void SetUp() override { porta_.SetPorta(QStringLiteral("DLL:EPSON")); }

    TKvDevice porta_;
};

TEST_F(PortaGancho, EventosAbremFechamEEnviam) {
    QStringList chamadas;
    porta_.SetBaud(19200);
    porta_.SetHookAtivar([&](const QString& APort, const QString& Params) {
        chamadas.append(QStringLiteral("ativar %1 [%2]").arg(APort, Params));
    });
    porta_.SetHookDesativar(
        [&](const QString& APort) { chamadas.append(QStringLiteral("desativar ") + APort); });
    porta_.SetHookEnviaString(
        [&](const QByteArray& cmd) { chamadas.append(QString::fromLatin1(cmd.toHex())); });
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("\x1b@"));
    porta_.EnviaByte(0x0a);
    porta_.Desativar();
    EXPECT_EQ(
        chamadas,
        (QStringList{
            QStringLiteral("ativar DLL:EPSON [BAUD=19200 DATA=8 PARITY=N STOP=1 HANDSHAKE= "
                           "MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0]"),
            QStringLiteral("1b40"), QStringLiteral("0a"), QStringLiteral("desativar DLL:EPSON")}));
}

TEST_F(PortaGancho, SemEventosNadaAcontece) {
    porta_.Ativar();
    porta_.EnviaString(QByteArrayLiteral("x"));
    EXPECT_EQ(porta_.LeString(50, 4), QByteArray());
    porta_.Limpar();
    porta_.Desativar();
}

TEST_F(PortaGancho, ErroDoEventoChegaAoChamador) {
    porta_.SetHookAtivar([](const QString&, const QString&) {
        throw Exception(QStringLiteral("Erro da biblioteca"));
    });
    EXPECT_EQ(MensagemDoErro([&] { porta_.Ativar(); }), QStringLiteral("Erro da biblioteca"));
    EXPECT_FALSE(porta_.Ativo());
}

TEST_F(PortaGancho, LeituraPorQuantidadeGuardaOExcesso) {
    Biblioteca biblioteca({QByteArrayLiteral("ab"), QByteArray(), QByteArrayLiteral("cdef")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(2000, 4), QByteArrayLiteral("abcd"));
    EXPECT_EQ(biblioteca.pedidos, (QList<int>{4, 4, 4}));
    EXPECT_EQ(porta_.LeString(2000, 2), QByteArrayLiteral("ef"));
    EXPECT_EQ(biblioteca.pedidos.size(), 3);
}

TEST_F(PortaGancho, TerminadorDivididoEntreDuasRespostas) {
    Biblioteca biblioteca({QByteArrayLiteral("OK\r"), QByteArrayLiteral("\nresto")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(2000, 0, QByteArrayLiteral("\r\n")), QByteArrayLiteral("OK"));
    EXPECT_EQ(porta_.LeString(2000), QByteArrayLiteral("resto"));
}

TEST_F(PortaGancho, TerminadorNoFimDaRespostaEncerraALeitura) {
    Biblioteca biblioteca(
        {QByteArrayLiteral("12"), QByteArrayLiteral("34\r"), QByteArrayLiteral("nunca lido")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(2000, 0, QByteArrayLiteral("\r")), QByteArrayLiteral("1234"));
    EXPECT_EQ(biblioteca.pedidos.size(), 2);
}

TEST_F(PortaGancho, SemQuantidadeNemTerminadorAPrimeiraRespostaBasta) {
    Biblioteca biblioteca({QByteArray(), QByteArrayLiteral("xyz"), QByteArrayLiteral("depois")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(2000), QByteArrayLiteral("xyz"));
}

TEST_F(PortaGancho, EsperaSemRespostaPausaEntreAsPerguntas) {
    // Three empty answers before the bytes come.
    Biblioteca biblioteca({QByteArray(), QByteArray(), QByteArray(), QByteArrayLiteral("ok")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(60000, 2), QByteArrayLiteral("ok"));
    ASSERT_EQ(biblioteca.pedidos.size(), 4);
    // Without a pause after an empty answer the hook would be asked again at once (hundreds of
    // thousands of times in 300 ms); with it, about 10 ms later.
    for (qsizetype i = 1; i < biblioteca.momentos.size(); ++i)
        EXPECT_GE(biblioteca.momentos[i] - biblioteca.momentos[i - 1], 5'000'000) << i;
}

TEST_F(PortaGancho, LeituraQueEsgotaOTempoDevolveOQueVeio) {
    Biblioteca biblioteca({QByteArrayLiteral("ab")});
    biblioteca.Ligar(porta_);
    porta_.Ativar();
    EXPECT_EQ(porta_.LeString(100, 4), QByteArrayLiteral("ab"));
    EXPECT_EQ(porta_.LeString(50, 4), QByteArray());
}

} // namespace
