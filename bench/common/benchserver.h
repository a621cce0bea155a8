#pragma once
// What the benchmarks over the middleware server share: their command line
// ([--orders N] [--dir FOLDER]), the demo database of that many orders and the server on a
// free loopback port that serves it. Any failure ends the program with a message, after stopping
// the servers and removing the temporary folders that are still there.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Ends the program (exit status 1) with "program: message" on the standard error. It does not
// unwind: what the helpers alive would undo is undone first (a server stopped, a temporary
// folder of some GB removed). From the main thread.
[[noreturn]] void BenchFail(const QString& message);

// While it lives, BenchFail runs `undo` (the last registered first): a member of each helper
// whose destructor cleans up, declared after what `undo` uses.
class BenchUndoOnFailure {
public:
    explicit BenchUndoOnFailure(std::function<void()> undo);
    ~BenchUndoOnFailure();
    BenchUndoOnFailure(const BenchUndoOnFailure&) = delete;
    BenchUndoOnFailure& operator=(const BenchUndoOnFailure&) = delete;
    void undo() const { undo_(); }

private:
    std::function<void()> undo_;
};

struct BenchOptions {
    int orders = 100000;
    QString dir; // where the database is kept for later runs; empty: a temporary folder
};
BenchOptions ParseBenchOptions(int argc, char** argv);

// The demo database of the options' size, made by the demo generator unless an earlier run
// of the same size left it in the folder. It is made under another name and takes its own once
// whole, so a run that was interrupted leaves nothing a later run would take for it.
class BenchDatabase {
public:
    explicit BenchDatabase(const BenchOptions& options);
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;
    const QString& folder() const { return folder_; }
    const QString& path() const { return path_; }

private:
    QTemporaryDir temporary_;
    QString folder_;
    QString path_;
    BenchUndoOnFailure undo_;
};

// Where the middleware server finds the database: by default its embedded engine opens the
// file; a host ("address/port") is a Firebird server, with SYSDBA's password.
struct BenchDatabaseHost {
    QString host;
    QString password;
};

// The middleware server serving one database to the login "bench" with password "bench", on a
// free port of 127.0.0.1 unless told where to listen (a program started as a process reaches
// it on the program's own port 7002, so that bench gives it a loopback address of its own).
class BenchServer {
public:
    // `settings`: more "KEY=value" lines for [SERVIDOR].
    explicit BenchServer(const BenchDatabase& database, const BenchDatabaseHost& where = {},
                         const QString& address = QStringLiteral("127.0.0.1"), int port = 0,
                         const QString& settings = {});
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    // The BASE text of the database it serves, for a client's welcome.
    const QString& welcome() const { return welcome_; }
    const QString& address() const { return address_; }
    int port() const { return port_; }
    qint64 pid() const { return process_.processId(); }
    static QString login() { return QStringLiteral("bench"); }
    static QString password() { return QStringLiteral("bench"); }
    // Stops the server (TERM, then waits for it); the destructor does it too.
    void stop();

private:
    QProcess process_;
    QString welcome_;
    QString address_;
    int port_ = 0;
    BenchUndoOnFailure undo_;
};
