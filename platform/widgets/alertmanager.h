#pragma once
// Alert windows: a caption, a text and an icon in a small window that slides in at the bottom
// right of the screen, stays ten seconds and slides out. They have no buttons, never block,
// never take the focus, size themselves to their text and stack upwards; an alert that finds
// no room waits until one leaves. All timing is read from a clock that tests can replace.
#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

enum class AlertKind { Warning, Success };

class AlertWindow : public QWidget {
    Q_OBJECT
public:
    AlertWindow(AlertKind kind, const QString& caption, const QString& text, const QIcon& icon);
    AlertKind kind() const { return kind_; }
    QString caption() const { return caption_; }
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect(int width) const;

    AlertKind kind_;
    QString caption_;
    QString text_;
    QIcon icon_;
    QFont captionFont_;
    QFont textFont_;
};

class AlertManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kShowMs = 200;      // sliding in
    static constexpr qint64 kDisplayMs = 10000; // standing still
    static constexpr qint64 kHideMs = 100;      // sliding and fading out
    using Clock = std::function<qint64()>;      // milliseconds, never going back

    explicit AlertManager(QObject* parent = nullptr);
    ~AlertManager() override;

    void setClock(Clock clock);
    // The screen area alerts stack in; by default the primary screen's free area.
    void setArea(const QRect& area);
    void setIcon(AlertKind kind, const QIcon& icon);

    // Returns at once; the window appears as soon as there is room for it.
    void show(AlertKind kind, const QString& caption, const QString& text);

    // Moves every alert to where the clock says it is; a timer calls it while alerts live.
    void poll();
    QList<AlertWindow*> windows() const; // on screen, oldest first
    int waiting() const { return int(waiting_.size()); }

private:
    enum class Phase { SlidingIn, Standing, SlidingOut, Gone };
    struct Alert {
        std::unique_ptr<AlertWindow> window;
        QRect place; // where it stands after sliding in
        Phase phase = Phase::SlidingIn;
        qint64 since = 0; // start of the phase
    };

    QRect area() const;
    // The icon set for the kind, or the default one.
    QIcon icon(AlertKind kind);
    bool placeAlert(Alert& alert, qint64 now);
    void advance(Alert& alert, qint64 now);
    void startTimer();

    Clock clock_;
    QElapsedTimer elapsed_;
    QRect area_;
    QIcon warningIcon_;
    QIcon successIcon_;
    std::vector<Alert> alerts_;
    std::deque<Alert> waiting_;
    QTimer timer_;
};
