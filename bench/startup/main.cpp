// bench_startup: from launching the program to its login dialog on screen, against launching a
// bare Qt Widgets program to its window on screen, both under one virtual display (Xvfb) in
// alternating rounds after a warm-up. The program starts as it would at a shop: its settings
// file beside it, the middleware server answering the version check. One line per figure and
// one for the goal; the exit status is 1 when the median ratio misses it.
//
//   bench_startup [--rounds N] [--orders N] [--dir FOLDER]
//
// The server listens on the program's own port 7002, on a loopback address of this run's own,
// so a demo server on 127.0.0.1:7002 does not stand in the way.
#include "app/library/u_Biblioteca.h"
#include "bench/common/benchfigures.h"
#include "bench/common/benchserver.h"
#include "bench/startup/xmapwatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr double kGoal = 2.0;
constexpr int kTimeoutMs = 60000;
// The title of the login dialog, the first window that waits for the user.
const QByteArray kLoginTitle = QByteArrayLiteral("Tolbrin Vaduvuzu - Módulo Zarazorede Win");
const QByteArray kBareTitle = QByteArrayLiteral("bench_startup_bare");

struct Options {
    int rounds = 9;
    BenchOptions database;
};

Options parse(int argc, char** argv) {
    Options options;
    options.database = ParseBenchOptions(argc, argv);
    options.database.orders = 200; // the start-up reads no orders
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!qstrcmp(argv[i], "--rounds"))
            options.rounds = qMax(5, QByteArray(argv[i + 1]).toInt());
        else if (!qstrcmp(argv[i], "--orders"))
            options.database.orders = QByteArray(argv[i + 1]).toInt();
    }
    return options;
}

// Xvfb on the first free display; its number as ":N".
class VirtualDisplay {
public:
    VirtualDisplay() {
        process_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!process_.waitForReadyRead(30000))
            BenchFail(QStringLiteral("o Xvfb não iniciou (pacote xvfb)"));
        name_ = ':' + process_.readAllStandardOutput().trimmed();
    }
    ~VirtualDisplay() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QByteArray& name() const { return name_; }

private:
    QProcess process_;
    QByteArray name_;
};

// A loopback address of this run's own (127.0.0.0/8 all reaches this machine).
QString privateLoopback() {
    const int pid = int(getpid());
    return QStringLiteral("127.77.%1.%2").arg((pid >> 8) & 0xff).arg((pid & 0xff) | 1);
}

// The program's folder as an installation has it: the executable and its settings file.
QString installProgram(const QTemporaryDir& folder, const BenchServer& server) {
    const QString program = folder.filePath(QStringLiteral("Zarazorede"));
    // A hard link when the build shares the file system, else a copy.
    if (::link(ZZ_PROGRAMA, QFile::encodeName(program).constData()) != 0 &&
        !QFile::copy(QStringLiteral(ZZ_PROGRAMA), program))
        BenchFail(QStringLiteral("não consegui copiar o programa para ") + folder.path());
    GravarParamCfg(folder.filePath(QStringLiteral("Param.cfg")),
                   {server.address(), server.welcome(), BenchServer::login(),
                    BenchServer::password(), QStringLiteral("Bench")});
    return program;
}

struct Launch {
    double ms = 0;
    double peakKb = 0;
};

// Starts a program and waits for its window titled `title`; then ends it.
Launch launch(XMapWatch& watch, const QString& program, const QByteArray& display,
              const QByteArray& title) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setWorkingDirectory(QFileInfo(program).path());
    watch.drain();
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!watch.waitForTitle(title, kTimeoutMs))
        BenchFail(QStringLiteral("a janela \"%1\" não apareceu").arg(QString::fromUtf8(title)));
    Launch result{timer.nsecsElapsed() / 1e6, double(PeakMemoryKB(process.processId()))};
    process.kill();
    process.waitForFinished(10000);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parse(argc, argv);
    const VirtualDisplay display;
    XMapWatch watch(display.name());
    const BenchDatabase database(options.database);
    BenchServer server(database, {}, privateLoopback(), ConnectionSettings::kPort);
    QTemporaryDir folder;
    const QString program = installProgram(folder, server);
    const QString bare = QStringLiteral(ZZ_JANELA_NUA);

    // The warm-up: the first start also writes TradDev.ini beside the program.
    launch(watch, program, display.name(), kLoginTitle);
    launch(watch, bare, display.name(), kBareTitle);

    BenchSamples programMs, bareMs, ratios, programKb, bareKb;
    for (int round = 0; round < options.rounds; ++round) {
        Launch p, b;
        if (round % 2 == 0) {
            p = launch(watch, program, display.name(), kLoginTitle);
            b = launch(watch, bare, display.name(), kBareTitle);
        } else {
            b = launch(watch, bare, display.name(), kBareTitle);
            p = launch(watch, program, display.name(), kLoginTitle);
        }
        programMs.add(p.ms);
        bareMs.add(b.ms);
        ratios.add(p.ms / b.ms);
        programKb.add(p.peakKb);
        bareKb.add(b.peakKb);
    }
    server.stop();

    const QString name = QStringLiteral("startup");
    PrintFigure(name, "rounds", options.rounds, 0);
    PrintFigures(name, "program_to_login_ms", programMs);
    PrintFigures(name, "bare_window_ms", bareMs);
    PrintFigures(name, "program_to_bare_ratio", ratios);
    PrintFigure(name, "program_peak_memory_kb", programKb.median(), 0);
    PrintFigure(name, "bare_window_peak_memory_kb", bareKb.median(), 0);
    const bool met = CheckGoal("startup_program_to_bare_ratio_median", ratios.median(), kGoal);
    return met ? 0 : 1;
}
