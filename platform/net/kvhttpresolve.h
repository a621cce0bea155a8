#pragma once
// A host's addresses for the plain http transport. A name is looked up on a thread of its
// own, so that waiting for it keeps to the request's time limit and stops when the request is
// cancelled (the lookup itself cannot be stopped, and ends on its own later).
#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <sys/socket.h>

struct HttpAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
    int family = 0;
};

struct HttpResolveResult {
    enum class Outcome { Found, NotFound, TimedOut };
    Outcome outcome = Outcome::NotFound;
    std::vector<HttpAddress> addresses;
    QByteArray error; // why nothing was found
};

// The addresses of `host` (an address or a name) at `port`, in the resolver's order. Waits
// until `deadline`; `goOn` is asked every few milliseconds and may throw to stop the wait.
HttpResolveResult ResolveHttpHost(const QByteArray& host, quint16 port,
                                  std::chrono::steady_clock::time_point deadline,
                                  const std::function<void()>& goOn);
