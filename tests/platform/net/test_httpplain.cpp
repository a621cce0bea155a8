// Plain http requests, which the program sends itself, against loopback servers that answer
// byte by byte as the test says: every way an answer can be framed, every way it can go wrong.
#include "platform/net/kvgzip.h"
#include "platform/net/kvhttp.h"
#include "platform/net/kvhttpurl.h"
#include "platform/net/kvhttpwire.h"
#include "platform/net/kvnetfailure.h"
#include "posprinter/util/kvutil_decompress.h"
#include "tests/common/waituntil.h"
#include "tests/platform/net/zzhttpfailure.h"
#include "tests/platform/net/zzrawserver.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// Answers with `answer`, then keeps the connection open until the client closes it: an answer
// the client reads to the end only when it knows where the end is. The hold outlasts the
// request's own time limit, so a client that waits for the close ends in a time-out.
RawServer::Script answerAndHold(QByteArray answer) {
    return [answer](int fd, const QByteArray&) {
        SendRaw(fd, answer);
        WaitForPeerClose(fd, int(kWaitBound.count()));
    };
}

RawServer::Script answerAndClose(QByteArray answer) {
    return [answer](int fd, const QByteArray&) { SendRaw(fd, answer); };
}

HttpRequest requestTo(const RawServer& server, const char* method = "GET") {
    HttpRequest req;
    req.method = method;
    req.url = server.url("/caminho?a=1");
    req.timeoutMs = 10000;
    return req;
}

QByteArray chunked(const QList<QByteArray>& pieces, const QByteArray& tail = "0\r\n\r\n") {
    QByteArray out;
    for (const QByteArray& piece : pieces)
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    return out + tail;
}

TEST(HttpPlain, AnswersAreReadByEveryFraming) {
    struct Case {
        const char* name;
        const char* method;
        QByteArray answer;
        bool closes; // the server closes after the answer; otherwise it holds the connection
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"content length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde", false, 200,
         "abcde"},
        {"up to the close", "GET", "HTTP/1.0 200 OK\r\n\r\naté o fim", true, 200, "até o fim"},
        {"chunks with extensions and trailers", "GET",
         "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n"
         "A \r\n0123456789\r\n0\r\nX-Fim: sim\r\n\r\n",
         false, 201, "abc0123456789"},
        {"bare line feeds", "GET", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, 200, "ok"},
        {"interim answers skipped", "POST",
         "HTTP/1.1 100 Continue\r\nX-Antes: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz",
         false, 200, "z"},
        {"head has no body", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", false, 200,
         ""},
        {"no content", "DELETE", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, 204,
         ""},
        {"not modified", "GET", "HTTP/1.1 304 Not Modified\r\n\r\n", false, 304, ""},
        {"empty body", "GET", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 404,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.closes ? answerAndClose(c.answer) : answerAndHold(c.answer));
        const HttpResponse res = HttpExecute(requestTo(server, c.method));
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.body, c.body);
        EXPECT_TRUE(res.header("X-Antes").isEmpty()); // an interim answer's headers are dropped
    }
}

TEST(HttpPlain, HeadersOfTheFinalAnswerKeepTheirNames) {
    RawServer server(answerAndHold("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                   "X-Duas-Partes:  a: b \r\nContent-Length: 0\r\n\r\n"));
    const HttpResponse res = HttpExecute(requestTo(server));
    ASSERT_EQ(res.headers.size(), 3);
    EXPECT_EQ(res.headers[0].first, "Content-Type");
    EXPECT_EQ(res.header("x-duas-partes"), "a: b");
}

TEST(HttpPlain, AChunkedGzipAnswerReachesOnDataWhileItArrives) {
    QByteArray payload;
    for (int i = 0; i < 200000; ++i)
        payload.append(char('a' + (i * 7919) % 26));
    const QByteArray packed = GzipCompress(payload, 1);
    std::atomic<qsizetype> delivered = 0;
    std::atomic<bool> streamed = false;
    RawServer server([&](int fd, const QByteArray&) {
        const qsizetype half = packed.size() / 2;
        SendRaw(fd,
                "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (qsizetype at = 0; at < half; at += 1000)
            SendRaw(fd, chunked({packed.mid(at, std::min<qsizetype>(1000, half - at))}, ""));
        // The rest only once the client has handed on what it got so far.
        waitUntil([&] { return delivered > 0; });
        streamed = delivered > 0;
        SendRaw(fd, chunked({packed.mid(half)}));
        WaitForPeerClose(fd, 5000);
    });
    HttpRequest req = requestTo(server, "POST");
    QByteArray received;
    int pieces = 0;
    req.onData = [&](const char* data, qsizetype size) {
        received.append(data, size);
        delivered += size;
        ++pieces;
        return true;
    };
    const HttpResponse res = HttpExecute(req);
    EXPECT_TRUE(streamed);
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(received, payload);
    EXPECT_TRUE(res.body.isEmpty());
}

TEST(HttpPlain, APackedAnswerIsUnpackedOnlyWhenAskedFor) {
    const QByteArray packed = GzipCompress("conteúdo");
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                              QByteArray::number(packed.size()) + "\r\n\r\n" + packed;
    RawServer server(answerAndHold(answer));
    HttpRequest req = requestTo(server);
    EXPECT_EQ(HttpExecute(req).body, "conteúdo");
    req.acceptGzip = false;
    EXPECT_EQ(HttpExecute(req).body, packed);
    EXPECT_FALSE(server.lastRequest().contains("Accept-Encoding"));
}

TEST(HttpPlain, TheRequestCarriesWhatLibcurlSent) {
    RawServer server(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest req = requestTo(server, "POST");
    req.headers = {{"Content-Type", "application/json"}, {"X-Vazio", ""}, {"Expect", ""}};
    req.userName = "usuário";
    req.password = "s:enha";
    req.body = QByteArray(5000, 'x');
    req.compressBody = true;
    HttpExecute(req);
    const QByteArray sent = server.lastRequest();
    const qsizetype headEnd = sent.indexOf("\r\n\r\n");
    const QByteArray head = sent.left(headEnd + 2);
    const QByteArray body = sent.mid(headEnd + 4);
    EXPECT_TRUE(head.startsWith("POST /caminho?a=1 HTTP/1.1\r\n")) << head.constData();
    for (const QByteArray& line :
         {"Host: 127.0.0.1:" + QByteArray::number(server.port()),
          "Authorization: Basic " + QByteArray("usuário:s:enha").toBase64(),
          QByteArray("Accept-Encoding: gzip"), QByteArray("Content-Encoding: gzip"),
          QByteArray("Content-Type: application/json"),
          "Content-Length: " + QByteArray::number(body.size())})
        EXPECT_TRUE(head.contains("\r\n" + line + "\r\n")) << line.constData();
    EXPECT_EQ(head.count("Content-Type"), 1);
    EXPECT_FALSE(head.contains("Expect")) << "the server would wait for 100 Continue";
    EXPECT_FALSE(head.contains("X-Vazio"));
    EXPECT_EQ(DescompactarBytes(body), req.body);
}

TEST(HttpPlain, ABrokenAnswerIsATransportFailure) {
    const QByteArray bigHead =
        "HTTP/1.1 200 OK\r\n" + QByteArray("X-Grande: ") + QByteArray(200 * 1024, 'h') + "\r\n\r\n";
    struct Case {
        const char* name;
        RawServer::Script script;
        int code;
        // What the user reads: the connection dropped, or the server answered nonsense.
        bool dropped;
    };
    const Case cases[] = {
        {"closed before answering", answerAndClose(""), CURLE_GOT_NOTHING, true},
        {"not http", answerAndHold("SSH-2.0-OpenSSH_9.2\r\n"), CURLE_WEIRD_SERVER_REPLY, false},
        {"bad status line", answerAndHold("HTTP/1.1 2x0 OK\r\n\r\n"), CURLE_WEIRD_SERVER_REPLY,
         false},
        {"head too big", answerAndHold(bigHead), CURLE_WEIRD_SERVER_REPLY, false},
        {"bad length", answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\n"),
         CURLE_WEIRD_SERVER_REPLY, false},
        {"bad chunk size",
         answerAndHold("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"),
         CURLE_RECV_ERROR, true},
        {"chunk without its line end",
         answerAndHold("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n"),
         CURLE_RECV_ERROR, true},
        {"body cut short", answerAndClose("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"),
         CURLE_PARTIAL_FILE, true},
        {"chunks cut short",
         answerAndClose("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"),
         CURLE_PARTIAL_FILE, true},
        {"head cut short", answerAndClose("HTTP/1.1 200 OK\r\nContent-"), CURLE_RECV_ERROR, true},
        {"reset", [](int fd, const QByteArray&) { ResetConnection(fd); }, CURLE_RECV_ERROR, true},
        {"corrupt gzip",
         answerAndHold("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 6\r\n\r\n"
                       "garbag"),
         CURLE_BAD_CONTENT_ENCODING, false},
        {"gzip cut short",
         answerAndHold("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n" +
                       GzipCompress(QByteArray(1000, 'q')).left(10)),
         CURLE_BAD_CONTENT_ENCODING, false},
        {"unknown coding",
         answerAndHold("HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 1\r\n\r\nx"),
         CURLE_BAD_CONTENT_ENCODING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.script);
        // The server holds the connection past the request's time limit: a client that waited
        // for the server to close would end in a time-out, not in the failure it met.
        const EHttp e = FailureOf(requestTo(server));
        EXPECT_EQ(e.curlCode(), c.code) << e.technical().toStdString();
        EXPECT_TRUE(e.technical().startsWith(HttpCodeText(c.code) + ": "))
            << e.technical().toStdString();
        const QString expected =
            c.dropped ? QStringLiteral("A conexão com 127.0.0.1:%1 caiu no meio da comunicação. "
                                       "Verifique a rede e tente novamente.")
                      : QStringLiteral("A comunicação com 127.0.0.1:%1 falhou. Verifique a "
                                       "conexão com a rede e tente novamente.");
        EXPECT_EQ(e.advice(), expected.arg(server.port()));
    }
}

// The process's locale for a scope: the system's own texts (strerror) follow its language.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
        : before_(std::setlocale(LC_ALL, nullptr)), set_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool set() const { return set_; }

private:
    std::string before_;
    bool set_;
};

TEST(HttpPlain, ConnectingFailsAsLibcurlTellsIt) {
    // The system's reason follows the language the program runs in, whatever the test's own.
    struct Case {
        const char* locale;
        const char* reason;
    };
    const Case cases[] = {
        {"C.UTF-8", "Connection refused"},
        {"pt_BR.UTF-8", "Conexão recusada"},
    };
    const int port = ClosedPort();
    HttpRequest req;
    req.url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedLocale locale(c.locale);
        if (!locale.set()) {
            ADD_FAILURE() << c.locale << " is not installed here (scripts/install-deps makes it)";
            continue;
        }
        const EHttp refused = FailureOf(req);
        EXPECT_EQ(refused.curlCode(), CURLE_COULDNT_CONNECT);
        EXPECT_EQ(refused.technical(),
                  QStringLiteral("Couldn't connect to server: Failed to connect to 127.0.0.1 port "
                                 "%1: %2")
                      .arg(port)
                      .arg(QString::fromUtf8(c.reason)));
    }

    req.url = QStringLiteral("http://nao-existe.invalid:7002/");
    req.connectTimeoutMs = 30000;
    const EHttp unknown = FailureOf(req);
    EXPECT_EQ(unknown.curlCode(), CURLE_COULDNT_RESOLVE_HOST) << unknown.technical().toStdString();
    EXPECT_TRUE(
        unknown.advice().startsWith("O servidor nao-existe.invalid:7002 não foi encontrado"));
}

TEST(HttpPlain, HostsAreNamesOrAddressesOfEitherFamily) {
    RawServer v4(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv4"));
    HttpRequest req;
    req.url = QStringLiteral("http://localhost:%1/").arg(v4.port());
    EXPECT_EQ(HttpExecute(req).body, "v4"); // tried in turn when localhost is ::1 first
    EXPECT_TRUE(v4.lastRequest().contains(
        QStringLiteral("\r\nHost: localhost:%1\r\n").arg(v4.port()).toLatin1()));

    RawServer v6(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv6"), true, "::1");
    if (!v6.listening())
        GTEST_SKIP() << "no IPv6 loopback here";
    req.url = v6.url("/");
    EXPECT_EQ(HttpExecute(req).body, "v6");
    EXPECT_TRUE(v6.lastRequest().contains(
        QStringLiteral("\r\nHost: [::1]:%1\r\n").arg(v6.port()).toLatin1()));
}

TEST(HttpPlain, TimeLimitsForConnectingAndForTheWholeRequest) {
    Blackhole off;
    HttpRequest req;
    req.url = off.url();
    req.connectTimeoutMs = 300;
    // Each limit alone ends the request: were one ignored, the other would end it with
    // another text.
    req.timeoutMs = int(kWaitBound.count()) * 2;
    const EHttp connecting = FailureOf(req);
    EXPECT_TRUE(connecting.timedOut()) << connecting.technical().toStdString();
    EXPECT_TRUE(connecting.technical().startsWith("Timeout was reached: Connection timed out"))
        << connecting.technical().toStdString();

    // A body that stops halfway: the whole request's limit ends it before the server closes.
    RawServer server(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"));
    req.url = server.url("/");
    req.timeoutMs = 300;
    const EHttp whole = FailureOf(req);
    EXPECT_TRUE(whole.timedOut()) << whole.technical().toStdString();
    EXPECT_TRUE(whole.technical().contains("with 3 out of 10 bytes received"))
        << whole.technical().toStdString();
}

TEST(HttpPlain, ACancelStopsAConnectionThatIsNotAnsweredAndACancelledRequestMakesNone) {
    Blackhole off;
    HttpRequest req;
    req.url = off.url();
    // Longer than the wait below: only the cancel can end the request in time.
    req.connectTimeoutMs = int(kWaitBound.count()) * 2;
    req.cancel = std::make_shared<HttpCancel>();
    // Cancelled once the request is under way (it has asked about its progress).
    std::atomic<bool> connecting = false;
    req.progress = [&](qint64, qint64, qint64, qint64) {
        connecting = true;
        return true;
    };
    std::thread other([&] {
        waitUntil([&] { return connecting.load(); });
        req.cancel->cancel();
    });
    const EHttp cancelled = FailureOf(req);
    other.join();
    EXPECT_TRUE(cancelled.aborted()) << cancelled.technical().toStdString();

    // A request cancelled before it starts connects nowhere: the server's next connection is
    // the plain request that follows.
    RawServer server(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    req.url = server.url("/");
    req.progress = nullptr;
    EXPECT_TRUE(FailureOf(req).aborted());
    req.cancel.reset();
    EXPECT_EQ(HttpExecute(req).status, 200);
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpPlain, ProgressIsAskedWhileNothingArrives) {
    // Calls made while the body waits at 2 of its 4 bytes; the server sends the rest only
    // after three of them.
    std::atomic<int> whilePaused = 0;
    RawServer server([&](int fd, const QByteArray&) {
        SendRaw(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
        waitUntil([&] { return whilePaused >= 3; });
        SendRaw(fd, "cd");
        WaitForPeerClose(fd, int(kWaitBound.count()));
    });
    HttpRequest req = requestTo(server);
    req.timeoutMs = int(kWaitBound.count()) * 2;
    qint64 lastTotal = 0;
    req.progress = [&](qint64 received, qint64 total, qint64, qint64) {
        if (received == 2)
            ++whilePaused;
        lastTotal = total;
        return true;
    };
    EXPECT_EQ(HttpExecute(req).body, "abcd");
    EXPECT_GE(whilePaused, 3);
    EXPECT_EQ(lastTotal, 4);

    // A progress callback that stops a request waiting for data stops it at its next call.
    RawServer holding(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"));
    req = requestTo(holding);
    req.timeoutMs = int(kWaitBound.count()) * 2;
    req.progress = [](qint64 received, qint64, qint64, qint64) { return received < 2; };
    EXPECT_TRUE(FailureOf(req).aborted());
}

// Sets an environment variable for a test's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = QByteArray(old);
        ::setenv(name, value.constData(), 1);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->constData(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

TEST(HttpPlain, ARequestAProxyWouldCarryGoesThroughLibcurl) {
    RawServer proxy(answerAndClose("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy"));
    RawServer direct(answerAndHold("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndireto"));
    const ScopedEnvironment noNoProxy("no_proxy", "");
    const ScopedEnvironment noNoProxyUpper("NO_PROXY", "");
    const ScopedEnvironment viaProxy("http_proxy", proxy.url("").toLatin1());
    HttpRequest req = requestTo(direct);
    EXPECT_EQ(HttpExecute(req).body, "proxy");
    EXPECT_TRUE(proxy.lastRequest().startsWith("GET " + req.url.toLatin1() + " HTTP/1.1"))
        << proxy.lastRequest().constData();

    const ScopedEnvironment except("no_proxy", "example.com, 127.0.0.1");
    EXPECT_EQ(HttpExecute(req).body, "direto");
}

TEST(HttpPlain, OnlyPlainRequestsLibcurlWouldSendUnchangedAreTheProgramsOwn) {
    struct Case {
        const char* url;
        const char* host; // nullptr: libcurl's
        int port;
        const char* hostHeader;
        const char* target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:7002/TServer/open?x=1", "127.0.0.1", 7002, "127.0.0.1:7002",
         "/TServer/open?x=1"},
        {"http://[::1]:7002/a", "::1", 7002, "[::1]:7002", "/a"},
        {"HTTP://Servidor.Loja", "Servidor.Loja", 80, "Servidor.Loja", "/"},
        {"http://servidor:80?consulta", "servidor", 80, "servidor", "/?consulta"},
        {"http://servidor/a#trecho", "servidor", 80, "servidor", "/a"},
        {"https://127.0.0.1/", nullptr, 0, nullptr, nullptr},
        {"ftp://127.0.0.1/", nullptr, 0, nullptr, nullptr},
        {"http://usuario:senha@servidor/", nullptr, 0, nullptr, nullptr},
        {"http://servidor:/", nullptr, 0, nullptr, nullptr},
        {"http://servidor:70000/", nullptr, 0, nullptr, nullptr},
        {"http://127.1/", nullptr, 0, nullptr, nullptr},
        {"http://[::1/", nullptr, 0, nullptr, nullptr},
        {"http://[fe80::1%25eth0]/", nullptr, 0, nullptr, nullptr},
        {"http://servidor/a b", nullptr, 0, nullptr, nullptr},
        {"http://servidor/ação", nullptr, 0, nullptr, nullptr},
        {"http://servidor/a/../b", nullptr, 0, nullptr, nullptr},
        {"http://", nullptr, 0, nullptr, nullptr},
        {"", nullptr, 0, nullptr, nullptr},
    };
    const ScopedEnvironment noProxy("http_proxy", "");
    const ScopedEnvironment noAllProxy("all_proxy", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest req;
        req.url = QString::fromUtf8(c.url);
        const std::optional<PlainHttpTarget> target = PlainHttpTargetOf(req);
        ASSERT_EQ(target.has_value(), c.host != nullptr);
        if (!target)
            continue;
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->hostHeader, c.hostHeader);
        EXPECT_EQ(target->target, c.target);
    }

    HttpRequest req;
    req.url = QStringLiteral("http://servidor/");
    for (const auto& header : HttpHeaders{{"X-Quebra", "a\r\nX-Outro: b"},
                                          {"Content-Length", "3"},
                                          {"Expect", "100-continue"}}) {
        req.headers = {header};
        EXPECT_FALSE(PlainHttpTargetOf(req)) << header.first.constData();
    }
    req.headers = {{"Expect", ""}};
    EXPECT_TRUE(PlainHttpTargetOf(req));
    req.method = "GET /outro";
    EXPECT_FALSE(PlainHttpTargetOf(req));
    req.method = "GET";
    req.followRedirects = true;
    EXPECT_FALSE(PlainHttpTargetOf(req));
}

TEST(HttpPlain, ProxySettingsApplyUnlessNoProxyNamesTheHost) {
    struct Case {
        const char* httpProxy;
        const char* allProxy;
        const char* noProxy;
        const char* host;
        bool applies;
    };
    const Case cases[] = {
        {"", "", "", "servidor", false},
        {"http://proxy:3128", "", "", "servidor", true},
        {"", "socks5://proxy:1080", "", "servidor", true},
        {"http://proxy:3128", "", "*", "servidor", false},
        {"http://proxy:3128", "", "loja.com.br", "servidor.loja.com.br", false},
        {"http://proxy:3128", "", ".loja.com.br", "Servidor.Loja.com.br", false},
        {"http://proxy:3128", "", "loja.com.br", "outraloja.com.br", true},
        {"http://proxy:3128", "", "10.0.0.5, 192.168.0.1", "192.168.0.1", false},
        {"http://proxy:3128", "", "192.168.0.0/16", "192.168.0.1", true}, // libcurl judges
        {"http://proxy:3128", "", "[::1]", "::1", false},
    };
    const ScopedEnvironment noUpperHttp("HTTP_PROXY", "");
    const ScopedEnvironment noUpperAll("ALL_PROXY", "");
    const ScopedEnvironment noUpperNo("NO_PROXY", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.noProxy);
        const ScopedEnvironment http("http_proxy", c.httpProxy);
        const ScopedEnvironment all("all_proxy", c.allProxy);
        const ScopedEnvironment no("no_proxy", c.noProxy);
        EXPECT_EQ(ProxyMayApply(c.host), c.applies);
    }
}

} // namespace
