// Field values and their conversions, on a dataset opened from a real server.
#include "tests/platform/data/zzdatasets.h"

#include "posprinter/util/kvutil_ansi.h"

namespace {

class FieldTest : public DataSetTest {
protected:
    FieldTest() {
        // The server reads a BLOB only as a column stores it: an order's empty XML.
        ds.setSql("select first 1 cast(null as varchar(20)) as s, cast(null as integer) as i, "
                  "cast(null as double precision) as f, cast(null as date) as d, "
                  "cast(null as timestamp) as t, o.kv_xml as b, cast(null as boolean) as l "
                  "from cadorc o where o.kv_xml is null");
        ds.open();
        ds.edit();
    }
    Field& f(const char* name) { return ds.fieldByName(name); }
    RemoteDataSet ds{&connection, "q"};
};

TEST_F(FieldTest, TextOfEachTypeFollowsThePlatformsConventions) {
    struct {
        const char* field;
        QVariant value;
        QString text;
    } cases[] = {
        {"F", 1234.5, "1234,5"},
        {"F", 0.1 + 0.2, "0,3"},
        {"F", -1e20, "-1E20"},
        {"I", -7, "-7"},
        {"D", QDate(2024, 2, 29), "29/02/2024"},
        {"T", QDateTime(QDate(2024, 6, 15), QTime(0, 0)), "15/06/2024"},
        {"T", QDateTime(QDate(2024, 6, 15), QTime(8, 5, 9)), "15/06/2024 08:05:09"},
        {"B", QByteArray("\xe7\x80\x81"), QString::fromUtf8("ç€\xc2\x81")},
        {"L", true, "True"},
        {"S", QVariant(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        f(c.field).setValue(c.value);
        EXPECT_EQ(f(c.field).asString(), c.text);
    }
}

TEST_F(FieldTest, SettersConvertTextToTheFieldsType) {
    f("I").setAsString(" 42 ");
    EXPECT_EQ(f("I").asInteger(), 42);
    f("F").setAsString("1,25");
    EXPECT_EQ(f("F").asFloat(), 1.25);
    f("F").setAsString("1.5");
    EXPECT_EQ(f("F").asFloat(), 1.5);
    f("I").setAsFloat(2.5); // rounds half to even, as the platform does
    EXPECT_EQ(f("I").asInteger(), 2);
    f("T").setAsString("25/12/2023 10:30");
    EXPECT_EQ(f("T").asDateTime(), QDateTime(QDate(2023, 12, 25), QTime(10, 30)));
    f("D").setAsDateTime(QDateTime(QDate(2023, 12, 25), QTime(10, 30)));
    EXPECT_EQ(f("D").value().toDate(), QDate(2023, 12, 25));
    f("B").setAsString(QString::fromUtf8("ç"));
    EXPECT_EQ(f("B").asBytes(), QByteArray("\xe7"));
    f("S").setAsInteger(12);
    EXPECT_EQ(f("S").asString(), "12");
    for (const char* bad : {"abc", "12x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(f("I").setAsString(bad), EDatabase);
    }
    EXPECT_THROW(f("T").setAsString("31/02/2024"), EDatabase);
}

TEST_F(FieldTest, DayCountsMatchTheNfeLibrariesDates) {
    const QDateTime noon(QDate(2024, 6, 15), QTime(12, 0));
    f("T").setAsDateTime(noon);
    EXPECT_DOUBLE_EQ(f("T").asTDateTime(), 45458.5);
    f("T").setAsTDateTime(2.25);
    EXPECT_EQ(f("T").asDateTime(), QDateTime(QDate(1900, 1, 1), QTime(6, 0)));
    f("T").clear();
    EXPECT_EQ(f("T").asTDateTime(), 0.0);
    EXPECT_FALSE(f("T").asDateTime().isValid());
    EXPECT_EQ(f("I").asInteger(), 0);
}

TEST_F(FieldTest, ValuesSurviveAServerRoundTrip) {
    // A wall-clock time that did not exist in São Paulo (the clocks jumped at midnight) still
    // travels: values are held without a zone.
    const QDateTime gap(QDate(2018, 11, 4), QTime(0, 30, 0, 125), Qt::UTC);
    RemoteDataSet echo(&connection, "echo");
    echo.setSql("select cast(:t as timestamp) as t, cast(:f as double precision) as f from "
                "rdb$database");
    echo.paramByName("t").setAsDateTime(gap);
    echo.paramByName("f").setAsFloat(0.1);
    echo.open();
    EXPECT_EQ(echo.fieldByName("T").value().toDateTime(), gap);
    EXPECT_EQ(echo.fieldByName("F").asFloat(), 0.1);
    // Bytes go into a BLOB column and come back from it (the server makes no BLOB of a
    // parameter in a read).
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    RemoteDataSet stored(&connection, "stored");
    stored.setSql("select o.loja, o.id, o.kv_xml from cadorc o where o.loja = '01' and o.id = 1");
    stored.setUpdateTable("CADORC");
    stored.open();
    stored.edit();
    stored.fieldByName("KV_XML").setAsBytes(bytes);
    stored.post();
    ASSERT_EQ(connection.applyUpdates(stored), "");
    stored.close();
    stored.open();
    EXPECT_EQ(stored.fieldByName("KV_XML").asBytes(), bytes);
    EXPECT_EQ(TextoParaAnsi(stored.fieldByName("KV_XML").asString()), bytes);
}

} // namespace
