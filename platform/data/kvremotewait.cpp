#include "platform/data/kvremotewait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

RemoteCallWaiter* g_waiter = nullptr;
bool g_waiting = false;

bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A given-up call stops at once: its connection is shut down (HttpCancel), and what may still
// arrive goes nowhere.
void stopWhenGivenUp(HttpRequest& request, const std::shared_ptr<HttpCancel>& givenUp) {
    request.cancel = givenUp;
    if (request.onData) {
        request.onData = [givenUp, inner = std::move(request.onData)](const char* data,
                                                                      qsizetype size) {
            return !givenUp->cancelled() && inner(data, size);
        };
    }
}

// Runs the request on a thread of its own while the interface thread goes on with its events;
// returns once the request has ended, with its answer or its failure.
HttpResponse waitForRequest(const HttpRequest& request,
                            const std::shared_ptr<HttpCancel>& givenUp) {
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            response = HttpExecute(request);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec();
    // Only the program's end quits every loop before the request's end: the call is given up.
    if (!done)
        givenUp->cancel();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*response);
}

} // namespace

void SetRemoteCallWaiter(RemoteCallWaiter* waiter) {
    g_waiter = waiter;
}

RemoteCallWaiter* remoteCallWaiter() {
    return g_waiter;
}

bool RemoteCallWaiting() {
    return g_waiting;
}

HttpResponse ExecuteRemoteRequest(HttpRequest request) {
    if (!onInterfaceThread())
        return HttpExecute(request);
    if (g_waiting)
        throw ERemoteBusy();
    RemoteCallWaiter* waiter = g_waiter;
    auto givenUp = request.cancel ? request.cancel : std::make_shared<HttpCancel>();
    stopWhenGivenUp(request, givenUp);
    QTimer slow;
    slow.setSingleShot(true);
    g_waiting = true;
    const auto end = qScopeGuard([&] {
        slow.stop();
        g_waiting = false;
        if (waiter)
            waiter->callEnded();
    });
    if (waiter) {
        waiter->callStarted();
        QObject::connect(&slow, &QTimer::timeout,
                         [waiter, givenUp] { waiter->callSlow([givenUp] { givenUp->cancel(); }); });
        slow.start(kRemoteWaitDelayMs);
    }
    try {
        HttpResponse response = waitForRequest(request, givenUp);
        if (givenUp->cancelled())
            throw ERemoteGivenUp();
        return response;
    } catch (const EHttp&) {
        if (givenUp->cancelled())
            throw ERemoteGivenUp();
        throw;
    }
}
