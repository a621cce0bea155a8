// The HTTP(S) client against loopback servers of the test's own.
#include "platform/net/kvgzip.h"
#include "platform/net/kvhttp.h"
#include "posprinter/util/kvutil_decompress.h"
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
    explicit Loopback(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback() {
        server_->stop();
        thread_.join();
    }
    QString url(const char* path, const char* scheme = "http") const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port_).arg(path);
    }
    httplib::Server& server() { return *server_; }

private:
    std::unique_ptr<httplib::Server> server_;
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

TEST(Http, RequestsCarryMethodHeadersBodyAndBasicAuthentication) {
    auto server = std::make_unique<httplib::Server>();
    echo(*server);
    Loopback loop(std::move(server));
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        HttpRequest req;
        req.method = method;
        req.url = loop.url("/echo");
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

TEST(Http, BodiesAreGzippedBothWays) {
    auto server = std::make_unique<httplib::Server>();
    echo(*server);
    const QByteArray big(100000, 'x');
    server->Get("/packed", [&](const httplib::Request&, httplib::Response& res) {
        const QByteArray packed = GzipCompress(big);
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed.constData(), size_t(packed.size()), "application/octet-stream");
    });
    Loopback loop(std::move(server));
    HttpRequest req;
    req.method = "POST";
    req.url = loop.url("/echo");
    req.body = "dado comprimido";
    req.compressBody = true;
    const QList<QByteArray> lines = HttpExecute(req).body.split('\n');
    EXPECT_EQ(lines[3], "gzip");
    EXPECT_EQ(lines[4], "dado comprimido"); // the server inflated it

    HttpRequest get;
    get.url = loop.url("/packed");
    const HttpResponse res = HttpExecute(get);
    EXPECT_EQ(res.header("Content-Encoding"), "gzip");
    EXPECT_EQ(res.body, big);
}

TEST(Http, ErrorStatusesAreAnswersAndRefusedConnectionsAreFailures) {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/ir",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    echo(*server);
    Loopback loop(std::move(server));
    HttpRequest req;
    req.url = loop.url("/nada");
    EXPECT_EQ(HttpExecute(req).status, 404);
    req.url = loop.url("/ir");
    EXPECT_EQ(HttpExecute(req).status, 302);
    req.followRedirects = true;
    EXPECT_EQ(HttpExecute(req).status, 200);

    req.url = QStringLiteral("http://127.0.0.1:1/");
    try {
        HttpExecute(req);
        FAIL();
    } catch (const EHttp& e) {
        EXPECT_FALSE(e.timedOut());
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// The failure a request raises.
EHttp failureOf(const HttpRequest& req) {
    try {
        HttpExecute(req);
    } catch (const EHttp& e) {
        return e;
    }
    ADD_FAILURE() << "no failure for " << req.url.toStdString();
    return EHttp({}, {}, 0);
}

// The user reads what failed and what to check in Portuguese first; libcurl's text follows on
// a line of its own for support.
void expectAdviceThenTechnical(const EHttp& e, const QString& advice) {
    EXPECT_EQ(e.advice(), advice);
    EXPECT_FALSE(e.technical().isEmpty());
    EXPECT_EQ(e.message(), advice + "\nDetalhe técnico: " + e.technical());
}

TEST(Http, FailuresSayInPortugueseWhatFailedAndWhatToCheck) {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server));
    const QString slowServer = QString(loop.url("")).remove("http://");
    struct Case {
        const char* name;
        QString url;
        int timeoutMs;
        QString advice;
    };
    const Case cases[] = {
        {"refused", "http://127.0.0.1:1/", 0,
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
        HttpRequest req;
        req.url = c.url;
        req.timeoutMs = c.timeoutMs;
        expectAdviceThenTechnical(failureOf(req), c.advice);
    }
}

TEST(Http, TheWholeRequestHasATimeLimit) {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/lento", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server));
    HttpRequest req;
    req.url = loop.url("/lento");
    req.timeoutMs = 200;
    try {
        HttpExecute(req);
        FAIL();
    } catch (const EHttp& e) {
        EXPECT_TRUE(e.timedOut()) << e.message().toStdString();
    }
}

TEST(Http, ProgressIsReportedAndCanStopADownload) {
    auto server = std::make_unique<httplib::Server>();
    const std::string payload(3 * 1024 * 1024, 'z');
    server->Get("/arquivo", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(payload, "application/zip");
    });
    Loopback loop(std::move(server));
    HttpRequest req;
    req.url = loop.url("/arquivo");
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
    try {
        HttpExecute(req);
        FAIL();
    } catch (const EHttp& e) {
        EXPECT_TRUE(e.aborted());
    }
    req.progress = nullptr;
    req.onData = [](const char*, qsizetype) { return false; };
    try {
        HttpExecute(req);
        FAIL();
    } catch (const EHttp& e) {
        EXPECT_TRUE(e.aborted());
    }
}

TEST(Http, ACancelEndsARequestTheServerLeavesUnansweredAndACancelledOneNeverStarts) {
    std::atomic<int> started = 0;
    std::atomic<bool> release = false;
    auto server = std::make_unique<httplib::Server>();
    server->Get("/parado", [&](const httplib::Request&, httplib::Response& res) {
        ++started;
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content("tarde", "text/plain");
    });
    Loopback loop(std::move(server));
    HttpRequest req;
    req.url = loop.url("/parado");
    req.timeoutMs = 60000;
    req.cancel = std::make_shared<HttpCancel>();
    std::thread other([&] {
        while (started == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        req.cancel->cancel();
    });
    try {
        HttpExecute(req);
        ADD_FAILURE() << "answered";
    } catch (const EHttp& e) {
        EXPECT_TRUE(e.aborted()) << e.message().toStdString();
    }
    other.join();
    EXPECT_FALSE(release) << "the request ended while the server still held it";

    // Cancelled before it runs: no connection is made.
    try {
        HttpExecute(req);
        ADD_FAILURE() << "answered";
    } catch (const EHttp& e) {
        EXPECT_TRUE(e.aborted()) << e.message().toStdString();
    }
    release = true;
    EXPECT_EQ(started, 1);
}

class Https : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        certs = MakeTestCertificates(dir.path());
    }
    std::unique_ptr<httplib::Server> server(int maxVersion = 0) {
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
    Loopback loop(server());
    HttpRequest req;
    req.url = loop.url("/ok", "https");
    req.caFile = certs.caFile;
    EXPECT_EQ(HttpExecute(req).body, "seguro");
    req.url = QString(req.url).replace("127.0.0.1", "localhost");
    EXPECT_EQ(HttpExecute(req).status, 200);
    req.caFile.clear(); // the system's authorities do not know the test's own
    const QString server = QString(req.url).remove("https://").section('/', 0, 0);
    expectAdviceThenTechnical(failureOf(req),
                              "A conexão segura com " + server +
                                  " não pôde ser estabelecida. Verifique a data e a hora do "
                                  "computador e o certificado do servidor.");
}

TEST_F(Https, ProtocolsOlderThanTls12AreRefused) {
    Loopback loop(server(TLS1_1_VERSION));
    HttpRequest req;
    req.url = loop.url("/ok", "https");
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
