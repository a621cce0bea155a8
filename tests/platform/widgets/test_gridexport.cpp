/*
 * Exports a GridView to files and reads them back through readBack, which turns each written file
 * into JSON, so the checks compare structure rather than bytes. exportGrid picks the writer by the
 * file's extension (xls, xml, txt, html, compared in lower case). It writes captions, top-level
 * rows, the detail rows of expanded rows and the footer summaries. It returns false for any other
 * extension and throws EGridExport when the file cannot be written. The xls tests cover cell types
 * and number formats, sums over many rows, splitting across sheets, long strings and large
 * compound-file streams. exportGridToChosenFile adds a save dialog, answered here by
 * ScriptedInteraction.
 */
#include "gridfixture.h"
#include "qtprint.h"
#include "readback.h"

#include "platform/widgets/compoundfile.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lets expected captions be written as a string list and compared with the arrays readBack
// returns.
QJsonArray strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

// Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A failed open gives
// an empty array, and the test then fails on its own comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The orders grid with store hidden, order 11 open (two movements) and order 10 of store 02
// open (one movement); order 10 of store 01 stays closed.
struct ExportFixture {
    // fx holds the models the grid shows. It is declared first, so it is destroyed after grid.
    OrdersFixture fx;
    GridView grid;
    // Each fixture writes into its own temporary folder, which is removed with the fixture.
    QTemporaryDir dir;

    ExportFixture() {
        fx.attach(grid);
        // With the store hidden, the master rows show three columns: Pedido, Nome and Vr. Liquido.
        grid.setColumnVisible("LOJA", false);
        grid.setExpanded(1, true);
        grid.setExpanded(2, true);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST(GridExport, ExcelWorkbookHoldsCaptionsRowsOpenDetailsAndFooter) {
    ExportFixture f;
    // Puts characters outside Latin-1 into the first movement's note, to check that they survive
    // the workbook's string storage.
    f.fx.movements->item(0, 4)->setData("pago à vista – 5 €", Qt::EditRole);
    const QString file = f.path("pedidos.xls");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject book = readBack("xls", file).object();
    // The workbook holds a single sheet, named Planilha1.
    EXPECT_EQ(book["names"].toArray(), strings({"Planilha1"}));
    const QJsonArray rows = book["sheets"].toArray()[0].toArray();
    // Numbers stay numbers (the footer's count and sum too); the rest as the grid shows it.
    const QList<QVariantList> expected = {
        {"Pedido", "Nome", "Vr. Liquido"},
        {10, "ANA", 100.5},
        {11, "BETO", 20.25},
        {"", "Status", "Observações"},
        {"", "Pedido Pago", "pago à vista – 5 €"},
        {"", "Pedido Separado", "separado"},
        {10, "", ""},
        {"", "Status", "Observações"},
        {"", "Pedido Pago", ""},
        {3, "", 120.75},
    };
    // Ten rows: the captions, three masters, then for each open master its detail captions and
    // detail rows, and the footer. Detail rows leave the first cell empty so they sit one column
    // right of their master. The footer sum 120.75 is 100.5 + 20.25.
    ASSERT_EQ(rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(rows[r].toArray(), QJsonArray::fromVariantList(expected[r])) << "row " << r;
}

// A grid of every kind of value, under the program's own masks.
struct KindsFixture {
    // Three rows give each column a filled value, a second value and, mostly in the last row, no
    // value at all, so both paths of every kind are written.
    std::unique_ptr<QStandardItemModel> model = tableModel(
        {"LOJA", "ID", "KV_STATUS", "TIPO", "DATA", "DIA", "HORA", "VALOR", "PERC", "ANTIGA"},
        {{"01", 10, 1, "W", QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), QDate(2024, 3, 5),
          QTime(8, 5, 9), 1234.56, 12.5, QDate(1899, 12, 31)},
         {"02", 11, 5, "M", QDateTime(QDate(2023, 12, 31), QTime(0, 0)), QDate(2000, 2, 29),
          QTime(23, 59, 59), 0.1, -3.25, QVariant()},
         {"03", 12, 0, "X", QVariant(), QVariant(), QVariant(), QVariant(), 0.0, QVariant()}});
    GridView grid;

    KindsFixture() {
        GridColumn status = column("KV_STATUS", "Status");
        // Lookup items map stored codes to fixed texts, which the file carries instead of the
        // codes.
        status.items = {{1, "Pago", QIcon()}, {5, "Finalizado", QIcon()}};
        GridColumn tipo = column("TIPO", "");
        // Pictures alone (a contact's type): the file gets what each stands for.
        tipo.items = {{"W", QString(), QIcon(), "Whatsapp"}, {"M", QString(), QIcon(), "Mensagem"}};
        grid.setModel(model.get());
        grid.setColumns(
            {column("LOJA", "Loja"), column("ID", "Pedido"), status, tipo,
             column("DATA", "Data", Qt::AlignLeft, "dd/mm/yyyy hh:nn"), column("DIA", "Dia"),
             column("HORA", "Hora"), column("VALOR", "Valor", Qt::AlignRight, "R$ #,##0.00"),
             column("PERC", "%", Qt::AlignRight, "#,##0.00%"), column("ANTIGA", "Antiga")});
        grid.setSummaries({{"ID", GridSummaryKind::Count, "#,#00 registros", {}},
                           {"VALOR", GridSummaryKind::Sum, "#,##0.00", {}},
                           {"PERC", GridSummaryKind::Sum, "0.0", {}},
                           {"PERC", GridSummaryKind::Count, "0", "PERC"}});
        // As the expected texts show, the grid's display text under traceFormatter is the mask, a
        // bar and the value. The xls cells instead carry the raw value, with the mask turned into
        // a number format.
        grid.setFormatter(traceFormatter);
    }
};

TEST(GridExport, ExcelKeepsNumbersDatesAndTimesAsNumbersUnderTheGridsMasks) {
    KindsFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath("tipos.xls");
    ASSERT_TRUE(exportGrid(f.grid, file));
    // xlscells gives each cell's type, value, number format and bold flag. The five rows are the
    // captions, three data rows and the footer.
    const QJsonArray rows = readBack("xlscells", file).array();
    ASSERT_EQ(rows.size(), 5);
    const auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    struct Expected {
        int row, column;
        const char* type;
        QJsonValue value;
        const char* format;
    };
    // Dates come back as year, month, day, hour, minute and second. A time alone has zero date
    // parts, as in the HORA case.
    const QJsonArray noon = {2024, 3, 5, 14, 30, 15};
    // The grid's masks write minutes as nn, while the file's formats use mm. Literal text such as
    // "R$ " or a trailing percent sign is quoted in the file format.
    const Expected cases[] = {
        {0, 1, "text", "Pedido", "General"},
        {1, 0, "text", "01", "General"}, // a code stays text
        {1, 1, "number", 10, "General"},
        {1, 2, "text", "Pago", "General"}, // fixed texts are texts
        {1, 3, "text", "Whatsapp", "General"},
        {2, 3, "text", "Mensagem", "General"},
        {3, 3, "empty", "", ""}, // a value without a picture
        {1, 4, "xldate", noon, "dd/mm/yyyy hh:mm"},
        {2, 4, "xldate", QJsonArray{2023, 12, 31, 0, 0, 0}, "dd/mm/yyyy hh:mm"},
        {1, 5, "xldate", QJsonArray{2024, 3, 5, 0, 0, 0}, "dd/mm/yyyy"},
        {2, 5, "xldate", QJsonArray{2000, 2, 29, 0, 0, 0}, "dd/mm/yyyy"},
        {1, 6, "xldate", QJsonArray{0, 0, 0, 8, 5, 9}, "hh:mm:ss"},
        {1, 7, "number", 1234.56, "\"R$ \"#,##0.00"},
        {1, 8, "number", 12.5, "#,##0.00\"%\""}, // the sign only: not scaled
        {2, 8, "number", -3.25, "#,##0.00\"%\""},
        {3, 8, "number", 0, "#,##0.00\"%\""},
        {3, 7, "empty", "", ""},
        // Excel's calendar is one day off before March 1900: the grid's text.
        {1, 9, "text", "1899-12-31", "General"},
        {4, 1, "number", 3, "#,#00\" registros\""},
        {4, 7, "number", 1234.66, "#,##0.00"},
        {4, 8, "text", "0.0|9.25  0|3", "General"}, // two summaries: the footer's text
    };
    // Each case names its cell, so a failure reports where it happened.
    for (const Expected& e : cases) {
        const QJsonObject got = cell(e.row, e.column);
        const std::string where = std::to_string(e.row) + "," + std::to_string(e.column);
        EXPECT_EQ(got["type"].toString(), e.type) << where;
        // Numbers are compared with a tolerance, because values such as 0.1 and the footer's
        // 1234.56 + 0.1 have no exact binary form. Strings and date arrays must match exactly.
        if (e.value.isDouble())
            EXPECT_NEAR(got["value"].toDouble(), e.value.toDouble(), 1e-9) << where;
        else
            EXPECT_EQ(got["value"], e.value) << where;
        EXPECT_EQ(got["format"].toString(), e.format) << where;
    }
    // The caption row and the footer are bold; data cells are not.
    EXPECT_TRUE(cell(4, 7)["bold"].toBool());
    EXPECT_TRUE(cell(0, 0)["bold"].toBool());
    EXPECT_FALSE(cell(1, 7)["bold"].toBool());
}

TEST(GridExport, ExcelMoneyColumnSumsToTheFooter) {
    // Cents that binary fractions cannot hold exactly, over many rows.
    auto model = std::make_unique<QStandardItemModel>(2000, 1);
    model->setHorizontalHeaderLabels({"VALOR"});
    for (int r = 0; r < 2000; ++r)
        model->setData(model->index(r, 0), (r * 7919 % 100000) / 100.0 + 0.01);
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("VALOR", "Valor", Qt::AlignRight, "#,##0.00")});
    grid.setSummaries({{"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
    QTemporaryDir dir;
    const QString file = dir.filePath("soma.xls");
    ASSERT_TRUE(exportGrid(grid, file));
    const QJsonArray rows = readBack("xls", file)["sheets"].toArray()[0].toArray();
    // 2002 rows: the captions, 2000 values and the footer.
    ASSERT_EQ(rows.size(), 2002);
    double sum = 0;
    for (int r = 1; r <= 2000; ++r)
        sum += rows[r].toArray()[0].toDouble();
    // The written cells, summed here in double, must meet the footer within half a cent. The
    // footer must also equal the grid's own summary value, so the file and the grid show the same
    // total.
    EXPECT_NEAR(sum, rows.last().toArray()[0].toDouble(), 0.005);
    EXPECT_NEAR(rows.last().toArray()[0].toDouble(), grid.summaryValue(0).toDouble(), 1e-6);
}

// 70000 rows are more than one sheet holds.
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
    // The first sheet has its caption row plus rows 1 to 65535, which is 65536 rows in all.
    EXPECT_EQ(sheets[0]["rows"].toInt(), 65536);
    EXPECT_EQ(sheets[0]["last"].toArray(), QJsonArray({65535, "cliente 65535"}));
    EXPECT_EQ(sheets[1]["name"].toString(), "Planilha2");
    EXPECT_EQ(sheets[1]["first"].toArray(), strings({"Pedido", "Nome"}));
    EXPECT_EQ(sheets[1]["second"].toArray(), QJsonArray({65536, "cliente 65536"}));
    // The second sheet repeats the captions and then holds the remaining 70000 - 65535 rows, so
    // one more row than that.
    EXPECT_EQ(sheets[1]["rows"].toInt(), 70000 - 65535 + 1);
}

TEST(GridExport, ExcelKeepsTextsThatSpanSeveralStringRecords) {
    // Long texts cross the 8 KB record limit of the string table at every possible place.
    QStringList values;
    // Lengths step by 37 from 1000 up to 2443, so each string ends at a different offset. The
    // trailing ç and the index make every value distinct.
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
    // The last value is left out here because it comes back cut short, and is checked below.
    for (int r = 0; r + 1 < values.size(); ++r)
        EXPECT_EQ(rows[r + 1].toArray()[0].toString(), values[r]) << "row " << r;
    // A cell keeps at most 32767 characters; the rest of the 40000 is dropped.
    EXPECT_EQ(rows.last().toArray()[0].toString(), QString(32767, QChar(u'x')));
}

TEST(GridExport, CompoundFileCarriesLargeStreamsWhole) {
    // Past 109 sector-table sectors the table continues in extension sectors.
    for (int size : {10, 4096, 5000, 9 * 1024 * 1024}) {
        QByteArray stream(size, '\0');
        // Random bytes make any misplaced or lost sector change the MD5 digest.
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
        // The size and digest read back must match the padded input.
        EXPECT_EQ(read["size"].toInt(), expected.size()) << size;
        EXPECT_EQ(read["md5"].toString(),
                  QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex())
            << size;
    }
}

TEST(GridExport, XmlHoldsRowsDetailsAndFooter) {
    ExportFixture f;
    // The name mixes markup characters with the control character \x01. The read-back text shows
    // the markup kept and the control character dropped. The literal is split after \x01 so that
    // the following B is not read as part of the hex escape.
    f.fx.orders->item(0, 2)->setData(QStringLiteral("ANA <&> \x01"
                                                    "BIA"),
                                     Qt::EditRole);
    const QString file = f.path("pedidos.xml");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject grid = readBack("xml", file).object();
    EXPECT_EQ(grid["tag"].toString(), "grid");
    const QJsonArray parts = grid["children"].toArray();
    // Three parts: the column list, the rows and the footer.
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
    // Three cells, plus one detail element for the expanded row.
    ASSERT_EQ(second.size(), 4);
    const QJsonObject detail = second[3].toObject();
    EXPECT_EQ(detail["tag"].toString(), "detail");
    const QJsonArray detailRows = detail["children"].toArray();
    ASSERT_EQ(detailRows.size(), 3); // columns + two rows
    EXPECT_EQ(detailRows[2]["children"].toArray()[0].toObject()["text"].toString(),
              "Pedido Separado");
    EXPECT_EQ(parts[2]["tag"].toString(), "footer");
    // Footer texts are the grid's display texts, mask included.
    EXPECT_EQ(parts[2]["children"].toArray()[2].toObject()["text"].toString(), "#,##0.00|120.75");
}

TEST(GridExport, TextPadsColumnsWithoutSeparators) {
    ExportFixture f;
    // Collapsing row 2 and clearing the summaries leaves one open detail block and no footer line.
    f.grid.setExpanded(2, false);
    f.grid.setSummaries({});
    const QString file = f.path("pedidos.TXT");
    ASSERT_TRUE(exportGrid(f.grid, file));
    // Lines end with CR LF. Numbers are right-aligned to their column's width, and detail lines
    // are indented by four spaces. Empty trailing cells add no spaces, as on the last line.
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
    // Markup characters in a cell must come back unchanged, so the page has to escape them.
    f.fx.orders->item(1, 2)->setData(QStringLiteral("BETO & <FILHOS>"), Qt::EditRole);
    const QString file = f.path("pedidos.Html");
    ASSERT_TRUE(exportGrid(f.grid, file));
    const QJsonObject page = readBack("html", file).object();
    // The page title is the file name without its extension.
    EXPECT_EQ(page["title"].toString(), "pedidos");
    const QJsonArray rows = page["rows"].toArray();
    auto texts = [](const QJsonValue& row) {
        QStringList result;
        for (const QJsonValue& cell : row["cells"].toArray())
            result.append(cell["text"].toString());
        return result;
    };
    // Twelve rows: the captions, three masters and the footer. Each open master also adds a row
    // holding its nested table, plus that table's caption row and data rows. The second master's
    // detail captions therefore come at index 4.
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
    // Only the text after the last dot counts, so a.xls.txt is text, and a name without a dot has
    // no format. htm is not one of the accepted extensions.
    EXPECT_EQ(gridExportFormat("a.XLS"), GridExportFormat::Xls);
    EXPECT_EQ(gridExportFormat("a.Xml"), GridExportFormat::Xml);
    EXPECT_EQ(gridExportFormat("a.xls.txt"), GridExportFormat::Text);
    EXPECT_EQ(gridExportFormat("a.htm"), GridExportFormat::None);
    EXPECT_EQ(gridExportFormat("xls"), GridExportFormat::None);

    const QString upper = f.path("DADOS.XLS");
    ASSERT_TRUE(exportGrid(f.grid, upper));
    EXPECT_TRUE(fileBytes(upper).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    // The upper-case name still gives a workbook, starting with the expected leading bytes and
    // holding the fixture's ten rows.
    EXPECT_EQ(readBack("xls", upper)["sheets"].toArray()[0].toArray().size(), 10);

    const QString csv = f.path("dados.csv");
    // An unsupported extension returns false and leaves no file behind.
    EXPECT_FALSE(exportGrid(f.grid, csv));
    EXPECT_FALSE(QFile::exists(csv));
}

TEST(GridExport, UnwritableFileRaises) {
    ExportFixture f;
    // Both a missing folder and a path that is itself a folder throw, and the folder is left in
    // place.
    EXPECT_THROW(exportGrid(f.grid, f.path("falta/dados.xls")), EGridExport);
    ASSERT_TRUE(QDir(f.dir.path()).mkdir("pasta.xml"));
    EXPECT_THROW(exportGrid(f.grid, f.path("pasta.xml")), EGridExport);
    EXPECT_TRUE(QFileInfo(f.path("pasta.xml")).isDir());
}

TEST(GridExport, ChosenFileComesFromTheDialogAndOnlyAWrittenOneIsReturned) {
    ExportFixture f;
    ScriptedInteraction script;
    // The answers are used in order, one per dialog: cancel, then an unsupported extension, then
    // an accepted one.
    script.answerFileName(QString()); // cancelled
    script.answerFileName(f.path("dados.csv"));
    script.answerFileName(f.path("dados.HTML"));
    // A cancelled dialog and a csv name both give an empty result. Only the html file is written,
    // and its path is returned.
    EXPECT_EQ(exportGridToChosenFile(f.grid), "");
    EXPECT_EQ(exportGridToChosenFile(f.grid), "");
    EXPECT_EQ(exportGridToChosenFile(f.grid), f.path("dados.HTML"));
    EXPECT_TRUE(QFile::exists(f.path("dados.HTML")));
    const auto asked = script.records(InteractionRecord::Kind::SaveFile);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].title, "Exportar Dados");
    // The filter is a run of label and pattern pairs, all joined by bars.
    EXPECT_EQ(asked[0].text, "Excel (*.xls) |*.xls|XML (*.xml) |*.xml|Arquivo Texto (*.txt) "
                             "|*.txt|Página Web (*.html)|*.html");
}

} // namespace
