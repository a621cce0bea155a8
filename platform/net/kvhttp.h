#pragma once
// One HTTP(S) request, synchronously on the caller's thread: the remote data connection,
// postal tracking and the self-update download all go through it. Plain http requests to a
// host and port (the middleware's) are sent by the program itself (kvhttpplain.h), so that
// the start-up's version check does not load libcurl; everything else goes through libcurl.
// TLS is 1.2 or newer with the peer's certificate and host name verified.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "posprinter/util/kvexception.h"

// A transport failure: the request did not get an HTTP answer (refused connection, time-out,
// TLS failure, dropped connection, aborted by the progress callback). HTTP error statuses are
// not transport failures; they come back in HttpResponse::status. The message is the
// Portuguese advice, then the technical text (kvnetfailure.h).
class EHttp : public Exception {
public:
    EHttp(const QString& advice, const QString& technical, int curlCode);
    int curlCode() const { return curlCode_; }
    bool timedOut() const;
    bool aborted() const;
    // What failed and what to check, for the user.
    const QString& advice() const { return advice_; }
    // libcurl's text, for support.
    const QString& technical() const { return technical_; }

private:
    QString advice_;
    QString technical_;
    int curlCode_;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Stops a request from another thread at once: its connection is shut down under it, so the
// transfer ends now rather than at libcurl's next look at the progress callback (up to a
// second on a connection that carries nothing). The request then fails as aborted.
class HttpCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_.load(); }

    // For the transfer: a socket it opened (false when cancelled already), and its close.
    // libcurl may try two addresses at once, so there can be more than one.
    bool addSocket(int socket);
    void removeSocket(int socket);

private:
    std::atomic<bool> cancelled_ = false;
    std::mutex mutex_;
    std::vector<int> sockets_;
};

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    HttpHeaders headers;
    QByteArray body;

    // HTTP basic authentication, sent when either is not empty.
    QString userName;
    QString password;

    bool compressBody = false; // gzip the body (Content-Encoding: gzip)
    bool acceptGzip = true;    // ask for a gzip answer and inflate it
    bool followRedirects = false;

    int connectTimeoutMs = 10000; // 0: libcurl's default
    int timeoutMs = 0;            // the whole request; 0: none

    // A CA bundle to trust instead of the system's (a test certificate).
    QString caFile;

    // Called while the transfer runs; returning false aborts it (EHttp, aborted()).
    std::function<bool(qint64 received, qint64 receiveTotal, qint64 sent, qint64 sendTotal)>
        progress;
    // When set, another thread may stop the request through it.
    std::shared_ptr<HttpCancel> cancel;
    // When set, the body is handed over in pieces instead of being kept in the response
    // (large downloads); returning false aborts the transfer.
    std::function<bool(const char* data, qsizetype size)> onData;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // of the final answer, names as sent
    QByteArray body;

    // The first header with this name (compared without case), or an empty array.
    QByteArray header(QByteArrayView name) const;
};

HttpResponse HttpExecute(const HttpRequest& request);
