/*
 * Parses a raw HTTP/1.x answer as bytes arrive. feed() switches between line states and body
 * states. The line states cover status and header lines, chunk sizes, the blank line after a
 * chunk, and trailers, and they collect text in line_ across calls. The body states pass bytes
 * straight to the Body callback. headEnded() chooses how the body is delimited: by Content-Length,
 * by chunked encoding or by the connection's close. closed() tells a normal end from a cut one,
 * and faults are thrown as EHttpFault with libcurl error codes.
 */
#include "platform/net/kvhttpanswer.h"

#include "platform/net/kvhttpwire.h"

#include <curl/curl.h>

namespace {

// The most an answer's head may take, libcurl's limit too.
constexpr qsizetype kMaxHeadBytes = 100 * 1024;
// A chunk's size line: the size, and whatever extension a server may add.
constexpr qsizetype kMaxChunkLine = 1024;
// 15 hex digits are at most 16^15 = 2^60, so every accepted chunk size fits a qint64.
constexpr qsizetype kMaxChunkDigits = 15; // sizes up to 2^60

constexpr QByteArrayView kStatusStart = "HTTP/";

[[noreturn]] void weird(const QString& detail) {
    throw EHttpFault(CURLE_WEIRD_SERVER_REPLY, detail);
}

[[noreturn]] void badChunk() {
    throw EHttpFault(CURLE_RECV_ERROR,
                     QStringLiteral("Illegal or missing hexadecimal sequence in chunked-encoding"));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Only the last coding in the list counts: "gzip, chunked" is chunked, while "chunked, gzip" is
// not.
bool isChunked(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers)
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
            value.split(',').last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// At most 40 bytes, HTML-escaped and with runs of white space collapsed, for quoting in error
// texts.
QString printable(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.first(std::min<qsizetype>(40, bytes.size())))
        .toHtmlEscaped()
        .simplified();
}

} // namespace

HttpAnswerReader::HttpAnswerReader(bool headRequest, HttpHeaders& headers, Body body)
    : headRequest_(headRequest), headers_(headers), body_(std::move(body)) {}

bool HttpAnswerReader::feed(const char* data, qsizetype size) {
    // Records whether any byte ever arrived, so closed() can tell an empty reply from a head cut
    // short.
    anything_ = anything_ || size > 0;
    // Each pass consumes part of the input in the current state. Once the state is Done, remaining
    // bytes stay unread and true is returned.
    while (size > 0 && state_ != State::Done) {
        qsizetype used = 0;
        switch (state_) {
        case State::Length:
            used = feedBody(data, size, left_, State::Done);
            break;
        case State::ChunkData:
            used = feedBody(data, size, left_, State::ChunkEnd);
            break;
        case State::UntilClose:
            // Until the close every byte is body: left_ is set to the piece's size, so feedBody
            // takes it all and the state stays the same.
            used = feedBody(data, size, left_ = size, State::UntilClose);
            break;
        default:
            used = feedLine(data, size);
        }
        data += used;
        size -= used;
    }
    return state_ == State::Done;
}

// Only a complete answer, or one delimited by the close, ends normally here; every other state
// throws, with the byte count left when Content-Length was known.
void HttpAnswerReader::closed() {
    switch (state_) {
    case State::Done:
        return;
    case State::UntilClose:
        state_ = State::Done;
        return;
    case State::Head:
        if (!anything_)
            throw EHttpFault(CURLE_GOT_NOTHING, QStringLiteral("Empty reply from server"));
        throw EHttpFault(CURLE_RECV_ERROR,
                         QStringLiteral("Connection closed in the middle of the answer's headers"));
    case State::Length:
        throw EHttpFault(
            CURLE_PARTIAL_FILE,
            QStringLiteral("transfer closed with %1 bytes remaining to read").arg(left_));
    default:
        throw EHttpFault(CURLE_PARTIAL_FILE,
                         QStringLiteral("transfer closed with outstanding read data remaining"));
    }
}

qsizetype HttpAnswerReader::feedBody(const char* data, qsizetype size, qint64& left, State next) {
    // The state moves on before body_ runs. A chunk's last data byte leads to ChunkEnd, which
    // expects the empty line after the chunk.
    const qsizetype n = qsizetype(std::min<qint64>(size, left));
    left -= n;
    bodyReceived_ += n;
    if (left == 0)
        state_ = next;
    body_(data, n);
    return n;
}

qsizetype HttpAnswerReader::feedLine(const char* data, qsizetype size) {
    const QByteArrayView bytes(data, size);
    const qsizetype newline = bytes.indexOf('\n');
    // Bytes up to the newline join line_. Without a newline the whole piece is kept, and the line
    // completes in a later feed.
    line_.append(bytes.first(newline < 0 ? size : newline));
    const bool headerLine = state_ == State::Head || state_ == State::Trailers;
    // Head and trailer lines share one budget: headBytes_ counts earlier lines, so a line may take
    // only what remains of kMaxHeadBytes.
    const qsizetype limit = headerLine ? kMaxHeadBytes - headBytes_ : kMaxChunkLine;
    if (line_.size() > limit) {
        if (!headerLine)
            badChunk();
        weird(QStringLiteral("Too large response headers (max is %1 bytes)").arg(kMaxHeadBytes));
    }
    // The first line is tested as it grows, since what has arrived must be a prefix of "HTTP/".
    // "SSH-2.0..." therefore fails on its first byte without waiting for a newline.
    if (state_ == State::Head && !sawStatus_ &&
        !kStatusStart.startsWith(line_.left(kStatusStart.size())))
        weird(QStringLiteral("Invalid status line: %1").arg(printable(line_)));
    if (newline < 0)
        return size;
    // A bare LF ends a line too; a trailing CR is dropped.
    if (line_.endsWith('\r'))
        line_.chop(1);
    const QByteArray line = std::exchange(line_, {});
    lineDone(line);
    return newline + 1;
}

void HttpAnswerReader::lineDone(QByteArrayView line) {
    switch (state_) {
    case State::Head:
        // Each line counts two more bytes for its ending, whether it came as CRLF or LF.
        headBytes_ += line.size() + 2;
        headLine(line);
        return;
    case State::ChunkSize:
        chunkSizeLine(line);
        return;
    case State::ChunkEnd:
        if (!line.isEmpty())
            throw EHttpFault(CURLE_RECV_ERROR,
                             QStringLiteral("Malformed encoding found in chunked-encoding"));
        state_ = State::ChunkSize;
        return;
    default:
        headBytes_ += line.size() + 2;
        trailerLine(line);
    }
}

void HttpAnswerReader::headLine(QByteArrayView line) {
    if (!sawStatus_) {
        statusLine(line);
        sawStatus_ = true;
    } else if (line.isEmpty()) {
        headEnded();
        return;
    }
    // The status line goes through AddAnswerHeaderLine too; the blank line ending the head does
    // not.
    AddAnswerHeaderLine(headers_, line);
}

void HttpAnswerReader::statusLine(QByteArrayView line) {
    // "HTTP/1.1 200 OK"; the reason may be missing.
    const bool version = line.startsWith("HTTP/1.1 ") || line.startsWith("HTTP/1.0 ");
    // "HTTP/1.1 200 OK" gives the code "200" and a space at position 12. "HTTP/1.1 200" ends at 12
    // and passes, while "HTTP/1.1 2000" and "HTTP/1.1 099 X" fail.
    const QByteArray code = line.toByteArray().mid(9, 3);
    const bool ended = line.size() == 12 || (line.size() > 12 && line[12] == ' ');
    if (!version || !allDigits(code) || code.size() != 3 || code[0] == '0' || !ended)
        weird(QStringLiteral("Invalid status line: %1").arg(printable(line)));
    status_ = code.toInt();
}

void HttpAnswerReader::headEnded() {
    // A 1xx answer keeps the state at Head and resets the status flag and the head budget, so the
    // next lines read as a new answer; its header lines stay in headers_.
    if (status_ >= 100 && status_ < 200) {
        // An interim answer: the final one follows.
        sawStatus_ = false;
        headBytes_ = 0;
        return;
    }
    chunked_ = isChunked(headers_);
    // With chunked encoding, Content-Length is not read at all.
    if (!chunked_)
        for (const auto& [name, value] : headers_)
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                readContentLength(value);
    // HEAD answers, 204 and 304 have no body, whatever their headers say.
    if (headRequest_ || status_ == 204 || status_ == 304)
        state_ = State::Done;
    else if (chunked_)
        state_ = State::ChunkSize;
    else if (contentLength_ >= 0)
        state_ = contentLength_ == 0 ? State::Done : State::Length;
    else
        state_ = State::UntilClose;
    // left_ matters only in the Length state here; the chunk states set it per chunk.
    left_ = std::max<qint64>(contentLength_, 0);
}

void HttpAnswerReader::readContentLength(QByteArrayView value) {
    // 18 digits stay below 10^18, well inside qint64, so toLongLong cannot overflow.
    constexpr qsizetype kMaxDigits = 18;
    if (!allDigits(value) || value.size() > kMaxDigits)
        weird(QStringLiteral("Invalid Content-Length: %1").arg(printable(value)));
    const qint64 length = value.toByteArray().toLongLong();
    if (contentLength_ >= 0 && contentLength_ != length)
        weird(QStringLiteral("Conflicting Content-Length values in the answer"));
    contentLength_ = length;
}

void HttpAnswerReader::chunkSizeLine(QByteArrayView line) {
    qsizetype end = 0;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end])))
        ++end;
    // After the hex digits only an extension starting with ';' may follow: "1a;name=x" gives 26
    // bytes, and "1a x" fails.
    const QByteArrayView rest = line.sliced(end).trimmed();
    if (end == 0 || end > kMaxChunkDigits || (!rest.isEmpty() && !rest.startsWith(';')))
        badChunk();
    bool ok = false;
    left_ = line.first(end).toByteArray().toLongLong(&ok, 16);
    // The digits were checked above, so ok is not consulted. A zero size marks the last chunk, and
    // trailers follow.
    state_ = left_ == 0 ? State::Trailers : State::ChunkData;
}

void HttpAnswerReader::trailerLine(QByteArrayView line) {
    // An empty trailer line ends the answer; trailer fields join the same headers as the head's.
    if (line.isEmpty()) {
        state_ = State::Done;
        return;
    }
    AddAnswerHeaderLine(headers_, line);
}
