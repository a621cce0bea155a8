#pragma once
// HTTP spoken byte by byte to the server: what a proper HTTP client never sends (repeated
// lengths, heads that never end, bodies of the wrong size) and clients that go slowly.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <poll.h>
#include <unistd.h>

#include <utility>

#include "tests/common/loopback.h"
#include "tests/server/support/zzserverfixture.h"

// Where a raw client comes from: any address of 127/8 stands for another station.
struct RawOrigin {
    const char* address = nullptr; // 127.0.0.1 when not given
    int receiveBuffer = 0;         // bytes; 0 leaves the system's
    int sendBuffer = 0;            // bytes; 0 leaves the system's
};

class RawClient {
public:
    explicit RawClient(int port, const RawOrigin& origin = {}) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (origin.receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &origin.receiveBuffer,
                         sizeof origin.receiveBuffer);
        if (origin.sendBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &origin.sendBuffer, sizeof origin.sendBuffer);
        if (origin.address) {
            sockaddr_in from = LoopbackAddress(0);
            ::inet_pton(AF_INET, origin.address, &from.sin_addr);
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        }
        connected_ = ConnectLoopback(fd_, port);
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    // False once the server has closed the connection.
    bool send(const QByteArray& bytes) {
        return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
               ssize_t(bytes.size());
    }
    // What the server sends until it closes the connection, or until timeoutMs pass; `closed`
    // tells which.
    QByteArray readUntilClosed(int timeoutMs, bool* closed = nullptr) {
        QByteArray got = std::exchange(pending_, QByteArray());
        QElapsedTimer timer;
        timer.start();
        bool ended = false;
        while (!ended && timer.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - timer.elapsed())) <= 0)
                break;
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0)
                got.append(buf, n);
            else
                ended = true;
        }
        if (closed)
            *closed = ended;
        return got;
    }
    // One answer: its head and the body its Content-Length announces; what came after it is
    // kept for the next call.
    QByteArray readAnswer(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && answerLength(pending_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - timer.elapsed())) <= 0)
                break;
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending_.append(buf, n);
        }
        const qsizetype length = answerLength(pending_);
        const QByteArray answer = length > 0 ? pending_.left(length) : pending_;
        pending_.remove(0, answer.size());
        return answer;
    }

private:
    // The length of the first whole answer in the bytes, 0 while it is incomplete.
    static qsizetype answerLength(const QByteArray& bytes) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return 0;
        const QByteArray head = bytes.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype body =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        return bytes.size() >= end + 4 + body ? end + 4 + body : 0;
    }

    int fd_ = -1;
    bool connected_ = false;
    QByteArray pending_; // received past the last answer read
};

// The status of an answer's first line, 0 when there is none.
inline int AnswerStatus(const QByteArray& answer) {
    if (!answer.startsWith("HTTP/1.1 "))
        return 0;
    return answer.mid(9, 3).toInt();
}

// The Authorization header of the test server's login.
inline QByteArray TestAuthorization() {
    return "Authorization: Basic " +
           (TestServer::login() + u':' + TestServer::password()).toUtf8().toBase64() + "\r\n";
}

// A request to the pooler: its head (with `headers`, each ending in CR LF) and body; the
// length is given unless `headers` gives its own framing.
inline QByteArray RawRequest(const QString& operation, const QByteArray& body,
                             const QByteArray& headers = {}) {
    QByteArray head = "POST /TServerMethodDM.RESTDWPoolerDB1/" + operation.toUtf8() +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + TestAuthorization() + headers;
    if (!headers.toLower().contains("content-length:") &&
        !headers.toLower().contains("transfer-encoding:"))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// One request on a connection of its own, as the program's client sends each of its requests:
// the answer (empty when none came within timeoutMs).
inline QByteArray OneShotExchange(int port, const RawOrigin& origin, const QByteArray& request,
                                  int timeoutMs = 60000) {
    RawClient c(port, origin);
    if (!c.connected() || !c.send(request))
        return {};
    return c.readAnswer(timeoutMs);
}
