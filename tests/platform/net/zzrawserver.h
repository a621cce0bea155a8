#pragma once
// A loopback server that answers each connection with a script of the test's own: raw answer
// bytes, pauses, a close or a reset. It reads the request first (head and Content-Length
// body) and keeps it for the test to look at.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RawServer {
public:
    // Runs on the server's thread for each connection, with the request read.
    using Script = std::function<void(int fd, const QByteArray& request)>;

    // `readRequest` false: the script starts as soon as the connection is accepted.
    explicit RawServer(Script script, bool readRequest = true, const char* address = "127.0.0.1");
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    int port() const { return port_; }
    QString url(const char* path) const;
    int connections() const { return connections_.load(); }
    QByteArray lastRequest() const;

private:
    void serve();
    QByteArray readRequest(int fd) const;

    Script script_;
    bool readRequest_;
    int listener_ = -1;
    int port_ = 0;
    bool ipv6_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<int> connections_ = 0;
    mutable std::mutex mutex_;
    QByteArray lastRequest_;
    std::thread thread_;
};

// A loopback listener that never accepts, its queue full: a new connection gets no answer at
// all, as from a machine that is off.
class Blackhole {
public:
    Blackhole();
    ~Blackhole();
    Blackhole(const Blackhole&) = delete;
    Blackhole& operator=(const Blackhole&) = delete;
    QString url() const;

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// Writes all of `bytes` to the connection (false when it is gone).
bool SendRaw(int fd, const QByteArray& bytes);
// Waits up to `ms` for the peer to close the connection; true when it did.
bool WaitForPeerClose(int fd, int ms);
// Closes with a reset instead of an orderly end.
void ResetConnection(int fd);
// A loopback port on which nothing listens.
int ClosedPort();
