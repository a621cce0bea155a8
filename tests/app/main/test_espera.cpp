// A middleware that takes connections and never answers: the start-up's version check, the
// login, the change of user and a save wait with the windows painting and input blocked, show
// the wait window, and the user gives them up with "Cancelar" or Esc.
#include "tests/app/servidor.h"

#include "app/data/u_frmLoading.h"
#include "app/main/u_Programa.h"
#include "tests/platform/data/zzsilentserver.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Gives up, once it shows, the wait window of the call that waits, by clicking "Cancelar" or
// by pressing Esc; meanwhile it asks `alvo` to repaint and counts the paintings, and tries a
// click on `botao`, which must not get through.
class Desistente : public QObject {
public:
    enum class Como { Cancelar, Esc };

    explicit Desistente(Como como) : como_(como) {
        qApp->installEventFilter(this);
        relogio_.start();
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { tique(); });
        timer_.start();
    }
    ~Desistente() override { qApp->removeEventFilter(this); }

    void acompanha(QWidget* alvo) { alvo_ = alvo; }
    void tentaClicar(QAbstractButton* botao) {
        botao_ = botao;
        connect(botao, &QAbstractButton::clicked, this, [this] { ++cliquesPassados; });
    }

    static constexpr int kVezes = 3;
    int pinturas = 0;        // of `alvo` while the call waited
    int cliquesTentados = 0; // on `botao` while the call waited
    int cliquesPassados = 0; // of `botao`, the one that started the call included
    qint64 janelaApos = -1;  // ms until the wait window showed
    bool cursorDeEspera = false;
    int desistencias = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && alvo_ && objeto == alvo_ && RemoteCallWaiting())
            ++pinturas;
        return false;
    }

private:
    void tique() {
        if (alvo_)
            alvo_->update();
        if (!DM || !RemoteCallWaiting())
            return;
        if (botao_ && botao_->isVisible()) {
            QTest::mouseClick(botao_, Qt::LeftButton);
            ++cliquesTentados;
        }
        TfrmLoading* janela = DM->EsperaServidor.Janela();
        if (!janela || !janela->isVisible() || !janela->butCancelar()->isEnabled())
            return;
        if (janelaApos < 0) {
            janelaApos = relogio_.elapsed();
            cursorDeEspera = janela->cursor().shape() == Qt::WaitCursor;
            return; // shown first, given up at a later tick
        }
        // Given up once the window followed has painted and the clicks were tried a few
        // times while the call waited, however slowly the ticks come.
        if ((alvo_ && pinturas <= kVezes) || (botao_ && cliquesTentados <= kVezes))
            return;
        ++desistencias;
        if (como_ == Como::Cancelar)
            QTest::mouseClick(janela->butCancelar(), Qt::LeftButton);
        else
            QTest::keyClick(janela, Qt::Key_Escape);
    }

    Como como_;
    QTimer timer_;
    QElapsedTimer relogio_;
    QPointer<QWidget> alvo_;
    QPointer<QAbstractButton> botao_;
};

class Espera : public AppServidorTest {
protected:
    // The data module's calls go to the server that never answers.
    void silencia() { silencioso.point(DM->DwConexao); }

    QString usuario() const {
        return DM->UsuarioLogado() ? DM->qryLogin.fieldByName("NOME").asString()
                                   : QStringLiteral("<nobody>");
    }

    static void esperaDesistencia(const Desistente& d) {
        EXPECT_GE(d.janelaApos, kRemoteWaitDelayMs * 9 / 10);
        EXPECT_TRUE(d.cursorDeEspera);
        EXPECT_EQ(d.desistencias, 1);
        EXPECT_FALSE(RemoteCallWaiting());
        EXPECT_EQ(DM->EsperaServidor.Janela(), nullptr);
    }

    SilentServer silencioso;
};

TEST_F(Espera, TheVersionCheckGivenUpLetsTheStartGoOnWithTheSplashPainting) {
    DefinirPortaDoServidor(silencioso.port());
    Desistente desistente(Desistente::Como::Cancelar);
    // The splash comes up inside IniciaPrograma: follow it once it is there.
    QTimer procura;
    QObject::connect(&procura, &QTimer::timeout, [&] {
        if (frmSplash)
            desistente.acompanha(frmSplash);
    });
    procura.start(5);
    TfrmPrincipal* principal = IniciaPrograma();
    procura.stop();
    ASSERT_NE(principal, nullptr);
    esperaDesistencia(desistente);
    EXPECT_GT(desistente.pinturas, Desistente::kVezes) << "the splash stood still";
    // Given up, not timed out: no error, the user asked for it.
    EXPECT_TRUE(script.records().isEmpty());
    EXPECT_TRUE(principal->isVisible());
}

TEST_F(Espera, ALoginGivenUpReturnsToTheDialogWithNothingCounted) {
    IniciaPrograma();
    const qsizetype antes = script.records().size(); // the version check finding no server
    silencia();
    respondeLogin([this](TfrmLogin& login) {
        {
            Desistente desistente(Desistente::Como::Esc);
            desistente.acompanha(&login);
            desistente.tentaClicar(login.butLogin);
            entra(login, "ANA", "1234");
            esperaDesistencia(desistente);
            EXPECT_GT(desistente.cliquesTentados, Desistente::kVezes);
            EXPECT_EQ(desistente.cliquesPassados, 1) << "a click reached the waiting dialog";
            EXPECT_GT(desistente.pinturas, Desistente::kVezes) << "the login dialog stood still";
            EXPECT_TRUE(login.isVisible());
            EXPECT_EQ(login.tentativas, 0);
            EXPECT_EQ(usuario(), "<nobody>");
        }
        // Back at the dialog, the next attempt goes through.
        apontaServidor();
        entra(login, "ANA", "1234");
    });
    frmPrincipal->FormShow();
    EXPECT_EQ(usuario(), "ANA");
    // The login dialog itself, and nothing else: no error window, the program goes on.
    EXPECT_EQ(script.records().size(), antes + 1);
    EXPECT_TRUE(script.records(Kind::EndProcess).isEmpty());
}

TEST_F(Espera, AChangeOfUserGivenUpKeepsTheCurrentUser) {
    IniciaPrograma();
    apontaServidor();
    entraComo("ANA");
    frmPrincipal->EscrevePainel(TfrmPrincipal::pnOperador, "Usuario : ANA");
    const qsizetype antes = script.records().size();
    silencia();
    respondeLogin([this](TfrmLogin& login) {
        Desistente desistente(Desistente::Como::Cancelar);
        entra(login, "JOAO", "1234");
        esperaDesistencia(desistente);
        login.butSair()->click();
    });
    frmPrincipal->dxBarLargeButton37Click();
    EXPECT_EQ(usuario(), "ANA");
    EXPECT_EQ(DM->qryLogin.paramByName("NOME").asString(), "ANA");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnOperador), "Usuario : ANA");
    EXPECT_EQ(script.records().size(), antes + 1); // the login dialog only
}

TEST_F(Espera, ASaveGivenUpKeepsItsChangesPendingWithoutAnErrorWindow) {
    criaDataModule();
    ASSERT_TRUE(DM->BuscaUsuario(2, true));
    DM->qryUsuarios.fieldByName("NOME").setAsString("DESISTIDA");
    silencia();
    {
        Desistente desistente(Desistente::Como::Esc);
        EXPECT_THROW(DM->qryUsuarios.post(), EAbort);
        esperaDesistencia(desistente);
    }
    EXPECT_TRUE(script.records().isEmpty()) << "no error window, no alert";
    EXPECT_TRUE(alertas().isEmpty());
    EXPECT_TRUE(!frmStatusDFe || !frmStatusDFe->isVisible());
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 1);

    // The next save sends them.
    apontaServidor();
    ASSERT_EQ(DM->DwConexao.applyUpdates(DM->qryUsuarios), QString());
    auto nome = abre("select nome from kv_usuarios where idusuario = 2");
    EXPECT_EQ(nome->field(0).asString(), "DESISTIDA");
}

TEST_F(Espera, AUserLoadGivenUpKeepsTheUserShown) {
    criaDataModule();
    ASSERT_TRUE(DM->BuscaUsuario(2, false));
    const QString nome = DM->qryUsuarios.fieldByName("NOME").asString();
    silencia();
    {
        Desistente desistente(Desistente::Como::Esc);
        EXPECT_THROW(DM->BuscaUsuario(3, false), EAbort);
        esperaDesistencia(desistente);
    }
    EXPECT_TRUE(script.records().isEmpty()) << "no error window";
    ASSERT_TRUE(DM->qryUsuarios.active());
    EXPECT_EQ(DM->qryUsuarios.fieldByName("NOME").asString(), nome);
    EXPECT_EQ(DM->qryUsuarios.params()[0].asInteger(), 2);
}

} // namespace
