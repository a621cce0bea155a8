/*
 * Sends one request: HttpExecute hands plain http to the built-in client when PlainHttpTargetOf
 * finds a target, and otherwise curlExecute drives a libcurl easy handle. curlExecute sets every
 * option, then points libcurl's callbacks at a Transfer that ties the request, its HttpBodySink
 * and the response together. Body bytes go to the sink, header lines go to the response, and
 * progress and cancellation are checked from the progress callback. With an HttpCancel, each
 * socket libcurl opens is registered with it and removed before closing, so cancel() can shut the
 * connection down from another thread.
 */
#include "platform/net/kvhttp.h"

#include "platform/net/kvcurl.h"
#include "platform/net/kvgzip.h"
#include "platform/net/kvhttpplain.h"
#include "platform/net/kvhttpwire.h"
#include "platform/net/kvnetfailure.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// libcurl itself, its absence reported as the request's failure.
void loadCurl(const QString& url) {
    // Curl() throws when libcurl is missing or incomplete; here that becomes an EHttp with
    // CURLE_FAILED_INIT, so callers see it like any other transport failure.
    try {
        Curl();
    } catch (const Exception& e) {
        throw EHttp(netFailureAdvice(CURLE_FAILED_INIT, url), e.message(), CURLE_FAILED_INIT);
    }
}

struct Transfer {
    const HttpRequest* request = nullptr;
    HttpBodySink* sink = nullptr;
    HttpResponse* response = nullptr;
};

// A piece the sink refuses ends the transfer with CURLE_WRITE_ERROR, which EHttp::aborted() counts
// as an abort.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // 0 makes libcurl stop with a write error.
    return t->sink->deliver(data, qsizetype(n)) ? n : 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    AddAnswerHeaderLine(t->response->headers, QByteArrayView(data, qsizetype(n)));
    return n;
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
               curl_off_t ulNow) {
    // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK. Cancellation is tested
    // first, so it works without a progress callback.
    auto* t = static_cast<Transfer*>(user);
    if (t->request->cancel && t->request->cancel->cancelled())
        return 1;
    if (!t->request->progress)
        return 0;
    return t->request->progress(dlNow, dlTotal, ulNow, ulTotal) ? 0 : 1;
}

// The socket of a cancellable request, known to its HttpCancel while it is open.
int onSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
    auto* t = static_cast<Transfer*>(user);
    // addSocket records the socket even when it refuses it; refusing makes libcurl give up that
    // connection.
    return t->request->cancel->addSocket(socket) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

int onSocketClosing(void* user, curl_socket_t socket) {
    auto* t = static_cast<Transfer*>(user);
    // The socket is deregistered before close(), so cancel() cannot shut down its number after the
    // system has given it to another file; closing is this callback's job once it replaces
    // libcurl's own.
    t->request->cancel->removeSocket(socket);
    return ::close(socket);
}

struct CurlDeleter {
    void operator()(CURL* c) const { Curl().easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};

EHttp failure(CURLcode rc, const QString& url, const char* detail = nullptr) {
    // libcurl's text for the code and the error buffer's detail go into the failure as its
    // technical part.
    return HttpFailure(int(rc), url, QString::fromUtf8(Curl().easy_strerror(rc)),
                       QString::fromUtf8(detail ? detail : ""));
}

} // namespace

EHttp::EHttp(const QString& advice, const QString& technical, int curlCode)
    : Exception(netFailureText(advice, technical)), advice_(advice), technical_(technical),
      curlCode_(curlCode) {}

bool EHttp::timedOut() const {
    return curlCode_ == CURLE_OPERATION_TIMEDOUT;
}

bool EHttp::aborted() const {
    // CURLE_WRITE_ERROR is counted because a body sink that refuses a piece ends the transfer that
    // way.
    return curlCode_ == CURLE_ABORTED_BY_CALLBACK || curlCode_ == CURLE_WRITE_ERROR;
}

QByteArray HttpResponse::header(QByteArrayView name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

namespace {

HttpResponse curlExecute(const HttpRequest& request) {
    loadCurl(request.url);
    // CurlDeleter frees the handle on every exit, thrown failures included.
    std::unique_ptr<CURL, CurlDeleter> curl(Curl().easy_init());
    if (!curl)
        throw failure(CURLE_FAILED_INIT, request.url);
    CURL* c = curl.get();
    const auto check = [&request](CURLcode rc) {
        if (rc != CURLE_OK)
            throw failure(rc, request.url);
    };

    HttpResponse response;
    HttpBodySink sink(request, response);
    Transfer transfer{&request, &sink, &response};
    // libcurl writes its detailed message here during easy_perform; it stays empty when there is
    // none.
    char errorText[CURL_ERROR_SIZE] = {0};

    const QByteArray url = request.url.toUtf8();
    check(Curl().easy_setopt(c, CURLOPT_URL, url.constData()));
    check(Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, errorText));
    // Without signals, libcurl does not use SIGALRM for its timeouts, which matters when requests
    // run on several threads.
    check(Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
    check(Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(Curl().easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)));
    check(Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
    check(Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
    const QByteArray caFile = request.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        check(Curl().easy_setopt(c, CURLOPT_CAINFO, caFile.constData()));
    check(Curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L));
    check(Curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs)));
    check(Curl().easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs)));
    if (request.acceptGzip)
        check(Curl().easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip"));

    const QByteArray user = request.userName.toUtf8();
    const QByteArray password = request.password.toUtf8();
    // Basic authentication is turned on when either the name or the password is set; the other one
    // is then sent empty.
    if (!user.isEmpty() || !password.isEmpty()) {
        check(Curl().easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)));
        check(Curl().easy_setopt(c, CURLOPT_USERNAME, user.constData()));
        check(Curl().easy_setopt(c, CURLOPT_PASSWORD, password.constData()));
    }

    curl_slist* rawHeaders = nullptr;
    for (const auto& h : request.headers)
        rawHeaders = Curl().slist_append(rawHeaders, (h.first + ": " + h.second).constData());
    // libcurl would otherwise wait for "100 Continue" before sending large bodies.
    rawHeaders = Curl().slist_append(rawHeaders, "Expect:");

    // The body is gzipped into a copy, so the request itself is left as it was; an empty body is
    // sent as is, without Content-Encoding.
    QByteArray body = request.body;
    if (request.compressBody && !body.isEmpty()) {
        body = GzipCompress(body);
        rawHeaders = Curl().slist_append(rawHeaders, "Content-Encoding: gzip");
    }
    // libcurl keeps the list's pointer rather than a copy, so the list must outlive easy_perform;
    // the unique_ptr frees it when the function returns.
    std::unique_ptr<curl_slist, SlistDeleter> headerList(rawHeaders);
    check(Curl().easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get()));

    if (request.method == "GET") {
        check(Curl().easy_setopt(c, CURLOPT_HTTPGET, 1L));
    } else if (request.method == "HEAD") {
        check(Curl().easy_setopt(c, CURLOPT_NOBODY, 1L));
    } else {
        // Any method other than GET and HEAD sends the body: PUT or DELETE go as a POST with the
        // method name replaced.
        if (request.method != "POST")
            check(Curl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData()));
        // The size is given explicitly, so the body is not measured as a C string and zero bytes
        // inside it are sent.
        check(Curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())));
        check(Curl().easy_setopt(c, CURLOPT_POSTFIELDS, body.constData()));
    }

    check(Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody));
    check(Curl().easy_setopt(c, CURLOPT_WRITEDATA, &transfer));
    check(Curl().easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader));
    check(Curl().easy_setopt(c, CURLOPT_HEADERDATA, &transfer));
    // Socket callbacks are installed only for a cancellable request, because onSocketOpened and
    // onSocketClosing use request->cancel without testing it.
    if (request.cancel) {
        check(Curl().easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, onSocketOpened));
        check(Curl().easy_setopt(c, CURLOPT_SOCKOPTDATA, &transfer));
        check(Curl().easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing));
        check(Curl().easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &transfer));
    }
    if (request.progress || request.cancel) {
        check(Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress));
        check(Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &transfer));
        // Unless NOPROGRESS is 0, libcurl never calls onProgress.
        check(Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L));
    }

    const CURLcode rc = Curl().easy_perform(c);
    if (rc != CURLE_OK) {
        // The code reported is the one the sink's endCode gives for libcurl's code, together with
        // the error buffer's detail.
        throw failure(CURLcode(sink.endCode(rc)), request.url, errorText);
    }
    long status = 0;
    // A completed transfer is returned whatever its status; 4xx and 5xx answers are left to the
    // caller.
    Curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
}

} // namespace

HttpResponse HttpExecute(const HttpRequest& request) {
    // Plain http to the middleware goes without libcurl: loading it and the two dozen libraries
    // it brings costs the program's start more than the whole request.
    if (const std::optional<PlainHttpTarget> target = PlainHttpTargetOf(request))
        return PlainHttpExecute(request, *target);
    return curlExecute(request);
}

void HttpCancel::cancel() {
    const std::lock_guard lock(mutex_);
    // The flag is set under the same lock addSocket takes. A socket is therefore either in the
    // list and shut down here, or added afterwards and refused.
    cancelled_ = true;
    // Shut down, not closed: the sockets stay libcurl's until it closes them.
    for (const int socket : sockets_)
        ::shutdown(socket, SHUT_RDWR);
}

bool HttpCancel::addSocket(int socket) {
    const std::lock_guard lock(mutex_);
    sockets_.push_back(socket);
    return !cancelled_;
}

void HttpCancel::removeSocket(int socket) {
    const std::lock_guard lock(mutex_);
    std::erase(sockets_, socket);
}
