/*
 * Exercises GridView on OrdersFixture's order and movement models. It covers footer summaries and
 * where their text may spread, cell and header texts, field lookup, master and detail rows in the
 * tree model, expansion signals, the state kept or reset when the models change, row styling,
 * hidden columns and mouse hooks. The assertions show the grid columns as LOJA, ID, CLIENTE and
 * VALOR, over three order rows. In treeModel() one column precedes them, so grid column c is tree
 * column 1 + c. Tests that paint or click show and resize the grid first, so the views have real
 * geometry.
 */
#include "gridfixture.h"
#include "qtprint.h"

#include "platform/widgets/gridmodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Paints the widget into an image of its own size, so two paintings can be compared or painting
// forced without an event loop.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    return image;
}

// By default ID counts the rows, giving 3 as a qlonglong, and VALOR sums its numbers; footerText
// joins the mask and the value with "|", and a column without a summary gets "".
TEST(GridView, FooterCountsEveryRowAndSumsTheNumbersWithTheirMasks) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    EXPECT_EQ(grid.summaryValue(0), QVariant(qlonglong(3)));
    EXPECT_DOUBLE_EQ(grid.summaryValue(1).toDouble(), 120.75); // the null value is left out
    EXPECT_EQ(grid.footerText("ID"), "#,#00 registros|3");
    EXPECT_EQ(grid.footerText("VALOR"), "#,##0.00|120.75");
    EXPECT_EQ(grid.footerText("CLIENTE"), "");
}

TEST(GridView, SummaryShownUnderAnotherColumnAndSumsFollowTheModel) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    // The fourth member names the column whose footer shows the summary, so the count appears
    // under CLIENTE and ID's own footer is empty.
    grid.setSummaries({{"ID", GridSummaryKind::Count, "#,#00 registros", "CLIENTE"}});
    EXPECT_EQ(grid.footerText("CLIENTE"), "#,#00 registros|3");
    EXPECT_EQ(grid.footerText("ID"), "");

    grid.setSummaries({{"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
    // Row 0's VALOR drops from 100.50 to 1.5, so the sum goes from 120.75 to 21.75: summaries
    // follow changes in the model.
    fx.orders->item(0, 3)->setData(1.5, Qt::EditRole);
    EXPECT_DOUBLE_EQ(grid.summaryValue(0).toDouble(), 21.75);
    // With all three orders removed there is nothing to sum, so the value is invalid and the
    // footer shows nothing.
    fx.orders->removeRows(0, 3);
    EXPECT_FALSE(grid.summaryValue(0).isValid()); // no rows: an empty sum, not a zero
    EXPECT_EQ(grid.footerText("VALOR"), "");
}

TEST(GridView, AFooterTextTooLongForItsColumnSpreadsOverEmptyNeighboursOnly) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.resize(600, 300);
    grid.show();
    QHeaderView* header = grid.view()->header();
    // Header sections are numbered offset + grid column, because of the tree's leading column.
    const int offset = grid.treeModel().columnOffset();
    // Left edge and width of the area a field's footer text may use, which can be wider than its
    // own cell.
    auto cell = [&](int column) {
        const QRect area = grid.footerTextArea(grid.columns()[column].field);
        return std::pair(area.left(), area.width());
    };
    const int loja = header->sectionSize(offset);
    // "#,#00 registros|3" needs more than 30 pixels: the right-aligned count takes LOJA's room.
    header->resizeSection(offset + 1, 30);
    // ID is only 30 pixels wide, so its right-aligned text reaches left over LOJA, which has no
    // text: width loja + 30.
    EXPECT_EQ(cell(1).second, loja + 30);
    // Wide enough, it stays in its own cell.
    header->resizeSection(offset + 1, 300);
    EXPECT_EQ(cell(1).second, 300);
    // A neighbour with a text of its own is never covered; a hidden one is passed over.
    header->resizeSection(offset + 1, 30);
    // Now LOJA has a text of its own, so ID's area may not grow into it and stays 30.
    grid.setSummaries({{"ID", GridSummaryKind::Count, "#,#00 registros", {}},
                       {"LOJA", GridSummaryKind::Count, "#", {}},
                       {"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
    EXPECT_EQ(cell(1).second, 30);
    // VALOR is 40 wide and CLIENTE, to its left, is hidden; VALOR may pass over CLIENTE but must
    // stop at ID.
    header->resizeSection(offset + 3, 40);
    grid.setColumnVisible("CLIENTE", false);
    EXPECT_EQ(cell(3).second, 40); // ID, further left, has a text
    grid.setSummaries({{"VALOR", GridSummaryKind::Sum, "#,##0.00", {}}});
    // With VALOR the only summary, its area passes over hidden CLIENTE, which has no width, then
    // over ID and LOJA: 40 + 30 + loja.
    EXPECT_EQ(cell(3).second, 40 + 30 + loja);
}

TEST(GridView, CellTextsComeFromTheFormatterTheValueListOrNothingForNull) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    // An extra KV_STATUS column whose value list maps 0 and 5 to labels; value() still returns the
    // stored number.
    GridColumn status = column("KV_STATUS", "Status");
    status.items = {{0, "Efetuado", {}}, {5, "Finalizado", {}}};
    QList<GridColumn> columns = grid.columns();
    columns.append(status);
    grid.setColumns(columns);
    EXPECT_EQ(grid.displayText(0, "VALOR"), "#,##0.00|100.50");
    EXPECT_EQ(grid.displayText(0, "CLIENTE"), "ANA");
    EXPECT_EQ(grid.displayText(2, "CLIENTE"), "");
    EXPECT_EQ(grid.displayText(2, "VALOR"), "");
    EXPECT_EQ(grid.displayText(1, "KV_STATUS"), "Finalizado");
    EXPECT_EQ(grid.displayText(2, "KV_STATUS"), ""); // a value the list lacks
    EXPECT_EQ(grid.value(1, "KV_STATUS"), QVariant(5));
    // The view shows the same texts.
    const GridTreeModel& tree = grid.treeModel();
    // Tree column 1 + 3 is VALOR; header section 1 + 1 is ID, shown with its title "Pedido".
    EXPECT_EQ(tree.data(tree.index(0, 1 + 3), Qt::DisplayRole).toString(), "#,##0.00|100.50");
    EXPECT_EQ(tree.headerData(1 + 1, Qt::Horizontal, Qt::DisplayRole).toString(), "Pedido");
}

TEST(GridView, FieldsAreFoundByHeaderTextWhateverTheirPlaceOrCase) {
    // The model's headers are lower case and in the opposite order to the grid's columns.
    auto model = tableModel({"valor", "id"}, {{2.5, 7}});
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("ID", "Pedido"), column("VALOR", "Valor"), column("FALTA", "X")});
    EXPECT_EQ(grid.displayText(0, "ID"), "7");
    EXPECT_EQ(grid.displayText(0, "VALOR"), "2.5");
    EXPECT_EQ(grid.displayText(0, "FALTA"), ""); // a field the model lacks shows nothing
}

TEST(GridView, AFieldNameUnderUserRoleWinsOverTheHeaderLabel) {
    auto model = tableModel({"Pedido", "Valor"}, {{7, 2.5}});
    // A field name stored under Qt::UserRole in the header is matched before the visible label.
    model->setHeaderData(0, Qt::Horizontal, "ID", Qt::UserRole);
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("ID", "Pedido"), column("VALOR", "Valor")});
    EXPECT_EQ(grid.displayText(0, "ID"), "7");
    EXPECT_EQ(grid.displayText(0, "VALOR"), "2.5"); // no name under UserRole: the label
}

TEST(GridView, MasterRowsFindTheirDetailRowsByEveryKeyColumn) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    EXPECT_EQ(grid.detailRows(0), QList<int>());
    EXPECT_EQ(grid.detailRows(1), QList<int>({0, 2}));
    EXPECT_EQ(grid.detailRows(2), QList<int>({1})); // same ID, other store
    // STATUS_ is read from the movement model, for movement row 2.
    EXPECT_EQ(grid.detailDisplayText(2, "STATUS_"), "Pedido Separado");

    // Under a master row: the caption line, then its rows, or one "no data" line.
    const GridTreeModel& tree = grid.treeModel();
    // Master 1 has a caption line plus its two detail rows (3). Master 0 has no detail rows, so it
    // has a caption plus one "no data" line (2).
    EXPECT_EQ(tree.rowCount(tree.index(1, 0)), 3);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 2);
    // Child 2 of master 1 is its second detail line, movement row 2 (detailRows(1) is {0, 2}); the
    // caption and the "no data" line map to -1.
    EXPECT_EQ(tree.detailRowOf(tree.index(2, 0, tree.index(1, 0))), 2);
    EXPECT_EQ(tree.detailRowOf(tree.index(0, 0, tree.index(1, 0))), -1);
    EXPECT_EQ(tree.detailRowOf(tree.index(1, 0, tree.index(0, 0))), -1);
}

TEST(GridView, OpeningAMasterRowTellsItAlsoWhenAResetGivesItBackOpen) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    // rowExpanded is emitted on opening only; the collapse that follows adds nothing to the count.
    QSignalSpy opened(&grid, &GridView::rowExpanded);
    grid.setExpanded(2, true);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 2);
    grid.setExpanded(2, false);
    EXPECT_EQ(opened.count(), 1);
    // Detail rows that come afterwards reach an open row: told again.
    grid.setExpanded(1, true);
    // The appended movement belongs to master 1, which is open, so rowExpanded fires again for row
    // 1 and the count reaches 3.
    fx.movements->appendRow({new QStandardItem("02"), new QStandardItem("10"),
                             new QStandardItem("2"), new QStandardItem("Pedido Separado"),
                             new QStandardItem("")});
    ASSERT_EQ(opened.count(), 3);
    EXPECT_EQ(opened.at(2).at(0).toInt(), 1);
}

TEST(GridView, DetailChangesKeepOpenRowsAndTheCurrentLine) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.resize(600, 300);
    grid.show();
    grid.setExpanded(1, true);
    const GridTreeModel& tree = grid.treeModel();
    grid.view()->setCurrentIndex(tree.index(2, 1, tree.index(1, 0)));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentDetailRow(), 2);

    // The new movement becomes movement row 4 and joins master 1's details, while the expansion
    // and the current line survive.
    fx.movements->appendRow({new QStandardItem("01"), new QStandardItem("11"),
                             new QStandardItem("3"), new QStandardItem("Pedido Faturado"),
                             new QStandardItem("")});
    EXPECT_TRUE(grid.isExpanded(1));
    EXPECT_TRUE(grid.view()->isExpanded(tree.index(1, 0)));
    EXPECT_EQ(grid.detailRows(1), QList<int>({0, 2, 4}));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentDetailRow(), 2);

    // New master rows close everything and put the first row current.
    QSignalSpy current(&grid, &GridView::currentRowChanged);
    // A change to the master rows drops every expansion and makes row 0 current, with exactly one
    // currentRowChanged.
    fx.orders->removeRow(2);
    EXPECT_FALSE(grid.isExpanded(1));
    EXPECT_EQ(grid.currentRow(), 0);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 0);
}

TEST(GridView, EmptyListShowsItsText) {
    auto model = tableModel({"ID"}, {});
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("ID", "Pedido")});
    grid.resize(300, 200);
    grid.show();
    // The default text is painted in the empty viewport; clearing it changes the painting, and
    // with no rows there is no current row (-1).
    EXPECT_EQ(grid.emptyText(), "Não há dados");
    const QImage withText = render(*grid.view());
    grid.setEmptyText(QString());
    EXPECT_NE(withText, render(*grid.view()));
    EXPECT_EQ(grid.currentRow(), -1);
}

TEST(GridView, RowStyleHookColoursEveryCellOfTheRowOverTheColumnStyle) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    QList<GridColumn> columns = grid.columns();
    // Column 3 (VALOR) gets a blue foreground and column 2 (CLIENTE) a yellow background.
    columns[3].foreground = Qt::blue;
    columns[2].background = Qt::yellow;
    grid.setColumns(columns);
    QList<int> asked;
    // The hook is called per row when data is asked; its foreground replaces the column's on every
    // cell of that row, while other rows keep the column style.
    grid.setRowStyleHook([&](int row, GridRowStyle& style) {
        asked.append(row);
        if (grid.value(row, "KV_STATUS").toInt() == 5)
            style.foreground = QColor(0, 128, 0);
    });
    const GridTreeModel& tree = grid.treeModel();
    auto colour = [&](int row, int column, int role) {
        return tree.data(tree.index(row, 1 + column), role).value<QBrush>().color();
    };
    EXPECT_EQ(colour(1, 0, Qt::ForegroundRole), QColor(0, 128, 0));
    EXPECT_EQ(colour(1, 3, Qt::ForegroundRole), QColor(0, 128, 0));
    EXPECT_EQ(colour(0, 3, Qt::ForegroundRole), QColor(Qt::blue));
    EXPECT_EQ(colour(0, 2, Qt::BackgroundRole), QColor(Qt::yellow));
    EXPECT_TRUE(asked.contains(1));
    EXPECT_TRUE(asked.contains(0));

    // Painting asks the hook for the rows on screen.
    asked.clear();
    // Row 2 was not asked for above; painting the visible view asks the hook for it.
    grid.resize(600, 300);
    grid.show();
    render(*grid.view());
    EXPECT_TRUE(asked.contains(2));
}

TEST(GridView, HiddenColumnsStayBoundButAreNotShown) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.setColumnVisible("LOJA", false);
    // Header section 1 is LOJA's tree column, hidden while its values stay readable through
    // value().
    EXPECT_TRUE(grid.view()->header()->isSectionHidden(1));
    EXPECT_FALSE(grid.isColumnVisible("LOJA"));
    EXPECT_EQ(grid.value(0, "LOJA"), QVariant("01"));
    // A change to the master rows reloads them, and the column stays hidden.
    fx.orders->removeRow(2); // a reload keeps the choice
    EXPECT_TRUE(grid.view()->header()->isSectionHidden(1));
    grid.setColumnVisible("LOJA", true);
    EXPECT_FALSE(grid.view()->header()->isSectionHidden(1));
}

TEST(GridView, RightClickMakesTheRowCurrentThenCallsTheHook) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.resize(600, 300);
    grid.show();
    QPoint asked;
    grid.setContextMenuHook([&](const QPoint& global) { asked = global; });
    QTreeView* view = grid.view();
    const QRect row2 = view->visualRect(grid.treeModel().index(2, 2));
    // The context-menu event goes to the viewport at the centre of a row 2 cell; the row becomes
    // current before the hook receives the global point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, row2.center(),
                            view->viewport()->mapToGlobal(row2.center()));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(asked, view->viewport()->mapToGlobal(row2.center()));
}

TEST(GridView, DoubleClickReportsTheMasterOrTheDetailRow) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.resize(600, 300);
    grid.show();
    grid.setExpanded(1, true);
    QSignalSpy master(&grid, &GridView::rowDoubleClicked);
    QSignalSpy detail(&grid, &GridView::detailRowDoubleClicked);
    QTreeView* view = grid.view();
    const GridTreeModel& tree = grid.treeModel();
    // Double-clicking master row 0 emits rowDoubleClicked(0); the detail line below emits
    // detailRowDoubleClicked(1, 2), the master and the movement row.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(tree.index(0, 2)).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(tree.index(2, 1, tree.index(1, 0))).center());
    ASSERT_EQ(master.count(), 1);
    EXPECT_EQ(master.at(0).at(0).toInt(), 0);
    ASSERT_EQ(detail.count(), 1);
    EXPECT_EQ(detail.at(0).at(0).toInt(), 1);
    EXPECT_EQ(detail.at(0).at(1).toInt(), 2);
    EXPECT_FALSE(grid.isExpanded(0)); // a double click is an action, not an expansion
}

} // namespace
