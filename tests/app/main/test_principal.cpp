// The main window against the real server: the connection status in the status bar, the
// ribbon's rights rule and the screens it opens once.
#include "tests/app/servidor.h"

#include "app/main/u_Programa.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// Each test starts the program and then points it at the test server with apontaServidor.
class Principal : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
    }
};

TEST_F(Principal, StatusPanelFollowsTheConnection) {
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "últ. alteração :");
    entraComo("ADMIN", "admin");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "Status : Conectado");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnServidor), "Server : 127.0.0.1");
    // With the server killed, the next login attempt throws ERemote and the panel turns to
    // "Desconectado"; the server is restarted so later tests find it.
    servidor->kill();
    EXPECT_THROW(abreLogin("ADMIN", "admin"), ERemote);
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "Status : Desconectado");
    servidor->restart();
}

// CasoDireito holds the value set on every right flag of a new user and whether that value must
// grant the rights.
struct CasoDireito {
    const char* nome;
    QVariant valor; // of every flag
    bool concedido;
};

TEST_F(Principal, OnlySGrantsARight) {
    const CasoDireito casos[] = {
        {"S", "S", true},  {"N", "N", false},    {"s", "s", false},           {"n", "n", false},
        {"X", "X", false}, {"empty", "", false}, {"null", QVariant(), false},
    };
    // Ids count up from 101, so each case logs in as a new user (TESTE101, TESTE102, …) with its
    // own flags.
    int id = 100;
    for (const CasoDireito& caso : casos) {
        const QString nome = QStringLiteral("TESTE%1").arg(++id);
        criaUsuario(id, nome, {}, caso.valor);
        entraComo(nome);
        ASSERT_TRUE(DM->UsuarioLogado()) << caso.nome;
        for (const QString& flag : FlagsDeDireito())
            EXPECT_EQ(DM->DireitoConcedido(flag), caso.concedido) << caso.nome;
    }
    // A misspelt flag is never taken for a right.
    EXPECT_THROW(DM->DireitoConcedido("PED_FATURA"), EDatabase);
    // Nobody logged in, before any attempt or after a failed one: no right.
    DM->qryLogin.close();
    abreLogin("ADMIN", "errada");
    // The first pass has qryLogin still open from the failed attempt; the close at the end of that
    // pass makes the second pass run with it closed. Both must give no user and no right.
    for (bool aberto : {true, false}) {
        EXPECT_EQ(DM->qryLogin.active(), aberto);
        EXPECT_FALSE(DM->UsuarioLogado());
        for (const QString& flag : FlagsDeDireito())
            EXPECT_FALSE(DM->DireitoConcedido(flag)) << flag.toStdString();
        DM->qryLogin.close();
    }
}

TEST_F(Principal, RibbonEntriesNeedTheirFlagToBeExactlyS) {
    const std::pair<const char*, QVariant> valores[] = {
        {"S", "S"}, {"N", "N"}, {"s", "s"}, {"empty", ""}, {"null", QVariant()}};
    struct Entrada {
        QToolButton* botao;
        const char* direito;
    };
    const Entrada entradas[] = {
        {frmPrincipal->dxBarLargeButton11, "PEDIDOS"},
        {frmPrincipal->dxBarLargeButton48, "CRM"},
        {frmPrincipal->dxBarLargeButton49, "CRM"},
        {frmPrincipal->dxBarLargeButton36, "USUARIOS"},
    };
    // A refused entry shows an alert, not a dialog, so the script's record count must not grow
    // over all the clicks.
    const qsizetype registrosAntes = script.records().size();
    int id = 200;
    for (const auto& [nome, valor] : valores) {
        const QString usuario = QStringLiteral("RIBBON%1").arg(++id);
        criaUsuario(id, usuario, {}, valor);
        entraComo(usuario);
        for (const Entrada& entrada : entradas) {
            const QStringList antes = alertas();
            entrada.botao->click();
            const QStringList depois = alertas();
            // Only the exact "S" opens the entry without an alert; every other value, case changes
            // included, must add exactly one alert.
            if (QLatin1String(nome) == QLatin1String("S")) {
                EXPECT_EQ(depois, antes) << entrada.direito << " " << nome;
            } else {
                ASSERT_EQ(depois.size(), antes.size() + 1) << entrada.direito << " " << nome;
                if (depois.last() != "waiting") {
                    EXPECT_EQ(depois.last(), "Atenção! / Acesso negado!");
                }
            }
        }
    }
    EXPECT_EQ(script.records().size(), registrosAntes); // alerts never block
}

TEST_F(Principal, CrmUserOpensCrmEntriesAndIsRefusedOrders) {
    entraComo("ANA");
    EXPECT_TRUE(frmPrincipal->VerificaDireito("CRM"));
    frmPrincipal->dxBarLargeButton48->click();
    frmPrincipal->dxBarLargeButton49->click();
    EXPECT_TRUE(alertas().isEmpty());
    EXPECT_TRUE(frmPrincipal->dxBarLargeButton11->isVisibleTo(frmPrincipal)); // shipped visible
    frmPrincipal->dxBarLargeButton11->click();
    EXPECT_EQ(alertas(), QStringList{"Atenção! / Acesso negado!"});
}

TEST_F(Principal, NobodyLoggedInIsRefusedEverything) {
    DM->qryLogin.close();
    for (const char* direito : {"PEDIDOS", "CRM", "USUARIOS", "PED_FINANCEIRO"})
        EXPECT_FALSE(frmPrincipal->VerificaDireito(direito)) << direito;
    // The change of user needs no right.
    const int antes = alertas().size();
    respondeLogin([](TfrmLogin& login) { entra(login, "ADMIN", "admin"); });
    frmPrincipal->dxBarLargeButton37->click();
    EXPECT_EQ(alertas().size(), antes);
    EXPECT_TRUE(frmPrincipal->VerificaDireito("USUARIOS"));
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnOperador), "Usuario : ADMIN");
}

// criadas counts constructions, so the test can tell whether AbreTela built a new screen or reused
// the old one.
class TelaTeste : public QWidget {
public:
    explicit TelaTeste(QWidget* dono) : QWidget(dono) { ++criadas; }
    static int criadas;
};
int TelaTeste::criadas = 0;
// AbreTela fills this global, and it goes back to null when the screen is destroyed.
TelaTeste* frmTelaTeste = nullptr;

TEST_F(Principal, ScreensAreCreatedOnceAndAgainAfterClosing) {
    TelaTeste::criadas = 0;
    TelaTeste* primeira = frmPrincipal->AbreTela(frmTelaTeste);
    EXPECT_EQ(frmTelaTeste, primeira);
    EXPECT_TRUE(primeira->isVisible());
    // A second call returns the same widget, with no new construction and still one subwindow.
    EXPECT_EQ(frmPrincipal->AbreTela(frmTelaTeste), primeira);
    EXPECT_EQ(TelaTeste::criadas, 1);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
    EXPECT_EQ(frmPrincipal->Image3->activeSubWindow()->widget(), primeira);

    // Closing only schedules deletion; sending the DeferredDelete events runs it now, so the
    // pointer is null before AbreTela is called again.
    frmPrincipal->Image3->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTelaTeste, nullptr);
    frmPrincipal->AbreTela(frmTelaTeste);
    EXPECT_EQ(TelaTeste::criadas, 2);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
}

TEST_F(Principal, FailedUserLoadIsShownAndClosesTheScreenThatAsked) {
    frmPrincipal->AbreTela(frmTelaTeste);
    ASSERT_NE(frmTelaTeste, nullptr);
    EXPECT_TRUE(DM->BuscaUsuario(3, false));
    EXPECT_EQ(DM->qryUsuarios.fieldByName("NOME").asString(), "JOAO");
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);

    // Pointing the connection at port 1 makes the load fail, as the expected message shows; with
    // true, BuscaUsuario shows the error and closes the asking screen.
    DM->DwConexao.setPort(1);
    anotaErro();
    EXPECT_FALSE(DM->BuscaUsuario(3, true));
    ASSERT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(textos[0].startsWith("Erro : O servidor 127.0.0.1:1 não aceitou a conexão."))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains("Socket")) << textos[0].toStdString();
    EXPECT_FALSE(DM->qryUsuarios.active());
    // The screen is deleted later, so pending deletions are run before checking the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTelaTeste, nullptr);
    EXPECT_TRUE(frmPrincipal->isVisible()); // only the screen
}

} // namespace
