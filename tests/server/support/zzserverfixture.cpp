/*
 * Runs a zarazorede-server as a child process for each test and checks how it ends. TestServer
 * builds a demo database in a temporary folder, writes a settings file naming it, then starts a
 * ServerProcess on that file. Each restart replaces the ServerProcess, so the old one is stopped
 * and checked before the new one starts. A ServerProcess reads the port and address from the
 * server's first stdout line, collects its standard error, and fails the test in its destructor on
 * an end nobody asked for, a bad exit on TERM or a sanitizer report.
 */
#include "tests/server/support/zzserverfixture.h"

#include "tests/common/childprocess.h"
#include "tests/common/waituntil.h"

#include "server/demo/demo_data.h"
#include "server/fbclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {

QString firebirdServer() {
    return qEnvironmentVariable("ZZ_FB_SERVER");
}

FbLogin firebirdLogin() {
    // The password is set only for a Firebird server; the embedded engine keeps the login's
    // defaults, and the settings file writes whichever password results.
    FbLogin login;
    if (TestServer::onFirebirdServer())
        login.password =
            qEnvironmentVariable("ZZ_FB_PASSWORD", QStringLiteral("masterkey")).toStdString();
    return login;
}

void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// A user other than root cannot share the engine's default lock folder.
void useOwnLockFolder() {
    // A FIREBIRD_LOCK the caller already set is kept; otherwise each effective user gets a lock
    // folder of its own under the temp path.
    if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = QDir::tempPath() + QStringLiteral("/zz-firebird-%1").arg(geteuid());
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
    }
}

} // namespace

// ---- one server process ----

ServerProcess::ServerProcess(const QString& settingsFile, int port, const QStringList& moreArgs) {
    dieWithTest(process_);
    QStringList args = {QStringLiteral("--config"), settingsFile, QStringLiteral("--port"),
                        QString::number(port)};
    process_.start(QString::fromUtf8(ZZ_SERVER_EXE), args + moreArgs);
    if (!process_.waitForStarted(10000))
        fail(QStringLiteral("o servidor não iniciou"));
    QByteArray out;
    while (!out.contains('\n')) {
        if (!process_.waitForReadyRead(15000))
            fail(QStringLiteral("o servidor não respondeu: ") +
                 QString::fromUtf8(process_.readAllStandardError()));
        out += process_.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    port_ = line.mid(line.lastIndexOf(':') + 1).toInt();
    address_ = QString::fromUtf8(line.mid(13, line.lastIndexOf(':') - 13));
    if (!line.startsWith("listening on ") || port_ <= 0)
        fail(QStringLiteral("saída inesperada do servidor: ") + QString::fromUtf8(line));
}

ServerProcess::~ServerProcess() {
    // The checks run in order and at most one fault is kept: a server that ended with no end
    // expected, then one that ignored TERM (killed, which marks the end expected), then a TERM
    // exit that crashed or was nonzero.
    const bool endedBefore = process_.state() == QProcess::NotRunning;
    QString fault;
    if (endedBefore) {
        if (!endExpected_)
            fault = QStringLiteral("the server ended by itself (exit %1)").arg(process_.exitCode());
    } else if (!stop(int(kWaitBound.count()))) {
        kill();
        fault = QStringLiteral("the server did not end on TERM");
    } else if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
        fault = QStringLiteral("the server ended on TERM with exit %1%2")
                    .arg(process_.exitCode())
                    .arg(process_.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
    }
    const QByteArray output = log();
    // A sanitizer report is looked for only when no other fault was found; either way the whole
    // standard error goes into the failure message.
    if (fault.isEmpty() && HasSanitizerReport(output))
        fault = QStringLiteral("the server's sanitizer reported");
    if (!fault.isEmpty())
        ADD_FAILURE() << fault.toStdString() << "; its standard error:\n" << output.toStdString();
}

bool ServerProcess::stop(int waitMs) {
    // Already ended counts as stopped, so calling it twice is harmless.
    if (process_.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(process_.processId()), SIGTERM);
    return process_.waitForFinished(waitMs);
}

bool ServerProcess::terminate(int waitMs) {
    endExpected_ = true;
    return stop(waitMs);
}

void ServerProcess::kill() {
    // Marking the end as expected keeps the destructor from reporting the killed server as one
    // that ended by itself.
    endExpected_ = true;
    if (process_.state() != QProcess::NotRunning) {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(int(kWaitBound.count()));
    }
}

bool ServerProcess::waitForLog(const QByteArray& text, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The log is checked before the clock, so text already written is found even with a zero
    // timeout; between checks it waits up to 50 ms for more output.
    while (!log().contains(text)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        process_.waitForReadyRead(50);
    }
    return true;
}

QByteArray ServerProcess::log() {
    // Standard error is drained into log_ on each call, so later calls still see everything read
    // before.
    log_ += process_.readAllStandardError();
    return log_;
}

qint64 ServerProcess::peakMemory() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is given in kB, e.g. "VmHWM:   12345 kB" gives 12345 * 1024 bytes; a file without that
    // line yields -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').at(0).toLongLong() * 1024;
    return -1;
}

void ExpectPeakGrowthBelow(const ServerProcess& server, qint64 before, qint64 bound) {
#if defined(__SANITIZE_ADDRESS__)
    (void)server, (void)before, (void)bound;
#else
    EXPECT_LT(server.peakMemory() - before, bound);
#endif
}

void ExpectPeakBelow(const ServerProcess& server, qint64 bound) {
#if defined(__SANITIZE_ADDRESS__)
    (void)server, (void)bound;
#else
    const qint64 peak = server.peakMemory();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, bound) << "peak " << (peak >> 20) << " MB";
#endif
}

bool HasSanitizerReport(const QByteArray& output) {
    return output.contains("Sanitizer") || output.contains("runtime error: ");
}

ServerExit RunServerToExit(const QStringList& args, int timeoutMs, ServerBuild build) {
    QProcess p;
    dieWithTest(p);
    // Output and error are merged so the sanitizer check and the caller see both in one buffer.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QString::fromUtf8(build == ServerBuild::Shipped ? ZZ_SHIPPED_SERVER_EXE : ZZ_SERVER_EXE),
        args);
    ServerExit e;
    e.ended = p.waitForFinished(timeoutMs);
    // On a timeout the process is killed and its exit code and output are still returned, with
    // ended false.
    if (!e.ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    e.code = p.exitCode();
    e.output = p.readAll();
    if (HasSanitizerReport(e.output))
        ADD_FAILURE() << "the server's output:\n" << e.output.toStdString();
    return e;
}

// ---- the test server ----

bool TestServer::onFirebirdServer() {
    return !firebirdServer().isEmpty();
}

TestServer::TestServer(const ServerOptions& options) : options_(options) {
    if (!dir_.isValid())
        fail(QStringLiteral("sem pasta temporária"));
    useOwnLockFolder();
    const QString path = dir_.filePath(QStringLiteral("teste.fdb"));
    // With the embedded engine firebirdServer() is empty, so the welcome starts with the bar and
    // then the path; the database name uses "server:path" only for a Firebird server.
    welcome_ = firebirdServer() + u'|' + path;
    DemoOptions demo;
    demo.orders = options.orders;
    // A fixed seed together with the fixed reference date gives every run the same demo rows.
    demo.seed = 7;
    demo.today = QDate::fromString(QString::fromLatin1(kTestToday), Qt::ISODate);
    database_ =
        onFirebirdServer() ? (firebirdServer() + u':' + path).toStdString() : path.toStdString();
    CreateDemoDatabase(database_, firebirdLogin(), demo, options.schemaOnly);

    settingsFile_ = dir_.filePath(QStringLiteral("servidor.ini"));
    QFile f(settingsFile_);
    if (!f.open(QIODevice::WriteOnly))
        fail(QStringLiteral("não consegui escrever ") + settingsFile_);
    QTextStream out(&f);
    out << "[SERVIDOR]\nENDERECO=127.0.0.1\nUSUARIO=" << login() << "\nSENHA=" << password() << "\n"
        << options.serverSettings << "\n[FIREBIRD]\nUSUARIO=SYSDBA\nSENHA="
        << QString::fromStdString(firebirdLogin().password) << "\n[BASES]\nTESTE=" << welcome_
        << "\n[VERSAO RORORUVERE]\nVERSAO=2.5.0.1\nLINK=http://127.0.0.1/Zarazorede.zip\n"
        << "MSG=Nova versão\n";
    f.close();
    start();
}

TestServer::~TestServer() = default;

void TestServer::start(int port) {
    QStringList args;
    if (options_.pauseAfterFirstChangeMs > 0)
        args << QStringLiteral("--test-pause-after-first-change")
             << QString::number(options_.pauseAfterFirstChangeMs);
    // The old process is destroyed first, so it is stopped and checked, and its port freed, before
    // a new one may bind the same port.
    process_.reset();
    process_ = std::make_unique<ServerProcess>(settingsFile_, port, args);
}

void TestServer::kill() {
    process_->kill();
}

void TestServer::restart() {
    start();
}

bool TestServer::waitForLog(const QByteArray& text, int timeoutMs) {
    return process_->waitForLog(text, timeoutMs);
}

void TestServer::executeDirect(const QString& sql) {
    // The port must be read before reset, since port() dereferences the process.
    const int keptPort = port();
    process_.reset();
    {
        FbAttachment db(database_, firebirdLogin());
        FbTransaction tr(db, FbTransaction::Mode::Write);
        FbStatement(tr, sql.toStdString()).execute();
        tr.commit();
    }
    start(keptPort);
}

void TestServer::configure(RemoteConnection& connection) const {
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(port());
    connection.setLogin(login());
    connection.setPassword(password());
    connection.setWelcomeMessage(welcome_);
    connection.setRequestTimeoutMs(60000);
}

HttpResponse TestServer::post(const QString& operation, const QByteArray& json, bool gzip,
                              const QString& user, const QString& pass) const {
    HttpRequest req;
    req.method = "POST";
    req.url = QStringLiteral("http://127.0.0.1:%1/TServerMethodDM.RESTDWPoolerDB1/%2")
                  .arg(port())
                  .arg(operation);
    req.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    req.body = json;
    req.userName = user;
    req.password = pass;
    // One flag both compresses the request body and accepts a gzip answer.
    req.compressBody = gzip;
    req.acceptGzip = gzip;
    req.timeoutMs = 60000;
    return HttpExecute(req);
}

QByteArray TestServer::welcomeJson() const {
    // The string is wrapped in a one-element array and serialized, then the brackets are cut: the
    // welcome |/tmp/a.fdb becomes "|/tmp/a.fdb" with its quotes.
    return QJsonDocument(QJsonArray{welcome_}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}
