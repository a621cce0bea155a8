/*
 * Turns a libcurl result code into an EHttp that carries the Portuguese advice for staff and the
 * technical text. It also supplies libcurl's short texts for the codes raised without libcurl,
 * collects an answer's header lines and routes its body. HttpBodySink sits between a transport and
 * the request: each received chunk goes through deliver, and once the transfer stops, endCode
 * decides whether a failure counts as a deliberate stop. A refusal is remembered in the sink, so
 * endCode must be asked of the same sink that delivered the body.
 */
#include "platform/net/kvhttpwire.h"

#include "platform/net/kvnetfailure.h"

#include <curl/curl.h>

EHttp HttpFailure(int curlCode, const QString& url, const QString& codeText,
                  const QString& detail) {
    // With an empty detail the technical text is the short text alone, e.g. "Timeout was reached";
    // otherwise it becomes "Timeout was reached: " followed by the detail.
    const QString technical =
        detail.isEmpty() ? codeText : codeText + QStringLiteral(": ") + detail;
    return EHttp(netFailureAdvice(curlCode, url), technical, curlCode);
}

// Only the thirteen codes listed get a text; every other code, including CURLE_OK, gives an empty
// string.
QString HttpCodeText(int curlCode) {
    switch (curlCode) {
    case CURLE_FAILED_INIT:
        return QStringLiteral("Failed initialization");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Couldn't resolve host name");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Couldn't connect to server");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("Weird server reply");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Transferred a partial file");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Failed writing received data to disk/application");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("Out of memory");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Timeout was reached");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Operation was aborted by an application callback");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Server returned nothing (no headers, no data)");
    case CURLE_SEND_ERROR:
        return QStringLiteral("Failed sending data to the peer");
    case CURLE_RECV_ERROR:
        return QStringLiteral("Failure when receiving data from the peer");
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("Unrecognized or bad HTTP Content or Transfer-Encoding");
    default:
        return {};
    }
}

void AddAnswerHeaderLine(HttpHeaders& headers, QByteArrayView line) {
    line = line.trimmed();
    // A status line means another answer began, so the headers gathered for the earlier one are
    // dropped.
    if (line.startsWith("HTTP/")) {
        headers.clear();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // colon > 0 skips lines without a colon and lines that start with one, so a blank line or an
    // empty name is never kept. Repeated names are appended, not merged.
    if (colon > 0)
        headers.append({line.first(colon).trimmed().toByteArray(),
                        line.sliced(colon + 1).trimmed().toByteArray()});
}

bool HttpBodySink::deliver(const char* data, qsizetype size) {
    // Without onData the whole body accumulates in memory in the response.
    if (!request_.onData) {
        response_.body.append(data, size);
        return true;
    }
    // refused_ sticks: once onData refuses, every later call returns false even if onData accepts
    // again.
    if (!request_.onData(data, size))
        refused_ = true;
    return !refused_;
}

int HttpBodySink::endCode(int transportCode) const {
    // A cancel outweighs the transport's own failure, e.g. a CURLE_RECV_ERROR after the request
    // was cancelled becomes CURLE_ABORTED_BY_CALLBACK.
    const bool stopped = refused_ || (request_.cancel && request_.cancel->cancelled());
    return stopped ? CURLE_ABORTED_BY_CALLBACK : transportCode;
}
