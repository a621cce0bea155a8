/*
 * Packs a whole buffer into one gzip stream in a single deflate call. It also unpacks a stream fed
 * in pieces, through an inflater whose zlib state and 64 KiB output buffer live in a heap-held
 * State for the object's lifetime. Each feed call drains its input chunk by chunk, handing every
 * filled part of the buffer to the caller's Output before reusing it.
 */
#include "platform/net/kvgzip.h"

#include <zlib.h>

namespace {

constexpr int kGzipWindow = 15 + 16; // zlib's way of asking for the gzip wrapper
constexpr int kAnyWrapper = 15 + 32; // gzip or zlib, told by the stream's first bytes
constexpr qsizetype kInflateChunk = 64 * 1024;

} // namespace

QByteArray GzipCompress(QByteArrayView data, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EGzip(QStringLiteral("Falha ao iniciar a compressão gzip"));
    QByteArray out;
    // deflateBound is zlib's worst-case size for this input, so one Z_FINISH call can finish the
    // stream; the array is cut to total_out afterwards.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    // deflateEnd runs before the result check, so the stream's memory is released on failure too.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw EGzip(QStringLiteral("Falha na compressão gzip"));
    out.resize(written);
    return out;
}

struct GzipInflater::State {
    z_stream zs{};
    bool finished = false;
    char out[kInflateChunk];
};

GzipInflater::GzipInflater() : state_(std::make_unique<State>()) {
    if (inflateInit2(&state_->zs, kAnyWrapper) != Z_OK)
        throw EGzip(QStringLiteral("Falha ao iniciar a descompressão gzip"));
}

GzipInflater::~GzipInflater() {
    inflateEnd(&state_->zs);
}

bool GzipInflater::feed(QByteArrayView data, const Output& out) {
    z_stream& zs = state_->zs;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    // Once the stream has ended the loop stops, which is how bytes after its end go unread.
    while (!state_->finished && zs.avail_in > 0) {
        zs.next_out = reinterpret_cast<Bytef*>(state_->out);
        zs.avail_out = uInt(kInflateChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw EGzip(QStringLiteral("Dados gzip inválidos: %1")
                            .arg(QString::fromLatin1(zs.msg ? zs.msg : "erro do zlib")));
        state_->finished = rc == Z_STREAM_END;
        const qsizetype produced = kInflateChunk - qsizetype(zs.avail_out);
        // The Output gets a pointer into the State's buffer, valid only until the next inflate
        // call overwrites it.
        if (produced > 0 && !out(state_->out, produced))
            return false;
        // Z_BUF_ERROR with no output means zlib could make no progress with what it holds.
        if (rc == Z_BUF_ERROR && produced == 0)
            break; // nothing more to make of this input
    }
    return true;
}

bool GzipInflater::finished() const {
    return state_->finished;
}
