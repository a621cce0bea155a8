#include "server/http_connections.h"

#include "server/http_stream.h"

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

thread_local ActiveRequest* tActive = nullptr;

std::string cannedAnswer(int status, const char* reason, const char* error) {
    const std::string body = std::string(R"({"error":")") + error + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + ' ' + reason +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Best effort: the client may already be gone.
void answerAndClose(int fd, const std::string& answer) {
    ::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
}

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

QString bindError(int error, const std::string& address, int port) {
    const QString where = QStringLiteral("%1:%2").arg(QString::fromStdString(address)).arg(port);
    switch (error) {
    case EADDRINUSE:
        return QStringLiteral("O endereço %1 já está em uso: outro programa (talvez outro "
                              "servidor deste sistema) escuta nessa porta.")
            .arg(where);
    case EADDRNOTAVAIL:
        return QStringLiteral("O endereço %1 não pertence a esta máquina.").arg(where);
    case EACCES:
        return QStringLiteral("Sem permissão para escutar em %1.").arg(where);
    default:
        return QStringLiteral("Não foi possível escutar em %1: %2")
            .arg(where, QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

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
    }
    // A repeated length is the HTTP layer's to refuse, not this scan's to choose from.
    if (lengths != 1)
        frame.lengthGiven = false;
    return frame;
}

struct HttpConnections::Connection {
    int fd = -1;
    std::string buffer;         // received, not yet consumed
    bool inRequest = false;     // a request's first byte has come
    Clock::time_point started;  // when it came
    Clock::time_point deadline; // idle: closed then; in a request: its head and body due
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
    bool readyForWorker() {
        scanHead();
        if (frame.headBytes == 0)
            return false;
        return !frame.lengthGiven || frame.expectsContinue ||
               frame.contentLength > kPrereadBodyBytes ||
               buffer.size() >= frame.headBytes + frame.contentLength;
    }
    // The next request starts with what is left in the buffer.
    void nextRequest() {
        inRequest = false;
        searched = 0;
        frame = RequestFrame();
    }
};

HttpConnections::HttpConnections(const HttpLimits& limits, Processor processor)
    : limits_(limits), processor_(std::move(processor)) {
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
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0)
        throw Exception(
            QStringLiteral("Endereço de escuta inválido: %1 (%2)")
                .arg(QString::fromStdString(address), QString::fromLocal8Bit(::gai_strerror(rc))));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw Exception(bindError(errno, address, port));
    // Reusing an address lets a restart bind past connections in TIME_WAIT. Sharing a port
    // (SO_REUSEPORT) is left off on purpose: a second server must fail, not take half the
    // clients to another database.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, limits_.backlog) != 0) {
        const int error = errno;
        ::close(fd);
        throw Exception(bindError(error, address, port));
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    listenFd_ = fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    return bound.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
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
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: the rest wait in the backlog a moment, rather than have
            // the still readable socket wake this loop at once again.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        if (open_ >= limits_.maxConnections) {
            static const std::string busy =
                cannedAnswer(503, "Service Unavailable",
                             "Servidor ocupado: conexões demais abertas. Tente de novo em "
                             "instantes.");
            answerAndClose(fd, busy);
            continue;
        }
        ++open_;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        place(std::move(c));
    }
}

void HttpConnections::place(ConnectionPtr c, bool gone) {
    const auto now = Clock::now();
    if (c->buffer.empty()) {
        c->inRequest = false;
        c->deadline = now + std::chrono::seconds(limits_.idleSeconds);
    } else if (!c->inRequest) {
        c->inRequest = true;
        c->started = now;
        c->deadline = now + std::chrono::seconds(limits_.requestReadSeconds);
    }
    const bool ready = c->readyForWorker();
    if (c->frame.headBytes > kMaxHeadBytes ||
        (c->frame.headBytes == 0 && c->buffer.size() > kMaxHeadBytes)) {
        static const std::string tooLarge = cannedAnswer(431, "Request Header Fields Too Large",
                                                         "Cabeçalho da requisição grande demais.");
        answerAndClose(c->fd, tooLarge);
        --open_;
        return;
    }
    if (ready) {
        dispatch(std::move(c));
        return;
    }
    if (gone) {
        closeConnection(std::move(c));
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = c->fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, c->fd, &ev);
    waiting_[c->fd] = std::move(c);
}

void HttpConnections::readFrom(int fd) {
    auto it = waiting_.find(fd);
    if (it == waiting_.end())
        return;
    Connection& c = *it->second;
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

void HttpConnections::sweep() {
    const auto now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (now < it->second->deadline) {
            ++it;
            continue;
        }
        // Idle too long, or a head that did not come in time.
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->first, nullptr);
        closeConnection(std::move(it->second));
        it = waiting_.erase(it);
    }
}

void HttpConnections::closeConnection(ConnectionPtr c) {
    if (c && c->fd >= 0) {
        ::close(c->fd);
        --open_;
    }
}

void HttpConnections::dispatch(ConnectionPtr c) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(c));
    }
    jobReady_.notify_one();
}

void HttpConnections::work() {
    for (;;) {
        ConnectionPtr c;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            c = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (stopping_)
            closeConnection(std::move(c));
        else
            serve(std::move(c));
    }
}

void HttpConnections::serve(ConnectionPtr c) {
    const bool last = c->served + 1 >= limits_.requestsPerConnection || stopping_;
    HttpStream::Limits streamLimits;
    streamLimits.readDeadline = c->started + std::chrono::seconds(limits_.requestReadSeconds);
    streamLimits.maxReadBytes = limits_.maxRequestBytes + kMaxHeadBytes;
    streamLimits.stopping = &stopping_;
    HttpStream stream(c->fd, std::move(c->buffer), streamLimits);
    ActiveRequest active;
    active.fd = c->fd;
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
    if (!answered || closed || last || active.closeAfter || stream.failed() || stopping_) {
        closeConnection(std::move(c));
        return;
    }
    c->buffer = stream.takeLeftover();
    c->nextRequest();
    ++c->served;
    {
        std::lock_guard lock(mutex_);
        parked_.push_back(std::move(c));
    }
    wake();
}
