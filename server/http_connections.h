#pragma once
// The connections of the HTTP server. One thread waits on every connection that is idle or
// still sending its request's head, and reads those heads itself, so a slow or idle client
// ties up no worker; a fixed number of workers take each complete head, read the body and
// answer through the request processor (the HTTP library). What one client address may hold
// is bounded: its open connections (more get 503) and the workers serving it at once (its
// other requests wait their turn, holding none). Past the connection cap a new client takes
// the place of the oldest connection that has not yet shown a valid login, or gets 503; near
// the cap, new connections must send their head soon. A request's head and body must arrive
// within their time limit, its answer must be taken within the answer's; an idle connection
// is closed after a while. A head whose login the gate refuses is answered here, after the
// delay the gate asks for, with no worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/server_settings.h"

namespace httplib {
class Stream;
}
class HttpStream;

// What the head of a request received so far tells about its framing.
struct RequestFrame {
    std::size_t headBytes = 0;     // through the blank line; 0 while the head is incomplete
    std::size_t contentLength = 0; // when given exactly once as a number
    bool lengthGiven = false;
    bool lengthInvalid = false;   // a Content-Length that is not a plain number (e.g. -1)
    std::string authorization;    // the Authorization header's value, when given
    bool expectsContinue = false; // the client waits for "100 Continue" before its body
};
// Reads the framing from the bytes of a request (head, perhaps followed by more); the search
// for the blank line starts at `from`, for callers that look again as bytes come in.
RequestFrame ScanRequestHead(std::string_view bytes, std::size_t from = 0);

// The request a worker thread handles now.
struct ActiveRequest {
    int fd = -1;
    const HttpStream* stream = nullptr;
    bool closeAfter = false; // the connection ends after this answer
};

// Whether a request whose head is in may go on to a worker.
struct Admission {
    bool admitted = true;
    std::chrono::milliseconds delay{0}; // a refusal is answered after this
    std::string refusal;                // the whole HTTP answer of a refusal
};

// A ready-made HTTP answer that ends the connection: `{"error": text}` with the status, and
// more header lines (each ending in CR LF) when given.
std::string CannedAnswer(int status, const char* reason, const QString& error,
                         const std::string& headers = {});

class HttpConnections {
public:
    // Reads one request from the stream and answers it (httplib's process_request).
    using Processor =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;
    // Looks at a request's head (its Authorization value) and its client's address, on the
    // connections' own thread.
    using Gate =
        std::function<Admission(const std::string& authorization, const std::string& address)>;

    HttpConnections(const HttpLimits& limits, Processor processor, Gate gate = {});
    ~HttpConnections();
    HttpConnections(const HttpConnections&) = delete;
    HttpConnections& operator=(const HttpConnections&) = delete;

    // Binds and listens; port 0 picks a free one. Returns the port. Throws Exception with a
    // clear message when the address cannot be used (in use, not on this machine).
    int bind(const std::string& address, int port);
    // Serves until stop(); returns once every worker has finished.
    void run();
    // From any thread: stops accepting, closes idle connections, lets workers finish.
    void stop();

    // The request the calling worker thread handles, or nullptr.
    static ActiveRequest* current();

private:
    struct Connection;
    using ConnectionPtr = std::unique_ptr<Connection>;

    void acceptAll();
    // Whether a new client from this address may have a connection, making room when the
    // server is full; answers 503 and closes the socket when not.
    bool roomFor(int fd, const std::string& address);
    bool evictUnproven();
    void readFrom(int fd);
    void discardFrom(Connection& c);
    // Hands a connection whose request is in to the workers, or watches it again; one whose
    // client is gone before that is closed.
    void place(ConnectionPtr c, bool gone = false);
    bool admit(ConnectionPtr& c);
    void watch(ConnectionPtr c, bool readable);
    // Sends a refusal, then reads what the client still sends a moment before closing, so
    // that it gets the refusal rather than a reset.
    void refuse(ConnectionPtr c, const std::string& answer);
    void linger(ConnectionPtr c);
    void sweep();
    bool nearCap() const;
    // Closes at once; with `reset` what is still queued for the client is dropped.
    void closeConnection(ConnectionPtr c, bool reset = false);
    void dispatch(ConnectionPtr c);
    void wake();
    void work();
    std::deque<ConnectionPtr>::iterator nextJob();
    void serve(Connection& c);

    const HttpLimits limits_;
    Processor processor_;
    Gate gate_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> open_{0};
    std::unordered_map<int, ConnectionPtr> waiting_;  // owned by the waiting thread
    std::unordered_map<std::string, int> perAddress_; // open connections; the waiting thread's
    // Connections that have not shown a valid login, oldest first (socket, serial); entries
    // of connections since gone or proven are skipped when met.
    std::deque<std::pair<int, std::uint64_t>> unproven_;
    std::uint64_t serial_ = 0;

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::deque<ConnectionPtr> jobs_;            // complete heads for the workers
    std::vector<ConnectionPtr> parked_;         // served connections back from the workers
    std::unordered_map<std::string, int> busy_; // workers serving each address
    std::vector<std::thread> workers_;
};
