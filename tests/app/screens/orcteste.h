#pragma once
// What the tests of the orders screen, the movement window and postal tracking share: the
// program started against the real server with the demo database, a user logged in, the
// screen opened from the ribbon, the alerts read in the order they came, and orders looked
// up or changed on the server.
#include "tests/app/servidor.h"

#include "app/library/u_frmQuestionar.h"
#include "app/main/u_Programa.h"
#include "app/screens/u_frmMovOrc.h"
#include "app/screens/u_frmORC.h"
#include "app/screens/u_frmORCMovimentos.h"
#include "platform/widgets/gridview.h"
#include "server/demo/demo_data.h"

#include <QAbstractButton>
#include <QRadioButton>

#include <map>

class OrcTest : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        escreveParam(conexao(), extrasParam());
        IniciaPrograma();
        apontaServidor();
        DM->Alerts.setClock([this] { return relogio; });
    }

    // More lines of Param.cfg ("SECTION|KEY|value"), written before the program starts.
    virtual QStringList extrasParam() const { return {}; }

    ConexaoTeste conexao() const {
        ConexaoTeste c;
        c.base = servidor->welcome();
        c.usuario = TestServer::login();
        c.senha = TestServer::password();
        return c;
    }

    // "Pedido Venda" on the ribbon; the screen loads "Pedido Efetuado".
    TfrmORC& abreTela() {
        frmPrincipal->dxBarLargeButton11->click();
        EXPECT_NE(frmORC, nullptr);
        return *frmORC;
    }

    // A click on a status of the choice.
    void escolhe(int indice) {
        const QList<QRadioButton*> itens = frmORC->rgpStatus->findChildren<QRadioButton*>();
        for (QRadioButton* item : itens) {
            if (item->objectName() == QStringLiteral("rgpStatusItem%1").arg(indice))
                item->click();
        }
        ASSERT_EQ(frmORC->ItemIndex(), indice);
    }

    // The grid row of an order, -1 when it is not listed.
    static int linhaDo(const QString& loja, int id) {
        GridView& grade = *frmORC->cxGrid2;
        for (int linha = 0; linha < grade.rowCount(); ++linha) {
            if (grade.value(linha, "LOJA").toString() == loja &&
                grade.value(linha, "ID").toInt() == id)
                return linha;
        }
        return -1;
    }

    // Puts the grid, and so qryCADORC, on the order (the list loaded again when it lacks it).
    void vaiPara(const QString& loja, int id) {
        if (linhaDo(loja, id) < 0)
            escolhe(frmORC->ItemIndex());
        const int linha = linhaDo(loja, id);
        ASSERT_GE(linha, 0) << loja.toStdString() << "-" << id;
        frmORC->cxGrid2->setCurrentRow(linha);
        ASSERT_EQ(DM->qryCADORC.fieldByName("ID").asInteger(), id);
        ASSERT_EQ(DM->qryCADORC.fieldByName("LOJA").asString(), loja);
    }

    // The first value of a query on the server, as text; "<none>" without rows.
    QString noServidor(const QString& sql) {
        auto ds = abre(sql);
        return ds->isEmpty() ? QStringLiteral("<none>") : ds->field(0).asString();
    }

    // An order listed by the screen's queries (its customer and salesperson exist) at the
    // status, by store and number.
    std::pair<QString, int> pedidoNoStatus(int status, int posicao = 0) {
        auto ds = abre(QStringLiteral("select o.loja, o.id from cadorc o join cadven v on v.numero "
                                      "= o.vend join cadcli c on c.numero = o.cliente where "
                                      "o.kv_status = %1 order by o.loja, o.id")
                           .arg(status));
        EXPECT_GT(ds->recordCount(), posicao) << "status " << status;
        ds->setRecNo(posicao + 1);
        return {ds->fieldByName("LOJA").asString(), ds->fieldByName("ID").asInteger()};
    }

    // A new order of store "01" copied from the demo's order kItemEdgeOrder, placed on
    // `data` with no movement, then taken to `status` by movement rows of ADMIN an hour apart,
    // from which the database advances it. Its number.
    int novoPedido(int status,
                   const QDateTime& data = QDateTime(QDate(2024, 6, 14), QTime(10, 0))) {
        static int ultimo = 2000000;
        const int id = ++ultimo;
        // Orders come from the back office, which writes the database itself.
        auto modelo = abre("select * from CADORC where ID = -1");
        QStringList colunas, valores;
        for (int i = 0; i < modelo->fieldCount(); ++i) {
            const QString coluna = modelo->field(i).fieldName();
            colunas << coluna;
            if (coluna == "ID")
                valores << QString::number(id);
            else if (coluna == "GUID")
                valores << QStringLiteral("'6D1C0C1E-0000-4000-8000-%1'")
                               .arg(id, 12, 10, QLatin1Char('0'));
            else if (coluna == "DATA")
                valores << "'" + data.toString("yyyy-MM-dd hh:mm:ss") + "'";
            else
                valores << coluna;
        }
        servidor->executeDirect(QStringLiteral("insert into CADORC (%1) select %2 from CADORC "
                                               "where LOJA = '01' and ID = %3")
                                    .arg(colunas.join(u','), valores.join(u','))
                                    .arg(kItemEdgeOrder));
        auto movimentos = abre("select * from KV_MOVORC where TIPO = -1", "KV_MOVORC");
        for (int passo = 1; passo <= status; ++passo) {
            movimentos->append();
            movimentos->fieldByName("LOJA").setAsString("01");
            movimentos->fieldByName("CODIGO_ORCAMENTO").setAsInteger(id);
            movimentos->fieldByName("TIPO").setAsInteger(passo);
            movimentos->fieldByName("IDUSUARIO").setAsInteger(1);
            movimentos->fieldByName("DATA_HORA").setAsDateTime(data.addSecs(3600 * passo));
            movimentos->fieldByName("OBS").setAsString(QStringLiteral("Passo %1.").arg(passo));
            movimentos->post();
        }
        EXPECT_EQ(DM->DwConexao.applyUpdates(*movimentos), QString());
        return id;
    }

    // Changes columns of an order row on the server.
    void alteraPedido(const QString& loja, int id, const std::map<QString, QVariant>& valores) {
        auto ds = abre(
            QStringLiteral("select * from CADORC where LOJA = '%1' and ID = %2").arg(loja).arg(id),
            "CADORC");
        ASSERT_EQ(ds->recordCount(), 1);
        ds->edit();
        for (const auto& [campo, valor] : valores)
            ds->fieldByName(campo).setValue(valor);
        ds->post();
        ASSERT_EQ(DM->DwConexao.applyUpdates(*ds), QString());
    }

    // Every alert shown since the last call, oldest first, as "caption / text"; afterwards
    // none is on screen.
    QStringList alertas() {
        QStringList textos;
        for (int volta = 0; volta < 100; ++volta) {
            for (AlertWindow* janela : DM->Alerts.windows())
                textos.append(janela->caption() + " / " + janela->text());
            if (DM->Alerts.windows().isEmpty() && DM->Alerts.waiting() == 0)
                break;
            relogio += 20000;
            DM->Alerts.poll();
        }
        return textos;
    }

    // Answers the next question window with OK or Cancel, noting its title and text.
    void respondePergunta(bool ok) {
        script.answerDialog([this, ok](QDialog& d) {
            auto& pergunta = dynamic_cast<TfrmQuestionar&>(d);
            perguntas.append(pergunta.windowTitle() + " / " + pergunta.MemoAviso->toPlainText());
            (ok ? pergunta.btnAceitar() : pergunta.BitBtn1())->click();
        });
    }

    qint64 relogio = 0;
    QStringList perguntas;
};
