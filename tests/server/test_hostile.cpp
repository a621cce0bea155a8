// Requests an attacker on the shop's network could send, and clients that go slowly or not
// at all: each gets a clear refusal, and the server goes on answering everyone else.
#include "tests/server/support/zzprotocolclient.h"
#include "tests/server/support/zzrawhttp.h"

#include "platform/net/kvgzip.h"
#include "tests/common/waituntil.h"

#include <QFileInfo>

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
    const QByteArray body = "{\"welcome\":" + server.welcomeJson() +
                            ",\"datasets\":[{\"sql\":\"select 1 from rdb$database\\u0000 union "
                            "select count(*) from kv_usuarios\"}]}";
    const HttpResponse r = server.post(kOpen, body);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("nulo")) << r.body.toStdString();
}

// A text in a request is UTF-8, taken as it is or refused: never read with a character made up
// in place of what could not be read.
TEST(Hostile, TextThatIsNotUtf8IsRefusedNotReplaced) {
    TestServer server;
    const QByteArray welcome = server.welcomeJson();
    // The parameter's value, as written in the JSON text, comes back as the database read it.
    auto echo = [&](const QByteArray& value) {
        return "{\"welcome\":" + welcome +
               ",\"datasets\":[{\"sql\":\"select cast(:p as varchar(20)) from rdb$database\","
               "\"params\":[{\"name\":\"p\",\"value\":\"" +
               value + "\"}]}]}";
    };
    const struct {
        const char* name;
        QByteArray value;
    } refused[] = {
        {"a_byte_that_starts_nothing", "a\xff"
                                       "b"},
        {"a_sequence_cut_short", "a\xc3"},
        {"an_overlong_slash", "a\xc0\xaf"},
        {"a_surrogate_written_in_utf8", "a\xed\xa0\x80"},
        {"past_the_last_character", "a\xf4\x90\x80\x80"},
        {"an_escaped_high_half_alone", "a\\ud800b"},
        {"an_escaped_low_half_alone", "a\\udc00"},
        {"a_high_half_before_another_high", "\\ud800\\ud800"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        for (bool gzip : {false, true}) {
            const HttpResponse r = server.post(kOpen, echo(c.value), gzip);
            EXPECT_EQ(r.status, 400) << r.body.left(300).toStdString();
        }
    }
    // Whole characters, escaped or not, go through.
    const struct {
        QByteArray value;
        QString read;
    } taken[] = {
        {"a\xc3\xa7\xc3\xa3o", QStringLiteral("ação")},
        {"\xf0\x9f\x98\x80", QString::fromUtf8("\xf0\x9f\x98\x80")},
        {"\\ud83d\\ude00", QString::fromUtf8("\xf0\x9f\x98\x80")},
    };
    for (const auto& c : taken) {
        const HttpResponse r = server.post(kOpen, echo(c.value));
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(answer["datasets"][0]["rows"][0][0].toString(), c.read) << r.body.toStdString();
    }
}

TEST(Hostile, ANulInARequestHeadIsRefused) {
    TestServer server;
    const QByteArray body = openBody(server, "select 1 from rdb$database");
    const QByteArray heads[] = {
        QByteArray("X-Nota: a\0b\r\n", 13),
        QByteArray("User-Agent: \0\r\n", 15),
    };
    for (const QByteArray& head : heads) {
        SCOPED_TRACE(head.toStdString());
        const RawExchange e = exchange(server, RawRequest(kOpen, body, head));
        EXPECT_EQ(AnswerStatus(e.answer), 400) << e.answer.left(300).toStdString();
        EXPECT_TRUE(e.answer.contains("nulo")) << e.answer.left(300).toStdString();
    }
    expectStillServing(server);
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
    // Every three orders of a store: thousands of rows.
    const QString rows = OpenRaw(server, "select a.loja, b.id from cadorc a join cadorc b on "
                                         "b.loja = a.loja join cadorc c on c.loja = a.loja")
                             .value("error")
                             .toString();
    EXPECT_TRUE(rows.contains("MAX_LINHAS")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("1000")) << rows.toStdString();
    const QString bytes =
        OpenRaw(server, "select rpad('x', 8000, 'x') from cadorc a join cadorc b on b.loja = "
                        "a.loja")
            .value("error")
            .toString();
    EXPECT_TRUE(bytes.contains("MAX_RESPOSTA_MB")) << bytes.toStdString();
    // Past a cap once rows went out, the answer still ends with the error.
    const QJsonObject late =
        OpenRaw(server, "select a.loja, b.id, rpad('x', 500, 'x') from cadorc a join cadorc b "
                        "on b.loja = a.loja join cadorc c on c.loja = a.loja");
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

QString repeated(const QString& part, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

} // namespace

// ---- SQL text the engine's parser cannot take ----

TEST(Hostile, SqlTheEnginesParserWouldCrashOnIsRefusedWith400) {
    TestServer server;
    const struct {
        const char* name;
        QString sql;
        const char* setting;
    } cases[] = {
        {"thirty_thousand_terms",
         "select 1" + repeated(QStringLiteral("+1"), 29999) + " from rdb$database",
         "MAX_SQL_TERMOS"},
        {"hundred_thousand_or",
         "select 1 from rdb$database where 1=1" + repeated(QStringLiteral(" or 1=1"), 99999),
         "MAX_SQL_KB"},
        {"ten_thousand_nested_coalesce",
         "select " + repeated(QStringLiteral("coalesce("), 10000) + "1" +
             repeated(QStringLiteral(",1)"), 10000) + " from rdb$database",
         "MAX_SQL_KB"},
        {"nested_coalesce",
         "select " + repeated(QStringLiteral("coalesce("), 1000) + "1" +
             repeated(QStringLiteral(",1)"), 1000) + " from rdb$database",
         "MAX_SQL_NIVEIS"},
        {"ten_thousand_nested_derived_tables",
         "select * from " + repeated(QStringLiteral("(select * from "), 10000) + "rdb$database" +
             repeated(QStringLiteral(") x"), 10000),
         "MAX_SQL_KB"},
        {"nested_derived_tables",
         "select * from " + repeated(QStringLiteral("(select * from "), 1000) + "rdb$database" +
             repeated(QStringLiteral(") x"), 1000),
         "MAX_SQL_NIVEIS"},
        {"nested_case",
         "select " + repeated(QStringLiteral("case when 1=1 then "), 1000) + "1" +
             repeated(QStringLiteral(" end"), 1000) + " from rdb$database",
         "MAX_SQL_NIVEIS"},
        {"twelve_thousand_case_words",
         "select " + repeated(QStringLiteral("case "), 12000) + " from rdb$database",
         "MAX_SQL_NIVEIS"},
        {"nested_parentheses",
         "select " + QString(10000, u'(') + "1" + QString(10000, u')') + " from rdb$database",
         "MAX_SQL_NIVEIS"},
        {"a_long_in_list",
         "select 1 from rdb$database where 1 in (1" + repeated(QStringLiteral(",1"), 5000) + ")",
         "MAX_SQL_TERMOS"},
        {"four_megabytes", "select 1 from rdb$database" + QString(4 << 20, u' '), "MAX_SQL_KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse r = server.post(kOpen, openBody(server, c.sql));
        EXPECT_EQ(r.status, 400);
        const QString error = QJsonDocument::fromJson(r.body).object().value("error").toString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.setting))) << error.toStdString();
        expectStillServing(server);
    }
}

TEST(Hostile, SqlAtTheDefaultCapsStillRuns) {
    TestServer server;
    // A chain of 2000 operators and separators, 32 levels of parentheses: the defaults. A
    // chain counts along the open parentheses; chains side by side do not add up.
    const QString within[] = {
        "select 1" + repeated(QStringLiteral("+1"), 2000) + " from rdb$database",
        "select 1 from rdb$database where 1 = 0" + repeated(QStringLiteral(" or 1=1"), 999),
        "select 1 from rdb$database where 1 in (1" + repeated(QStringLiteral(",1"), 999) + ")",
        "select " + repeated(QStringLiteral("coalesce("), 31) + "1" +
            repeated(QStringLiteral(",1)"), 31) + " from rdb$database",
        "select * from " + repeated(QStringLiteral("(select * from "), 32) + "rdb$database" +
            repeated(QStringLiteral(") x"), 32),
        "select " + repeated(QStringLiteral("case when 1=1 then "), 16) + "(" +
            repeated(QStringLiteral("coalesce("), 15) + "1" + repeated(QStringLiteral(",1)"), 15) +
            ")" + repeated(QStringLiteral(" end"), 16) + " from rdb$database",
    };
    for (const QString& sql : within) {
        SCOPED_TRACE(sql.left(60).toStdString());
        EXPECT_TRUE(OpenRaw(server, sql).contains("rows"));
    }
    const QString twoLists = "select 1 from rdb$database where 1 in (1" +
                             repeated(QStringLiteral(",1"), 1400) + ") or 1 in (1" +
                             repeated(QStringLiteral(",1"), 1400) + ")";
    EXPECT_TRUE(OpenRaw(server, twoLists).contains("rows"));
    const QString pasts[] = {
        "select 1" + repeated(QStringLiteral("+1"), 2001) + " from rdb$database",
        // Inside parentheses the chain goes on from the one around them.
        "select 1" + repeated(QStringLiteral("+1"), 1000) + "+(1" +
            repeated(QStringLiteral("+1"), 1001) + ") from rdb$database",
    };
    for (const QString& past : pasts)
        EXPECT_EQ(server.post(kOpen, openBody(server, past)).status, 400);
}

TEST(Hostile, ARequestUnderOneMegabyteTakesUnderSixtyFourMegabytes) {
    TestServer server;
    expectStillServing(server);
    const qint64 before = server.process().peakMemory();
    ASSERT_GT(before, 0);
    // Some 900 KB of SQL made of the shortest tokens.
    const QString sql =
        "select 1 from rdb$database where 1 = 1" + repeated(QStringLiteral("+1"), 450000);
    const HttpResponse r = server.post(kOpen, openBody(server, sql));
    EXPECT_EQ(r.status, 400);
    expectStillServing(server);
    ExpectPeakGrowthBelow(server.process(), before, qint64(64) << 20);
}

TEST(Hostile, ManyTinyValuesTakeNoMoreThanTheRequestLimit) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("MAX_REQUISICAO_MB=8\nMAX_RESPOSTA_MB=1");
    TestServer server(options);
    expectStillServing(server);
    const qint64 before = server.process().peakMemory();
    ASSERT_GT(before, 0);
    // Some 7 MB of parameters of a dozen bytes each, then an apply of as many tiny changes.
    QByteArray params;
    for (int i = 0; i < 560000; ++i)
        params += i ? ",{\"name\":\"a\"}" : "{\"name\":\"a\"}";
    const QByteArray open = "{\"welcome\":\"\",\"datasets\":[{\"sql\":\"select 1 from "
                            "rdb$database\",\"params\":[" +
                            params + "]}]}";
    QByteArray changes;
    for (int i = 0; i < 200000; ++i)
        changes += i ? ",{\"values\":[{\"name\":\"a\"}]}" : "{\"values\":[{\"name\":\"a\"}]}";
    const QByteArray apply =
        "{\"welcome\":\"\",\"table\":\"CADORC\",\"changes\":[" + changes + "]}";
    for (const QByteArray& body : {open, apply}) {
        ASSERT_LT(body.size(), 8 << 20);
        const HttpResponse r =
            server.post(body == open ? kOpen : QStringLiteral("ApplyUpdates"), body);
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.body.contains("MAX_REQUISICAO_MB")) << r.body.left(300).toStdString();
    }
    expectStillServing(server);
    // Twice the request limit and the answer cap, with room for the HTTP layer's copies.
    ExpectPeakGrowthBelow(server.process(), before, qint64(2 * 8 + 1 + 16) << 20);
}

// ---- BLOBs ----

// Nothing of BLOB type but a column as stored: whether the rule sees it in the text (a cast to
// BLOB of a parameter or of NULL, grown by a string function) or only the engine's description
// of the prepared statement does (a shop's listed function that returns a BLOB, or takes one
// from a parameter), the read is refused before it runs, and the database file does not grow.
TEST(Hostile, ReadsThatWouldBuildABlobAreRefusedBeforeTheyRun) {
    ServerOptions options;
    // Past the rule, these would run at least this long.
    options.serverSettings = QStringLiteral("TEMPO_INSTRUCAO=5\nPROCEDIMENTOS=F_TEXTO,F_TAMANHO");
    TestServer server(options);
    server.executeDirect("create function f_texto returns blob sub_type text as begin return "
                         "rpad('', 1000, 'x'); end");
    server.executeDirect("create function f_tamanho(b blob sub_type text) returns integer as "
                         "begin return octet_length(b); end");
    const QFileInfo file(server.welcome().mid(server.welcome().indexOf(u'|') + 1));
    const qint64 before = file.size();
    const QJsonArray p{Param("p", "string", "x"), Param("a", "string", "a"),
                       Param("b", "string", "b")};
    const struct {
        const char* name;
        const char* sql;
        const char* named; // what the refusal names
    } cases[] = {
        {"parameter_made_a_text_blob_and_padded",
         "select 1 from rdb$database where lpad(cast(:p as blob sub_type text), 200000000, 'x') "
         "is not null",
         "BLOB"},
        {"null_made_a_blob_and_padded",
         "select rpad(cast(null as blob), 100000000, 'x') from rdb$database", "BLOB"},
        {"parameters_made_blobs_and_joined",
         "select cast(:a as blob) || cast(:b as blob) from rdb$database", "BLOB"},
        {"inside_coalesce_per_order",
         "select id from cadorc where coalesce(rpad(cast(:p as blob), 100000000, 'x'), '') "
         "<> ''",
         "BLOB"},
        {"listed_function_returning_a_blob", "select f_texto() from rdb$database", "coluna 1"},
        {"listed_function_taking_a_parameter_as_a_blob",
         "select 1 from rdb$database where f_tamanho(:p) > 0", "parâmetro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = OpenRaw(server, c.sql, p).value("error").toString();
        EXPECT_TRUE(error.startsWith("[PERMISSÃO NEGADA]")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << error.toStdString();
    }
    // A BLOB column as stored is still read, and a listed function that takes it as it is.
    EXPECT_TRUE(OpenRaw(server, "select kv_xml from cadorc").value("error").toString().isEmpty());
    EXPECT_TRUE(OpenRaw(server, "select f_tamanho(cast('x' as varchar(10))) from rdb$database")
                    .value("error")
                    .toString()
                    .isEmpty());
    server.process().terminate(int(kWaitBound.count()));
    EXPECT_EQ(QFileInfo(file.filePath()).size(), before);
}

// Sorting what a join of every three orders of a store makes (gigabytes, whatever the joins'
// conditions) fills the embedded engine's temporary files: the read is cancelled once they
// pass MAX_TEMPORARIOS_MB, long before its time limit, and the server goes on serving.
TEST(Hostile, AReadFillingTheEnginesTemporaryFilesIsCancelledAtTheirBound) {
    ServerOptions options;
    options.orders = 300;
    options.serverSettings = QStringLiteral("MAX_TEMPORARIOS_MB=64\nTEMPO_INSTRUCAO=120");
    TestServer server(options);
    const QString error =
        OpenRaw(server, "select first 1 a.id from cadorc a join cadorc b on b.loja = a.loja join "
                        "cadorc c on c.loja = a.loja order by rpad(a.nome_cliente, 8000, 'x'), "
                        "b.id, c.id")
            .value("error")
            .toString();
    EXPECT_TRUE(error.contains("MAX_TEMPORARIOS_MB")) << error.toStdString();
    expectStillServing(server);
}

TEST(Hostile, ABlobPastTheAnswerCapIsCutShortAsItIsRead) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("MAX_RESPOSTA_MB=4");
    TestServer server(options);
    // 32 MB of control characters (six bytes each in JSON) in one order's note, written
    // outside the middleware's rules.
    server.executeDirect(
        "update cadorc set observacao = (select list(rpad('', 8000, ascii_char(1)), '') from "
        "(select first 4000 1 as n from rdb$relations a, rdb$relations b, rdb$relations c)) "
        "where id = (select min(id) from cadorc)");
    expectStillServing(server);
    const qint64 before = server.process().peakMemory();
    ASSERT_GT(before, 0);
    const QJsonObject answer =
        OpenRaw(server, "select observacao from cadorc where id = (select min(id) from cadorc)");
    const QString error = answer.value("error").toString();
    EXPECT_TRUE(error.contains("MAX_RESPOSTA_MB")) << error.left(300).toStdString();
    EXPECT_FALSE(answer.contains("datasets"));
    // Two pieces of the answer and the cap, where reading the whole value took seven times
    // its size.
    ExpectPeakGrowthBelow(server.process(), before, qint64(3 * 4 + 16) << 20);
    expectStillServing(server);
}
