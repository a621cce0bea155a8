#include "server/http_connections.h"

#include "server/http_stream.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "server/listen_socket.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A request head larger than this is refused (431): the program's heads are a few hundred
// bytes.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Bodies up to this size are read before a worker takes the request, so a client that sends
// slowly ties up none; larger ones are read by the worker within the request's time limit.
constexpr std::size_t kPrereadBodyBytes = 256 * 1024;
constexpr std::size_t kReadChunk = 16384;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After a refusal, what the client still sends is read (and dropped) this long at most.
constexpr auto kLinger = std::chrono::seconds(2);

thread_local ActiveRequest* tActive = nullptr;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Compares without regard to case; `lower` is written in lower case.
bool sameWord(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i])
            return false;
    return true;
}

// Near the cap: a quarter of the connections left.
constexpr int kNearCapPercent = 75;

// Best effort: the client may already be gone.
void sendNow(int fd, const std::string& answer) {
    ::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Drops the connection with a reset: what the kernel still holds for the client is not sent.
void resetAndClose(int fd) {
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

const std::string& busyAnswer() {
    static const std::string busy =
        CannedAnswer(503, "Service Unavailable",
                     QStringLiteral("Servidor ocupado: conexões demais abertas. Tente de novo em "
                                    "instantes."));
    return busy;
}

} // namespace

std::string CannedAnswer(int status, const char* reason, const QString& error,
                         const std::string& headers) {
    QJsonObject body;
    body.insert(QStringLiteral("error"), error);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + std::to_string(status) + ' ' + reason +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(json.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" +
           json.toStdString();
}

RequestFrame ScanRequestHead(std::string_view bytes, std::size_t from) {
    RequestFrame frame;
    const std::size_t end = bytes.find("\r\n\r\n", from >= 3 ? from - 3 : 0);
    if (end == std::string_view::npos)
        return frame;
    frame.headBytes = end + 4;
    int lengths = 0;
    std::string_view head = bytes.substr(0, end + 2);
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        if (next == std::string_view::npos)
            break;
        const std::string_view line = head.substr(at + 2, next - at - 2);
        at = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameWord(name, "expect") && sameWord(value, "100-continue"))
            frame.expectsContinue = true;
        if (sameWord(name, "authorization"))
            frame.authorization = value;
        if (!sameWord(name, "content-length"))
            continue;
        std::size_t n = 0;
        bool number = !value.empty() && value.size() <= 18;
        for (char ch : value) {
            number = number && ch >= '0' && ch <= '9';
            n = n * 10 + std::size_t(ch - '0');
        }
        ++lengths;
        frame.contentLength = n;
        frame.lengthGiven = number;
        frame.lengthInvalid = frame.lengthInvalid || !number;
    }
    // A repeated length is the HTTP layer's to refuse, not this scan's to choose from.
    if (lengths != 1)
        frame.lengthGiven = false;
    return frame;
}

struct HttpConnections::Connection {
    // What the waiting thread does with a connection it holds.
    enum class Phase {
        Reading,  // idle, or receiving a request's head (and small body)
        Refusing, // a refused login, answered at the deadline
        Lingering // refused: what the client still sends is dropped until it closes
    };
    // What a worker asks for when it hands a connection back.
    enum class After { Keep, Linger, Close, Reset };

    int fd = -1;
    std::string address;      // the client's, as text
    std::uint64_t serial = 0; // tells a socket number's connections apart over time
    Clock::time_point opened; // accepted then
    bool proven = false;      // showed a valid login (or none is asked)
    bool admitted = false;    // this request's head passed the gate
    Phase phase = Phase::Reading;
    After after = After::Keep;
    std::string refusal;        // the answer of a refused login
    std::string buffer;         // received, not yet consumed
    bool inRequest = false;     // a request's first byte has come
    Clock::time_point started;  // when it came
    Clock::time_point deadline; // what the phase waits for is due then
    int served = 0;
    std::size_t searched = 0; // the head's end was looked for up to here
    RequestFrame frame;       // once the head is complete

    void scanHead() {
        if (frame.headBytes == 0) {
            frame = ScanRequestHead(buffer, searched);
            searched = buffer.size();
        }
    }
    // The request's head is in, and its body too unless a worker must read it.
    bool readyForWorker() const {
        if (frame.headBytes == 0)
            return false;
        return !frame.lengthGiven || frame.expectsContinue ||
               frame.contentLength > kPrereadBodyBytes ||
               buffer.size() >= frame.headBytes + frame.contentLength;
    }
    // The next request starts with what is left in the buffer.
    void nextRequest() {
        inRequest = false;
        admitted = false;
        searched = 0;
        frame = RequestFrame();
    }
};

HttpConnections::HttpConnections(const HttpLimits& limits, Processor processor, Gate gate)
    : limits_(limits), processor_(std::move(processor)), gate_(std::move(gate)) {
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0)
        throw Exception(QStringLiteral("Não foi possível preparar o servidor: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wakeFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

HttpConnections::~HttpConnections() {
    for (int fd : {listenFd_, epollFd_, wakeFd_})
        if (fd >= 0)
            ::close(fd);
}

ActiveRequest* HttpConnections::current() {
    return tActive;
}

int HttpConnections::bind(const std::string& address, int port) {
    int bound = 0;
    listenFd_ = ListenOn(address, port, limits_.backlog, bound);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    return bound;
}

void HttpConnections::run() {
    for (int i = 0; i < limits_.workers; ++i)
        workers_.emplace_back([this] { work(); });
    auto lastSweep = Clock::now();
    epoll_event events[64];
    while (!stopping_) {
        const int n = ::epoll_wait(epollFd_, events, 64, int(kSweepEvery.count()));
        for (int i = 0; i < n && !stopping_; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptAll();
            } else if (fd == wakeFd_) {
                eventfd_t ignored;
                ::eventfd_read(wakeFd_, &ignored);
                std::vector<ConnectionPtr> back;
                {
                    std::lock_guard lock(mutex_);
                    back.swap(parked_);
                }
                for (ConnectionPtr& c : back)
                    place(std::move(c));
            } else {
                readFrom(fd);
            }
        }
        if (Clock::now() - lastSweep >= kSweepEvery) {
            sweep();
            lastSweep = Clock::now();
        }
    }
    ::close(listenFd_);
    listenFd_ = -1;
    for (auto& [fd, c] : waiting_)
        closeConnection(std::move(c));
    waiting_.clear();
    {
        // A worker between its look at stopping_ and its wait holds the mutex: taking it here
        // makes sure none misses the news.
        std::lock_guard lock(mutex_);
    }
    jobReady_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    for (ConnectionPtr& c : parked_)
        closeConnection(std::move(c));
    parked_.clear();
    for (ConnectionPtr& c : jobs_)
        closeConnection(std::move(c));
    jobs_.clear();
}

void HttpConnections::stop() {
    stopping_ = true;
    wake();
    jobReady_.notify_all();
}

void HttpConnections::wake() {
    ::eventfd_write(wakeFd_, 1);
}

void HttpConnections::acceptAll() {
    for (;;) {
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
        auto c = std::make_unique<Connection>();
        int port = 0;
        AddressOf(peer, c->address, port);
        if (!roomFor(fd, c->address))
            continue;
        ++open_;
        ++perAddress_[c->address];
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c->fd = fd;
        c->serial = ++serial_;
        c->opened = Clock::now();
        c->proven = !gate_;
        if (!c->proven)
            unproven_.emplace_back(fd, c->serial);
        place(std::move(c));
    }
}

bool HttpConnections::roomFor(int fd, const std::string& address) {
    const auto own = perAddress_.find(address);
    if (own != perAddress_.end() && own->second >= limits_.connectionsPerAddress) {
        static const std::string tooMany = CannedAnswer(
            503, "Service Unavailable",
            QStringLiteral("Conexões demais abertas deste endereço. Tente de novo em instantes."));
        sendNow(fd, tooMany);
        ::close(fd);
        return false;
    }
    if (open_ < limits_.maxConnections || evictUnproven())
        return true;
    sendNow(fd, busyAnswer());
    ::close(fd);
    return false;
}

// Closes a connection that has not shown a valid login, if the waiting thread holds one: a
// station that logs in always finds a place. The one closed is the oldest of the address that
// holds the most connections, so a flood that reconnects as fast as it is closed gives way
// among its own sockets, not by pushing out a station whose head is still on its way.
bool HttpConnections::evictUnproven() {
    auto victim = unproven_.end();
    int victimsConnections = 0;
    for (auto e = unproven_.begin(); e != unproven_.end(); ++e) {
        const auto it = waiting_.find(e->first);
        if (it == waiting_.end() || it->second->serial != e->second || it->second->proven)
            continue;
        const auto count = perAddress_.find(it->second->address);
        const int connections = count == perAddress_.end() ? 0 : count->second;
        if (connections > victimsConnections) {
            victim = e;
            victimsConnections = connections;
        }
    }
    if (victim == unproven_.end()) {
        unproven_.clear(); // nothing in it is a connection that may be closed
        return false;
    }
    const auto it = waiting_.find(victim->first);
    unproven_.erase(victim);
    ConnectionPtr c = std::move(it->second);
    waiting_.erase(it);
    if (c->phase != Connection::Phase::Refusing)
        sendNow(c->fd, busyAnswer());
    closeConnection(std::move(c));
    return true;
}

void HttpConnections::place(ConnectionPtr c, bool gone) {
    switch (c->after) {
    case Connection::After::Keep:
        break;
    case Connection::After::Linger:
        linger(std::move(c));
        return;
    case Connection::After::Reset:
        closeConnection(std::move(c), true);
        return;
    case Connection::After::Close:
        closeConnection(std::move(c));
        return;
    }
    const auto now = Clock::now();
    if (c->buffer.empty()) {
        c->inRequest = false;
        c->deadline = now + std::chrono::seconds(limits_.idleSeconds);
    } else if (!c->inRequest) {
        c->inRequest = true;
        c->started = now;
        c->deadline = now + std::chrono::seconds(limits_.requestReadSeconds);
    }
    c->scanHead();
    if (c->frame.headBytes > kMaxHeadBytes ||
        (c->frame.headBytes == 0 && c->buffer.size() > kMaxHeadBytes)) {
        static const std::string tooLarge =
            CannedAnswer(431, "Request Header Fields Too Large",
                         QStringLiteral("Cabeçalho da requisição grande demais."));
        refuse(std::move(c), tooLarge);
        return;
    }
    if (c->frame.headBytes > 0 && c->frame.lengthInvalid) {
        static const std::string badLength = CannedAnswer(
            400, "Bad Request", QStringLiteral("Content-Length da requisição inválido."));
        refuse(std::move(c), badLength);
        return;
    }
    if (c->frame.headBytes > 0 && !admit(c))
        return;
    if (c->readyForWorker()) {
        dispatch(std::move(c));
        return;
    }
    if (gone) {
        closeConnection(std::move(c));
        return;
    }
    watch(std::move(c), true);
}

// Asks the gate about a request whose head is in; a refused one waits for its answer.
bool HttpConnections::admit(ConnectionPtr& c) {
    if (c->admitted || !gate_)
        return true;
    Admission a = gate_(c->frame.authorization, c->address);
    if (a.admitted) {
        c->admitted = c->proven = true;
        return true;
    }
    c->phase = Connection::Phase::Refusing;
    c->refusal = std::move(a.refusal);
    c->deadline = Clock::now() + a.delay;
    watch(std::move(c), false);
    return false;
}

// Keeps the connection until it is readable again (when `readable`) or its deadline.
void HttpConnections::watch(ConnectionPtr c, bool readable) {
    if (readable) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.fd = c->fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, c->fd, &ev);
    }
    const int fd = c->fd;
    waiting_[fd] = std::move(c);
}

void HttpConnections::refuse(ConnectionPtr c, const std::string& answer) {
    sendNow(c->fd, answer);
    linger(std::move(c));
}

void HttpConnections::linger(ConnectionPtr c) {
    ::shutdown(c->fd, SHUT_WR);
    c->phase = Connection::Phase::Lingering;
    c->buffer.clear();
    c->deadline = Clock::now() + kLinger;
    watch(std::move(c), true);
}

void HttpConnections::readFrom(int fd) {
    auto it = waiting_.find(fd);
    if (it == waiting_.end())
        return;
    Connection& c = *it->second;
    if (c.phase == Connection::Phase::Lingering) {
        discardFrom(c);
        return;
    }
    bool gone = false;
    while (c.buffer.size() <= kMaxHeadBytes + kPrereadBodyBytes) {
        char chunk[kReadChunk];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c.buffer.append(chunk, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    ConnectionPtr owned = std::move(it->second);
    waiting_.erase(it);
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    place(std::move(owned), gone);
}

// Drops what a refused client still sends; closes once it has closed its side.
void HttpConnections::discardFrom(Connection& c) {
    for (;;) {
        char chunk[kReadChunk];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        const int fd = c.fd;
        auto it = waiting_.find(fd);
        ConnectionPtr owned = std::move(it->second);
        waiting_.erase(it);
        closeConnection(std::move(owned));
        return;
    }
}

bool HttpConnections::nearCap() const {
    return open_ * 100 >= limits_.maxConnections * kNearCapPercent;
}

void HttpConnections::sweep() {
    const auto now = Clock::now();
    const bool crowded = nearCap();
    const auto headTime = std::chrono::seconds(limits_.headSeconds);
    std::vector<ConnectionPtr> refusalsDue; // watched again, so not while walking the map
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Connection& c = *it->second;
        // Near the cap, a connection that has shown no login must send its head soon.
        const bool stale = crowded && !c.proven && c.phase == Connection::Phase::Reading &&
                           now - c.opened >= headTime;
        if (now < c.deadline && !stale) {
            ++it;
            continue;
        }
        ConnectionPtr owned = std::move(it->second);
        it = waiting_.erase(it);
        if (owned->phase == Connection::Phase::Refusing) {
            refusalsDue.push_back(std::move(owned));
            continue;
        }
        // Idle too long, a head that did not come in time, or a refusal's client that did
        // not close.
        closeConnection(std::move(owned));
    }
    for (ConnectionPtr& c : refusalsDue) {
        const std::string answer = std::move(c->refusal);
        refuse(std::move(c), answer);
    }
    // The list of unproven connections keeps entries of connections long gone; keep it near
    // the number of connections.
    if (unproven_.size() > 2 * waiting_.size() + 1024) {
        std::deque<std::pair<int, std::uint64_t>> kept;
        for (const auto& [fd, serial] : unproven_) {
            const auto c = waiting_.find(fd);
            if (c != waiting_.end() && c->second->serial == serial && !c->second->proven)
                kept.emplace_back(fd, serial);
        }
        unproven_.swap(kept);
    }
}

// On the waiting thread only: the connection counts of each address are its own.
void HttpConnections::closeConnection(ConnectionPtr c, bool reset) {
    if (!c)
        return;
    if (c->fd >= 0) {
        if (reset)
            resetAndClose(c->fd);
        else
            ::close(c->fd);
        --open_;
    }
    const auto own = perAddress_.find(c->address);
    if (own != perAddress_.end() && --own->second <= 0)
        perAddress_.erase(own);
}

void HttpConnections::dispatch(ConnectionPtr c) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(c));
    }
    jobReady_.notify_one();
}

// The oldest job whose address has a worker to spare; called with the mutex held.
std::deque<HttpConnections::ConnectionPtr>::iterator HttpConnections::nextJob() {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        const auto busy = busy_.find((*it)->address);
        if (busy == busy_.end() || busy->second < limits_.workersPerAddress)
            return it;
    }
    return jobs_.end();
}

void HttpConnections::work() {
    for (;;) {
        ConnectionPtr c;
        {
            std::unique_lock lock(mutex_);
            auto next = jobs_.end();
            jobReady_.wait(lock, [&] {
                next = nextJob();
                return stopping_ || next != jobs_.end();
            });
            if (next == jobs_.end())
                return;
            c = std::move(*next);
            jobs_.erase(next);
            ++busy_[c->address];
        }
        if (stopping_)
            c->after = Connection::After::Close;
        else
            serve(*c);
        // A request of this address that waited for its turn is this worker's next: it
        // looks again before it sleeps, so no other needs waking.
        {
            std::lock_guard lock(mutex_);
            const auto busy = busy_.find(c->address);
            if (--busy->second == 0)
                busy_.erase(busy);
            parked_.push_back(std::move(c));
        }
        wake();
    }
}

void HttpConnections::serve(Connection& c) {
    const bool last = c.served + 1 >= limits_.requestsPerConnection || stopping_;
    HttpStream::Limits streamLimits;
    streamLimits.readDeadline = c.started + std::chrono::seconds(limits_.requestReadSeconds);
    streamLimits.maxReadBytes = limits_.maxRequestBytes + kMaxHeadBytes;
    streamLimits.answerDeadline = Clock::now() + std::chrono::seconds(limits_.answerSeconds);
    streamLimits.stopping = &stopping_;
    HttpStream stream(c.fd, std::move(c.buffer), streamLimits);
    ActiveRequest active;
    active.fd = c.fd;
    active.stream = &stream;
    tActive = &active;
    bool closed = false;
    bool answered = false;
    try {
        answered = processor_(stream, last, closed);
    } catch (...) {
        answered = false;
    }
    tActive = nullptr;
    if (stream.writeFailed()) {
        // The client did not take its answer in time: what is still queued for it is dropped.
        c.after = Connection::After::Reset;
        return;
    }
    if (!answered || stopping_) {
        c.after = Connection::After::Close;
        return;
    }
    if (closed || last || active.closeAfter || stream.failed()) {
        // The client may still be sending what the answer refused.
        c.after = Connection::After::Linger;
        return;
    }
    c.after = Connection::After::Keep;
    c.buffer = stream.takeLeftover();
    c.nextRequest();
    ++c.served;
}
