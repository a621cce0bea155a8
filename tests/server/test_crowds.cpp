// A busy shop and an attacker on its network: peers that send or read slowly, floods of
// connections that never say anything, and login guessing. Stations of other addresses (any
// of 127/8 stands for one) keep being served, and guessing is seen and slowed.
#include "tests/common/waituntil.h"
#include "tests/server/support/zzprotocolclient.h"
#include "tests/server/support/zzrawhttp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString kOpen = QStringLiteral("OpenDatasets");
// Tens of megabytes of rows (every three orders of a store): far more than the sockets between
// server and client hold.
const QString kLargeAnswer =
    QStringLiteral("select rpad('x', 3000, 'x') from cadorc a join cadorc b on b.loja = a.loja "
                   "join cadorc c on c.loja = a.loja");
constexpr char kAttacker[] = "127.0.0.2";

QByteArray openBody(const TestServer& server, const QString& sql) {
    return QJsonDocument(QJsonObject{{"welcome", server.welcome()},
                                     {"datasets", QJsonArray{QJsonObject{{"sql", sql}}}}})
        .toJson(QJsonDocument::Compact);
}

// An ordinary station's open from 127.0.0.1 (60 s time-out): true when it got its rows.
bool stationOpens(const TestServer& server) {
    try {
        return ScalarRaw(server, "select count(*) from kv_usuarios").toInt() == 5;
    } catch (const Exception& e) {
        ADD_FAILURE() << e.message().toStdString();
        return false;
    }
}

// Runs `step` on another thread every 100 ms until the object goes.
class Repeating {
public:
    explicit Repeating(std::function<void()> step)
        : thread_([this, step = std::move(step)] {
              while (!stop_) {
                  step();
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }) {}
    ~Repeating() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// ---- the answer's time limit ----

TEST(Crowds, AReaderTooSlowForTheStatementLimitIsCutOffAndFreesItsWorker) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TEMPO_INSTRUCAO=2\nTRABALHADORES=1");
    TestServer server(options);
    RawOrigin origin;
    origin.address = kAttacker;
    origin.receiveBuffer = 4096;
    RawClient reader(server.port(), origin);
    ASSERT_TRUE(reader.send(RawRequest(kOpen, openBody(server, kLargeAnswer))));
    // Half a kilobyte every tenth of a second: hours for the whole answer.
    std::atomic<bool> ended{false};
    Repeating trickle([&] {
        char buf[512];
        if (!ended && ::recv(reader.fd(), buf, sizeof buf, MSG_DONTWAIT) == 0)
            ended = true;
        else if (errno == ECONNRESET)
            ended = true;
    });
    // The only worker must come free for another station.
    EXPECT_TRUE(stationOpens(server));
    QElapsedTimer waited;
    waited.start();
    while (!ended && waited.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended) << "the slow reader's connection was still served after 60 s";
}

// ---- stations that hold workers ----

// Connections from the attacker's address that each keep a worker busy in their own way.
struct Holder {
    const char* name;
    std::function<QByteArray(const TestServer&)> request; // what each sends, then nothing
    int receiveBuffer = 0;
};

// A peer of `address` sends the holder's request and holds its connection (kept in `held`).
bool sendAndHold(const TestServer& server, const Holder& h, const char* address,
                 std::vector<std::unique_ptr<RawClient>>& held) {
    RawOrigin origin;
    origin.address = address;
    origin.receiveBuffer = h.receiveBuffer;
    held.push_back(std::make_unique<RawClient>(server.port(), origin));
    return held.back()->send(h.request(server));
}

// Peers too slow to hold a worker by themselves: a body sent slowly, whole or in chunks, and a
// large answer not read.
std::vector<Holder> slowPeers() {
    return {
        {"large_body_sent_slowly",
         [](const TestServer&) {
             return RawRequest(kOpen, QByteArray(300 * 1024, ' '), "Content-Length: 1000000\r\n");
         }},
        {"chunked_body_sent_slowly",
         [](const TestServer&) {
             return RawRequest(kOpen, "10\r\n{\"welcome\":\"\",  \r\n",
                               "Transfer-Encoding: chunked\r\n");
         }},
        {"large_answer_not_read",
         [](const TestServer& server) { return RawRequest(kOpen, openBody(server, kLargeAnswer)); },
         4096},
    };
}

TEST(Crowds, PeersThatHoldWorkersLeaveTheOtherStationsServed) {
    std::vector<Holder> holders = slowPeers();
    holders.push_back({"negative_length", [](const TestServer&) {
                           return RawRequest(kOpen, "{}", "Content-Length: -1\r\n");
                       }});
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        ServerOptions options;
        // Time limits far past the test's bound, so only the server's sharing can help.
        options.serverSettings = QStringLiteral("TRABALHADORES=2\nTRABALHADORES_POR_ENDERECO=1\n"
                                                "TEMPO_LEITURA=600\nTEMPO_INSTRUCAO=600");
        TestServer server(options);
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(sendAndHold(server, h, kAttacker, held));
        EXPECT_TRUE(stationOpens(server));
    }
}

TEST(Crowds, ANegativeLengthIsRefusedAtOnce) {
    TestServer server;
    RawClient c(server.port());
    ASSERT_TRUE(c.send(RawRequest(kOpen, "{}", "Content-Length: -1\r\n")));
    bool closed = false;
    const QByteArray answer = c.readUntilClosed(30000, &closed);
    EXPECT_EQ(AnswerStatus(answer), 400) << answer.toStdString();
    EXPECT_TRUE(closed);
}

// ---- floods of connections ----

// Sockets from some addresses that each send one byte and, when the server closes one, open
// it again: as many as the test asks, for as long as the object lives.
class HalfHeadFlood {
public:
    HalfHeadFlood(int port, const std::vector<const char*>& addresses, int perAddress)
        : port_(port) {
        for (const char* a : addresses)
            for (int i = 0; i < perAddress; ++i)
                sockets_.push_back({a, nullptr});
        for (auto& s : sockets_)
            reopen(s);
        thread_ = std::thread([this] {
            while (!stop_) {
                for (auto& s : sockets_) {
                    char buf[4096];
                    const ssize_t n = ::recv(s.client->fd(), buf, sizeof buf, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                        reopen(s);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~HalfHeadFlood() {
        stop_ = true;
        thread_.join();
    }
    int reopened() const { return reopened_; }

private:
    struct Socket {
        const char* address;
        std::unique_ptr<RawClient> client;
    };
    void reopen(Socket& s) {
        s.client.reset();
        RawOrigin origin;
        origin.address = s.address;
        s.client = std::make_unique<RawClient>(port_, origin);
        s.client->send("P");
        ++reopened_;
    }

    int port_;
    std::vector<Socket> sockets_;
    std::atomic<bool> stop_{false};
    std::atomic<int> reopened_{0};
    std::thread thread_;
};

TEST(Crowds, AFloodOfHalfHeadsLocksNoStationOut) {
    const struct {
        const char* name;
        std::vector<const char*> addresses;
        int perAddress;
    } floods[] = {
        {"one_address", {kAttacker}, 150},
        {"six_addresses",
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"},
         25},
    };
    for (const auto& f : floods) {
        SCOPED_TRACE(f.name);
        ServerOptions options;
        options.serverSettings = QStringLiteral("CONEXOES=60\nCONEXOES_POR_ENDERECO=20");
        TestServer server(options);
        HalfHeadFlood flood(server.port(), f.addresses, f.perAddress);
        for (int i = 0; i < 10 && !HasFailure(); ++i) {
            const HttpResponse r =
                server.post(kOpen, openBody(server, "select 1 from rdb$database"));
            EXPECT_EQ(r.status, 200) << r.body.toStdString();
        }
    }
}

// A station whose head is still on its way when a flood from other addresses keeps the server
// at its cap: each newcomer closes a socket of the address holding the most, never the
// station's, however many times the flood has cycled since the station connected.
TEST(Crowds, AFloodThatCyclesPastAStationsSlowHeadDoesNotPushItOut) {
    ServerOptions options;
    options.serverSettings =
        QStringLiteral("CONEXOES=60\nCONEXOES_POR_ENDERECO=20\nTEMPO_CABECALHO=600");
    TestServer server(options);
    RawClient station(server.port());
    const QByteArray request = RawRequest(kOpen, openBody(server, "select 1 from rdb$database"));
    ASSERT_TRUE(station.send(request.left(10)));
    HalfHeadFlood flood(
        server.port(),
        {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}, 25);
    // Every flood socket closed at the cap comes back at once: well past the cap's worth of
    // newcomers, the oldest connection would long have been the station's.
    ASSERT_TRUE(waitUntil([&] { return flood.reopened() > 150 + 5 * 60; }));
    ASSERT_TRUE(station.send(request.mid(10)));
    const QByteArray answer = station.readAnswer(60000);
    EXPECT_EQ(AnswerStatus(answer), 200) << answer.left(300).toStdString();
}

TEST(Crowds, NearTheCapHalfHeadsAreClosedSoon) {
    ServerOptions options;
    // Left alone, a half head would be kept for ten minutes.
    options.serverSettings =
        QStringLiteral("CONEXOES=8\nTEMPO_CABECALHO=1\nTEMPO_LEITURA=600\nTEMPO_OCIOSO=600");
    TestServer server(options);
    std::vector<std::unique_ptr<RawClient>> half;
    for (int i = 0; i < 7; ++i) {
        RawOrigin origin;
        origin.address = kAttacker;
        half.push_back(std::make_unique<RawClient>(server.port(), origin));
        ASSERT_TRUE(half.back()->send("POST / HTTP/1.1\r\n"));
    }
    QElapsedTimer waited;
    waited.start();
    for (auto& c : half) {
        bool closed = false;
        c->readUntilClosed(int(std::max<qint64>(1, 60000 - waited.elapsed())), &closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(stationOpens(server));
}

// ---- stations behind one address ----

// Stations behind one address (a shop's NAT) that each open a new connection for every request,
// as the program's client does, for as long as the object lives; each answer is counted.
class ReconnectingCrowd {
public:
    ReconnectingCrowd(int port, const char* address, int stations, const QByteArray& request) {
        for (int i = 0; i < stations; ++i)
            threads_.emplace_back([this, port, address, request] {
                RawOrigin origin;
                origin.address = address;
                while (!stop_) {
                    const QByteArray answer = OneShotExchange(port, origin, request);
                    const int status = AnswerStatus(answer);
                    if (status == 200) {
                        ++served_;
                        continue;
                    }
                    (status == 503 ? refused_ : failed_)++;
                    std::lock_guard lock(mutex_);
                    if (firstFailure_.isEmpty())
                        firstFailure_ = answer.isEmpty() ? "(no answer)" : answer.left(300);
                }
            });
    }
    ~ReconnectingCrowd() { stop(); }
    void stop() {
        stop_ = true;
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
    }
    int served() const { return served_; }
    int refused() const { return refused_; }
    int failed() const { return failed_; }
    QByteArray firstFailure() {
        std::lock_guard lock(mutex_);
        return firstFailure_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0}, refused_{0}, failed_{0};
    std::mutex mutex_;
    QByteArray firstFailure_;
    std::vector<std::thread> threads_;
};

QByteArray oneShotRequest(const TestServer& server, const QString& sql) {
    return RawRequest(kOpen, openBody(server, sql), "Connection: close\r\n");
}

TEST(Crowds, StationsBehindOneAddressThatConnectForEachRequestAreNeverRefused) {
    // Up to the address's cap of connections (64), with the shipped settings.
    for (int stations : {48, 64}) {
        SCOPED_TRACE(stations);
        TestServer server;
        const QByteArray request = oneShotRequest(server, "select 1 from rdb$database");
        ReconnectingCrowd crowd(server.port(), kAttacker, stations, request);
        ASSERT_TRUE(waitUntil([&] { return crowd.served() + crowd.refused() >= 30 * stations; }));
        // Meanwhile a station of another address is served too.
        for (int i = 0; i < 20 && !HasFailure(); ++i) {
            const QByteArray answer = OneShotExchange(server.port(), {}, request);
            EXPECT_EQ(AnswerStatus(answer), 200) << answer.left(300).toStdString();
        }
        crowd.stop();
        EXPECT_EQ(crowd.refused(), 0) << crowd.firstFailure().toStdString();
        EXPECT_EQ(crowd.failed(), 0) << crowd.firstFailure().toStdString();
    }
}

// Connections of several addresses that logged in and are kept open between requests, each
// sending one now and then, and connecting again when the server closes it.
class KeepAliveHolders {
public:
    KeepAliveHolders(int port, const std::vector<const char*>& addresses, int perAddress,
                     QByteArray request)
        : port_(port), request_(std::move(request)) {
        for (const char* a : addresses)
            for (int i = 0; i < perAddress; ++i)
                holders_.push_back({a, nullptr, 0});
        for (Holder& h : holders_)
            reconnect(h);
        thread_ = std::thread([this] {
            for (int turn = 0; !stop_; ++turn) {
                for (std::size_t i = 0; i < holders_.size(); ++i) {
                    Holder& h = holders_[i];
                    char buf[4096];
                    const ssize_t n = ::recv(h.client->fd(), buf, sizeof buf, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                        reconnect(h);
                    else if ((turn + int(i)) % 50 == 0) // a request a second or so
                        h.client->send(request_);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~KeepAliveHolders() {
        stop_ = true;
        thread_.join();
    }
    // Connections that have shown their login, answered at least once.
    int proven() const { return proven_; }
    int reconnected() const { return reconnected_; }

private:
    struct Holder {
        const char* address;
        std::unique_ptr<RawClient> client;
        int served;
    };
    void reconnect(Holder& h) {
        if (h.client)
            ++reconnected_;
        RawOrigin origin;
        origin.address = h.address;
        h.client = std::make_unique<RawClient>(port_, origin);
        if (h.client->send(request_) && AnswerStatus(h.client->readAnswer(60000)) == 200)
            ++proven_;
    }

    int port_;
    QByteArray request_;
    std::vector<Holder> holders_;
    std::atomic<bool> stop_{false};
    std::atomic<int> proven_{0}, reconnected_{0};
    std::thread thread_;
};

TEST(Crowds, ConnectionsOfAValidLoginThatFillTheServerLeaveRoomForAStation) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("CONEXOES=60");
    TestServer server(options);
    // Four addresses hold every connection, all logged in and kept alive.
    KeepAliveHolders holders(server.port(), {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
                             15, RawRequest(kOpen, openBody(server, "select 1 from rdb$database")));
    ASSERT_GE(holders.proven(), 60);
    // A station of its own address gets in: the longest idle connection of the address holding
    // the most makes room, and its client connects again.
    const QByteArray request = oneShotRequest(server, "select count(*) from kv_usuarios");
    for (int i = 0; i < 10 && !HasFailure(); ++i) {
        const QByteArray answer = OneShotExchange(server.port(), {}, request);
        EXPECT_EQ(AnswerStatus(answer), 200) << answer.left(300).toStdString();
    }
    // Those that gave way got in again in turn, among themselves.
    EXPECT_TRUE(waitUntil([&] { return holders.reconnected() > 0; }));
    // A station keeping its connections open takes its share too, no more.
    std::vector<std::unique_ptr<RawClient>> mine;
    for (int i = 0; i < 10; ++i) {
        RawOrigin origin;
        origin.address = "127.0.0.6";
        mine.push_back(std::make_unique<RawClient>(server.port(), origin));
        ASSERT_TRUE(
            mine.back()->send(RawRequest(kOpen, openBody(server, "select 1 from rdb$database"))));
        EXPECT_EQ(AnswerStatus(mine.back()->readAnswer(60000)), 200);
    }
}

// ---- slow peers of several addresses ----

TEST(Crowds, SlowPeersOfFiveAddressesHoldNoWorkerAStationNeeds) {
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    for (const Holder& h : slowPeers()) {
        SCOPED_TRACE(h.name);
        ServerOptions options;
        // The shipped sharing of workers (32, 8 an address): the five addresses could take
        // them all. Time limits far past the test's bound, so none comes free by itself.
        options.serverSettings = QStringLiteral("TEMPO_LEITURA=600\nTEMPO_INSTRUCAO=600");
        TestServer server(options);
        std::vector<std::unique_ptr<RawClient>> held;
        for (const char* a : addresses)
            for (int i = 0; i < 8; ++i)
                ASSERT_TRUE(sendAndHold(server, h, a, held));
        EXPECT_TRUE(stationOpens(server));
    }
}

// ---- login guessing ----

QByteArray requestAs(const TestServer& server, const QString& login, const QString& password) {
    const QByteArray body = openBody(server, "select 1 from rdb$database");
    return "POST /TServerMethodDM.RESTDWPoolerDB1/OpenDatasets HTTP/1.1\r\nHost: x\r\n"
           "Authorization: Basic " +
           (login + u':' + password).toUtf8().toBase64() +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

TEST(Crowds, RefusedLoginsAreLoggedAndGuessingIsSlowedForTheGuesserOnly) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TENTATIVAS_LOGIN=2");
    TestServer server(options);
    // Seven guesses at once from one address.
    std::vector<std::unique_ptr<RawClient>> guesses;
    for (int i = 0; i < 7; ++i) {
        RawOrigin origin;
        origin.address = kAttacker;
        guesses.push_back(std::make_unique<RawClient>(server.port(), origin));
        ASSERT_TRUE(guesses.back()->send(
            requestAs(server, QStringLiteral("ladrao\nforjado"), QString::number(i))));
    }
    // Each refusal is logged with its address and login; a login cannot forge a log line.
    EXPECT_TRUE(server.waitForLog("127.0.0.2: usuário \"ladrao?forjado\"", 30000))
        << server.process().log().toStdString();
    EXPECT_FALSE(server.process().log().contains("\nforjado"));
    // Correct logins, from another address and from the guesser's own, go through at once.
    for (const char* from : {"127.0.0.3", kAttacker}) {
        SCOPED_TRACE(from);
        RawOrigin origin;
        origin.address = from;
        RawClient station(server.port(), origin);
        ASSERT_TRUE(station.send(requestAs(server, TestServer::login(), TestServer::password())));
        EXPECT_EQ(AnswerStatus(station.readAnswer(60000)), 200);
    }
    // ... while the last guesses still wait for their refusal.
    int waiting = 0;
    for (auto& g : guesses) {
        pollfd p{g->fd(), POLLIN, 0};
        waiting += ::poll(&p, 1, 0) == 0;
    }
    EXPECT_GE(waiting, 1);
    // Each guess gets its 401 in the end, the first ones soon.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AnswerStatus(guesses[size_t(i)]->readAnswer(60000)), 401);
}

} // namespace
