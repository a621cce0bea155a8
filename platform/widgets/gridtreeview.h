#pragma once
// The pieces GridView is made of: the tree view that draws master cells through a delegate and
// the detail lines itself (they have their own columns), and the footer under it.
#include "platform/widgets/gridmodel.h"

#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class GridTreeView : public QTreeView {
    Q_OBJECT
public:
    GridTreeView(GridTreeModel* model, QWidget* parent);

    void setEmptyText(const QString& text) { emptyText_ = text; }
    void setContextMenuHook(const std::function<void(const QPoint&)>& hook) { hook_ = hook; }
    // Left edge of the detail lines, in viewport coordinates.
    int detailOrigin() const;

signals:
    void lineDoubleClicked(const QModelIndex& index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void drawDetailCaption(QPainter* painter, const QRect& line) const;
    void drawDetailRow(QPainter* painter, const QRect& line, int detailRow, bool selected) const;

    GridTreeModel* model_;
    QString emptyText_;
    std::function<void(const QPoint&)> hook_;
};

// Draws a master cell: its background or the selection, its icon, its text cut to the cell
// with "...", its grid lines.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(GridTreeModel* model, GridTreeView* view, QWidget* parent);
    QSize sizeHint() const override;
    QString textUnder(int column) const; // footer text of a declared master column
    // Where that text is drawn: its column's cell, widened over the empty footer cells beside it
    // when the text needs more room (rightwards, or leftwards for right-aligned columns).
    QRect textArea(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect cellOf(int column) const; // empty when the column is hidden
    GridTreeModel* model_;
    GridTreeView* view_;
};

// Grid-line colour shared by the cells, the detail lines and the footer.
QColor gridLineColour();

// Where the view's viewport starts, in the coordinates of a widget beside it (the footer, the
// row indicator): the two are siblings, so both are mapped through their window.
QPoint viewportOrigin(const QTreeView& view, const QWidget& beside);
