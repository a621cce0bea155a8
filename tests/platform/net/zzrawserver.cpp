/*
 * Runs loopback test servers on raw sockets. RawServer binds the given IPv4 or IPv6 address on a
 * port the kernel picks, and its thread polls the listener, accepts one connection at a time,
 * reads the whole request if asked to, stores it under the mutex and hands the socket to the
 * test's script before closing it. The destructor's stop flag ends that loop within one 20 ms
 * poll. The free helpers let scripts write, wait for the peer or reset, and ClosedPort and
 * Blackhole give endpoints that refuse or never answer.
 */
#include "tests/platform/net/zzrawserver.h"

#include "tests/common/loopback.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The body's length from a request head, 0 when it gives none.
qsizetype contentLength(const QByteArray& head) {
    // Lines are split on '\n' only, so trimmed() drops the trailing '\r'; the name matches in any
    // case, e.g. "content-length: 12\r" gives 12, and a value that is not a number gives 0.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

RawServer::RawServer(Script script, bool readRequest, const char* address)
    : script_(std::move(script)), readRequest_(readRequest) {
    ipv6_ = QByteArray(address).contains(':');
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (ipv6_) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        inet_pton(AF_INET6, address, &a->sin6_addr);
        size = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        inet_pton(AF_INET, address, &a->sin_addr);
        size = sizeof *a;
    }
    const int fd = ::socket(ipv6_ ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port in storage is 0, so the kernel chooses one; on failure listener_ stays -1,
    // listening() is false and no thread starts.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size);
    port_ = ntohs(ipv6_ ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                        : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    listener_ = fd;
    thread_ = std::thread([this] { serve(); });
}

// stop_ is set and the thread joined before the listener is closed, because serve() keeps polling
// listener_ until it sees the flag.
RawServer::~RawServer() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

QString RawServer::url(const char* path) const {
    const QString host = ipv6_ ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1");
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port_).arg(path);
}

QByteArray RawServer::lastRequest() const {
    const std::lock_guard lock(mutex_);
    return lastRequest_;
}

void RawServer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout is what lets the loop notice stop_ without a connection arriving.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        const QByteArray request = readRequest_ ? readRequest(fd) : QByteArray();
        {
            const std::lock_guard lock(mutex_);
            lastRequest_ = request;
        }
        // The script owns the conversation; the socket is closed right after it returns, so a
        // ResetConnection inside the script takes effect here.
        script_(fd, request);
        ::close(fd);
    }
}

QByteArray RawServer::readRequest(int fd) const {
    QByteArray in;
    char buffer[16384];
    qsizetype headEnd = -1;
    // Reads until the blank line is found and the bytes reach head + 4 + Content-Length, e.g. a
    // head ending at index 100 with Content-Length 10 needs 114 bytes; 5 s of silence or a closed
    // peer ends it early with what came.
    while (headEnd < 0 || in.size() < headEnd + 4 + contentLength(in.left(headEnd))) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, n);
        if (headEnd < 0)
            headEnd = in.indexOf("\r\n\r\n");
    }
    return in;
}

// Loops because send may write only part; MSG_NOSIGNAL turns a gone peer into a false return
// instead of SIGPIPE.
bool SendRaw(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool WaitForPeerClose(int fd, int ms) {
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        // A zero or failed read counts as closed; data the peer sends meanwhile is discarded, and
        // each wait restarts the `ms` timeout.
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
}

void ResetConnection(int fd) {
    // Linger on with a zero timeout makes the later close send a reset instead of an orderly end.
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

int ClosedPort() {
    int port = 0;
    ::close(BindLoopback(port));
    return port;
}

Blackhole::Blackhole() {
    listener_ = BindLoopback(port_);
    ::listen(listener_, 0);
    // These four non-blocking connections are never accepted and occupy the backlog-0 queue; the
    // pause lets their handshakes settle before a test connects.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ConnectLoopback(fd, port_);
        fillers_.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

Blackhole::~Blackhole() {
    for (const int fd : fillers_)
        ::close(fd);
    ::close(listener_);
}

QString Blackhole::url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}
