#include "server/http_server.h"

#include "platform/data/protocol/kvwire.h"
#include "platform/net/kvgzip.h"
#include "server/http_connections.h"
#include "server/http_stream.h"
#include "server/memory_budget.h"
#include "server/open_stream.h"
#include "server/streamed_answer.h"
#include "server/watched_attachment.h"

#include <httplib.h>

#include <QDateTime>

#include <chrono>
#include <cstdio>

// The HTTP library's request reading and answering, driven by HttpConnections one request at
// a time.
class RequestProcessor : public httplib::Server {
public:
    // The library writes streamed answers only while it believes it listens (its listening
    // socket is valid); the sockets are HttpConnections' business, so it is told one is.
    RequestProcessor() { svr_sock_ = kStreaming; }
    bool process(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }

private:
    static constexpr socket_t kStreaming = 0;
};

namespace {

constexpr char kJsonType[] = "application/json; charset=utf-8";
// Small answers are not worth a gzip header and dictionary.
constexpr size_t kCompressFrom = 1024;

using Handled = httplib::Server::HandlerResponse;

std::string route(const std::string& operation) {
    return std::string(kPoolerPath) + "/" + operation;
}

void setError(httplib::Response& res, int status, const QString& text) {
    res.status = status;
    const QByteArray body = ErrorAnswer(text);
    res.set_content(body.constData(), size_t(body.size()), kJsonType);
}

QString statusText(int status, std::size_t maxRequestBytes) {
    switch (status) {
    case 404:
        return QStringLiteral("Operação desconhecida.");
    case 413:
        return RequestTooLargeText(maxRequestBytes);
    case 414:
        return QStringLiteral("Endereço da requisição longo demais.");
    case 415:
        return QStringLiteral("Compressão da requisição não suportada (use gzip).");
    default:
        return QStringLiteral("Requisição HTTP inválida (erro %1).").arg(status);
    }
}

// Framing a proxy and this server could read differently is refused.
bool ambiguousLength(const httplib::Request& req) {
    return req.get_header_value_count("Content-Length") > 1 ||
           (req.has_header("Content-Length") && req.has_header("Transfer-Encoding"));
}

// A body must say its length (or come in chunks); without it HTTP/1.1 has none, while the
// library would read until the client closes.
bool lengthMissing(const httplib::Request& req) {
    if (req.has_header("Content-Length"))
        return false;
    return QByteArray::fromStdString(req.get_header_value("Transfer-Encoding"))
               .trimmed()
               .compare("chunked", Qt::CaseInsensitive) != 0;
}

// The length the request announces as a number, 0 when it announces none.
std::size_t announcedLength(const httplib::Request& req) {
    std::size_t n = 0;
    for (char c : req.get_header_value("Content-Length")) {
        if (c < '0' || c > '9' || n > (std::size_t(-1) - 9) / 10)
            return 0;
        n = n * 10 + std::size_t(c - '0');
    }
    return n;
}

enum class Body { Read, TooLarge, NoMemory, Broken, NotUtf8 };

// Whether the body comes as it is to be read: neither compressed nor in chunks.
bool plainBody(const httplib::Request& req) {
    return !req.has_header("Content-Encoding") && !req.has_header("Transfer-Encoding");
}

// Reads the body into `body` (a view of what the connection received, or of `inflated`),
// inflating a compressed one, and stops as soon as it passes the limit or the server's memory
// budget cannot hold it.
Body readBody(const httplib::Request& req, const httplib::ContentReader& reader,
              const httplib::Response& res, std::size_t maxBytes, std::string_view& body,
              std::string& inflated, MemoryHold& held) {
    if (plainBody(req)) {
        // The connection received it whole, within the limit: read where it lies.
        const std::size_t length = announcedLength(req);
        ActiveRequest* active = HttpConnections::current();
        body = length == 0 ? std::string_view() : active->stream->take(length);
        if (body.size() != length)
            return Body::Broken;
        return IsValidUtf8(body) ? Body::Read : Body::NotUtf8;
    }
    bool over = false;
    bool noMemory = false;
    const bool read = reader([&](const char* data, size_t n) {
        if (n > maxBytes - inflated.size()) {
            over = true;
            return false;
        }
        if (!ReserveHeld(inflated, held, inflated.size() + n, maxBytes, MemoryBudget::kWait)) {
            noMemory = true;
            return false;
        }
        inflated.append(data, n);
        return true;
    });
    if (over || res.status == 413)
        return Body::TooLarge;
    if (noMemory)
        return Body::NoMemory;
    if (!read)
        return Body::Broken;
    body = inflated;
    return IsValidUtf8(body) ? Body::Read : Body::NotUtf8;
}

bool acceptsGzip(const httplib::Request& req) {
    return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// Takes the first piece of a streamed answer; true when that piece is the whole answer, which
// then goes as an ordinary one (with its length, compressed only when worth it).
bool startStream(OpenStream& stream, QByteArray& first) {
    stream.next(first);
    return stream.done();
}

// What the service may ask about the request's client while it works.
CallContext currentCall() {
    CallContext call;
    if (const ActiveRequest* active = HttpConnections::current()) {
        const int fd = active->fd;
        call.clientGone = [fd] { return PeerHungUp(fd); };
    }
    return call;
}

struct SentLogin {
    bool readable = false; // a Basic header that decodes, or none at all
    QString login;
    QString password;
};

// The login and password of an Authorization header; no header is an empty login and
// password.
SentLogin readAuthorization(const std::string& authorization) {
    SentLogin sent;
    if (authorization.empty()) {
        sent.readable = true;
        return sent;
    }
    const QByteArray header = QByteArray::fromStdString(authorization).trimmed();
    const qsizetype blank = header.indexOf(' ');
    if (blank < 0 || header.left(blank).compare("Basic", Qt::CaseInsensitive) != 0)
        return sent;
    const auto result = QByteArray::fromBase64Encoding(header.mid(blank + 1).trimmed(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& decoded = result.decoded;
    const qsizetype colon = result ? decoded.indexOf(':') : -1;
    if (colon < 0)
        return sent;
    sent.readable = true;
    sent.login = QString::fromUtf8(decoded.left(colon));
    sent.password = QString::fromUtf8(decoded.mid(colon + 1));
    return sent;
}

// A login as the log shows it: the sender chose it, so it may neither forge log lines nor
// fill the log.
QString loggable(const QString& login) {
    constexpr qsizetype kShown = 64;
    QString shown = login.left(kShown);
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029')
            c = u'?';
    return login.size() > kShown ? shown + QStringLiteral("...") : shown;
}

// One line on the server's log for each refused login: when, from where, as whom.
void logRefusedLogin(const std::string& address, const SentLogin& sent,
                     std::chrono::milliseconds delay) {
    const QString who = sent.readable ? QStringLiteral("usuário \"%1\"").arg(loggable(sent.login))
                                      : QStringLiteral("autorização ilegível");
    QString line = QStringLiteral("%1 login recusado de %2: %3")
                       .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                            QString::fromStdString(address), who);
    if (delay.count() > 0)
        line += QStringLiteral(" (resposta após %1 ms: tentativas demais)").arg(delay.count());
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

const char kRefusedLogin[] = "Usuário ou senha do servidor inválidos.";
const char kChallenge[] = "WWW-Authenticate: Basic realm=\"Zarazorede\"";

} // namespace

bool BasicAuthorizationMatches(const std::string& authorization, const QString& login,
                               const QString& password) {
    const SentLogin sent = readAuthorization(authorization);
    return sent.readable && sent.login == login && sent.password == password;
}

HttpService::HttpService(RemoteService& service)
    : service_(service), http_(std::make_unique<RequestProcessor>()),
      throttle_(service.settings().http.freeLoginFailures) {
    const HttpLimits& limits = service_.settings().http;
    http_->set_payload_max_length(limits.maxRequestBytes);
    http_->set_keep_alive_timeout(limits.idleSeconds);
    http_->set_keep_alive_max_count(size_t(limits.requestsPerConnection));
    routes();
    connections_ = std::make_unique<HttpConnections>(
        limits,
        [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
            return http_->process(stream, closeConnection, connectionClosed);
        },
        [this](const std::string& authorization, const std::string& address) {
            return admit(authorization, address);
        },
        CannedAnswer(200, "OK", TimeLimitText(service_.settings().query.statementSeconds)));
}

Admission HttpService::admit(const std::string& authorization, const std::string& address) {
    Admission a;
    if (authorized(authorization))
        return a;
    a.admitted = false;
    a.delay = throttle_.refused(address, LoginThrottle::Clock::now());
    logRefusedLogin(address, readAuthorization(authorization), a.delay);
    static const std::string refusal = CannedAnswer(
        401, "Unauthorized", QString::fromUtf8(kRefusedLogin), std::string(kChallenge) + "\r\n");
    a.refusal = refusal;
    return a;
}

HttpService::~HttpService() = default;

void HttpService::routes() {
    const std::size_t maxBytes = service_.settings().http.maxRequestBytes;
    const int gzipLevel = service_.settings().gzipLevel;
    auto reply = [this, gzipLevel](const httplib::Request& req, httplib::Response& res,
                                   ServiceReply r) {
        res.status = r.status;
        const bool gzip = acceptsGzip(req);
        if (r.stream && !startStream(*r.stream, r.body)) {
            // The rest is made as the client takes it, after this handler.
            HttpConnections::sendLater(std::make_unique<StreamedAnswer>(r.stream, std::move(r.body),
                                                                        gzip ? gzipLevel : 0));
            if (verbose_)
                std::fprintf(stderr, "%s %s -> %d (streamed)\n", req.method.c_str(),
                             req.path.c_str(), r.status);
            return;
        }
        if (gzip && size_t(r.body.size()) >= kCompressFrom) {
            const QByteArray packed = GzipCompress(r.body, gzipLevel);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(packed.constData(), size_t(packed.size()), kJsonType);
        } else {
            res.set_content(r.body.constData(), size_t(r.body.size()), kJsonType);
        }
        if (verbose_)
            std::fprintf(stderr, "%s %s -> %d (%lld bytes)\n", req.method.c_str(), req.path.c_str(),
                         r.status, static_cast<long long>(r.body.size()));
    };
    // Each operation reads its body within the limit, then asks the service.
    using Operation =
        std::function<ServiceReply(const httplib::Request&, QByteArrayView, const CallContext&)>;
    auto post = [this, reply, maxBytes](const std::string& path, Operation operation) {
        http_->Post(path, [=](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
            std::string_view body;
            std::string inflated;
            MemoryHold held(MemoryShare::current());
            switch (readBody(req, reader, res, maxBytes, body, inflated, held)) {
            case Body::TooLarge:
                setError(res, 413, statusText(413, maxBytes));
                return;
            case Body::NoMemory:
                setError(res, 503, MemoryBudgetRefusalText());
                return;
            case Body::NotUtf8:
                setError(res, 400,
                         QStringLiteral("Corpo da requisição com texto que não é UTF-8 válido."));
                return;
            case Body::Broken:
                setError(res, res.status >= 400 ? res.status : 400,
                         QStringLiteral("Corpo da requisição incompleto ou ilegível."));
                return;
            case Body::Read:
                break;
            }
            const QByteArrayView view(body.data(), qsizetype(body.size()));
            reply(req, res, operation(req, view, currentCall()));
        });
    };
    post(route(kOpenOperation),
         [this](const httplib::Request&, QByteArrayView body, const CallContext& call) {
             return service_.open(body, call);
         });
    post(route(kApplyOperation),
         [this](const httplib::Request&, QByteArrayView body, const CallContext& call) {
             return service_.apply(body, call);
         });
    post(route(kEventOperationPrefix) + R"(([A-Za-z0-9_]+))",
         [this](const httplib::Request& req, QByteArrayView body, const CallContext&) {
             return service_.event(QString::fromStdString(req.matches[1]), body);
         });

    // A body past the size limit is refused by the connections before it is read.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (ambiguousLength(req)) {
            setError(res, 400,
                     QStringLiteral("Tamanho da requisição ambíguo (Content-Length repetido ou "
                                    "junto de Transfer-Encoding)."));
            return Handled::Handled;
        }
        if (req.method == "POST" && lengthMissing(req)) {
            setError(res, 411, QStringLiteral("Requisição sem Content-Length."));
            return Handled::Handled;
        }
        if (authorized(req.get_header_value("Authorization")))
            return Handled::Unhandled;
        res.set_header("WWW-Authenticate", "Basic realm=\"Zarazorede\"");
        setError(res, 401, QString::fromUtf8(kRefusedLogin));
        return Handled::Handled;
    });
    // After an error the rest of the request may still be unread: the connection ends.
    const httplib::Server::HandlerWithResponse onError = [maxBytes](const httplib::Request&,
                                                                    httplib::Response& res) {
        if (ActiveRequest* active = HttpConnections::current())
            active->closeAfter = true;
        res.set_header("Connection", "close");
        if (res.body.empty())
            setError(res, res.status, statusText(res.status, maxBytes));
        return Handled::Handled;
    };
    http_->set_error_handler(onError);
}

bool HttpService::authorized(const std::string& authorization) const {
    const ServerSettings& s = service_.settings();
    return BasicAuthorizationMatches(authorization, s.login, s.password);
}

int HttpService::bind(const std::string& address, int port) {
    return connections_->bind(address, port);
}

void HttpService::run() {
    connections_->run();
}

void HttpService::stop() {
    service_.stop();
    connections_->stop();
}
