#pragma once
// Watches an X display for top-level windows being mapped, the moment a window reaches the
// screen, whatever program maps it.
#include <QByteArray>

struct xcb_connection_t;

class XMapWatch {
public:
    // Connects to the display (":N"); ends the program when it cannot.
    explicit XMapWatch(const QByteArray& display);
    ~XMapWatch();
    XMapWatch(const XMapWatch&) = delete;
    XMapWatch& operator=(const XMapWatch&) = delete;

    // Forgets the windows mapped so far.
    void drain();
    // Waits until a top-level window whose title is `title` is mapped; false after timeoutMs.
    bool waitForTitle(const QByteArray& title, int timeoutMs);

private:
    QByteArray titleOf(unsigned window);

    xcb_connection_t* connection_ = nullptr;
    unsigned netWmName_ = 0;
    unsigned utf8String_ = 0;
};
