// The connection settings dialog opened from the login dialog (live mode): loads the file,
// writes it back and applies the values at once.
#include "tests/app/servidor.h"
#include "tests/common/focuswait.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/main/u_Programa.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Tests run against the test server of AppServidorTest. Param.cfg is written by escreveParam
// before the program or data module is built.
class Conexao : public AppServidorTest {};

TEST_F(Conexao, LiveModeLoadsWritesAndAppliesAtOnce) {
    // Started against an address where no server listens.
    ConexaoTeste conexao;
    conexao.ip = "127.0.0.2";
    conexao.base = servidor->welcome();
    conexao.usuario = TestServer::login();
    conexao.senha = TestServer::password();
    escreveParam(conexao);
    IniciaPrograma();
    apontaServidor();
    EXPECT_THROW(abre("select * from KV_USUARIOS"), ERemote);

    // The callback runs when the dialog executes. It checks the fields loaded from Param.cfg and
    // the masked password, then changes only the address and accepts.
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        EXPECT_FALSE(config.flag);
        EXPECT_EQ(config.edtIP->text(), "127.0.0.2");
        EXPECT_EQ(config.edtUsuario->text(), TestServer::login());
        EXPECT_EQ(config.edtSenha->text(), TestServer::password());
        EXPECT_EQ(config.edtSenha->echoMode(), QLineEdit::Password);
        config.edtIP->setText("127.0.0.1");
        config.btnAceitar()->click();
    });
    TfrmConfigConexao dialogo;
    EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Accepted);

    // Written for the next start, the login kept.
    const IniFile ini(caminho("Param.cfg"));
    // CONEXAO values are stored encoded and read back through decodifica. The REGISTRO company is
    // read as stored and must come through unchanged.
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "IP", "")), "127.0.0.1");
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "USUARIO", "")), TestServer::login());
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "SENHA", "")), TestServer::password());
    EXPECT_EQ(ini.readString("REGISTRO", "EMPRESA", ""), "Loja Modelo Ltda");
    // Applied now: the next request reaches the server; the status panel keeps the old host.
    EXPECT_EQ(DM->DwConexao.host(), "127.0.0.1");
    auto ds = abre("select * from KV_USUARIOS");
    EXPECT_FALSE(ds->isEmpty());
    // The dialog does not refresh the status panel, so it still names the old address while
    // requests use the new one.
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnServidor), "Server : 127.0.0.2");
    EXPECT_EQ(DM->DwConexao.port(), servidor->port());
    // Exactly one alert, confirming that the settings were applied.
    ASSERT_EQ(DM->Alerts.windows().size(), 1);
    EXPECT_EQ(DM->Alerts.windows()[0]->caption(), "Configurações");
    EXPECT_EQ(DM->Alerts.windows()[0]->text(), "Configurações aplicadas com Sucesso!");
}

// Each case types a value the dialog refuses, and clicking OK shows a warning titled "Conexão".
// The dialog stays open with focus on that field, and Param.cfg keeps its bytes. The message lists
// only letters outside the page, so "ó" in "Łódź" is not listed.
TEST_F(Conexao, ValuesTheFileCannotHoldAreRefusedAndTheDialogStaysOpen) {
    escreveParam({});
    new TDM(nullptr);
    const auto antes = [this] {
        QFile f(caminho("Param.cfg"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    struct Caso {
        const char* nome;
        std::function<void(TfrmConfigConexao&)> digita;
        QString mensagem;
        // Pointer to the field that must get focus, applied to each dialog through .*.
        QLineEdit* TfrmConfigConexao::*foco;
    };
    const Caso casos[] = {
        {"empty address", [](TfrmConfigConexao& c) { c.edtIP->clear(); },
         "Informe o campo \"Ip ou Dominio do Servidor\".", &TfrmConfigConexao::edtIP},
        {"blank address", [](TfrmConfigConexao& c) { c.edtIP->setText("   "); },
         "Informe o campo \"Ip ou Dominio do Servidor\".", &TfrmConfigConexao::edtIP},
        {"empty base", [](TfrmConfigConexao& c) { c.edtWelcomeMessage->clear(); },
         "Informe o campo \"Base de Dados\".", &TfrmConfigConexao::edtWelcomeMessage},
        {"a path outside the ANSI page",
         [](TfrmConfigConexao& c) { c.edtWelcomeMessage->setText("|/dados/Łódź ő.fdb"); },
         "O campo \"Base de Dados\" tem caracteres que não podem ser gravados: Łźő\r\n"
         "Corrija o valor antes de continuar.",
         &TfrmConfigConexao::edtWelcomeMessage},
        {"a password outside the ANSI page",
         [](TfrmConfigConexao& c) { c.edtSenha->setText("senha✓"); },
         "O campo \"Senha Conexão\" tem caracteres que não podem ser gravados: ✓\r\n"
         "Corrija o valor antes de continuar.",
         &TfrmConfigConexao::edtSenha},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        script.answerDialog([&caso](QDialog& d) {
            auto& config = dynamic_cast<TfrmConfigConexao&>(d);
            // Shown and made active so that focusReaches can see focus move. Since OK did not
            // close the dialog, reject does.
            config.show();
            QApplication::setActiveWindow(&config);
            caso.digita(config);
            config.btnAceitar()->click();
            EXPECT_EQ(config.result(), 0); // still open
            EXPECT_TRUE(config.isVisible());
            EXPECT_TRUE(focusReaches(config.*caso.foco));
            config.reject();
        });
        TfrmConfigConexao dialogo;
        EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Rejected);
        // Records build up over the cases, so only the last message belongs to this case.
        const QList<InteractionRecord> mensagens = script.records(Kind::Message);
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_EQ(mensagens.last().messageKind, MessageKind::Warning);
        EXPECT_EQ(mensagens.last().title, "Conexão");
        EXPECT_EQ(mensagens.last().text, caso.mensagem);
    }
    QFile depois(caminho("Param.cfg"));
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), antes);
    // No refused case wrote the file or raised the applied alert.
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
    // Letters of the page ("ç", "ã", "€") are fine.
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        // "ç", "ã" and "€" are in the page, so this value is accepted and read back intact.
        config.edtWelcomeMessage->setText("|/dados/Produção €.fdb");
        config.btnAceitar()->click();
    });
    TfrmConfigConexao dialogo;
    EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Accepted);
    EXPECT_EQ(LerParamCfg(caminho("Param.cfg")).base, "|/dados/Produção €.fdb");
}

// A wrong server password fails the query with HTTP 401 and a readable message. The order printing
// path reports the same text under its own title.
TEST_F(Conexao, AServerLoginTheServerRefusesIsToldWithoutTheWaitLine) {
    criaDataModule();
    DM->DwConexao.setPassword("errada");
    try {
        abre("select * from KV_USUARIOS");
        ADD_FAILURE() << "the server took a wrong login";
    } catch (const ERemote& erro) {
        EXPECT_EQ(erro.httpStatus(), 401);
        EXPECT_EQ(erro.message(), "Usuário ou senha do servidor inválidos");
    }
    // The print roads' batched open says the same.
    anotaErro();
    DM->ImprimePedidoESC_POS("01", 1);
    EXPECT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_EQ(textos, QStringList{"Usuário ou senha do servidor inválidos"});
}

TEST_F(Conexao, CancelWritesAndAppliesNothing) {
    escreveParam({});
    new TDM(nullptr);
    QFile antes(caminho("Param.cfg"));
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
    const QByteArray conteudo = antes.readAll();
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        config.edtIP->setText("outro.servidor");
        config.cancelButton()->click();
    });
    TfrmConfigConexao dialogo;
    EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Rejected);
    QFile depois(caminho("Param.cfg"));
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), conteudo);
    EXPECT_EQ(DM->DwConexao.host(), "127.0.0.1");
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
}

TEST_F(Conexao, FileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    escreveParam({});
    new TDM(nullptr);
    // The program folder now points where no folder exists, so Param.cfg cannot be written.
    // Clicking OK shows one error, keeps the dialog open and applies nothing.
    DefinirPastaDoPrograma(caminho("nao/existe"));
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        config.edtIP->setText("10.1.1.1");
        config.edtWelcomeMessage->setText("|/dados/zarazorede.fdb");
        config.btnAceitar()->click();
        EXPECT_EQ(config.result(), 0); // still open
        config.reject();
    });
    TfrmConfigConexao dialogo;
    EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Rejected);
    ASSERT_EQ(script.records(Kind::Message).size(), 1);
    EXPECT_EQ(script.records(Kind::Message)[0].messageKind, MessageKind::Error);
    EXPECT_EQ(DM->DwConexao.host(), "127.0.0.1"); // nothing applied
}

} // namespace
