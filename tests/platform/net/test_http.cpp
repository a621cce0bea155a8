// The HTTP(S) client against loopback servers of the test's own.
#include "platform/net/kvcurl.h"
#include "platform/net/kvgzip.h"
#include "platform/net/kvhttp.h"
#include "platform/net/kvhttpwire.h"
#include "posprinter/util/kvutil_decompress.h"
#include "tests/platform/net/zzhttpfailure.h"
#include "tests/platform/net/zztestcert.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs an httplib server on a free loopback port for the test's lifetime.
class Loopback {
public:
    explicit Loopback(std::unique_ptr<httplib::Server> server, const char* scheme = "http")
        : server_(std::move(server)), scheme_(scheme) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback() {
        server_->stop();
        thread_.join();
    }
    QString url(const char* path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port_).arg(path);
    }
    httplib::Server& server() { return *server_; }

private:
    std::unique_ptr<httplib::Server> server_;
    const char* scheme_;
    std::thread thread_;
    int port_ = 0;
};

// Answers every request with what it received.
void echo(httplib::Server& s) {
    auto handler = [](const httplib::Request& req, httplib::Response& res) {
        std::string out = req.method + "\n" + req.get_header_value("X-Teste") + "\n" +
                          req.get_header_value("Authorization") + "\n" +
                          req.get_header_value("Content-Encoding") + "\n" + req.body;
        res.set_content(out, "text/plain");
    };
    s.Get("/echo", handler);
    s.Post("/echo", handler);
    s.Put("/echo", handler);
    s.Delete("/echo", handler);
}

// The user reads what failed and what to check in Portuguese first; the transport's text
// follows on a line of its own for support.
void expectAdviceThenTechnical(const EHttp& e, const QString& advice) {
    EXPECT_EQ(e.advice(), advice);
    EXPECT_FALSE(e.technical().isEmpty());
    EXPECT_EQ(e.message(), advice + "\nDetalhe técnico: " + e.technical());
}

// The same behaviour from both transports: plain http goes through the program's own, https
// through libcurl.
class HttpBoth : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        certs_ = MakeTestCertificates(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    const char* scheme() const { return GetParam(); }
    std::unique_ptr<httplib::Server> newServer() const {
        if (QByteArray(scheme()) == "http")
            return std::make_unique<httplib::Server>();
        return std::make_unique<httplib::SSLServer>(certs_.certFile.toLocal8Bit().constData(),
                                                    certs_.keyFile.toLocal8Bit().constData());
    }
    HttpRequest requestTo(const QString& url) const {
        HttpRequest req;
        req.url = url;
        req.caFile = certs_.caFile;
        return req;
    }
    QString refusedUrl() const { return QStringLiteral("%1://127.0.0.1:1/").arg(scheme()); }

    static QTemporaryDir* dir_;
    static TestCertificates certs_;
};

QTemporaryDir* HttpBoth::dir_ = nullptr;
TestCertificates HttpBoth::certs_;

TEST_P(HttpBoth, RequestsCarryMethodHeadersBodyAndBasicAuthentication) {
    auto server = newServer();
    echo(*server);
    Loopback loop(std::move(server), scheme());
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        HttpRequest req = requestTo(loop.url("/echo"));
        req.method = method;
        req.headers.append(qMakePair(QByteArray("X-Teste"), QByteArray("valor")));
        req.body = QByteArray(method) == "GET" ? QByteArray() : QByteArray("corpo ç");
        req.userName = "usuário";
        req.password = "s:enha";
        const HttpResponse res = HttpExecute(req);
        EXPECT_EQ(res.status, 200);
        const QList<QByteArray> lines = res.body.split('\n');
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], method);
        EXPECT_EQ(lines[1], "valor");
        EXPECT_EQ(lines[2], "Basic " + QByteArray("usuário:s:enha").toBase64());
        EXPECT_EQ(lines[4], req.body);
        EXPECT_EQ(res.header("content-type"), "text/plain");
    }
}

TEST_P(HttpBoth, BodiesAreGzippedBothWays) {
    auto server = newServer();
    echo(*server);
    const QByteArray big(100000, 'x');
    server->Get("/packed", [&](const httplib::Request&, httplib::Response& res) {
        const QByteArray packed = GzipCompress(big);
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed.constData(), size_t(packed.size()), "application/octet-stream");
    });
    Loopback loop(std::move(server), scheme());
    HttpRequest req = requestTo(loop.url("/echo"));
    req.method = "POST";
    req.body = "dado comprimido";
    req.compressBody = true;
    const QList<QByteArray> lines = HttpExecute(req).body.split('\n');
    EXPECT_EQ(lines[3], "gzip");
    EXPECT_EQ(lines[4], "dado comprimido"); // the server inflated it

    const HttpResponse res = HttpExecute(requestTo(loop.url("/packed")));
    EXPECT_EQ(res.header("Content-Encoding"), "gzip");
    EXPECT_EQ(res.body, big);
}

TEST_P(HttpBoth, ErrorStatusesAreAnswersAndRefusedConnectionsAreFailures) {
    auto server = newServer();
    server->Get("/ir",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    echo(*server);
    Loopback loop(std::move(server), scheme());
    HttpRequest req = requestTo(loop.url("/nada"));
    EXPECT_EQ(HttpExecute(req).status, 404);
    req.url = loop.url("/ir");
    EXPECT_EQ(HttpExecute(req).status, 302);
    req.followRedirects = true;
    EXPECT_EQ(HttpExecute(req).status, 200);

    req.url = refusedUrl();
    try {
        HttpExecute(req);
        FAIL();
    } catch (const EHttp& e) {
        EXPECT_FALSE(e.timedOut());
        EXPECT_EQ(e.curlCode(), CURLE_COULDNT_CONNECT);
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(HttpBoth, FailuresSayInPortugueseWhatFailedAndWhatToCheck) {
    auto server = newServer();
    server->Get("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server), scheme());
    const QString slowServer = loop.url("").section('/', 2, 2);
    struct Case {
        const char* name;
        QString url;
        int timeoutMs;
        QString advice;
    };
    const Case cases[] = {
        {"refused", refusedUrl(), 0,
         "O servidor 127.0.0.1:1 não aceitou a conexão. Verifique se ele está ligado e se o "
         "endereço e a porta estão corretos."},
        {"too slow", loop.url("/lento"), 200,
         "O servidor " + slowServer +
             " não respondeu a tempo. Verifique se ele está ligado e a "
             "conexão com a rede, e tente novamente."},
        {"no host", "http://", 0,
         "O endereço \"http://\" não é válido. Verifique o endereço configurado."},
        {"no address", "", 0, "Nenhum endereço foi informado. Verifique o endereço configurado."},
        {"not the web", "ftp://127.0.0.1/arquivo", 0,
         "O endereço \"ftp://127.0.0.1/arquivo\" não é válido. Verifique o endereço configurado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest req = requestTo(c.url);
        req.timeoutMs = c.timeoutMs;
        expectAdviceThenTechnical(FailureOf(req), c.advice);
    }
}

TEST_P(HttpBoth, TheWholeRequestHasATimeLimit) {
    auto server = newServer();
    server->Get("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server), scheme());
    HttpRequest req = requestTo(loop.url("/lento"));
    req.timeoutMs = 200;
    const EHttp e = FailureOf(req);
    EXPECT_TRUE(e.timedOut()) << e.message().toStdString();
    EXPECT_FALSE(e.aborted());
}

TEST_P(HttpBoth, ProgressIsReportedAndCanStopADownload) {
    auto server = newServer();
    const std::string payload(3 * 1024 * 1024, 'z');
    server->Get("/arquivo", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(payload, "application/zip");
    });
    Loopback loop(std::move(server), scheme());
    HttpRequest req = requestTo(loop.url("/arquivo"));
    req.acceptGzip = false;
    qint64 last = 0, total = 0;
    req.progress = [&](qint64 received, qint64 receiveTotal, qint64, qint64) {
        last = received;
        total = receiveTotal;
        return true;
    };
    qsizetype streamed = 0;
    req.onData = [&](const char*, qsizetype n) {
        streamed += n;
        return true;
    };
    const HttpResponse res = HttpExecute(req);
    EXPECT_TRUE(res.body.isEmpty()); // handed over in pieces instead
    EXPECT_EQ(streamed, qsizetype(payload.size()));
    EXPECT_EQ(last, qint64(payload.size()));
    EXPECT_EQ(total, qint64(payload.size()));

    req.progress = [](qint64 received, qint64, qint64, qint64) { return received < 1024 * 1024; };
    EXPECT_TRUE(FailureOf(req).aborted());
    req.progress = nullptr;
    req.onData = [](const char*, qsizetype) { return false; };
    EXPECT_TRUE(FailureOf(req).aborted());
}

TEST_P(HttpBoth, ACancelEndsARequestTheServerLeavesUnansweredAndACancelledOneNeverStarts) {
    std::atomic<int> started = 0;
    std::atomic<bool> release = false;
    auto server = newServer();
    server->Get("/parado", [&](const httplib::Request&, httplib::Response& res) {
        ++started;
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server), scheme());
    HttpRequest req = requestTo(loop.url("/parado"));
    req.timeoutMs = 60000;
    req.cancel = std::make_shared<HttpCancel>();
    std::thread other([&] {
        while (started == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        req.cancel->cancel();
    });
    const EHttp held = FailureOf(req);
    EXPECT_TRUE(held.aborted()) << held.message().toStdString();
    other.join();
    EXPECT_FALSE(release) << "the request ended while the server still held it";

    // Cancelled before it runs: no connection is made.
    EXPECT_TRUE(FailureOf(req).aborted());
    release = true;
    EXPECT_EQ(started, 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, HttpBoth, ::testing::Values("http", "https"),
                         [](const auto& info) {
                             return std::string(info.param) == "http" ? "Own" : "Libcurl";
                         });

// The program's own transport tells its failures with libcurl's words.
TEST(Http, TheOwnTransportsTextsAreLibcurls) {
    for (const int code :
         {CURLE_FAILED_INIT, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT,
          CURLE_WEIRD_SERVER_REPLY, CURLE_PARTIAL_FILE, CURLE_WRITE_ERROR, CURLE_OUT_OF_MEMORY,
          CURLE_OPERATION_TIMEDOUT, CURLE_ABORTED_BY_CALLBACK, CURLE_GOT_NOTHING, CURLE_SEND_ERROR,
          CURLE_RECV_ERROR, CURLE_BAD_CONTENT_ENCODING})
        EXPECT_EQ(HttpCodeText(code), QString::fromUtf8(Curl().easy_strerror(CURLcode(code))))
            << code;
}

class Https : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        certs = MakeTestCertificates(dir.path());
    }
    std::unique_ptr<httplib::Server> server(int maxVersion = 0) const {
        auto s = std::make_unique<httplib::SSLServer>(certs.certFile.toLocal8Bit().constData(),
                                                      certs.keyFile.toLocal8Bit().constData());
        if (maxVersion)
            SSL_CTX_set_max_proto_version(s->ssl_context(), maxVersion);
        s->Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("seguro", "text/plain");
        });
        return s;
    }
    QTemporaryDir dir;
    TestCertificates certs;
};

TEST_F(Https, TheServersCertificateIsVerified) {
    Loopback loop(server(), "https");
    HttpRequest req;
    req.url = loop.url("/ok");
    req.caFile = certs.caFile;
    EXPECT_EQ(HttpExecute(req).body, "seguro");
    req.url = QString(req.url).replace("127.0.0.1", "localhost");
    EXPECT_EQ(HttpExecute(req).status, 200);
    req.caFile.clear(); // the system's authorities do not know the test's own
    const QString server = QString(req.url).remove("https://").section('/', 0, 0);
    expectAdviceThenTechnical(FailureOf(req),
                              "A conexão segura com " + server +
                                  " não pôde ser estabelecida. Verifique a data e a hora do "
                                  "computador e o certificado do servidor.");
}

TEST_F(Https, ProtocolsOlderThanTls12AreRefused) {
    Loopback loop(server(TLS1_1_VERSION), "https");
    HttpRequest req;
    req.url = loop.url("/ok");
    req.caFile = certs.caFile;
    EXPECT_THROW(HttpExecute(req), EHttp);
}

TEST(Gzip, EveryLevelReadsBackAndATruncatedStreamIsRefused) {
    QByteArray data;
    for (int i = 0; i < 50000; ++i)
        data.append(char(i * 7));
    for (int level : {1, 6, 9}) {
        const QByteArray packed = GzipCompress(data, level);
        EXPECT_EQ(packed.left(2), QByteArray("\x1f\x8b")) << level;
        EXPECT_EQ(DescompactarBytes(packed), data) << level;
        EXPECT_THROW(DescompactarBytes(packed.left(packed.size() / 2)), EKvDescompactar) << level;
    }
    EXPECT_EQ(DescompactarBytes(GzipCompress(QByteArray())), QByteArray());
}

} // namespace
