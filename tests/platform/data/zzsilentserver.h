#pragma once
// A loopback server that takes connections (the kernel completes them) and never answers, as
// a middleware that hangs; or, not listening, a port that refuses them at once.
#include "platform/data/kvremoteconnection.h"

#include "tests/common/loopback.h"

#include <unistd.h>

class SilentServer {
public:
    explicit SilentServer(bool listening = true) {
        fd_ = BindLoopback(port_);
        if (listening)
            ::listen(fd_, 16);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    void point(RemoteConnection& c) const {
        c.setHost("127.0.0.1");
        c.setPort(port_);
    }

private:
    int fd_;
    int port_;
};
