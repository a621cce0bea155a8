// The CRM screen against the demo database: opened from the ribbon, its salesperson (by code)
// and period filters (to the end of the end date), the summary with its done percentage, the
// print refused without rows, "Ver Conversa", the export and the way out.
#include "tests/app/test_relatorios_apoio.h"

#include "app/screens/u_frmCRM.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class CRM : public TelaCRMTest {
protected:
    void SetUp() override {
        TelaCRMTest::SetUp();
        frmPrincipal->dxBarLargeButton48->click();
        ASSERT_NE(frmCRM, nullptr);
    }

    static void escolhe(const QString& nome) { TelaCRMTest::escolhe(*frmCRM->cmbVendedor, nome); }

    // The period of the CRM cases: day D to D+2.
    static void periodoDosCasos() {
        frmCRM->dtIni->setDate(diaCasos());
        frmCRM->dtFim->setDate(diaCasos().addDays(2));
    }

    // The contacts' times as the database holds them, in the machine's time zone as the
    // expectations are written: the rows keep the stored wall-clock digits, whatever zone.
    static QList<QDateTime> horarios() {
        QList<QDateTime> lista;
        RemoteDataSet& crm = DM->qryCRM;
        for (int i = 0; i < crm.recordCount(); ++i) {
            const QDateTime v = crm.valueAt(i, crm.fieldByName("DATA_HORA").index()).toDateTime();
            lista.append(QDateTime(v.date(), v.time()));
        }
        return lista;
    }
};

TEST_F(CRM, OpensMaximizedOnTheLastFifteenDaysWithNothingChosenYet) {
    EXPECT_EQ(frmCRM->windowTitle(), QStringLiteral("CRM"));
    EXPECT_EQ(frmCRM->lblTitulo->text(), QStringLiteral("Módulo CRM"));
    auto* janela = qobject_cast<QMdiSubWindow*>(frmCRM->parentWidget());
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->isMaximized());
    EXPECT_EQ(frmCRM->dtIni->date(), QDate::currentDate().addDays(-15));
    EXPECT_EQ(frmCRM->dtFim->date(), QDate::currentDate());
    EXPECT_EQ(itens(*frmCRM->cmbVendedor), QStringList{"Todos"} + vendedoresComCrm());
    EXPECT_EQ(frmCRM->cmbVendedor->currentIndex(), -1);
    EXPECT_FALSE(DM->qryCRM.active());
    EXPECT_FALSE(frmCRM->pnlConversa->isVisible());
    EXPECT_EQ(frmCRM->PageControl1->tabText(0), QStringLiteral("Detalhe"));
    EXPECT_EQ(frmCRM->PageControl1->tabText(1), QStringLiteral("Resumo"));
    // A second click brings up the same screen.
    TfrmCRM* primeira = frmCRM;
    frmPrincipal->dxBarLargeButton48->click();
    EXPECT_EQ(frmCRM, primeira);
    EXPECT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
}

TEST_F(CRM, SalespersonAndPeriodFilterTheLogToTheEndOfTheEndDate) {
    periodoDosCasos();
    EXPECT_FALSE(DM->qryCRM.active()) << "no salesperson chosen yet";
    const QString primeiro = nomeVendedor("001");
    escolhe(primeiro);
    ASSERT_TRUE(DM->qryCRM.active());
    EXPECT_EQ(DM->qryCRM.paramByName("VEND").asString(), "001");
    EXPECT_EQ(DM->qryCRM.paramByName("INI").value().toDateTime(), diaCasos().startOfDay());
    EXPECT_EQ(DM->qryCRM.paramByName("FIM").value().toDateTime(),
              diaCasos().addDays(3).startOfDay());
    // 23:59 of the end date is in; the next day, from its midnight on, is out.
    const QList<QDateTime> lista = horarios();
    EXPECT_EQ(lista.size(), 6);
    EXPECT_TRUE(lista.contains(QDateTime(diaCasos(), QTime(9, 0))));
    EXPECT_TRUE(lista.contains(QDateTime(diaCasos().addDays(2), QTime(23, 59))));
    EXPECT_FALSE(lista.contains(QDateTime(diaCasos().addDays(3), QTime(0, 0))));
    EXPECT_FALSE(lista.contains(QDateTime(diaCasos().addDays(3), QTime(0, 0, 1))));
    // Newest first, and the grid with its footer.
    EXPECT_EQ(lista.first(), QDateTime(diaCasos().addDays(2), QTime(23, 59)));
    EXPECT_EQ(frmCRM->cxGrid2->rowCount(), 6);
    EXPECT_EQ(frmCRM->cxGrid2->footerText("NOME"), QStringLiteral("06 registros"));
    EXPECT_EQ(frmCRM->cxGrid2->footerText("RETORNO"), QStringLiteral("150,00"));
    EXPECT_EQ(frmCRM->cxGrid2->displayText(0, "DATA_HORA"),
              diaCasos().addDays(2).toString("dd/MM/yyyy") + " 23:59:00");

    // "Todos" lists both salespeople of the period.
    escolhe(QStringLiteral("Todos"));
    EXPECT_EQ(DM->qryCRM.paramByName("VEND").asString(), "%");
    EXPECT_EQ(DM->qryCRM.recordCount(), 8);

    // A name typed into the choice is no choice: changing the date then reloads nothing.
    frmCRM->cmbVendedor->setEditText(primeiro);
    frmCRM->dtFim->setDate(diaCasos().addDays(5));
    EXPECT_EQ(DM->qryCRM.paramByName("FIM").value().toDateTime(),
              diaCasos().addDays(3).startOfDay());
    EXPECT_EQ(DM->qryCRM.recordCount(), 8);
}

TEST_F(CRM, PeriodButtonsSetTheLastDaysUpToTodayAndReload) {
    escolhe(QStringLiteral("Todos"));
    const std::pair<QPushButton*, int> botoes[] = {
        {frmCRM->but5, 5}, {frmCRM->but15, 15}, {frmCRM->but30, 30}, {frmCRM->but60, 60}};
    const QDate hoje = QDate::currentDate();
    for (const auto& [botao, dias] : botoes) {
        SCOPED_TRACE(dias);
        DM->qryCRM.close();
        botao->click();
        EXPECT_EQ(frmCRM->dtIni->date(), hoje.addDays(-dias));
        EXPECT_EQ(frmCRM->dtFim->date(), hoje);
        ASSERT_TRUE(DM->qryCRM.active());
        EXPECT_EQ(DM->qryCRM.paramByName("INI").value().toDateTime(),
                  hoje.addDays(-dias).startOfDay());
        EXPECT_EQ(DM->qryCRM.paramByName("FIM").value().toDateTime(), hoje.addDays(1).startOfDay());
    }
}

TEST_F(CRM, SummaryPageReloadsItsOwnListingWithTheDonePercentage) {
    periodoDosCasos();
    escolhe(QStringLiteral("Todos"));
    ASSERT_FALSE(DM->qryCRM_Resumo.active());
    frmCRM->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(DM->qryCRM_Resumo.active());
    GridView& resumo = *frmCRM->cxGrid1;
    ASSERT_EQ(resumo.rowCount(), 2);
    // Most done first: 3 done of 6, then 1 of 2.
    EXPECT_EQ(resumo.displayText(0, "_vendedor"), nomeVendedor("001"));
    EXPECT_EQ(resumo.displayText(0, "TOTAL REALIZADO"), "3");
    EXPECT_EQ(resumo.displayText(0, "TOTAL GERAL"), "6");
    EXPECT_EQ(resumo.displayText(0, "EM ABERTO"), "3");
    EXPECT_EQ(resumo.displayText(0, "ANIVERSARIO"), "1");
    EXPECT_EQ(resumo.displayText(0, "OUTROS"), "1");
    EXPECT_EQ(resumo.displayText(0, "PERC_REALIZADO"), "50,00%");
    EXPECT_EQ(resumo.displayText(1, "PERC_REALIZADO"), "50,00%");
    EXPECT_EQ(resumo.displayText(1, "RETORNO"), "80,50");
    EXPECT_EQ(resumo.footerText("TOTAL GERAL"), "8");
    EXPECT_EQ(resumo.footerText("TOTAL REALIZADO"), "4");
    EXPECT_EQ(resumo.footerText("RETORNO"), "230,50");
    // Odd lines tinted.
    const QModelIndex par = resumo.treeModel().index(0, colunaDe(resumo, "Vendedor"));
    const QModelIndex impar = resumo.treeModel().index(1, colunaDe(resumo, "Vendedor"));
    EXPECT_FALSE(resumo.treeModel().data(par, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(resumo.treeModel().data(impar, Qt::BackgroundRole).isValid());

    // A change on the summary page reloads the summary only; back on "Detalhe" the log follows.
    frmCRM->dtIni->setDate(diaCasos().addDays(1));
    EXPECT_EQ(DM->qryCRM_Resumo.paramByName("INI").value().toDateTime(),
              diaCasos().addDays(1).startOfDay());
    EXPECT_EQ(DM->qryCRM.recordCount(), 8);
    frmCRM->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(DM->qryCRM.recordCount(), 8 - 2);
}

TEST_F(CRM, PrintNeedsRowsInTheLogWhicheverPageIsShown) {
    // Nothing loaded yet, then a period without contacts, then only the summary loaded.
    frmCRM->AdvGlowButton2->click();
    escolhe(QStringLiteral("Todos"));
    frmCRM->but5->click(); // the demo's contacts are all older
    ASSERT_TRUE(DM->qryCRM.active());
    ASSERT_TRUE(DM->qryCRM.isEmpty());
    frmCRM->AdvGlowButton2->click();
    EXPECT_EQ(DM->Alerts.windows().size() + DM->Alerts.waiting(), 2);
    EXPECT_EQ(alertas().value(0), QStringLiteral("Erro / Não há dados!"));
    EXPECT_TRUE(script.records(Kind::Dialog).isEmpty());

    // With the period's rows the listing prints, also from the summary page.
    periodoDosCasos();
    frmCRM->PageControl1->setCurrentIndex(1);
    frmCRM->PageControl1->setCurrentIndex(0);
    frmCRM->PageControl1->setCurrentIndex(1);
    const QString pdf = respondeSaidaPdf(QStringLiteral("crm.pdf"));
    frmCRM->AdvGlowButton2->click();
    ASSERT_EQ(script.records(Kind::Dialog).size(), 1);
    const QList<LinhaPdf> linhas = LinhasPdf(pdf);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Registros : 8")).size(), 1);
    EXPECT_EQ(LinhasCom(linhas, QStringLiteral("Impresso por : ANA")).size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CRM, SeeConversationShowsTheChosenContactsTalk) {
    periodoDosCasos();
    escolhe(QStringLiteral("Todos"));
    frmCRM->cxGrid2->setCurrentRow(2);
    ASSERT_EQ(DM->qryCRM.recNo(), 3);
    const QString conversa = DM->qryCRM.fieldByName("OBS").asString();
    ASSERT_FALSE(conversa.isEmpty());
    frmCRM->memConversa->setPlainText(QStringLiteral("anterior"));
    EXPECT_EQ(frmCRM->Excluir1->text(), QStringLiteral("Ver Conversa"));
    emit frmCRM->PopupMenu1->aboutToShow();
    EXPECT_TRUE(frmCRM->Excluir1->isEnabled());
    // The dataset wandered off (a print, a reload of the page): the grid's row still counts.
    DM->qryCRM.setRecNo(1);
    frmCRM->Excluir1->trigger();
    EXPECT_EQ(frmCRM->memConversa->toPlainText(), conversa);
    EXPECT_TRUE(frmCRM->memConversa->isReadOnly());
    EXPECT_TRUE(frmCRM->pnlConversa->isVisible());
    EXPECT_EQ(frmCRM->pnlConversa->windowTitle(), QStringLiteral("Conversa"));
    EXPECT_EQ(frmCRM->pnlConversa->size(), QSize(370, 223));
}

TEST_F(CRM, SeeConversationIsOffWhereNoConversationIsChosen) {
    periodoDosCasos();
    escolhe(QStringLiteral("Todos"));
    frmCRM->cxGrid2->setCurrentRow(0);
    // "Resumo": a row there is a salesperson, not a conversation.
    frmCRM->PageControl1->setCurrentIndex(1);
    frmCRM->cxGrid1->setCurrentRow(1);
    emit frmCRM->PopupMenu1->aboutToShow();
    EXPECT_FALSE(frmCRM->Excluir1->isEnabled());
    frmCRM->Excluir1->trigger(); // even if it were reached
    EXPECT_FALSE(frmCRM->pnlConversa->isVisible());
    // "Detalhe" without rows.
    frmCRM->PageControl1->setCurrentIndex(0);
    frmCRM->but5->click(); // the demo's contacts are all older
    ASSERT_TRUE(DM->qryCRM.isEmpty());
    emit frmCRM->PopupMenu1->aboutToShow();
    EXPECT_FALSE(frmCRM->Excluir1->isEnabled());
    frmCRM->Excluir1->trigger();
    EXPECT_FALSE(frmCRM->pnlConversa->isVisible());
}

TEST_F(CRM, TwoSalespeopleOfTheSameNameAreToldApartAndChosenByCode) {
    // The two salespeople of the cases under one name, as two people called alike would be
    // (the list keeps its columns and order; only the names meet).
    const QString nome = nomeVendedor("001");
    DM->qryListaVendedor.close();
    DM->qryListaVendedor.setSql(
        QStringLiteral("select distinct crm.vendedor, '%1' as nome from crm inner join cadven on "
                       "crm.vendedor = cadven.numero where cadven.numero in ('001', '002') "
                       "order by 1")
            .arg(nome));
    frmCRM->butSair->click();
    processaExclusoes();
    frmPrincipal->dxBarLargeButton48->click();
    ASSERT_NE(frmCRM, nullptr);
    EXPECT_EQ(itens(*frmCRM->cmbVendedor),
              (QStringList{"Todos", nome + " (001)", nome + " (002)"}));
    periodoDosCasos();
    escolhe(nome + " (002)");
    EXPECT_EQ(DM->qryCRM.paramByName("VEND").asString(), "002");
    EXPECT_EQ(DM->qryCRM.recordCount(), 2);
    escolhe(nome + " (001)");
    EXPECT_EQ(DM->qryCRM.paramByName("VEND").asString(), "001");
    EXPECT_EQ(DM->qryCRM.recordCount(), 6);
}

TEST_F(CRM, ExportWritesTheDetailGridAndOpensIt) {
    periodoDosCasos();
    escolhe(QStringLiteral("Todos"));
    frmCRM->PageControl1->setCurrentIndex(1); // the detail grid all the same
    const QString arquivo = caminho(QStringLiteral("crm.html"));
    script.answerFileName(arquivo);
    frmCRM->butExportar->click();
    QFile html(arquivo);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Nome Cliente")));
    EXPECT_TRUE(texto.contains(nomeVendedor("002")));
    ASSERT_EQ(script.records(Kind::Desktop).size(), 1);
    EXPECT_EQ(script.records(Kind::Desktop)[0].text, QUrl::fromLocalFile(arquivo).toString());

    // F9 exports too; a cancelled dialog opens nothing.
    script.answerFileName(QString());
    frmCRM->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(script.records(Kind::SaveFile).size(), 2);
    EXPECT_EQ(script.records(Kind::Desktop).size(), 1);
}

TEST_F(CRM, EscLeavesAndClosesTheScreensDatasets) {
    escolhe(QStringLiteral("Todos"));
    frmCRM->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(DM->qryCRM.active() && DM->qryCRM_Resumo.active());
    frmCRM->FormKeyDown(Qt::Key_Escape);
    processaExclusoes();
    EXPECT_EQ(frmCRM, nullptr);
    EXPECT_FALSE(DM->qryCRM.active());
    EXPECT_FALSE(DM->qryCRM_Resumo.active());
    EXPECT_FALSE(DM->qryListaVendedor.active());
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
    // The next click creates it again.
    frmPrincipal->dxBarLargeButton48->click();
    EXPECT_NE(frmCRM, nullptr);
}

TEST_F(CRM, FailedSalespersonListIsShownAndKeepsWhatWasAdded) {
    frmCRM->butSair->click();
    processaExclusoes();
    servidor->kill();
    anotaErro();
    frmPrincipal->dxBarLargeButton48->click();
    servidor->restart();
    apontaServidor();
    ASSERT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(textos[0].startsWith("Erro ao buscar vendedores : ")) << textos[0].toStdString();
    EXPECT_EQ(itens(*frmCRM->cmbVendedor), QStringList{"Todos"});
}

// A test of its own: two salespeople of the demo made namesakes on the server for the summary.
class CRMHomonimos : public CRM {
protected:
    void SetUp() override {
        CRM::SetUp();
        nomeOriginal = nomeVendedor("002");
        servidor->executeDirect(QStringLiteral("update cadven set nome = '%1' where numero = '002'")
                                    .arg(nomeVendedor("001")));
        // The choice is filled as the screen opens.
        frmCRM->butSair->click();
        processaExclusoes();
        frmPrincipal->dxBarLargeButton48->click();
        ASSERT_NE(frmCRM, nullptr);
    }
    void TearDown() override {
        servidor->executeDirect(
            QStringLiteral("update cadven set nome = '%1' where numero = '002'").arg(nomeOriginal));
        CRM::TearDown();
    }
    QString nomeOriginal;
};

TEST_F(CRMHomonimos, TheSummaryTellsSalespeopleOfTheSameNameApartByCode) {
    const QString nome = nomeVendedor("001");
    periodoDosCasos();
    frmCRM->PageControl1->setCurrentIndex(1);
    struct Caso {
        QString escolha;
        QStringList vendedores; // as the summary shows them, most done first
    };
    const Caso casos[] = {
        {QStringLiteral("Todos"), {nome + " (001)", nome + " (002)"}},
        // Alone in the listing, the name needs no code.
        {nome + " (002)", {nome}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.escolha.toStdString());
        escolhe(caso.escolha);
        ASSERT_TRUE(DM->qryCRM_Resumo.active());
        QStringList mostrados;
        for (int linha = 0; linha < frmCRM->cxGrid1->rowCount(); ++linha)
            mostrados.append(frmCRM->cxGrid1->displayText(linha, "_vendedor"));
        EXPECT_EQ(mostrados, caso.vendedores);
    }
}

// A press on a date picker's arrow, at its right end.
void abreCalendario(QDateEdit& data) {
    QTest::mousePress(&data, Qt::LeftButton, {}, QPoint(data.width() - 6, data.height() / 2));
}

TEST_F(CRM, EscOnAnOpenDropDownClosesTheDropDownOnly) {
    struct Caso {
        const char* nome;
        std::function<void()> abre;
    };
    const Caso casos[] = {
        {"salesperson list", [] { frmCRM->cmbVendedor->showPopup(); }},
        {"start date calendar", [] { abreCalendario(*frmCRM->dtIni); }},
        {"end date calendar", [] { abreCalendario(*frmCRM->dtFim); }},
    };
    // The keys go where a user's would: to the screen of the active window.
    const auto ativa = [] {
        QApplication::setActiveWindow(frmPrincipal);
        frmCRM->cxGrid2->setFocus();
        return QTest::qWaitFor([] { return frmCRM->isActiveWindow(); }, 30000);
    };
    ASSERT_TRUE(ativa());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.abre();
        QWidget* aberto = QApplication::activePopupWidget();
        ASSERT_NE(aberto, nullptr);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == aberto ? foco : aberto, Qt::Key_Escape);
        processaExclusoes();
        ASSERT_NE(frmCRM, nullptr) << "the screen closed";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(aberto->isVisible());
    }
    // With nothing open, Esc leaves the screen.
    ASSERT_TRUE(ativa());
    QTest::keyClick(frmCRM->cxGrid2, Qt::Key_Escape);
    processaExclusoes();
    EXPECT_EQ(frmCRM, nullptr);
}

} // namespace
