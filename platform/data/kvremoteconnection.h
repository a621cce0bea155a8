#pragma once
// The connection to the middleware server (the remote database component of the data
// module): where the server is, the middleware login, the BASE welcome text that picks the
// database, compression and time-outs. Every call is one synchronous HTTP request on the
// caller's thread; on the interface thread it runs off it while the caller waits in a local
// event loop (kvremotewait.h), and the user may give it up: ERemoteGivenUp, from every call,
// with nothing changed on the client (docs/remote-protocol.md).
//
// Failures come back as texts the application classifies: transport failures contain
// "Socket", database errors start with "[FireDAC][Phys][FB]", refusals of the server's
// permission rule with "[PERMISSÃO NEGADA]", and a middleware login the server refuses (HTTP
// 401) gives RemoteLoginRefusedText() whatever the server wrote. Opening one dataset raises
// ERemote with that text; the batched open, apply and server events return it.
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "platform/data/kvremotedataset.h"

struct HttpResponse;

class ERemote : public Exception {
public:
    explicit ERemote(QString message, int httpStatus = 0)
        : Exception(std::move(message)), httpStatus_(httpStatus) {}
    // The HTTP status of the server's answer, 0 when the failure was not an HTTP error.
    int httpStatus() const { return httpStatus_; }

private:
    int httpStatus_;
};

// "Usuário ou senha do servidor inválidos": the text of every call the server refused for the
// middleware login (HTTP 401).
const QString& RemoteLoginRefusedText();
bool IsRemoteLoginRefused(const QString& errorText);

// A parameter of a server event.
struct EventParam {
    enum class Direction { In, Out, InOut };
    QString name;
    Direction direction = Direction::In;
    FieldType type = FieldType::String;
    QVariant value;
};

class EventParams {
public:
    EventParam& add(const QString& name, EventParam::Direction direction,
                    FieldType type = FieldType::String);
    EventParam* find(const QString& name);
    // Throws EDatabase when absent.
    EventParam& byName(const QString& name);
    int count() const { return int(items_.size()); }
    EventParam& operator[](int i) { return items_[i]; }

private:
    QList<EventParam> items_;
};

// The answer of a server event: its error text, empty on success, with the values of the Out
// and InOut parameters stored into them. EJson for an answer that is not the protocol's.
QString ReadEventAnswer(QByteArrayView answer, EventParams& params);

struct BatchOpenResult {
    bool error = false;
    QString message;
};

class RemoteConnection {
public:
    RemoteConnection() = default;

    const QString& host() const { return host_; }
    void setHost(const QString& host) { host_ = host; }
    int port() const { return port_; }
    void setPort(int port) { port_ = port; }
    const QString& login() const { return login_; }
    void setLogin(const QString& login) { login_ = login; }
    const QString& password() const { return password_; }
    void setPassword(const QString& password) { password_ = password; }
    // "host|path" of the database the server should use.
    const QString& welcomeMessage() const { return welcome_; }
    void setWelcomeMessage(const QString& welcome) { welcome_ = welcome; }
    bool compression() const { return compression_; }
    void setCompression(bool on) { compression_ = on; }
    // Whole-request limits: dataset calls, and server events.
    int requestTimeoutMs() const { return requestTimeoutMs_; }
    void setRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }
    int eventTimeoutMs() const { return eventTimeoutMs_; }
    void setEventTimeoutMs(int ms) { eventTimeoutMs_ = ms; }
    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // Told when the connection's state changes ("Conectando em ...", "Conectado",
    // "Desconectado").
    void setStatusHandler(std::function<void(const QString&)> handler) {
        statusHandler_ = std::move(handler);
    }

    // Opens the dataset; ERemote with the server's (or transport's) error text.
    void openDataSet(RemoteDataSet& dataSet) { dataSet.open(); }
    // Opens several datasets in one request and one read transaction. On error every one of
    // them is left closed.
    BatchOpenResult openDataSets(const QList<RemoteDataSet*>& dataSets);
    // Writes the dataset's pending changes in one transaction; empty on success, when they
    // are no longer pending. On error they all stay pending.
    QString applyUpdates(RemoteDataSet& dataSet);
    // Sends a server event: In and InOut parameters go, Out and InOut values come back.
    QString sendEvent(const QString& name, EventParams& params);

    // Runs one dataset's query and returns what it brought, without touching the dataset
    // (used by open and refresh).
    RemoteDataSet::OpenResult fetch(const RemoteDataSet& dataSet);

private:
    // Posts to the pooler; the answer's body goes to onData as it arrives when one is given.
    // Throws ERemote with a transport failure's text.
    HttpResponse post(const QString& operation, const QByteArray& body, int timeoutMs,
                      std::function<bool(const char*, qsizetype)> onData);
    // Throws ERemote with the text of an answer whose status is not 200.
    [[noreturn]] void throwHttpError(int status, const QByteArray& body) const;
    // Posts to the pooler; returns the answer's JSON, or throws ERemote with a classified
    // text (transport, HTTP status or the answer's error member).
    QByteArray call(const QString& operation, const QByteArray& body, int timeoutMs);
    std::vector<RemoteDataSet::OpenResult> fetchAll(const QList<RemoteDataSet*>& dataSets);
    void setConnected(bool connected);
    void markDisconnected();

    QString host_ = QStringLiteral("localhost");
    int port_ = 7002;
    QString login_;
    QString password_;
    QString welcome_;
    bool compression_ = true;
    int requestTimeoutMs_ = 999999;
    int eventTimeoutMs_ = 10000;
    int connectTimeoutMs_ = 10000;
    bool connected_ = false;
    std::function<void(const QString&)> statusHandler_;
};
