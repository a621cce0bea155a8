#pragma once
// A report printed on a CUPS queue through Qt: Qt sends the job and drops CUPS's answer, so a
// queue that refuses jobs would look printed. The check looks at the queue before the job and
// at CUPS's answer to Qt's request after it, and raises Exception naming the queue and CUPS's
// reason.
#include <QString>

class QPrinter;

class CupsJobCheck {
public:
    // Nothing is checked unless the printer is a CUPS queue (not a file, not a PDF) and the
    // CUPS library is there. Raises when the queue is stopped: the job would wait there and
    // come out at some unknown time.
    explicit CupsJobCheck(const QPrinter& printer);

    // After the job was sent (the painter ended): raises when CUPS refused it.
    void confirm() const;

private:
    QString queue_;
};
