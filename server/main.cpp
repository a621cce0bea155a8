// zarazorede-server: the middleware the program talks to (see docs/remote-protocol.md).
//
//   zarazorede-server --config FILE [--port N] [--listen ADDRESS] [--verbose]
//
// --port 0 picks a free port. Once listening it prints "listening on ADDRESS:PORT" on
// standard output. TERM or INT stops it within a few seconds, cancelling the statements
// that run.
#include "server/command_line.h"
#include "server/http_server.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Past this after TERM or INT, the process ends whatever still runs.
constexpr auto kStopGrace = std::chrono::seconds(5);
// Past this after TERM or INT, database work that its cancels have not ended is work the
// engine does not interrupt: nothing waits for it, and it does not hold the server up.
constexpr auto kEngineGrace = std::chrono::seconds(2);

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
#ifdef ZZ_SERVER_TEST_HOOKS
        // A test hook, built only into the tests' own server (ZZ_SERVER_TEST_HOOKS).
        else if (args.is("--test-pause-after-first-change"))
            o.pauseAfterFirstChangeMs = std::atoi(args.value());
#endif
        else
            args.usage();
    }
    if (o.config.isEmpty())
        args.usage();
    return o;
}

// Stops the server on TERM or INT, taken by this thread with sigwait so stopping never runs
// inside a signal handler. A statement the engine goes on with after its cancels (it does not
// look for them everywhere) has no client waiting and changes nothing (reads run read-only):
// the process ends without it, as a normal stop.
//
// The service is asked under `serviceMutex` while `serviceAlive`: main ends it first.
std::mutex serviceMutex;
bool serviceAlive = true;

std::size_t runningWork(RemoteService& service) {
    std::lock_guard lock(serviceMutex);
    return serviceAlive ? service.runningWork() : 0;
}

void stopOnSignal(sigset_t wanted, HttpService& http, RemoteService& service) {
    std::thread([wanted, &http, &service] {
        int sig = 0;
        sigwait(&wanted, &sig);
        const auto start = std::chrono::steady_clock::now();
        http.stop();
        std::this_thread::sleep_until(start + kEngineGrace);
        if (const std::size_t stuck = runningWork(service); stuck > 0) {
            std::fprintf(stderr,
                         "o servidor encerra sem esperar %zu instrução(ões) que o banco não "
                         "interrompeu\n",
                         stuck);
            std::fflush(stdout);
            _exit(0);
        }
        std::this_thread::sleep_until(start + kStopGrace);
        std::fprintf(stderr, "o servidor não parou a tempo; encerrando\n");
        _exit(1);
    }).detach();
}

// Nothing the server does may follow the language of the machine: the embedded engine writes
// floating-point numbers as text (a search of "422.71" in a DOUBLE PRECISION column) through
// the C library, which would put a decimal comma under pt_BR. The process takes the C rules,
// in UTF-8, before anything reads them.
void pinLanguage() {
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C.UTF-8");
}

// Every open connection takes a descriptor: allow as many as the system lets this process.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// What requests give back must leave the process, or the memory budget (MEMORIA_MB) bounds
// nothing: blocks of a megabyte or more get mappings of their own, returned to the system when
// freed. (Left alone, the C library raises that threshold up to 32 MB as large blocks are
// freed, and keeps what smaller ones held in each worker's arena.)
void returnFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

} // namespace

int main(int argc, char** argv) {
    pinLanguage();
    const Options opt = parse(argc, argv);
    QCoreApplication app(argc, argv); // takes the locale pinned above

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    returnFreedMemory();

    try {
        ServerSettings settings = ServerSettings::load(opt.config);
        if (opt.port >= 0)
            settings.port = opt.port;
        if (!opt.listen.isEmpty())
            settings.listenAddress = opt.listen;
        settings.checkSafeToListen();
        if (settings.emptyLogin())
            std::fprintf(stderr,
                         "aviso: o servidor aceita clientes sem login; defina USUARIO e SENHA "
                         "na seção [SERVIDOR] de %s\n",
                         qPrintable(settings.fileName));
        RemoteService service(settings);
        service.setPauseAfterFirstChange(opt.pauseAfterFirstChangeMs);
        HttpService http(service);
        http.setVerbose(opt.verbose);
        const int port = http.bind(settings.listenAddress.toStdString(), settings.port);
        std::printf("listening on %s:%d\n", qPrintable(settings.listenAddress), port);
        std::fflush(stdout);
        stopOnSignal(stopSignals, http, service);
        http.run();
        std::lock_guard lock(serviceMutex);
        serviceAlive = false;
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
