// Requests an attacker on the shop's network could send, and clients that go slowly or not
// at all: each gets a clear refusal, and the server goes on answering everyone else.
#include "tests/server/support/zzprotocolclient.h"
#include "tests/server/support/zzrawhttp.h"

#include "platform/net/kvgzip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kOpen = QStringLiteral("OpenDatasets");

QByteArray openBody(const TestServer& server, const QString& sql) {
    return QJsonDocument(QJsonObject{{"welcome", server.welcome()},
                                     {"datasets", QJsonArray{QJsonObject{{"sql", sql}}}}})
        .toJson(QJsonDocument::Compact);
}

// The server still answers an ordinary open.
void expectStillServing(const TestServer& server) {
    EXPECT_EQ(ScalarRaw(server, "select count(*) from kv_usuarios").toInt(), 5);
}

// One raw request on a connection of its own; its answer and whether the server then closed
// the connection.
struct RawExchange {
    QByteArray answer;
    bool closed = false;
};
RawExchange exchange(const TestServer& server, const QByteArray& request) {
    RawClient c(server.port());
    c.send(request);
    RawExchange e;
    e.answer = c.readAnswer(20000);
    // An answer that ends the connection comes with the server's close right behind it.
    if (e.answer.contains("Connection: close"))
        c.readUntilClosed(20000, &e.closed);
    return e;
}

// ---- malformed documents ----

TEST(Hostile, NestingWithoutEndIsRefusedNotACrash) {
    TestServer server;
    const QByteArray deep = QByteArray(300000, '[') + QByteArray(300000, ']');
    const QByteArray bodies[] = {
        "{\"x\":" + deep + "}",
        // Inside a parameter's value, which is read twice.
        "{\"welcome\":\"\",\"datasets\":[{\"sql\":\"select 1 from rdb$database\",\"params\":"
        "[{\"name\":\"a\",\"value\":" +
            deep + "}]}]}",
        // Seventy levels, in a member the reader skips.
        "{\"welcome\":\"\",\"x\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}",
    };
    for (const QByteArray& body : bodies) {
        const HttpResponse r = server.post(kOpen, body);
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.body.contains("aninhamento")) << r.body.left(200).toStdString();
    }
    expectStillServing(server);
}

TEST(Hostile, ANulInsideTheSqlIsRefusedNotCut) {
    TestServer server;
    const QByteArray body = "{\"welcome\":" +
                            QJsonDocument(QJsonArray{server.welcome()})
                                .toJson(QJsonDocument::Compact)
                                .mid(1)
                                .chopped(1) +
                            ",\"datasets\":[{\"sql\":\"select 1 from rdb$database\\u0000 union "
                            "select count(*) from kv_usuarios\"}]}";
    const HttpResponse r = server.post(kOpen, body);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("nulo")) << r.body.toStdString();
}

// ---- sizes ----

TEST(Hostile, BodiesPastTheLimitGet413EvenWhenTheyInflateLater) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("MAX_REQUISICAO_MB=1");
    TestServer server(options);
    // 40 MB of blanks in a valid document, sent as a gzip body of some 40 KB.
    const QByteArray inflated =
        openBody(server, "select 1 from rdb$database" + QString(40 << 20, u' '));
    const QByteArray bomb = GzipCompress(inflated, 9);
    ASSERT_LT(bomb.size(), 1 << 20);
    const RawExchange zipped =
        exchange(server, RawRequest(kOpen, bomb,
                                    "Content-Encoding: gzip\r\nContent-Length: " +
                                        QByteArray::number(bomb.size()) + "\r\n"));
    EXPECT_EQ(AnswerStatus(zipped.answer), 413) << zipped.answer.left(300).toStdString();
    EXPECT_TRUE(zipped.answer.contains("1 MB")) << zipped.answer.toStdString();

    // A bomb sent whole before its sender reads: the refusal still reaches it, rather than a
    // reset for the bytes the server did not read.
    QByteArray noise;
    for (int i = 0; noise.size() < 900 * 1024; ++i)
        noise += QByteArray::number(quint64(i) * 2654435761u % 1000003, 36);
    const QByteArray whole =
        GzipCompress(openBody(server, "select 1 from rdb$database" + QString(40 << 20, u' ') +
                                          QString::fromLatin1(noise)),
                     9);
    ASSERT_GT(whole.size(), 600 * 1024);
    ASSERT_LT(whole.size(), 1 << 20);
    RawOrigin small;
    small.sendBuffer = 8192; // the sender is still sending when the refusal comes
    RawClient sender(server.port(), small);
    ASSERT_TRUE(sender.send(RawRequest(
        kOpen, whole,
        "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(whole.size()) + "\r\n")));
    EXPECT_EQ(AnswerStatus(sender.readAnswer(20000)), 413);

    const QByteArray large =
        openBody(server, "select 1 from rdb$database" + QString(2 << 20, u' '));
    EXPECT_EQ(AnswerStatus(exchange(server, RawRequest(kOpen, large)).answer), 413);
    // A length past the limit is refused before its body comes.
    const QByteArray announced = RawRequest(kOpen, "{", "Content-Length: 900000000\r\n");
    EXPECT_EQ(AnswerStatus(exchange(server, announced).answer), 413);

    // In chunks the length is not told beforehand: the cap counts what arrives.
    QByteArray chunked;
    for (int i = 0; i < 40; ++i)
        chunked += "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_EQ(
        AnswerStatus(
            exchange(server, RawRequest(kOpen, chunked, "Transfer-Encoding: chunked\r\n")).answer),
        413);
    // A small gzip body still works.
    EXPECT_EQ(
        CallRaw(server, kOpen,
                QJsonDocument::fromJson(openBody(server, "select 7 from rdb$database")).object(),
                true)
            .body.value("datasets")
            .toArray()
            .size(),
        1);
}

TEST(Hostile, AnswersPastTheRowAndByteCapsAreRefused) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("MAX_LINHAS=1000\nMAX_RESPOSTA_MB=1");
    TestServer server(options);
    const QString rows = OpenRaw(server, "select a.loja, b.id from cadorc a cross join cadorc b")
                             .value("error")
                             .toString();
    EXPECT_TRUE(rows.contains("MAX_LINHAS")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("1000")) << rows.toStdString();
    const QString bytes =
        OpenRaw(server, "select rpad('x', 8000, 'x') from cadorc cross join cadloj")
            .value("error")
            .toString();
    EXPECT_TRUE(bytes.contains("MAX_RESPOSTA_MB")) << bytes.toStdString();
    // Past a cap once rows went out, the answer still ends with the error.
    const QJsonObject late = OpenRaw(
        server, "select a.loja, b.id, rpad('x', 500, 'x') from cadorc a cross join cadorc b");
    EXPECT_TRUE(late.value("error").toString().contains("MAX_LINHAS"));
    EXPECT_TRUE(late.contains("datasets"));
    // Within both, the same tables open.
    EXPECT_GT(OpenRaw(server, "select * from cadorc").value("rows").toArray().size(), 40);
}

// ---- framing and login ----

TEST(Hostile, FramingThatCouldBeReadTwoWaysIsRefused) {
    TestServer server;
    const QByteArray body = openBody(server, "select 1 from rdb$database");
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    const struct {
        const char* name;
        QByteArray request;
        int status;
    } cases[] = {
        {"two_lengths", RawRequest(kOpen, body, length + length), 400},
        {"two_different_lengths", RawRequest(kOpen, body, length + "Content-Length: 3\r\n"), 400},
        {"length_and_chunks", RawRequest(kOpen, body, length + "Transfer-Encoding: chunked\r\n"),
         400},
        {"no_length", RawRequest(kOpen, body, "Connection: keep-alive\r\nTransfer-Encoding: x\r\n"),
         411},
        {"endless_head",
         "POST /TServerMethodDM.RESTDWPoolerDB1/OpenDatasets HTTP/1.1\r\nX: " +
             QByteArray(100000, 'a') + "\r\n\r\n",
         431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RawExchange e = exchange(server, c.request);
        EXPECT_EQ(AnswerStatus(e.answer), c.status) << e.answer.left(300).toStdString();
        EXPECT_TRUE(e.closed);
    }
    expectStillServing(server);
}

TEST(Hostile, TheAuthorizationSchemeIsReadWithoutCase) {
    TestServer server;
    const QByteArray body = openBody(server, "select 1 from rdb$database");
    const QByteArray credentials =
        (TestServer::login() + u':' + TestServer::password()).toUtf8().toBase64();
    const struct {
        QByteArray header;
        int status;
    } cases[] = {
        {"Authorization: Basic " + credentials, 200},
        {"Authorization: basic " + credentials, 200},
        {"Authorization: BASIC  " + credentials, 200},
        {"Authorization: Bearer " + credentials, 401},
        {"Authorization: Basic !!" + credentials, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const QByteArray request =
            "POST /TServerMethodDM.RESTDWPoolerDB1/OpenDatasets "
            "HTTP/1.1\r\nHost: x\r\n" +
            c.header + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        EXPECT_EQ(AnswerStatus(exchange(server, request).answer), c.status);
    }
}

// ---- connections ----

TEST(Hostile, RequestsOnOneConnectionAreAnsweredInTurn) {
    TestServer server;
    RawClient c(server.port());
    // Two requests at once, then a third after the answers: one connection carries them all.
    const QByteArray one = RawRequest(kOpen, openBody(server, "select 1 from rdb$database"));
    const QByteArray two = RawRequest(kOpen, openBody(server, "select 2 from rdb$database"));
    ASSERT_TRUE(c.send(one + two));
    const QByteArray first = c.readAnswer(20000);
    EXPECT_EQ(AnswerStatus(first), 200);
    EXPECT_TRUE(first.contains("[[1]]")) << first.toStdString();
    const QByteArray second = c.readAnswer(20000);
    EXPECT_TRUE(second.contains("[[2]]")) << second.toStdString();
    ASSERT_TRUE(c.send(one));
    EXPECT_TRUE(c.readAnswer(20000).contains("[[1]]"));
}

TEST(Hostile, SlowAndIdleClientsTieUpNoWorker) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TRABALHADORES=1");
    TestServer server(options);
    // Sixteen clients send their head a byte at a time, four connect and say nothing.
    std::vector<std::unique_ptr<RawClient>> slow, idle;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawClient>(server.port()));
        slow.back()->send("P");
    }
    for (int i = 0; i < 4; ++i)
        idle.push_back(std::make_unique<RawClient>(server.port()));
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (auto& c : slow)
                c->send("O");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    RemoteConnection connection;
    server.configure(connection);
    connection.setRequestTimeoutMs(10000);
    RemoteDataSet ds(&connection, "q");
    ds.setSql("select count(*) from kv_usuarios");
    for (int i = 0; i < 5 && !HasFailure(); ++i)
        EXPECT_NO_THROW(ds.open());
    done = true;
    trickle.join();
}

TEST(Hostile, HeadsThatDoNotArriveInTimeAndIdleConnectionsAreClosed) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TEMPO_LEITURA=1\nTEMPO_OCIOSO=1");
    TestServer server(options);
    RawClient slow(server.port()), idle(server.port());
    slow.send("POST / HTTP/1.1\r\n");
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // A header byte every 200 ms would keep a time-out per read alive for ever.
        for (int i = 0; i < 150 && !done && slow.send("X"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    bool slowClosed = false, idleClosed = false;
    slow.readUntilClosed(10000, &slowClosed);
    idle.readUntilClosed(10000, &idleClosed);
    done = true;
    trickle.join();
    EXPECT_TRUE(slowClosed);
    EXPECT_TRUE(idleClosed);
    expectStillServing(server);
}

TEST(Hostile, PastTheConnectionCapNewClientsGet503) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("CONEXOES=3");
    TestServer server(options);
    // Stations that logged in keep their connections (one that never did would give its place
    // to the newcomer).
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port()));
        held.back()->send(RawRequest(kOpen, openBody(server, "select 1 from rdb$database")));
        ASSERT_EQ(AnswerStatus(held.back()->readAnswer(20000)), 200);
    }
    RawClient extra(server.port());
    bool closed = false;
    const QByteArray answer = extra.readUntilClosed(20000, &closed);
    EXPECT_EQ(AnswerStatus(answer), 503) << answer.toStdString();
    EXPECT_TRUE(closed);
    held.clear();
    // The closed connections free their places (the server notices them going).
    bool served = false;
    for (int i = 0; i < 100 && !served; ++i) {
        RawClient c(server.port());
        c.send(RawRequest(kOpen, openBody(server, "select 1 from rdb$database")));
        served = AnswerStatus(c.readAnswer(20000)) == 200;
        if (!served)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(served);
}

} // namespace
