/*
 * Decompresses bytes after telling the format from the leading bytes. Gzip and zlib streams go
 * through zlib's inflate, and zip archives go through the libzip functions that LibZip loads,
 * giving back the first file. Every failure raises EKvDescompactar through falhar. The zlib
 * stream, the zip error, the archive and the open file are held in unique_ptr, so they are
 * released when it throws.
 */
#include "posprinter/util/kvutil_decompress.h"

#include "posprinter/util/kvutil_libzip.h"
#include "posprinter/util/kvutil_texto.h"

#include <zlib.h>

#include <memory>

namespace {

bool ehGzip(const QByteArray& d) {
    return d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0x1F &&
           static_cast<unsigned char>(d[1]) == 0x8B;
}

bool ehZlib(const QByteArray& d) {
    if (d.size() < 2)
        return false;
    const auto cmf = static_cast<unsigned char>(d[0]);
    const auto flg = static_cast<unsigned char>(d[1]);
    // This is the zlib header check: method 8 (deflate), a window field of at most 7, and the two
    // bytes read as one big-endian number divisible by 31. For example, 78 9C is 30876, which is
    // 31 × 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

bool ehZip(const QByteArray& d) {
    return d.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

[[noreturn]] void falhar(const QString& detalhe) {
    throw EKvDescompactar(
        TextoNativo(QStringLiteral("Erro ao descompactar os dados: %1").arg(detalhe)));
}

// A zlib or gzip stream; gzip members that follow one another are joined.
QByteArray inflar(const QByteArray& dados) {
    z_stream z{};
    if (inflateInit2(&z, 32 + MAX_WBITS) != Z_OK) // 32: zlib or gzip header, detected
        falhar(QStringLiteral("zlib não iniciou"));
    const std::unique_ptr<z_stream, int (*)(z_stream*)> fim(&z, inflateEnd);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    QByteArray out;
    char bloco[16384];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        const int r = inflate(&z, Z_NO_FLUSH);
        // Output is appended before the result is checked, so the block that ends the stream is
        // kept.
        out.append(bloco, static_cast<qsizetype>(sizeof bloco - z.avail_out));
        if (r == Z_STREAM_END) {
            // Bytes left after a stream end matter only when they start another gzip member; any
            // other trailing bytes are ignored.
            const bool outroMembro =
                z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B;
            if (!outroMembro)
                return out;
            inflateReset(&z);
        } else if (r != Z_OK) {
            falhar(z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("dados corrompidos"));
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            falhar(QStringLiteral("dados incompletos"));
        }
    }
}

QString erroZip(zip_error_t* erro) {
    return QString::fromLocal8Bit(LibZip().error_strerror(erro));
}

// The first file of a zip archive (folders are skipped).
QByteArray primeiroArquivoZip(const QByteArray& dados) {
    zip_error_t erro;
    LibZip().error_init(&erro);
    const std::unique_ptr<zip_error_t, void (*)(zip_error_t*)> limpaErro(&erro,
                                                                         LibZip().error_fini);
    zip_source_t* fonte = LibZip().source_buffer_create(
        dados.constData(), static_cast<zip_uint64_t>(dados.size()), 0, &erro);
    if (!fonte)
        falhar(erroZip(&erro));
    zip_t* arquivo = LibZip().open_from_source(fonte, ZIP_RDONLY, &erro);
    if (!arquivo) {
        // The open failed, so no archive owns the source and it is freed here before raising.
        LibZip().source_free(fonte);
        falhar(erroZip(&erro));
    }
    // discard closes the read-only archive without writing anything.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> fecha(arquivo, LibZip().discard);
    const zip_int64_t entradas = LibZip().get_num_entries(arquivo, 0);
    for (zip_int64_t i = 0; i < entradas; ++i) {
        zip_stat_t info;
        if (LibZip().stat_index(arquivo, static_cast<zip_uint64_t>(i), 0, &info) != 0)
            falhar(erroZip(LibZip().get_error(arquivo)));
        // Names ending in '/' are folders.
        if (QByteArray(info.name).endsWith('/'))
            continue;
        zip_file_t* f = LibZip().fopen_index(arquivo, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            falhar(erroZip(LibZip().get_error(arquivo)));
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fechaF(f, LibZip().fclose);
        QByteArray out;
        char bloco[16384];
        zip_int64_t lidos;
        // fread returns 0 at the end and a negative count on a read error; the check below raises
        // on the error.
        while ((lidos = LibZip().fread(f, bloco, sizeof bloco)) > 0)
            out.append(bloco, static_cast<qsizetype>(lidos));
        if (lidos < 0)
            falhar(erroZip(LibZip().file_get_error(f)));
        return out;
    }
    // This is also reached for an archive with no entries or only folders.
    falhar(QStringLiteral("o arquivo zip não contém arquivos"));
}

} // namespace

// Empty or one-byte data matches none of the three tests and raises.
QByteArray DescompactarBytes(const QByteArray& dados) {
    if (ehGzip(dados) || ehZlib(dados))
        return inflar(dados);
    if (ehZip(dados))
        return primeiroArquivoZip(dados);
    falhar(QStringLiteral("formato não reconhecido"));
}

QByteArray DescompactarStream(QIODevice& stream) {
    return DescompactarBytes(stream.readAll());
}
