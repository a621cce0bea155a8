/*
 * HeaderPanel is a coloured bar with a bold white title and a close tool button. It emits
 * closeClicked and drags its top-level window with the left button. BorderlessDialog stacks a
 * HeaderPanel, a stretching white client widget and a fixed-height button bar in a zero-margin
 * layout. It wires OK to accept and both Cancel and the close button to reject, and it centres
 * itself on its screen each time it is shown.
 */
#include "platform/widgets/borderless.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kBarHeight = 41;
constexpr int kBarColour = 15917525;
constexpr int kHeaderColour = 3677184;

void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, a child widget does not paint its Window palette colour and the parent's
    // background shows through.
    widget->setAutoFillBackground(true);
}

} // namespace

QColor delphiColor(int value) {
    // The bytes are read low first: red from bits 0-7, green from 8-15 and blue from 16-23, and
    // higher bits are dropped. So 0x00FF0000 gives pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

HeaderPanel::HeaderPanel(QWidget* parent)
    : QFrame(parent), title_(new QLabel(this)), close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("panelBarra"));
    setFixedHeight(kHeight);
    paintBackground(this, delphiColor(kHeaderColour));
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    QPalette text = title_->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(text);
    close_->setObjectName(QStringLiteral("butSair"));
    close_->setAutoRaise(true);
    // NoFocus keeps a click on the close image from taking the focus away from the dialog's
    // controls.
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setIconSize(QSize(16, 16));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 6, 0);
    layout->addWidget(title_, 1);
    layout->addWidget(close_);
    connect(close_, &QToolButton::clicked, this, &HeaderPanel::closeClicked);
}

void HeaderPanel::setTitle(const QString& title) {
    title_->setText(title);
}

void HeaderPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The window system moves the window where it can; elsewhere the drag is followed here.
    QWindow* handle = window()->windowHandle();
    // On success nothing is recorded and dragging_ stays false, so the move and release handlers
    // pass their events on to QFrame.
    if (handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    // This is the offset from the pointer to the window's corner. A window at (100, 50) pressed at
    // (130, 60) gives (-30, -10), and a later pointer at (200, 80) moves the window to (170, 70).
    grab_ = window()->pos() - event->globalPosition().toPoint();
    event->accept();
}

void HeaderPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    window()->move(event->globalPosition().toPoint() + grab_);
    event->accept();
}

void HeaderPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends the drag, the same button that started it, and the event still
    // reaches QFrame.
    if (dragging_ && event->button() == Qt::LeftButton)
        dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}

BorderlessDialog::BorderlessDialog(QWidget* parent, const QSize& size)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), header_(new HeaderPanel(this)),
      client_(new QWidget(this)), bar_(new QFrame(this)),
      ok_(new QPushButton(QStringLiteral("OK"), bar_)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), bar_)) {
    resize(size);
    header_->setTitle(QStringLiteral("Caption"));
    paintBackground(client_, Qt::white);
    bar_->setFixedHeight(kBarHeight);
    paintBackground(bar_, delphiColor(kBarColour));
    ok_->setObjectName(QStringLiteral("btnAceitar"));
    // As the default button, OK is triggered by Enter anywhere in the dialog, and QDialog's own
    // Esc handling calls reject.
    ok_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout(bar_);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    // Only the client area stretches, so the header and the bar keep their heights when the dialog
    // is resized.
    layout->addWidget(client_, 1);
    layout->addWidget(bar_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(header_, &HeaderPanel::closeClicked, this, &QDialog::reject);
}

void BorderlessDialog::showEvent(QShowEvent* event) {
    // The dialog falls back to the primary screen before it has one of its own. With neither, its
    // position is left unchanged.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The dialog is centred on the available area, excluding task bars, before the base class
        // shows it. This runs on every show, so a dialog moved and shown again returns to the
        // centre.
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
