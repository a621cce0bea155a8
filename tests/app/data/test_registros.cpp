// Saving cached changes and new keys against the real server: the status window, the
// messages, and the silent abort that leaves the changes pending.
#include "tests/app/servidor.h"

#include "app/data/u_frmErro.h"
#include "app/data/u_frmStatusDFe.h"

namespace {

// Constructs TDM with no parent and then calls apontaServidor, instead of using criaDataModule as
// the NF-e tests do.
class Registros : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        new TDM(nullptr);
        apontaServidor();
    }

    // Each call opens a fresh dataset over one user row, which the tests edit, post and apply, or
    // reopen to read what the server stored.
    std::unique_ptr<RemoteDataSet> usuario(int id) {
        return abre(QStringLiteral("select * from KV_USUARIOS where IDUSUARIO = %1").arg(id),
                    QStringLiteral("KV_USUARIOS"));
    }

    QString nomeNoServidor(int id) {
        auto ds = usuario(id);
        return ds->isEmpty() ? QStringLiteral("<none>") : ds->fieldByName("NOME").asString();
    }
};

TEST_F(Registros, NothingPendingShowsNothing) {
    auto ds = usuario(4);
    // Without pending changes, SalvarRegistro creates no status window, shows no alert and records
    // no interaction.
    DM->SalvarRegistro(*ds, false);
    EXPECT_EQ(frmStatusDFe, nullptr);
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Registros, SuccessStoresTheRowAndTellsUnlessSilent) {
    auto ds = usuario(4);
    ds->edit();
    ds->fieldByName("NOME").setAsString("ANA PAULA");
    ds->post();
    // Exactly one cached change before the save; after it, none, and a fresh read from the server
    // returns the new name.
    ASSERT_EQ(ds->pendingChanges(), 1);
    DM->SalvarRegistro(*ds, false);
    EXPECT_EQ(ds->pendingChanges(), 0);
    EXPECT_EQ(nomeNoServidor(4), "ANA PAULA");
    // The status window exists and keeps its "Salvando dados..." text but is hidden: it was shown
    // for the save and hidden at its end.
    ASSERT_NE(frmStatusDFe, nullptr); // shown while saving
    EXPECT_EQ(frmStatusDFe->lblStatus->text(), "Salvando dados...");
    EXPECT_FALSE(frmStatusDFe->isVisible());
    ASSERT_EQ(DM->Alerts.windows().size(), 1);
    EXPECT_EQ(DM->Alerts.windows()[0]->kind(), AlertKind::Success);
    EXPECT_EQ(DM->Alerts.windows()[0]->caption(), "Zarazorede Win");
    EXPECT_EQ(DM->Alerts.windows()[0]->text(), "Registro salvo com Sucesso!");

    ds->edit();
    ds->fieldByName("NOME").setAsString("ANA");
    ds->post();
    // The second argument as true saves without telling. Counting waiting alerts too shows that no
    // second alert was queued behind the first.
    DM->SalvarRegistro(*ds, true);
    EXPECT_EQ(nomeNoServidor(4), "ANA");
    EXPECT_EQ(DM->Alerts.windows().size() + DM->Alerts.waiting(), 1); // no second alert
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Registros, ServerErrorTextIsShownAndAbortsWithTheChangesPending) {
    auto ds = usuario(4);
    ds->edit();
    // Thirty characters do not fit a VARCHAR(20) column, so the server rejects the apply.
    ds->fieldByName("NOME").setAsString(QString(30, QLatin1Char('X'))); // VARCHAR(20)
    ds->post();
    // From here titulos and textos hold the titles and texts of the error windows shown.
    anotaErro();
    EXPECT_THROW(DM->SalvarRegistro(*ds, false), EAbort);
    ASSERT_EQ(titulos, QStringList{"Erro de BANCO DE DADOS"});
    EXPECT_TRUE(textos[0].startsWith("[FireDAC][Phys][FB]")) << textos[0].toStdString();
    EXPECT_EQ(ds->pendingChanges(), 1);
    // The rejected apply wrote nothing: the row on the server keeps the name it had, and the
    // change stays cached for another try.
    EXPECT_EQ(nomeNoServidor(4), "ANA");
    EXPECT_TRUE(DM->Alerts.windows().isEmpty());
}

TEST_F(Registros, UnreachableServerIsAConnectionError) {
    auto ds = usuario(4);
    ds->edit();
    ds->fieldByName("NOME").setAsString("ANA B");
    ds->post();
    // With the connection's port moved to 1, the apply cannot reach the server, which is
    // classified as a cloud connection error.
    DM->DwConexao.setPort(1); // nothing listens there
    anotaErro();
    EXPECT_THROW(DM->SalvarRegistro(*ds, false), EAbort);
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    // The memo shows the line break as a line break.
    // What failed and what to check in Portuguese first, the technical text after it.
    EXPECT_TRUE(textos[0].startsWith(
        "Aguarde alguns instantes e tente novamente.\nERRO : O servidor 127.0.0.1:1 não aceitou"))
        << textos[0].toStdString();
    // After the Portuguese lines comes the socket's own text, marked as the technical detail.
    EXPECT_TRUE(textos[0].contains("\nDetalhe técnico: Socket Error: "));
    EXPECT_EQ(ds->pendingChanges(), 1);
}

TEST_F(Registros, ExceptionIsShownAndAbortsWithTheChangesPending) {
    auto ds = usuario(4);
    ds->edit();
    ds->fieldByName("NOME").setAsString("ANA C");
    ds->post();
    // Without a connection the failure is an ordinary exception, so the window is titled as an
    // application error and its text is the exception message alone.
    ds->setConnection(nullptr); // applying now fails before reaching the server
    anotaErro();
    EXPECT_THROW(DM->SalvarRegistro(*ds, false), EAbort);
    ASSERT_EQ(titulos, QStringList{"Erro na aplicação"});
    EXPECT_EQ(textos[0], "qryTeste não tem conexão");
    EXPECT_EQ(ds->pendingChanges(), 1);
}

TEST_F(Registros, GetIDSkipsKeysAlreadyTakenAndShowsItsStatus) {
    // A row keyed past the generator, written by other means.
    auto novo = abre("select * from KV_USUARIOS where IDUSUARIO = -1", "KV_USUARIOS");
    novo->append();
    novo->fieldByName("IDUSUARIO").setAsInteger(7);
    novo->fieldByName("NOME").setAsString("OUTRO");
    novo->post();
    DM->SalvarRegistro(*novo, true);

    auto ds = abre("select * from KV_USUARIOS where IDUSUARIO = -1", "KV_USUARIOS");
    ds->append();
    // The generator gives 6, which is free. The last argument as true shows "Buscando dados..." in
    // the status window during the lookup and hides it afterwards.
    EXPECT_EQ(DM->GetID(*ds, "KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", true), 6);
    ASSERT_NE(frmStatusDFe, nullptr);
    EXPECT_EQ(frmStatusDFe->lblStatus->text(), "Buscando dados...");
    EXPECT_FALSE(frmStatusDFe->isVisible());
    // 7 is taken: the generator moves on.
    EXPECT_EQ(DM->GetID(*ds, "KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", false), 8);
    EXPECT_FALSE(DM->qryFiredac.active());

    // A field that holds a value already asks nothing.
    ds->fieldByName("IDUSUARIO").setAsInteger(99);
    DM->qryFiredac.setSql(QString());
    EXPECT_EQ(DM->GetID(*ds, "KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", false), -1);
    EXPECT_TRUE(DM->qryFiredac.sql().isEmpty());
    EXPECT_TRUE(script.records().isEmpty());
}

TEST_F(Registros, GetIDFailureIsShownAndAborts) {
    auto ds = abre("select * from KV_USUARIOS where IDUSUARIO = -1", "KV_USUARIOS");
    ds->append();
    anotaErro();
    // An unknown generator raises EAbort after one window titled "Erro", whose text is "Erro : "
    // plus the FireDAC text. qryFiredac is closed and the status window is hidden afterwards.
    EXPECT_THROW(DM->GetID(*ds, "KV_USUARIOS", "IDUSUARIO", "GEN_QUE_NAO_EXISTE", true), EAbort);
    ASSERT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(textos[0].startsWith("Erro : [FireDAC][Phys][FB]")) << textos[0].toStdString();
    EXPECT_FALSE(DM->qryFiredac.active());
    EXPECT_FALSE(frmStatusDFe->isVisible());
}

TEST_F(Registros, ObtemIDFillsOnlyAnInsertedEmptyKeyThenChecksRequiredFields) {
    auto ds = abre("select * from KV_USUARIOS where IDUSUARIO = -1", "KV_USUARIOS");
    ds->fieldByName("NOME").setRequired(true);
    ds->fieldByName("NOME").setDisplayLabel("Nome");

    ds->append();
    // Two blanks count as a filled value, so the required check passes and a key from the
    // generator is written.
    ds->fieldByName("NOME").setAsString("  "); // blanks are text
    DM->ObtemID("KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", *ds, true);
    const int chave = ds->fieldByName("IDUSUARIO").asInteger();
    EXPECT_GE(chave, 6);
    EXPECT_TRUE(script.records().isEmpty());

    // A key typed in is kept.
    ds->cancel();
    ds->append();
    ds->fieldByName("IDUSUARIO").setAsInteger(500);
    ds->fieldByName("NOME").setAsString("NOVO");
    DM->ObtemID("KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", *ds, false);
    EXPECT_EQ(ds->fieldByName("IDUSUARIO").asInteger(), 500);
    ds->cancel();

    // A record in edit keeps its key and still has its required fields checked.
    auto existente = usuario(2);
    existente->fieldByName("NOME").setRequired(true);
    existente->edit();
    existente->fieldByName("NOME").clear();
    QStringList focados;
    // FocaCampo receives the field that failed the required check, so the screen can move the
    // focus there. Here it only records the name.
    DM->FocaCampo = [&](Field& campo) { focados.append(campo.fieldName()); };
    anotaErro();
    EXPECT_THROW(DM->ObtemID("KV_USUARIOS", "IDUSUARIO", "GEN_KV_USUARIOS_ID", *existente, false),
                 EAbort);
    // In edit mode ObtemID does not touch the key, 2 here. The required check still fails, with
    // the field's name in the message.
    EXPECT_EQ(existente->fieldByName("IDUSUARIO").asInteger(), 2);
    ASSERT_EQ(titulos, QStringList{"Erro ao atualizar"});
    EXPECT_EQ(textos[0], "O Campo NOME deve ser preenchido!");
    EXPECT_EQ(focados, QStringList{"NOME"});
}

TEST_F(Registros, ObtemIDKeyFailureShowsOneWindowWithTheReason) {
    auto ds = abre("select * from KV_USUARIOS where IDUSUARIO = -1", "KV_USUARIOS");
    ds->append();
    anotaErro();
    // Unlike GetID's "Erro" window, ObtemID shows the raw FireDAC text under its own title, in one
    // window, and leaves the key field null.
    EXPECT_THROW(DM->ObtemID("KV_USUARIOS", "IDUSUARIO", "GEN_QUE_NAO_EXISTE", *ds, true), EAbort);
    ASSERT_EQ(titulos, QStringList{"Erro ao obter ID para o registro"});
    EXPECT_TRUE(textos[0].startsWith("[FireDAC][Phys][FB]")) << textos[0].toStdString();
    EXPECT_TRUE(ds->fieldByName("IDUSUARIO").isNull());
}

} // namespace
