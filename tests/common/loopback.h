#pragma once
// Loopback sockets for the tests and benchmarks that play a server, or a client of one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

// 127.0.0.1 at this port; port 0 binds to a free one.
inline sockaddr_in LoopbackAddress(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A TCP socket bound to a free loopback port, not yet listening; the port goes to `port`
// (0 when the bind failed).
inline int BindLoopback(int& port, int type = SOCK_STREAM | SOCK_CLOEXEC) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = LoopbackAddress(0);
    socklen_t size = sizeof a;
    port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    return fd;
}

// Connects the socket to the loopback port; false when nothing listens there.
inline bool ConnectLoopback(int fd, int port) {
    const sockaddr_in a = LoopbackAddress(port);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}
