#include "server/http_stream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t kReadChunk = 16384;
// Waits are cut into slices so a stopping server is noticed soon.
constexpr auto kSlice = std::chrono::milliseconds(200);
// Once the server stops, a client gets this long to take its answer.
constexpr auto kStopWriteStall = std::chrono::milliseconds(1000);

} // namespace

void AddressOf(const sockaddr_storage& a, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
            inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

HttpStream::HttpStream(int fd, std::string buffered, const Limits& limits)
    : fd_(fd), buffer_(std::move(buffered)), limits_(limits) {}

bool HttpStream::waitFor(short events, Clock::time_point limit) const {
    for (;;) {
        if (stopping() && events == POLLIN)
            return false;
        const auto now = Clock::now();
        if (now >= limit)
            return false;
        const auto slice = std::min<Clock::duration>(limit - now, kSlice);
        pollfd p{fd_, events, 0};
        const int n = ::poll(
            &p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) + 1);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

bool HttpStream::is_readable() const {
    return pos_ < buffer_.size() || waitFor(POLLIN, limits_.readDeadline);
}

HttpStream::Clock::time_point HttpStream::writeLimit(std::chrono::milliseconds stall) const {
    return std::min(Clock::now() + stall, limits_.answerDeadline);
}

bool HttpStream::is_writable() const {
    if (!waitFor(POLLOUT, writeLimit(limits_.writeStall)))
        writeFailed_ = true;
    return !writeFailed_;
}

ssize_t HttpStream::read(char* ptr, size_t size) {
    if (pos_ >= buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
        for (;;) {
            if (!waitFor(POLLIN, limits_.readDeadline)) {
                failed_ = true;
                return -1;
            }
            char chunk[kReadChunk];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer_.assign(chunk, size_t(n));
                break;
            }
            if (n == 0)
                return 0;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                failed_ = true;
                return -1;
            }
        }
    }
    const size_t n = std::min(size, buffer_.size() - pos_);
    if (readTotal_ + n > limits_.maxReadBytes) {
        overLimit_ = failed_ = true;
        return -1;
    }
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    readTotal_ += n;
    return ssize_t(n);
}

ssize_t HttpStream::write(const char* ptr, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const auto stall =
            stopping() ? std::chrono::milliseconds(kStopWriteStall) : limits_.writeStall;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(POLLOUT, writeLimit(stall)))
            continue;
        failed_ = writeFailed_ = true;
        return -1;
    }
    return ssize_t(size);
}

void HttpStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        AddressOf(a, ip, port);
}

void HttpStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        AddressOf(a, ip, port);
}

std::string HttpStream::takeLeftover() {
    std::string rest = buffer_.substr(pos_);
    buffer_.clear();
    pos_ = 0;
    return rest;
}

bool PeerHungUp(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}
