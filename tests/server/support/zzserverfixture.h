#pragma once
// A middleware server of its own for a test: a fresh demo database (embedded engine, or the
// Firebird server named by ZZ_FB_SERVER="host/port" when set) and a zarazorede-server
// process on a free loopback port, stopped by its process id when the fixture ends.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "platform/data/kvremoteconnection.h"
#include "platform/net/kvhttp.h"

struct ServerOptions {
    int orders = 40; // demo size; 0 with schemaOnly for an empty schema
    bool schemaOnly = false;
    int pauseAfterFirstChangeMs = 0; // the server's test hook
};

class TestServer {
public:
    explicit TestServer(const ServerOptions& options = ServerOptions());
    ~TestServer(); // stops the server

    int port() const { return port_; }
    const QString& welcome() const { return welcome_; }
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

private:
    void start();
    void stop();

    ServerOptions options_;
    QTemporaryDir dir_;
    QString settingsFile_;
    QString welcome_;
    std::unique_ptr<QProcess> process_;
    QByteArray log_;
    int port_ = 0;
};

// The demo data's reference date, fixed so tests see the same rows on every day.
inline constexpr char kTestToday[] = "2024-06-15";
