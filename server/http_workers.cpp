// The workers: each takes a whole request (or a long answer to go on with) whose address has a
// worker to spare, makes its answer, and sends what the client takes at once.
#include "server/http_connection.h"
#include "server/http_stream.h"

#include <QDateTime>
#include <QStringList>

#include <cstdio>

using namespace http_connection;

namespace {

thread_local ActiveRequest* tActive = nullptr;
// A worker goes on making a long answer while less than this waits to go out.
constexpr std::size_t kAnswerAhead = 128 * 1024;

} // namespace

// The worker the calling thread is.
HttpConnections::Worker*& HttpConnections::thisWorker() {
    thread_local Worker* worker = nullptr;
    return worker;
}

ActiveRequest* HttpConnections::current() {
    return tActive;
}

void HttpConnections::sendLater(std::unique_ptr<AnswerSource> answer) {
    tActive->answer = std::move(answer);
    tActive->stream->discardWrites();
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

void HttpConnections::startWorker() {
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([this, &w] { work(w); });
}

void HttpConnections::work(Worker& self) {
    thisWorker() = &self;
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
            if (!c->answer)
                c->answerDeadline = Clock::now() + std::chrono::seconds(limits_.answerSeconds);
            self.fd = c->fd;
            self.address = c->address;
            self.deadline = c->answerDeadline;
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
        // looks again before it sleeps. A worker given up and replaced meanwhile ends here
        // instead, so it wakes one that sleeps to take that request in its place.
        const bool givenUp = self.state.load() == Worker::GivenUp;
        bool ends = false;
        {
            std::lock_guard lock(mutex_);
            const auto busy = busy_.find(c->address);
            if (busy != busy_.end() && --busy->second <= 0)
                busy_.erase(busy);
            parked_.push_back(std::move(c));
            self.deadline = Clock::time_point::max();
            self.state.store(Worker::Idle);
            ends = self.replaced;
            self.ended = ends;
        }
        if (ends)
            jobReady_.notify_one();
        wake();
        if (givenUp)
            std::fprintf(stderr,
                         "%s requisição de %s que passou do tempo limite terminou no banco\n",
                         qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                         self.address.c_str());
        if (ends)
            return;
    }
}

// Past its time limit and grace, a worker still making an answer is stuck where nothing
// interrupts it (a statement the database does not let go): its client is answered now (or,
// with part of its answer gone out, its connection ends), and a new thread takes its place, so
// the other addresses keep their workers. Its request counts against its address until the
// stuck call returns. Stand-ins are bounded: past as many as there are workers, the pool
// shrinks until they return.
void HttpConnections::giveUpOverdue() {
    const auto due = Clock::now() - kOverdueGrace;
    QStringList told; // written once the workers are free to go on
    std::unique_lock lock(mutex_);
    for (Worker& w : workers_) {
        if (w.ended || w.deadline > due)
            continue;
        int making = w.state.load();
        if ((making != Worker::Answering && making != Worker::Streaming) ||
            !w.state.compare_exchange_strong(making, Worker::GivenUp))
            continue;
        // The stand-in is ready before the client is told.
        const bool replaced = standIns_ < limits_.workers;
        if (replaced) {
            ++standIns_;
            w.replaced = true;
            startWorker();
        }
        // The socket stays open (its number is not reused) until the worker hands the
        // connection back and it is closed as usual.
        if (making == Worker::Answering && !overdueAnswer_.empty())
            sendNow(w.fd, overdueAnswer_);
        ::shutdown(w.fd, SHUT_RDWR);
        told << QStringLiteral("%1 requisição de %2 passou do tempo limite (TEMPO_INSTRUCAO) e o "
                               "banco não a interrompeu: respondida, %3")
                    .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                         QString::fromStdString(w.address),
                         replaced ? QStringLiteral("outro trabalhador serve no lugar do seu")
                                  : QStringLiteral("sem trabalhador no lugar do seu "
                                                   "(substitutos demais)"));
    }
    lock.unlock();
    for (const QString& line : told)
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void HttpConnections::joinEnded() {
    std::list<Worker> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            const auto here = it++;
            if (here->ended) {
                ended.splice(ended.end(), workers_, here);
                --standIns_;
            }
        }
    }
    for (Worker& w : ended)
        w.thread.join();
}

void HttpConnections::serve(Connection& c) {
    const bool last = c.served + 1 >= limits_.requestsPerConnection || stopping_;
    HttpStream stream(c.fd, std::move(c.buffer), c.continueSent);
    ActiveRequest active;
    active.fd = c.fd;
    active.address = c.address;
    active.stream = &stream;
    tActive = &active;
    bool closed = false;
    bool answered = false;
    {
        const MemoryShare::Scope scope(&c.memory);
        thisWorker()->startMaking(Worker::Answering);
        try {
            answered = processor_(stream, last, closed);
        } catch (...) {
            answered = false;
        }
    }
    tActive = nullptr;
    if (!thisWorker()->stopMaking(Worker::Answering)) {
        // Given up: the client had its answer, what was made here is dropped.
        abandon(c);
        return;
    }
    c.buffer = stream.takeLeftover();
    c.received.setAllocated(c.buffer.capacity());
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
    c.sending.setAllocated(c.outgoing.capacity());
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
        bool failed = false;
        thisWorker()->startMaking(Worker::Streaming);
        try {
            while (c.outgoing.size() < kAnswerAhead && !c.answer->finished())
                c.answer->produce(c.outgoing);
        } catch (...) {
            failed = true;
        }
        if (!thisWorker()->stopMaking(Worker::Streaming)) {
            abandon(c);
            return;
        }
        if (failed) {
            c.answer.reset();
            c.outgoing.clear();
            c.after = Connection::After::Reset;
            return;
        }
        c.sending.setAllocated(c.outgoing.capacity());
    }
}

// Drops what a given-up worker made; the connection, already shut down, is closed once back.
void HttpConnections::abandon(Connection& c) {
    c.answer.reset();
    c.outgoing.clear();
    c.buffer.clear();
    c.after = Connection::After::Close;
}
