// zarazorede-server: the middleware the program talks to (see docs/remote-protocol.md).
//
//   zarazorede-server --config FILE [--port N] [--listen ADDRESS] [--verbose]
//
// --port 0 picks a free port. Once listening it prints "listening on ADDRESS:PORT" on
// standard output. TERM or INT stops it.
#include "server/http_server.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

struct Options {
    QString config;
    int port = -1;
    QString listen;
    bool verbose = false;
    int pauseAfterFirstChangeMs = 0;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "uso: zarazorede-server --config ARQUIVO [--port N] [--listen ENDERECO] "
                         "[--verbose]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (!std::strcmp(a, "--config"))
            o.config = QString::fromLocal8Bit(next());
        else if (!std::strcmp(a, "--port"))
            o.port = std::atoi(next());
        else if (!std::strcmp(a, "--listen"))
            o.listen = QString::fromLocal8Bit(next());
        else if (!std::strcmp(a, "--verbose"))
            o.verbose = true;
        else if (!std::strcmp(a, "--test-pause-after-first-change"))
            o.pauseAfterFirstChangeMs = std::atoi(next());
        else
            usage();
    }
    if (o.config.isEmpty())
        usage();
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options opt = parse(argc, argv);
    QCoreApplication app(argc, argv);

    // Signals are taken by one thread with sigwait, so stopping never runs inside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        ServerSettings settings = ServerSettings::load(opt.config);
        if (opt.port >= 0)
            settings.port = opt.port;
        if (!opt.listen.isEmpty())
            settings.listenAddress = opt.listen;
        RemoteService service(settings);
        service.setPauseAfterFirstChange(opt.pauseAfterFirstChangeMs);
        HttpService http(service);
        http.setVerbose(opt.verbose);
        const int port = http.bind(settings.listenAddress.toStdString(), settings.port);
        if (port < 0) {
            std::fprintf(stderr, "não foi possível escutar em %s:%d\n",
                         qPrintable(settings.listenAddress), settings.port);
            return 1;
        }
        std::printf("listening on %s:%d\n", qPrintable(settings.listenAddress), port);
        std::fflush(stdout);
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            http.stop();
        });
        waiter.detach();
        return http.run() ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
