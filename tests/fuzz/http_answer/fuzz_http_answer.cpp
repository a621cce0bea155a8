// An HTTP answer as the middleware's connection delivers it, read by the program's own
// transport: the first byte says whether the request was a HEAD, whether the connection closes
// after the bytes and how the bytes are split as reads hand them over; the rest is the answer.
// However the bytes are split, the reading ends the same way: the same status, headers and
// unpacked body, or the same failure.
#include "platform/net/kvgzip.h"
#include "platform/net/kvhttpanswer.h"
#include "tests/fuzz/common/fuzz_common.h"

#include <optional>

namespace {

struct Reading {
    int fault = 0; // the failure's code, 0 when none
    int status = 0;
    bool complete = false;
    HttpHeaders headers;
    QByteArray body;
    qint64 bodyReceived = 0;

    // What was read before a failure depends on where the reads split the bytes: only the
    // failure counts then.
    bool sameEnd(const Reading& other) const {
        if (fault != 0 || other.fault != 0)
            return fault == other.fault && status == other.status;
        return status == other.status && complete == other.complete && headers == other.headers &&
               body == other.body && bodyReceived == other.bodyReceived;
    }
};

Reading read(QByteArrayView answer, bool head, bool closes, qsizetype piece) {
    Reading r;
    std::optional<GzipInflater> inflater;
    bool packed = false;
    HttpAnswerReader reader(head, r.headers, [&](const char* data, qsizetype size) {
        if (!inflater && !packed) {
            packed = true;
            for (const auto& [name, value] : r.headers)
                if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0 && value == "gzip")
                    inflater.emplace();
        }
        const auto keep = [&](const char* out, qsizetype n) {
            r.body.append(out, n);
            return true;
        };
        if (inflater)
            inflater->feed(QByteArrayView(data, size), keep);
        else
            keep(data, size);
    });
    try {
        for (qsizetype at = 0; at < answer.size() && !r.complete; at += piece)
            r.complete = reader.feed(answer.data() + at, std::min(piece, answer.size() - at));
        if (!r.complete && closes) {
            reader.closed();
            r.complete = true;
        }
    } catch (const EHttpFault& e) {
        r.fault = e.curlCode();
    } catch (const EGzip&) {
        r.fault = -1;
    }
    r.status = reader.status();
    r.bodyReceived = reader.bodyReceived();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input = EntradaFuzz(data, size);
    const int flags = std::uint8_t(input[0]);
    const QByteArrayView answer = QByteArrayView(input).sliced(1);
    const bool head = flags & 1;
    const bool closes = flags & 2;
    const qsizetype piece = 1 + (flags >> 2);
    const Reading whole = read(answer, head, closes, std::max<qsizetype>(answer.size(), 1));
    const Reading split = read(answer, head, closes, piece);
    Exigir(whole.sameEnd(split), "a resposta lida em partes difere da lida de uma vez");
    Exigir(whole.fault != 0 || !whole.complete || whole.status >= 200,
           "uma resposta completa sem estado final");
    return 0;
}
