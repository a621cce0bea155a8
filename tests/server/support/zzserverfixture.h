#pragma once
// A middleware server of its own for a test: a fresh demo database (embedded engine, or the
// Firebird server named by ZZ_FB_SERVER="host/port" when set) and a zarazorede-server
// process on a free loopback port, stopped by its process id when the fixture ends.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "platform/data/kvremoteconnection.h"
#include "platform/net/kvhttp.h"

struct ServerOptions {
    int orders = 40; // demo size; 0 with schemaOnly for an empty schema
    bool schemaOnly = false;
    int pauseAfterFirstChangeMs = 0; // the server's test hook
    QString serverSettings;          // more "KEY=value" lines for [SERVIDOR]
};

// One zarazorede-server process on a settings file. Its standard error is the test's
// business: a sanitizer's report there, an end the test did not ask for, or an exit on TERM
// other than a clean one fails the test when the process is stopped.
class ServerProcess {
public:
    // Starts it on the port (0: a free one) and waits for its "listening" line; throws when
    // it does not come.
    ServerProcess(const QString& settingsFile, int port = 0, const QStringList& moreArgs = {});
    ~ServerProcess(); // TERM (KILL when it does not end), then the checks above

    int port() const { return port_; }
    // The address it said it listens on.
    const QString& address() const { return address_; }
    qint64 pid() const { return process_.processId(); }
    // TERM; true when the process ended within waitMs. The test checks its exit itself.
    bool terminate(int waitMs);
    // The exit status once it ended.
    int exitCode() const { return process_.exitCode(); }
    // KILL, as a crash would.
    void kill();
    // Waits until the server writes this text on its standard error (true) or gives up.
    bool waitForLog(const QByteArray& text, int timeoutMs);
    // Standard error so far.
    QByteArray log();
    // The most memory the process has held so far (its peak resident size), in bytes; -1
    // when it cannot be read.
    qint64 peakMemory() const;

private:
    bool stop(int waitMs);

    QProcess process_;
    QByteArray log_;
    bool endExpected_ = false; // the test stopped it, or expects it to end
    QString address_;
    int port_ = 0;
};

// Checks that the server's peak memory grew by less than `bound` bytes since `before`, or
// (ExpectPeakBelow) stays below `bound`. Under AddressSanitizer (the server is built as its
// tests are) every block carries red zones and freed blocks sit in quarantine, so the peak says
// nothing of the server's own use there: the checks are left out.
void ExpectPeakGrowthBelow(const ServerProcess& server, qint64 before, qint64 bound);
void ExpectPeakBelow(const ServerProcess& server, qint64 bound);

// What a server run that is expected to end by itself did.
struct ServerExit {
    bool ended = false; // within the time given
    int code = -1;
    QByteArray output; // standard output and error
};
// Whether a sanitizer (AddressSanitizer, LeakSanitizer, UBSan) reported in this output.
bool HasSanitizerReport(const QByteArray& output);
// The tests' server has options to steer it (pauses); the shipped one has none.
enum class ServerBuild { ForTests, Shipped };
ServerExit RunServerToExit(const QStringList& args, int timeoutMs,
                           ServerBuild build = ServerBuild::ForTests);

class TestServer {
public:
    explicit TestServer(const ServerOptions& options = ServerOptions());
    ~TestServer(); // stops the server

    int port() const { return process_->port(); }
    const QString& welcome() const { return welcome_; }
    // The welcome as a JSON string, quotes and escapes included, for requests written by hand.
    QByteArray welcomeJson() const;
    const QString& settingsFile() const { return settingsFile_; }
    static QString login() { return QStringLiteral("zarazorede"); }
    static QString password() { return QStringLiteral("s3nh@-Ç"); }
    // Whether the database lives on a Firebird server rather than the embedded engine.
    static bool onFirebirdServer();

    // A connection set up for this server.
    void configure(RemoteConnection& connection) const;

    // A raw protocol call: POST <pooler>/<operation> with this JSON body.
    HttpResponse post(const QString& operation, const QByteArray& json, bool gzip = false,
                      const QString& user = login(), const QString& pass = password()) const;

    // Stops the server at once (SIGKILL), as a crash would.
    void kill();
    // Starts the server again on the same database (a new port).
    void restart();
    void setPauseAfterFirstChange(int ms) { options_.pauseAfterFirstChangeMs = ms; }
    // Waits until the server writes this text on its standard error (true) or gives up.
    bool waitForLog(const QByteArray& text, int timeoutMs);
    ServerProcess& process() { return *process_; }

    // Changes the database as another program would, outside the middleware's rules: the
    // server is stopped, the statement runs on its own attachment, and the server starts
    // again on the same port.
    void executeDirect(const QString& sql);

private:
    void start(int port = 0);

    ServerOptions options_;
    QTemporaryDir dir_;
    QString settingsFile_;
    QString welcome_;
    std::string database_;
    std::unique_ptr<ServerProcess> process_;
};

// The demo data's reference date, fixed so tests see the same rows on every day.
inline constexpr char kTestToday[] = "2024-06-15";
