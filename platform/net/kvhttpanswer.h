#pragma once
// Reads an HTTP/1.x answer from the bytes of its connection as they arrive: the status line
// and headers (interim 1xx answers skipped), then the body by Content-Length, by chunks or up
// to the connection's close. Anything malformed is refused.
#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/net/kvhttp.h"

// A fault of a transfer, by the libcurl code that tells it and a technical detail; the
// transport makes it the request's EHttp.
class EHttpFault : public Exception {
public:
    EHttpFault(int curlCode, const QString& detail) : Exception(detail), curlCode_(curlCode) {}
    int curlCode() const { return curlCode_; }

private:
    int curlCode_;
};

class HttpAnswerReader {
public:
    // Receives the body's bytes, chunk framing removed; it may throw to stop the transfer.
    using Body = std::function<void(const char* data, qsizetype size)>;

    // `headers` receives the final answer's header lines; a HEAD request's answer has no body.
    HttpAnswerReader(bool headRequest, HttpHeaders& headers, Body body);

    // Takes the next bytes read from the connection; true once the answer is complete (bytes
    // after it are ignored). Throws EHttpFault on a malformed answer.
    bool feed(const char* data, qsizetype size);
    // The connection closed: ends an answer that runs to the close, refuses one cut short.
    void closed();

    bool headDone() const { return state_ != State::Head; }
    int status() const { return status_; }
    qint64 contentLength() const { return contentLength_; } // -1 when not given
    qint64 bodyReceived() const { return bodyReceived_; }

private:
    enum class State { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose, Done };

    qsizetype feedHead(const char* data, qsizetype size);
    qsizetype feedLine(const char* data, qsizetype size);
    void headLine(QByteArrayView line);
    void statusLine(QByteArrayView line);
    void headEnded();
    void chunkSizeLine(QByteArrayView line);
    void trailerLine(QByteArrayView line);
    void readContentLength(QByteArrayView value);
    qsizetype feedBody(const char* data, qsizetype size, qint64& left, State next);
    void lineDone(QByteArrayView line);

    bool headRequest_;
    HttpHeaders& headers_;
    Body body_;
    State state_ = State::Head;
    QByteArray line_; // a line not complete yet
    qsizetype headBytes_ = 0;
    bool sawStatus_ = false;
    bool anything_ = false;
    int status_ = 0;
    bool chunked_ = false;
    qint64 contentLength_ = -1;
    qint64 left_ = 0;
    qint64 bodyReceived_ = 0;
};
