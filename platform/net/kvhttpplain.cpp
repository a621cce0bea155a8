/*
 * Carries out one plain HTTP request over a non-blocking TCP socket and reports each failure with
 * a libcurl code. PlainTransfer::run drives the steps in order: it resolves and connects, builds
 * and sends the head with the body, then reads the answer through HttpAnswerReader. That reader's
 * body callback passes the bytes through an optional gzip inflater into the HttpBodySink. Every
 * wait goes through wait(), which polls for at most a second at a time and calls goOn, so
 * cancelling, the progress callback and both time limits are checked throughout. An EHttpFault
 * raised on the way becomes an HttpFailure at the end of run.
 */
#include "platform/net/kvhttpplain.h"

#include "platform/net/kvgzip.h"
#include "platform/net/kvhttpanswer.h"
#include "platform/net/kvhttpresolve.h"
#include "platform/net/kvhttpwire.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// libcurl's limit for connecting when the request sets none.
constexpr int kDefaultConnectTimeoutMs = 300000;
// The longest the transfer waits without asking `progress` and `cancel`, as libcurl.
constexpr Milliseconds kProgressInterval(1000);
// The bytes asked of each recv; receive keeps a buffer of this size on the stack.
constexpr qsizetype kReadSize = 64 * 1024;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every failure in this file ends here; run catches the EHttpFault and turns it into the request's
// HttpFailure.
[[noreturn]] void fault(int code, const QString& detail) {
    throw EHttpFault(code, detail);
}

// The connection's socket, known to the request's HttpCancel while it is open.
class Connection {
public:
    // `cancel` may be null, and then the socket is only owned here.
    explicit Connection(HttpCancel* cancel) : cancel_(cancel) {}
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A new socket for `family`; false when the request was cancelled meanwhile.
    bool open(int family) {
        // Closing first lets connectTo reopen the one Connection for each address it tries, and it
        // takes the old socket off the cancel.
        close();
        // The socket is non-blocking, so connect, send and recv return at once and all waiting is
        // done by poll in wait.
        fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd_ < 0)
            fault(CURLE_COULDNT_CONNECT,
                  QStringLiteral("Could not create a socket: %1").arg(systemError(errno)));
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // On false the socket stays open; close, called by the next open or the destructor, frees
        // it.
        return !cancel_ || cancel_->addSocket(fd_);
    }
    // Repeated calls do nothing, since fd_ is -1 after the first one.
    void close() {
        if (fd_ < 0)
            return;
        if (cancel_)
            cancel_->removeSocket(fd_);
        ::close(std::exchange(fd_, -1));
    }
    int fd() const { return fd_; }

private:
    HttpCancel* cancel_;
    int fd_ = -1;
};

// Holds references to the request and the target, so both must outlive it; PlainHttpExecute keeps
// it on its own stack.
class PlainTransfer {
public:
    // Members are built in declaration order, so response_ exists before sink_ and answer_ take it
    // and its headers.
    PlainTransfer(const HttpRequest& request, const PlainHttpTarget& target)
        : request_(request), target_(target), started_(Clock::now()),
          connection_(request.cancel.get()), sink_(request, response_),
          answer_(request.method == "HEAD", response_.headers,
                  [this](const char* data, qsizetype size) { deliver(data, size); }) {}

    HttpResponse run();

private:
    // Every other method sends a body, even an empty one, with its Content-Length.
    bool sendsBody() const { return request_.method != "GET" && request_.method != "HEAD"; }
    qint64 elapsedMs() const;
    Clock::time_point totalDeadline() const;
    Clock::time_point connectDeadline() const;

    void goOn();
    [[noreturn]] void timedOut();
    short wait(short events, Clock::time_point until);

    void connect();
    bool connectTo(const HttpAddress& address, Clock::time_point until, QString& error);
    QByteArray head(const QByteArray& body) const;
    void send(const QByteArray& head, const QByteArray& body);
    void receive();
    void deliver(const char* data, qsizetype size);
    void chooseDecoding();
    void reportProgress();
    void checkDecodingEnded() const;

    const HttpRequest& request_;
    const PlainHttpTarget& target_;
    const Clock::time_point started_;
    Connection connection_;
    HttpResponse response_;
    HttpBodySink sink_;
    HttpAnswerReader answer_;
    // sent_ counts only body bytes, never the head; progress reports it against sendTotal_.
    qint64 sent_ = 0;
    qint64 sendTotal_ = 0;
    bool decodingChosen_ = false;
    std::optional<GzipInflater> inflater_;
};

qint64 PlainTransfer::elapsedMs() const {
    return std::chrono::duration_cast<Milliseconds>(Clock::now() - started_).count();
}

// A timeoutMs of 0 or less gives the largest time point, which wait never reaches.
Clock::time_point PlainTransfer::totalDeadline() const {
    return request_.timeoutMs > 0 ? started_ + Milliseconds(request_.timeoutMs)
                                  : Clock::time_point::max();
}

// For example, with connectTimeoutMs 0 and timeoutMs 5000 this is started_ plus 5000 ms, the
// smaller of the two limits.
Clock::time_point PlainTransfer::connectDeadline() const {
    const int ms =
        request_.connectTimeoutMs > 0 ? request_.connectTimeoutMs : kDefaultConnectTimeoutMs;
    return std::min(totalDeadline(), started_ + Milliseconds(ms));
}

// Stops the transfer when it was cancelled or its progress callback says so.
void PlainTransfer::goOn() {
    // Cancelling is checked before progress, so a cancelled request fails without one more
    // progress call.
    if (request_.cancel && request_.cancel->cancelled())
        fault(CURLE_ABORTED_BY_CALLBACK, QStringLiteral("Callback aborted"));
    reportProgress();
}

void PlainTransfer::reportProgress() {
    // An unknown length (-1) goes to the callback as 0; a false return aborts the transfer.
    if (request_.progress &&
        !request_.progress(answer_.bodyReceived(), std::max<qint64>(answer_.contentLength(), 0),
                           sent_, sendTotal_))
        fault(CURLE_ABORTED_BY_CALLBACK, QStringLiteral("Callback aborted"));
}

void PlainTransfer::timedOut() {
    // With Content-Length 1000 and 200 bytes in, the message reads "with 200 out of 1000 bytes
    // received"; without a length it reads "with 200 bytes received".
    const qint64 length = answer_.contentLength();
    const QString received =
        length >= 0 ? QStringLiteral("%1 out of %2").arg(answer_.bodyReceived()).arg(length)
                    : QString::number(answer_.bodyReceived());
    fault(CURLE_OPERATION_TIMEDOUT,
          QStringLiteral("Operation timed out after %1 milliseconds with %2 bytes received")
              .arg(elapsedMs())
              .arg(received));
}

// Waits for `events` on the connection until `until` (0 when it passes), asking goOn at least
// every second; the whole request's time limit ends the transfer.
short PlainTransfer::wait(short events, Clock::time_point until) {
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= totalDeadline())
            timedOut();
        if (now >= until)
            return 0;
        const auto left = std::chrono::ceil<Milliseconds>(std::min(until, totalDeadline()) - now);
        pollfd p{connection_.fd(), events, 0};
        const int rc = ::poll(&p, 1, int(std::min(left, kProgressInterval).count()));
        // After EINTR, or after a poll that found nothing, the loop goes round again once goOn has
        // run.
        if (rc < 0 && errno != EINTR)
            fault(CURLE_RECV_ERROR, QStringLiteral("poll: %1").arg(systemError(errno)));
        goOn();
        // This may be POLLERR or POLLHUP rather than the event asked for, and callers handle it.
        if (rc > 0)
            return p.revents;
    }
}

void PlainTransfer::connect() {
    const HttpResolveResult found =
        ResolveHttpHost(target_.host, target_.port, connectDeadline(), [this] { goOn(); });
    if (found.outcome == HttpResolveResult::Outcome::TimedOut)
        fault(CURLE_OPERATION_TIMEDOUT,
              QStringLiteral("Resolving timed out after %1 milliseconds").arg(elapsedMs()));
    if (found.outcome == HttpResolveResult::Outcome::NotFound)
        fault(CURLE_COULDNT_RESOLVE_HOST,
              QStringLiteral("Could not resolve host: %1 (%2)")
                  .arg(QString::fromLatin1(target_.host), QString::fromLocal8Bit(found.error)));
    // Each address gets its share of the time left, so that one that never answers leaves
    // time for the others.
    QString error;
    const size_t count = found.addresses.size();
    for (size_t i = 0; i < count; ++i) {
        const Clock::time_point now = Clock::now();
        // For example, with 3 addresses and 9 s left the first gets 3 s. If it fails after 1 s,
        // the 8 s left are split by 2, and the last address gets all that remains.
        const Clock::time_point until =
            i + 1 == count ? connectDeadline()
                           : now + std::chrono::duration_cast<Clock::duration>(
                                       (connectDeadline() - now) / qint64(count - i));
        if (connectTo(found.addresses[i], until, error))
            return;
    }
    // Once every address has failed, a passed deadline counts as a timeout; otherwise the last
    // address's error is reported.
    if (Clock::now() >= connectDeadline())
        fault(CURLE_OPERATION_TIMEDOUT,
              QStringLiteral("Connection timed out after %1 milliseconds").arg(elapsedMs()));
    fault(CURLE_COULDNT_CONNECT, QStringLiteral("Failed to connect to %1 port %2: %3")
                                     .arg(QString::fromLatin1(target_.host))
                                     .arg(target_.port)
                                     .arg(error));
}

bool PlainTransfer::connectTo(const HttpAddress& address, Clock::time_point until, QString& error) {
    // False here means the request was cancelled after the socket was made.
    if (!connection_.open(address.family))
        fault(CURLE_ABORTED_BY_CALLBACK, QStringLiteral("Callback aborted"));
    const auto* where = reinterpret_cast<const sockaddr*>(&address.address);
    if (::connect(connection_.fd(), where, address.size) == 0)
        return true;
    int result = errno;
    if (result == EINPROGRESS || result == EINTR) { // EINTR: the connect goes on meanwhile
        // A connect in progress is judged by SO_ERROR once poll reports the socket, and 0 there
        // means connected.
        if (wait(POLLOUT, until) == 0) {
            result = ETIMEDOUT;
        } else {
            socklen_t size = sizeof result;
            ::getsockopt(connection_.fd(), SOL_SOCKET, SO_ERROR, &result, &size);
        }
    }
    if (result == 0)
        return true;
    // The error is kept for the final message, and the socket is closed so that the next address
    // gets a fresh one.
    error = systemError(result);
    connection_.close();
    return false;
}

QByteArray PlainTransfer::head(const QByteArray& body) const {
    // The request's own headers replace the ones of the same name made here, and one with an
    // empty value only removes it (as libcurl does with "Expect:").
    const auto given = [this](QByteArrayView name) {
        for (const auto& h : request_.headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QByteArray out = request_.method + ' ' + target_.target + " HTTP/1.1\r\n";
    const auto add = [&](QByteArrayView name, const QByteArray& value) {
        if (!given(name))
            out += name.toByteArray() + ": " + value + "\r\n";
    };
    // Content-Length and Connection are always written; PlainHttpTargetOf refuses requests whose
    // own headers name them.
    add("Host", target_.hostHeader);
    if (!request_.userName.isEmpty() || !request_.password.isEmpty())
        add("Authorization",
            "Basic " + (request_.userName.toUtf8() + ':' + request_.password.toUtf8()).toBase64());
    add("Accept", "*/*");
    if (request_.acceptGzip)
        add("Accept-Encoding", "gzip");
    if (sendsBody()) {
        add("Content-Type", "application/x-www-form-urlencoded");
        if (request_.compressBody && !request_.body.isEmpty())
            add("Content-Encoding", "gzip");
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // One request per connection; the server's close ends an answer that has no length.
    out += "Connection: close\r\n";
    // A header with an empty value only hides the default of that name through `given` and is
    // itself never written.
    for (const auto& [name, value] : request_.headers)
        if (!value.trimmed().isEmpty())
            out += name + ": " + value + "\r\n";
    return out + "\r\n";
}

void PlainTransfer::send(const QByteArray& head, const QByteArray& body) {
    sendTotal_ = body.size();
    qint64 headSent = 0;
    // One sendmsg writes head and body together. For example, with a 200-byte head, a 1000-byte
    // body and n = 500, the head is done and sent_ becomes 300.
    while (headSent < head.size() || sent_ < body.size()) {
        iovec parts[2] = {
            {const_cast<char*>(head.constData()) + headSent, size_t(head.size() - headSent)},
            {const_cast<char*>(body.constData()) + sent_, size_t(body.size() - sent_)}};
        msghdr message{};
        message.msg_iov = headSent < head.size() ? parts : parts + 1;
        message.msg_iovlen = headSent < head.size() ? 2 : 1;
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE.
        const ssize_t n = ::sendmsg(connection_.fd(), &message, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fault(CURLE_SEND_ERROR, QStringLiteral("Send failure: %1").arg(systemError(errno)));
        if (n > 0) {
            const qint64 toHead = std::min<qint64>(n, head.size() - headSent);
            headSent += toHead;
            sent_ += n - toHead;
            goOn();
            continue;
        }
        // An answer before the whole body went (a refusal) ends the sending: it is read next.
        if (wait(POLLOUT | POLLIN, Clock::time_point::max()) & (POLLIN | POLLHUP))
            return;
    }
}

void PlainTransfer::receive() {
    char buffer[kReadSize];
    for (;;) {
        const ssize_t n = ::recv(connection_.fd(), buffer, sizeof buffer, 0);
        if (n > 0) {
            // feed may throw, from the reader itself or from deliver. After complete, the rest of
            // the buffer is ignored.
            const bool complete = answer_.feed(buffer, n);
            goOn();
            if (complete)
                return;
        } else if (n == 0) {
            goOn(); // a cancel shuts the connection down: that is no close by the server
            // closed() finishes an answer that runs to the close and throws for one cut short.
            answer_.closed();
            return;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait(POLLIN, Clock::time_point::max());
        } else if (errno != EINTR) {
            fault(CURLE_RECV_ERROR, QStringLiteral("Recv failure: %1").arg(systemError(errno)));
        }
    }
}

// Runs on the first body delivery, when the headers are already in response_. Without acceptGzip
// the bytes pass unchanged whatever Content-Encoding says. For example, " GZIP" becomes "gzip" and
// is inflated, while "br" fails.
void PlainTransfer::chooseDecoding() {
    decodingChosen_ = true;
    if (!request_.acceptGzip)
        return;
    const QByteArray coding = response_.header("Content-Encoding").trimmed().toLower();
    if (coding == "gzip" || coding == "x-gzip" || coding == "deflate")
        inflater_.emplace();
    else if (!coding.isEmpty() && coding != "identity")
        fault(CURLE_BAD_CONTENT_ENCODING, QStringLiteral("Unrecognized content encoding type: %1")
                                              .arg(QString::fromLatin1(coding)));
}

void PlainTransfer::deliver(const char* data, qsizetype size) {
    if (!decodingChosen_)
        chooseDecoding();
    bool taken = false;
    try {
        taken = inflater_ ? inflater_->feed(QByteArrayView(data, size),
                                            [this](const char* out, qsizetype n) {
                                                return sink_.deliver(out, n);
                                            })
                          : sink_.deliver(data, size);
    } catch (const EGzip& e) {
        // Gzip errors become content-encoding faults that keep the EGzip message.
        fault(CURLE_BAD_CONTENT_ENCODING,
              QStringLiteral("Error while processing content unencoding: %1").arg(e.message()));
    }
    if (!taken)
        fault(CURLE_WRITE_ERROR, QStringLiteral("Failed writing body"));
}

// A packed body that stops before its end is a damaged answer, not a short one.
void PlainTransfer::checkDecodingEnded() const {
    // Only an answer whose body started has an inflater, so a bodiless answer passes.
    if (inflater_ && !inflater_->finished())
        fault(CURLE_BAD_CONTENT_ENCODING,
              QStringLiteral("Error while processing content unencoding: the gzip stream ends "
                             "before its end"));
}

HttpResponse PlainTransfer::run() {
    try {
        goOn(); // a request cancelled before it starts makes no connection
        connect();
        // The body is compressed once, before the head is built, so the head's Content-Length
        // matches what is sent.
        QByteArray body = sendsBody() ? request_.body : QByteArray();
        if (sendsBody() && request_.compressBody && !body.isEmpty())
            body = GzipCompress(body);
        send(head(body), body);
        receive();
        // This runs after the framing said the answer is complete, so a packed stream cut short
        // inside it is still caught.
        checkDecodingEnded();
    } catch (const EHttpFault& f) {
        // The reported code is what sink_.endCode returns for the fault's code.
        const int code = sink_.endCode(f.curlCode());
        throw HttpFailure(code, request_.url, HttpCodeText(code), f.message());
    }
    // The status is copied only on success; the headers are already in response_ through the
    // reader's reference.
    response_.status = answer_.status();
    return std::move(response_);
}

} // namespace

// One connection per call; it returns the response or throws HttpFailure.
HttpResponse PlainHttpExecute(const HttpRequest& request, const PlainHttpTarget& target) {
    PlainTransfer transfer(request, target);
    return transfer.run();
}
