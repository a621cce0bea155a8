// The answer of an open read as it arrives: cut into pieces of any size it reads as it does
// whole, an answer that stops early is refused, and an error after rows wins over the rows.
#include "platform/data/kvopenanswer.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kAnswer = R"({ "datasets": [
  {"fields": [{"name": "ID", "type": "integer", "size": 0, "required": true,
               "relation": "T", "column": "ID", "key": true},
              {"name": "NOME", "type": "string", "size": 20},
              {"name": "QUANDO", "type": "datetime"}, {"name": "EXTRA", "type": "float"}],
   "future": {"ignored": [1, 2]},
   "rows": [[1, "ANA", "2024-06-15T08:30:00.5", 1.5],
            [2, "JOS\u00c9 \"Z\"", null, -2],
            [3, "Conceição", "2024-01-01", 1e2]]},
  {"rows": [], "fields": [{"name": "N", "type": "largeint"}]}
 ],
 "error": ""} )";

struct Decoded {
    QString error;
    std::vector<RemoteDataSet::OpenResult> results;
};

// Declared fields take their columns by name; EXTRA has no field; the second dataset's fields
// come from the answer.
struct Targets {
    explicit Targets(bool declared) {
        if (!declared)
            return;
        first.addField({.name = QStringLiteral("NOME"), .type = FieldType::String});
        first.addField({.name = QStringLiteral("ID"), .type = FieldType::Integer});
        first.addField({.name = QStringLiteral("QUANDO"), .type = FieldType::DateTime});
    }
    RemoteDataSet first{nullptr, QStringLiteral("first")};
    RemoteDataSet second{nullptr, QStringLiteral("second")};
    QList<RemoteDataSet*> list() { return {&first, &second}; }
};

Decoded decodeInPieces(const QByteArray& answer, qsizetype piece, bool declared = true) {
    Targets targets(declared);
    OpenAnswerDecoder decoder(targets.list());
    for (qsizetype at = 0; at < answer.size(); at += piece)
        decoder.feed(answer.constData() + at, std::min(piece, answer.size() - at));
    decoder.finish();
    return {decoder.error(), decoder.takeResults()};
}

TEST(OpenAnswer, PiecesOfAnySizeReadAsTheWholeAnswer) {
    for (qsizetype piece :
         {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(64), kAnswer.size()}) {
        SCOPED_TRACE(piece);
        const Decoded d = decodeInPieces(kAnswer, piece);
        EXPECT_EQ(d.error, "");
        ASSERT_EQ(d.results.size(), 2u);
        const auto& rows = d.results[0].rows;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].values.toList(),
                  (QVariantList{QStringLiteral("ANA"), qint64(1),
                                QDateTime(QDate(2024, 6, 15), QTime(8, 30, 0, 500), Qt::UTC)}));
        EXPECT_EQ(rows[1].values.at(0), QStringLiteral("JOSÉ \"Z\""));
        EXPECT_FALSE(rows[1].values.at(2).isValid());
        EXPECT_EQ(rows[2].values.at(0), QStringLiteral("Conceição"));
        EXPECT_EQ(rows[2].values.at(2), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
        ASSERT_EQ(d.results[0].origins.size(), 3u);
        EXPECT_TRUE(d.results[0].origins[1].key);
        ASSERT_EQ(d.results[1].dynamicFields.size(), 1u);
        EXPECT_EQ(d.results[1].dynamicFields[0].type, FieldType::LargeInt);
        EXPECT_TRUE(d.results[1].rows.empty());
    }
}

TEST(OpenAnswer, AnAnswerThatStopsEarlyIsRefusedWhereverItStops) {
    // Every cut of the answer before its closing brace, and an answer without "error".
    const qsizetype end = kAnswer.lastIndexOf('}');
    for (qsizetype cut = 0; cut <= end; cut += 3) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(decodeInPieces(kAnswer.left(cut), 16), EJson);
    }
    QByteArray withoutError = kAnswer;
    withoutError.replace("],\n \"error\": \"\"}", "]}");
    ASSERT_NE(withoutError, kAnswer);
    EXPECT_THROW(decodeInPieces(withoutError, 16), EJson);
}

TEST(OpenAnswer, AnErrorAfterRowsIsTheAnswersOutcome) {
    const QByteArray failed =
        R"({"datasets":[{"fields":[{"name":"ID","type":"integer"}],"rows":[[1],[2]]}],)"
        R"("error":"[FireDAC][Phys][FB]conversion error"})";
    const Decoded d = decodeInPieces(failed, 5, false);
    EXPECT_EQ(d.error, "[FireDAC][Phys][FB]conversion error");
    // The error alone, first or only, as older answers and early failures have it.
    EXPECT_EQ(decodeInPieces(R"({"error":"sem base"})", 3).error, "sem base");
    EXPECT_EQ(decodeInPieces(R"({"error":"","datasets":[]})", 3).error, "");
}

TEST(OpenAnswer, MalformedAnswersAreRefused) {
    const char* bad[] = {
        R"([])",
        R"({"datasets":[{"rows":[[1]]}],"error":""})", // rows first
        R"({"datasets":[{"fields":[{"name":"ID","type":"integer"}],"rows":[[1,2]]}],"error":""})",
        R"({"datasets":[{},{},{}],"error":""})", // too many
        R"({"error":""} x)",
        R"({"datasets":[{"fields":[{"name":"ID","type":"integer"}],"rows":[["um"]]}],"error":""})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeInPieces(text, 4, false), EJson);
    }
}

} // namespace
