// The server's connections on their own, in this process, with a request processor that only
// says "ok": what one client address may hold, in connections and in workers.
#include "server/http_connections.h"

#include "tests/server/support/zzrawhttp.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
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

// The connections serving on a free loopback port from a thread of their own.
class Serving {
public:
    explicit Serving(const HttpLimits& limits) : connections_(limits, answerOk) {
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

bool answered(RawClient& c) {
    pollfd p{c.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

TEST(Connections, WorkersChargedToAnAddressAreTheirsUntilReleased) {
    HttpLimits limits;
    limits.workers = 4;
    limits.workersPerAddress = 2;
    Serving serving(limits);
    // Work going on for the address outside the workers, as much as it may have.
    serving.connections().chargeWorker("127.0.0.2");
    serving.connections().chargeWorker("127.0.0.2");
    auto charged = clientFrom(serving.port(), "127.0.0.2");
    ASSERT_TRUE(charged->send(kRequest));
    auto other = clientFrom(serving.port(), "127.0.0.3");
    ASSERT_TRUE(other->send(kRequest));
    EXPECT_EQ(AnswerStatus(other->readAnswer(60000)), 200);
    EXPECT_FALSE(answered(*charged)); // its request waits its turn
    serving.connections().releaseWorker("127.0.0.2");
    EXPECT_EQ(AnswerStatus(charged->readAnswer(60000)), 200);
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

} // namespace
