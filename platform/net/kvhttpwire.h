#pragma once
// What the two ways of sending a request share (libcurl's, and the program's own for plain
// http): how a failure is told, how an answer's header lines are kept, where its body goes.
#include "platform/net/kvhttp.h"

// A failure of the request to `url`: the advice for the code, then the technical text, the
// code's short text followed by the detail when there is one.
EHttp HttpFailure(int curlCode, const QString& url, const QString& codeText,
                  const QString& detail = {});

// libcurl's short text for the codes the program's own transport gives (libcurl is not loaded
// to ask it); empty for any other code.
QString HttpCodeText(int curlCode);

// One line of an answer's head, its line break included or not: a status line starts a new
// answer (so only the last answer's headers stay), "Name: value" is kept.
void AddAnswerHeaderLine(HttpHeaders& headers, QByteArrayView line);

// Hands an answer's body to the request's onData, or keeps it in the response.
class HttpBodySink {
public:
    HttpBodySink(const HttpRequest& request, HttpResponse& response)
        : request_(request), response_(response) {}
    // False when onData refused the data.
    bool deliver(const char* data, qsizetype size);

    // The code a failed transfer ends with: aborted when the sink refused the data or the
    // request was cancelled (both stop the transfer on purpose), else the transport's own.
    int endCode(int transportCode) const;

private:
    const HttpRequest& request_;
    HttpResponse& response_;
    bool refused_ = false;
};
