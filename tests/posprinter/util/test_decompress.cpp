/*
 * Checks that DescompactarBytes tells gzip, zlib and zip apart by their first bytes and returns
 * the uncompressed text. It also checks that DescompactarStream does the same from a device's
 * current position, and that input it cannot decompress throws EKvDescompactar. Inputs are built
 * at run time: deflar compresses with zlib itself, and zipar writes a real archive through libzip.
 */
#include "posprinter/util/kvutil_decompress.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

const QByteArray kTexto =
    QByteArray("<NFe><infNFe versao=\"4.00\">a&#231;&#227;o</infNFe></NFe>\n").repeated(500);

// zlib (windowBits 15) or gzip (31) data, written by zlib itself.
QByteArray deflar(const QByteArray& dados, int windowBits) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is the largest output zlib can make for this input, so one deflate call with
    // Z_FINISH reaches Z_STREAM_END, and the resize below trims the buffer to what was written.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))), 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// A zip archive with the given entries, written by libzip to a real file.
QByteArray zipar(const QList<std::pair<QByteArray, QByteArray>>& entradas) {
    QTemporaryDir dir;
    const QByteArray caminho = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int erro = 0;
    zip_t* z = zip_open(caminho.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    EXPECT_NE(z, nullptr);
    for (const auto& [nome, dados] : entradas) {
        if (nome.endsWith('/')) {
            // A name ending in '/' becomes a directory entry, and zip_dir_add takes the name
            // without its slash.
            zip_dir_add(z, nome.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // With 0 as the last argument libzip does not free the buffer, and it reads the buffer
        // only at zip_close, so the entries' bytes must live until then; the caller's list keeps
        // them alive.
        zip_source_t* s =
            zip_source_buffer(z, dados.constData(), static_cast<zip_uint64_t>(dados.size()), 0);
        zip_file_add(z, nome.constData(), s, ZIP_FL_ENC_UTF_8);
    }
    EXPECT_EQ(zip_close(z), 0);
    // The archive is read back before the QTemporaryDir goes out of scope and removes it.
    QFile f(QFile::decodeName(caminho));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(Descompactar, RecognisesEachFormatByItsLeadingBytes) {
    const QByteArray gzip = deflar(kTexto, 31);
    ASSERT_TRUE(gzip.startsWith("\x1F\x8B"));
    EXPECT_EQ(DescompactarBytes(gzip), kTexto);
    EXPECT_EQ(DescompactarBytes(deflar(kTexto, 15)), kTexto);
    // The folder entry is passed over, and the result is nota.xml's data, not that of b.txt after
    // it.
    EXPECT_EQ(DescompactarBytes(zipar({{"pasta/", {}}, {"nota.xml", kTexto}, {"b.txt", "x"}})),
              kTexto);
    // A gzip stream of nothing decompresses to empty, unlike empty input, which throws.
    EXPECT_EQ(DescompactarBytes(deflar(QByteArray(), 31)), QByteArray());
}

TEST(Descompactar, JoinsConsecutiveGzipMembers) {
    // Two gzip members back to back decode as one text, the second after the first.
    EXPECT_EQ(DescompactarBytes(deflar("abc", 31) + deflar("def", 31)), QByteArray("abcdef"));
}

TEST(Descompactar, ReadsTheRestOfAStream) {
    QByteArray dados = "cabecalho" + deflar(kTexto, 31);
    QBuffer buffer(&dados);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Skips the nine bytes of "cabecalho", so the stream is read from the gzip header onward.
    buffer.read(9);
    EXPECT_EQ(DescompactarStream(buffer), kTexto);
}

TEST(Descompactar, BadDataRaises) {
    const QByteArray gzip = deflar(kTexto, 31);
    QByteArray corrompido = gzip;
    // XOR with 0x55 changes bits of the middle byte, which lies inside the compressed data rather
    // than the header.
    corrompido[gzip.size() / 2] = static_cast<char>(corrompido[gzip.size() / 2] ^ 0x55);
    struct {
        const char* name;
        QByteArray dados;
    } cases[] = {
        {"plain_text", kTexto},
        {"empty", QByteArray()},
        {"truncated_gzip", gzip.left(gzip.size() / 2)},
        {"corrupted_gzip", corrompido},
        {"zip_header_only", QByteArray("PK\x03\x04garbage")},
        {"zip_of_folders_only", zipar({{"pasta/", {}}})},
    };
    for (const auto& c : cases)
        EXPECT_THROW(DescompactarBytes(c.dados), EKvDescompactar) << c.name;
}

} // namespace
