// The login dialog against the demo users: the attempt rules, the keys, the ways out, the
// logged-in user in the main window and the change of user.
#include "tests/app/servidor.h"
#include "tests/common/focuswait.h"
#include "tests/common/waituntil.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/main/u_Programa.h"
#include "platform/widgets/borderless.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

class Login : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        IniciaPrograma();
        apontaServidor();
    }

    // The first showing of the main window, which runs the login.
    void primeiraExibicao() { frmPrincipal->FormShow(); }

    // Expects the process to end, with code 0, inside `acao`.
    void esperaFim(const std::function<void()>& acao) {
        try {
            acao();
            ADD_FAILURE() << "the program went on";
        } catch (const EProcessoEncerrado& fim) {
            EXPECT_EQ(fim.exitCode(), 0);
        }
        EXPECT_EQ(script.records(Kind::EndProcess).size(), 1);
    }

    QString usuario() const {
        return DM->UsuarioLogado() ? DM->qryLogin.fieldByName("NOME").asString()
                                   : QStringLiteral("<nobody>");
    }

    QString painel() const { return frmPrincipal->TextoPainel(TfrmPrincipal::pnOperador); }

    // Error windows answered in order, noted in titulos/textos.
    void anotaErros(int quantos) {
        for (int i = 0; i < quantos; ++i)
            anotaErro();
    }

    static QStringList numeradas(int ate) {
        QStringList lista;
        for (int n = 1; n <= ate; ++n)
            lista << QStringLiteral("Usuario ou senha inválidos (%1)").arg(n);
        return lista;
    }
};

TEST_F(Login, DialogLooksAsDesignedAndStartsOnTheUserName) {
    respondeLogin([](TfrmLogin& login) {
        EXPECT_EQ(login.size(), QSize(388, 222));
        EXPECT_EQ(login.windowTitle(), "Tolbrin Vaduvuzu - Módulo Zarazorede Win");
        EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(login.panelBarra->titleLabel()->text(), "Login");
        EXPECT_EQ(login.panelBarra->height(), HeaderPanel::kHeight);
        EXPECT_TRUE(login.panelBarra->isAncestorOf(login.butSeting));
        EXPECT_EQ(login.butSair()->objectName(), "butSair");
        EXPECT_LT(login.butSeting->x(), login.butSair()->x());
        EXPECT_EQ(login.lblProduto->text(), "MARVODA Win");
        EXPECT_EQ(login.lblUsuario->text(), "Usuário");
        EXPECT_EQ(login.lblSenha->text(), "Senha");
        EXPECT_EQ(login.butLogin->text(), "Entrar");
        EXPECT_EQ(login.edtSenha->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(focusReaches(login.edtUsuario));
        EXPECT_EQ(login.tentativas, 0);
        // Tab order: name, password, "Entrar"; the header's images take no focus.
        const auto seguinte = [](QWidget* w) {
            do
                w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus);
            return w;
        };
        EXPECT_EQ(seguinte(login.edtUsuario), login.edtSenha);
        EXPECT_EQ(seguinte(login.edtSenha), login.butLogin);
        EXPECT_EQ(seguinte(login.butLogin), login.edtUsuario);
        EXPECT_EQ(login.butSeting->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(login.butSair()->focusPolicy(), Qt::NoFocus);
        entra(login, "ADMIN", "admin");
    });
    primeiraExibicao();
    EXPECT_EQ(usuario(), "ADMIN");
    ASSERT_NE(frmLogin, nullptr);
    EXPECT_EQ(frmLogin->parent(), frmPrincipal); // kept for the change of user
}

TEST_F(Login, ThreeWrongThenRightInOneShowingLogsIn) {
    respondeLogin([](TfrmLogin& login) {
        for (const char* senha : {"x", "1234", "Admin"})
            entra(login, "ADMIN", senha);
        EXPECT_EQ(login.tentativas, 3);
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(focusReaches(login.edtUsuario));
        entra(login, "ADMIN", "admin");
        EXPECT_FALSE(login.isVisible());
        EXPECT_EQ(login.result(), QDialog::Accepted);
    });
    anotaErros(3);
    EXPECT_EQ(painel(), "Operador :");
    primeiraExibicao();
    EXPECT_EQ(titulos, QStringList(3, "Erro Login"));
    EXPECT_EQ(textos, numeradas(3));
    EXPECT_EQ(usuario(), "ADMIN");
    EXPECT_EQ(DM->qryLogin.recordCount(), 1);
    EXPECT_EQ(painel(), "Usuario : ADMIN");
    EXPECT_TRUE(script.records(Kind::EndProcess).isEmpty());
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Login, FourthFailureEndsTheProgramOnceItsMessageIsClosed) {
    respondeLogin([](TfrmLogin& login) {
        for (int i = 0; i < 4; ++i)
            entra(login, "ADMIN", "errada");
        EXPECT_FALSE(login.isVisible()); // closed with nobody logged in
    });
    anotaErros(4);
    esperaFim([this] { primeiraExibicao(); });
    EXPECT_EQ(textos, numeradas(3) << "Tentativas esgotadas!");
    EXPECT_EQ(titulos, QStringList(4, "Erro Login"));
    // The end comes after the last message, and nothing after it.
    EXPECT_EQ(script.records().last().kind, Kind::EndProcess);
    EXPECT_EQ(script.records()[script.records().size() - 2].title, "Erro Login");
    EXPECT_FALSE(DM->UsuarioLogado());
}

TEST_F(Login, InactiveUsersAndNamesDifferingInCaseAreRefusedAndTheCountIsPerShowing) {
    // Three refusals in each showing, then the right pair; a fourth would end the program.
    const char* const recusados[][2] = {
        {"CARLOS", "1234"}, // inactive, right password
        {"admin", "admin"}, {"Admin", "admin"}, {"ADMIN", "ADMIN"},
        {"MARIA", ""},      {"", ""}, // empty name and password are sent as such
    };
    for (int vez = 0; vez < 2; ++vez) {
        respondeLogin([&](TfrmLogin& login) {
            EXPECT_EQ(login.tentativas, 0);
            for (int i = 0; i < 3; ++i)
                entra(login, recusados[vez * 3 + i][0], recusados[vez * 3 + i][1]);
            entra(login, "MARIA", "1234");
        });
        anotaErros(3);
        if (vez == 0)
            primeiraExibicao();
        else
            frmPrincipal->dxBarLargeButton37Click();
        EXPECT_EQ(usuario(), "MARIA");
    }
    EXPECT_EQ(textos, numeradas(3) + numeradas(3));
    EXPECT_TRUE(script.records(Kind::EndProcess).isEmpty());
}

TEST_F(Login, ConnectionErrorIsShownAndNotCounted) {
    respondeLogin([this](TfrmLogin& login) {
        entra(login, "ADMIN", "errada");
        DM->DwConexao.setPort(1); // nothing listens there
        entra(login, "ADMIN", "admin");
        EXPECT_FALSE(DM->UsuarioLogado());
        EXPECT_EQ(login.tentativas, 1);
        EXPECT_TRUE(login.isVisible());
        apontaServidor();
        entra(login, "ADMIN", "errada");
        entra(login, "ADMIN", "errada");
        EXPECT_EQ(login.tentativas, 3);
        entra(login, "ADMIN", "admin");
    });
    anotaErros(4);
    primeiraExibicao();
    EXPECT_EQ(titulos,
              QStringList({"Erro Login", "Erro ao conectar na NUVEM", "Erro Login", "Erro Login"}));
    EXPECT_EQ(textos[0], "Usuario ou senha inválidos (1)");
    EXPECT_TRUE(textos[1].startsWith("Aguarde alguns instantes : O servidor 127.0.0.1:"))
        << textos[1].toStdString();
    EXPECT_TRUE(textos[1].contains("Socket")) << textos[1].toStdString();
    EXPECT_EQ(textos.mid(2), numeradas(3).mid(1));
    EXPECT_EQ(usuario(), "ADMIN");
}

TEST_F(Login, EachUserActionRunsExactlyOneAttempt) {
    respondeLogin([](TfrmLogin& login) {
        // Enter in the name moves on without an attempt.
        QTest::keyClicks(login.edtUsuario, "ADMIN");
        QTest::keyClick(login.edtUsuario, Qt::Key_Return);
        EXPECT_TRUE(focusReaches(login.edtSenha));
        EXPECT_EQ(login.tentativas, 0);
        // Enter in the password leaves it: one attempt, the focus back on the name.
        QTest::keyClicks(login.edtSenha, "errada");
        QTest::keyClick(login.edtSenha, Qt::Key_Return);
        EXPECT_EQ(login.tentativas, 1);
        EXPECT_TRUE(focusReaches(login.edtUsuario));
        // Clicking "Entrar" from the password: the focus moves to the button, one attempt.
        login.edtSenha->setFocus();
        QTest::mouseClick(login.butLogin, Qt::LeftButton);
        EXPECT_EQ(login.tentativas, 2);
        // Tab out of the password: one attempt.
        ASSERT_TRUE(focusReaches(login.edtUsuario));
        login.edtSenha->setFocus();
        QTest::keyClick(login.edtSenha, Qt::Key_Tab);
        EXPECT_EQ(login.tentativas, 3);
        // Enter on the button moves on to the name, with no attempt.
        ASSERT_TRUE(focusReaches(login.edtUsuario));
        login.butLogin->setFocus();
        QTest::keyClick(login.butLogin, Qt::Key_Return);
        EXPECT_TRUE(focusReaches(login.edtUsuario));
        EXPECT_EQ(login.tentativas, 3);
        login.edtSenha->setFocus();
        login.edtSenha->setText("admin");
        QTest::keyClick(login.edtSenha, Qt::Key_Enter);
        EXPECT_FALSE(login.isVisible());
    });
    anotaErros(3);
    primeiraExibicao();
    EXPECT_EQ(textos, numeradas(3));
    EXPECT_EQ(usuario(), "ADMIN");
}

TEST_F(Login, ClosingWithNobodyLoggedInEndsTheProgram) {
    const std::function<void(TfrmLogin&)> saidas[] = {
        [](TfrmLogin& login) {
            // Esc does not close it; the close image does.
            QTest::keyClick(login.edtUsuario, Qt::Key_Escape);
            EXPECT_TRUE(login.isVisible());
            login.butSair()->click();
        },
        [](TfrmLogin& login) { login.close(); }, // as the window system closes it
    };
    for (const auto& saida : saidas) {
        respondeLogin([&](TfrmLogin& login) {
            saida(login);
            EXPECT_FALSE(login.isVisible());
        });
        try {
            frmLogin ? frmLogin->Executa() : primeiraExibicao();
            ADD_FAILURE() << "the program went on";
        } catch (const EProcessoEncerrado& fim) {
            EXPECT_EQ(fim.exitCode(), 0);
        }
    }
    EXPECT_EQ(script.records(Kind::EndProcess).size(), 2);
    EXPECT_EQ(painel(), "Operador :");
}

TEST_F(Login, ChangeOfUserKeepsTheUserUnlessAnAttemptReleasedIt) {
    respondeLogin([](TfrmLogin& login) { entra(login, "ANA", "1234"); });
    primeiraExibicao();
    ASSERT_EQ(painel(), "Usuario : ANA");

    // Shown again with empty edits; closed without an attempt: still ANA.
    respondeLogin([](TfrmLogin& login) {
        EXPECT_TRUE(login.edtUsuario->text().isEmpty());
        EXPECT_TRUE(login.edtSenha->text().isEmpty());
        login.butSair()->click();
    });
    frmPrincipal->dxBarLargeButton37Click();
    EXPECT_EQ(usuario(), "ANA");
    EXPECT_EQ(painel(), "Usuario : ANA");
    EXPECT_TRUE(frmPrincipal->VerificaDireito("CRM"));

    // Another user takes over, with their own rights.
    respondeLogin([](TfrmLogin& login) { entra(login, "JOAO", "1234"); });
    frmPrincipal->dxBarLargeButton37Click();
    EXPECT_EQ(painel(), "Usuario : JOAO");
    EXPECT_TRUE(DM->DireitoConcedido("PEDIDOS"));
    EXPECT_FALSE(DM->DireitoConcedido("CRM"));

    // One wrong attempt releases JOAO: closing now ends the program.
    respondeLogin([](TfrmLogin& login) {
        entra(login, "JOAO", "errada");
        login.butSair()->click();
    });
    anotaErro();
    esperaFim([] { frmPrincipal->dxBarLargeButton37Click(); });
    EXPECT_EQ(textos, numeradas(1));
}

TEST_F(Login, GearOpensTheLiveConnectionSettings) {
    respondeLogin([this](TfrmLogin& login) {
        script.answerDialog([](QDialog& d) {
            auto& config = dynamic_cast<TfrmConfigConexao&>(d);
            EXPECT_FALSE(config.flag); // live: applied at once
            EXPECT_EQ(config.parent(), nullptr);
            EXPECT_EQ(config.edtIP->text(), "127.0.0.1");
            config.cancelButton()->click();
        });
        login.butSeting->click();
        EXPECT_TRUE(login.isVisible());
        entra(login, "ADMIN", "admin");
    });
    primeiraExibicao();
    EXPECT_EQ(script.records(Kind::Dialog).size(), 2);
    EXPECT_EQ(script.records(Kind::Dialog)[1].text, "TfrmConfigConexao");
    EXPECT_EQ(usuario(), "ADMIN");
}

TEST_F(Login, AServerLoginTheServerRefusesIsToldAsSuchAndMendedThroughTheGear) {
    // The settings carry a middleware password the server does not take.
    ConexaoTeste conexao;
    conexao.base = servidor->welcome();
    conexao.usuario = TestServer::login();
    conexao.senha = "errada";
    escreveParam(conexao);
    DM->DwConexao.setPassword("errada");
    respondeLogin([](TfrmLogin& login) {
        entra(login, "ADMIN", "admin");
        EXPECT_EQ(login.tentativas, 0); // not the user's password: not counted
        login.butSeting->click();
        entra(login, "ADMIN", "admin");
    });
    anotaErro();
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        EXPECT_EQ(config.edtSenha->text(), "errada");
        config.edtSenha->setText(TestServer::password());
        config.btnAceitar()->click();
    });
    primeiraExibicao();
    EXPECT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_EQ(textos, QStringList{"Usuário ou senha do servidor inválidos"});
    EXPECT_EQ(usuario(), "ADMIN");
    EXPECT_EQ(decodifica(IniFile(caminho("Param.cfg")).readString("CONEXAO", "SENHA", "")),
              TestServer::password());
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Login, DraggingTheHeaderMovesTheDialog) {
    respondeLogin([](TfrmLogin& login) {
        const QPoint antes = login.pos();
        QTest::mousePress(login.panelBarra, Qt::LeftButton, {}, QPoint(60, 10));
        QTest::mouseMove(login.panelBarra, QPoint(100, 30));
        QTest::mouseRelease(login.panelBarra, Qt::LeftButton, {}, QPoint(100, 30));
        EXPECT_EQ(login.pos(), antes + QPoint(40, 20));
        entra(login, "ADMIN", "admin");
    });
    primeiraExibicao();
}

// The whole run, as the program's entry runs it.
class Execucao : public AppServidorTest {
protected:
    // Ends the message loop the run enters once the main window is on screen after the login
    // (a quit asked before that loop runs would be lost); in any case after 30 s, so that a
    // run that never gets there fails instead of hanging.
    static void encerraQuandoAJanelaVier() {
        auto* vigia = new QTimer(qApp);
        QElapsedTimer desde;
        desde.start();
        QObject::connect(vigia, &QTimer::timeout, vigia, [vigia, desde] {
            const bool naTela = frmPrincipal && frmPrincipal->isVisible() &&
                                QThread::currentThread()->loopLevel() > 0;
            if (!naTela && desde.elapsed() < 30000)
                return;
            vigia->deleteLater();
            QCoreApplication::exit(0); // quit() would ask the main window to close
        });
        vigia->start(10);
    }
};

TEST_F(Execucao, TheLoginComesBeforeTheMainWindowIsOnScreenThenTheWindowComesMaximized) {
    bool janelaNaTelaNoLogin = true;
    respondeLogin([&](TfrmLogin& login) {
        ASSERT_NE(frmPrincipal, nullptr);
        janelaNaTelaNoLogin = frmPrincipal->isVisible();
        apontaServidor(); // the start's version check went to no server
        entra(login, "ADMIN", "admin");
    });
    encerraQuandoAJanelaVier();
    EXPECT_EQ(ExecutaPrograma(), 0);
    EXPECT_FALSE(janelaNaTelaNoLogin);
    ASSERT_NE(frmPrincipal, nullptr);
    EXPECT_TRUE(frmPrincipal->isVisible());
    EXPECT_TRUE(frmPrincipal->isMaximized());
    EXPECT_TRUE(DM->UsuarioLogado());
    EXPECT_TRUE(frmPrincipal->TextoPainel(TfrmPrincipal::pnOperador).startsWith("Usuario : "));
}

} // namespace
