#pragma once
// The connections of the HTTP server. One thread waits on every connection that is idle or
// still sending its request's head, and reads those heads itself, so a slow or idle client
// ties up no worker; a fixed number of workers take each complete head, read the body and
// answer through the request processor (the HTTP library). Past the connection cap a new
// client gets 503 at once; a request's head and body must arrive within their time limit;
// an idle connection is closed after a while.
#include <atomic>
#include <chrono>
#include <condition_variable>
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

class HttpConnections {
public:
    // Reads one request from the stream and answers it (httplib's process_request).
    using Processor =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;

    HttpConnections(const HttpLimits& limits, Processor processor);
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
    void readFrom(int fd);
    // Hands a connection whose request is in to the workers, or watches it again; one whose
    // client is gone before that is closed.
    void place(ConnectionPtr c, bool gone = false);
    void sweep();
    void closeConnection(ConnectionPtr c);
    void dispatch(ConnectionPtr c);
    void wake();
    void work();
    void serve(ConnectionPtr c);

    const HttpLimits limits_;
    Processor processor_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> open_{0};
    std::unordered_map<int, ConnectionPtr> waiting_; // owned by the waiting thread

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::deque<ConnectionPtr> jobs_;    // complete heads for the workers
    std::vector<ConnectionPtr> parked_; // served connections back from the workers
    std::vector<std::thread> workers_;
};
