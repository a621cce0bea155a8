/*
 * Builds the navigator bar from a glyph table whose order matches the Move enum, so a Move cast to
 * int picks its button. Each click emits moveRequested with that button's move. The owner computes
 * the destination with the static target and reports the result back through showPosition, which
 * enables the buttons and rewrites the record label. GridRowIndicator repaints on every paint of
 * the tree view's viewport. It draws a triangle level with the view's current line, mapped into
 * its own coordinates through viewportOrigin.
 */
#include "platform/widgets/gridnavigator.h"

#include "platform/widgets/gridtreeview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QTreeView>

namespace {

// Width of the indicator column in pixels; it is only a size hint, since the indicator's
// horizontal size policy is fixed.
constexpr int kIndicatorWidth = 12;

struct Glyph {
    GridNavigator::Move move;
    QString text;
};

// Built once on the first call. The order must stay First, PriorPage, Prior, Next, NextPage, Last:
// button() indexes buttons_ by the Move's integer value, and applyTexts pairs tooltips with
// buttons by position.
const QList<Glyph>& glyphs() {
    static const QList<Glyph> list = {
        {GridNavigator::Move::First, QStringLiteral("|◀")},
        {GridNavigator::Move::PriorPage, QStringLiteral("◀◀")},
        {GridNavigator::Move::Prior, QStringLiteral("◀")},
        {GridNavigator::Move::Next, QStringLiteral("▶")},
        {GridNavigator::Move::NextPage, QStringLiteral("▶▶")},
        {GridNavigator::Move::Last, QStringLiteral("▶|")},
    };
    return list;
}

} // namespace

GridNavigator::GridNavigator(QWidget* parent) : QWidget(parent), record_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    for (const Glyph& glyph : glyphs()) {
        auto* b = new QToolButton(this);
        b->setText(glyph.text);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        const Move move = glyph.move;
        connect(b, &QToolButton::clicked, this, [this, move] { emit moveRequested(move); });
        layout->addWidget(b);
        buttons_.append(b);
    }
    layout->addSpacing(6);
    layout->addWidget(record_);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With no rows yet, showPosition disables both groups of buttons, and the label reads
    // "Registro 0 de 0" with the default text.
    applyTexts();
    showPosition(-1, 0);
}

void GridNavigator::setTexts(const GridNavigatorTexts& texts) {
    texts_ = texts;
    applyTexts();
}

void GridNavigator::applyTexts() {
    // Same order as the glyph table, so tips[i] belongs to buttons_[i].
    const QStringList tips = {texts_.first, texts_.priorPage, texts_.prior,
                              texts_.next,  texts_.nextPage,  texts_.last};
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setToolTip(tips[i]);
    showPosition(current_, count_);
}

void GridNavigator::showPosition(int current, int count) {
    // An out-of-range current, or any current when there are no rows, becomes -1, so the label
    // then shows row 0.
    current_ = count > 0 && current >= 0 && current < count ? current : -1;
    count_ = qMax(0, count);
    // With count 5, current 0 disables only the backward buttons and current 4 only the forward
    // ones. Current -1 with rows enables both groups, since neither comparison matches.
    const bool before = count_ > 0 && current_ != 0;
    const bool after = count_ > 0 && current_ != count_ - 1;
    for (Move move : {Move::First, Move::PriorPage, Move::Prior})
        button(move)->setEnabled(before);
    for (Move move : {Move::Next, Move::NextPage, Move::Last})
        button(move)->setEnabled(after);
    // current_ is 0-based, so the label shows it plus one: row 2 of 5 reads "Registro 3 de 5" with
    // the default text.
    record_->setText(texts_.record.arg(current_ + 1).arg(count_));
}

QToolButton* GridNavigator::button(Move move) const {
    return buttons_[int(move)];
}

QString GridNavigator::recordText() const {
    return record_->text();
}

// Returns -1 only when there are no rows; First and Last ignore current. With no current row,
// every backward move and Next land on 0, and NextPage lands on the last row of the first page.
// Example: count 50 and pageRows 20 give 19; from current 40, NextPage gives min(49, 60) = 49.
int GridNavigator::target(Move move, int current, int count, int pageRows) {
    if (count <= 0)
        return -1;
    const int last = count - 1;
    // A page is at least one row, so a pageRows of 0 or less still moves.
    const int page = qMax(1, pageRows);
    switch (move) {
    case Move::First:
        return 0;
    case Move::Last:
        return last;
    case Move::Prior:
        return current < 0 ? 0 : qMax(0, current - 1);
    case Move::PriorPage:
        return current < 0 ? 0 : qMax(0, current - page);
    case Move::Next:
        return current < 0 ? 0 : qMin(last, current + 1);
    case Move::NextPage:
        return current < 0 ? qMin(last, page - 1) : qMin(last, current + page);
    }
    // Reached only for a value outside the enum.
    return current;
}

GridRowIndicator::GridRowIndicator(QTreeView* view, QWidget* parent)
    : QWidget(parent), view_(view) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Whatever moves or changes the lines on screen repaints the view's viewport.
    view_->viewport()->installEventFilter(this);
}

QSize GridRowIndicator::sizeHint() const {
    return QSize(kIndicatorWidth, 100);
}

// Every viewport paint (scrolling, a new current line, expanding) schedules a repaint here so the
// mark follows; the event is still passed on.
bool GridRowIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Paint)
        update();
    return QWidget::eventFilter(watched, event);
}

int GridRowIndicator::markCentre() const {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return -1;
    const QRect line = view_->visualRect(current);
    // A line scrolled above or below the viewport gives -1, so no mark is drawn for it.
    if (!line.isValid() || line.bottom() < 0 || line.top() > view_->viewport()->height())
        return -1;
    // visualRect is in viewport coordinates; adding the viewport's origin as seen from this widget
    // puts the centre in the indicator's own coordinates.
    return viewportOrigin(*view_, *this).y() + line.center().y();
}

void GridRowIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QHeaderView* header = view_->header();
    const int headerHeight = header->isHidden() ? 0 : header->height();
    if (headerHeight > 0) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(0, 0, width(), headerHeight);
        // Draws this column's slice of the header band, so the header appears to run across the
        // indicator.
        option.position = QStyleOptionHeader::Beginning;
        // The style may leave its clip behind.
        painter.save();
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.restore();
    }
    painter.setPen(gridLineColour());
    painter.drawLine(rect().topRight(), rect().bottomRight());
    const int y = markCentre();
    // Also skips -1 and any line hidden under the header band.
    if (y < headerHeight)
        return;
    // A right-pointing triangle 5 pixels wide and 8 tall, centred in the column: at width 12, x is
    // (12 - 5) / 2 = 3.
    const int x = (width() - 5) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().text());
    painter.drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x, y + 4), QPoint(x + 5, y)}));
}
