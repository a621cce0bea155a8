// Newcomers and the room they get: the open connections of each address, the newcomers that
// wait for one of them to close, and the connections that give way at the cap.
#include "server/http_connection.h"
#include "server/http_stream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <thread>
#include <unistd.h>

using namespace http_connection;

namespace {

// Newcomers taken in one turn of the connections' thread, so that the connections that end
// meanwhile are closed (and stop counting) before more newcomers are counted.
constexpr int kAcceptBatch = 32;
// A newcomer whose address holds all its connections waits this long for one of them to close.
// It is also the pace of the refusals a client that retries at once gets.
constexpr auto kRoomWait = std::chrono::seconds(2);

} // namespace

void HttpConnections::acceptSome() {
    for (int i = 0; i < kAcceptBatch; ++i) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: the rest wait in the backlog a moment, rather than have
            // the still readable socket wake this loop at once again.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        auto c = std::make_unique<Connection>(&memory_);
        int port = 0;
        AddressOf(peer, c->address, port);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c->fd = fd;
        c->serial = ++serial_;
        c->opened = Clock::now();
        c->proven = !gate_;
        admitNewcomer(std::move(c));
    }
}

void HttpConnections::admitNewcomer(ConnectionPtr c) {
    Address& own = addresses_[c->address];
    if (own.open >= limits_.connectionsPerAddress) {
        // Its own earlier connections may be closing right now: it waits for one of them.
        if (int(own.awaiting.size()) >= limits_.connectionsPerAddress ||
            awaitingTotal_ >= limits_.maxConnections) {
            sendNow(c->fd, tooManyAnswer());
            closeConnection(std::move(c));
            return;
        }
        own.awaiting.emplace_back(c->fd, c->serial);
        ++awaitingTotal_;
        c->awaiting = true;
        c->phase = Connection::Phase::AwaitingRoom;
        c->deadline = Clock::now() + kRoomWait;
        watch(std::move(c), 0);
        return;
    }
    if (open_ >= limits_.maxConnections && !makeRoom(c->address)) {
        sendNow(c->fd, busyAnswer());
        closeConnection(std::move(c));
        return;
    }
    count(*c);
    place(std::move(c));
}

void HttpConnections::count(Connection& c) {
    c.counted = true;
    ++open_;
    ++addresses_[c.address].open;
}

int HttpConnections::openFrom(const std::string& address) const {
    const auto it = addresses_.find(address);
    return it == addresses_.end() ? 0 : it->second.open;
}

void HttpConnections::forgetIfEmpty(const std::string& address) {
    const auto it = addresses_.find(address);
    if (it != addresses_.end() && it->second.open <= 0 && it->second.awaiting.empty())
        addresses_.erase(it);
}

// Newcomers of the address that waited for room take the places its connections left.
void HttpConnections::promoteAwaiting(const std::string& address) {
    for (;;) {
        auto own = addresses_.find(address);
        if (stopping_ || own == addresses_.end() || own->second.awaiting.empty() ||
            own->second.open >= limits_.connectionsPerAddress)
            return;
        const auto [fd, serial] = own->second.awaiting.front();
        own->second.awaiting.pop_front();
        const auto it = waiting_.find(fd);
        if (it == waiting_.end() || it->second->serial != serial || !it->second->awaiting)
            continue;
        ConnectionPtr c = std::move(it->second);
        waiting_.erase(it);
        c->awaiting = false;
        --awaitingTotal_;
        c->phase = Connection::Phase::Reading;
        if (open_ >= limits_.maxConnections && !makeRoom(address)) {
            sendNow(c->fd, busyAnswer());
            closeConnection(std::move(c));
            continue;
        }
        count(*c);
        place(std::move(c));
    }
}

// A connection that may make room for a newcomer at the cap: one that has not shown a valid
// login, or one that waits idle for its next request (its client connects again when it needs).
bool HttpConnections::evictable(const Connection& c) const {
    if (!c.counted)
        return false;
    if (!c.proven)
        return c.phase == Connection::Phase::Reading || c.phase == Connection::Phase::Refusing;
    return c.phase == Connection::Phase::Reading && !c.inRequest && c.buffer.empty();
}

// At the cap: closes a connection of the address holding the most, so that no address holds
// more than its share of them, whatever login its clients show. An unproven connection goes
// before an idle one, the oldest first. When the newcomer's own address holds as many, there is
// no room.
bool HttpConnections::makeRoom(const std::string& newcomerAddress) {
    Connection* victim = nullptr;
    int victimsCount = 0;
    auto since = [](const Connection& c) { return c.proven ? c.idleSince : c.opened; };
    for (const auto& [fd, c] : waiting_) {
        if (!evictable(*c))
            continue;
        const int n = openFrom(c->address);
        const bool better =
            !victim || n > victimsCount || (n == victimsCount && !c->proven && victim->proven) ||
            (n == victimsCount && c->proven == victim->proven && since(*c) < since(*victim));
        if (better) {
            victim = c.get();
            victimsCount = n;
        }
    }
    if (!victim || victimsCount < openFrom(newcomerAddress) + 1)
        return false;
    const auto it = waiting_.find(victim->fd);
    ConnectionPtr c = std::move(it->second);
    waiting_.erase(it);
    if (!c->proven && c->phase != Connection::Phase::Refusing)
        sendNow(c->fd, busyAnswer());
    // The place is the newcomer's: none of the victim's address waiting takes it.
    c->counted = false;
    --open_;
    --addresses_[c->address].open;
    closeConnection(std::move(c));
    return true;
}

// On the connections' thread only: the counts of each address are its own.
void HttpConnections::closeConnection(ConnectionPtr c, bool reset) {
    if (!c)
        return;
    if (reset)
        resetAndClose(c->fd);
    else
        ::close(c->fd);
    const std::string address = c->address;
    stopAwaiting(*c);
    const bool counted = c->counted;
    if (counted) {
        --open_;
        --addresses_[address].open;
    }
    // Its answer, if any, ends here: before the newcomer that takes its place comes in.
    c.reset();
    if (counted)
        promoteAwaiting(address);
    forgetIfEmpty(address);
}

void HttpConnections::stopAwaiting(Connection& c) {
    if (!c.awaiting)
        return;
    c.awaiting = false;
    --awaitingTotal_;
    std::erase(addresses_[c.address].awaiting, std::make_pair(c.fd, c.serial));
}
