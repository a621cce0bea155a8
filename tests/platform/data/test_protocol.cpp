// The wire codec shared by the server and the client: JSON, named parameters, date texts.
#include "platform/data/protocol/kvjson.h"
#include "platform/data/protocol/kvsqlparams.h"
#include "platform/data/protocol/kvwire.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Writes one document through every JsonWriter call, then checks it two ways: Qt's own parser
// confirms the text is valid JSON and reads back the string, and JsonReader walks every key and
// element in order.
TEST(WireJson, WriterOutputIsValidJsonThatReadsBack) {
    // The text mixes a quote, a backslash, a tab, CR/LF, the control character U+0001 put in by
    // arg, a non-ASCII letter and a character outside the BMP, so the writer must escape some of
    // them and pass others through unchanged.
    const QString tricky =
        QStringLiteral("aspas \" barra \\ tab \t nova\r\n nul %1 ç 😀").arg(QChar(1));
    JsonWriter w;
    w.beginObject();
    w.key("texto");
    w.string(tricky);
    w.key("numeros");
    w.beginArray();
    // The qint64 extremes are compared exactly after readInt64 below, so the integer path must
    // keep all 64 bits.
    w.integer(std::numeric_limits<qint64>::min());
    w.integer(std::numeric_limits<qint64>::max());
    w.number(0.1);
    w.number(1e300);
    w.numberFloat(10.5f);
    // rawNumber puts the given digits into the output as a number; they read back as the double
    // 1234.56, so the trailing zeros only change the text.
    w.rawNumber("1234.5600");
    w.endArray();
    w.key("outros");
    w.beginArray();
    w.boolean(true);
    w.null();
    w.beginObject();
    w.endObject();
    w.endArray();
    w.endObject();
    const QByteArray text = w.take();

    // An independent parser agrees.
    QJsonParseError err;
    // On a parse failure object() is empty, so the ASSERT on err is what reports it, printing the
    // whole text.
    const QJsonObject o = QJsonDocument::fromJson(text, &err).object();
    ASSERT_EQ(err.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_EQ(o.value("texto").toString(), tricky);

    // Reading is pull-style: beginObject or beginArray enters a container, nextKey or nextElement
    // returns false once its end is consumed, and each read call consumes the value at the cursor.
    JsonReader r(text);
    r.beginObject();
    QByteArray key;
    ASSERT_TRUE(r.nextKey(key));
    EXPECT_EQ(key, "texto");
    EXPECT_EQ(r.readString(), tricky);
    ASSERT_TRUE(r.nextKey(key));
    r.beginArray();
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readInt64(), std::numeric_limits<qint64>::min());
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readInt64(), std::numeric_limits<qint64>::max());
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readDouble(), 0.1);
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readDouble(), 1e300);
    ASSERT_TRUE(r.nextElement());
    // 10.5 is exact in binary, so the float written by numberFloat compares equal as a double.
    EXPECT_EQ(r.readDouble(), 10.5);
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readDouble(), 1234.56);
    // False here means the array's closing bracket was consumed, so the following nextKey
    // continues in the enclosing object.
    EXPECT_FALSE(r.nextElement());
    ASSERT_TRUE(r.nextKey(key));
    // skipValue passes over the whole "outros" array, nested empty object included, without
    // reading its elements.
    r.skipValue();
    EXPECT_FALSE(r.nextKey(key));
    // expectEnd throws EJson if anything other than the end follows the top-level value, as the
    // "{\"a\":1} x" case below shows.
    r.expectEnd();
}

TEST(WireJson, ReaderDecodesEscapesItDidNotWrite) {
    JsonReader r(R"(["\u00e7\ud83d\ude00\/\b\f", "fim"])");
    r.beginArray();
    ASSERT_TRUE(r.nextElement());
    EXPECT_EQ(r.readString(), QStringLiteral("ç😀/\b\f"));
    ASSERT_TRUE(r.nextElement());
    // readRaw yields the element's source bytes, quotes included, with nothing decoded.
    EXPECT_EQ(r.readRaw(), QByteArrayView("\"fim\""));
    EXPECT_FALSE(r.nextElement());
}

// Each text goes through skipValue and then expectEnd, so each fault must raise EJson from one of
// the two: a trailing comma, a missing colon, an unterminated string, a missing separator, a bad
// literal, or text after the value.
TEST(WireJson, MalformedTextFailsWithItsPosition) {
    const char* bad[] = {"[1,]", "{\"a\" 1}", "\"sem fim", "[1 2]", "[tru]", "{\"a\":1} x"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(
            {
                JsonReader r{QByteArrayView(text)};
                r.skipValue();
                r.expectEnd();
            },
            EJson);
    }
    // \x is not a JSON escape, so readString throws instead of passing it through.
    JsonReader escape(R"("\x")");
    EXPECT_THROW(escape.readString(), EJson);
    JsonReader r("[1.5]");
    r.beginArray();
    r.nextElement();
    // readInt64 refuses a number with a fraction rather than truncating 1.5.
    EXPECT_THROW(r.readInt64(), EJson);
}

// A document still arriving: every cut of it either reads or asks for more, never fails as
// malformed; the whole of it reads.
TEST(WireJson, APartialTextAsksForMoreWhereverItIsCut) {
    const QByteArray doc = R"( [null, true, false, -12.5e3, "a\"b\u00e7", {"k": [1, 22]}, 7] )";
    // With partial set, the reader separates text that ends too soon (EJsonIncomplete) from wrong
    // text (EJson); offset() is how many bytes the value consumed.
    auto read = [](QByteArrayView text, bool partial) {
        JsonReader r(text, partial);
        r.skipValue();
        return r.offset();
    };
    // head is the first cut bytes, and cut 0 is the empty text. The document ends in "7] ", so
    // lastIndexOf(']') is size minus 2. Only cut equal to size minus 1 includes that bracket and
    // reads, stopping at offset size minus 1 with the trailing space unread.
    for (qsizetype cut = 0; cut < doc.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArrayView head(doc.constData(), cut);
        // The array closes at its last "]": cuts up to it are incomplete.
        if (cut <= doc.lastIndexOf(']'))
            EXPECT_THROW(read(head, true), EJsonIncomplete);
        else
            EXPECT_EQ(read(head, true), doc.lastIndexOf(']') + 1);
    }
    // Not partial, a cut text is malformed as before.
    EXPECT_THROW(read(QByteArrayView(doc.constData(), 20), false), EJson);
    // Partial, malformed text is still malformed.
    for (const char* bad : {"[1,]", "[tru,", "{\"a\" 1", "[nul]"}) {
        SCOPED_TRACE(bad);
        // "[tru," and "{\"a\" 1" are cut short but already wrong before the cut, so the reader
        // must report them as malformed at once rather than ask for more.
        EXPECT_THROW(read(QByteArrayView(bad), true), EJson);
    }
}

// Without escapes, readUtf8View returns a view into the source text. With escapes, it decodes into
// scratch and the view points there, so a view is only usable while that buffer lives and is
// unchanged.
TEST(WireJson, ReadUtf8ViewPointsIntoTheTextUnlessItHadEscapes) {
    const QByteArray text = R"(["plain", "esc\u00e7"])";
    JsonReader r(text);
    QByteArray scratch;
    r.beginArray();
    r.nextElement();
    const std::string_view plain = r.readUtf8View(scratch);
    EXPECT_EQ(plain, "plain");
    // Offset 2 skips the '[' and the opening quote: the view is the text's own bytes, not a copy.
    EXPECT_EQ(plain.data(), text.constData() + 2);
    r.nextElement();
    EXPECT_EQ(r.readUtf8View(scratch), "escç");
    EXPECT_FALSE(r.nextElement());
}

// A value that failed halfway is dropped and what is open closes into valid JSON.
TEST(WireJson, TheWriterRewindsToAMarkAndClosesWhatIsOpen) {
    JsonWriter w;
    w.beginObject();
    w.key("rows");
    w.beginArray();
    w.integer(1);
    // The mark is taken after integer 1. The final output shows that after rewinding to it, the
    // next value still gets exactly one comma.
    const JsonWriter::Mark mark = w.mark();
    w.beginArray();
    w.string("half a row");
    // Rewinding drops the half-written inner array and its string, and the nesting depth goes back
    // with them.
    w.rewind(mark);
    w.integer(2);
    // Depth 2 is the object plus the rows array; the discarded inner array no longer counts.
    EXPECT_EQ(w.depth(), 2u);
    // closeTo(1) closes containers until one is left open, here only the rows array, so the object
    // can still take the error key.
    w.closeTo(1);
    w.key("error");
    w.string("falhou");
    w.endObject();
    EXPECT_EQ(w.data(), R"({"rows":[1,2],"error":"falhou"})");

    // Sent in pieces: clearing keeps the nesting.
    JsonWriter pieces;
    pieces.beginArray();
    pieces.integer(1);
    const QByteArray first = pieces.data();
    // clearData drops the bytes already taken but keeps the open array and the fact that it holds
    // a value, so the 2 still gets its comma and endArray closes the right container.
    pieces.clearData();
    pieces.integer(2);
    pieces.endArray();
    EXPECT_EQ(first + pieces.data(), "[1,2]");
}

// One case: the input SQL, the same text with each parameter replaced by '?', and the names in
// order of occurrence.
struct ParamCase {
    const char* name;
    const char* sql;
    const char* converted;
    QStringList occurrences;
};

// The cases cover what hides a colon from the scan: plain literals with doubled quotes, q-quoted
// literals with different delimiters, double-quoted identifiers, and line and block comments. A
// colon with no name after it stays as it is, and a repeated name gets its own '?' each time, with
// its spelling kept.
TEST(WireSqlParams, NamesAreFoundOnlyInTheStatementsOwnText) {
    const ParamCase cases[] = {
        {"plain",
         "select * from t where a = :a and b=:B",
         "select * from t where a = ? and b=?",
         {"a", "B"}},
        {"repeated", "where :x = 1 or :X = 2", "where ? = 1 or ? = 2", {"x", "X"}},
        {"string_literal",
         "select ':no', 'it''s :no' from t where c = :yes",
         "select ':no', 'it''s :no' from t where c = ?",
         {"yes"}},
        {"q_literal", "select q'{:no}', q'!:no!' from t", "select q'{:no}', q'!:no!' from t", {}},
        {"quoted_identifier",
         "select \"a:b\" from t where :p",
         "select \"a:b\" from t where ?",
         {"p"}},
        {"comments",
         "select 1 -- :no\n/* :no */ from t where :p",
         "select 1 -- :no\n/* :no */ from t where ?",
         {"p"}},
        {"names_with_digits", "where :p_1 = :p2$", "where ? = ?", {"p_1", "p2$"}},
        {"lone_colon", "select 1 : 2", "select 1 : 2", {}},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlParamScan scan = ScanSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(scan.sql, QString::fromUtf8(c.converted));
        EXPECT_EQ(scan.occurrences, c.occurrences);
    }
    // SqlParamNames lists each name once, comparing without case: ":A" repeats ":a", so the result
    // is a, b, c with the first spelling kept.
    EXPECT_EQ(SqlParamNames("where :a = :b or :A = :c"), QStringList({"a", "b", "c"}));
}

TEST(WireSqlParams, CodeOnlyBlanksCommentsAndEmptiesLiterals) {
    // Each comment, a line comment together with its newline, collapses to a single blank.
    // Literals and quoted identifiers keep only their quotes, so every ';' left is the statement's
    // own. Lengths change, so positions in the result don't match the input.
    EXPECT_EQ(SqlCodeOnly("select ';' /* ; */ from \"x;y\" -- ;\n;"), "select ''   from \"\"  ;");
}

TEST(WireSqlParams, CodeOnlyKeepsTheParametersTheScanFinds) {
    // A parameter named q followed by a quote: the quote starts a plain literal, as the scan
    // and the database read it, and no q'...' literal hides the rest of the statement.
    const QString sql = QStringLiteral("select a from t where b = :q'{' ; delete from t --}'");
    // :q is a name and the next quote opens the plain literal '{', which is emptied; the rest of
    // the statement stays code, and "--}'" is a line comment reduced to one blank.
    EXPECT_EQ(SqlCodeOnly(sql), QStringLiteral("select a from t where b = :q'' ; delete from t  "));
    // Removing literals and comments must not gain or lose a parameter: the scan finds the same
    // names in both texts.
    EXPECT_EQ(ScanSqlParams(SqlCodeOnly(sql)).occurrences, ScanSqlParams(sql).occurrences);
}

// The fraction is kept in ten-thousandths: ".1234" gives 1234 and ".5" gives 5000. The separator
// may be 'T' or a space, and a date alone sets the time to midnight. Refused inputs include month
// 13, a one-digit month, a two-digit year, hour 25 and missing seconds.
TEST(WireDates, DateAndTimeTexts) {
    WireDateTime v;
    ASSERT_TRUE(ParseWireDateTime("2024-02-29T23:59:58.1234", v));
    EXPECT_EQ(v.year, 2024);
    EXPECT_EQ(v.fraction, 1234);
    char buf[32];
    // The formatter writes into buf without a terminator and returns the length, so the string is
    // built from that count. It writes 'T' and four fraction digits.
    EXPECT_EQ(std::string(buf, size_t(FormatWireDateTime(buf, v))), "2024-02-29T23:59:58.1234");
    ASSERT_TRUE(ParseWireDateTime("2024-02-29 10:00:00.5", v));
    EXPECT_EQ(v.fraction, 5000);
    ASSERT_TRUE(ParseWireDateTime("2024-02-29", v));
    EXPECT_EQ(v.hour, 0);
    v.fraction = 0;
    // With fraction 0, FormatWireTime leaves out the fractional part.
    EXPECT_EQ(std::string(buf, size_t(FormatWireTime(buf, v))), "00:00:00");
    for (const char* bad :
         {"2024-13-01", "2024-1-01", "24-01-01", "2024-01-01T25:00:00", "2024-01-01T10:00"})
        EXPECT_FALSE(ParseWireDateTime(bad, v)) << bad;
}

} // namespace
