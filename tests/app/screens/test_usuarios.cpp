// The user register against the real server, driven as a user drives it: a new user with every
// right and the next free key of the generator, rights edited and saved, the refused delete,
// the inactive flag, the required fields, the time of the last change kept by the database,
// and one's own rights changing at once.
#include "test_padrao_apoio.h"

#include "app/data/u_frmStatusDFe.h"
#include "app/screens/u_frmCRM.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QTreeView>

namespace {

class Usuarios : public TelaTest {
protected:
    void SetUp() override {
        TelaTest::SetUp();
        form = abreUsuarios();
        ASSERT_NE(form, nullptr);
    }

    // Searches the name and opens its row on the record page, as Enter on the grid does.
    void abreUsuario(const QString& nome) {
        pesquisa(*form, nome);
        const int linha = int(coluna(*form, "NOME").indexOf(nome));
        ASSERT_GE(linha, 0) << nome.toStdString();
        form->cxGrid->setCurrentRow(linha);
        QTest::keyClick(form->cxGrid->view(), Qt::Key_Return);
        ASSERT_EQ(form->pg01->currentIndex(), 1);
        ASSERT_EQ(form->DBEdit2->text(), nome);
    }

    void digita(QLineEdit* edit, const QString& texto) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }

    // The flags of a row in their column order, as "S"/"N" characters.
    QString direitos(RemoteDataSet& row) {
        QString s;
        for (const QString& flag : FlagsDeDireito())
            s += row.fieldByName(flag).asString();
        return s;
    }

    QDateTime agoraNoServidor() {
        return abre("select current_timestamp from rdb$database")->field(0).asDateTime();
    }

    TfrmUsuarios* form = nullptr;
};

TEST_F(Usuarios, ANewUserStartsWithEveryRightAndTakesTheNextFreeKey) {
    criaUsuario(6, "OUTRO"); // the generator's next value, taken by other means
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F1);
    ASSERT_EQ(form->pg01->currentIndex(), 1);
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Insert);
    EXPECT_TRUE(focusReaches(form->DBEdit2));
    for (QCheckBox* direito :
         {form->cxDBCheckBox2, form->cxDBCheckBox9, form->cxDBCheckBox3, form->cxDBCheckBox4,
          form->cxDBCheckBox5, form->cxDBCheckBox6, form->cxDBCheckBox7, form->cxDBCheckBox8})
        EXPECT_TRUE(direito->isChecked()) << direito->text().toStdString();
    EXPECT_FALSE(form->cxDBCheckBox1->isChecked());
    EXPECT_EQ(form->DBEdit1->text(), "");
    EXPECT_FALSE(form->butPadraoIncluir->isEnabled());
    EXPECT_TRUE(form->butPadraoSalvar->isEnabled());

    digita(form->DBEdit2, "novato");
    digita(form->cxDBTextEdit24, "segredo");
    const QDateTime antes = agoraNoServidor();
    QTest::keyClick(form->cxDBTextEdit24, Qt::Key_F2);

    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 0);
    EXPECT_EQ(form->DBEdit1->text(), "7");
    EXPECT_EQ(form->DBText1->text(), "7");
    EXPECT_EQ(alertas(), QStringList{"Zarazorede Win / Registro salvo com Sucesso!"});
    ASSERT_NE(frmStatusDFe, nullptr);
    EXPECT_EQ(frmStatusDFe->lblStatus->text(), "Salvando dados...");
    auto salvo = usuarioNoServidor(7);
    ASSERT_EQ(salvo->recordCount(), 1);
    EXPECT_EQ(salvo->fieldByName("NOME").asString(), "novato"); // stored as typed
    EXPECT_EQ(salvo->fieldByName("SENHA").asString(), "segredo");
    EXPECT_EQ(direitos(*salvo), "SSSSSSSS");
    EXPECT_EQ(salvo->fieldByName("INATIVO").asString(), "N");
    // The database, not the client, wrote the time of the change.
    EXPECT_GE(salvo->fieldByName("ULTIMA_ATUALIZACAO").asDateTime(), antes);
    EXPECT_TRUE(interacoes().isEmpty());
}

TEST_F(Usuarios, RightsAreEditedAndSavedAndTakeEffect) {
    // JOAO: invoicing, shipping and finishing, not picking.
    auto antes = usuarioNoServidor(3);
    ASSERT_EQ(direitos(*antes), "NSNNSSSN");
    abreUsuario("JOAO");
    EXPECT_FALSE(form->butPadraoSalvar->isEnabled());
    EXPECT_TRUE(form->butPadraoExcluir->isEnabled());
    EXPECT_TRUE(form->cxDBCheckBox8->isChecked());
    EXPECT_FALSE(form->cxDBCheckBox5->isChecked());
    form->cxDBCheckBox8->click(); // "Finalizar" off
    form->cxDBCheckBox5->click(); // "Separação" on
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Edit);
    EXPECT_TRUE(form->butPadraoSalvar->isEnabled());
    EXPECT_FALSE(form->butPadraoExcluir->isEnabled());
    form->butPadraoSalvar->click();

    auto depois = usuarioNoServidor(3);
    EXPECT_EQ(direitos(*depois), "NSNSSSNN");
    EXPECT_EQ(depois->fieldByName("NOME").asString(), "JOAO");
    EXPECT_GT(depois->fieldByName("ULTIMA_ATUALIZACAO").asDateTime(),
              antes->fieldByName("ULTIMA_ATUALIZACAO").asDateTime());
    EXPECT_EQ(alertas().size(), 1);
    // The search was read again: the grid shows the new time of the change.
    const int linha = int(coluna(*form, "NOME").indexOf("JOAO"));
    ASSERT_GE(linha, 0);
    // The grid's row keeps the stored wall-clock digits; the field reads them in the
    // machine's time zone.
    const QDateTime naGrade = form->cxGrid->value(linha, "ULTIMA_ATUALIZACAO").toDateTime();
    EXPECT_EQ(QDateTime(naGrade.date(), naGrade.time()),
              depois->fieldByName("ULTIMA_ATUALIZACAO").asDateTime());
    EXPECT_EQ(form->cxGrid->displayText(linha, "ULTIMA_ATUALIZACAO"),
              depois->fieldByName("ULTIMA_ATUALIZACAO").displayText());

    entraComo("JOAO", "1234");
    EXPECT_FALSE(DM->DireitoConcedido("PED_FINALIZAR"));
    EXPECT_TRUE(DM->DireitoConcedido("PED_SEPARACAO"));
    EXPECT_TRUE(DM->DireitoConcedido("PEDIDOS"));
}

TEST_F(Usuarios, F3CancelsAndF2WithoutAnEditDoesNothing) {
    abreUsuario("MARIA");
    QTest::keyClick(form->DBEdit2, Qt::Key_F2);
    EXPECT_TRUE(alertas().isEmpty());
    digita(form->DBEdit2, "MARIANA");
    EXPECT_EQ(form->DBText2->text(), "MARIANA");
    QTest::keyClick(form->DBEdit2, Qt::Key_F3);
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);
    EXPECT_EQ(form->DBEdit2->text(), "MARIA");
    EXPECT_EQ(form->DBText2->text(), "MARIA");
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 0);
    EXPECT_TRUE(interacoes().isEmpty());
}

TEST_F(Usuarios, DeletingIsRefusedAndTheRowStays) {
    // The empty record page deletes nothing and asks nothing.
    form->pg01->setCurrentIndex(1);
    QTest::keyClick(form->DBEdit2, Qt::Key_F4);
    EXPECT_TRUE(interacoes().isEmpty());

    abreUsuario("ANA");
    script.answerDialog(QDialog::Rejected); // "Deseja realmente EXCLUIR o registro?"
    QTest::keyClick(form->DBEdit2, Qt::Key_F4);
    EXPECT_TRUE(titulos.isEmpty());

    script.answerDialog(QDialog::Accepted);
    anotaErro();
    QTest::keyClick(form->DBEdit2, Qt::Key_F4);
    ASSERT_EQ(titulos, QStringList{"Erro"});
    EXPECT_EQ(textos[0], "Não é permitido excluir. INATIVE O REGISTRO!");

    script.answerDialog(QDialog::Accepted);
    anotaErro();
    form->butPadraoExcluir->click();
    EXPECT_EQ(titulos.size(), 2); // the refusal only, no second window for its abort
    const auto perguntas = script.records(Kind::Dialog);
    int exclusoes = 0;
    for (const InteractionRecord& r : perguntas)
        exclusoes += r.title == "Aviso de Exclusão!";
    EXPECT_EQ(exclusoes, 3);

    EXPECT_EQ(DM->qryUsuarios.recordCount(), 1);
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 0);
    EXPECT_EQ(form->DBEdit2->text(), "ANA");
    EXPECT_EQ(usuarioNoServidor(4)->recordCount(), 1);
}

TEST_F(Usuarios, AnInactiveUserLeavesTheSearchAndCannotLogIn) {
    criaUsuario(70, "TEMPORARIO");
    abreUsuario("TEMPORARIO");
    form->cxDBCheckBox1->click();
    QTest::keyClick(form->DBEdit2, Qt::Key_F2);
    EXPECT_EQ(usuarioNoServidor(70)->fieldByName("INATIVO").asString(), "S");
    form->pg01->setCurrentIndex(0);
    pesquisa(*form, "TEMPO");
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
    pesquisa(*form, "");
    EXPECT_FALSE(coluna(*form, "NOME").contains("TEMPORARIO"));
    abreLogin("TEMPORARIO", "1234");
    EXPECT_FALSE(DM->UsuarioLogado());
}

TEST_F(Usuarios, EmptyRequiredFieldsStopThePostAndTakeTheFocus) {
    const int antes = abre("select count(*) from kv_usuarios")->field(0).asInteger();
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F1);
    anotaErro();
    QTest::keyClick(form->DBEdit2, Qt::Key_F2);
    ASSERT_EQ(titulos, QStringList{"Erro ao atualizar"});
    EXPECT_EQ(textos[0], "O Campo NOME deve ser preenchido!");
    EXPECT_TRUE(focusReaches(form->DBEdit2));
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Insert);

    digita(form->DBEdit2, "SEM SENHA");
    anotaErro();
    QTest::keyClick(form->DBEdit2, Qt::Key_F2);
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(textos[1], "O Campo SENHA deve ser preenchido!");
    EXPECT_TRUE(focusReaches(form->cxDBTextEdit24));

    QTest::keyClick(form->cxDBTextEdit24, Qt::Key_F3);
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);
    EXPECT_TRUE(DM->qryUsuarios.isEmpty());
    EXPECT_EQ(form->DBEdit2->text(), "");
    EXPECT_EQ(abre("select count(*) from kv_usuarios")->field(0).asInteger(), antes);
    EXPECT_TRUE(alertas().isEmpty());
}

TEST_F(Usuarios, ChangingOnesOwnRowCountsAtOnce) {
    criaUsuario(80, "CHEFE");
    entraComo("CHEFE", "1234");
    abreUsuario("CHEFE");
    form->cxDBCheckBox9->click(); // "Cadastro Usuarios" off
    digita(form->DBEdit2, "CHEFE GERAL");
    QTest::keyClick(form->DBEdit2, Qt::Key_F2);
    ASSERT_EQ(usuarioNoServidor(80)->fieldByName("USUARIOS").asString(), "N");
    // Still logged in under the new name, without the right.
    ASSERT_TRUE(DM->UsuarioLogado());
    EXPECT_EQ(DM->qryLogin.fieldByName("NOME").asString(), "CHEFE GERAL");
    EXPECT_FALSE(DM->DireitoConcedido("USUARIOS"));
    EXPECT_TRUE(DM->DireitoConcedido("CRM"));
    frmPrincipal->dxBarLargeButton36->click();
    EXPECT_EQ(alertas().last(), "Atenção! / Acesso negado!");
}

TEST_F(Usuarios, AFailedLoadOfTheChosenUserClosesTheRegister) {
    pesquisa(*form, "MARIA");
    DM->DwConexao.setPort(1);
    anotaErro();
    QTest::keyClick(form->cxGrid->view(), Qt::Key_Return);
    ASSERT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(textos[0].startsWith("Erro : O servidor 127.0.0.1:1 não aceitou a conexão."))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains("Socket")) << textos[0].toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmUsuarios, nullptr);
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
}

TEST_F(Usuarios, AChangeOfUserClosesEveryScreenSoNoRightOutlivesItsUser) {
    // ADMIN has the register and the CRM open; MARIA, who holds neither right, takes over.
    frmPrincipal->dxBarLargeButton48->click();
    ASSERT_EQ(frmPrincipal->Image3->subWindowList().size(), 2);
    respondeLogin([](TfrmLogin& login) { entra(login, "MARIA", "1234"); });
    frmPrincipal->dxBarLargeButton37->click();
    EXPECT_EQ(DM->qryLogin.fieldByName("NOME").asString(), "MARIA");
    EXPECT_EQ(frmUsuarios, nullptr);
    EXPECT_EQ(frmCRM, nullptr);
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
    // She cannot reach the register again, nor grant herself its right.
    EXPECT_EQ(abreUsuarios(), nullptr);
    EXPECT_EQ(alertas().last(), "Atenção! / Acesso negado!");
    EXPECT_EQ(usuarioNoServidor(2)->fieldByName("USUARIOS").asString(), "N");
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Usuarios, AChangeOfUserAsksBeforeDroppingAnUnsavedEdit) {
    abreUsuario("JOAO");
    digita(form->DBEdit2, "JOAO PEDRO");
    ASSERT_EQ(DM->qryUsuarios.state(), DataSetState::Edit);
    const qsizetype dialogos = script.records(Kind::Dialog).size();

    // Cancel keeps the edit, the screen and the user: no login dialog.
    script.answerDialog(QDialog::Rejected);
    frmPrincipal->dxBarLargeButton37->click();
    ASSERT_EQ(script.records(Kind::Dialog).size(), dialogos + 1);
    EXPECT_EQ(script.records(Kind::Dialog).last().title, "Sair?");
    EXPECT_EQ(frmUsuarios, form);
    EXPECT_EQ(form->DBEdit2->text(), "JOAO PEDRO");
    EXPECT_EQ(DM->qryLogin.fieldByName("NOME").asString(), "ADMIN");

    // OK drops it, closes the screen and goes on to the login.
    script.answerDialog(QDialog::Accepted);
    respondeLogin([](TfrmLogin& login) { entra(login, "ANA", "1234"); });
    frmPrincipal->dxBarLargeButton37->click();
    EXPECT_EQ(frmUsuarios, nullptr);
    EXPECT_EQ(DM->qryLogin.fieldByName("NOME").asString(), "ANA");
    EXPECT_EQ(usuarioNoServidor(3)->fieldByName("NOME").asString(), "JOAO");
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Usuarios, ClosingTheScreensWindowAsksLikeEsc) {
    abreUsuario("ANA");
    digita(form->DBEdit2, "ANA LUCIA");
    script.answerDialog(QDialog::Rejected);
    EXPECT_FALSE(form->parentWidget()->close());
    EXPECT_EQ(frmUsuarios, form);
    EXPECT_EQ(script.records(Kind::Dialog).last().title, "Sair?");
    EXPECT_EQ(form->DBEdit2->text(), "ANA LUCIA");
}

TEST_F(Usuarios, TheSearchMatchesOnlyTheColumnsTheGridShows) {
    // Every demo user's password is a number; none shows in the grid.
    pesquisa(*form, "1234");
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
    const QString sql = form->qryConsulta.sql();
    EXPECT_FALSE(sql.contains("SENHA")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("KV_USUARIOS.CRM")) << sql.toStdString();
    for (const char* coluna : {"IDUSUARIO", "NOME", "ULTIMA_ATUALIZACAO"})
        EXPECT_TRUE(sql.contains(QStringLiteral("UPPER(KV_USUARIOS.%1)").arg(coluna))) << coluna;
    // What the grid shows is still found.
    pesquisa(*form, "ARI");
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"MARIA"});
    pesquisa(*form, "3");
    EXPECT_TRUE(coluna(*form, "IDUSUARIO").contains("3"));
    // A column hidden from the header is left out too.
    form->cxGrid->setColumnVisible("NOME", false);
    pesquisa(*form, "ARI");
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
}

TEST_F(Usuarios, TheRibbonOpensTheRegisterOnceAndAsksTheRight) {
    EXPECT_EQ(form->windowTitle(), "Cadastro de Usuarios");
    EXPECT_EQ(form->lblCaption->text(), "User:");
    EXPECT_EQ(form->pg02->tabText(0), "Dados Cadastrais");
    EXPECT_EQ(abreUsuarios(), form);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList()[0]->isMaximized());
    // The record page is empty until a user is chosen.
    EXPECT_TRUE(DM->qryUsuarios.active());
    EXPECT_TRUE(DM->qryUsuarios.isEmpty());
    EXPECT_EQ(form->DBText2->text(), "");
    entraComo("ANA", "1234"); // CRM only
    form->butSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frmUsuarios, nullptr);
    EXPECT_EQ(abreUsuarios(), nullptr);
    EXPECT_EQ(alertas().last(), "Atenção! / Acesso negado!");
}

} // namespace
