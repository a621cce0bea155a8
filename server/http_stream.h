#pragma once
// One request's view of a client connection for the HTTP library: the bytes already read
// (the request's head, perhaps more) come first, then the socket. Reading stops at the
// request's deadline, past its byte limit, or when the server stops; writing gives up when
// the client takes nothing for too long, or when the answer's deadline passes however slowly
// the client takes it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

struct sockaddr_storage;

class HttpStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        Clock::time_point readDeadline;
        std::size_t maxReadBytes = 0;
        std::chrono::milliseconds writeStall{60000};
        Clock::time_point answerDeadline = Clock::time_point::max();
        const std::atomic<bool>* stopping = nullptr;
    };

    // fd is non-blocking; `buffered` holds bytes already received from it.
    HttpStream(int fd, std::string buffered, const Limits& limits);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

    // The request passed its byte limit.
    bool overLimit() const { return overLimit_; }
    // A read or write failed: the connection cannot carry another request.
    bool failed() const { return failed_; }
    // A write gave up: the client did not take the answer in time, or is gone.
    bool writeFailed() const { return writeFailed_; }
    // Bytes received past what the request consumed (the start of the next request).
    std::string takeLeftover();

private:
    // Waits until the socket has `events`, at most `limit`; false on time-out or stop.
    bool waitFor(short events, Clock::time_point limit) const;
    bool stopping() const { return limits_.stopping && limits_.stopping->load(); }
    // How long a write may wait for the client: the stall allowed, within the answer's time.
    Clock::time_point writeLimit(std::chrono::milliseconds stall) const;

    int fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t readTotal_ = 0;
    Limits limits_;
    bool overLimit_ = false;
    bool failed_ = false;
    mutable bool writeFailed_ = false; // is_writable() may find it so
};

// Whether the client at the other end has hung up (closed or reset its connection).
bool PeerHungUp(int fd);

// A socket address as text (an IPv4 address in an IPv6 socket as plain IPv4) and its port.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port);
