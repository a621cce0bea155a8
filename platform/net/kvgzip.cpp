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

QByteArray GzipDecompress(QByteArrayView data) {
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK)
        throw EGzip(QStringLiteral("Falha ao iniciar a descompressão gzip"));
    QByteArray out;
    out.resize(qMax<qsizetype>(data.size() * 4, 1024));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (qsizetype(zs.total_out) == out.size())
            out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
        zs.avail_out = uInt(out.size() - qsizetype(zs.total_out));
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break; // the input ended before the stream did
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            break;
    }
    const qsizetype written = qsizetype(zs.total_out);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw EGzip(QStringLiteral("Conteúdo gzip inválido ou incompleto"));
    out.resize(written);
    return out;
}
