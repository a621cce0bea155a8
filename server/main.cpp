// zarazorede-server: the middleware the program talks to (see docs/remote-protocol.md).
//
//   zarazorede-server --config FILE [--port N] [--listen ADDRESS] [--verbose]
//
// --port 0 picks a free port. Once listening it prints "listening on ADDRESS:PORT" on
// standard output. TERM or INT stops it.
#include "server/command_line.h"
#include "server/http_server.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct Options {
    QString config;
    int port = -1;
    QString listen;
    bool verbose = false;
    int pauseAfterFirstChangeMs = 0;
};

Options parse(int argc, char** argv) {
    CommandLine args(argc, argv,
                     "uso: zarazorede-server --config ARQUIVO [--port N] [--listen ENDERECO] "
                     "[--verbose]");
    Options o;
    while (args.next()) {
        if (args.is("--config"))
            o.config = QString::fromLocal8Bit(args.value());
        else if (args.is("--port"))
            o.port = std::atoi(args.value());
        else if (args.is("--listen"))
            o.listen = QString::fromLocal8Bit(args.value());
        else if (args.is("--verbose"))
            o.verbose = true;
        else if (args.is("--test-pause-after-first-change"))
            o.pauseAfterFirstChangeMs = std::atoi(args.value());
        else
            args.usage();
    }
    if (o.config.isEmpty())
        args.usage();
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
