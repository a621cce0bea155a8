#pragma once
// A full disk for this process, while the object lives: no file it writes grows past `bytes`
// (writes past the limit fail as on a full disk). Unlike a read-only folder, the limit holds
// for root too.
#include <csignal>
#include <sys/resource.h>

class DiscoCheio {
public:
    explicit DiscoCheio(rlim_t bytes) {
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &antes_);
        rlimit limite = antes_;
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~DiscoCheio() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, sinal_);
    }
    DiscoCheio(const DiscoCheio&) = delete;
    DiscoCheio& operator=(const DiscoCheio&) = delete;

private:
    rlimit antes_{};
    void (*sinal_)(int) = nullptr;
};
