// The orders screen against the real server and the demo database: what each status lists,
// the columns and buttons it shows, the footer against the database, the row colours at their
// date boundaries, the context menu, the quick observation, the export and a server that
// stops while the screen is open.
#include "orcteste.h"

#include "app/data/u_DMBobina.h"
#include "app/screens/u_frmORCStatus.h"
#include "platform/report/rpsystem.h"
#include "posprinter/util/kvinifile.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

namespace {

// No choice is made in SetUp, so each test starts on the screen's first choice (index 0, as the
// reopen test checks).
class Orc : public OrcTest {
protected:
    void SetUp() override {
        OrcTest::SetUp();
        entraComo("ADMIN", "admin");
        abreTela();
    }

    // A right click on the row (-1: below the rows) and a click on the item of the menu that
    // opens.
    static void pelaMenu(int linha, QAction* item) {
        QTreeView* vista = frmORC->cxGrid2->view();
        // A row's point is the centre of its first cell, so the right click also makes it current.
        const QPoint onde = linha >= 0 ? vista->visualRect(vista->model()->index(linha, 0)).center()
                                       : QPoint(5, vista->viewport()->height() - 5);
        QContextMenuEvent clique(QContextMenuEvent::Mouse, onde,
                                 vista->viewport()->mapToGlobal(onde));
        // A context-menu event sent directly to the viewport opens the popup as a right click
        // would.
        QCoreApplication::sendEvent(vista->viewport(), &clique);
        QMenu* menu = frmORC->PopupMenu2;
        ASSERT_TRUE(menu->isVisible());
        // The popup must be visible for its item geometry to be clicked. A click on an item closes
        // it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_FALSE(menu->isVisible());
    }

    static QString pdfTexto(const QString& arquivo) {
        QProcess pdftotext;
        // The external pdftotext tool writes the text to standard output ("-"). If the tool is
        // missing or fails, the text is empty and the caller's match fails.
        pdftotext.start("pdftotext", {arquivo, "-"});
        // Waits up to 30 s.
        pdftotext.waitForFinished(30000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // The orders of a LIKE pattern on the status: every one the database holds, those whose
    // customer or salesperson row is gone too.
    static QString filtro(const QString& padrao) {
        // Has no join, so orders whose related rows are missing still count. A leading space lets
        // it follow "select count(*)". For example, filtro("3") gives " from cadorc o where
        // o.kv_status like '3'".
        return QStringLiteral(" from cadorc o where o.kv_status like '%1'").arg(padrao);
    }
};

// Brazilian money text written here without the program's formatter.
QString brasil(double valor) {
    // Example: 1234567.891 becomes "1234567.89", so inteiro is "1234567". A dot goes at 4, then at
    // 1, giving "1.234.567", and the result is "1.234.567,89".
    QString texto = QString::number(std::abs(valor), 'f', 2);
    QString inteiro = texto.left(texto.size() - 3);
    // Works right to left in threes. Stopping before 0 keeps a leading dot out: "123" gets none.
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    // Below -0.004 the value rounds to a non-zero amount, so it gets a sign. -0.003 shows as
    // "0,00".
    return (valor < -0.004 ? "-" : "") + inteiro + u',' + texto.right(2);
}

TEST_F(Orc, EachStatusListsItsOrdersWithTheirMovementsAndFooter) {
    const char* curtos[] = {"Efetuado", "Pago", "Separado", "Faturado", "Enviado", "Finalizado"};
    // Indices 0 to 5 are the statuses and 6 is every status.
    for (int indice = 0; indice <= 6; ++indice) {
        SCOPED_TRACE(indice);
        escolhe(indice);
        // "%" matches any non-null status. A digit matches exactly that status.
        const QString padrao = indice == 6 ? QStringLiteral("%") : QString::number(indice);
        GridView& grade = *frmORC->cxGrid2;
        const int pedidos = noServidor("select count(*)" + filtro(padrao)).toInt();
        // Each status must have orders in the demo data, otherwise the checks below would pass on
        // an empty grid.
        ASSERT_GT(pedidos, 0);
        EXPECT_EQ(grade.rowCount(), pedidos);
        for (int linha = 0; linha < grade.rowCount(); ++linha) {
            const int status = grade.value(linha, "KV_STATUS").toInt();
            if (indice < 6) {
                EXPECT_EQ(status, indice);
            }
            // The short label is indexed by the row's status, which holds only for statuses 0 to
            // 5.
            EXPECT_EQ(grade.displayText(linha, "KV_STATUS"), curtos[status]);
        }
        // The movements of the orders whose detail opened, each under its own order, and
        // no other order's.
        for (int linha = 0; linha < std::min(3, grade.rowCount()); ++linha)
            grade.setExpanded(linha, true);
        // The detail of the first three expanded orders loads asynchronously, so the test waits
        // before counting.
        frmORC->Movimentos().Aguarda();
        // One condition per expanded order, joined with "or" to count all their movements at once.
        QStringList abertos;
        for (int linha = 0; linha < std::min(3, grade.rowCount()); ++linha)
            abertos << QStringLiteral("(m.loja = '%1' and m.codigo_orcamento = %2)")
                           .arg(grade.value(linha, "LOJA").toString())
                           .arg(grade.value(linha, "ID").toInt());
        // The detail dataset holds exactly the movements of the expanded orders. The expected
        // count includes only movements that have a kv_usuarios row.
        EXPECT_EQ(QString::number(DM->qryListaMovOrc.recordCount()),
                  noServidor("select count(*) from kv_movorc m join kv_usuarios u on "
                             "u.idusuario = m.idusuario where " +
                             abertos.join(" or ")));
        for (int linha = 0; linha < std::min(3, grade.rowCount()); ++linha) {
            const QString loja = grade.value(linha, "LOJA").toString();
            const int id = grade.value(linha, "ID").toInt();
            // Per order, the detail rows equal all the order's movements on the server.
            EXPECT_EQ(QString::number(grade.detailRows(linha).size()),
                      noServidor(QStringLiteral("select count(*) from kv_movorc where loja = '%1' "
                                                "and codigo_orcamento = %2")
                                     .arg(loja)
                                     .arg(id)));
            // Each detail row belongs to the order it is shown under.
            for (int movimento : grade.detailRows(linha))
                EXPECT_EQ(grade.detailValue(movimento, "CODIGO_ORCAMENTO").toInt(), id);
        }
        // The footer: the count and the four sums, against the database.
        auto somas = abre("select count(*), sum(o.valor + o.desconto), sum(o.desconto), "
                          "sum(o.frete), sum(o.valor)" +
                          filtro(padrao));
        // The count is zero-padded to two digits: 7 gives "07 registros", and 123 gives "123
        // registros".
        EXPECT_EQ(grade.footerText("ID"),
                  QStringLiteral("%1 registros").arg(pedidos, 2, 10, QLatin1Char('0')));
        // VALOR_BRUTO matches the sum of valor + desconto. field(i + 1) skips the count in field
        // 0.
        const char* campos[] = {"VALOR_BRUTO", "DESCONTO", "FRETE", "VALOR"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(grade.footerText(campos[i]), brasil(somas->field(i + 1).asFloat()))
                << campos[i];
        // "Status Correios" from "Pedido Enviado" on; the tracking button only there.
        EXPECT_EQ(grade.isColumnVisible("KV_CORREIOS_STATUS"), indice > 3);
        // The Correios status column shows for indices 4, 5 and 6. The tracking button shows only
        // at 4.
        EXPECT_EQ(frmORC->butRastreioCorreios->isVisibleTo(frmORC), indice == 4);
    }
}

// An order whose customer row is gone (and, here, its salesperson's too) is listed under its
// status and under "Todos", with the mark where the names would be, and its stored values.
TEST_F(Orc, AnOrderWhoseCustomerOrSalespersonIsGoneIsListedWithTheMark) {
    // Points the order at a salesperson code with no row (the comment above says so), so both
    // names are missing.
    servidor->executeDirect(
        QStringLiteral("update CADORC set VEND = '999' where LOJA = '01' and ID = %1")
            .arg(kOrphanOrder));
    // Status 1 and the all-status list.
    for (int indice : {1, 6}) {
        SCOPED_TRACE(indice);
        escolhe(indice);
        const int linha = linhaDo("01", kOrphanOrder);
        ASSERT_GE(linha, 0) << "not listed";
        GridView& grade = *frmORC->cxGrid2;
        // The mark shown where the customer's code and names would be.
        EXPECT_EQ(grade.displayText(linha, "CODCLI"), "9999999");
        EXPECT_EQ(grade.displayText(linha, "CLIENTE"), "sem cadastro");
        EXPECT_EQ(grade.displayText(linha, "VENDEDOR"), "sem cadastro");
        // The value is still the one stored on the order.
        EXPECT_EQ(grade.displayText(linha, "VALOR"),
                  brasil(abre(QStringLiteral("select valor from cadorc where loja = '01' and id "
                                             "= %1")
                                  .arg(kOrphanOrder))
                             ->field(0)
                             .asFloat()));
    }
    // Still on index 6: every order with a status is listed, those with missing names included.
    EXPECT_EQ(frmORC->cxGrid2->rowCount(),
              noServidor("select count(*) from cadorc where kv_status is not null").toInt());
}

TEST_F(Orc, ColumnsCaptionsHiddenFieldsIndicatorAndNavigator) {
    GridView& grade = *frmORC->cxGrid2;
    QStringList visiveis;
    for (const GridColumn& c : grade.columns())
        if (c.visible)
            visiveis << c.caption;
    // Only the visible captions, in the order shown.
    EXPECT_EQ(visiveis,
              QStringList({"Status", "Pedido", "Data", "Cliente", "Nome", "Vendedor", "Vr. Bruto",
                           "Desconto", "Frete", "Vr. Liquido", "últ. movimento", "Usuario"}));
    QStringList detalhe;
    for (const GridColumn& c : grade.detailColumns())
        if (c.visible)
            detalhe << c.caption;
    EXPECT_EQ(detalhe, QStringList({"Status", "Data/Hora", "Usuario", "Observações"}));
    EXPECT_EQ(grade.emptyText(), "Não há dados");
    EXPECT_TRUE(grade.isRowIndicatorVisible());
    EXPECT_TRUE(grade.isNavigatorVisible());
    // The navigator stands on the first record of all rows.
    EXPECT_EQ(grade.navigator()->recordText(),
              QStringLiteral("Registro 1 de %1").arg(grade.rowCount()));
    EXPECT_EQ(frmORC->windowTitle(), "Conta Corrente");
    EXPECT_EQ(frmORC->lblTitulo->text(), "Acompanhamento de Pedido");
    // A value as the grid shows it: money with the Brazilian separators, dates to the second.
    ASSERT_GT(grade.rowCount(), 0);
    // The shown money text must equal brasil of the raw value.
    EXPECT_EQ(grade.displayText(0, "VALOR"), brasil(grade.value(0, "VALOR").toDouble()));
    EXPECT_EQ(grade.displayText(0, "DATA"),
              grade.value(0, "DATA").toDateTime().toString("dd/MM/yyyy HH:mm:ss"));
}

// A pure function with the day passed in, so the boundaries can be tested without the clock.
TEST(CorDoPedido, FinishedIsGreenOtherwiseRedOnceTheLastMovementIsOlderThanYesterday) {
    // Each case is judged against 15 June, so "yesterday" is the 14th.
    const QDate hoje(2024, 6, 15);
    const auto em = [](int dia, int hora, int minuto = 0) {
        return QVariant(QDateTime(QDate(2024, 6, dia), QTime(hora, minuto)));
    };
    const QColor verde(0, 128, 0), preto(0, 0, 0), vermelho(255, 0, 0);
    const struct {
        const char* nome;
        int status;
        QVariant data, ultimo;
        QColor cor;
    } casos[] = {
        {"finished whatever its dates", 5, em(1, 10), em(1, 10), verde},
        {"moved yesterday at midnight", 3, em(1, 10), em(14, 0), preto},
        {"moved the day before yesterday at 23:59", 3, em(1, 10), em(13, 23, 59), vermelho},
        {"moved today after midnight", 2, em(1, 10), em(15, 8), preto},
        {"moved later than today", 1, em(1, 10), em(16, 8), preto},
        {"never moved, placed yesterday", 0, em(14, 18), QVariant(), preto},
        {"never moved, placed two days ago", 0, em(13, 18), QVariant(), vermelho},
        {"a last movement that is no date", 0, em(14, 18), QVariant("x"), preto},
        {"no dates at all", 0, QVariant(), QVariant(), vermelho},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CorDoPedido(caso.status, caso.data, caso.ultimo, hoje), caso.cor) << caso.nome;
}

TEST_F(Orc, RowsAreColouredByStatusAndByTheInjectedToday) {
    escolhe(6);
    GridView& grade = *frmORC->cxGrid2;
    // Counts finished rows and rows checked on both sides of the boundary, so the test cannot pass
    // on data that holds neither kind.
    int verdes = 0, conferidas = 0;
    for (int linha = 0; linha < grade.rowCount(); ++linha) {
        GridRowStyle estilo;
        const QDateTime ultimo = grade.value(linha, "KV_DATA_HORA").toDateTime();
        // Finished rows are green whatever day is injected.
        if (grade.value(linha, "KV_STATUS").toInt() == 5) {
            frmORC->cxGridDBTableView2CustomDrawCell(linha, estilo);
            EXPECT_EQ(estilo.foreground, QColor(0, 128, 0));
            ++verdes;
        } else if (ultimo.isValid() && ultimo.time() > QTime(0, 0)) {
            // With today set to the day after the last movement, the movement is from yesterday,
            // so black. One day later it is older than yesterday, so red.
            frmORC->Hoje = [&] { return ultimo.date().addDays(1); };
            frmORC->cxGridDBTableView2CustomDrawCell(linha, estilo);
            EXPECT_EQ(estilo.foreground, QColor(0, 0, 0));
            frmORC->Hoje = [&] { return ultimo.date().addDays(2); };
            frmORC->cxGridDBTableView2CustomDrawCell(linha, estilo);
            EXPECT_EQ(estilo.foreground, QColor(255, 0, 0));
            ++conferidas;
        }
    }
    EXPECT_GT(verdes, 0);
    EXPECT_GT(conferidas, 0);
}

TEST_F(Orc, ContextMenuEnablesTheDanfeOnlyForOrdersWithAnAccessKey) {
    escolhe(6);
    // The status-0 order is the one without an access key, and the status-3 order is the one with
    // it, as the checks below expect.
    const auto semChave = pedidoNoStatus(0);
    const auto comChave = pedidoNoStatus(3);
    vaiPara(semChave.first, semChave.second);
    // Called directly to run the menu's enabling for the current order without showing the menu.
    frmORC->PopupMenu2Popup();
    EXPECT_FALSE(frmORC->ImprimirNFe1->isEnabled());
    for (QAction* item : {frmORC->Movimentar1, frmORC->Observaes1, frmORC->Imprimir1,
                          frmORC->ImprimirBobina1, frmORC->CarregarXML1})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    // Run directly even though the entry is disabled: the handler still refuses with its own
    // alert.
    frmORC->ImprimirNFe1Click();
    EXPECT_EQ(alertas(), QStringList{"Erro / Pedido sem NF-e"});

    vaiPara(comChave.first, comChave.second);
    frmORC->PopupMenu2Popup();
    EXPECT_TRUE(frmORC->ImprimirNFe1->isEnabled());
    QStringList textos;
    for (QAction* item : frmORC->PopupMenu2->actions())
        textos << item->text();
    // All six entries, in menu order.
    EXPECT_EQ(textos, QStringList({"Movimentar", "Observações", "Imprimir", "Imprimir Bobina",
                                   "Carregar XML", "Imprimir NF-e"}));
}

TEST_F(Orc, TheMenusPrintAndAttachEntriesWorkOnTheRowClickedAndNeedAnOrder) {
    // The receipt goes to a file, as a file port prints it.
    const QString bobina = caminho("bobina.prn");
    {
        // Written and saved in its own scope before the print runs, so the receipt goes to the
        // file.
        IniFile ini(ArquivoConfiguracaoBobina());
        // The "FILE:" port writes the receipt to the file at the path after it.
        ini.writeString("PosPrinter", "Porta", "FILE:" + bobina);
        ini.save();
    }
    escolhe(6);
    const auto [loja, id] = pedidoNoStatus(0);
    const auto outro = pedidoNoStatus(3);
    // The current order is a different one, so the right click below must move to the clicked row.
    vaiPara(outro.first, outro.second);

    // "Imprimir": the A4 order of the row clicked, to a PDF.
    const QString pdf = caminho("pedido.pdf");
    // The output dialog answer is queued before the click: print to a file, PDF, at `pdf`.
    script.answerDialog([pdf](QDialog& d) {
        auto& opcoes = dynamic_cast<ReportOutputDialog&>(d);
        opcoes.setChoice({ReportDestination::File, 1, ReportFileFormat::Pdf, pdf});
        opcoes.accept();
    });
    pelaMenu(linhaDo(loja, id), frmORC->Imprimir1);
    EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), id); // the click chose the row
    // \b stops a longer id from matching. For example, id 12 does not match "NOTA : 123".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("NOTA :\\s+%1\\b").arg(id))
                    .match(pdfTexto(pdf))
                    .hasMatch())
        << pdfTexto(pdf).toStdString();

    // "Imprimir Bobina": the receipt of the same row.
    pelaMenu(linhaDo(loja, id), frmORC->ImprimirBobina1);
    QFile recibo(bobina);
    ASSERT_TRUE(recibo.open(QIODevice::ReadOnly));
    // The receipt's Latin-1 bytes must name this order's id.
    EXPECT_TRUE(recibo.readAll().contains(QStringLiteral("AMENTO : %1").arg(id).toLatin1()));

    // "Carregar XML": the file dialog of the attachment (cancelled: nothing changes).
    script.answerFileName(QString());
    const qsizetype arquivos = script.records(Kind::OpenFile).size();
    pelaMenu(linhaDo(loja, id), frmORC->CarregarXML1);
    // One more open-file dialog was recorded, so the entry reached its dialog.
    EXPECT_EQ(script.records(Kind::OpenFile).size(), arquivos + 1);

    // With no order on the list (a load that failed), the entries do nothing.
    servidor->kill();
    anotaErro();
    // Loading status 3 with the server down leaves the grid empty. The restart alone does not
    // reload it.
    escolhe(3);
    servidor->restart();
    apontaServidor();
    ASSERT_EQ(frmORC->cxGrid2->rowCount(), 0);
    // Every kind of script record is counted, so any dialog, alert or file dialog from the entries
    // would show up.
    const qsizetype antes = script.records().size();
    for (QAction* item : {frmORC->Imprimir1, frmORC->ImprimirBobina1, frmORC->CarregarXML1})
        pelaMenu(-1, item);
    EXPECT_EQ(script.records().size(), antes);
    EXPECT_TRUE(alertas().isEmpty());
    // Nothing was queued that an entry would have consumed.
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Orc, QuickObservationIsSavedAndAsksForTheInvoiceOnlyAtPicked) {
    // Statuses 0 and 2: only at 2 ("Separado") does the save ask about the invoice.
    for (const int status : {0, 2}) {
        SCOPED_TRACE(status);
        escolhe(status);
        const auto [loja, id] = pedidoNoStatus(status);
        vaiPara(loja, id);
        frmORC->Observaes1->trigger();
        // The observation entry opens the quick-observation panel.
        EXPECT_TRUE(frmORC->dxDockPanel1->isVisible());
        // As long as the column holds.
        const QString texto =
            QStringLiteral("Entregar após as 18h, portão azul. ") + QString(25, 'x');
        frmORC->cxDBMemo1->setPlainText(texto);
        // Typing into the memo edits the order's dataset directly.
        EXPECT_EQ(DM->qryCADORC.state(), DataSetState::Edit);
        EXPECT_EQ(DM->qryCADORC.fieldByName("KV_OBS_RAPIDA").asString(), texto);
        // The answer No is queued before the click that asks the question.
        if (status == 2)
            respondePergunta(false);
        frmORC->butSalvarObs->click();
        // A successful save closes the panel.
        EXPECT_FALSE(frmORC->dxDockPanel1->isVisible());
        EXPECT_EQ(noServidor(QStringLiteral("select kv_obs_rapida from cadorc where loja = '%1' "
                                            "and id = %2")
                                 .arg(loja)
                                 .arg(id)),
                  texto);
        EXPECT_EQ(perguntas, status == 2
                                 ? QStringList{"Nota Fiscal / Deseja carregar a nota fiscal?"}
                                 : QStringList());
        EXPECT_TRUE(alertas().isEmpty()); // saved silently
    }
}

TEST_F(Orc, MovementNoteIsEditedFromItsDetailRow) {
    escolhe(1);
    GridView& grade = *frmORC->cxGrid2;
    ASSERT_GT(grade.rowCount(), 0);
    frmORC->Movimentos().Aguarda(); // the current order's
    // The current order is the first row, so its movements are the ones loaded.
    const QList<int> movimentos = grade.detailRows(0);
    ASSERT_FALSE(movimentos.isEmpty());
    const QString loja = grade.detailValue(movimentos[0], "LOJA").toString();
    const int id = grade.detailValue(movimentos[0], "CODIGO_ORCAMENTO").toInt();
    const int tipo = grade.detailValue(movimentos[0], "TIPO").toInt();
    script.answerDialog([](QDialog& d) {
        // The note editor is found as the dialog's only plain text edit, filled, and accepted.
        auto* memo = d.findChild<QPlainTextEdit*>();
        ASSERT_NE(memo, nullptr);
        memo->setPlainText("Pago em duas vezes.");
        d.accept();
    });
    // The signal a double click on the detail row emits: order row 0, its first movement.
    emit grade.detailRowDoubleClicked(0, movimentos[0]);
    EXPECT_EQ(noServidor(QStringLiteral("select obs from kv_movorc where loja = '%1' and "
                                        "codigo_orcamento = %2 and tipo = %3")
                             .arg(loja)
                             .arg(id)
                             .arg(tipo)),
              "Pago em duas vezes.");
    // Accepted, the note is saved and confirmed with the success alert.
    EXPECT_EQ(alertas(), QStringList{"Zarazorede Win / Registro salvo com Sucesso!"});
    // Cancelled, the note stays.
    script.answerDialog([](QDialog& d) {
        d.findChild<QPlainTextEdit*>()->setPlainText("outra");
        // Rejected, the text typed is not saved.
        d.reject();
    });
    emit grade.detailRowDoubleClicked(0, movimentos[0]);
    // The loaded movement still holds the accepted note, not "outra".
    EXPECT_EQ(DM->qryListaMovOrc.fieldByName("OBS").asString(), "Pago em duas vezes.");
}

TEST_F(Orc, ExportWritesTheChosenFileAndOpensIt) {
    // The file name is answered before the button runs its save dialog.
    script.answerFileName(caminho("pedidos.xls"));
    frmORC->butExportar->click();
    EXPECT_TRUE(QFileInfo(caminho("pedidos.xls")).size() > 0);
    const auto abertos = script.records(Kind::Desktop);
    ASSERT_EQ(abertos.size(), 1);
    // The written file is then opened through its file URL.
    EXPECT_EQ(abertos[0].text, QUrl::fromLocalFile(caminho("pedidos.xls")).toString());
    // Cancelling the dialog opens nothing.
    script.answerFileName(QString());
    frmORC->butExportar->click();
    // Still one opening: a cancelled dialog writes and opens nothing.
    EXPECT_EQ(script.records(Kind::Desktop).size(), 1);
}

TEST_F(Orc, ServerStoppedWhileOpenShowsTheErrorAndLosesNothing) {
    escolhe(2);
    // Kept to check that the list comes back whole after the server returns.
    const int antes = frmORC->cxGrid2->rowCount();
    const auto [loja, id] = pedidoNoStatus(2);
    vaiPara(loja, id);
    servidor->kill();

    // The save of the observation: its error window, the change kept for the next attempt.
    frmORC->Observaes1->trigger();
    frmORC->cxDBMemo1->setPlainText("Cliente ligou.");
    anotaErro();
    // The save with the server down shows one connection error.
    frmORC->butSalvarObs->click();
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    // The change stays pending and the panel stays open, so the next click can send it again.
    EXPECT_EQ(DM->qryCADORC.pendingChanges(), 1);
    EXPECT_TRUE(frmORC->dxDockPanel1->isVisible());

    servidor->restart();
    apontaServidor();
    // At status 2 the save asks about the invoice, answered No here.
    respondePergunta(false); // the order stands at "Pedido Separado"
    frmORC->butSalvarObs->click();
    // The retry applied the kept change, which closes the panel.
    EXPECT_EQ(DM->qryCADORC.pendingChanges(), 0);
    EXPECT_FALSE(frmORC->dxDockPanel1->isVisible());
    EXPECT_EQ(noServidor(QStringLiteral("select kv_obs_rapida from cadorc where loja = '%1' and "
                                        "id = %2")
                             .arg(loja)
                             .arg(id)),
              "Cliente ligou.");

    // The load: its error window, the lists empty, then back once the server is.
    servidor->kill();
    // titulos keeps the first error, so this load's error is the second entry.
    anotaErro();
    escolhe(3);
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[1], "Erro ao conectar na NUVEM");
    // The fixed advice text, then "ERRO : " and the error itself, which mentions the socket.
    EXPECT_TRUE(textos[1].startsWith("Aguarde alguns instantes e tente novamente.\nERRO : "))
        << textos[1].toStdString();
    EXPECT_TRUE(textos[1].contains("Socket"));
    // The failed load leaves the grid empty and both datasets closed.
    EXPECT_EQ(frmORC->cxGrid2->rowCount(), 0);
    EXPECT_FALSE(DM->qryCADORC.active());
    EXPECT_FALSE(DM->qryListaMovOrc.active());
    servidor->restart();
    apontaServidor();
    escolhe(2);
    // Back on status 2, it shows as many orders as before the stop.
    EXPECT_EQ(frmORC->cxGrid2->rowCount(), antes);
}

TEST_F(Orc, OpensOnceMaximizedAndEscClosesIt) {
    TfrmORC* primeira = frmORC;
    // The main menu button does not make a second screen. It brings back the same form.
    frmPrincipal->dxBarLargeButton11->click();
    EXPECT_EQ(frmORC, primeira);
    // One sub-window, maximized, in the main window's area.
    ASSERT_EQ(frmPrincipal->Image3->subWindowList().size(), 1);
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList()[0]->isMaximized());
    EXPECT_TRUE(DM->qryCADORC.active());

    // The main window is made active so the Esc key reaches the grid.
    QApplication::setActiveWindow(frmPrincipal);
    frmORC->cxGrid2->view()->setFocus();
    QTest::keyClick(frmORC->cxGrid2->view(), Qt::Key_Escape);
    // The form is deleted through deferred deletion. Processing those events lets the checks see
    // the pointer cleared and the dataset closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmORC, nullptr);
    EXPECT_FALSE(DM->qryCADORC.active());
    EXPECT_TRUE(frmPrincipal->Image3->subWindowList().isEmpty());
    // Opened again, it loads again.
    abreTela();
    EXPECT_TRUE(DM->qryCADORC.active());
    // A reopened screen loads again and starts on its first choice.
    EXPECT_EQ(frmORC->ItemIndex(), 0);
}

} // namespace
