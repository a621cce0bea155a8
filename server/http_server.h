#pragma once
// The HTTP side of the remote data service: routes under the pooler path, HTTP basic
// authentication with the middleware login, gzip answers for clients that accept them
// (gzip requests are inflated by the HTTP library).
#include <memory>
#include <string>

#include "server/remote_service.h"

namespace httplib {
class Server;
}

class HttpService {
public:
    explicit HttpService(RemoteService& service);
    ~HttpService();

    // Binds the listening socket; port 0 picks a free one. Returns the port, -1 on failure.
    int bind(const std::string& address, int port);
    // Serves until stop() (blocking).
    bool run();
    void stop();
    void setVerbose(bool verbose) { verbose_ = verbose; }

private:
    bool authorized(const std::string& authorization) const;

    RemoteService& service_;
    std::unique_ptr<httplib::Server> http_;
    bool verbose_ = false;
};
