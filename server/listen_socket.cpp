#include "server/listen_socket.h"

#include "posprinter/util/kvexception.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A free port whose other loopback is taken is given up for another this many times.
constexpr int kFreePortTries = 20;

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

int portOf(const sockaddr_storage& a) {
    return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port)
                                   : ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
}

// The loopback of the other family when the address is 127.0.0.1 or ::1: a client that
// connects to "localhost" may reach either.
bool otherLoopback(const sockaddr_storage& a, sockaddr_storage& other) {
    other = {};
    if (a.ss_family == AF_INET &&
        reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(other);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(std::uint16_t(portOf(a)));
        return true;
    }
    if (a.ss_family == AF_INET6 &&
        IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr)) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(other);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(std::uint16_t(portOf(a)));
        return true;
    }
    return false;
}

socklen_t sizeOf(const sockaddr_storage& a) {
    return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// Whether some program listens there. With SO_REUSEADDR a bind fails only for a listener,
// not for connections of an earlier run still in TIME_WAIT.
bool listenedOn(const sockaddr_storage& a) {
    const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool taken =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeOf(a)) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

// One socket listening on the address; -1 with errno set when it cannot.
int listenSocket(const addrinfo& where, int backlog) {
    const int fd = ::socket(where.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Reusing an address lets a restart bind past connections in TIME_WAIT. Sharing a port
    // (SO_REUSEPORT) is left off on purpose: a second server must fail, not take half the
    // clients to another database.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, where.ai_addr, where.ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

int ListenOn(const std::string& address, int port, int backlog, int& boundPort) {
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
    for (int tries = port == 0 ? kFreePortTries : 1;; --tries) {
        const int fd = listenSocket(*found, backlog);
        if (fd < 0)
            throw Exception(bindError(errno, address, port));
        sockaddr_storage bound{}, other{};
        socklen_t len = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
        boundPort = portOf(bound);
        if (!otherLoopback(bound, other) || !listenedOn(other))
            return fd;
        ::close(fd);
        if (tries <= 1)
            throw Exception(bindError(EADDRINUSE, address, boundPort));
    }
}
