/*
 * AlertWindow paints one alert and sizes itself to its caption and wrapped text, while
 * AlertManager owns, queues, places and animates the windows. show() builds a window, queues it in
 * waiting_ and calls poll(). poll() advances every shown alert by the clock, drops the finished
 * ones, then moves waiting alerts into alerts_ in arrival order while placeAlert() finds room for
 * them. The QTimer calls poll() every 15 ms, and poll() stops it once both lists are empty, so it
 * runs only while an alert is shown or waiting. Every position and phase comes from clock_
 * readings, so a replaced clock drives the animation step by step.
 */
#include "platform/widgets/alertmanager.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace {

// Layout in pixels. sizeHint and paintEvent compute the same rectangles from these, so they must
// stay in step.
constexpr int kMargin = 10; // inside the window
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kMaxTextWidth = 320;
constexpr int kMinTextWidth = 160;
constexpr int kScreenMargin = 8; // between the windows and the screen edge
constexpr int kSpacing = 6;      // between stacked windows
// The positions come from the clock, so a late tick gives a coarser step rather than a slower
// slide.
constexpr int kTickMs = 15;

QFont tahoma(int pixels, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QIcon successIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2E, 0x9E, 0x44));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    QPainterPath tick;
    tick.moveTo(9, 16.5);
    tick.lineTo(14, 21.5);
    tick.lineTo(23, 11);
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return QIcon(pixmap);
}

// Integer interpolation between from and to as t runs from 0 to span, truncating toward zero:
// lerp(1024, 800, 100, 200) = 1024 + (-224) * 100 / 200 = 912.
qint64 lerp(qint64 from, qint64 to, qint64 t, qint64 span) {
    return from + (to - from) * t / span;
}

} // namespace

AlertWindow::AlertWindow(AlertKind kind, const QString& caption, const QString& text,
                         const QIcon& icon)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      kind_(kind), caption_(caption), text_(text), icon_(icon), captionFont_(tahoma(13, true)),
      textFont_(tahoma(12, false)) {
    // Together with the window flags, showing an alert leaves the focus and the active window
    // where they were.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(caption);
    // The size is fixed here from the content, and placeAlert reads it back through size() to
    // stack the window.
    resize(sizeHint());
}

QRect AlertWindow::textRect(int width) const {
    // The 100000-pixel height only keeps the box from cutting the wrapped text, so the returned
    // height covers every line.
    return QFontMetrics(textFont_).boundingRect(QRect(0, 0, width, 100000),
                                                Qt::TextWordWrap | Qt::AlignLeft, text_);
}

QSize AlertWindow::sizeHint() const {
    const int captionWidth = QFontMetrics(captionFont_).horizontalAdvance(caption_);
    // The text is first wrapped at the widest allowed width, and the one-line caption may widen
    // the result. Example: a 100 px caption with 80 px of text gives 100, which the clamp raises
    // to 160, for a window 10 + 16 + 6 + 160 + 10 = 202 px wide.
    const int textWidth = std::max(textRect(kMaxTextWidth).width(), captionWidth);
    const int contentWidth = std::clamp(textWidth, kMinTextWidth, kMaxTextWidth);
    // The text is measured again at the width it will be painted with, under the caption line and
    // the gap.
    const int height = kMargin + QFontMetrics(captionFont_).height() + kGap +
                       textRect(contentWidth).height() + kMargin;
    // The height never drops below the icon plus both margins, 36 px.
    return QSize(kMargin + kIconSize + kGap + contentWidth + kMargin,
                 std::max(height, kMargin * 2 + kIconSize));
}

void AlertWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    // A rectangle outline drawn at full size reaches one pixel past the right and bottom edges, so
    // shrinking it by one keeps the border inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    icon_.paint(&painter, QRect(kMargin, kMargin, kIconSize, kIconSize));
    const int left = kMargin + kIconSize + kGap;
    // The caption and the text share this left edge and width, to the right of the icon.
    const int width = this->width() - left - kMargin;
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.setFont(captionFont_);
    const int captionHeight = QFontMetrics(captionFont_).height();
    painter.drawText(QRect(left, kMargin, width, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     caption_);
    painter.setFont(textFont_);
    // The text fills what is left below the caption, wrapped the way sizeHint measured it.
    painter.drawText(QRect(left, kMargin + captionHeight + kGap, width,
                           height() - kMargin * 2 - captionHeight - kGap),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

AlertManager::AlertManager(QObject* parent) : QObject(parent) {
    // The default clock counts milliseconds from the manager's construction. Each phase start
    // stored in an Alert is a reading of whichever clock was current at that moment.
    elapsed_.start();
    clock_ = [this] { return elapsed_.elapsed(); };
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &AlertManager::poll);
}

AlertManager::~AlertManager() = default;

void AlertManager::setClock(Clock clock) {
    clock_ = std::move(clock);
}

void AlertManager::setArea(const QRect& area) {
    // An invalid rect, such as a default QRect, brings back the primary screen's area, because
    // area() checks validity on every call.
    area_ = area;
}

void AlertManager::setIcon(AlertKind kind, const QIcon& icon) {
    (kind == AlertKind::Warning ? warningIcon_ : successIcon_) = icon;
}

QRect AlertManager::area() const {
    if (area_.isValid())
        return area_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024×768 area keeps placement within bounds.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QIcon AlertManager::icon(AlertKind kind) {
    // The style's icons are looked up on the first alert, not when the program starts.
    QIcon& icon = kind == AlertKind::Warning ? warningIcon_ : successIcon_;
    // A null icon, whether never set or set null through setIcon, is replaced by the default and
    // kept for later alerts.
    if (icon.isNull())
        icon = kind == AlertKind::Warning
                   ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                   : successIcon();
    return icon;
}

void AlertManager::show(AlertKind kind, const QString& caption, const QString& text) {
    Alert alert;
    // The icon is fixed per window at creation, so a later setIcon changes only alerts shown after
    // it.
    alert.window = std::make_unique<AlertWindow>(kind, caption, text, icon(kind));
    waiting_.push_back(std::move(alert));
    // poll() places the alert at once when there is room, so the window may appear before show()
    // returns. startTimer then keeps the animation going.
    poll();
    startTimer();
}

// The lowest free place at the right edge: above every window it would overlap.
bool AlertManager::placeAlert(Alert& alert, qint64 now) {
    // Alerts stack inside the area shrunk by 8 px on each side, but the slide starts from the
    // unshrunk right edge.
    const QRect screen =
        area().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    const QSize size = alert.window->size();
    int top = screen.bottom() + 1 - size.height();
    // The loop repeats until a pass moves nothing, because rising above one window can land on one
    // checked earlier. Only rows are compared, since every alert stands against the same right
    // edge. Each other window is widened by kSpacing above and below. With an alert at rows
    // 700..759, a 60 px newcomer starting at 700 overlaps 694..765 and moves to 634, leaving 6
    // free rows.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Alert& other : alerts_) {
            const int otherTop = other.place.top() - kSpacing;
            const int otherBottom = other.place.bottom() + kSpacing;
            if (top <= otherBottom && top + size.height() - 1 >= otherTop) {
                top = otherTop - size.height();
                moved = true;
            }
        }
    }
    // An alert that would rise above the area waits. When nothing is shown it appears anyway, so
    // an alert taller than the area cannot wait forever.
    if (top < screen.top() && !alerts_.empty())
        return false;
    alert.place = QRect(QPoint(screen.right() + 1 - size.width(), top), size);
    alert.phase = Phase::SlidingIn;
    alert.since = now;
    // The window starts just past the area's right edge and fully opaque, even when it is reused
    // after fading, and advance() slides it in from there.
    alert.window->move(area().right() + 1, top);
    alert.window->setWindowOpacity(1.0);
    alert.window->show();
    return true;
}

void AlertManager::advance(Alert& alert, qint64 now) {
    // A late poll may pass several phases at once.
    for (;;) {
        // t counts from the current phase's start. since moves forward by each phase's exact
        // length rather than to now, so later phases keep their schedule after a late poll.
        const qint64 t = now - alert.since;
        switch (alert.phase) {
        case Phase::SlidingIn:
            if (t < kShowMs) {
                // The window slides from just off the area to place.left() over 200 ms, so at t =
                // 100 it is halfway.
                alert.window->move(int(lerp(area().right() + 1, alert.place.left(), t, kShowMs)),
                                   alert.place.top());
                return;
            }
            alert.window->move(alert.place.topLeft());
            alert.phase = Phase::Standing;
            alert.since += kShowMs;
            // The loop runs again so the next phase uses the time left over.
            break;
        case Phase::Standing:
            if (t < kDisplayMs)
                return;
            alert.phase = Phase::SlidingOut;
            alert.since += kDisplayMs;
            break;
        case Phase::SlidingOut:
            if (t < kHideMs) {
                alert.window->move(int(lerp(alert.place.left(), area().right() + 1, t, kHideMs)),
                                   alert.place.top());
                // Opacity falls linearly: at t = 50 of 100 it is 0.5.
                alert.window->setWindowOpacity(1.0 - double(t) / kHideMs);
                return;
            }
            // The window is hidden here and destroyed when poll() erases the alert, which frees
            // its space for waiting alerts in the same poll.
            alert.window->hide();
            alert.phase = Phase::Gone;
            return;
        case Phase::Gone:
            return;
        }
    }
}

void AlertManager::poll() {
    const qint64 now = clock_();
    for (Alert& alert : alerts_)
        advance(alert, now);
    // Erasing destroys the Gone windows through their unique_ptr before placement, so their space
    // counts as free below.
    std::erase_if(alerts_, [](const Alert& alert) { return alert.phase == Phase::Gone; });
    // Waiting alerts are placed in arrival order. The first one without room stops the loop, so a
    // smaller later alert never jumps ahead.
    while (!waiting_.empty() && placeAlert(waiting_.front(), now)) {
        alerts_.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
        // This moves the new alert to its position for this clock reading at once, instead of at
        // the next tick.
        advance(alerts_.back(), now);
    }
    if (alerts_.empty() && waiting_.empty())
        timer_.stop();
}

void AlertManager::startTimer() {
    // The timer is started only if it is stopped and something is shown or queued, so a repeated
    // show() does not restart its interval.
    if (!timer_.isActive() && (!alerts_.empty() || !waiting_.empty()))
        timer_.start();
}

// The manager keeps ownership of the windows, and a pointer is destroyed once poll() erases its
// alert.
QList<AlertWindow*> AlertManager::windows() const {
    QList<AlertWindow*> result;
    for (const Alert& alert : alerts_)
        result.append(alert.window.get());
    return result;
}
