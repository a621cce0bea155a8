#pragma once
// One request's view of a client connection for the HTTP library: the bytes already read
// (the request's head, perhaps more) come first, then the socket. Reading stops at the
// request's deadline, past its byte limit, or when the server stops; writing gives up when
// the client takes nothing for too long.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

class HttpStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        Clock::time_point readDeadline;
        std::size_t maxReadBytes = 0;
        std::chrono::milliseconds writeStall{60000};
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
    // Bytes received past what the request consumed (the start of the next request).
    std::string takeLeftover();

private:
    // Waits until the socket has `events`, at most `limit`; false on time-out or stop.
    bool waitFor(short events, Clock::time_point limit) const;
    bool stopping() const { return limits_.stopping && limits_.stopping->load(); }

    int fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t readTotal_ = 0;
    Limits limits_;
    bool overLimit_ = false;
    bool failed_ = false;
};

// Whether the client at the other end has hung up (closed or reset its connection).
bool PeerHungUp(int fd);
