/*
 * Starts a Firebird server of the benchmark's own and stops it. It writes firebird.conf into a
 * temporary root with the port, a loopback bind, its own security database and an IPC name tied to
 * this process. It then creates that database with isql-fb, starts fbguard as a daemon and waits
 * until the pid file has content and the port accepts connections. The server's pid comes from the
 * pid file, and the guardian's is that process's parent. undo_ stops both and removes the folder
 * when a failure ends the program; the destructor only stops them.
 */
#include "bench/common/benchfirebird.h"

#include "bench/common/benchserver.h"
#include "tests/common/loopback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

int freePort() {
    // BindLoopback fills port with the one it bound; the socket is closed at once so Firebird can
    // bind that port.
    int port = 0;
    ::close(BindLoopback(port));
    return port;
}

bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A successful connection means something is listening on the port.
    const bool ok = ConnectLoopback(fd, port);
    ::close(fd);
    return ok;
}

bool alive(qint64 pid) {
    // Signal 0 only tests whether the process exists; the check for pid > 0 keeps 0 from
    // addressing the process group.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The parent of a process (field 4 of /proc/PID/stat).
qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name can contain ')', so parsing starts after the last one. Example: "123 (fb
    // (x)) S 45 …" leaves "S 45 …", and index 1 gives 45.
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

void run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
         const QByteArray& input = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    // A run that takes longer than 60 s or exits with a non-zero code fails the benchmark, and its
    // stderr goes into the message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        BenchFail(QStringLiteral("%1 falhou: %2").arg(program, p.readAllStandardError()));
}

} // namespace

BenchFirebirdServer::BenchFirebirdServer()
    : port_(freePort()), undo_([this] {
          stop();
          work_.remove();
      }) {
    QDir work(work_.path());
    work.mkpath(QStringLiteral("root"));
    work.mkpath(QStringLiteral("lock"));
    const QString root = work.filePath(QStringLiteral("root"));
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        BenchFail(QStringLiteral("não consegui escrever ") + conf.fileName());
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2/security3.fdb\nIpcName = zz_bench_%3\n")
                   .arg(port_)
                   .arg(root)
                   .arg(::getpid())
                   .toUtf8());
    conf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), work.filePath(QStringLiteral("lock")));
    // A security database of its own, so the SYSDBA password is known whatever the machine's is.
    run(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, env,
        QStringLiteral("create database '%1/security3.fdb' user 'SYSDBA';\n"
                       "create user SYSDBA password '%2' using plugin Srp;\ncommit;\n")
            .arg(root, password())
            .toUtf8());
    const QString pidFile = work.filePath(QStringLiteral("firebird.pid"));
    run(QStringLiteral("/usr/sbin/fbguard"),
        {QStringLiteral("-daemon"), QStringLiteral("-forever"), QStringLiteral("-pidfile"),
         pidFile},
        env);
    // Up to 100 checks, 100 ms apart, so about 10 s.
    for (int i = 0; i < 100 && !(QFile(pidFile).size() > 0 && listening(port_)); ++i)
        QThread::msleep(100);
    QFile pid(pidFile);
    if (!pid.open(QIODevice::ReadOnly) || !listening(port_))
        BenchFail(QStringLiteral("o servidor Firebird não iniciou"));
    server_ = pid.readAll().trimmed().toLongLong();
    // The guardian is the server's parent, and it is the one that gets stopped first.
    guardian_ = parentOf(server_);
}

BenchFirebirdServer::~BenchFirebirdServer() {
    stop();
}

void BenchFirebirdServer::stop() {
    // TERM goes to the guardian so it stops restarting the server; then up to about 10 s are
    // allowed for both processes to exit.
    if (alive(guardian_))
        ::kill(pid_t(guardian_), SIGTERM);
    for (int i = 0; i < 100 && (alive(server_) || alive(guardian_)); ++i)
        QThread::msleep(100);
    // TERM to the server itself is sometimes ignored; the guardian has stopped restarting it.
    for (qint64 pid : {server_, guardian_})
        if (alive(pid))
            ::kill(pid_t(pid), SIGKILL);
}

QString BenchFirebirdServer::host() const {
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}
