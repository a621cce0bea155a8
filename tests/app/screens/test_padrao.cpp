// The base search form against the real server: the search over every column type, with
// quotes and wildcards; the task that runs it off the form's thread with the grid detached,
// handing back its result and its errors; the search page's keys, the pages and the export.
#include "test_padrao_apoio.h"

#include "app/library/u_frmQuestionar.h"
#include "tests/platform/data/zzsilentserver.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeView>

namespace {

// A search form over any table, as a derived form configures one.
class TFrmTeste : public TFrmPadrao {
public:
    TFrmTeste(const QString& sql, const QString& tabela, const QStringList& campos) {
        qryConsulta.setSql(sql);
        sqlPadrao = sql;
        Tabela = tabela;
        QList<GridColumn> colunas;
        for (const QString& campo : campos) {
            GridColumn c;
            c.field = c.caption = campo;
            colunas.append(c);
        }
        cxGrid->setColumns(colunas);
        FormCreate();
    }
    void CarregaCadastro() override { ++carregados; }
    int carregados = 0;
};

class Padrao : public TelaTest {
protected:
    // A row of the sales notes, as the server has it.
    std::unique_ptr<RemoteDataSet> nota(const QString& condicao) {
        return abre("select first 1 * from cadnot where " + condicao + " order by ic");
    }
    void SetUp() override {
        TelaTest::SetUp();
        notas = std::make_unique<TFrmTeste>("select * from cadnot where ic = :ic", "CADNOT",
                                            QStringList{"IC", "NOTA", "DATA", "VALO"});
        notas->show();
    }
    void TearDown() override {
        notas.reset();
        TelaTest::TearDown();
    }
    std::unique_ptr<TFrmTeste> notas;
};

const QRegularExpression kStatus(R"(^(\d+) registro\(s\) recebido\(s\) em (\d+) segundos\.$)");

int registrosNoStatus(const TFrmPadrao& form) {
    const auto m = kStatus.match(form.TextoStatus(1));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(Padrao, EmptyTextListsEveryActiveUser) {
    TfrmUsuarios* form = abreUsuarios();
    ASSERT_NE(form, nullptr);
    pesquisa(*form, "");
    const QStringList nomes = coluna(*form, "NOME");
    for (const char* ativo : {"ADMIN", "MARIA", "JOAO", "ANA"})
        EXPECT_TRUE(nomes.contains(ativo)) << ativo;
    EXPECT_FALSE(nomes.contains("CARLOS")); // inactive
    EXPECT_EQ(registrosNoStatus(*form), nomes.size()) << form->TextoStatus(1).toStdString();
    EXPECT_TRUE(form->qryConsulta.sql().endsWith(" where KV_USUARIOS.INATIVO = 'N'"))
        << form->qryConsulta.sql().toStdString();
    EXPECT_TRUE(interacoes().isEmpty());
}

TEST_F(Padrao, TheInactiveFilterJoinsTheFormsConditionOncePerSearch) {
    TFrmTeste usuarios("select * from kv_usuarios where idusuario = :idusuario", "KV_USUARIOS",
                       {"NOME"});
    usuarios.inativos = true;
    usuarios.Whereadicional = "KV_USUARIOS.IDUSUARIO > 1";
    const QString filtrado = " where KV_USUARIOS.IDUSUARIO > 1 AND KV_USUARIOS.INATIVO = 'N'";
    for (int vez = 0; vez < 3; ++vez) {
        pesquisa(usuarios, "");
        EXPECT_TRUE(usuarios.qryConsulta.sql().endsWith(filtrado))
            << vez << ": " << usuarios.qryConsulta.sql().toStdString();
        EXPECT_EQ(usuarios.qryConsulta.sql().count("INATIVO"), 1) << vez;
        EXPECT_EQ(usuarios.Whereadicional, "KV_USUARIOS.IDUSUARIO > 1") << vez;
    }
    EXPECT_FALSE(coluna(usuarios, "NOME").contains("ADMIN")); // IDUSUARIO 1
    EXPECT_FALSE(coluna(usuarios, "NOME").contains("CARLOS"));
    // "Listar Inativos" ticked: the form's own condition alone.
    usuarios.CbListarInativos->setChecked(true);
    pesquisa(usuarios, "");
    EXPECT_TRUE(usuarios.qryConsulta.sql().endsWith(" where KV_USUARIOS.IDUSUARIO > 1"));
    EXPECT_TRUE(coluna(usuarios, "NOME").contains("CARLOS"));
}

TEST_F(Padrao, TextIsMatchedAgainstEveryColumnOfEveryType) {
    auto linha = nota("nota is not null and valo > 100");
    ASSERT_FALSE(linha->isEmpty());
    const QString ic = linha->fieldByName("IC").asString();

    // Text: the note number, anywhere in the column.
    pesquisa(*notas, linha->fieldByName("NOTA").asString().mid(1));
    EXPECT_TRUE(coluna(*notas, "IC").contains(ic));

    // A number typed with a decimal comma is searched as the database writes it.
    const double valor = linha->fieldByName("VALO").asFloat();
    const QString digitado = QString::number(valor, 'f', 2).replace('.', ',');
    pesquisa(*notas, digitado);
    EXPECT_EQ(notas->EdtPesquisa->text(), QString::number(valor, 'f', 2));
    EXPECT_TRUE(coluna(*notas, "IC").contains(ic)) << digitado.toStdString();

    // "Começa com" on the integer key.
    pesquisa(*notas, ic, false);
    EXPECT_TRUE(coluna(*notas, "IC").contains(ic));

    // A date is searched as "yyyy-mm-dd", which is how timestamps read as text.
    const QDate dia = linha->fieldByName("DATA").asDate();
    pesquisa(*notas, dia.toString("dd/MM/yyyy"));
    EXPECT_EQ(notas->EdtPesquisa->text(), dia.toString("yyyy-MM-dd"));
    auto mesmoDia = abre(QString("select count(*) from cadnot where cast(data as date) = '%1'")
                             .arg(dia.toString("yyyy-MM-dd")));
    EXPECT_EQ(notas->cxGrid->rowCount(), mesmoDia->field(0).asInteger());
    for (int r = 0; r < notas->cxGrid->rowCount(); ++r)
        EXPECT_EQ(notas->cxGrid->value(r, "DATA").toDateTime().date(), dia);
    EXPECT_TRUE(notas->qryConsulta.sql().contains("UPPER(CADNOT.DATA) like '%" +
                                                  dia.toString("yyyy-MM-dd") + "%'"));
    EXPECT_TRUE(interacoes().isEmpty());
}

// A text with letters past ASCII is found in the text columns of a register whose grid also
// shows numbers and dates, which the engine cannot compare such a text with.
TEST_F(Padrao, AccentedTextIsFoundInTheTextColumnsBesideNumbersAndDates) {
    criaUsuario(61, "JOSÉ AUDITOR");
    TfrmUsuarios* usuarios = abreUsuarios();
    for (const char* texto : {"JOSÉ", "josé aud", "É AUDITOR"}) {
        pesquisa(*usuarios, texto);
        EXPECT_EQ(coluna(*usuarios, "NOME").join(", ").toStdString(), "JOSÉ AUDITOR") << texto;
    }
    pesquisa(*usuarios, "JOSÉ", false);
    EXPECT_EQ(coluna(*usuarios, "NOME").join(", ").toStdString(), "JOSÉ AUDITOR");

    TFrmTeste clientes("select * from cadcli where numero = :numero", "CADCLI",
                       {"NUMERO", "NOME", "DATANASC", "CIDADE", "CODIGO_PAIS", "DATCAD"});
    clientes.show();
    // What each search must find: the customers whose name or city holds the text, matched here.
    auto cadastro = abre("select numero, nome, cidade, datanasc from cadcli");
    const auto clientesCom = [&](const QString& texto, bool contenha) {
        QStringList numeros;
        for (cadastro->first(); !cadastro->eof(); cadastro->next()) {
            for (const char* campo : {"NOME", "CIDADE"}) {
                const QString valor = cadastro->fieldByName(campo).asString().toUpper();
                if (contenha ? valor.contains(texto.toUpper())
                             : valor.startsWith(texto.toUpper())) {
                    numeros.append(cadastro->fieldByName("NUMERO").asString());
                    break;
                }
            }
        }
        numeros.sort();
        return numeros;
    };
    const struct {
        const char* texto;
        bool contenha;
    } casos[] = {
        {"JOÃO", true}, {"CONCEIÇÃO", true},      {"SÃO", true}, {"ção", true}, {"É", true},
        {"SÃO", false}, {"RIBEIRÃO PRETO", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        pesquisa(clientes, caso.texto, caso.contenha);
        QStringList achados = coluna(clientes, "NUMERO");
        achados.sort();
        const QStringList esperados = clientesCom(caso.texto, caso.contenha);
        EXPECT_FALSE(esperados.isEmpty());
        EXPECT_EQ(achados.join(", ").toStdString(), esperados.join(", ").toStdString());
        EXPECT_EQ(registrosNoStatus(clientes), esperados.size());
    }

    // The same register still finds its dates and its numbers.
    cadastro->first();
    while (cadastro->fieldByName("DATANASC").isNull())
        cadastro->next();
    const QString numero = cadastro->fieldByName("NUMERO").asString();
    pesquisa(clientes, cadastro->fieldByName("DATANASC").asDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(coluna(clientes, "NUMERO").contains(numero)) << numero.toStdString();
    pesquisa(clientes, numero.right(4), false);
    EXPECT_TRUE(clientes.qryConsulta.sql().contains("UPPER(CADCLI.CODIGO_PAIS) like"));
    EXPECT_TRUE(interacoes().isEmpty());
}

// Whatever the user types, the search runs: a text of any alphabet, signs and symbols, or
// longer than any column, finds what holds it (here nothing) and opens no error window.
TEST_F(Padrao, NoTypedTextMakesTheSearchFail) {
    TfrmUsuarios* form = abreUsuarios();
    const QString textos[] = {
        "名前",
        "Ωμέγα",
        "😀",
        "€ 1º ª",
        "ÿ",
        "\u00A0",
        "ÇÃO" + QString(400, u'Ç'),
        QString(2000, u'x'),
    };
    for (const QString& texto : textos) {
        SCOPED_TRACE(texto.left(20).toStdString());
        for (bool contenha : {true, false}) {
            pesquisa(*form, texto, contenha);
            EXPECT_EQ(registrosNoStatus(*form), 0) << form->TextoStatus(1).toStdString();
        }
    }
    EXPECT_TRUE(interacoes().isEmpty());
}

TEST_F(Padrao, BlobColumnsAreLeftOutOfTheSearchEvenWhenShown) {
    TFrmTeste pedidos("select cadorc.loja, cadorc.id, cadorc.kv_rastreio, cadorc.observacao from "
                      "cadorc where cadorc.id = :id",
                      "CADORC", {"LOJA", "ID", "KV_RASTREIO", "OBSERVACAO"});
    pesquisa(pedidos, "01");
    const QString sql = pedidos.qryConsulta.sql();
    EXPECT_TRUE(sql.contains("UPPER(CADORC.KV_RASTREIO) like '%01%'")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("CADORC.OBSERVACAO)"));
    EXPECT_FALSE(sql.contains("CADORC.KV_XML"));
    // A column of the table the grid does not show is not searched either.
    EXPECT_FALSE(sql.contains("CADORC.CLIENTE)"));
    EXPECT_GT(pedidos.cxGrid->rowCount(), 0);
    EXPECT_TRUE(interacoes().isEmpty());
}

TEST_F(Padrao, QuotesStayTextAndWildcardsStayWildcards) {
    criaUsuario(60, "D'AVILA");
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "d'av");
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"D'AVILA"});
    pesquisa(*form, "'");
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"D'AVILA"});
    // A text that would end the literal and add a condition finds nothing, and breaks nothing.
    pesquisa(*form, "X' OR '1'='1");
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
    EXPECT_EQ(registrosNoStatus(*form), 0);
    EXPECT_TRUE(interacoes().isEmpty());
    // "_" is any one character, "%" anything.
    pesquisa(*form, "A_A");
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"ANA"});
    pesquisa(*form, "M%A", false);
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"MARIA"});
    pesquisa(*form, "%");
    EXPECT_GE(form->cxGrid->rowCount(), 5);
}

TEST_F(Padrao, TheSearchRunsOffTheFormsThreadWithTheGridDetached) {
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "");
    ASSERT_GT(form->cxGrid->rowCount(), 0);

    // A server that takes the request and never answers: the search cannot end before the
    // time-out, yet the command returns at once and the form's thread keeps running.
    const SilentServer mudo;
    ASSERT_GT(mudo.port(), 0);
    DM->DwConexao.setPort(mudo.port());
    DM->DwConexao.setRequestTimeoutMs(3000);
    anotaErro();
    anotaErro();
    form->EdtPesquisa->setText("ANA");
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F6);
    // Back from the command before the search has ended, and with no error yet.
    ASSERT_TRUE(form->Pesquisando());
    EXPECT_TRUE(titulos.isEmpty());

    // While it runs: the wait window covers the screen, the grid shows nothing and ignores
    // double clicks, the form takes no keys and does not close.
    ASSERT_NE(frmLoading, nullptr);
    EXPECT_TRUE(frmLoading->isVisible());
    EXPECT_EQ(form->cxGridDBTableView1->dataSource(), nullptr);
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
    emit form->cxGrid->rowDoubleClicked(0);
    EXPECT_EQ(form->pg01->currentIndex(), 0);
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F7);
    EXPECT_EQ(form->EdtPesquisa->text(), "ANA");
    QTest::keyClick(form->EdtPesquisa, Qt::Key_Escape);
    form->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frmUsuarios, form);
    int tiques = 0;
    QTimer relogioDaTela;
    QObject::connect(&relogioDaTela, &QTimer::timeout, [&] { ++tiques; });
    relogioDaTela.start(50);
    aguarda(*form);
    EXPECT_GT(tiques, 5); // the form's thread ran while the task waited for the server

    // Both the column lookup and the search timed out; each came back as an error window.
    ASSERT_EQ(titulos, (QStringList{"Erro", "Erro"}));
    EXPECT_TRUE(textos[0].startsWith("Erro : O servidor 127.0.0.1:")) << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith("O servidor 127.0.0.1:")) << textos[1].toStdString();
    EXPECT_TRUE(textos[1].contains("não respondeu a tempo")) << textos[1].toStdString();
    EXPECT_TRUE(textos[1].contains("\nDetalhe técnico: Socket Error: ")) << textos[1].toStdString();
    EXPECT_EQ(frmLoading, nullptr);
    EXPECT_EQ(form->cxGridDBTableView1->dataSource(), &form->dsConsulta);
    EXPECT_FALSE(form->qryConsulta.active());
    EXPECT_EQ(registrosNoStatus(*form), 0);

    // The next search, with the server back, fills the re-attached grid.
    apontaServidor();
    pesquisa(*form, "ANA");
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"ANA"});
    emit form->cxGrid->rowDoubleClicked(0);
    EXPECT_EQ(form->pg01->currentIndex(), 1);
}

TEST_F(Padrao, AnUnreachableServerIsReportedAndTheScreenComesBack) {
    TfrmUsuarios* form = abreUsuarios();
    DM->DwConexao.setPort(1);
    anotaErro();
    anotaErro();
    pesquisa(*form, "ANA");
    ASSERT_EQ(titulos, (QStringList{"Erro", "Erro"}));
    // What failed first, in Portuguese; the technical text (with "Socket") after it.
    EXPECT_TRUE(textos[0].startsWith("Erro : O servidor 127.0.0.1:1 não aceitou a conexão."))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith("O servidor 127.0.0.1:1 não aceitou a conexão."))
        << textos[1].toStdString();
    EXPECT_TRUE(textos[1].contains("\nDetalhe técnico: Socket Error: ")) << textos[1].toStdString();
    // However long the failure took on a loaded machine.
    EXPECT_EQ(registrosNoStatus(*form), 0) << form->TextoStatus(1).toStdString();
    EXPECT_EQ(form->cxGridDBTableView1->dataSource(), &form->dsConsulta);
    EXPECT_EQ(frmLoading, nullptr);
    // The connection's status reached the main window from the task.
    EXPECT_EQ(frmPrincipal->TextoPainel(TfrmPrincipal::pnStatus), "Status : Desconectado");

    // Without a text nothing is looked up: one window, for the search.
    titulos.clear();
    anotaErro();
    pesquisa(*form, "");
    EXPECT_EQ(titulos, QStringList{"Erro"});
}

TEST_F(Padrao, EnterOrDoubleClickOnARowOpensItOnTheRecordPage) {
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "");
    const int maria = int(coluna(*form, "NOME").indexOf("MARIA"));
    ASSERT_GE(maria, 0);
    form->cxGrid->setCurrentRow(maria);
    QTest::keyClick(form->cxGrid->view(), Qt::Key_Return);
    EXPECT_EQ(form->pg01->currentIndex(), 1);
    EXPECT_EQ(DM->qryUsuarios.fieldByName("NOME").asString(), "MARIA");
    EXPECT_EQ(form->DBEdit2->text(), "MARIA");
    EXPECT_EQ(form->DBText2->text(), "MARIA");
    EXPECT_TRUE(focusReaches(form->DBEdit2));
    EXPECT_EQ(form->oldValue, "MARIA"); // the text the edit held when it took the focus

    form->pg01->setCurrentIndex(0);
    const int joao = int(coluna(*form, "NOME").indexOf("JOAO"));
    form->cxGrid->setCurrentRow(joao);
    emit form->cxGrid->rowDoubleClicked(joao);
    EXPECT_EQ(form->pg01->currentIndex(), 1);
    EXPECT_EQ(form->DBEdit2->text(), "JOAO");

    // Enter anywhere else moves on to the next control.
    reativa(*form);
    form->DBEdit2->setFocus();
    QTest::keyClick(form->DBEdit2, Qt::Key_Return);
    EXPECT_TRUE(focusReaches(form->cxDBTextEdit24));
}

TEST_F(Padrao, LeavingTheSearchPageAsksBeforeDroppingAnEdit) {
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "");
    const QStringList nomes = coluna(*form, "NOME");
    form->cxGrid->setCurrentRow(int(nomes.indexOf("MARIA")));
    form->SetaFocus();
    form->DBEdit2->setText("MARIANA");
    ASSERT_EQ(DM->qryUsuarios.state(), DataSetState::Edit);

    // Back to the search, another row, and back: "No" keeps the edit.
    form->pg01->setCurrentIndex(0);
    form->cxGrid->setCurrentRow(int(nomes.indexOf("JOAO")));
    script.answerYesNo(false);
    form->pg01->setCurrentIndex(1);
    EXPECT_EQ(form->DBEdit2->text(), "MARIANA");
    ASSERT_EQ(script.records(Kind::YesNo).size(), 1);
    EXPECT_EQ(script.records(Kind::YesNo)[0].text, "Deseja abandonar o lançamento?");
    // "Yes" loads the chosen row.
    form->pg01->setCurrentIndex(0);
    script.answerYesNo(true);
    form->pg01->setCurrentIndex(1);
    EXPECT_EQ(form->DBEdit2->text(), "JOAO");
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);
    EXPECT_EQ(usuarioNoServidor(2)->fieldByName("NOME").asString(), "MARIA");
}

TEST_F(Padrao, F7ClearsTheSearchAndF9ExportsTheGrid) {
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "");
    const int linhas = form->cxGrid->rowCount();
    script.answerFileName(caminho("usuarios.txt"));
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F9);
    QFile arquivo(caminho("usuarios.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList conteudo =
        QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(conteudo.size(), linhas + 1);
    EXPECT_TRUE(conteudo[0].startsWith("Id. usuario")) << conteudo[0].toStdString();
    // Times of the change as users read them.
    EXPECT_TRUE(
        QRegularExpression(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)").match(conteudo[1]).hasMatch())
        << conteudo[1].toStdString();
    ASSERT_EQ(script.records(Kind::Desktop).size(), 1);
    EXPECT_EQ(script.records(Kind::Desktop)[0].text,
              QUrl::fromLocalFile(caminho("usuarios.txt")).toString());
    // A cancelled export opens nothing.
    script.answerFileName(QString());
    form->butExportar->click();
    EXPECT_EQ(script.records(Kind::Desktop).size(), 1);

    form->EdtPesquisa->setText("ANA");
    QTest::keyClick(form->EdtPesquisa, Qt::Key_F7);
    EXPECT_EQ(form->EdtPesquisa->text(), "");
    EXPECT_FALSE(form->qryConsulta.active());
    EXPECT_EQ(form->cxGrid->rowCount(), 0);
    EXPECT_EQ(form->qryConsulta.sql(), form->sqlPadrao);
    EXPECT_TRUE(focusReaches(form->EdtPesquisa));
}

TEST_F(Padrao, EnterInTheSearchEditSearchesOnlyWithText) {
    TfrmUsuarios* form = abreUsuarios();
    form->EdtPesquisa->setFocus();
    QTest::keyClick(form->EdtPesquisa, Qt::Key_Return);
    EXPECT_FALSE(form->Pesquisando());
    EXPECT_FALSE(form->qryConsulta.active());
    QTest::keyClicks(form->EdtPesquisa, "joa");
    EXPECT_EQ(form->EdtPesquisa->text(), "JOA"); // typed text is upper-cased
    QTest::keyClick(form->EdtPesquisa, Qt::Key_Enter);
    aguarda(*form);
    EXPECT_EQ(coluna(*form, "NOME"), QStringList{"JOAO"});
    EXPECT_TRUE(focusReaches(form->cxGrid->view())); // the grid has rows
    pesquisa(*form, "NINGUEM");
    EXPECT_TRUE(focusReaches(form->EdtPesquisa));
}

TEST_F(Padrao, EscLeavesUnlessAnEditIsKept) {
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "ANA");
    form->SetaFocus();
    form->DBEdit2->setText("ANA MARIA");
    script.answerDialog(QDialog::Rejected);
    QTest::keyClick(form->DBEdit2, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frmUsuarios, form);
    ASSERT_EQ(script.records(Kind::Dialog).size(), 1);
    EXPECT_EQ(script.records(Kind::Dialog)[0].title, "Sair?");
    script.answerDialog(QDialog::Accepted);
    form->butSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmUsuarios, nullptr);
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
    // Closing dropped the edit and the datasets.
    EXPECT_FALSE(DM->qryUsuarios.active());
    EXPECT_EQ(usuarioNoServidor(4)->fieldByName("NOME").asString(), "ANA");
    // Opened again, it starts afresh.
    TfrmUsuarios* outra = abreUsuarios();
    EXPECT_NE(outra, nullptr);
    EXPECT_EQ(outra->pg01->currentIndex(), 0);
    EXPECT_TRUE(DM->qryUsuarios.active());
    EXPECT_TRUE(DM->qryUsuarios.isEmpty());
}

TEST_F(Padrao, CtrlPRunsThePrintClickOnlyWhenTheFormHasOne) {
    int impressos = 0;
    QTest::keyClick(notas->EdtPesquisa, Qt::Key_P, Qt::ControlModifier);
    notas->butImprimirClick = [&] { ++impressos; };
    QTest::keyClick(notas->EdtPesquisa, Qt::Key_P, Qt::ControlModifier);
    notas->butImprimir->click();
    EXPECT_EQ(impressos, 2);
}

TEST_F(Padrao, ANewRecordEmptiesThePlainEditsTaggedOne) {
    auto* limpa = new QLineEdit("antigo", notas->pg02);
    limpa->setProperty("Tag", 1);
    auto* fica = new QLineEdit("fica", notas->pg02);
    notas->butPadraoIncluirClick();
    EXPECT_EQ(notas->pg01->currentIndex(), 1);
    EXPECT_EQ(limpa->text(), "");
    EXPECT_EQ(fica->text(), "fica");
    // A bound edit tagged 1 keeps its field's value: emptying it would write the field.
    TfrmUsuarios* form = abreUsuarios();
    pesquisa(*form, "JOAO");
    form->SetaFocus();
    form->DBEdit2->setProperty("Tag", 1);
    form->LimpaCamposTAG1();
    EXPECT_EQ(form->DBEdit2->text(), "JOAO");
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Browse);
}

TEST_F(Padrao, AnyKeyInTheSearchEditMovesAStatusChoiceOffAndamento) {
    auto* grupo = new QGroupBox(notas->gbPesquisa);
    grupo->setObjectName("rgStatus");
    auto* andamento = new QRadioButton("Andamento", grupo);
    new QRadioButton("Finalizado", grupo);
    auto* todos = new QRadioButton("Todos", grupo);
    andamento->setChecked(true);
    QTest::keyClick(notas->EdtPesquisa, Qt::Key_A);
    EXPECT_TRUE(todos->isChecked());
    EXPECT_EQ(notas->EdtPesquisa->text(), "A");
}

TEST_F(Padrao, ColumnsCanBeHiddenFromTheHeader) {
    TfrmUsuarios* form = abreUsuarios();
    const QList<QAction*> itens = form->cxGrid->view()->header()->actions();
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[2]->text(), "última atualização");
    itens[2]->setChecked(false);
    EXPECT_FALSE(form->cxGrid->isColumnVisible("ULTIMA_ATUALIZACAO"));
    itens[2]->setChecked(true);
    EXPECT_TRUE(form->cxGrid->isColumnVisible("ULTIMA_ATUALIZACAO"));
}

} // namespace
