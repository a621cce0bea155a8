#include "server/http_server.h"

#include "platform/data/protocol/kvwire.h"
#include "platform/net/kvgzip.h"

#include <httplib.h>

#include <cstdio>

namespace {

constexpr char kJsonType[] = "application/json; charset=utf-8";
// Small answers are not worth a gzip header and dictionary.
constexpr size_t kCompressFrom = 1024;
// Requests carry SQL and changed rows (an NF-e XML at most): far below this.
constexpr size_t kMaxRequestBytes = 256u << 20;

std::string route(const std::string& operation) {
    return std::string(kPoolerPath) + "/" + operation;
}

} // namespace

HttpService::HttpService(RemoteService& service)
    : service_(service), http_(std::make_unique<httplib::Server>()) {
    const int gzipLevel = service_.settings().gzipLevel;
    auto reply = [this, gzipLevel](const httplib::Request& req, httplib::Response& res,
                                   const ServiceReply& r) {
        res.status = r.status;
        const bool gzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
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
    auto body = [](const httplib::Request& req) {
        return QByteArrayView(req.body.data(), qsizetype(req.body.size()));
    };

    http_->set_payload_max_length(kMaxRequestBytes);
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (authorized(req.get_header_value("Authorization")))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"Zarazorede\"");
        res.set_content(R"({"error":"Usuário ou senha do servidor inválidos."})", kJsonType);
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->Post(route(kOpenOperation),
                [=, this](const httplib::Request& req, httplib::Response& res) {
                    reply(req, res, service_.open(body(req)));
                });
    http_->Post(route(kApplyOperation),
                [=, this](const httplib::Request& req, httplib::Response& res) {
                    reply(req, res, service_.apply(body(req)));
                });
    http_->Post(route(kEventOperationPrefix) + R"(([A-Za-z0-9_]+))",
                [=, this](const httplib::Request& req, httplib::Response& res) {
                    const QString name = QString::fromStdString(req.matches[1]);
                    reply(req, res, service_.event(name, body(req)));
                });
}

HttpService::~HttpService() = default;

bool HttpService::authorized(const std::string& authorization) const {
    QString login, password;
    const std::string prefix = "Basic ";
    if (authorization.rfind(prefix, 0) == 0) {
        const QByteArray decoded =
            QByteArray::fromBase64(QByteArray::fromStdString(authorization.substr(prefix.size())));
        const qsizetype colon = decoded.indexOf(':');
        if (colon < 0)
            return false;
        login = QString::fromUtf8(decoded.left(colon));
        password = QString::fromUtf8(decoded.mid(colon + 1));
    } else if (!authorization.empty()) {
        return false;
    }
    const ServerSettings& s = service_.settings();
    return login == s.login && password == s.password;
}

int HttpService::bind(const std::string& address, int port) {
    if (port == 0)
        return http_->bind_to_any_port(address);
    return http_->bind_to_port(address, port) ? port : -1;
}

bool HttpService::run() {
    return http_->listen_after_bind();
}

void HttpService::stop() {
    http_->stop();
}
