#pragma once
// The HTTP side of the remote data service: routes under the pooler path, HTTP basic
// authentication with the middleware login, request bodies read within the size limit
// (inflated ones too), gzip answers for clients that accept them. The connections are
// HttpConnections' business.
#include <memory>
#include <string>

#include "server/http_connections.h"
#include "server/login_throttle.h"
#include "server/remote_service.h"

class RequestProcessor;

class HttpService {
public:
    explicit HttpService(RemoteService& service);
    ~HttpService();

    // Binds the listening socket; port 0 picks a free one. Returns the port; throws
    // Exception with a clear message when the address cannot be used.
    int bind(const std::string& address, int port);
    // Serves until stop() (blocking).
    void run();
    // From any thread: stops taking requests and cancels the database work that runs.
    void stop();
    void setVerbose(bool verbose) { verbose_ = verbose; }

private:
    bool authorized(const std::string& authorization) const;
    // The connections' gate: a refused login is logged, and answered after the delay its
    // address has earned.
    Admission admit(const std::string& authorization, const std::string& address);
    void routes();

    RemoteService& service_;
    std::unique_ptr<RequestProcessor> http_;
    std::unique_ptr<HttpConnections> connections_;
    LoginThrottle throttle_;
    bool verbose_ = false;
};

// Whether an Authorization header carries this login: the "Basic" scheme (any case) and
// Base64 of "login:password" in UTF-8. No header counts as an empty login and password.
bool BasicAuthorizationMatches(const std::string& authorization, const QString& login,
                               const QString& password);
