#include "server/http_connections.h"

#include "server/http_connection.h"
#include "server/http_stream.h"
#include "server/listen_socket.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace http_connection;

namespace {

// A request head larger than this is refused (431): the program's heads are a few hundred
// bytes.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kReadChunk = 16384;
// What one connection's turn reads at most, so that one fast sender of a large body does not
// keep the others waiting.
constexpr std::size_t kReadPerTurn = 256 * 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After a refusal, what the client still sends is read (and dropped) this long at most.
constexpr auto kLinger = std::chrono::seconds(2);
// What each connection may hold in memory before the server's budget is asked.
constexpr std::size_t kMemoryAllowance = 256 * 1024;
// Once the server stops, the answers already made have this long to go out.
constexpr auto kStopFlush = std::chrono::seconds(1);
// Near the cap: a quarter of the connections left.
constexpr int kNearCapPercent = 75;

// The key of a connection's events: its socket, and which connection on it (a socket number is
// used again once closed).
std::uint64_t eventKey(int fd, std::uint64_t serial) {
    return (serial << 32) | std::uint32_t(fd);
}

} // namespace

namespace http_connection {

void sendNow(int fd, const std::string& answer) {
    ::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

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

const std::string& tooManyAnswer() {
    static const std::string tooMany = CannedAnswer(
        503, "Service Unavailable",
        QStringLiteral("Conexões demais abertas deste endereço. Tente de novo em instantes."));
    return tooMany;
}

const std::string& memoryAnswer() {
    static const std::string full =
        CannedAnswer(503, "Service Unavailable", MemoryBudgetRefusalText());
    return full;
}

} // namespace http_connection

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

QString RequestTooLargeText(std::size_t maxRequestBytes) {
    return QStringLiteral("Requisição grande demais (o limite é de %1 MB).")
        .arg(maxRequestBytes >> 20);
}

HttpConnections::HttpConnections(const HttpLimits& limits, Processor processor, Gate gate,
                                 std::string overdueAnswer)
    : limits_(limits), processor_(std::move(processor)), gate_(std::move(gate)),
      memory_(limits.memoryBytes, kMemoryAllowance), overdueAnswer_(std::move(overdueAnswer)) {
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0)
        throw Exception(QStringLiteral("Não foi possível preparar o servidor: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = std::uint64_t(wakeFd_);
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

HttpConnections::~HttpConnections() {
    for (int fd : {listenFd_, epollFd_, wakeFd_})
        if (fd >= 0)
            ::close(fd);
}

int HttpConnections::bind(const std::string& address, int port) {
    int bound = 0;
    listenFd_ = ListenOn(address, port, limits_.backlog, bound);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = std::uint64_t(listenFd_);
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    return bound;
}

void HttpConnections::run() {
    for (int i = 0; i < limits_.workers; ++i)
        startWorker();
    auto lastSweep = Clock::now();
    epoll_event events[64];
    while (!stopping_) {
        const int n = ::epoll_wait(epollFd_, events, 64, int(kSweepEvery.count()));
        bool newcomers = false;
        for (int i = 0; i < n && !stopping_; ++i) {
            const std::uint64_t key = events[i].data.u64;
            if (key == std::uint64_t(listenFd_)) {
                newcomers = true;
            } else if (key == std::uint64_t(wakeFd_)) {
                eventfd_t ignored;
                ::eventfd_read(wakeFd_, &ignored);
            } else {
                onEvent(key);
            }
        }
        if (stopping_)
            break;
        // What the workers are done with first: a connection whose answer went out closes,
        // and stops counting, before the newcomers are counted.
        takeParked();
        if (newcomers)
            acceptSome();
        if (Clock::now() - lastSweep >= kSweepEvery) {
            giveUpOverdue();
            joinEnded();
            sweep();
            lastSweep = Clock::now();
        }
    }
    drainAtStop();
}

void HttpConnections::stop() {
    // The news goes last: once the connections' thread sees it, it may end and the connections
    // go with it, so nothing of them is touched here after it. That thread wakes the workers.
    wake();
    stopping_ = true;
}

void HttpConnections::wake() {
    ::eventfd_write(wakeFd_, 1);
}

void HttpConnections::takeParked() {
    std::vector<ConnectionPtr> back;
    {
        std::lock_guard lock(mutex_);
        back.swap(parked_);
    }
    for (ConnectionPtr& c : back)
        place(std::move(c));
}

void HttpConnections::onEvent(std::uint64_t key) {
    const int fd = int(std::uint32_t(key));
    const auto it = waiting_.find(fd);
    if (it == waiting_.end() || eventKey(fd, it->second->serial) != key)
        return;
    ConnectionPtr c = std::move(it->second);
    waiting_.erase(it);
    if (c->registered) {
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        c->registered = false;
    }
    switch (c->phase) {
    case Connection::Phase::Lingering:
        if (discardFrom(*c))
            closeConnection(std::move(c));
        else
            watch(std::move(c), EPOLLIN | EPOLLRDHUP);
        return;
    case Connection::Phase::Sending:
        onWritable(std::move(c));
        return;
    case Connection::Phase::Reading:
        readFrom(std::move(c));
        return;
    default:
        watch(std::move(c), 0);
        return;
    }
}

// How many more bytes the request being received needs (its head, or its body once the head
// has passed the gate); 0 when it is whole.
std::size_t HttpConnections::wanted(const Connection& c) const {
    if (c.frame.headBytes == 0)
        return kMaxHeadBytes + 1 - std::min(c.buffer.size(), kMaxHeadBytes + 1);
    if (!c.admitted || c.frame.ambiguous)
        return 0;
    const std::size_t body = c.buffer.size() - c.frame.headBytes;
    if (c.frame.lengthGiven)
        return c.frame.contentLength > body ? c.frame.contentLength - body : 0;
    if (c.frame.chunked)
        return c.chunksWhole || body > limits_.maxRequestBytes ? 0 : kReadChunk;
    return 0;
}

void HttpConnections::readFrom(ConnectionPtr c) {
    bool gone = false;
    std::size_t taken = 0;
    for (std::size_t want = wanted(*c); want > 0 && taken < kReadPerTurn; want = wanted(*c)) {
        const std::size_t asked = std::min(want, kReadChunk);
        if (!c->fitBuffer(c->buffer.size() + asked)) {
            refuse(std::move(c), memoryAnswer());
            return;
        }
        char chunk[kReadChunk];
        const ssize_t n = ::recv(c->fd, chunk, asked, MSG_DONTWAIT);
        if (n > 0) {
            c->buffer.append(chunk, std::size_t(n));
            taken += std::size_t(n);
            c->scanHead();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    place(std::move(c), gone);
}

// Drops what a refused client still sends; true once it has closed its side.
bool HttpConnections::discardFrom(Connection& c) {
    for (;;) {
        char chunk[kReadChunk];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

void HttpConnections::onWritable(ConnectionPtr c) {
    if (!c->flush()) {
        closeConnection(std::move(c));
        return;
    }
    place(std::move(c));
}

void HttpConnections::place(ConnectionPtr c, bool gone) {
    if (!c->outgoing.empty()) {
        c->phase = Connection::Phase::Sending;
        c->deadline = c->sendingDeadline();
        watch(std::move(c), EPOLLOUT);
        return;
    }
    if (c->answer && !c->answer->finished()) {
        dispatch(std::move(c));
        return;
    }
    if (endAnswer(c))
        goOnReading(std::move(c), gone);
}

// Ends the connection as its last answer asked; true when it goes on.
bool HttpConnections::endAnswer(ConnectionPtr& c) {
    c->answer.reset();
    c->outgoing = std::string();
    c->sending.set(0);
    const auto after = std::exchange(c->after, Connection::After::Keep);
    switch (after) {
    case Connection::After::Keep:
        return true;
    case Connection::After::Linger:
        linger(std::move(c));
        return false;
    case Connection::After::Reset:
        closeConnection(std::move(c), true);
        return false;
    case Connection::After::Close:
        closeConnection(std::move(c));
        return false;
    }
    return false;
}

void HttpConnections::goOnReading(ConnectionPtr c, bool gone) {
    c->phase = Connection::Phase::Reading;
    const auto now = Clock::now();
    if (c->buffer.empty() && !c->inRequest) {
        c->idleSince = now;
        c->deadline = now + std::chrono::seconds(limits_.idleSeconds);
    } else if (!c->inRequest) {
        c->inRequest = true;
        c->started = now;
        c->deadline = now + std::chrono::seconds(limits_.requestReadSeconds);
    }
    c->scanHead();
    if (!checkHead(c))
        return;
    if (c->frame.headBytes > 0) {
        if (!admit(c) || !bodyDone(c))
            return;
        if (wanted(*c) == 0) {
            dispatch(std::move(c));
            return;
        }
    }
    if (gone) {
        closeConnection(std::move(c));
        return;
    }
    watch(std::move(c), EPOLLIN | EPOLLRDHUP);
}

// Refuses a head that cannot be read safely; false when it did.
bool HttpConnections::checkHead(ConnectionPtr& c) {
    const RequestFrame& f = c->frame;
    if (f.headBytes > kMaxHeadBytes || (f.headBytes == 0 && c->buffer.size() > kMaxHeadBytes)) {
        static const std::string tooLarge =
            CannedAnswer(431, "Request Header Fields Too Large",
                         QStringLiteral("Cabeçalho da requisição grande demais."));
        refuse(std::move(c), tooLarge);
        return false;
    }
    if (f.headBytes == 0)
        return true;
    if (f.nul) {
        static const std::string nul = CannedAnswer(
            400, "Bad Request", QStringLiteral("Cabeçalho da requisição com caractere nulo."));
        refuse(std::move(c), nul);
        return false;
    }
    if (f.lengthInvalid) {
        static const std::string badLength = CannedAnswer(
            400, "Bad Request", QStringLiteral("Content-Length da requisição inválido."));
        refuse(std::move(c), badLength);
        return false;
    }
    return true;
}

// Asks the gate about a request whose head is in; a refused one waits for its answer.
bool HttpConnections::admit(ConnectionPtr& c) {
    if (c->admitted || !gate_) {
        c->admitted = true;
        return true;
    }
    Admission a = gate_(c->frame.authorization, c->address);
    if (a.admitted) {
        c->admitted = c->proven = true;
        return true;
    }
    c->phase = Connection::Phase::Refusing;
    c->refusal = std::move(a.refusal);
    c->deadline = Clock::now() + a.delay;
    watch(std::move(c), 0);
    return false;
}

// Follows the body of an admitted request: refuses one past the size limit or malformed, and
// tells a client that waits for it to send its body. False when it refused.
bool HttpConnections::bodyDone(ConnectionPtr& c) {
    const RequestFrame& f = c->frame;
    if (f.ambiguous || (!f.lengthGiven && !f.chunked))
        return true; // no body to read: the HTTP layer answers (or refuses) at once
    const std::size_t body = c->buffer.size() - f.headBytes;
    if ((f.lengthGiven && f.contentLength > limits_.maxRequestBytes) ||
        (f.chunked && body > limits_.maxRequestBytes)) {
        refuse(std::move(c), CannedAnswer(413, "Payload Too Large",
                                          RequestTooLargeText(limits_.maxRequestBytes)));
        return false;
    }
    if (f.chunked && !c->chunksWhole) {
        const auto state = c->chunks.scan(std::string_view(c->buffer).substr(f.headBytes));
        if (state == ChunkedBody::State::Malformed) {
            static const std::string malformed =
                CannedAnswer(400, "Bad Request",
                             QStringLiteral("Corpo da requisição em partes (chunked) malformado."));
            refuse(std::move(c), malformed);
            return false;
        }
        c->chunksWhole = state == ChunkedBody::State::Complete;
    }
    if (f.expectsContinue && !c->continueSent && wanted(*c) > 0) {
        sendNow(c->fd, "HTTP/1.1 100 Continue\r\n\r\n");
        c->continueSent = true;
    }
    return true;
}

// Keeps the connection until one of `events` (none: only its deadline).
void HttpConnections::watch(ConnectionPtr c, std::uint32_t events) {
    if (events != 0) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = eventKey(c->fd, c->serial);
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, c->fd, &ev);
        c->registered = true;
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
    c->buffer = std::string();
    c->received.set(0);
    c->deadline = Clock::now() + kLinger;
    watch(std::move(c), EPOLLIN | EPOLLRDHUP);
}

bool HttpConnections::nearCap() const {
    return open_ * 100 >= limits_.maxConnections * kNearCapPercent;
}

void HttpConnections::sweep() {
    const auto now = Clock::now();
    const bool crowded = nearCap();
    const auto headTime = std::chrono::seconds(limits_.headSeconds);
    std::vector<ConnectionPtr> due; // dealt with once the walk is over
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Connection& c = *it->second;
        // Near the cap, a connection that has shown no login must send its head soon.
        const bool stale = crowded && !c.proven && c.phase == Connection::Phase::Reading &&
                           now - c.opened >= headTime;
        if (now < c.deadline && !stale) {
            ++it;
            continue;
        }
        if (c.registered) {
            ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
            c.registered = false;
        }
        due.push_back(std::move(it->second));
        it = waiting_.erase(it);
    }
    for (ConnectionPtr& c : due)
        expire(std::move(c));
}

void HttpConnections::expire(ConnectionPtr c) {
    switch (c->phase) {
    case Connection::Phase::Refusing: {
        const std::string answer = std::move(c->refusal);
        refuse(std::move(c), answer);
        return;
    }
    case Connection::Phase::AwaitingRoom:
        // No connection of its address closed in time: it is refused, at this pace.
        stopAwaiting(*c);
        refuse(std::move(c), tooManyAnswer());
        return;
    case Connection::Phase::Sending:
        // The client did not take its answer in time: what is still queued for it is dropped.
        closeConnection(std::move(c), true);
        return;
    default:
        // Idle too long, a request that did not come in time, or a refusal's client that did
        // not close.
        closeConnection(std::move(c));
        return;
    }
}

void HttpConnections::drainAtStop() {
    ::close(listenFd_);
    listenFd_ = -1;
    std::vector<ConnectionPtr> flushing; // whole answers still going out
    auto keepOrClose = [&](ConnectionPtr c) {
        c->answer.reset();
        if (c->outgoing.empty() || c->after == Connection::After::Reset)
            closeConnection(std::move(c));
        else
            flushing.push_back(std::move(c));
    };
    std::vector<ConnectionPtr> held;
    for (auto& [fd, c] : waiting_)
        held.push_back(std::move(c));
    waiting_.clear();
    for (ConnectionPtr& c : held)
        keepOrClose(std::move(c));
    {
        // A worker between its look at stopping_ and its wait holds the mutex: taking it here
        // makes sure none misses the news.
        std::lock_guard lock(mutex_);
    }
    jobReady_.notify_all();
    for (Worker& w : workers_)
        w.thread.join();
    workers_.clear();
    for (ConnectionPtr& c : parked_)
        keepOrClose(std::move(c));
    parked_.clear();
    for (ConnectionPtr& c : jobs_)
        closeConnection(std::move(c));
    jobs_.clear();
    const auto until = Clock::now() + kStopFlush;
    while (!flushing.empty() && Clock::now() < until) {
        std::vector<pollfd> fds;
        for (const ConnectionPtr& c : flushing)
            fds.push_back({c->fd, POLLOUT, 0});
        ::poll(fds.data(), fds.size(), 50);
        std::erase_if(flushing, [&](ConnectionPtr& c) {
            if (c->flush() && !c->outgoing.empty())
                return false;
            closeConnection(std::move(c));
            return true;
        });
    }
    for (ConnectionPtr& c : flushing)
        closeConnection(std::move(c));
}
