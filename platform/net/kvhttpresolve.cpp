/*
 * Finds a host's addresses for the plain transport. An address literal is parsed at once on the
 * caller's thread, while a name goes to getaddrinfo on a detached thread. The caller waits on a
 * shared Lookup in 20 ms slices, calling goOn between them and giving up at the deadline. The
 * thread stores its result and signals when it ends, and the shared_ptr keeps the Lookup alive for
 * whichever side finishes last.
 */
#include "platform/net/kvhttpresolve.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(20);

// One lookup, shared by the waiting request and the thread that makes it: whichever ends
// last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    HttpResolveResult result;
};

HttpResolveResult lookUp(const QByteArray& host, quint16 port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV: the port is passed as digits, so no service lookup is made.
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc =
        getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &list);
    HttpResolveResult result;
    if (rc != 0) {
        result.error = gai_strerror(rc);
        return result;
    }
    for (const addrinfo* a = list; a; a = a->ai_next) {
        HttpAddress address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.size = a->ai_addrlen;
        address.family = a->ai_family;
        result.addresses.push_back(address);
    }
    freeaddrinfo(list);
    // A successful call that yields no address counts as NotFound, with an empty error.
    result.outcome = result.addresses.empty() ? HttpResolveResult::Outcome::NotFound
                                              : HttpResolveResult::Outcome::Found;
    return result;
}

bool isAddress(const QByteArray& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.constData(), buffer) == 1 ||
           inet_pton(AF_INET6, host.constData(), buffer) == 1;
}

} // namespace

HttpResolveResult ResolveHttpHost(const QByteArray& host, quint16 port,
                                  std::chrono::steady_clock::time_point deadline,
                                  const std::function<void()>& goOn) {
    // A literal needs no thread: AI_NUMERICHOST parses it without asking any name service.
    if (isAddress(host))
        return lookUp(host, port, AI_NUMERICHOST);
    auto lookup = std::make_shared<Lookup>();
    // The host is captured by copy, so the thread still has it after the caller returns early.
    std::thread([lookup, host, port] {
        HttpResolveResult result = lookUp(host, port, 0);
        const std::lock_guard lock(lookup->mutex);
        lookup->result = std::move(result);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished) {
        if (std::chrono::steady_clock::now() >= deadline) {
            HttpResolveResult late;
            // The thread keeps running and later writes into the Lookup it still shares.
            late.outcome = HttpResolveResult::Outcome::TimedOut;
            return late;
        }
        lookup->done.wait_for(lock, kWaitSlice);
        // The mutex is released while goOn runs so the thread can store its result. If goOn
        // throws, the wait ends and the lookup is left to the thread.
        lock.unlock();
        goOn();
        lock.lock();
    }
    return std::move(lookup->result);
}
