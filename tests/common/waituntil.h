#pragma once
// Waits for what a test checks rather than for a time: the predicate is asked again and again,
// Qt's events processed in between, until it holds or the bound passes. The bound is generous
// (the machines that run the tests are shared and loaded); a passing test never reaches it.
//
//   ASSERT_TRUE(waitUntil([&] { return list.size() == 3; })) << "the rows never came";
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::seconds(60);

template <typename Predicate>
bool waitUntil(Predicate&& done, std::chrono::milliseconds bound = kWaitBound) {
    const QDeadlineTimer deadline(bound);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Events are the main thread's business; a helper thread of the test only polls.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QThread::msleep(2);
    }
    return true;
}
