/*
 * Serves one request to the HTTP library from memory. Reads hand out the received bytes from
 * `buffer_`, moving `pos_` forward. Writes collect into `output_` unless `discardWrites` was
 * called. After the handler runs, `takeOutput` and `takeLeftover` return what to send and the
 * unread bytes.
 */
#include "server/http_stream.h"

#include <arpa/inet.h>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>

namespace {

// The interim answer the HTTP library writes for a client that sent "Expect: 100-continue".
constexpr std::string_view kContinue = "HTTP/1.1 100 ";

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

HttpStream::HttpStream(int fd, std::string received, bool continueSent)
    : fd_(fd), buffer_(std::move(received)), continueSent_(continueSent) {}

bool HttpStream::is_readable() const {
    return pos_ < buffer_.size();
}

ssize_t HttpStream::read(char* ptr, size_t size) {
    // Reading past the received bytes marks the stream failed and returns 0, which ends the
    // request for the library.
    if (pos_ >= buffer_.size()) {
        failed_ = true;
        return 0;
    }
    const size_t n = std::min(size, buffer_.size() - pos_);
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    return ssize_t(n);
}

std::string_view HttpStream::take(std::size_t n) {
    // `pos_` never exceeds the buffer size, so this subtraction cannot wrap.
    if (buffer_.size() - pos_ < n)
        return {};
    const std::string_view taken(buffer_.data() + pos_, n);
    pos_ += n;
    return taken;
}

ssize_t HttpStream::write(const char* ptr, size_t size) {
    // The connections' thread told the client to go on already; once is enough.
    if (continueSent_ && output_.empty() && std::string_view(ptr, size).starts_with(kContinue)) {
        continueSent_ = false;
        return ssize_t(size);
    }
    if (!discarding_)
        output_.append(ptr, size);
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
    // With nothing left, `pos_` equals the size and this yields an empty string.
    std::string rest = buffer_.substr(pos_);
    buffer_.clear();
    pos_ = 0;
    return rest;
}

bool PeerHungUp(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    // A zero timeout only samples the socket's state and never blocks.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}
