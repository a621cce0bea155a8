#pragma once
// A remote call made on the interface thread must not freeze the program's windows: its HTTP
// request runs on a thread of its own while the interface thread waits in a local event loop,
// painting and running its timers, and the caller still gets the answer (or the failure)
// synchronously, where it asked. Calls from other threads run directly.
//
// What the user sees meanwhile is the application's business: it installs a RemoteCallWaiter,
// which blocks input while a call runs, shows a wait window when the call takes long and lets
// the user give the call up.
#include <functional>

#include "platform/net/kvhttp.h"

// A call the user gave up: its request was aborted and the call took no effect on the client
// (a dataset stays as it was, pending changes stay pending). Silent: the user asked for it.
class ERemoteGivenUp : public EAbort {};

// A call started on the interface thread while another one waits there (from a timer or
// another event the local loop delivered). It is skipped, silently: nested calls would finish
// out of order and could change the datasets the waiting call works on.
class ERemoteBusy : public EAbort {};

class RemoteCallWaiter {
public:
    virtual ~RemoteCallWaiter() = default;
    // A call started: input to the program's windows is blocked until callEnded.
    virtual void callStarted() = 0;
    // The call has taken longer than kRemoteWaitDelayMs: show the wait window. Calling giveUp
    // aborts the call; it may be called any time until callEnded, also more than once.
    virtual void callSlow(std::function<void()> giveUp) = 0;
    // The call ended (answered, failed or given up); its result goes to the caller next.
    virtual void callEnded() = 0;
};

// How long a call runs before the waiter is told it is slow.
constexpr int kRemoteWaitDelayMs = 200;

// The waiter of the interface thread's calls; nullptr for none (the call still runs on its own
// thread). The waiter must outlive every call it is told of.
void SetRemoteCallWaiter(RemoteCallWaiter* waiter);
RemoteCallWaiter* remoteCallWaiter();

// True while a call of the interface thread waits for its answer.
bool RemoteCallWaiting();

// HttpExecute, off the interface thread when called on it. ERemoteGivenUp when the user gave
// the call up, ERemoteBusy when another call waits already; otherwise what HttpExecute gives.
// A request that carries its own HttpCancel is given up by it too: the caller can end a call
// that waits, from a handler the wait delivers.
HttpResponse ExecuteRemoteRequest(HttpRequest request);
