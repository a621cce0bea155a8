/*
 * Supports the benchmarks that drive the middleware server: reads their paired options, makes or
 * reuses the demo database file, then writes an ini for the server and starts it as a child
 * process, reading back the port it listens on. Each helper registers a BenchUndoOnFailure in
 * gUndos while it is alive. BenchFail exits without unwinding, so it first runs those undos,
 * newest first, to stop servers and remove the temporary folder. A BenchServer takes its folder
 * and path from a BenchDatabase that must already exist.
 */
#include "bench/common/benchserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// What a failure must not leave behind, as long as its owner is alive: std::exit runs no
// destructor of the objects on the stack. Undone last first (a server before the folder of
// its database).
std::vector<BenchUndoOnFailure*> gUndos;

// Each entry is popped before its undo runs, so an undo that itself ends in BenchFail does not run
// it again.
void cleanUpAfterFailure() {
    while (!gUndos.empty()) {
        BenchUndoOnFailure* last = gUndos.back();
        gUndos.pop_back();
        last->undo();
    }
}

} // namespace

BenchUndoOnFailure::BenchUndoOnFailure(std::function<void()> undo) : undo_(std::move(undo)) {
    gUndos.push_back(this);
}

BenchUndoOnFailure::~BenchUndoOnFailure() {
    // A helper destroyed normally leaves the list, so a later failure never calls into a dead
    // object.
    gUndos.erase(std::remove(gUndos.begin(), gUndos.end(), this), gUndos.end());
}

void BenchFail(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message));
    cleanUpAfterFailure();
    std::exit(1);
}

BenchOptions ParseBenchOptions(int argc, char** argv) {
    BenchOptions options;
    // Arguments are read as flag–value pairs: "prog --orders 500 --dir /x" gives 500 orders kept
    // in /x. An unknown flag skips its value too, a last unpaired token is ignored, and a
    // non-number gives 0 orders.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!qstrcmp(argv[i], "--orders"))
            options.orders = QString::fromLatin1(argv[i + 1]).toInt();
        else if (!qstrcmp(argv[i], "--dir"))
            options.dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    return options;
}

// temporary_ is declared before folder_, so its path exists when this initializer reads it. undo_
// is registered before the body, so a failure below removes the temporary folder; a folder given
// by --dir is kept.
BenchDatabase::BenchDatabase(const BenchOptions& options)
    : folder_(options.dir.isEmpty() ? temporary_.path() : options.dir),
      undo_([this, keep = !options.dir.isEmpty()] {
          if (!keep)
              temporary_.remove();
      }) {
    QDir().mkpath(folder_);
    path_ = QDir(folder_).absoluteFilePath(QStringLiteral("bench-%1.fdb").arg(options.orders));
    if (QFileInfo::exists(path_))
        return;
    // What an interrupted run left under the other name is made again.
    const QString making = path_ + QStringLiteral(".parcial");
    QFile::remove(making);
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QString::fromUtf8(ZZ_DEMODB_EXE),
                    {making, QStringLiteral("--orders"), QString::number(options.orders)});
    if (!generator.waitForFinished(-1) || generator.exitStatus() != QProcess::NormalExit ||
        generator.exitCode() != 0) {
        QFile::remove(making);
        BenchFail(QStringLiteral("a base de demonstração não foi criada"));
    }
    if (!QFile::rename(making, path_))
        BenchFail(QStringLiteral("não consegui renomear %1 para %2").arg(making, path_));
}

BenchServer::BenchServer(const BenchDatabase& database, const BenchDatabaseHost& where,
                         const QString& address, int port, const QString& settings)
    : welcome_(where.host + u'|' + database.path()), address_(address), undo_([this] { stop(); }) {
    const QString ini =
        QDir(database.folder()).absoluteFilePath(QStringLiteral("bench-server.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        BenchFail(QStringLiteral("não consegui escrever ") + ini);
    // The six arguments fill %1 to %6 in order, so the extra settings lines close the [SERVIDOR]
    // section.
    f.write(QStringLiteral("[SERVIDOR]\nENDERECO=%1\nUSUARIO=%2\nSENHA=%3\n%6\n[BASES]\nB=%4\n"
                           "[FIREBIRD]\nSENHA=%5\n")
                .arg(address, login(), password(), welcome_, where.password, settings)
                .toUtf8());
    f.close();
    process_.start(
        QString::fromUtf8(ZZ_SERVER_EXE),
        {QStringLiteral("--config"), ini, QStringLiteral("--port"), QString::number(port)});
    if (!process_.waitForReadyRead(30000))
        BenchFail(QStringLiteral("o servidor não iniciou"));
    const QByteArray line = process_.readAllStandardOutput().trimmed();
    // Only the text after the last ':' of the first output is kept: a line ending ":41234" gives
    // port 41234.
    port_ = line.mid(line.lastIndexOf(':') + 1).toInt();
}

BenchServer::~BenchServer() {
    stop();
}

void BenchServer::stop() {
    // Makes a second call, from the destructor after an explicit stop, do nothing.
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process_.processId()), SIGTERM);
    process_.waitForFinished(10000);
}
