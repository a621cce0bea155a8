// The orders screen while its server calls wait: postal tracking against a tracking service
// that hangs (the screen keeps painting, "Cancelar" ends the run, a change of status or the
// screen's close mid-run gives it up and touches no other order), and a change of status given
// up, which brings back the status and the order the screen showed.
#include "correiosteste.h"

#include "app/data/u_frmLoading.h"
#include "app/data/u_frmStatusDFe.h"
#include "tests/platform/data/zzsilentserver.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <thread>

namespace {

// Watches the interface thread while a call waits: its timer's ticks, the paintings of `alvo`
// (asked for at each tick) and clicks tried on `botao`, which must not get through; once
// `desisteQuando` holds and the wait window offers "Cancelar", clicks it.
class Vigia : public QObject {
public:
    Vigia(QWidget* alvo, QAbstractButton* botao) : alvo_(alvo), botao_(botao) {
        qApp->installEventFilter(this);
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { tique(); });
        timer_.start();
    }
    ~Vigia() override { qApp->removeEventFilter(this); }

    std::function<bool()> desisteQuando;
    int tiques = 0;     // while a call waited
    int pinturas = 0;   // of `alvo` while a call waited
    int tentativas = 0; // clicks tried on `botao` while a call waited
    int desistencias = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && alvo_ && objeto == alvo_ && RemoteCallWaiting())
            ++pinturas;
        return false;
    }

private:
    void tique() {
        if (!DM || !RemoteCallWaiting())
            return;
        ++tiques;
        if (alvo_)
            alvo_->update();
        if (botao_ && botao_->isVisible()) {
            QTest::mouseClick(botao_, Qt::LeftButton);
            ++tentativas;
        }
        TfrmLoading* janela = DM->EsperaServidor.Janela();
        if (desisteQuando && janela && janela->isVisible() && janela->butCancelar()->isEnabled() &&
            desisteQuando()) {
            ++desistencias;
            QTest::mouseClick(janela->butCancelar(), Qt::LeftButton);
        }
    }

    QTimer timer_;
    QPointer<QWidget> alvo_;
    QPointer<QAbstractButton> botao_;
};

// Once the service has seen `quantos` requests, puts `acao` in the interface thread's queue
// and lets the held answers go: what happens in the middle of a run, wherever the run is then.
class AoPedido {
public:
    AoPedido(ServidorCorreios& servidor, int quantos, std::function<void()> acao)
        : linha_([&servidor, quantos, acao = std::move(acao)] {
              servidor.esperaPedidos(quantos);
              QMetaObject::invokeMethod(qApp, acao, Qt::QueuedConnection);
              servidor.solta();
          }) {}
    ~AoPedido() { linha_.join(); }

private:
    std::thread linha_;
};

class CorreiosEspera : public Correios {
protected:
    void TearDown() override {
        correios->solta(); // no answer held past the test
        Correios::TearDown();
    }

    // Shipped orders with codes, the second of which the service holds; the screen on them.
    QList<std::pair<QString, int>> preparaCorrida() {
        const QStringList codigos = {"AF100000001BR", "AF100000002BR", "AF100000003BR"};
        for (const QString& codigo : codigos)
            correios->responde(kCaminho + codigo, 200,
                               resposta("Objeto em trânsito", "2024-03-05T14:07:09"));
        correios->segura(kCaminho + codigos[1]);
        const auto pedidos = preparaEnviados(codigos);
        abreTela();
        escolhe(4);
        registrosAntes = script.records().size();
        return pedidos;
    }

    QStringList caminhosPedidos() const {
        QStringList caminhos;
        for (const QJsonObject& p : correios->pedidos())
            caminhos << p["path"].toString();
        return caminhos;
    }

    // Nothing went wrong in the open: no error window, no alert, no window left up.
    void nadaAvisado() {
        EXPECT_EQ(script.records().size(), registrosAntes) << "a message or an error window";
        EXPECT_TRUE(alertas().isEmpty());
        EXPECT_FALSE(RemoteCallWaiting());
        EXPECT_EQ(DM->EsperaServidor.Janela(), nullptr);
        EXPECT_TRUE(!frmStatusDFe || !frmStatusDFe->isVisible());
    }

    qsizetype registrosAntes = 0; // the version check finding no server among them
    static const QString kNovo;
};

const QString CorreiosEspera::kNovo = QStringLiteral("Objeto em trânsito - 05/03/2024 14:07:09");

TEST_F(CorreiosEspera, AHungServiceLeavesTheScreenPaintingAndCancelarEndsTheRun) {
    const auto pedidos = preparaCorrida();
    {
        Vigia vigia(frmORC->cxGrid2->view()->viewport(), frmORC->butRastreioCorreios);
        // Given up once the held request is in.
        vigia.desisteQuando = [] { return correios->pedidos().size() >= 2; };
        frmORC->butRastreioCorreios->click();
        EXPECT_EQ(vigia.desistencias, 1);
        EXPECT_GT(vigia.tiques, 3) << "the interface thread stood still";
        EXPECT_GT(vigia.pinturas, 3) << "the list stood still";
        EXPECT_GT(vigia.tentativas, 3);
    }
    // The clicks tried meanwhile started no other run: one request a code, the third never
    // asked.
    EXPECT_EQ(caminhosPedidos(),
              QStringList({kCaminho + "AF100000001BR", kCaminho + "AF100000002BR"}));
    EXPECT_EQ(statusNoServidor(pedidos[0]), kNovo);
    EXPECT_EQ(statusNoServidor(pedidos[1]), "anterior 1");
    EXPECT_EQ(statusNoServidor(pedidos[2]), "anterior 2");
    nadaAvisado();
    EXPECT_EQ(frmORC->ItemIndex(), 4);
    EXPECT_TRUE(DM->qryCADORC.active());
}

TEST_F(CorreiosEspera, AChangeOfStatusMidRunGivesItUpAndTouchesNoOrderOfTheNewStatus) {
    const auto pedidos = preparaCorrida();
    // Invoiced orders with codes the service would answer.
    QList<std::pair<QString, int>> faturados;
    for (int i = 0; i < 2; ++i) {
        const QString codigo = QStringLiteral("AG20000000%1BR").arg(i);
        correios->responde(kCaminho + codigo, 200, resposta("Outro", "2024-03-06T10:00:00"));
        faturados.append({QStringLiteral("01"), novoPedido(3)});
        alteraPedido(faturados[i].first, faturados[i].second,
                     {{"KV_RASTREIO", codigo},
                      {"KV_CORREIOS_STATUS", QStringLiteral("faturado %1").arg(i)}});
    }
    {
        AoPedido aoSegundo(*correios, 2, [] { frmORC->rgpStatusItem3->click(); });
        frmORC->butRastreioCorreios->click();
    }
    // No request but the run's own orders', and the third never asked.
    for (const QString& caminho : caminhosPedidos())
        EXPECT_TRUE(caminho == kCaminho + "AF100000001BR" || caminho == kCaminho + "AF100000002BR")
            << caminho.toStdString();
    EXPECT_EQ(statusNoServidor(pedidos[0]), kNovo);
    EXPECT_EQ(statusNoServidor(pedidos[2]), "anterior 2");
    for (int i = 0; i < faturados.size(); ++i)
        EXPECT_EQ(statusNoServidor(faturados[i]), QStringLiteral("faturado %1").arg(i));
    nadaAvisado();
    // The change of status took place.
    EXPECT_EQ(frmORC->ItemIndex(), 3);
    EXPECT_GE(linhaDo(faturados[0].first, faturados[0].second), 0);
    EXPECT_FALSE(frmORC->butRastreioCorreios->isVisible());
}

TEST_F(CorreiosEspera, ClosingTheScreenMidRunGivesItUpWithoutAnError) {
    const auto pedidos = preparaCorrida();
    {
        AoPedido aoSegundo(*correios, 2, [] { frmORC->butSair->click(); });
        frmORC->butRastreioCorreios->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmORC, nullptr);
    EXPECT_FALSE(DM->qryCADORC.active());
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
    EXPECT_FALSE(caminhosPedidos().contains(kCaminho + "AF100000003BR"));
    EXPECT_EQ(statusNoServidor(pedidos[0]), kNovo);
    EXPECT_EQ(statusNoServidor(pedidos[2]), "anterior 2");
    nadaAvisado();
}

class EsperaPedidos : public OrcTest {
protected:
    SilentServer silencioso;
};

TEST_F(EsperaPedidos, AStatusChangeGivenUpBringsBackTheStatusAndTheOrderShown) {
    entraComo("ADMIN", "admin");
    abreTela();
    const int status = frmORC->ItemIndex();
    const int pedidos = frmORC->cxGrid2->rowCount();
    ASSERT_GT(pedidos, 3);
    frmORC->cxGrid2->setCurrentRow(2);
    const QString atual = frmORC->cxGrid2->value(2, "ID").toString();
    const qsizetype antes = script.records().size();
    silencioso.point(DM->DwConexao);
    {
        Vigia vigia(nullptr, nullptr);
        // The server is back for whatever follows the give-up.
        vigia.desisteQuando = [this] {
            apontaServidor();
            return true;
        };
        frmORC->rgpStatusItem6->click(); // "Todos"
        EXPECT_EQ(vigia.desistencias, 1);
    }
    EXPECT_FALSE(RemoteCallWaiting());
    EXPECT_EQ(script.records().size(), antes) << "no error window";
    EXPECT_EQ(frmORC->ItemIndex(), status);
    ASSERT_TRUE(DM->qryCADORC.active());
    EXPECT_EQ(frmORC->cxGrid2->rowCount(), pedidos);
    EXPECT_EQ(frmORC->cxGrid2->currentRow(), 2);
    EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asString(), atual);

    // The same choice loads every order.
    frmORC->rgpStatusItem6->click();
    EXPECT_EQ(frmORC->ItemIndex(), 6);
    EXPECT_GT(frmORC->cxGrid2->rowCount(), pedidos);
}

} // namespace
