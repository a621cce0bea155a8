// The server as a shop's administrator meets it: safe settings by default, a clear refusal of
// a port in use, statements that stop when nobody waits for them, and TERM that ends it.
#include "tests/common/waituntil.h"
#include "tests/server/support/zzprotocolclient.h"
#include "tests/server/support/zzrawhttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// Runs for hours unless cancelled: five tables, the most one read may join, each row with every
// other of the next.
const QString kRunaway = QStringLiteral(
    "select count(*) from cadcli a join cadcli b on b.numero <> a.numero join cadcli c on "
    "c.numero <> b.numero join cadcli d on d.numero <> c.numero join cadcli e on e.numero <> "
    "d.numero");

// A shop's routine that tells how many statements of other attachments run: what a second
// attachment sees in the engine's monitoring tables, read through the server.
const char kStatementsRunning[] =
    "create procedure p_ativas returns (n integer) as begin select count(*) from "
    "mon$statements where mon$state = 1 and mon$attachment_id <> current_connection into :n; "
    "suspend; end";

// A shop's routine the engine does not interrupt: matching SIMILAR TO backtracks for hours and
// looks for no cancel meanwhile.
const char kDeafToCancels[] =
    "create procedure p_surda returns (n integer) as begin n = iif('"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab' similar to '(a|aa)*', 1, 0); "
    "suspend; end";

// The same, deaf for some seconds only (a few times the time limit and its grace below).
const char kDeafForSeconds[] =
    "create procedure p_surda_breve returns (n integer) as begin n = iif('"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab' similar to '(a|aa)*', 1, 0); suspend; end";

// The same after its first rows: a long answer has begun to go out when it stops listening.
const char kDeafAfterManyRows[] =
    "create procedure p_surda_tarde returns (s varchar(200)) as declare i integer = 0; begin "
    "while (i < 3000) do begin s = rpad('x', 200, 'x'); i = i + 1; suspend; end "
    "s = iif('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab' similar to '(a|aa)*', 'a', "
    "'b'); suspend; end";

// A shop's routine that builds a BLOB of half a gigabyte, doubling it (each doubling deaf to
// cancels), and tells its size.
const char kLargeBlobBuilt[] =
    "create procedure p_blob_grande returns (n integer) as declare b blob sub_type text; "
    "declare i int = 0; begin b = rpad('', 4096, 'x'); while (i < 17) do begin b = b || b; "
    "i = i + 1; end n = octet_length(b); suspend; end";

// Waits until a statement of another attachment runs on the server's database.
bool waitForRunningStatement(const TestServer& server) {
    return waitUntil([&] { return ScalarRaw(server, "select n from p_ativas").toInt() > 0; });
}

QString writeSettings(const QTemporaryDir& dir, const QByteArray& text) {
    const QString file = dir.filePath(QStringLiteral("servidor.ini"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return file;
}

// Opens the SQL on its own connection with this time-out; the error text, empty on success.
std::string openWithin(const TestServer& server, const QString& sql, int timeoutMs) {
    RemoteConnection connection;
    server.configure(connection);
    connection.setRequestTimeoutMs(timeoutMs);
    RemoteDataSet ds(&connection, "q");
    ds.setSql(sql);
    try {
        ds.open();
        return {};
    } catch (const Exception& e) {
        return e.message().toStdString();
    }
}

TEST(ServerProcess, WithoutServerSettingsItListensOnLoopbackAndWarnsOfTheEmptyLogin) {
    QTemporaryDir dir;
    const QString file = writeSettings(dir, "[BASES]\nA=|/nada.fdb\n");
    ServerProcess server(file);
    EXPECT_TRUE(server.waitForLog("sem login", 5000)) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains("USUARIO e SENHA")) << server.log().toStdString();
    EXPECT_EQ(server.address(), "127.0.0.1");
    HttpRequest req;
    req.method = "POST";
    req.url =
        QStringLiteral("http://127.0.0.1:%1/TServerMethodDM.RESTDWPoolerDB1/Events/GetVersoes")
            .arg(server.port());
    req.body = R"({"params":[]})";
    EXPECT_EQ(HttpExecute(req).status, 200);
}

TEST(ServerProcess, ListeningBeyondLoopbackNeedsALogin) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray settings;
        bool starts;
    } cases[] = {
        {"all_addresses_no_login", "[SERVIDOR]\nENDERECO=0.0.0.0\n", false},
        {"all_addresses_login_without_password", "[SERVIDOR]\nENDERECO=0.0.0.0\nUSUARIO=loja\n",
         false},
        {"ipv6_all_no_login", "[SERVIDOR]\nENDERECO=::\n", false},
        {"all_addresses_with_login", "[SERVIDOR]\nENDERECO=0.0.0.0\nUSUARIO=loja\nSENHA=x\n", true},
        {"loopback_no_login", "[SERVIDOR]\nENDERECO=127.0.0.1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeSettings(dir, c.settings + "[BASES]\nA=|/nada.fdb\n");
        const ServerExit run = RunServerToExit({"--config", file, "--port", "0"}, 3000);
        EXPECT_EQ(run.ended, !c.starts) << run.output.toStdString();
        if (!c.starts) {
            EXPECT_NE(run.code, 0);
            EXPECT_TRUE(run.output.contains("USUARIO e SENHA")) << run.output.toStdString();
            EXPECT_FALSE(run.output.contains("listening"));
        }
    }
}

TEST(ServerProcess, APortInUseIsAClearFailure) {
    TestServer server;
    const ServerExit second = RunServerToExit(
        {"--config", server.settingsFile(), "--port", QString::number(server.port())}, 5000);
    EXPECT_TRUE(second.ended);
    EXPECT_NE(second.code, 0);
    EXPECT_TRUE(second.output.contains("em uso")) << second.output.toStdString();
    EXPECT_EQ(ScalarRaw(server, "select count(*) from kv_usuarios").toInt(), 5);
}

TEST(ServerProcess, NoSecondServerOnTheOtherLoopbackOfTheSamePort) {
    // localhost names both loopbacks: a server on either must keep the port on both.
    const struct {
        const char* first;
        const char* second;
    } cases[] = {{"127.0.0.1", "::1"}, {"::1", "127.0.0.1"}, {"::1", "localhost"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        TestServer server;
        ServerProcess first(server.settingsFile(), 0, {"--listen", c.first});
        const ServerExit second =
            RunServerToExit({"--config", server.settingsFile(), "--port",
                             QString::number(first.port()), "--listen", c.second},
                            5000);
        EXPECT_TRUE(second.ended);
        EXPECT_NE(second.code, 0);
        EXPECT_TRUE(second.output.contains("em uso")) << second.output.toStdString();
    }
}

TEST(ServerProcess, TheShippedServerHasNoTestOptions) {
    QTemporaryDir dir;
    const QString file = writeSettings(dir, "[BASES]\nA=|/nada.fdb\n");
    const ServerExit run =
        RunServerToExit({"--config", file, "--port", "0", "--test-pause-after-first-change", "1"},
                        5000, ServerBuild::Shipped);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.output.contains("uso:")) << run.output.toStdString();
}

TEST(ServerProcess, TermStopsItWhileAStatementRuns) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_ATIVAS");
    TestServer server(options);
    server.executeDirect(kStatementsRunning);
    auto running =
        std::async(std::launch::async, [&] { return openWithin(server, kRunaway, 60000); });
    ASSERT_TRUE(waitForRunningStatement(server));
    ASSERT_TRUE(server.process().terminate(4000));
    EXPECT_EQ(server.process().exitCode(), 0);
    // Its client is told why: the server cancelled it because it stops (not a connection
    // dropped, nor another failure).
    const std::string error = running.get();
    EXPECT_NE(error.find("Requisição cancelada: o servidor está sendo encerrado."),
              std::string::npos)
        << error;
}

// Work past its cancels can take long to end once its statement stops: the engine drops the
// BLOBs a read built when its attachment goes (a gigabyte in all here, for many seconds). TERM
// meanwhile ends the server as when the statement still runs (about two seconds, status 0), not
// after its last grace with status 1.
TEST(ServerProcess, TermAfterAReadThatBuiltLargeBlobsEndsItWithStatusZero) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_BLOB_GRANDE\nTEMPO_INSTRUCAO=1");
    TestServer server(options);
    server.executeDirect(kLargeBlobBuilt);
    const QString error = OpenRaw(server, "select n from p_blob_grande").value("error").toString();
    ASSERT_TRUE(error.contains("TEMPO_INSTRUCAO")) << error.toStdString();
    ASSERT_TRUE(server.waitForLog("não a interrompeu", int(kWaitBound.count())))
        << server.process().log().toStdString();
    ASSERT_TRUE(server.process().terminate(int(kWaitBound.count())));
    EXPECT_EQ(server.process().exitCode(), 0) << server.process().log().toStdString();
}

TEST(ServerProcess, TermEndsItInTimeWhenTheEngineIgnoresTheCancel) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_SURDA\nTEMPO_INSTRUCAO=1");
    TestServer server(options);
    server.executeDirect(kDeafToCancels);
    // Its client gives up; past its time limit the statement has been cancelled, and runs on
    // (the server says so when it stops).
    EXPECT_NE(openWithin(server, "select n from p_surda", 3000), "");
    ASSERT_TRUE(server.process().terminate(4000));
    EXPECT_EQ(server.process().exitCode(), 0);
    EXPECT_TRUE(server.process().log().contains("não interrompeu"))
        << server.process().log().toStdString();
}

TEST(ServerProcess, StatementsWhoseClientsGaveUpStopRunning) {
    TestServer server;
    // Eight clients give up on a runaway statement: the server must not keep them running.
    std::vector<std::future<std::string>> gaveUp;
    for (int i = 0; i < 8; ++i)
        gaveUp.push_back(
            std::async(std::launch::async, [&] { return openWithin(server, kRunaway, 1000); }));
    for (auto& f : gaveUp)
        EXPECT_NE(f.get().find("Socket"), std::string::npos);
    EXPECT_EQ(openWithin(server, "select count(*) from kv_usuarios", 20000), "");
}

TEST(ServerProcess, AStatementPastItsTimeLimitIsCancelled) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TEMPO_INSTRUCAO=1");
    TestServer server(options);
    const QString error = QString::fromStdString(openWithin(server, kRunaway, 60000));
    EXPECT_TRUE(error.startsWith("[FireDAC][Phys][FB]")) << error.toStdString();
    EXPECT_TRUE(error.contains("TEMPO_INSTRUCAO")) << error.toStdString();
    EXPECT_EQ(openWithin(server, "select count(*) from kv_usuarios", 20000), "");
}

// Reads of deaf routines past their time limit: answered within the limit and a few seconds, by
// a worker that the next request finds free again. Nothing of the answer gone out yet, the answer
// is the time-limit error; part of a long answer gone out, the answer is cut short (a transport
// failure for the client, never a shorter result).
TEST(ServerProcess, AReadTheEngineDoesNotInterruptIsAnsweredAtItsTimeLimit) {
    const struct {
        const char* name;
        const char* routine;
        const char* sql;
        const char* error; // what the client's error holds
    } cases[] = {
        {"deaf_before_its_first_row", kDeafToCancels, "select n from p_surda", "TEMPO_INSTRUCAO"},
        {"deaf_after_part_of_a_long_answer", kDeafAfterManyRows, "select s from p_surda_tarde",
         "Socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions options;
        // One worker: the next request is served only if the stuck read's worker is given up.
        options.serverSettings = QStringLiteral(
            "PROCEDIMENTOS=P_SURDA,P_SURDA_TARDE\nTEMPO_INSTRUCAO=2\nTRABALHADORES=1");
        TestServer server(options);
        server.executeDirect(c.routine);
        QElapsedTimer took;
        took.start();
        const QString error = QString::fromStdString(openWithin(server, c.sql, 12000));
        EXPECT_LT(took.elapsed(), 12000);
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(openWithin(server, "select count(*) from kv_usuarios", 20000), "");
        ASSERT_TRUE(server.process().terminate(4000));
        EXPECT_EQ(server.process().exitCode(), 0);
    }
}

// An apply held up past its time limit (the tests' pause after its first change stands for a
// statement the database does not let go): its client is told of the time limit at once, and the
// change, finished later, is not committed.
TEST(ServerProcess, AnApplyAnsweredAtItsTimeLimitCommitsNothingAfterwards) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("TEMPO_INSTRUCAO=2");
    options.pauseAfterFirstChangeMs = 8000;
    TestServer server(options);
    const QJsonArray order =
        OpenRaw(server, "select first 1 loja, id, kv_rastreio from cadorc order by id")
            .value("rows")
            .toArray()
            .at(0)
            .toArray();
    const QJsonArray key{QJsonObject{{"name", "LOJA"}, {"type", "string"}, {"value", order.at(0)}},
                         QJsonObject{{"name", "ID"}, {"type", "integer"}, {"value", order.at(1)}}};
    const QJsonObject change{
        {"action", "update"},
        {"key", key},
        {"values", QJsonArray{QJsonObject{{"name", "KV_RASTREIO"}, {"value", "AA000000000BR"}}}}};
    QElapsedTimer took;
    took.start();
    const QString error = ApplyRaw(server, "CADORC", QJsonArray{change});
    EXPECT_LT(took.elapsed(), 7000);
    EXPECT_TRUE(error.contains("TEMPO_INSTRUCAO")) << error.toStdString();
    ASSERT_TRUE(server.waitForLog("terminou no banco", 60000))
        << server.process().log().toStdString();
    const QString where =
        QStringLiteral("select kv_rastreio from cadorc where loja = '%1' and id = %2")
            .arg(order.at(0).toString())
            .arg(order.at(1).toInt());
    EXPECT_EQ(ScalarRaw(server, where), order.at(2));
}

// A station's read waits its turn behind its own stuck one (its address holds one worker), and
// is served as soon as the stuck one ends: nothing else comes to the server meanwhile.
TEST(ServerProcess, AReadQueuedBehindAStuckOneIsServedWhenItEnds) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_SURDA_BREVE\nTEMPO_INSTRUCAO=1\n"
                                            "TRABALHADORES=2\nTRABALHADORES_POR_ENDERECO=1");
    TestServer server(options);
    server.executeDirect(kDeafForSeconds);
    const QString stuck =
        QString::fromStdString(openWithin(server, "select n from p_surda_breve", 60000));
    EXPECT_TRUE(stuck.contains("TEMPO_INSTRUCAO")) << stuck.toStdString();
    ASSERT_FALSE(server.process().log().contains("terminou no banco"))
        << "the routine ended before the next read was sent";
    EXPECT_EQ(openWithin(server, "select count(*) from kv_usuarios", 60000), "");
    EXPECT_TRUE(server.process().log().contains("terminou no banco"))
        << server.process().log().toStdString();
}

// Forty reads of the deaf routine from one address, whose clients give up after half a
// second: a station of another address is served, and TERM still ends the server in time.
TEST(ServerProcess, ReadsTheEngineDoesNotInterruptLeaveOtherAddressesServed) {
    ServerOptions options;
    // As behind a proxy, one address may hold every worker.
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_SURDA\nTEMPO_INSTRUCAO=2\n"
                                            "TRABALHADORES=4\nTRABALHADORES_POR_ENDERECO=4");
    TestServer server(options);
    server.executeDirect(kDeafToCancels);
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{"welcome", server.welcome()},
                        {"datasets", QJsonArray{QJsonObject{{"sql", "select n from p_surda"}}}}})
            .toJson(QJsonDocument::Compact);
    std::vector<std::unique_ptr<RawClient>> deaf;
    for (int i = 0; i < 40; ++i) {
        RawOrigin origin;
        origin.address = "127.0.0.2";
        deaf.push_back(std::make_unique<RawClient>(server.port(), origin));
        ASSERT_TRUE(deaf.back()->send(RawRequest(QStringLiteral("OpenDatasets"), body)));
    }
    // The clients' own time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    deaf.clear();
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(openWithin(server, "select count(*) from kv_usuarios", 20000), "");
    EXPECT_LT(took.elapsed(), 20000);
    ASSERT_TRUE(server.process().terminate(4000));
    EXPECT_EQ(server.process().exitCode(), 0);
}

} // namespace
