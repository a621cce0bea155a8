/*
 * Produces a chunked HTTP answer from an OpenStream, one chunk per produce call: each call takes
 * up to kPartBytes from the current piece and fetches the next piece once it is spent. With gzip,
 * every part passes through one GzipStream whose callback gathers output into compressed_, sent as
 * that call's chunk. finish flushes gzip and writes the terminating zero chunk.
 */
#include "server/streamed_answer.h"

#include "server/open_stream.h"

#include "posprinter/util/kvexception.h"

#include <algorithm>
#include <cstdio>

namespace {

// The answer's JSON taken for one part.
constexpr qsizetype kPartBytes = 64 * 1024;

} // namespace

StreamedAnswer::StreamedAnswer(std::shared_ptr<OpenStream> stream, QByteArray first, int gzipLevel)
    : stream_(std::move(stream)), piece_(std::move(first)) {
    if (gzipLevel > 0)
        gzip_ = std::make_unique<GzipStream>(gzipLevel, [this](const char* data, std::size_t n) {
            compressed_.append(data, n);
            return true;
        });
}

std::string StreamedAnswer::head(bool keepAlive) const {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                       "Transfer-Encoding: chunked\r\n") +
           (gzip_ ? "Content-Encoding: gzip\r\n" : "") +
           (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
}

void StreamedAnswer::appendChunk(std::string& out, const char* data, std::size_t size) {
    if (size == 0)
        return;
    char length[24];
    const int n = std::snprintf(length, sizeof length, "%zx\r\n", size);
    out.append(length, std::size_t(n));
    out.append(data, size);
    out.append("\r\n", 2);
}

void StreamedAnswer::produce(std::string& out) {
    // The piece sent, the next one is taken; none left ends the answer.
    while (offset_ >= piece_.size()) {
        offset_ = 0;
        if (!stream_->next(piece_)) {
            finish(out);
            return;
        }
    }
    const qsizetype size = std::min(kPartBytes, piece_.size() - offset_);
    const char* part = piece_.constData() + offset_;
    offset_ += size;
    if (!gzip_) {
        appendChunk(out, part, std::size_t(size));
        return;
    }
    if (!gzip_->write(part, std::size_t(size)))
        throw Exception(QStringLiteral("Falha na compressão da resposta"));
    // gzip may hold the part in its buffers and give nothing, in which case appendChunk writes no
    // chunk.
    appendChunk(out, compressed_.data(), compressed_.size());
    compressed_.clear();
}

void StreamedAnswer::finish(std::string& out) {
    piece_ = QByteArray();
    if (gzip_) {
        if (!gzip_->finish())
            throw Exception(QStringLiteral("Falha na compressão da resposta"));
        appendChunk(out, compressed_.data(), compressed_.size());
        compressed_ = std::string();
    }
    // Reached only after gzip finished, so a compression failure throws before this and leaves the
    // answer cut short.
    out.append("0\r\n\r\n", 5);
    finished_ = true;
}
