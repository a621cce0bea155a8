#include "platform/net/kvgzip.h"

#include <zlib.h>

namespace {

constexpr int kGzipWindow = 15 + 16; // zlib's way of asking for the gzip wrapper

} // namespace

QByteArray GzipCompress(QByteArrayView data, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EGzip(QStringLiteral("Falha ao iniciar a compressão gzip"));
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw EGzip(QStringLiteral("Falha na compressão gzip"));
    out.resize(written);
    return out;
}
