/*
 * Compresses data into gzip through zlib's deflate as it is written, handing each filled stretch
 * of a 64 KB buffer to the output callback right away. write feeds input with no flush, and
 * finish, after the last write, drains what deflate still holds and the gzip trailer.
 */
#include "server/gzip_stream.h"

#include "posprinter/util/kvexception.h"

#include <zlib.h>

namespace {

constexpr int kGzipWindow = 15 + 16; // zlib's way of asking for the gzip wrapper
constexpr std::size_t kOutputBytes = 64 * 1024;

} // namespace

struct GzipStream::State {
    z_stream zs{};
    char out[kOutputBytes];
};

GzipStream::GzipStream(int level, Output output)
    : state_(std::make_unique<State>()), output_(std::move(output)) {
    // 8 is zlib's default memory level; a level zlib does not accept makes initialisation fail and
    // throw.
    if (deflateInit2(&state_->zs, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception(QStringLiteral("Falha ao iniciar a compressão gzip"));
}

GzipStream::~GzipStream() {
    deflateEnd(&state_->zs);
}

// Each pass gives deflate the whole empty buffer. For example, 100 KB pending yields 64 KB with no
// room left, so it loops, then the rest with room to spare, and returns. False on a stream error
// or refused output.
bool GzipStream::deflateAll(int flush) {
    z_stream& zs = state_->zs;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(state_->out);
        zs.avail_out = uInt(kOutputBytes);
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        const std::size_t made = kOutputBytes - zs.avail_out;
        if (made > 0 && !output_(state_->out, made))
            return false;
        // Done when deflate had room to spare: all input taken (and, finishing, all written).
        if (flush == Z_FINISH ? rc == Z_STREAM_END : zs.avail_out != 0)
            return true;
    }
}

bool GzipStream::write(const char* data, std::size_t size) {
    // deflate only reads its input; zlib's next_in field is simply not const.
    state_->zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    state_->zs.avail_in = uInt(size);
    return deflateAll(Z_NO_FLUSH);
}

bool GzipStream::finish() {
    // No new input: Z_FINISH only flushes what deflate buffered and writes the trailer.
    state_->zs.next_in = nullptr;
    state_->zs.avail_in = 0;
    return deflateAll(Z_FINISH);
}
