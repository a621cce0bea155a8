/*
 * Paints the grid's parts by hand. GridCellDelegate draws each master cell. GridTreeView::drawRow
 * leaves master rows to the base class and draws detail lines itself, across the detail level's
 * own columns starting at detailOrigin. GridFooter places the model's summary texts under the
 * header's sections. Master and detail painting share drawCellText, which pads and elides, and
 * drawGridLines, which draws each cell's right and bottom edges. The footer and the view are
 * siblings, so viewportOrigin maps the viewport's position into the footer before section
 * positions are added.
 */
#include "platform/widgets/gridtreeview.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

// Horizontal inset of text in every cell and footer area, and also the room the footer adds on
// each side of a text it measures.
constexpr int kPadding = 3;

QRect textRect(const QRect& cell) {
    return cell.adjusted(kPadding, 0, -kPadding, 0);
}

void drawCellText(QPainter* painter, const QRect& cell, Qt::Alignment alignment,
                  const QString& text) {
    const QRect area = textRect(cell);
    // Text wider than the padded area is cut at the right with "..."; the caller passes only a
    // horizontal alignment, and vertical centring is added here.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, int(alignment | Qt::AlignVCenter), shown);
}

// Only the right and bottom edges, so neighbouring cells share one line instead of each drawing
// its own.
void drawGridLines(QPainter* painter, const QRect& cell) {
    painter->setPen(gridLineColour());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
}

} // namespace

QColor gridLineColour() {
    return QColor(0xD0, 0xD7, 0xE5);
}

// Both top-left corners are mapped into the common window; their difference is the viewport's
// top-left in the coordinates of `beside`.
QPoint viewportOrigin(const QTreeView& view, const QWidget& beside) {
    const QWidget* window = beside.window();
    return view.viewport()->mapTo(window, QPoint(0, 0)) - beside.mapTo(window, QPoint(0, 0));
}

GridTreeView::GridTreeView(GridTreeModel* model, QWidget* parent)
    : QTreeView(parent), model_(model) {
    setModel(model);
    setItemDelegate(new GridCellDelegate(this));
    // Every line, master or detail, gets the same height, so the view does not measure each row.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double clicks are reported through lineDoubleClicked instead of toggling a master row open
    // or shut.
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Detail lines start where the expander section and one indentation step end, shifted left by the
// header's scroll offset, so they scroll with the master columns. Example: section 0 of 20,
// indentation 20 and offset 15 give 25.
int GridTreeView::detailOrigin() const {
    return header()->sectionSize(0) + indentation() - header()->offset();
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // Detail lines are drawn whole here, across the full line, without using the master columns'
    // sections.
    if (!model_->isDetailLine(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    painter->save();
    // The line is cleared with the base colour first, because the painting below only covers
    // visible columns and caption cells.
    painter->fillRect(option.rect, palette().base());
    const int detailRow = model_->detailRowOf(index);
    // Row 0 under a master row is always the caption line.
    if (index.row() == 0) {
        drawDetailCaption(painter, option.rect);
    } else if (detailRow < 0) {
        painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
        const QRect line(detailOrigin(), option.rect.top(), option.rect.width(),
                         option.rect.height());
        drawCellText(painter, line, Qt::AlignLeft, emptyText_);
    } else {
        // Detail lines bypass the delegate, so their selected state is read from the selection
        // model.
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        drawDetailRow(painter, option.rect, detailRow, selected);
    }
    painter->restore();
}

// Each visible detail column gets a header-styled cell of its declared width, laid out left to
// right from detailOrigin; hidden columns take no room.
void GridTreeView::drawDetailCaption(QPainter* painter, const QRect& line) const {
    const QList<GridColumn>& columns = model_->detail().columns();
    int x = detailOrigin();
    for (const GridColumn& column : columns) {
        if (!column.visible)
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(x, line.top(), column.width, line.height());
        option.text = column.caption;
        option.textAlignment = column.headerAlignment | Qt::AlignVCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        x += column.width;
    }
}

// In each cell, selection wins over the column's background. Text is highlighted when selected,
// else uses the column's foreground if valid, else the palette text. c counts hidden columns too,
// so displayText gets the detail level's own column index.
void GridTreeView::drawDetailRow(QPainter* painter, const QRect& line, int detailRow,
                                 bool selected) const {
    const GridLevel& detail = model_->detail();
    const QList<GridColumn>& columns = detail.columns();
    int x = detailOrigin();
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& column = columns[c];
        if (!column.visible)
            continue;
        const QRect cell(x, line.top(), column.width, line.height());
        if (selected)
            painter->fillRect(cell, palette().highlight());
        else if (column.background.isValid())
            painter->fillRect(cell, column.background);
        QColor text = column.foreground.isValid() ? column.foreground : palette().text().color();
        painter->setPen(selected ? palette().highlightedText().color() : text);
        drawCellText(painter, cell, column.alignment, detail.displayText(detailRow, c));
        drawGridLines(painter, cell);
        x += column.width;
    }
}

void GridTreeView::paintEvent(QPaintEvent* event) {
    // Dropping the model's cached row style makes each repaint ask the style hook again instead of
    // reusing a style from the previous pass.
    model_->clearStyleCache();
    QTreeView::paintEvent(event);
    // The empty text is drawn only when there are no master rows and a text is set, centred 8
    // pixels below the viewport's top.
    if (model_->rowCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     emptyText_);
}

void GridTreeView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    // A right click on a selectable line makes it current before the hook runs, so the hook sees
    // the line the menu is for. The event is accepted even without a hook, so it goes no further.
    if (index.isValid() && (model_->flags(index) & Qt::ItemIsSelectable))
        setCurrentIndex(index);
    if (hook_)
        hook_(event->globalPos());
    event->accept();
}

void GridTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class handles the click first; the signal fires only for the left button over an
    // index.
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit lineDoubleClicked(index);
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Drawn here rather than through the style, which lays each cell's text out three times:
    // for a page of a large list that was most of a repaint.
    painter->save();
    // Windows without focus use the inactive colour group for both highlight and text.
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    else if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    QRect cell = option.rect;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // The icon sits at the left edge after the padding, centred vertically at the option's
    // decoration size; the text area then starts just after it.
    if (!icon.isNull()) {
        const QSize size = option.decorationSize;
        const QRect place(cell.left() + kPadding, cell.top() + (cell.height() - size.height()) / 2,
                          size.width(), size.height());
        icon.paint(painter, place, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        cell.setLeft(place.right() + 1);
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QColor text = option.palette.color(group, QPalette::Text);
    // Selection text colour beats the foreground role; without either, the group's normal text
    // colour is used.
    if (selected)
        text = option.palette.color(group, QPalette::HighlightedText);
    else if (foreground.canConvert<QBrush>())
        text = qvariant_cast<QBrush>(foreground).color();
    painter->setPen(text);
    painter->setFont(option.font);
    // Only the horizontal part of the alignment role is passed on, since drawCellText adds
    // vertical centring itself.
    const Qt::Alignment alignment(index.data(Qt::TextAlignmentRole).toInt());
    drawCellText(painter, cell, alignment & Qt::AlignHorizontal_Mask,
                 index.data(Qt::DisplayRole).toString());
    drawGridLines(painter, option.rect);
    painter->restore();
}

GridFooter::GridFooter(GridTreeModel* model, GridTreeView* view, QWidget* parent)
    : QWidget(parent), model_(model), view_(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
    return QSize(100, fontMetrics().height() + 8);
}

// Several summaries under one column are joined with two spaces, in the order summariesUnder
// returns.
QString GridFooter::textUnder(int column) const {
    QStringList texts;
    for (int summary : model_->summariesUnder(column))
        texts.append(model_->summaryText(summary));
    return texts.join(QStringLiteral("  "));
}

QRect GridFooter::cellOf(int column) const {
    // The header has the expander section first when there is a detail level, so a declared column
    // maps to its header section plus that offset.
    const int section = column + model_->columnOffset();
    const QHeaderView* header = view_->header();
    if (header->isSectionHidden(section))
        return {};
    // sectionViewportPosition already reflects horizontal scrolling; adding the viewport's origin
    // moves it into footer coordinates.
    return QRect(viewportOrigin(*view_, *this).x() + header->sectionViewportPosition(section), 0,
                 header->sectionSize(section), height());
}

QRect GridFooter::textArea(int column) const {
    QRect area = cellOf(column);
    const QString text = textUnder(column);
    if (area.isEmpty() || text.isEmpty())
        return area;
    // Widening stops once the area is wide enough, at the ends of the columns, or at the first
    // shown neighbour with its own text; hidden neighbours are skipped. Example: a left-aligned
    // 100-wide column whose text needs 150 takes in an empty 80-wide neighbour, giving 180.
    const int needed = fontMetrics().horizontalAdvance(text) + 2 * kPadding;
    const int count = int(model_->master().columns().size());
    const bool rightAligned = model_->master().columns()[column].alignment & Qt::AlignRight;
    const int step = rightAligned ? -1 : 1;
    for (int c = column + step; area.width() < needed && c >= 0 && c < count; c += step) {
        const QRect next = cellOf(c);
        if (next.isEmpty())
            continue;
        if (!textUnder(c).isEmpty())
            break;
        area = area.united(next);
    }
    return area;
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(gridLineColour());
    painter.drawLine(rect().topLeft(), rect().topRight());
    const QList<GridColumn>& columns = model_->master().columns();
    painter.setPen(palette().text().color());
    for (int c = 0; c < columns.size(); ++c) {
        const QString text = textUnder(c);
        if (text.isEmpty())
            continue;
        const QRect area = textArea(c);
        // A hidden column's area is empty, so its text is not drawn.
        if (!area.isEmpty())
            drawCellText(&painter, area, columns[c].alignment, text);
    }
}
