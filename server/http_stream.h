#pragma once
// One request's view of its connection for the HTTP library, in memory: the request comes
// whole from the bytes the connections' thread has already received, and the answer is
// collected for that thread to send as the client takes it. So a worker never waits on a
// client, however slowly it sends or reads.
#include <httplib.h>

#include <string>
#include <string_view>

struct sockaddr_storage;

class HttpStream final : public httplib::Stream {
public:
    // `fd` only tells the client's address; `received` holds the request (and perhaps the
    // start of the next). `continueSent`: the client was already told "100 Continue".
    HttpStream(int fd, std::string received, bool continueSent = false);

    bool is_readable() const override;
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

    // The next `n` bytes of the request, taken as read (a body the handler reads itself); empty
    // when fewer were received. Valid while the stream lives.
    std::string_view take(std::size_t n);
    // What is written from now on is dropped: the request's answer goes another way.
    void discardWrites() { discarding_ = true; }
    // A read went past what was received: the connection cannot carry another request.
    bool failed() const { return failed_; }
    // The answer written so far.
    std::string takeOutput() { return std::move(output_); }
    // Bytes received past what the request consumed (the start of the next request).
    std::string takeLeftover();

private:
    int fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::string output_;
    bool continueSent_;
    bool discarding_ = false;
    bool failed_ = false;
};

// Whether the client at the other end has hung up (closed or reset its connection).
bool PeerHungUp(int fd);

// A socket address as text (an IPv4 address in an IPv6 socket as plain IPv4) and its port.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port);
