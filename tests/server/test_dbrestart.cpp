// The Firebird server process behind the middleware restarts (its guardian brings it back at
// once, as after a crash): the reads that follow all succeed, each on a fresh attachment when
// its pooled one lost the server; an apply caught by the restart is not run again on the
// server's own, only its client's retry under its apply id writes it, once.
// Runs where ZZ_FB_SERVER names a Firebird server and ZZ_FB_PIDFILE its guardian's pid file
// (run_on_firebird_server.sh starts one).
#include "tests/common/loopback.h"
#include "tests/common/waituntil.h"
#include "tests/server/support/zzprotocolclient.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <unistd.h>
#include <vector>

namespace {

pid_t firebirdPid() {
    QFile f(qEnvironmentVariable("ZZ_FB_PIDFILE"));
    return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
}

bool firebirdListens() {
    const QString server = qEnvironmentVariable("ZZ_FB_SERVER");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listens = ConnectLoopback(fd, server.mid(server.indexOf(u'/') + 1).toInt());
    ::close(fd);
    return listens;
}

// Kills the Firebird server process and waits until its guardian has started a new one that
// listens.
void restartFirebird() {
    const pid_t old = firebirdPid();
    ASSERT_GT(old, 0);
    ASSERT_EQ(::kill(old, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] {
        const pid_t now = firebirdPid();
        return now > 0 && now != old && ::kill(now, 0) == 0 && firebirdListens();
    })) << "the guardian did not bring the server back";
}

class DatabaseRestart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestServer::onFirebirdServer() || qEnvironmentVariableIsEmpty("ZZ_FB_PIDFILE"))
            GTEST_SKIP() << "needs a Firebird server (ZZ_FB_SERVER, ZZ_FB_PIDFILE)";
    }

    static QString openError(const TestServer& server, const QString& sql) {
        return OpenRaw(server, sql).value("error").toString();
    }

    // Several reads at once: the pool keeps one attachment per read that ran.
    static std::vector<QString> concurrentReads(const TestServer& server, int count) {
        std::vector<std::future<QString>> reads;
        for (int i = 0; i < count; ++i)
            reads.push_back(std::async(std::launch::async, [&server] {
                return openError(server, QStringLiteral("select count(*) from cadorc"));
            }));
        std::vector<QString> errors;
        for (auto& r : reads)
            errors.push_back(r.get());
        return errors;
    }
};

TEST_F(DatabaseRestart, TheReadsAfterARestartAllSucceed) {
    TestServer server;
    for (const QString& error : concurrentReads(server, 8))
        ASSERT_EQ(error, "");
    restartFirebird();
    // One after another, then several at once: each may find a pooled attachment that lost
    // its server.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(openError(server, QStringLiteral("select count(*) from kv_usuarios")), "") << i;
    for (const QString& error : concurrentReads(server, 6))
        EXPECT_EQ(error, "");
}

TEST_F(DatabaseRestart, AnApplyCaughtByARestartIsNotRunAgainButItsRetryWritesItOnce) {
    ServerOptions options;
    options.pauseAfterFirstChangeMs = 10000; // time enough to restart Firebird meanwhile
    TestServer server(options);
    const QJsonArray twoUsers = {
        QJsonObject{{"action", "insert"},
                    {"values", QJsonArray{Param("IDUSUARIO", "integer", 70),
                                          Param("NOME", "string", "SETENTA")}}},
        QJsonObject{{"action", "insert"},
                    {"values", QJsonArray{Param("IDUSUARIO", "integer", 71),
                                          Param("NOME", "string", "SETENTA E UM")}}}};
    const QJsonObject request{{"id", "reinicio-1"},
                              {"welcome", server.welcome()},
                              {"table", "KV_USUARIOS"},
                              {"changes", twoUsers}};
    const auto send = [&] {
        return CallRaw(server, QStringLiteral("ApplyUpdates"), request)
            .body.value("error")
            .toString();
    };
    auto first = std::async(std::launch::async, send);
    ASSERT_TRUE(server.waitForLog("first change written", int(kWaitBound.count())));
    restartFirebird();
    const QString error = first.get();
    EXPECT_FALSE(error.isEmpty()) << "the apply ran again on a fresh attachment by itself";
    const auto written = [&] {
        return ScalarRaw(server, "select count(*) from kv_usuarios where idusuario in (70, 71)")
            .toInt();
    };
    EXPECT_EQ(written(), 0);

    // The client sends it again under its id (after the pause again): written once.
    EXPECT_EQ(send(), "");
    EXPECT_EQ(written(), 2);
    EXPECT_EQ(send(), "");
    EXPECT_EQ(written(), 2);
}

} // namespace
