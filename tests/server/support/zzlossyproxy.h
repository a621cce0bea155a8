#pragma once
// A loopback proxy in front of a server that passes each request on and loses its answer:
// once the server starts answering, the proxy closes the client's connection. The request was
// carried out; only its answer did not come back, as when a connection drops at that moment.
// Given a number of bytes, it passes that much of the answer first: an answer cut short.
#include "tests/common/loopback.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

class AnswerLosingProxy {
public:
    explicit AnswerLosingProxy(int serverPort, std::size_t answerBytesPassed = 0)
        : serverPort_(serverPort), passed_(answerBytesPassed) {
        listenFd_ = BindLoopback(port_);
        ::listen(listenFd_, 16);
        thread_ = std::thread([this] { run(); });
    }
    ~AnswerLosingProxy() {
        quit_ = true;
        thread_.join();
        ::close(listenFd_);
    }
    int port() const { return port_; }
    // Answers lost so far.
    int lost() const { return lost_; }

private:
    void run() {
        while (!quit_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (ConnectLoopback(server, serverPort_))
                relay(client, server);
            ::close(server);
            ::close(client);
        }
    }
    // Client to server until the server answers; the answer goes nowhere past its first bytes.
    void relay(int client, int server) {
        char buf[65536];
        std::size_t toPass = passed_;
        while (!quit_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0)
                continue;
            if (p[1].revents) {
                const ssize_t n = ::recv(server, buf, std::min(sizeof buf, toPass + 1), 0);
                if (n <= 0)
                    return;
                if (std::size_t(n) <= toPass) {
                    ::send(client, buf, size_t(n), MSG_NOSIGNAL);
                    toPass -= std::size_t(n);
                    continue;
                }
                ::send(client, buf, toPass, MSG_NOSIGNAL);
                ++lost_;
                return;
            }
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0 || ::send(server, buf, size_t(n), MSG_NOSIGNAL) != n)
                return;
        }
    }

    int serverPort_;
    std::size_t passed_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> quit_{false};
    std::atomic<int> lost_{0};
    std::thread thread_;
};
