// What the orders screen reads, against the real server and the demo database: the SQL that
// opens one status lists what the LIKE on the status listed, and the movements fetched as each
// order's detail is shown are the rows the list of every movement gave; a detail the server
// did not fetch says so, and fetched rows never cost an edit not yet saved.
#include "orcteste.h"
#include "tests/common/waituntil.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace {

// The SQL the screen opened before: every order or movement of the status, by LIKE (the
// orders whatever became of their customer or salesperson).
const char kPedidosAntes[] =
    "SELECT o.loja, o.id, o.data, o.cliente as codcli, case when c.numero is null then 'sem "
    "cadastro' else c.nome end as cliente, c.cpf, c.fone1, c.fone2, o.vend, case when v.numero "
    "is null then 'sem cadastro' else v.nome end as vendedor, o.valor + o.desconto as "
    "valor_bruto, o.desconto, o.valor, o.status, o.venda, o.frete, o.observacao, o.kv_status, "
    "o.kv_idusuario, o.kv_data_hora, o.kv_obs_rapida, o.kv_tipo_frete, o.kv_rastreio, "
    "o.kv_chave_nfe, O.KV_CORREIOS_STATUS, u.nome as usuario FROM cadorc o left join cadven v "
    "on o.vend = v.numero left join cadcli c on o.cliente = c.numero left join kv_usuarios u "
    "on o.kv_idusuario = u.idusuario WHERE o.kv_status like :status ORDER by o.data "
    "desc,o.kv_data_hora desc";
const char kMovimentosAntes[] =
    "SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' when 2 then 'Pedido Separado' "
    "when 3 then 'Pedido Faturado' when 4 then 'Pedido Enviado' when 5 then 'Pedido "
    "Finalizado' end as Status_ FROM kv_movorc m inner join cadorc o on m.loja = o.loja and "
    "m.codigo_orcamento = o.id, kv_usuarios u WHERE U.idusuario = m.idusuario and o.kv_status "
    "like :status ORDER by m.codigo_orcamento,m.data_hora desc";

constexpr int kTodos = 6;

class SobDemanda : public OrcTest {
protected:
    void SetUp() override {
        OrcTest::SetUp();
        entraComo("ADMIN", "admin");
        abreTela();
    }

    // A query of before, opened with the status the screen gives an index.
    std::unique_ptr<RemoteDataSet> antes(const char* sql, int indice) {
        auto ds = std::make_unique<RemoteDataSet>(&DM->DwConexao, QStringLiteral("qryAntes"));
        ds->setSql(QString::fromUtf8(sql));
        Param& status = ds->paramByName("status");
        if (indice == kTodos)
            status.setAsString("%");
        else
            status.setAsInteger(indice);
        ds->open();
        return ds;
    }

    // Every row of a dataset as text, one line per row, values by field name.
    static QStringList linhas(const RemoteDataSet& ds, const QStringList& campos) {
        QStringList resultado;
        for (int linha = 0; linha < ds.recordCount(); ++linha) {
            QStringList valores;
            for (const QString& campo : campos)
                valores << ds.valueAt(linha, ds.fieldByName(campo).index()).toString();
            resultado << valores.join(u'|');
        }
        return resultado;
    }

    // The detail rows of an order in the grid, as linhas() writes them.
    static QStringList detalhe(int linhaPedido, const QStringList& campos) {
        QStringList resultado;
        for (int movimento : frmORC->cxGrid2->detailRows(linhaPedido)) {
            QStringList valores;
            for (const QString& campo : campos)
                valores << frmORC->cxGrid2->detailValue(movimento, campo).toString();
            resultado << valores.join(u'|');
        }
        return resultado;
    }

    static int linhaDoPedido(const ChavePedido& pedido) { return linhaDo(pedido.loja, pedido.id); }
};

const QStringList kCamposMovimento = {
    "LOJA", "CODIGO_ORCAMENTO", "TIPO", "IDUSUARIO", "DATA_HORA", "OBS", "NOME", "STATUS_"};

TEST_F(SobDemanda, TheSqlOfOneStatusListsWhatTheLikeListed) {
    QStringList campos;
    for (int i = 0; i < DM->qryCADORC.fieldCount(); ++i)
        campos << DM->qryCADORC.field(i).fieldName();
    for (int indice = 0; indice <= kTodos; ++indice) {
        SCOPED_TRACE(indice);
        escolhe(indice);
        ASSERT_TRUE(DM->qryCADORC.active());
        const auto esperado = antes(kPedidosAntes, indice);
        ASSERT_GT(esperado->recordCount(), 0);
        // Orders on the same day and time may come in another order: compared as sets.
        QStringList agora = linhas(DM->qryCADORC, campos);
        QStringList antes = linhas(*esperado, campos);
        std::sort(agora.begin(), agora.end());
        std::sort(antes.begin(), antes.end());
        EXPECT_EQ(agora, antes);
        EXPECT_EQ(DM->qryCADORC.sql().contains("kv_status like"), indice == kTodos);
    }
    // The order without a status is listed by no choice, not even "Todos".
    EXPECT_EQ(linhaDo("01", kNullStatusOrder), -1);
}

TEST_F(SobDemanda, MovementsFetchedAsDetailsOpenAreTheRowsOfTheWholeList) {
    struct Caso {
        const char* nome;
        int indice;
        QList<int> abertas; // grid rows opened
        int atual;          // grid row made current
    };
    const Caso casos[] = {
        {"finished orders, one opened twice", 5, {0, 0, 4}, 4},
        {"every order, only the current one", kTodos, {}, 3},
        {"every order", kTodos, {0, 2, 5, 9}, 7},
        {"placed orders, without movements", 0, {0, 1}, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        escolhe(caso.indice);
        GridView& grade = *frmORC->cxGrid2;
        QList<int> pedidos = caso.abertas;
        pedidos << caso.atual;
        ASSERT_GT(grade.rowCount(), *std::max_element(pedidos.begin(), pedidos.end()));
        for (int linha : caso.abertas)
            grade.setExpanded(linha, true);
        grade.setCurrentRow(caso.atual);
        frmORC->Movimentos().Aguarda();
        EXPECT_FALSE(frmORC->Movimentos().Ocupado());

        const auto todos = antes(kMovimentosAntes, caso.indice);
        qsizetype movimentos = 0;
        for (int linha : QSet<int>(pedidos.begin(), pedidos.end())) {
            const QString loja = grade.value(linha, "LOJA").toString();
            const int id = grade.value(linha, "ID").toInt();
            EXPECT_TRUE(frmORC->Movimentos().Carregado({loja, id})) << id;
            QStringList esperadas;
            for (const QString& movimento : linhas(*todos, kCamposMovimento)) {
                if (movimento.startsWith(QStringLiteral("%1|%2|").arg(loja).arg(id)))
                    esperadas << movimento;
            }
            EXPECT_EQ(detalhe(linha, kCamposMovimento), esperadas) << id;
            movimentos += esperadas.size();
        }
        // Nothing more than what was shown; a refresh brings the same rows back.
        EXPECT_EQ(DM->qryListaMovOrc.recordCount(), movimentos);
        QStringList buscadas = linhas(DM->qryListaMovOrc, kCamposMovimento);
        DM->qryListaMovOrc.refresh();
        QStringList recarregadas = linhas(DM->qryListaMovOrc, kCamposMovimento);
        std::sort(buscadas.begin(), buscadas.end());
        std::sort(recarregadas.begin(), recarregadas.end());
        EXPECT_EQ(recarregadas, buscadas);
        // A row not shown has none yet.
        const int outra = grade.rowCount() - 1;
        if (!pedidos.contains(outra)) {
            EXPECT_FALSE(frmORC->Movimentos().Carregado(
                {grade.value(outra, "LOJA").toString(), grade.value(outra, "ID").toInt()}));
        }
    }
}

TEST_F(SobDemanda, TheMovementsOfManyOrdersAreNamedInListsTheDatabaseTakes) {
    // More orders than one IN list may hold (1,500), in two stores; most do not exist.
    QList<ChavePedido> pedidos;
    for (int id = 1; id <= 1800; ++id)
        pedidos.append({id % 2 ? QStringLiteral("01") : QStringLiteral("02"), id});
    escolhe(kTodos);
    GridView& grade = *frmORC->cxGrid2;
    QStringList existentes;
    for (int linha = 0; linha < grade.rowCount(); ++linha) {
        pedidos.append({grade.value(linha, "LOJA").toString(), grade.value(linha, "ID").toInt()});
        existentes << QStringLiteral("(m.loja = '%1' and m.codigo_orcamento = %2)")
                          .arg(pedidos.last().loja)
                          .arg(pedidos.last().id);
    }
    RemoteDataSet ds(&DM->DwConexao, QStringLiteral("qryMuitos"));
    ds.setSql(SqlListaMovOrc(pedidos));
    ds.paramByName("status").setAsString("%");
    ASSERT_NO_THROW(ds.open());
    EXPECT_EQ(QString::number(ds.recordCount()),
              noServidor("select count(*) from kv_movorc m join kv_usuarios u on u.idusuario = "
                         "m.idusuario join cadorc o on o.loja = m.loja and o.id = "
                         "m.codigo_orcamento where o.kv_status is not null and (" +
                         existentes.join(" or ") + ")"));
    EXPECT_GT(ds.recordCount(), 0);
    // No order: nothing, and the database reads no movement to say so.
    ds.close();
    ds.setSql(SqlListaMovOrc({}));
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
}

TEST_F(SobDemanda, AFailedFetchIsToldForAnOpenDetailOnlyAndTriedAgainWhenShownAgain) {
    escolhe(5);
    GridView& grade = *frmORC->cxGrid2;
    frmORC->Movimentos().Aguarda();
    const ChavePedido aberto{grade.value(2, "LOJA").toString(), grade.value(2, "ID").toInt()};
    const ChavePedido atual{grade.value(3, "LOJA").toString(), grade.value(3, "ID").toInt()};
    servidor->kill();

    // Made current, its fetch fails silently; opened, the failure is told.
    anotaErro();
    grade.setCurrentRow(3);
    frmORC->Movimentos().Aguarda();
    EXPECT_TRUE(titulos.isEmpty());
    grade.setExpanded(2, true);
    frmORC->Movimentos().Aguarda();
    ASSERT_EQ(titulos, QStringList{"Erro ao conectar na NUVEM"});
    EXPECT_TRUE(textos[0].contains("Socket")) << textos[0].toStdString();
    EXPECT_FALSE(frmORC->Movimentos().Carregado(aberto));
    EXPECT_FALSE(frmORC->Movimentos().Ocupado()); // not tried again by itself

    servidor->restart();
    apontaServidor();
    grade.setExpanded(2, false);
    grade.setExpanded(2, true);
    grade.setCurrentRow(4);
    grade.setCurrentRow(3);
    frmORC->Movimentos().Aguarda();
    EXPECT_EQ(titulos.size(), 1);
    EXPECT_TRUE(frmORC->Movimentos().Carregado(aberto));
    EXPECT_TRUE(frmORC->Movimentos().Carregado(atual));
    EXPECT_EQ(QString::number(grade.detailRows(2).size()),
              noServidor(QStringLiteral("select count(*) from kv_movorc where loja = '%1' and "
                                        "codigo_orcamento = %2")
                             .arg(aberto.loja)
                             .arg(aberto.id)));
}

TEST_F(SobDemanda, RowsFetchedWhileANoteIsUnsavedWaitForItsSave) {
    escolhe(5);
    GridView& grade = *frmORC->cxGrid2;
    frmORC->Movimentos().Aguarda();
    const QList<int> movimentos = grade.detailRows(0);
    ASSERT_FALSE(movimentos.isEmpty());
    const int tipo = grade.detailValue(movimentos[0], "TIPO").toInt();
    const ChavePedido primeiro{grade.value(0, "LOJA").toString(), grade.value(0, "ID").toInt()};

    // The note's save fails: it stays pending in qryListaMovOrc.
    servidor->kill();
    script.answerDialog([](QDialog& d) {
        d.findChild<QPlainTextEdit*>()->setPlainText("Conferido.");
        d.accept();
    });
    anotaErro();
    emit grade.detailRowDoubleClicked(0, movimentos[0]);
    ASSERT_EQ(titulos.size(), 1);
    ASSERT_EQ(DM->qryListaMovOrc.pendingChanges(), 1);

    // Another order's movements arrive meanwhile: they wait rather than drop the note.
    servidor->restart();
    apontaServidor();
    grade.setExpanded(5, true);
    frmORC->Movimentos().Aguarda();
    const ChavePedido outro{grade.value(5, "LOJA").toString(), grade.value(5, "ID").toInt()};
    EXPECT_FALSE(frmORC->Movimentos().Carregado(outro));
    EXPECT_TRUE(frmORC->Movimentos().Ocupado());
    EXPECT_EQ(DM->qryListaMovOrc.pendingChanges(), 1);

    // Saved, the note goes to the server and the waiting rows join.
    DM->qryListaMovOrc.edit();
    DM->qryListaMovOrc.post();
    EXPECT_EQ(DM->qryListaMovOrc.pendingChanges(), 0);
    EXPECT_TRUE(waitUntil([&] { return frmORC->Movimentos().Carregado(outro); }));
    EXPECT_EQ(noServidor(QStringLiteral("select obs from kv_movorc where loja = '%1' and "
                                        "codigo_orcamento = %2 and tipo = %3")
                             .arg(primeiro.loja)
                             .arg(primeiro.id)
                             .arg(tipo)),
              "Conferido.");
    EXPECT_FALSE(grade.detailRows(5).isEmpty());
    EXPECT_EQ(grade.detailValue(grade.detailRows(0)[0], "OBS").toString(), "Conferido.");
}

} // namespace
