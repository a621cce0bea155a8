// The customer-wallet screen against the demo database: opened from the ribbon, the listing of
// one salesperson or of all, customers without recent sales with empty figures, the row
// colours, the footer, the export and the way out.
#include "tests/app/test_relatorios_apoio.h"

#include "app/screens/u_FrmCarteira.h"

#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// The table pins CorCarteira's choice. An empty last-CRM text gives red whatever the total. With a
// CRM date, any non-empty total gives blue, including "0", so the test is on emptiness and not on
// value. An empty total gives black.
TEST(CorCarteira, NeverContactedIsRedContactedBuyersBlueOthersBlack) {
    const struct {
        const char* caso;
        QString total, ultimoCrm;
        QColor cor;
    } casos[] = {
        {"never contacted, no purchases", "", "", Qt::red},
        {"never contacted, with purchases", "350", "", Qt::red},
        {"contacted, with purchases", "350", "10/03/2024 10:00:00", Qt::blue},
        {"contacted, a total of zero is a total", "0", "10/03/2024 10:00:00", Qt::blue},
        {"contacted, no purchases in 90 days", "", "10/03/2024 10:00:00", Qt::black},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CorCarteira(c.total, c.ultimoCrm), c.cor) << c.caso;
}

// Each test starts with the wallet screen opened from its ribbon button. The ASSERT in SetUp is a
// fatal failure, so no test body runs with FrmCarteira null.
class Carteira : public TelaCRMTest {
protected:
    void SetUp() override {
        TelaCRMTest::SetUp();
        frmPrincipal->dxBarLargeButton49->click();
        ASSERT_NE(FrmCarteira, nullptr);
    }

    // Picks by visible name in the salesperson combo, through the shared CRM-screen helper.
    static void escolhe(const QString& nome) {
        TelaCRMTest::escolhe(*FrmCarteira->cmbVendedor, nome);
    }

    // Reads the colour the grid's model gives a cell as ForegroundRole. The column is found by
    // header title rather than by field name.
    QColor corDaLinha(int linha, const QString& titulo) const {
        const GridView& grade = *FrmCarteira->cxGrid2;
        const QModelIndex celula = grade.treeModel().index(linha, colunaDe(grade, titulo));
        return grade.treeModel().data(celula, Qt::ForegroundRole).value<QBrush>().color();
    }
};

TEST_F(Carteira, OpensMaximizedWithTheChoiceFilledAndNoListing) {
    EXPECT_EQ(FrmCarteira->windowTitle(), QStringLiteral("Carteira"));
    EXPECT_EQ(FrmCarteira->lblTitulo->text(), QStringLiteral("Carteira do Vendedor"));
    EXPECT_EQ(FrmCarteira->lblNota->text(),
              QStringLiteral("Informações financeiras dos ultimos 90 dias."));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(FrmCarteira->parentWidget())->isMaximized());
    EXPECT_EQ(itens(*FrmCarteira->cmbVendedor), QStringList{"Todos"} + vendedoresComCrm());
    EXPECT_EQ(FrmCarteira->cmbVendedor->currentIndex(), -1);
    EXPECT_FALSE(DM->qryCarteira.active());
    QStringList titulos;
    const QAbstractItemModel& m = FrmCarteira->cxGrid2->treeModel();
    for (int c = 0; c < m.columnCount(); ++c)
        titulos.append(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    // Columns without a header caption are dropped, so only the titled ones must match, in this
    // order.
    titulos.removeAll(QString());
    EXPECT_EQ(titulos, QStringList({"Codigo",     "Nome",     "Vendedor",       "último CRM",
                                    "Compras",    "Tickets",  "última compra",  "CPF",
                                    "Nascimento", "Endereço", "Bairro",         "Cód. Vend",
                                    "Cep",        "FONE1",    "FONE2",          "Cidade",
                                    "UF",         "Classe",   "Manequim",       "Sapato",
                                    "e-mail",     "Favorito", "Palavras Chave", "Instagram"}));
}

TEST_F(Carteira, ListsTheChosenSalespersonsCustomersWithoutRecentSalesInRedOrBlack) {
    escolhe(QStringLiteral("Todos"));
    ASSERT_TRUE(DM->qryCarteira.active());
    EXPECT_EQ(DM->qryCarteira.paramByName("vendedor").asString(), "%");
    // Counted on the server apart from the screen: customers whose salesperson exists and whose
    // class is not '9'.
    const int todos = abre("select count(*) from cadcli c join cadven v on v.numero = c.vendedor "
                           "where c.classe <> '9'")
                          ->field(0)
                          .asInteger();
    GridView& grade = *FrmCarteira->cxGrid2;
    ASSERT_EQ(grade.rowCount(), todos);
    // The NOME footer shows the row count.
    EXPECT_EQ(grade.footerText("NOME"), QStringLiteral("%1 registros").arg(todos));

    // The demo's sales lie far behind today: every customer comes without purchases, red
    // when never contacted and black when contacted.
    int vermelhos = 0, pretos = 0;
    for (int linha = 0; linha < grade.rowCount(); ++linha) {
        for (const char* campo : {"TOTAL", "TICKETS", "ULTIMA_COMPRA"})
            EXPECT_EQ(grade.displayText(linha, campo), QString()) << campo;
        // A customer counts as contacted when ULTIMO_CRM is not null.
        const bool contatado = !grade.value(linha, "ULTIMO_CRM").isNull();
        const QColor cor = corDaLinha(linha, "Nome");
        EXPECT_EQ(cor, contatado ? QColor(Qt::black) : QColor(Qt::red)) << linha;
        // The colour belongs to the whole row, so a second column must carry the same one.
        EXPECT_EQ(corDaLinha(linha, "Cidade"), cor) << "every cell of the line";
        (contatado ? pretos : vermelhos) += 1;
    }
    // Both counts must be positive, so the demo data exercises both colours.
    EXPECT_GT(vermelhos, 0);
    EXPECT_GT(pretos, 0);
    // The figures of the last 90 days stand out.
    const QModelIndex compras = grade.treeModel().index(0, colunaDe(grade, "Compras"));
    const QModelIndex nome = grade.treeModel().index(0, colunaDe(grade, "Nome"));
    // In row 0 only the 90-day columns such as Compras get a background; Nome gets none.
    EXPECT_TRUE(grade.treeModel().data(compras, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(grade.treeModel().data(nome, Qt::BackgroundRole).isValid());

    // One salesperson: only their customers.
    escolhe(nomeVendedor("002"));
    EXPECT_EQ(DM->qryCarteira.paramByName("vendedor").asString(), "002");
    // Asserted non-empty so the loop below checks at least one row.
    ASSERT_FALSE(DM->qryCarteira.isEmpty());
    for (int linha = 0; linha < grade.rowCount(); ++linha)
        EXPECT_EQ(grade.value(linha, "CODVENDEDOR").toString(), "002");
    // A typed name reloads nothing.
    const int linhas = grade.rowCount();
    // Editing the combo's text alone does not reload the listing; only choosing an item does.
    FrmCarteira->cmbVendedor->setEditText(QStringLiteral("Todos"));
    EXPECT_EQ(grade.rowCount(), linhas);
}

TEST_F(Carteira, ExportsItsGridAndLeavesWithEscClosingItsDatasets) {
    escolhe(QStringLiteral("Todos"));
    const QString arquivo = caminho(QStringLiteral("carteira.txt"));
    // The save dialog's answer is scripted before the click, so the export writes to the test's
    // path.
    script.answerFileName(arquivo);
    FrmCarteira->butExportar->click();
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(script.records(Kind::Desktop).size(), 1);

    // The print no control runs follows the CRM screen's rule.
    DM->qryCarteira.close();
    FrmCarteira->AdvGlowButton2Click();
    EXPECT_EQ(alertas(), QStringList{"Erro / Não há dados!"});

    // Esc goes straight to the key handler. processaExclusoes runs the pending deletions so
    // FrmCarteira is reset before it is checked. Leaving closes both datasets.
    FrmCarteira->FormKeyDown(Qt::Key_Escape);
    processaExclusoes();
    EXPECT_EQ(FrmCarteira, nullptr);
    EXPECT_FALSE(DM->qryListaVendedor.active());
    EXPECT_FALSE(DM->qryCarteira.active());
}

} // namespace
