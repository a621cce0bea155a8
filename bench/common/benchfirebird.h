#pragma once
// A Firebird server process of the benchmark's own, for measuring the middleware server with
// the database engine outside it: started through its guardian with a configuration, security
// database (SYSDBA / masterkey) and lock folder of its own, on a free loopback port, and
// stopped by the guardian's process id when this ends, or when a failure ends the program.
#include "bench/common/benchserver.h"

#include <QString>
#include <QTemporaryDir>

class BenchFirebirdServer {
public:
    BenchFirebirdServer();
    ~BenchFirebirdServer();
    BenchFirebirdServer(const BenchFirebirdServer&) = delete;
    BenchFirebirdServer& operator=(const BenchFirebirdServer&) = delete;

    // "127.0.0.1/port": the host part of a BASE text.
    QString host() const;
    static QString password() { return QStringLiteral("masterkey"); }

private:
    void stop();

    QTemporaryDir work_;
    int port_ = 0;
    qint64 server_ = 0;
    qint64 guardian_ = 0;
    BenchUndoOnFailure undo_;
};
