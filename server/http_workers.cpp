// The workers: each takes a whole request (or a long answer to go on with) whose address has a
// worker to spare, makes its answer, and sends what the client takes at once.
#include "server/http_connection.h"
#include "server/http_stream.h"

using namespace http_connection;

namespace {

thread_local ActiveRequest* tActive = nullptr;
// A worker goes on making a long answer while less than this waits to go out.
constexpr std::size_t kAnswerAhead = 128 * 1024;

} // namespace

ActiveRequest* HttpConnections::current() {
    return tActive;
}

void HttpConnections::sendLater(std::unique_ptr<AnswerSource> answer) {
    tActive->answer = std::move(answer);
    tActive->stream->discardWrites();
}

void HttpConnections::chargeWorker(const std::string& address) {
    std::lock_guard lock(mutex_);
    ++busy_[address];
}

void HttpConnections::releaseWorker(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        const auto busy = busy_.find(address);
        if (busy != busy_.end() && --busy->second <= 0)
            busy_.erase(busy);
    }
    jobReady_.notify_all();
}

void HttpConnections::dispatch(ConnectionPtr c) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(c));
    }
    jobReady_.notify_one();
}

// The job of the address that holds the fewest workers (its oldest), among those with a worker
// to spare: a station whose address holds none goes before the queue of a busy one. Called
// with the mutex held.
std::deque<HttpConnections::ConnectionPtr>::iterator HttpConnections::nextJob() {
    auto next = jobs_.end();
    int fewest = limits_.workersPerAddress;
    for (auto it = jobs_.begin(); it != jobs_.end() && fewest > 0; ++it) {
        const auto busy = busy_.find((*it)->address);
        const int held = busy == busy_.end() ? 0 : busy->second;
        if (held < fewest) {
            next = it;
            fewest = held;
        }
    }
    return next;
}

void HttpConnections::work() {
    for (;;) {
        ConnectionPtr c;
        {
            std::unique_lock lock(mutex_);
            auto next = jobs_.end();
            jobReady_.wait(lock, [&] {
                next = nextJob();
                return stopping_ || next != jobs_.end();
            });
            if (next == jobs_.end())
                return;
            c = std::move(*next);
            jobs_.erase(next);
            ++busy_[c->address];
        }
        if (stopping_) {
            c->answer.reset();
            c->after = Connection::After::Close;
        } else if (c->answer) {
            deliver(*c);
        } else {
            serve(*c);
        }
        // A request of this address that waited for its turn is this worker's next: it
        // looks again before it sleeps, so no other needs waking.
        {
            std::lock_guard lock(mutex_);
            const auto busy = busy_.find(c->address);
            if (busy != busy_.end() && --busy->second <= 0)
                busy_.erase(busy);
            parked_.push_back(std::move(c));
        }
        wake();
    }
}

void HttpConnections::serve(Connection& c) {
    const bool last = c.served + 1 >= limits_.requestsPerConnection || stopping_;
    c.answerDeadline = Clock::now() + std::chrono::seconds(limits_.answerSeconds);
    HttpStream stream(c.fd, std::move(c.buffer), c.continueSent);
    ActiveRequest active;
    active.connections = this;
    active.fd = c.fd;
    active.address = c.address;
    active.stream = &stream;
    tActive = &active;
    bool closed = false;
    bool answered = false;
    {
        const MemoryShare::Scope scope(&c.memory);
        try {
            answered = processor_(stream, last, closed);
        } catch (...) {
            answered = false;
        }
    }
    tActive = nullptr;
    c.buffer = stream.takeLeftover();
    c.received.set(c.buffer.capacity());
    c.outgoing = stream.takeOutput();
    c.lastProgress = Clock::now();
    if (!answered || stopping_) {
        c.after = Connection::After::Close;
    } else if (closed && !last && !active.closeAfter && !stream.failed() && c.buffer.empty()) {
        // The client asked to end the connection and sent nothing more: it ends at once, and
        // stops counting against its address.
        c.after = Connection::After::Close;
    } else if (closed || last || active.closeAfter || stream.failed()) {
        // The client may still be sending what the answer refused.
        c.after = Connection::After::Linger;
    } else {
        c.after = Connection::After::Keep;
    }
    if (answered && active.answer) {
        c.answer = std::move(active.answer);
        c.outgoing = c.answer->head(c.after == Connection::After::Keep);
    }
    c.sending.set(c.outgoing.capacity());
    c.nextRequest();
    ++c.served;
    deliver(c);
}

// Sends the answer as far as the client takes it at once, making more of a long answer while
// it does; what is left goes out from the connections' thread.
void HttpConnections::deliver(Connection& c) {
    for (;;) {
        if (!c.flush()) {
            c.answer.reset();
            c.outgoing.clear();
            c.after = Connection::After::Close;
            return;
        }
        if (!c.outgoing.empty() || !c.answer || c.answer->finished())
            return;
        if (stopping_ || Clock::now() >= c.answerDeadline) {
            // Cut short: the client must not take it for a whole answer.
            c.answer.reset();
            c.after = Connection::After::Reset;
            return;
        }
        try {
            while (c.outgoing.size() < kAnswerAhead && !c.answer->finished())
                c.answer->produce(c.outgoing);
        } catch (...) {
            c.answer.reset();
            c.outgoing.clear();
            c.after = Connection::After::Reset;
            return;
        }
        c.sending.set(c.outgoing.capacity());
    }
}
