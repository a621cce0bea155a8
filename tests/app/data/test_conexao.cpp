// The connection settings dialog opened from the login dialog (live mode): loads the file,
// writes it back and applies the values at once.
#include "tests/app/servidor.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/main/u_Programa.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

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

    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        EXPECT_FALSE(config.flag);
        EXPECT_EQ(config.edtIP->text(), "127.0.0.2");
        EXPECT_EQ(config.edtUsuario->text(), TestServer::login()); // hidden, loaded anyway
        EXPECT_EQ(config.edtSenha->text(), TestServer::password());
        EXPECT_EQ(config.edtSenha->echoMode(), QLineEdit::Password);
        config.edtIP->setText("127.0.0.1");
        config.btnAceitar()->click();
    });
    TfrmConfigConexao dialogo;
    EXPECT_EQ(interaction().execDialog(dialogo), QDialog::Accepted);

    // Written for the next start, the hidden values kept.
    const IniFile ini(caminho("Param.cfg"));
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "IP", "")), "127.0.0.1");
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "USUARIO", "")), TestServer::login());
    EXPECT_EQ(decodifica(ini.readString("CONEXAO", "SENHA", "")), TestServer::password());
    EXPECT_EQ(ini.readString("REGISTRO", "EMPRESA", ""), "Loja Modelo Ltda");
    // Applied now: the next request reaches the server; the status panel keeps the old host.
    EXPECT_EQ(DM->DwConexao.host(), "127.0.0.1");
    auto ds = abre("select * from KV_USUARIOS");
    EXPECT_FALSE(ds->isEmpty());
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnServidor), "Server : 127.0.0.2");
    EXPECT_EQ(DM->DwConexao.port(), servidor->port());
    ASSERT_EQ(DM->Alerts.windows().size(), 1);
    EXPECT_EQ(DM->Alerts.windows()[0]->caption(), "Configurações");
    EXPECT_EQ(DM->Alerts.windows()[0]->text(), "Configurações aplicadas com Sucesso!");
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
    DefinirPastaDoPrograma(caminho("nao/existe"));
    script.answerDialog([](QDialog& d) {
        auto& config = dynamic_cast<TfrmConfigConexao&>(d);
        config.edtIP->setText("10.1.1.1");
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
