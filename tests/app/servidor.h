#pragma once
// The application against a real middleware server on loopback: Param.cfg pointing at the
// test server, and the data module created from it (the port set afterwards, since the
// settings file has none and the test server listens on a free port); logging in, users made
// on the server, and the alerts on screen.
#include "apptest.h"

#include "app/screens/u_frmLogin.h"

#include "tests/server/support/zzserverfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>

class AppServidorTest : public AppTest {
protected:
    static void SetUpTestSuite() { servidor = new TestServer; }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
    }

    void SetUp() override {
        AppTest::SetUp();
        ConexaoTeste conexao;
        conexao.base = servidor->welcome();
        conexao.usuario = TestServer::login();
        conexao.senha = TestServer::password();
        escreveParam(conexao);
    }

    void apontaServidor() { DM->DwConexao.setPort(servidor->port()); }

    // The data module made from Param.cfg, pointed at the test server.
    void criaDataModule() {
        new TDM(nullptr);
        apontaServidor();
    }

    // A dataset on the data module's connection, open.
    std::unique_ptr<RemoteDataSet> abre(const QString& sql, const QString& tabela = QString()) {
        auto ds = std::make_unique<RemoteDataSet>(&DM->DwConexao, QStringLiteral("qryTeste"));
        ds->setSql(sql);
        ds->setUpdateTable(tabela);
        ds->open();
        return ds;
    }

    // Opens qryLogin on the pair as the login query does: on no row when the pair is wrong.
    static void abreLogin(const QString& nome, const QString& senha = QStringLiteral("1234")) {
        DM->qryLogin.close();
        DM->qryLogin.paramByName(QStringLiteral("NOME")).setAsString(nome);
        DM->qryLogin.paramByName(QStringLiteral("SENHA")).setAsString(senha);
        DM->qryLogin.open();
    }

    // Logs the user in; the pair must find the user's row.
    static void entraComo(const QString& nome, const QString& senha = QStringLiteral("1234")) {
        abreLogin(nome, senha);
        ASSERT_TRUE(DM->UsuarioLogado()) << nome.toStdString();
    }

    // A user row written by other means than the register: password "1234", active, every right
    // flag holding `direitos` (a null QVariant stores NULL) unless `flags` names it.
    void criaUsuario(int id, const QString& nome, const std::map<QString, QVariant>& flags = {},
                     const QVariant& direitos = QStringLiteral("S")) {
        auto ds = abre(QStringLiteral("select * from KV_USUARIOS where IDUSUARIO = -1"),
                       QStringLiteral("KV_USUARIOS"));
        ds->append();
        ds->fieldByName(QStringLiteral("IDUSUARIO")).setAsInteger(id);
        ds->fieldByName(QStringLiteral("NOME")).setAsString(nome);
        ds->fieldByName(QStringLiteral("SENHA")).setAsString(QStringLiteral("1234"));
        for (const QString& flag : FlagsDeDireito()) {
            const auto valor = flags.find(flag);
            ds->fieldByName(flag).setValue(valor == flags.end() ? direitos : valor->second);
        }
        ds->fieldByName(QStringLiteral("INATIVO")).setAsString(QStringLiteral("N"));
        ds->post();
        ASSERT_EQ(DM->DwConexao.applyUpdates(*ds), QString());
    }

    // The alerts on screen as "caption / text", then "waiting" for each one not shown yet.
    static QStringList alertas() {
        QStringList textos;
        for (AlertWindow* janela : DM->Alerts.windows())
            textos.append(janela->caption() + QStringLiteral(" / ") + janela->text());
        for (int i = 0; i < DM->Alerts.waiting(); ++i)
            textos.append(QStringLiteral("waiting"));
        return textos;
    }

    // Answers the next login dialog: shows it as its modal run would, makes it the active
    // window and hands it to `passos`.
    void respondeLogin(std::function<void(TfrmLogin&)> passos) {
        script.answerDialog([passos = std::move(passos)](QDialog& d) {
            auto& login = dynamic_cast<TfrmLogin&>(d);
            login.show();
            QApplication::setActiveWindow(&login);
            passos(login);
            login.hide();
        });
    }

    // A call that takes long shows the wait window above the screen. Once it has closed, the
    // window below is active again as a window manager makes it (the offscreen platform has
    // none), with the focus where the screen left it.
    static void reativa(QWidget& tela) {
        if (!tela.window()->isActiveWindow())
            QApplication::setActiveWindow(tela.window());
    }

    // Types a name and a password and clicks "Entrar".
    static void entra(TfrmLogin& login, const QString& nome, const QString& senha) {
        login.edtUsuario->setText(nome);
        login.edtSenha->setText(senha);
        login.butLogin->click();
    }

    static TestServer* servidor;
};

inline TestServer* AppServidorTest::servidor = nullptr;
