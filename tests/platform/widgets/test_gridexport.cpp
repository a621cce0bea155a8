#include "gridfixture.h"
#include "qtprint.h"
#include "readback.h"

#include "platform/widgets/compoundfile.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QJsonArray strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The orders grid with store hidden, order 11 open (two movements) and order 10 of store 02
// open (one movement); order 10 of store 01 stays closed.
struct ExportFixture {
    OrdersFixture fx;
    GridView grid;
    QTemporaryDir dir;

    ExportFixture() {
        fx.attach(grid);
        grid.setColumnVisible("LOJA", false);
        grid.setExpanded(1, true);
        grid.setExpanded(2, true);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST(GridExport, ExcelWorkbookHoldsCaptionsRowsOpenDetailsAndFooter) {
    ExportFixture f;
    f.fx.movements->item(0, 4)->setData("pago à vista – 5 €", Qt::EditRole);
    const QString file = f.path("pedidos.xls");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject book = readBack("xls", file).object();
    EXPECT_EQ(book["names"].toArray(), strings({"Planilha1"}));
    const QJsonArray rows = book["sheets"].toArray()[0].toArray();
    const QList<QStringList> expected = {
        {"Pedido", "Nome", "Vr. Liquido"},
        {"10", "ANA", "#,##0.00|100.50"},
        {"11", "BETO", "#,##0.00|20.25"},
        {"", "Status", "Observações"},
        {"", "Pedido Pago", "pago à vista – 5 €"},
        {"", "Pedido Separado", "separado"},
        {"10", "", ""},
        {"", "Status", "Observações"},
        {"", "Pedido Pago", ""},
        {"#,#00 registros|3", "", "#,##0.00|120.75"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(rows[r].toArray(), strings(expected[r])) << "row " << r;
}

TEST(GridExport, ExcelListLongerThanASheetGoesOnInTheNextSheet) {
    auto model = std::make_unique<QStandardItemModel>(70000, 2);
    model->setHorizontalHeaderLabels({"ID", "NOME"});
    for (int r = 0; r < 70000; ++r) {
        model->setData(model->index(r, 0), r + 1);
        model->setData(model->index(r, 1), QStringLiteral("cliente %1").arg(r + 1));
    }
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("ID", "Pedido"), column("NOME", "Nome")});
    QTemporaryDir dir;
    const QString file = dir.filePath("grande.xls");
    ASSERT_TRUE(exportGrid(grid, file));
    const QJsonArray sheets = readBack("xlsinfo", file).array();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0]["name"].toString(), "Planilha1");
    EXPECT_EQ(sheets[0]["rows"].toInt(), 65536);
    EXPECT_EQ(sheets[0]["last"].toArray(), strings({"65535", "cliente 65535"}));
    EXPECT_EQ(sheets[1]["name"].toString(), "Planilha2");
    EXPECT_EQ(sheets[1]["first"].toArray(), strings({"Pedido", "Nome"}));
    EXPECT_EQ(sheets[1]["second"].toArray(), strings({"65536", "cliente 65536"}));
    EXPECT_EQ(sheets[1]["rows"].toInt(), 70000 - 65535 + 1);
}

TEST(GridExport, ExcelKeepsTextsThatSpanSeveralStringRecords) {
    // Long texts cross the 8 KB record limit of the string table at every possible place.
    QStringList values;
    for (int i = 0; i < 40; ++i)
        values.append(QString(1000 + 37 * i, QChar(u'a' + i % 26)) + QStringLiteral("ç%1").arg(i));
    values.append(QString(40000, QChar(u'x'))); // longer than a cell may hold
    auto model = std::make_unique<QStandardItemModel>(int(values.size()), 1);
    model->setHorizontalHeaderLabels({"OBS"});
    for (int r = 0; r < values.size(); ++r)
        model->setData(model->index(r, 0), values[r]);
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("OBS", "Observações")});
    QTemporaryDir dir;
    const QString file = dir.filePath("longos.xls");
    ASSERT_TRUE(exportGrid(grid, file));
    const QJsonArray rows = readBack("xls", file)["sheets"].toArray()[0].toArray();
    ASSERT_EQ(rows.size(), values.size() + 1);
    for (int r = 0; r + 1 < values.size(); ++r)
        EXPECT_EQ(rows[r + 1].toArray()[0].toString(), values[r]) << "row " << r;
    EXPECT_EQ(rows.last().toArray()[0].toString(), QString(32767, QChar(u'x')));
}

TEST(GridExport, CompoundFileCarriesLargeStreamsWhole) {
    // Past 109 sector-table sectors the table continues in extension sectors.
    for (int size : {10, 4096, 5000, 9 * 1024 * 1024}) {
        QByteArray stream(size, '\0');
        for (int i = 0; i < size; ++i)
            stream[i] = char(QRandomGenerator::global()->bounded(256));
        QTemporaryDir dir;
        const QString file = dir.filePath("stream.xls");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(compoundFileWithStream("Workbook", stream));
        out.close();
        const QJsonObject read = readBack("stream", file).object();
        // Small streams are padded to 4096 bytes with zeros.
        QByteArray expected = stream;
        if (expected.size() < 4096)
            expected.append(QByteArray(4096 - expected.size(), '\0'));
        EXPECT_EQ(read["size"].toInt(), expected.size()) << size;
        EXPECT_EQ(read["md5"].toString(),
                  QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex())
            << size;
    }
}

TEST(GridExport, XmlHoldsRowsDetailsAndFooter) {
    ExportFixture f;
    f.fx.orders->item(0, 2)->setData(QStringLiteral("ANA <&> \x01"
                                                    "BIA"),
                                     Qt::EditRole);
    const QString file = f.path("pedidos.xml");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject grid = readBack("xml", file).object();
    EXPECT_EQ(grid["tag"].toString(), "grid");
    const QJsonArray parts = grid["children"].toArray();
    ASSERT_EQ(parts.size(), 3);
    const QJsonArray columns = parts[0]["children"].toArray();
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0]["attrs"].toObject()["field"].toString(), "ID");
    EXPECT_EQ(columns[0]["attrs"].toObject()["caption"].toString(), "Pedido");
    const QJsonArray rows = parts[1]["children"].toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonArray first = rows[0]["children"].toArray();
    ASSERT_EQ(first.size(), 3); // closed: no detail
    EXPECT_EQ(first[1]["attrs"].toObject()["field"].toString(), "CLIENTE");
    EXPECT_EQ(first[1]["text"].toString(), "ANA <&> BIA");
    const QJsonArray second = rows[1]["children"].toArray();
    ASSERT_EQ(second.size(), 4);
    const QJsonObject detail = second[3].toObject();
    EXPECT_EQ(detail["tag"].toString(), "detail");
    const QJsonArray detailRows = detail["children"].toArray();
    ASSERT_EQ(detailRows.size(), 3); // columns + two rows
    EXPECT_EQ(detailRows[2]["children"].toArray()[0].toObject()["text"].toString(),
              "Pedido Separado");
    EXPECT_EQ(parts[2]["tag"].toString(), "footer");
    EXPECT_EQ(parts[2]["children"].toArray()[2].toObject()["text"].toString(), "#,##0.00|120.75");
}

TEST(GridExport, TextPadsColumnsWithoutSeparators) {
    ExportFixture f;
    f.grid.setExpanded(2, false);
    f.grid.setSummaries({});
    const QString file = f.path("pedidos.TXT");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QString expected = QStringLiteral("Pedido Nome     Vr. Liquido\r\n"
                                            "    10 ANA  #,##0.00|100.50\r\n"
                                            "    11 BETO  #,##0.00|20.25\r\n"
                                            "    Status          Observações\r\n"
                                            "    Pedido Pago     pago\r\n"
                                            "    Pedido Separado separado\r\n"
                                            "    10\r\n");
    const QByteArray bytes = fileBytes(file);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8, marked as such for Windows editors
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);
}

TEST(GridExport, HtmlPageHoldsOneTableWithDetailTables) {
    ExportFixture f;
    f.fx.orders->item(1, 2)->setData(QStringLiteral("BETO & <FILHOS>"), Qt::EditRole);
    const QString file = f.path("pedidos.Html");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject page = readBack("html", file).object();
    EXPECT_EQ(page["title"].toString(), "pedidos");
    const QJsonArray rows = page["rows"].toArray();
    auto texts = [](const QJsonValue& row) {
        QStringList result;
        for (const QJsonValue& cell : row["cells"].toArray())
            result.append(cell["text"].toString());
        return result;
    };
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(texts(rows[0]), QStringList({"Pedido", "Nome", "Vr. Liquido"}));
    EXPECT_EQ(rows[0]["cells"].toArray()[0].toObject()["tag"].toString(), "th");
    EXPECT_EQ(texts(rows[2]), QStringList({"11", "BETO & <FILHOS>", "#,##0.00|20.25"}));
    EXPECT_EQ(rows[2]["cells"].toArray()[2].toObject()["style"].toString(), "text-align:right");
    EXPECT_EQ(rows[4]["depth"].toInt(), 2); // detail captions, inside the row's table
    EXPECT_EQ(texts(rows[4]), QStringList({"Status", "Observações"}));
    EXPECT_EQ(texts(rows[6]), QStringList({"Pedido Separado", "separado"}));
    EXPECT_EQ(texts(rows.last()), QStringList({"#,#00 registros|3", "", "#,##0.00|120.75"}));
}

TEST(GridExport, ExtensionIsComparedInLowerCaseAndOthersWriteNothing) {
    ExportFixture f;
    EXPECT_EQ(gridExportFormat("a.XLS"), GridExportFormat::Xls);
    EXPECT_EQ(gridExportFormat("a.Xml"), GridExportFormat::Xml);
    EXPECT_EQ(gridExportFormat("a.xls.txt"), GridExportFormat::Text);
    EXPECT_EQ(gridExportFormat("a.htm"), GridExportFormat::None);
    EXPECT_EQ(gridExportFormat("xls"), GridExportFormat::None);

    const QString upper = f.path("DADOS.XLS");
    ASSERT_TRUE(exportGrid(f.grid, upper));
    EXPECT_TRUE(fileBytes(upper).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    EXPECT_EQ(readBack("xls", upper)["sheets"].toArray()[0].toArray().size(), 10);

    const QString csv = f.path("dados.csv");
    EXPECT_FALSE(exportGrid(f.grid, csv));
    EXPECT_FALSE(QFile::exists(csv));
}

TEST(GridExport, UnwritableFileRaises) {
    ExportFixture f;
    EXPECT_THROW(exportGrid(f.grid, f.path("falta/dados.xls")), EGridExport);
    ASSERT_TRUE(QDir(f.dir.path()).mkdir("pasta.xml"));
    EXPECT_THROW(exportGrid(f.grid, f.path("pasta.xml")), EGridExport);
    EXPECT_TRUE(QFileInfo(f.path("pasta.xml")).isDir());
}

TEST(GridExport, ChosenFileComesFromTheDialogAndOnlyAWrittenOneIsReturned) {
    ExportFixture f;
    ScriptedInteraction script;
    script.answerFileName(QString()); // cancelled
    script.answerFileName(f.path("dados.csv"));
    script.answerFileName(f.path("dados.HTML"));
    EXPECT_EQ(exportGridToChosenFile(f.grid), "");
    EXPECT_EQ(exportGridToChosenFile(f.grid), "");
    EXPECT_EQ(exportGridToChosenFile(f.grid), f.path("dados.HTML"));
    EXPECT_TRUE(QFile::exists(f.path("dados.HTML")));
    const auto asked = script.records(InteractionRecord::Kind::SaveFile);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].title, "Exportar Dados");
    EXPECT_EQ(asked[0].text, "Excel (*.xls) |*.xls|XML (*.xml) |*.xml|Arquivo Texto (*.txt) "
                             "|*.txt|Página Web (*.html)|*.html");
}

} // namespace
