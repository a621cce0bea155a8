// The data module's grid export: the file the user names, in the format its extension picks,
// read back by readers that share no code with ours.
#include "tests/app/apptest.h"

#include "tests/platform/widgets/gridfixture.h"
#include "tests/platform/widgets/readback.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Each test exports one grid. The grid is bound to the orders fixture, and its second order (index
// 1, BETO) is expanded so that order's movements appear as detail rows.
class Exportacao : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        escreveParam({});
        new TDM(nullptr);
        pedidos.attach(grade);
        grade.setExpanded(1, true);
    }

    QString exporta(const QString& nome) {
        // An empty name answers the save dialog with no file, as a cancel does. Any other name is
        // answered as a full path from caminho. The test then compares that path with what
        // ExportacxGrid returns.
        script.answerFileName(nome.isEmpty() ? QString() : caminho(nome));
        return DM->ExportacxGrid(grade);
    }

    OrdersFixture pedidos;
    GridView grade;
};

TEST_F(Exportacao, ExcelWorkbookHoldsEveryRowWithTheOpenDetails) {
    // Both a lower-case and an upper-case .xls extension must select the Excel format.
    for (const char* nome : {"pedidos.xls", "PEDIDOS2.XLS"}) {
        EXPECT_EQ(exporta(nome), caminho(nome));
        const QJsonObject livro = readBack("xls", caminho(nome)).object();
        const QJsonArray linhas = livro["sheets"].toArray()[0].toArray();
        // The seven rows are the header, ANA, BETO, the detail header, BETO's two movements, and
        // finally the order numbered 02.
        ASSERT_GE(linhas.size(), 7) << nome;
        EXPECT_EQ(linhas[0].toArray()[0].toString(), "Loja");
        EXPECT_EQ(linhas[0].toArray()[2].toString(), "Nome");
        EXPECT_EQ(linhas[1].toArray()[2].toString(), "ANA");
        EXPECT_EQ(linhas[2].toArray()[2].toString(), "BETO");
        // The open order's two movements follow it, then the last order.
        EXPECT_EQ(linhas[3].toArray()[1].toString(), "Status");
        EXPECT_EQ(linhas[4].toArray()[1].toString(), "Pedido Pago");
        EXPECT_EQ(linhas[5].toArray()[1].toString(), "Pedido Separado");
        EXPECT_EQ(linhas[6].toArray()[0].toString(), "02");
    }
    // Two exports opened two save dialogs. The first dialog's title and filter list are checked.
    const auto pedidosDoDialogo = script.records(Kind::SaveFile);
    ASSERT_EQ(pedidosDoDialogo.size(), 2);
    EXPECT_EQ(pedidosDoDialogo[0].title, "Exportar Dados");
    EXPECT_EQ(pedidosDoDialogo[0].text,
              "Excel (*.xls) |*.xls|XML (*.xml) |*.xml|Arquivo Texto (*.txt) |*.txt|"
              "Página Web (*.html)|*.html");
}

TEST_F(Exportacao, XmlAndHtmlParseWithEveryRow) {
    EXPECT_EQ(exporta("pedidos.xml"), caminho("pedidos.xml"));
    const QJsonObject raiz = readBack("xml", caminho("pedidos.xml")).object();
    QJsonArray filhos = raiz["children"].toArray();
    QJsonArray linhas;
    for (const QJsonValue& filho : filhos) {
        if (filho.toObject()["tag"] == "rows")
            linhas = filho.toObject()["children"].toArray();
    }
    // There are three order rows with no movement rows among them, so index 1 is BETO.
    ASSERT_EQ(linhas.size(), 3);
    const QJsonArray celulas = linhas[1].toObject()["children"].toArray();
    EXPECT_EQ(celulas[2].toObject()["text"].toString(), "BETO");

    EXPECT_EQ(exporta("pedidos.html"), caminho("pedidos.html"));
    const QJsonArray html = readBack("html", caminho("pedidos.html")).object()["rows"].toArray();
    QStringList nomes;
    for (const QJsonValue& linha : html) {
        const QJsonArray cs = linha.toObject()["cells"].toArray();
        // Order rows sit at depth 1 and carry the name as their third cell. Rows that are
        // shallower, deeper or shorter are skipped.
        if (linha.toObject()["depth"].toInt() == 1 && cs.size() >= 3)
            nomes.append(cs[2].toObject()["text"].toString());
    }
    EXPECT_TRUE(nomes.contains("ANA") && nomes.contains("BETO")) << nomes.join(",").toStdString();
}

TEST_F(Exportacao, TextHasOneLineARowWithoutSeparators) {
    EXPECT_EQ(exporta("pedidos.txt"), caminho("pedidos.txt"));
    QFile arquivo(caminho("pedidos.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The text is split on Windows line breaks, and empty lines are dropped before counting.
    const QStringList linhas =
        QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith("Loja")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains("ANA"));
    // A data line must use neither semicolons nor tabs as separators.
    EXPECT_FALSE(linhas[1].contains(';'));
    EXPECT_FALSE(linhas[1].contains('\t'));
}

TEST_F(Exportacao, CancelAndUnknownExtensionsReturnNoNameAndWriteNothing) {
    EXPECT_EQ(exporta(QString()), QString());
    EXPECT_EQ(exporta("pedidos.csv"), QString());
    EXPECT_FALSE(QFile::exists(caminho("pedidos.csv")));
    // The .csv case still opened the dialog, giving two in all. It is refused only after the name
    // is chosen, which is why no file appears.
    EXPECT_EQ(script.records(Kind::SaveFile).size(), 2);
}

} // namespace
