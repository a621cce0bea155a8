#pragma once
// The application against a real middleware server on loopback: Param.cfg pointing at the
// test server, and the data module created from it (the port set afterwards, since the
// settings file has none and the test server listens on a free port).
#include "apptest.h"

#include "app/u_frmLogin.h"

#include "tests/server/support/zzserverfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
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

    // A dataset on the data module's connection, open.
    std::unique_ptr<RemoteDataSet> abre(const QString& sql, const QString& tabela = QString()) {
        auto ds = std::make_unique<RemoteDataSet>(&DM->DwConexao, QStringLiteral("qryTeste"));
        ds->setSql(sql);
        ds->setUpdateTable(tabela);
        ds->open();
        return ds;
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

    // Types a name and a password and clicks "Entrar".
    static void entra(TfrmLogin& login, const QString& nome, const QString& senha) {
        login.edtUsuario->setText(nome);
        login.edtSenha->setText(senha);
        login.butLogin->click();
    }

    static TestServer* servidor;
};

inline TestServer* AppServidorTest::servidor = nullptr;
