#pragma once
// The connections of the HTTP server. One thread (the connections' thread) accepts clients,
// receives each request whole, head and body, and sends each answer as fast as its client takes
// it; a fixed number of workers take each whole request and make its answer through the
// request processor (the HTTP library). So a client that sends or reads slowly, or not at all,
// holds no worker: a long answer (AnswerSource) is made a part at a time, and when its client
// falls behind the worker goes on to other requests until the client has taken what was made.
//
// What one client address may hold is bounded: its open connections and the workers serving it
// at once (its other requests wait their turn, holding none). A connection counts until its
// socket is closed; a newcomer past its address's count waits a moment for one of them to
// close (a station that reconnects for each request is never refused for its own closing
// connections), then gets 503. Past the connection cap a newcomer takes the place of a
// connection of the address holding the most: one that has not yet shown a valid login, or else
// the longest idle; when its own address holds as many, it gets 503. Near the cap, new
// connections must send their head soon. What a connection holds in memory beyond a small
// allowance (its request's body, its answer waiting to go out) is taken from the server's memory
// budget. A request's head and body must arrive within their time limit, its answer must be
// taken within the answer's; an idle connection is closed after a while. A head whose login the
// gate refuses is answered here, after the delay the gate asks for, with no worker.
//
// A worker still making an answer a moment past the request's time limit (the database does not
// let go of a statement) is given up: its client gets the overdue answer at once, and another
// thread takes the worker's place (a bounded number of them), while the request goes on counting
// against its address until the stuck call returns; its result is then dropped.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/memory_budget.h"
#include "server/request_frame.h"
#include "server/server_settings.h"

namespace httplib {
class Stream;
}
class HttpStream;

// An answer made a part at a time after its request's handler has returned (a long open).
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The answer's head, ending the connection after the answer unless `keepAlive`.
    virtual std::string head(bool keepAlive) const = 0;
    // Appends the next part of the answer (some tens of KB); the last part ends it.
    virtual void produce(std::string& out) = 0;
    virtual bool finished() const = 0;
};

class HttpConnections;

// The request a worker thread handles now.
struct ActiveRequest {
    int fd = -1;
    std::string address; // the client's
    HttpStream* stream = nullptr;
    bool closeAfter = false;              // the connection ends after this answer
    std::unique_ptr<AnswerSource> answer; // set by sendLater()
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
// The text of a 413: a body past MAX_REQUISICAO_MB.
QString RequestTooLargeText(std::size_t maxRequestBytes);

class HttpConnections {
public:
    // Reads one request from the stream and answers it (httplib's process_request).
    using Processor =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;
    // Looks at a request's head (its Authorization value) and its client's address, on the
    // connections' own thread.
    using Gate =
        std::function<Admission(const std::string& authorization, const std::string& address)>;

    // `overdueAnswer`: the whole HTTP answer a client gets when its request's worker is given
    // up (nothing: its connection just ends).
    HttpConnections(const HttpLimits& limits, Processor processor, Gate gate = {},
                    std::string overdueAnswer = {});
    ~HttpConnections();
    HttpConnections(const HttpConnections&) = delete;
    HttpConnections& operator=(const HttpConnections&) = delete;

    // Binds and listens; port 0 picks a free one. Returns the port. Throws Exception with a
    // clear message when the address cannot be used (in use, not on this machine).
    int bind(const std::string& address, int port);
    // Serves until stop(); returns once every worker has finished and the answers already
    // made have gone out (for a moment at most).
    void run();
    // From any thread: stops accepting, closes idle connections, lets workers finish (within
    // the connections' thread's next turn, a tenth of a second at most).
    void stop();

    // The request the calling worker thread handles, or nullptr.
    static ActiveRequest* current();
    // From a request's handler: the request is answered by `answer` once the handler has
    // returned; what the HTTP library writes for it is dropped.
    static void sendLater(std::unique_ptr<AnswerSource> answer);

private:
    struct Connection;
    using ConnectionPtr = std::unique_ptr<Connection>;
    struct Worker;
    // Per client address: its open connections, and newcomers waiting for one to close.
    struct Address {
        int open = 0;
        std::deque<std::pair<int, std::uint64_t>> awaiting; // (socket, serial), oldest first
    };

    // The connections' thread.
    void acceptSome();
    void admitNewcomer(ConnectionPtr c);
    void count(Connection& c);
    void promoteAwaiting(const std::string& address);
    bool makeRoom(const std::string& newcomerAddress);
    bool evictable(const Connection& c) const;
    int openFrom(const std::string& address) const;
    void forgetIfEmpty(const std::string& address);
    void takeParked();
    void onEvent(std::uint64_t key);
    void readFrom(ConnectionPtr c);
    std::size_t wanted(const Connection& c) const;
    bool discardFrom(Connection& c);
    void onWritable(ConnectionPtr c);
    // What to do with a connection now: send what is left of its answer, have a worker make
    // more of it, end it as its answer asked, or go on with its next request.
    void place(ConnectionPtr c, bool gone = false);
    bool endAnswer(ConnectionPtr& c);
    void goOnReading(ConnectionPtr c, bool gone);
    bool checkHead(ConnectionPtr& c);
    bool admit(ConnectionPtr& c);
    bool bodyDone(ConnectionPtr& c);
    void watch(ConnectionPtr c, std::uint32_t events);
    // Sends a refusal, then reads what the client still sends a moment before closing, so
    // that it gets the refusal rather than a reset.
    void refuse(ConnectionPtr c, const std::string& answer);
    void linger(ConnectionPtr c);
    void sweep();
    void expire(ConnectionPtr c);
    bool nearCap() const;
    // Closes at once; with `reset` what is still queued for the client is dropped.
    void closeConnection(ConnectionPtr c, bool reset = false);
    void stopAwaiting(Connection& c);
    void drainAtStop();

    // The workers.
    void dispatch(ConnectionPtr c);
    void wake();
    void startWorker();
    static Worker*& thisWorker();
    void work(Worker& self);
    // On the connections' thread: gives up the workers that are past their request's time
    // limit and grace, and joins the threads that took their place and have ended.
    void giveUpOverdue();
    void joinEnded();
    std::deque<ConnectionPtr>::iterator nextJob();
    void serve(Connection& c);
    void deliver(Connection& c);
    void abandon(Connection& c);

    const HttpLimits limits_;
    Processor processor_;
    Gate gate_;
    MemoryBudget memory_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    // The connections' thread's own.
    int open_ = 0;
    int awaitingTotal_ = 0;
    std::unordered_map<int, ConnectionPtr> waiting_;
    std::unordered_map<std::string, Address> addresses_;
    std::uint64_t serial_ = 0;

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::deque<ConnectionPtr> jobs_;            // whole requests, or answers to go on with
    std::vector<ConnectionPtr> parked_;         // back from the workers
    std::unordered_map<std::string, int> busy_; // workers serving each address
    // Every worker thread (the list itself is the connections' thread's own), and how many of
    // them stand in for workers that were given up.
    std::list<Worker> workers_;
    int standIns_ = 0;
    const std::string overdueAnswer_;
};
