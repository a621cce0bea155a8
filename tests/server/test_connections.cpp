// The server's connections on their own, in this process, with a request processor that only
// says "ok": what one client address may hold, in connections and in workers.
#include "server/http_connections.h"

#include "tests/common/waituntil.h"
#include "tests/server/support/zzrawhttp.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QByteArray kRequest = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";

// Reads a request's head (these requests have no body) and answers "ok", keeping the connection.
bool answerOk(httplib::Stream& stream, bool, bool& closed) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && stream.read(&c, 1) == 1)
        head += c;
    const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    stream.write(answer, sizeof answer - 1);
    closed = false;
    return true;
}

// A handler stuck where nothing interrupts it (a statement the database does not let go) until
// the test lets all of them go; then it answers "ok".
class StuckHandlers {
public:
    bool process(httplib::Stream& stream, bool last, bool& closed) {
        {
            std::unique_lock lock(mutex_);
            ++entered_;
            released_.wait(lock, [&] { return free_; });
        }
        return answerOk(stream, last, closed);
    }
    void letGo() {
        std::lock_guard lock(mutex_);
        free_ = true;
        released_.notify_all();
    }
    int entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool free_ = false;
    int entered_ = 0;
};

const char kOverdue[] = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\noverdue";

// The connections serving on a free loopback port from a thread of their own.
class Serving {
public:
    explicit Serving(const HttpLimits& limits, HttpConnections::Processor processor = answerOk)
        : connections_(limits, std::move(processor), {}, kOverdue) {
        port_ = connections_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { connections_.run(); });
    }
    ~Serving() {
        connections_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    HttpConnections& connections() { return connections_; }

private:
    HttpConnections connections_;
    int port_ = 0;
    std::thread thread_;
};

std::unique_ptr<RawClient> clientFrom(int port, const char* address) {
    RawOrigin origin;
    origin.address = address;
    return std::make_unique<RawClient>(port, origin);
}

// Whether every thread of this process but the calling one sleeps.
bool othersAsleep() {
    const QString self = QString::number(::gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (tid == self || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ...": the state follows the name's closing parenthesis.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) != "S")
            return false;
    }
    return true;
}

bool answered(RawClient& c) {
    pollfd p{c.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// A request stuck past its time limit keeps its address's worker until the stuck call returns,
// however many stand in for it; the address's next request, which waited its turn, is served
// as soon as it returns, by a worker that slept meanwhile (the stuck thread ends, and no other
// request comes to wake one).
TEST(Connections, AStuckRequestHoldsItsAddressesWorkerUntilItEndsThenItsNextIsServed) {
    HttpLimits limits;
    limits.workers = 2;
    limits.workersPerAddress = 1;
    limits.answerSeconds = 1;
    StuckHandlers stuck;
    std::atomic<int> calls{0};
    Serving serving(limits, [&](httplib::Stream& stream, bool last, bool& closed) {
        return calls++ == 0 ? stuck.process(stream, last, closed) : answerOk(stream, last, closed);
    });
    auto first = clientFrom(serving.port(), "127.0.0.2");
    ASSERT_TRUE(first->send(kRequest));
    ASSERT_TRUE(first->readUntilClosed(60000).endsWith("overdue"));
    // Its worker has a stand-in, but the address's share is still held: its next request
    // waits, while a request of another address, sent after it, is served.
    auto next = clientFrom(serving.port(), "127.0.0.2");
    ASSERT_TRUE(next->send(kRequest));
    auto other = clientFrom(serving.port(), "127.0.0.3");
    ASSERT_TRUE(other->send(kRequest));
    EXPECT_EQ(AnswerStatus(other->readAnswer(60000)), 200);
    EXPECT_FALSE(answered(*next));
    // Every worker has gone to sleep (none is on its way to look at the queue again) before
    // the stuck call returns.
    ASSERT_TRUE(waitUntil(othersAsleep));
    stuck.letGo();
    EXPECT_EQ(AnswerStatus(next->readAnswer(60000)), 200);
}

TEST(Connections, ANewcomerPastItsAddressesCountWaitsForOneOfThemToClose) {
    HttpLimits limits;
    limits.connectionsPerAddress = 2;
    Serving serving(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(clientFrom(serving.port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->send(kRequest));
        ASSERT_EQ(AnswerStatus(held.back()->readAnswer(60000)), 200);
    }
    auto newcomer = clientFrom(serving.port(), "127.0.0.2");
    ASSERT_TRUE(newcomer->send(kRequest));
    auto other = clientFrom(serving.port(), "127.0.0.3");
    ASSERT_TRUE(other->send(kRequest));
    EXPECT_EQ(AnswerStatus(other->readAnswer(60000)), 200);
    EXPECT_FALSE(answered(*newcomer)); // neither served nor refused yet
    // One of its address's connections closes: the newcomer takes its place.
    held.front().reset();
    EXPECT_EQ(AnswerStatus(newcomer->readAnswer(60000)), 200);
    // None closes for the next one: it is refused in the end.
    auto late = clientFrom(serving.port(), "127.0.0.2");
    ASSERT_TRUE(late->send(kRequest));
    const QByteArray answer = late->readAnswer(60000);
    EXPECT_EQ(AnswerStatus(answer), 503);
    EXPECT_TRUE(answer.contains("deste endere")) << answer.toStdString();
}

// Threads of this process.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

TEST(Connections, WorkersStuckPastTheTimeLimitAreAnsweredAndStoodInForUpToTheWorkerCount) {
    HttpLimits limits;
    limits.workers = 2;
    limits.answerSeconds = 1;
    StuckHandlers stuck;
    const int before = threadCount();
    std::vector<std::unique_ptr<RawClient>> clients;
    {
        Serving serving(limits, [&](httplib::Stream& stream, bool last, bool& closed) {
            return stuck.process(stream, last, closed);
        });
        ASSERT_TRUE(waitUntil([&] { return threadCount() == before + 1 + limits.workers; }));
        // One request from each of six addresses: none is held back by its address's share.
        for (const char* address :
             {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}) {
            clients.push_back(clientFrom(serving.port(), address));
            ASSERT_TRUE(clients.back()->send(kRequest));
        }
        // The two workers, then their two stand-ins, are given up and their clients answered
        // (each stand-in starts before its client is told); none stands in for the stand-ins.
        ASSERT_TRUE(waitUntil([&] {
            int overdue = 0;
            for (auto& c : clients)
                overdue += answered(*c);
            return overdue >= 4;
        }));
        EXPECT_EQ(threadCount(), before + 1 + 2 * limits.workers);
        EXPECT_EQ(stuck.entered(), 4);
        std::vector<RawClient*> waiting;
        for (auto& c : clients) {
            if (!answered(*c))
                waiting.push_back(c.get());
            else
                EXPECT_TRUE(c->readUntilClosed(60000).endsWith("overdue"));
        }
        ASSERT_EQ(waiting.size(), 2u);
        // The stuck calls return: what they made is dropped, the given-up workers that have a
        // stand-in end, and the others serve the requests that waited.
        stuck.letGo();
        for (RawClient* c : waiting)
            EXPECT_EQ(AnswerStatus(c->readAnswer(60000)), 200);
        EXPECT_TRUE(waitUntil([&] { return threadCount() == before + 1 + limits.workers; }));
    }
}

} // namespace
