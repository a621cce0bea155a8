// The movement window against the real server: recording a step asks the database to
// advance the order and the screen shows the result; the rights of each step; a finished
// order reopens its last step; the invoice question; Cancel undoes what was typed; a save
// that fails keeps the window open with its row pending; the tracking web page.
#include "orcteste.h"
#include "tests/common/waituntil.h"

#include "app/screens/u_frmORCStatus.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The alert after a successful save, in the "title / text" form that alertas() returns and that
// every save in these tests expects once.
const QString kSalvo = QStringLiteral("Zarazorede Win / Registro salvo com Sucesso!");
const QString kNegado = QStringLiteral("Atenção! / Acesso negado!");

// Each test starts logged in as ADMIN with the orders screen open on choice 6, the one that lists
// every status (pattern "%" in the orders tests), so a new order at any status is on the list.
class Mov : public OrcTest {
protected:
    void SetUp() override {
        OrcTest::SetUp();
        entraComo("ADMIN", "admin");
        abreTela();
        // Without the all-status choice, an order created at another status would not be on the
        // grid and vaiPara could not reach it.
        escolhe(6);
    }

    // A new order at the status, of store "01".
    std::pair<QString, int> pedido(int status) {
        // The store is always "01"; the id is whatever novoPedido gives for an order created at
        // that status.
        return {QStringLiteral("01"), novoPedido(status)};
    }

    // Runs "Movimentar" on the order with `passos` driving the window, shown as its modal run
    // would show it. False when no window opened.
    bool movimenta(const QString& loja, int id, std::function<void(TfrmMovOrc&)> passos) {
        // The menu acts on the grid's current order, so the order must be made current before the
        // trigger.
        vaiPara(loja, id);
        bool aberta = false;
        // The answer is queued before the trigger because the window runs modally. The callback
        // runs inside that run, and `aberta` shows afterwards whether any dialog reached it.
        script.answerDialog([&aberta, passos = std::move(passos)](QDialog& d) {
            aberta = true;
            auto& janela = dynamic_cast<TfrmMovOrc&>(d);
            EXPECT_EQ(frmMovOrc, &janela);
            // Shown by hand so that isVisible, isVisibleTo and the key clicks inside `passos`
            // behave as they do in a real modal run.
            janela.show();
            passos(janela);
        });
        // By the time this returns, the window has closed, so the checks below see the state it
        // left.
        frmORC->Movimentar1->trigger();
        EXPECT_EQ(frmMovOrc, nullptr); // freed when it closed
        return aberta;
    }

    // "Movimentar" refused by the rights: the alert, and no window.
    void recusado(const QString& loja, int id) {
        vaiPara(loja, id);
        // Only dialogs recorded after this count are compared, so dialogs from earlier steps of
        // the test do not matter.
        const qsizetype janelas = script.records(Kind::Dialog).size();
        frmORC->Movimentar1->trigger();
        // No new dialog record means the window never opened. The refusal is only the alert.
        EXPECT_EQ(script.records(Kind::Dialog).size(), janelas);
        EXPECT_EQ(frmMovOrc, nullptr);
        // Exactly one alert is expected, the refusal, which shows alertas() reports only what
        // arrived since it was last read. The loop in the first test relies on the same thing.
        EXPECT_EQ(alertas(), QStringList{kNegado});
    }

    // A date-time column of the server's row.
    QDateTime dataHora(const QString& sql) {
        auto ds = abre(sql);
        // An empty result gives an invalid QDateTime, which the caller checks with ASSERT isValid
        // before it compares.
        return ds->isEmpty() ? QDateTime() : ds->field(0).asDateTime();
    }

    // The two-argument arg fills %1 and %2, and each later arg fills the lowest % left. For
    // example ("obs", "01", 42, 3) gives "select obs from kv_movorc where loja = '01' and
    // codigo_orcamento = 42 and tipo = 3".
    static QString movimentoNoServidor(const char* coluna, const QString& loja, int id, int tipo) {
        return QStringLiteral("select %1 from kv_movorc where loja = '%2' and codigo_orcamento = "
                              "%3 and tipo = %4")
            .arg(QLatin1String(coluna), loja)
            .arg(id)
            .arg(tipo);
    }
    // Same building as movimentoNoServidor, for the order's own row in cadorc, which has no step
    // number.
    static QString pedidoNoServidor(const char* coluna, const QString& loja, int id) {
        return QStringLiteral("select %1 from cadorc where loja = '%2' and id = %3")
            .arg(QLatin1String(coluna), loja)
            .arg(id);
    }

    // Which step pictures are shown coloured (1) or grey (0), Efetuado first.
    static QString passosVisiveis(const TfrmMovOrc& janela) {
        // Index i is step i, from Efetuado (0) to Finalizado (5), in both arrays.
        const QWidget* coloridas[] = {janela.imgEfetuado, janela.imgPago,    janela.imgSeparado,
                                      janela.imgFaturado, janela.imgEnviado, janela.imgFinalizado};
        const QWidget* cinzas[] = {janela.imgEfetuadoGray, janela.imgPagoGray,
                                   janela.imgSeparadoGray, janela.imgFaturadoGray,
                                   janela.imgEnviadoGray,  janela.imgFinalizadoGray};
        QString texto;
        for (int i = 0; i < 6; ++i) {
            // Each step must show exactly one of its two pictures. Both or neither fails, and the
            // stream names the step.
            EXPECT_NE(coloridas[i]->isVisibleTo(&janela), cinzas[i]->isVisibleTo(&janela)) << i;
            // For example, "111000" means steps 0 to 2 in colour and steps 3 to 5 grey.
            texto += coloridas[i]->isVisibleTo(&janela) ? u'1' : u'0';
        }
        return texto;
    }
};

// Starting from status 0, each pass records the next step, so pass k leaves the order at status k.
TEST_F(Mov, AnOrderIsFollowedFromPlacedToFinished) {
    const auto [loja, id] = pedido(0);
    // Indexed by the pass. The label names the step being recorded, so pass 1 shows "Pedido Pago".
    // Entry 0 is never read because the loop starts at 1.
    const char* textos[] = {"",
                            "Pedido Pago",
                            "Pedido Separado",
                            "Pedido Faturado",
                            "Pedido Enviado",
                            "Pedido Finalizado"};
    // At pass k, steps 0 to k are coloured. For example, pass 2 gives "111000".
    const char* imagens[] = {"", "110000", "111000", "111100", "111110", "111111"};
    for (int passo = 1; passo <= 5; ++passo) {
        SCOPED_TRACE(passo);
        QDateTime mostrado;
        // ASSERT, because every later check in the pass needs the step to have been recorded.
        ASSERT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
            EXPECT_EQ(janela.lblStatus->text(), textos[passo]);
            EXPECT_EQ(janela.panelBarra()->titleLabel()->text(), "Movimentação");
            EXPECT_EQ(passosVisiveis(janela), imagens[passo]);
            EXPECT_EQ(janela.dbTxtPedido->text(), QString::number(id));
            EXPECT_EQ(janela.dbTxtCliente->text(), DM->qryCADORC.fieldByName("CLIENTE").asString());
            // The tracking field and its button appear only from pass 4 ("Pedido Enviado") on.
            EXPECT_EQ(janela.dbEdtRastreio->isVisibleTo(&janela), passo >= 4);
            EXPECT_EQ(janela.butRastreio->isVisibleTo(&janela), passo >= 4);
            EXPECT_FALSE(janela.AdvGlowButton1->isVisibleTo(&janela));
            // The window opens with a new movement row being inserted, not an edit of a stored
            // one.
            EXPECT_EQ(DM->qryKV_MOVORC.state(), DataSetState::Insert);
            // Kept so it can be compared after the save with the order's KV_DATA_HORA, which must
            // carry the time the row was shown.
            mostrado = DM->qryKV_MOVORC.fieldByName("DATA_HORA").asDateTime();
            QTest::keyClicks(janela.dbMemoObs, QStringLiteral("Passo %1 ok.").arg(passo));
            if (passo == 4)
                QTest::keyClicks(janela.dbEdtRastreio, "AA123456789BR");
            if (passo == 3)
                respondePergunta(false); // the order still reads "Pedido Separado"
            // Accepting saves the movement row, and the database then advances the order from it.
            janela.btnAceitar()->click();
            EXPECT_FALSE(janela.isVisible());
            EXPECT_EQ(janela.result(), QDialog::Accepted);
        }));
        // The database advanced the order from the movement row.
        EXPECT_EQ(noServidor(pedidoNoServidor("kv_status || '/' || kv_idusuario", loja, id)),
                  QStringLiteral("%1/1").arg(passo));
        // The row of this step's type holds the note typed in this pass.
        EXPECT_EQ(noServidor(movimentoNoServidor("obs", loja, id, passo)),
                  QStringLiteral("Passo %1 ok.").arg(passo));
        // The screen shows it after its refresh, on the same order.
        EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), id);
        // The reloaded order carries the new status and ADMIN as its user.
        EXPECT_EQ(DM->qryCADORC.fieldByName("KV_STATUS").asInteger(), passo);
        EXPECT_EQ(DM->qryCADORC.fieldByName("USUARIO").asString(), "ADMIN");
        // Compared as text to the second, so differences below a second are ignored.
        EXPECT_EQ(DM->qryCADORC.fieldByName("KV_DATA_HORA").asDateTime().toString("yyyyMMddHHmmss"),
                  mostrado.toString("yyyyMMddHHmmss"));
        const int linha = linhaDo(loja, id);
        // The refresh keeps the grid on the same order instead of jumping to another row.
        EXPECT_EQ(frmORC->cxGrid2->currentRow(), linha);
        EXPECT_EQ(frmORC->cxGrid2->displayText(linha, "KV_STATUS"), TextoCurtoStatus(passo));
        // Waits for the detail load before counting: each pass adds one movement, so after pass k
        // the order has k rows.
        frmORC->Movimentos().Aguarda();
        EXPECT_EQ(frmORC->cxGrid2->detailRows(linha).size(), passo);
        // One success alert per save.
        EXPECT_EQ(alertas(), QStringList{kSalvo});
    }
    // Across the five saves, the invoice question came only once (at pass 3, where it was answered
    // No).
    EXPECT_EQ(perguntas, QStringList{"Nota Fiscal / Deseja carregar a nota fiscal?"});
    EXPECT_EQ(noServidor(pedidoNoServidor("kv_rastreio", loja, id)), "AA123456789BR");
}

TEST_F(Mov, EveryWayToAStepNeedsItsFlagToBeS) {
    // User 301 has an empty flag for every step except PED_SEPARACAO, which is a lower-case "s".
    criaUsuario(301, "VAZIO",
                {{"PED_FINANCEIRO", ""},
                 {"PED_SEPARACAO", "s"},
                 {"PED_FATURAMENTO", ""},
                 {"PED_EXPEDICAO", ""},
                 {"PED_FINALIZAR", ""}});
    // MARIA may not invoice: the menu refuses the step and opens nothing.
    entraComo("MARIA");
    // An order at status 2 moves next to step 3, which needs PED_FATURAMENTO. MARIA is refused
    // there.
    const auto separado = pedido(2);
    recusado(separado.first, separado.second);

    // An empty or lower-case flag is no right either: the menu refuses as the pictures do.
    entraComo("VAZIO");
    const auto efetuado = pedido(0);
    // At status 0, the next step (1) needs PED_FINANCEIRO, which is empty for VAZIO.
    recusado(efetuado.first, efetuado.second);
    const auto pago = pedido(1);
    // At status 1, the next step (2) needs PED_SEPARACAO, which is "s" and so refused as well.
    recusado(pago.first, pago.second);
    // The refusal wrote no movement row for step 1.
    EXPECT_EQ(noServidor(movimentoNoServidor("count(*)", efetuado.first, efetuado.second, 1)), "0");
    // The order stays at status 1.
    EXPECT_EQ(noServidor(pedidoNoServidor("kv_status", pago.first, pago.second)), "1");

    // Opened at step 3, step 1 is shown as stored with the later steps greyed.
    entraComo("ADMIN", "admin");
    // ADMIN opens the status-2 order on its next step, 3, with steps 0 to 3 coloured.
    EXPECT_TRUE(movimenta(separado.first, separado.second, [&](TfrmMovOrc& janela) {
        EXPECT_EQ(passosVisiveis(janela), "111100");
        // Clicking a coloured picture shows that step's stored movement read-only. It raises no
        // alert and trims the pictures to that step.
        janela.imgPago->click();
        EXPECT_TRUE(alertas().isEmpty());
        EXPECT_EQ(janela.lblStatus->text(), "Pedido Pago");
        EXPECT_EQ(passosVisiveis(janela), "110000");
        EXPECT_EQ(DM->qryKV_MOVORC.state(), DataSetState::Browse);
        EXPECT_EQ(DM->qryKV_MOVORC.fieldByName("TIPO").asInteger(), 1);
        EXPECT_EQ(
            janela.dbTxtData->text(),
            DM->qryKV_MOVORC.fieldByName("DATA_HORA").asDateTime().toString("dd/MM/yyyy HH:mm:ss"));
        // Step 1 is before Enviado, so the tracking field is hidden.
        EXPECT_FALSE(janela.dbEdtRastreio->isVisibleTo(&janela));
        // BitBtn1 leaves the window without saving, as the Cancel test shows.
        janela.BitBtn1()->click();
    }));
}

TEST_F(Mov, AFinishedOrderReopensItsLastStepAsStored) {
    const auto [loja, id] = pedido(5);
    // The order is already at step 5, and with no later step the menu checks the Finalizado right.
    entraComo("MARIA"); // PED_FINALIZAR "N"
    recusado(loja, id);

    entraComo("JOAO");
    // The stored note and user of step 5 are read first, so the window can be shown to display
    // them unchanged.
    const QString obs = noServidor(movimentoNoServidor("obs", loja, id, 5));
    const QString usuario = noServidor(movimentoNoServidor("idusuario", loja, id, 5));
    EXPECT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
        EXPECT_EQ(janela.lblStatus->text(), "Pedido Finalizado");
        // There is no step after 5, so the window stays on step 5 and browses its stored row.
        EXPECT_EQ(janela.Passo(), 5);
        EXPECT_EQ(DM->qryKV_MOVORC.state(), DataSetState::Browse);
        EXPECT_EQ(DM->qryKV_MOVORC.fieldByName("IDUSUARIO").asString(), usuario);
        EXPECT_EQ(janela.dbMemoObs->toPlainText(), obs == "<none>" ? QString() : obs);
        janela.btnAceitar()->click(); // nothing changed: nothing saved for the movement
        EXPECT_FALSE(janela.isVisible());
    }));
    // No success alert, because nothing was saved.
    EXPECT_TRUE(alertas().isEmpty());
    // The status and the user of the order are as before.
    EXPECT_EQ(noServidor(pedidoNoServidor("kv_status || '/' || kv_idusuario", loja, id)),
              "5/" + usuario);
    EXPECT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), id);
}

TEST_F(Mov, ANewStepRecordsTheUserAndTheTimeItWasShown) {
    // MARIA's user id is 2, as the last check reads from the server.
    entraComo("MARIA");
    const auto [loja, id] = pedido(0);
    // One millisecond back, so a time recorded in the same millisecond as this one still passes
    // the GE check.
    const QDateTime antes = QDateTime::currentDateTime().addMSecs(-1);
    QDateTime mostrado;
    EXPECT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
        // Taken after the window is shown, so the stored time, taken at the showing, can be no
        // later than this.
        mostrado = QDateTime::currentDateTime();
        // Accepted only once the clock has moved on past the second it was shown in: a time
        // taken at the click would then read later than the showing.
        EXPECT_TRUE(waitUntil([&] {
            // Waits until the seconds counter passes mostrado's second.
            return QDateTime::currentDateTime().toSecsSinceEpoch() > mostrado.toSecsSinceEpoch();
        }));
        janela.btnAceitar()->click();
    }));
    // Wall-clock times compared as they read.
    const auto texto = [](const QDateTime& t) { return t.toString("yyyyMMddHHmmsszzz"); };
    const QDateTime gravado = dataHora(movimentoNoServidor("data_hora", loja, id, 1));
    ASSERT_TRUE(gravado.isValid());
    EXPECT_GE(texto(gravado), texto(antes));
    // Only a time taken at the showing can be this early. A time taken at the click would fall in
    // a later second than mostrado.
    EXPECT_LE(texto(gravado), texto(mostrado));
    EXPECT_EQ(noServidor(movimentoNoServidor("idusuario", loja, id, 1)), "2");
}

TEST_F(Mov, CancelEscAndTheCloseImageUndoWhatWasTyped) {
    // An order at status 3 opens on step 4, where the tracking field is shown.
    const auto [loja, id] = pedido(3);
    // coalesce makes a null tracking code read as an empty string, matching what the field reads
    // after the cancel.
    const QString rastreio = noServidor(pedidoNoServidor("coalesce(kv_rastreio, '')", loja, id));
    // The three ways out: the cancel button, the close image, and Esc on the window.
    const std::function<void(TfrmMovOrc&)> saidas[] = {
        [](TfrmMovOrc& j) { j.BitBtn1()->click(); },
        [](TfrmMovOrc& j) { j.butSair()->click(); },
        [](TfrmMovOrc& j) { QTest::keyClick(&j, Qt::Key_Escape); },
    };
    for (const auto& sai : saidas) {
        EXPECT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
            EXPECT_EQ(janela.Passo(), 4);
            janela.dbEdtRastreio->clear();
            QTest::keyClicks(janela.dbEdtRastreio, "ZZ000000000BR");
            janela.dbMemoObs->insertPlainText("Não enviar.");
            // The tracking code is a column of the order, so typing it puts qryCADORC in Edit.
            EXPECT_EQ(DM->qryCADORC.state(), DataSetState::Edit);
            sai(janela);
            EXPECT_FALSE(janela.isVisible());
            // Each exit rejects the window.
            EXPECT_EQ(janela.result(), QDialog::Rejected);
        }));
        EXPECT_EQ(DM->qryCADORC.state(), DataSetState::Browse);
        EXPECT_EQ(DM->qryCADORC.pendingChanges(), 0);
        // The order's tracking code goes back to the server's value.
        EXPECT_EQ(DM->qryCADORC.fieldByName("KV_RASTREIO").asString(), rastreio);
        EXPECT_EQ(DM->qryKV_MOVORC.pendingChanges(), 0);
        // The new movement row was discarded, not left waiting to be inserted.
        EXPECT_NE(DM->qryKV_MOVORC.state(), DataSetState::Insert);
    }
    // A later, unrelated save of the order carries nothing typed there.
    frmORC->Observaes1->trigger();
    frmORC->cxDBMemo1->setPlainText("Conferir endereço.");
    frmORC->butSalvarObs->click();
    // Only the observation changed. The tracking code is still the one read before.
    EXPECT_EQ(
        noServidor(pedidoNoServidor("coalesce(kv_rastreio, '') || '/' || kv_obs_rapida", loja, id)),
        rastreio + "/Conferir endereço.");
    // No step-4 movement was written, and the order stays at 3.
    EXPECT_EQ(noServidor(movimentoNoServidor("count(*)", loja, id, 4)), "0");
    EXPECT_EQ(noServidor(pedidoNoServidor("kv_status", loja, id)), "3");
}

TEST_F(Mov, AFailedSaveKeepsTheWindowOpenWithItsRowPending) {
    // The server gone: an exception while applying.
    const auto [loja, id] = pedido(0);
    EXPECT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
        QTest::keyClicks(janela.dbMemoObs, "Pago no PIX.");
        // The server stops after the typing but before the click, so the failure happens while the
        // row is being applied.
        servidor->kill();
        // Called before the click so the error window's title is recorded in titulos.
        anotaErro();
        janela.btnAceitar()->click();
        EXPECT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
        // The window stays open so the same row can be sent again.
        EXPECT_TRUE(janela.isVisible());
        // The failed row is still pending, so the second click below applies it without retyping.
        EXPECT_EQ(DM->qryKV_MOVORC.pendingChanges(), 1);
        servidor->restart();
        apontaServidor();
        janela.btnAceitar()->click();
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(janela.result(), QDialog::Accepted);
    }));
    // Saved once, with the note as typed, and the order is advanced to 1.
    EXPECT_EQ(noServidor(movimentoNoServidor("obs", loja, id, 1)), "Pago no PIX.");
    EXPECT_EQ(noServidor(pedidoNoServidor("kv_status", loja, id)), "1");
    // One success alert, from the second attempt only.
    EXPECT_EQ(alertas(), QStringList{kSalvo});

    // The database refuses the row (the step was recorded meanwhile): its error text.
    const auto outro = pedido(0);
    EXPECT_TRUE(movimenta(outro.first, outro.second, [&](TfrmMovOrc& janela) {
        // A separate dataset inserts the step-1 row for the same order while the window is open.
        // This makes the window's own row the second one for that step.
        auto concorrente =
            abre(movimentoNoServidor("*", outro.first, outro.second, 1), "KV_MOVORC");
        concorrente->append();
        concorrente->fieldByName("LOJA").setAsString(outro.first);
        concorrente->fieldByName("CODIGO_ORCAMENTO").setAsInteger(outro.second);
        concorrente->fieldByName("TIPO").setAsInteger(1);
        concorrente->fieldByName("IDUSUARIO").setAsInteger(2);
        concorrente->post();
        // An empty text from applyUpdates is taken as success here.
        ASSERT_EQ(DM->DwConexao.applyUpdates(*concorrente), QString());
        anotaErro();
        janela.btnAceitar()->click();
        // titulos still holds the earlier connection error, so the database error is the second
        // entry.
        ASSERT_EQ(titulos.size(), 2);
        EXPECT_EQ(titulos[1], "Erro de BANCO DE DADOS");
        EXPECT_TRUE(janela.isVisible());
        // Refused, the row stays pending and the window stays open.
        EXPECT_EQ(DM->qryKV_MOVORC.pendingChanges(), 1);
        // Cancelling drops the pending row, as the check after the run shows.
        janela.BitBtn1()->click();
    }));
    EXPECT_EQ(DM->qryKV_MOVORC.pendingChanges(), 0);
    // The server keeps the other row, with user 2.
    EXPECT_EQ(noServidor(movimentoNoServidor("idusuario", outro.first, outro.second, 1)), "2");
}

TEST_F(Mov, TheTrackingButtonOpensTheWebPageOfTheTypedCode) {
    const auto [loja, id] = pedido(3);
    EXPECT_TRUE(movimenta(loja, id, [&](TfrmMovOrc& janela) {
        janela.dbEdtRastreio->clear();
        janela.butRastreio->click(); // no code: nothing
        EXPECT_TRUE(script.records(Kind::Desktop).isEmpty());
        // A space and a slash show how the code is encoded into the page address.
        QTest::keyClicks(janela.dbEdtRastreio, "AA 123/BR");
        // This click, made before the parameter is written, opens the default page.
        janela.butRastreio->click();
        // After this, the same click opens the page host taken from the CORREIOS|PAGINA parameter.
        escreveParam(conexao(), {"CORREIOS|PAGINA|rastreio.exemplo.com.br"});
        janela.butRastreio->click();
        janela.BitBtn1()->click();
    }));
    const auto abertos = script.records(Kind::Desktop);
    // Two pages were opened: the empty code opened nothing.
    ASSERT_EQ(abertos.size(), 2);
    const auto endereco = [](const QString& texto) {
        // Compared fully encoded, so the space is %20 and the slash %2F.
        return QUrl(texto).toString(QUrl::FullyEncoded).toStdString();
    };
    // First opening: the default host. Second opening: the host from the parameter, with the same
    // path and code.
    EXPECT_EQ(endereco(abertos[0].text), "https://www.linkcorreios.com.br/consulta/AA%20123%2FBR");
    EXPECT_EQ(endereco(abertos[1].text), "https://rastreio.exemplo.com.br/consulta/AA%20123%2FBR");
}

} // namespace
