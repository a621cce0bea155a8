/*
 * Covers GridNavigator's row arithmetic, its button states and record text, and its link with a
 * GridView's current row. It also covers GridRowIndicator's mark beside the current line.
 * GridNavigator::target is checked as a pure function of move, current row, row count and page
 * size. The widget tests then drive a shown grid by clicks and keys and read back currentRow and
 * recordText. The indicator is rendered to an image, which is searched for its text colour along
 * one pixel row.
 */
#include "gridfixture.h"
#include "qtprint.h"

#include "platform/widgets/gridmodel.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using Move = GridNavigator::Move;

TEST(GridNavigator, EachMoveLeadsToItsRowAndStopsAtTheEnds) {
    struct Case {
        Move move;
        int current;
        int count;
        int page;
        int expected;
    };
    // Results are clamped to 0..count-1, and page moves step by page rows: 5 back by 3 gives 2,
    // and 8 forward by 3 clamps to 9. With no current row (-1), Next and Prior both give 0 and
    // NextPage gives page-1. An empty list gives -1 for every move.
    const Case cases[] = {
        {Move::First, 7, 10, 3, 0},     {Move::Last, 2, 10, 3, 9},
        {Move::Prior, 5, 10, 3, 4},     {Move::Prior, 0, 10, 3, 0},
        {Move::Next, 5, 10, 3, 6},      {Move::Next, 9, 10, 3, 9},
        {Move::PriorPage, 5, 10, 3, 2}, {Move::PriorPage, 2, 10, 3, 0},
        {Move::NextPage, 5, 10, 3, 8},  {Move::NextPage, 8, 10, 3, 9},
        {Move::NextPage, 5, 10, 0, 6}, // a viewport too small for a line still moves one
        {Move::Next, -1, 10, 3, 0},     {Move::NextPage, -1, 10, 3, 2},
        {Move::Prior, -1, 10, 3, 0},    {Move::Last, -1, 0, 3, -1},
        {Move::First, -1, 0, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridNavigator::target(c.move, c.current, c.count, c.page), c.expected)
            << int(c.move) << " from " << c.current << " of " << c.count;
}

TEST(GridNavigator, ShowsThePositionAndEnablesOnlyTheMovesThatLeadSomewhere) {
    GridNavigator nav;
    // Reads the six buttons in a fixed order into a string of 1s and 0s, so one comparison covers
    // every state.
    auto enabled = [&nav] {
        QString s;
        for (Move m :
             {Move::First, Move::PriorPage, Move::Prior, Move::Next, Move::NextPage, Move::Last})
            s += nav.button(m)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    nav.showPosition(0, 3);
    EXPECT_EQ(nav.recordText(), "Registro 1 de 3");
    // At the first row only the forward moves lead anywhere; at the last row only the backward
    // ones do.
    EXPECT_EQ(enabled(), "000111");
    nav.showPosition(1, 3);
    EXPECT_EQ(enabled(), "111111");
    nav.showPosition(2, 3);
    EXPECT_EQ(enabled(), "111000");
    // An empty list shows 0 of 0 with every button off.
    nav.showPosition(-1, 0);
    EXPECT_EQ(nav.recordText(), "Registro 0 de 0");
    EXPECT_EQ(enabled(), "000000");
    nav.showPosition(5, 3); // a stale row is no row
    EXPECT_EQ(nav.recordText(), "Registro 0 de 3");

    GridNavigatorTexts texts;
    // %1 takes the shown row number and %2 the count. New texts are applied to the current
    // position at once.
    texts.record = QStringLiteral("%1 / %2");
    texts.next = QStringLiteral("Seguinte");
    nav.setTexts(texts);
    EXPECT_EQ(nav.recordText(), "0 / 3");
    EXPECT_EQ(nav.button(Move::Next)->toolTip(), "Seguinte");
}

// Builds a one-column model whose rows hold 0..rows-1 as text. tableModel with no rows gives only
// the caption.
std::unique_ptr<QStandardItemModel> numbered(int rows) {
    auto model = tableModel({"ID"}, {});
    for (int i = 0; i < rows; ++i)
        model->appendRow(new QStandardItem(QString::number(i)));
    return model;
}

TEST(GridNavigator, ItsButtonsMoveTheGridsCurrentRowAndFollowTheList) {
    auto model = numbered(40);
    GridView grid;
    grid.setModel(model.get());
    grid.setColumns({column("ID", "Pedido")});
    grid.setNavigatorVisible(true);
    grid.resize(300, 260);
    grid.show();
    // Waits for exposure so the viewport has its real height before any page move.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    GridNavigator* nav = grid.navigator();
    EXPECT_EQ(nav->recordText(), "Registro 1 de 40");

    QTest::mouseClick(nav->button(Move::Next), Qt::LeftButton);
    EXPECT_EQ(grid.currentRow(), 1);
    QTest::mouseClick(nav->button(Move::Last), Qt::LeftButton);
    EXPECT_EQ(grid.currentRow(), 39);
    EXPECT_EQ(nav->recordText(), "Registro 40 de 40");
    EXPECT_FALSE(nav->button(Move::Next)->isEnabled());
    // The row moved to is on screen.
    const QRect line = grid.view()->visualRect(grid.view()->currentIndex());
    EXPECT_TRUE(grid.view()->viewport()->rect().contains(line));

    QTest::mouseClick(nav->button(Move::PriorPage), Qt::LeftButton);
    // The page step depends on how many lines fit in the grid, so only its bounds are checked:
    // more than one row and less than the whole list.
    const int page = 39 - grid.currentRow();
    EXPECT_GT(page, 1);
    EXPECT_LT(page, 40);
    QTest::mouseClick(nav->button(Move::First), Qt::LeftButton);
    EXPECT_EQ(grid.currentRow(), 0);

    // Rows moved with the keyboard show too, and a new list starts over.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(nav->recordText(), "Registro 2 de 40");
    auto shorter = numbered(5);
    // A new model starts at its first row, and an empty one shows 0 of 0.
    grid.setModel(shorter.get());
    EXPECT_EQ(nav->recordText(), "Registro 1 de 5");
    // The old model is emptied and set again, so the navigator must read the count afresh instead
    // of keeping 40.
    model->removeRows(0, 40);
    grid.setModel(model.get());
    EXPECT_EQ(nav->recordText(), "Registro 0 de 0");
}

// Renders the whole indicator and scans one pixel row for the palette's text colour, the colour
// the mark is expected in.
bool markedAt(GridRowIndicator& indicator, int y) {
    QImage image(indicator.size(), QImage::Format_RGB32);
    indicator.render(&image);
    const QColor mark = indicator.palette().text().color();
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) == mark)
            return true;
    return false;
}

TEST(GridRowIndicator, MarksTheCurrentLineBesideItsRowsMasterOrDetail) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.setRowIndicatorVisible(true);
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    GridRowIndicator* indicator = grid.rowIndicator();
    QTreeView* view = grid.view();
    // The indicator sits left of the rows and its lines meet theirs.
    const QPoint rowsLeft = view->viewport()->mapTo(&grid, QPoint(0, 0));
    EXPECT_EQ(indicator->mapTo(&grid, QPoint(indicator->width(), 0)).x(), rowsLeft.x());
    auto centreOf = [&](const QModelIndex& index) {
        const QPoint inGrid = view->viewport()->mapTo(&grid, view->visualRect(index).center());
        return indicator->mapFrom(&grid, inGrid).y();
    };

    // Column 1 is used for the centres; a line's vertical centre is the same in every column.
    const int row0 = centreOf(grid.treeModel().index(0, 1));
    const int row2 = centreOf(grid.treeModel().index(2, 1));
    EXPECT_EQ(indicator->markCentre(), row0);
    EXPECT_TRUE(markedAt(*indicator, row0));
    EXPECT_FALSE(markedAt(*indicator, row2));

    grid.setCurrentRow(2);
    EXPECT_EQ(indicator->markCentre(), row2);
    EXPECT_TRUE(markedAt(*indicator, row2));
    EXPECT_FALSE(markedAt(*indicator, row0));

    grid.setExpanded(1, true);
    // The detail line is row 1 under the master at row 1. The mark follows the current index down
    // into the detail level.
    const QModelIndex detailLine = grid.treeModel().index(1, 1, grid.treeModel().index(1, 0));
    view->setCurrentIndex(detailLine);
    EXPECT_EQ(indicator->markCentre(), centreOf(detailLine));

    grid.setCurrentRow(-1);
    // With no current row, the mark centre is -1.
    EXPECT_EQ(indicator->markCentre(), -1);
}

TEST(GridRowIndicator, HiddenByDefaultAndTheRowsKeepTheirPlace) {
    OrdersFixture fx;
    GridView grid;
    fx.attach(grid);
    grid.resize(600, 300);
    grid.show();
    EXPECT_FALSE(grid.isRowIndicatorVisible());
    EXPECT_FALSE(grid.isNavigatorVisible());
    const int left = grid.view()->viewport()->mapTo(&grid, QPoint(0, 0)).x();
    grid.setRowIndicatorVisible(true);
    // Lets the layout apply before the positions are read.
    QApplication::processEvents();
    // Showing the indicator pushes the rows right by exactly its width instead of covering them.
    EXPECT_EQ(grid.view()->viewport()->mapTo(&grid, QPoint(0, 0)).x(),
              left + grid.rowIndicator()->width());
}

} // namespace
