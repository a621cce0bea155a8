// The main window against the real server: the connection status in the status bar, the
// ribbon's rights rule and the screens it opens once.
#include "servidor.h"

#include "app/u_Programa.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// Fixture for the main window: each test starts with the program set up and pointed at the test
// server, and no user is logged in until a test calls entraComo.
class Principal : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
    }

    // Logs in as whoever the query returns (what the login dialog leaves in qryLogin).
    void entraComo(const QString& sql) {
        // The query is closed before its SQL changes, and the reopen runs the new query; the first
        // test shows that this open is also what updates or fails the connection status.
        DM->qryLogin.close();
        DM->qryLogin.setSql(sql);
        DM->qryLogin.open();
    }

    // Each shown alert becomes "caption / text", and each queued alert adds one "waiting". Tests
    // compare these lists from before and after a click, so an alert counts whether it is shown
    // yet or not.
    QStringList alertas() const {
        QStringList textos;
        for (AlertWindow* janela : DM->Alerts.windows())
            textos.append(janela->caption() + " / " + janela->text());
        for (int i = 0; i < DM->Alerts.waiting(); ++i)
            textos.append("waiting");
        return textos;
    }
};

TEST_F(Principal, StatusPanelFollowsTheConnection) {
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "últ. alteração :");
    entraComo("select * from KV_USUARIOS where IDUSUARIO = 1");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "Status : Conectado");
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnServidor), "Server : 127.0.0.1");
    // With the server stopped, the login query throws ERemote and the panel switches to
    // disconnected. The server is restarted at the end so it is running again after the test.
    servidor->kill();
    EXPECT_THROW(entraComo("select * from KV_USUARIOS"), ERemote);
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "Status : Desconectado");
    servidor->restart();
}

struct CasoDireito {
    const char* valor; // SQL literal of the flag
    bool aceito;
};

// Only the exact one-letter value 'S' grants the right. Lower case, a leading blank, a doubled
// letter, an empty string and null are all refused.
TEST_F(Principal, RibbonEntriesNeedTheirFlagToBeExactlyS) {
    const CasoDireito casos[] = {
        {"'S'", true},   {"'N'", false},  {"''", false},   {"'s'", false},
        {"' S'", false}, {"null", false}, {"'SS'", false},
    };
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
    for (const Entrada& entrada : entradas) {
        for (const CasoDireito& caso : casos) {
            // Builds a one-row user whose only column is named after the right. For example, "'N'"
            // with "PEDIDOS" gives select cast('N' as varchar(2)) as PEDIDOS from rdb$database.
            // The varchar(2) length lets 'SS' and ' S' keep both of their characters.
            entraComo(QStringLiteral("select cast(%1 as varchar(2)) as %2 from rdb$database")
                          .arg(caso.valor, entrada.direito));
            const QStringList antes = alertas();
            entrada.botao->click();
            const QStringList depois = alertas();
            if (caso.aceito) {
                EXPECT_EQ(depois, antes) << entrada.direito << " " << caso.valor;
            } else {
                // A refusal adds exactly one entry. A queued alert has no text yet, so only the
                // count can be checked for it.
                ASSERT_EQ(depois.size(), antes.size() + 1) << entrada.direito << " " << caso.valor;
                if (depois.last() != "waiting") {
                    EXPECT_EQ(depois.last(), "Atenção! / Acesso negado!");
                }
            }
        }
    }
    EXPECT_TRUE(script.records().isEmpty()); // alerts never block
}

TEST_F(Principal, CrmUserOpensCrmEntriesAndIsRefusedOrders) {
    entraComo("select * from KV_USUARIOS where NOME = 'ANA'");
    EXPECT_TRUE(frmPrincipal->VerificaDireito("CRM"));
    frmPrincipal->dxBarLargeButton48->click();
    frmPrincipal->dxBarLargeButton49->click();
    EXPECT_TRUE(alertas().isEmpty());
    EXPECT_TRUE(frmPrincipal->dxBarLargeButton11->isVisibleTo(frmPrincipal)); // shipped visible
    frmPrincipal->dxBarLargeButton11->click();
    EXPECT_EQ(alertas(), QStringList{"Atenção! / Acesso negado!"});
}

// With the login query closed there is no user row, so every right is refused.
TEST_F(Principal, NobodyLoggedInIsRefusedEverything) {
    DM->qryLogin.close();
    for (const char* direito : {"PEDIDOS", "CRM", "USUARIOS", "PED_FINANCEIRO"})
        EXPECT_FALSE(frmPrincipal->VerificaDireito(direito)) << direito;
    // The change of user needs no right.
    const int antes = alertas().size();
    frmPrincipal->dxBarLargeButton37->click();
    EXPECT_EQ(alertas().size(), antes);
}

// Counts its constructions, so the test can tell whether AbreTela built a new screen or reused the
// one it already had.
class TelaTeste : public QWidget {
public:
    explicit TelaTeste(QWidget* dono) : QWidget(dono) { ++criadas; }
    static int criadas;
};
int TelaTeste::criadas = 0;
// AbreTela fills this pointer when it creates the screen, and the test expects it to be back to
// null once the screen is closed and deleted.
TelaTeste* frmTelaTeste = nullptr;

TEST_F(Principal, ScreensAreCreatedOnceAndAgainAfterClosing) {
    TelaTeste::criadas = 0;
    TelaTeste* primeira = frmPrincipal->AbreTela(frmTelaTeste);
    EXPECT_EQ(frmTelaTeste, primeira);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(frmPrincipal->AbreTela(frmTelaTeste), primeira);
    EXPECT_EQ(TelaTeste::criadas, 1);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
    EXPECT_EQ(frmPrincipal->Image3->activeSubWindow()->widget(), primeira);

    frmPrincipal->Image3->activeSubWindow()->close();
    // Runs the pending deferred deletions now, so the closed screen is destroyed before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTelaTeste, nullptr);
    frmPrincipal->AbreTela(frmTelaTeste);
    EXPECT_EQ(TelaTeste::criadas, 2);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
}

} // namespace
