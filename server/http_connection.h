#pragma once
// One client connection of HttpConnections, and what the files that handle connections share:
// http_connections.cpp (the connections' thread), http_room.cpp (newcomers and the room they
// get) and http_workers.cpp (the workers). Not for use beyond them.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>

#include "server/http_connections.h"

namespace http_connection {

using Clock = std::chrono::steady_clock;

// A client that takes nothing of its answer for this long is dropped.
constexpr auto kWriteStall = std::chrono::seconds(60);

// A worker still making an answer this long after its request's time limit is given up: the
// statement watch has cancelled the work meanwhile, again and again, and the database did not let
// go.
constexpr auto kOverdueGrace = std::chrono::seconds(2);

// Best effort: the client may already be gone.
void sendNow(int fd, const std::string& answer);
// Drops the connection with a reset: what the kernel still holds for the client is not sent.
void resetAndClose(int fd);
// The 503s: the server full, the client's address holding all it may, the memory budget spent.
const std::string& busyAnswer();
const std::string& tooManyAnswer();
const std::string& memoryAnswer();

} // namespace http_connection

struct HttpConnections::Connection {
    using Clock = http_connection::Clock;

    // What the connections' thread does with a connection it holds.
    enum class Phase {
        Reading,      // idle, or receiving a request
        AwaitingRoom, // a newcomer whose address holds all it may, waiting for one to close
        Refusing,     // a refused login, answered at the deadline
        Sending,      // the client has yet to take the rest of its answer
        Lingering     // refused: what the client still sends is dropped until it closes
    };
    // What becomes of the connection once its answer has gone out.
    enum class After { Keep, Linger, Close, Reset };

    explicit Connection(MemoryBudget* budget) : memory(budget) {}

    // Declared first: what holds memory of it goes before it.
    MemoryShare memory;
    MemoryHold received{&memory};
    MemoryHold sending{&memory};

    int fd = -1;
    std::string address;      // the client's, as text
    std::uint64_t serial = 0; // tells a socket number's connections apart over time
    bool registered = false;  // its events are watched
    bool counted = false;     // among its address's open connections
    bool awaiting = false;    // in its address's list of newcomers waiting for room
    Clock::time_point opened; // accepted then
    Clock::time_point idleSince;
    bool proven = false;   // showed a valid login (or none is asked)
    bool admitted = false; // this request's head passed the gate
    Phase phase = Phase::Reading;
    After after = After::Keep;
    std::string refusal;        // the answer of a refused login
    std::string buffer;         // received, not yet consumed
    bool inRequest = false;     // a request's first byte has come
    Clock::time_point started;  // when it came
    Clock::time_point deadline; // what the phase waits for is due then
    int served = 0;
    std::size_t searched = 0; // the head's end was looked for up to here
    RequestFrame frame;       // once the head is complete
    ChunkedBody chunks;
    bool chunksWhole = false;
    bool continueSent = false; // "100 Continue" went out for this request

    // The answer.
    std::string outgoing; // made, not yet taken by the client from outgoing[sentFrom]
    std::size_t sentFrom = 0;
    std::unique_ptr<AnswerSource> answer; // the rest of a long answer, still to be made
    Clock::time_point answerDeadline;
    Clock::time_point lastProgress; // the client last took some of its answer

    void scanHead() {
        if (frame.headBytes == 0) {
            frame = ScanRequestHead(buffer, searched);
            searched = buffer.size();
        }
    }
    // The next request starts with what is left in the buffer.
    void nextRequest() {
        inRequest = false;
        admitted = false;
        searched = 0;
        frame = RequestFrame();
        chunks = ChunkedBody();
        chunksWhole = false;
        continueSent = false;
    }
    // Sends what it can of the answer without waiting; false when the client is gone.
    bool flush() {
        while (sentFrom < outgoing.size()) {
            const ssize_t n = ::send(fd, outgoing.data() + sentFrom, outgoing.size() - sentFrom,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sentFrom += std::size_t(n);
                lastProgress = Clock::now();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            } else if (n >= 0 || errno != EINTR) {
                return false;
            }
        }
        outgoing.clear();
        sentFrom = 0;
        return true;
    }
    // Makes room in the buffer for `needed` bytes in all, from the memory budget without
    // waiting; false when the budget cannot give it.
    bool fitBuffer(std::size_t needed) {
        // Once the length of the request is known, no more than it.
        const std::size_t whole =
            frame.headBytes > 0 && frame.lengthGiven ? frame.headBytes + frame.contentLength : 0;
        return ReserveHeld(buffer, received, needed, whole);
    }
    Clock::time_point sendingDeadline() const {
        return std::min(answerDeadline, lastProgress + http_connection::kWriteStall);
    }
};

// One worker thread. What it does with its request is told by `state`; the request's socket,
// address and time limit are kept under the connections' mutex while it holds one.
struct HttpConnections::Worker {
    using Clock = http_connection::Clock;
    enum State {
        Idle,      // holds no request, or sends what was made (touches the socket)
        Answering, // in the request's handler: nothing of the answer has gone out
        Streaming, // making more of a long answer, part of which has gone out
        GivenUp    // was making one past the time limit: the connections' thread answered
    };

    // Marks the start of making an answer: the connections' thread may give it up from now on.
    void startMaking(State making) { state.store(making); }
    // Marks its end; false when the worker was given up meanwhile (its result is to be dropped,
    // and the socket is no longer its to touch).
    bool stopMaking(State making) {
        int expected = making;
        return state.compare_exchange_strong(expected, Idle);
    }

    std::atomic<int> state{Idle};
    // Under the connections' mutex.
    int fd = -1;
    std::string address;
    Clock::time_point deadline = Clock::time_point::max();
    bool replaced = false; // given up, with another thread in its place: it ends once back
    bool ended = false;    // its thread has returned, or is about to
    // The connections' thread's own.
    std::thread thread;
};