#pragma once
// A cursor shape over the whole program for as long as the object lives (the hourglass while
// an operation runs), restored however the operation ends.
#include <QApplication>

class TCursor {
public:
    explicit TCursor(Qt::CursorShape forma) { QApplication::setOverrideCursor(forma); }
    ~TCursor() { QApplication::restoreOverrideCursor(); }
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;
};
