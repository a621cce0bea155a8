#pragma once
// The application against a real middleware server on loopback: Param.cfg pointing at the
// test server, and the data module created from it (the port set afterwards, since the
// settings file has none and the test server listens on a free port).
#include "apptest.h"

#include "tests/server/support/zzserverfixture.h"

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

    static TestServer* servidor;
};

inline TestServer* AppServidorTest::servidor = nullptr;
