// The server's memory under many large requests at once, with the shipped settings: what they
// hold beyond a small allowance each (bodies as they are inflated, rows being built) comes from
// one budget (MEMORIA_MB), so the server stays far from the machine's memory whatever comes.
#include "tests/server/support/zzprotocolclient.h"
#include "tests/server/support/zzrawhttp.h"

#include "server/gzip_stream.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

namespace {

const QString kOpen = QStringLiteral("OpenDatasets");
// The goal for the server's peak with the shipped settings.
constexpr qint64 kPeakBound = qint64(1) << 30;

// A valid open whose SQL holds `blanks` blanks, gzipped: some 300 KB that inflate to a body far
// past MAX_REQUISICAO_MB (256 MB).
QByteArray gzipBomb(const TestServer& server, qint64 blanks) {
    QByteArray out;
    GzipStream gzip(9, [&](const char* data, std::size_t n) {
        out.append(data, qsizetype(n));
        return true;
    });
    const QByteArray head = "{\"welcome\":" + server.welcomeJson() +
                            ",\"datasets\":[{\"sql\":\"select 1 from rdb$database";
    gzip.write(head.constData(), std::size_t(head.size()));
    const QByteArray block(1 << 20, ' ');
    for (qint64 left = blanks; left > 0; left -= block.size())
        gzip.write(block.constData(), std::size_t(std::min<qint64>(left, block.size())));
    const QByteArray tail = "\"}]}";
    gzip.write(tail.constData(), std::size_t(tail.size()));
    gzip.finish();
    return out;
}

TEST(Memory, TwentyFourGzipBombsAtOnceKeepTheServerUnderAGigabyte) {
    TestServer server;
    const QByteArray bomb = gzipBomb(server, qint64(300) << 20);
    ASSERT_LT(bomb.size(), 1 << 20);
    const QByteArray request = RawRequest(kOpen, bomb, "Content-Encoding: gzip\r\n");
    // Eight from each of three addresses: every worker the addresses may have.
    std::vector<std::unique_ptr<RawClient>> bombs;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 8; ++i) {
            RawOrigin origin;
            origin.address = address;
            bombs.push_back(std::make_unique<RawClient>(server.port(), origin));
        }
    for (auto& b : bombs)
        ASSERT_TRUE(b->send(request));
    // Each is refused: past the size limit, or for want of memory while the others inflate.
    for (auto& b : bombs) {
        const QByteArray answer = b->readAnswer(120000);
        const int status = AnswerStatus(answer);
        EXPECT_TRUE(status == 413 || status == 503) << answer.left(300).toStdString();
    }
    ExpectPeakBelow(server.process(), kPeakBound);
    EXPECT_EQ(ScalarRaw(server, "select count(*) from kv_usuarios").toInt(), 5);
}

// An open's answer as it came, without taking it apart: 128 MB of it would take a test many
// times that in JSON objects.
struct BlobRead {
    bool whole = false; // the value came complete, with an empty error
    QString error;      // the answer's error when it is short
};

BlobRead readBlob(const TestServer& server, const QString& sql, qint64 size) {
    const QByteArray body = QJsonDocument(QJsonObject{
                                              {"welcome", server.welcome()},
                                              {"datasets", QJsonArray{QJsonObject{{"sql", sql}}}},
                                          })
                                .toJson(QJsonDocument::Compact);
    const HttpResponse r = server.post(kOpen, body);
    BlobRead read;
    read.whole = r.status == 200 && r.body.size() > size && r.body.endsWith(",\"error\":\"\"}");
    if (!read.whole && r.body.size() < 4096)
        read.error = QJsonDocument::fromJson(r.body).object().value("error").toString();
    if (!read.whole && read.error.isEmpty())
        read.error =
            QStringLiteral("status %1, %2 bytes: %3 ... %4")
                .arg(r.status)
                .arg(r.body.size())
                .arg(QString::fromUtf8(r.body.left(100)), QString::fromUtf8(r.body.right(100)));
    return read;
}

TEST(Memory, FourReadsOfALargeStoredBlobAtOnceKeepTheServerUnderAGigabyte) {
    TestServer server;
    // 128 MB of text in one order's note, written outside the middleware's rules.
    constexpr qint64 kBlob = qint64(128) << 20;
    server.executeDirect(
        "execute block as declare b blob sub_type text; declare i int = 0; "
        "begin b = rpad('', 4096, 'x'); while (i < 15) do begin b = b || b; "
        "i = i + 1; end update cadorc set observacao = :b order by loja, id rows 1; "
        "end");
    const QString sql = QStringLiteral("select first 1 observacao from cadorc order by loja, id");
    std::vector<std::future<BlobRead>> reads;
    for (int i = 0; i < 4; ++i)
        reads.push_back(
            std::async(std::launch::async, [&] { return readBlob(server, sql, kBlob); }));
    int whole = 0;
    for (auto& r : reads) {
        const BlobRead read = r.get();
        whole += read.whole;
        // A read the budget could not hold at the same time says so, and the server goes on.
        if (!read.whole) {
            EXPECT_TRUE(read.error.contains("MEMORIA_MB")) << read.error.toStdString();
        }
    }
    EXPECT_GE(whole, 1);
    ExpectPeakBelow(server.process(), kPeakBound);
    // Alone, it is read whole.
    EXPECT_TRUE(readBlob(server, sql, kBlob).whole);
}

} // namespace
