/*
 * Assembles the grid: a frame holding the optional row indicator beside the tree view, then the
 * footer and the navigator, all reading one GridTreeModel. Column, summary and detail settings go
 * to the model, and the model's reset signals drive the view. Before a reset, the current master
 * row, detail line and scroll position are saved. Afterwards, column widths are reapplied, and the
 * grid either starts at the first row after a master change or reopens the saved rows and line
 * after a detail-only change. onCurrentChanged updates the navigator and emits currentRowChanged
 * once per distinct master row.
 */
#include "platform/widgets/gridview.h"

#include "platform/widgets/gridtreeview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Width of the expander section, also used as the indentation of detail lines.
constexpr int kExpanderWidth = 20;

} // namespace

GridView::GridView(QWidget* parent)
    : QWidget(parent), tree_(new GridTreeModel(this)), view_(new GridTreeView(tree_, this)),
      footer_(new GridFooter(tree_, view_, this)), navigator_(new GridNavigator(this)),
      emptyText_(QStringLiteral("Não há dados")) {
    // The frame holds the indicator and the rows, so the indicator's cells line up with them.
    auto* body = new QFrame(this);
    body->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    indicator_ = new GridRowIndicator(view_, body);
    view_->setParent(body);
    view_->setFrameShape(QFrame::NoFrame);
    auto* rows = new QHBoxLayout(body);
    // Margins equal to the frame width keep the indicator and the view inside the drawn frame.
    rows->setContentsMargins(body->frameWidth(), body->frameWidth(), body->frameWidth(),
                             body->frameWidth());
    rows->setSpacing(0);
    rows->addWidget(indicator_);
    rows->addWidget(view_);
    indicator_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body);
    layout->addWidget(footer_);
    layout->addWidget(navigator_);
    // The footer stays hidden until summaries are set, the navigator until it is asked for, and
    // the indicator above likewise.
    footer_->hide();
    navigator_->hide();
    connect(navigator_, &GridNavigator::moveRequested, this, &GridView::moveTo);
    view_->setEmptyText(emptyText_);

    auto repaintFooter = [this] { footer_->update(); };
    // A header resize is written back as the model's column width, so later layouts reapply it.
    // The expander section and zero sizes are skipped, so a width of 0 is never stored.
    connect(view_->header(), &QHeaderView::sectionResized, this,
            [this, repaintFooter](int section, int, int size) {
                const int column = section - tree_->columnOffset();
                if (column >= 0 && size > 0)
                    tree_->setColumnWidth(column, size);
                repaintFooter();
            });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(tree_, &GridTreeModel::summariesChanged, this, repaintFooter);
    // Saved before the model resets: the master row, the detail line's row under its master (only
    // when the current index is a detail line, whose internal id is nonzero), and the vertical
    // scroll value.
    connect(tree_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        saved_ = {currentRow(),
                  view_->currentIndex().internalId() != 0 ? view_->currentIndex().row() : -1,
                  view_->verticalScrollBar()->value()};
    });
    connect(tree_, &GridTreeModel::resetFinished, this, &GridView::onResetFinished);
    // expanded_ keeps open master rows by number; isExpanded reads it, and a detail-only reset
    // reopens from it.
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        expanded_.insert(index.row());
        emit rowExpanded(index.row());
    });
    connect(view_, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expanded_.remove(index.row()); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridView::onCurrentChanged);
    connect(view_, &GridTreeView::lineDoubleClicked, this, [this](const QModelIndex& index) {
        // Master rows report their row, and detail rows report both master and detail row. Caption
        // and "no data" lines, whose detail row is -1, report nothing.
        const int detailRow = tree_->detailRowOf(index);
        if (!tree_->isDetailLine(index))
            emit rowDoubleClicked(index.row());
        else if (detailRow >= 0)
            emit detailRowDoubleClicked(tree_->masterRowOf(index), detailRow);
    });
}

GridView::~GridView() = default;

void GridView::setModel(QAbstractItemModel* model) {
    tree_->setMasterModel(model);
}

QAbstractItemModel* GridView::model() const {
    return tree_->master().model();
}

void GridView::setColumns(const QList<GridColumn>& columns) {
    tree_->setMasterColumns(columns);
}

QList<GridColumn> GridView::columns() const {
    return tree_->master().columns();
}

void GridView::setColumnVisible(const QString& field, bool visible) {
    const int column = tree_->master().columnIndex(field);
    if (column < 0)
        return;
    tree_->setColumnVisible(column, visible);
    // The header section is offset past the expander; both the model flag and the header change,
    // so later layouts and the footer agree.
    view_->setColumnHidden(column + tree_->columnOffset(), !visible);
    footer_->update();
}

bool GridView::isColumnVisible(const QString& field) const {
    const int column = tree_->master().columnIndex(field);
    return column >= 0 && tree_->master().columns()[column].visible;
}

void GridView::setSummaries(const QList<GridSummary>& summaries) {
    tree_->setSummaries(summaries);
    // The footer is shown only while there is at least one summary.
    footer_->setVisible(!summaries.isEmpty());
}

QList<GridSummary> GridView::summaries() const {
    return tree_->summaries();
}

void GridView::setDetail(QAbstractItemModel* model, const QStringList& masterKeys,
                         const QStringList& detailKeys, const QList<GridColumn>& columns) {
    tree_->setDetail(model, masterKeys, detailKeys, columns);
}

bool GridView::hasDetail() const {
    return tree_->hasDetail();
}

QList<GridColumn> GridView::detailColumns() const {
    return tree_->detail().columns();
}

void GridView::setFormatter(const GridFormatter& formatter) {
    tree_->setFormatter(formatter);
    view_->viewport()->update();
}

void GridView::setRowStyleHook(const GridRowStyleHook& hook) {
    tree_->setRowStyleHook(hook);
    view_->viewport()->update();
}

void GridView::setContextMenuHook(const std::function<void(const QPoint&)>& hook) {
    view_->setContextMenuHook(hook);
}

void GridView::setEmptyText(const QString& text) {
    emptyText_ = text;
    view_->setEmptyText(text);
    view_->viewport()->update();
}

void GridView::setRowIndicatorVisible(bool visible) {
    indicator_->setVisible(visible);
}

bool GridView::isRowIndicatorVisible() const {
    return !indicator_->isHidden();
}

void GridView::setNavigatorVisible(bool visible) {
    navigator_->setVisible(visible);
}

bool GridView::isNavigatorVisible() const {
    return !navigator_->isHidden();
}

void GridView::setNavigatorTexts(const GridNavigatorTexts& texts) {
    navigator_->setTexts(texts);
}

int GridView::rowCount() const {
    return tree_->rowCount();
}

QVariant GridView::value(int row, const QString& field) const {
    return tree_->master().fieldValue(row, field);
}

QString GridView::displayText(int row, const QString& field) const {
    const int column = tree_->master().columnIndex(field);
    return column < 0 ? QString() : tree_->master().displayText(row, column);
}

QVariant GridView::summaryValue(int index) const {
    return tree_->summaryValue(index);
}

QString GridView::summaryText(int index) const {
    return tree_->summaryText(index);
}

QString GridView::footerText(const QString& field) const {
    return footer_->textUnder(tree_->master().columnIndex(field));
}

QRect GridView::footerTextArea(const QString& field) const {
    return footer_->textArea(tree_->master().columnIndex(field));
}

QList<int> GridView::detailRows(int masterRow) const {
    return tree_->detailRows(masterRow);
}

QVariant GridView::detailValue(int detailRow, const QString& field) const {
    return tree_->detail().fieldValue(detailRow, field);
}

QString GridView::detailDisplayText(int detailRow, const QString& field) const {
    const int column = tree_->detail().columnIndex(field);
    return column < 0 ? QString() : tree_->detail().displayText(detailRow, column);
}

void GridView::setExpanded(int masterRow, bool expanded) {
    // Ignored without a detail level or for a row out of range; the expander belongs to column 0.
    if (masterRow >= 0 && masterRow < rowCount() && hasDetail())
        view_->setExpanded(tree_->index(masterRow, 0), expanded);
}

bool GridView::isExpanded(int masterRow) const {
    // Answers from the set kept by the expanded and collapsed signals, not from the view.
    return expanded_.contains(masterRow);
}

int GridView::currentRow() const {
    return tree_->masterRowOf(view_->currentIndex());
}

int GridView::currentDetailRow() const {
    return tree_->detailRowOf(view_->currentIndex());
}

void GridView::setCurrentRow(int row) {
    // Any row outside 0..rowCount-1, -1 included, clears the current index.
    if (row < 0 || row >= rowCount()) {
        view_->setCurrentIndex({});
        return;
    }
    // The current index goes on the first declared column, past the expander.
    view_->setCurrentIndex(tree_->index(row, tree_->columnOffset()));
}

QTreeView* GridView::view() const {
    return view_;
}

void GridView::applyColumnLayout() {
    const int offset = tree_->columnOffset();
    // With a detail level, the view shows expander decorations and a 20-pixel section 0. Without
    // one, indentation 0 keeps master cells flush left.
    view_->setRootIsDecorated(offset > 0);
    view_->setIndentation(offset > 0 ? kExpanderWidth : 0);
    if (offset > 0)
        view_->header()->resizeSection(0, kExpanderWidth);
    // Taken as a copy: resizeSection emits sectionResized, whose handler writes widths back into
    // the model's columns while this loop reads them.
    const QList<GridColumn> columns = tree_->master().columns();
    for (int c = 0; c < columns.size(); ++c) {
        view_->setColumnHidden(c + offset, !columns[c].visible);
        view_->header()->resizeSection(c + offset, columns[c].width);
    }
}

void GridView::onResetFinished(bool masterChanged) {
    applyColumnLayout();
    const SavedPosition saved = saved_;
    // Copied and cleared before reopening, because setExpanded below fires expanded, which inserts
    // the rows into expanded_ again.
    const QSet<int> wasExpanded = expanded_;
    expanded_.clear();
    if (masterChanged) {
        lastCurrentRow_ = -2; // the rows are new: announce the current row even if its number stays
        setCurrentRow(rowCount() > 0 ? 0 : -1);
        // With no rows, setting an invalid current index may not emit currentChanged, so
        // onCurrentChanged is called directly to announce -1.
        if (rowCount() == 0)
            onCurrentChanged();
        footer_->update();
        navigator_->showPosition(currentRow(), rowCount());
        return;
    }
    // Only the detail rows changed: give back the same master rows open and the same line.
    for (int row : wasExpanded)
        setExpanded(row, true);
    // The saved row is checked against the new count before it is used.
    if (saved.row >= 0 && saved.row < rowCount()) {
        const QModelIndex master = tree_->index(saved.row, tree_->columnOffset());
        QModelIndex line = master;
        // The saved line is reused only if the master still has that many child lines, counted
        // under its column-0 index; otherwise the master row itself becomes current.
        if (saved.line >= 0 && saved.line < tree_->rowCount(master.siblingAtColumn(0)))
            line = tree_->index(saved.line, tree_->columnOffset(), master.siblingAtColumn(0));
        view_->setCurrentIndex(line);
        view_->scrollTo(line);
        // scrollTo may move the view, so the saved scroll value is restored after it to keep the
        // viewport where it was.
        view_->verticalScrollBar()->setValue(saved.scroll);
    }
}

void GridView::onCurrentChanged() {
    const int row = currentRow();
    navigator_->showPosition(row, rowCount());
    // The navigator is refreshed on every call, but the signal fires only when the master row
    // differs from the last one announced; moving between detail lines of one master emits
    // nothing.
    if (row == lastCurrentRow_)
        return;
    lastCurrentRow_ = row;
    emit currentRowChanged(row);
}

void GridView::moveTo(GridNavigator::Move move) {
    // target gives -1 only when there are no rows; scrollTo then keeps the new current line in
    // view.
    const int row = GridNavigator::target(move, currentRow(), rowCount(), pageRows());
    if (row < 0)
        return;
    setCurrentRow(row);
    view_->scrollTo(view_->currentIndex());
}

// The lines that fit in the viewport: what a page move skips.
int GridView::pageRows() const {
    // A line's height comes from the current line, or from the font height plus 4 when there is
    // none: a 400-pixel viewport with 20-pixel lines gives 20.
    int line = view_->visualRect(view_->currentIndex()).height();
    if (line <= 0)
        line = view_->fontMetrics().height() + 4;
    return qMax(1, view_->viewport()->height() / line);
}
