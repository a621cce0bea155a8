// Rows taken out of a dataset while it reloads and given back when the reload is given up:
// the same rows, record and field origins, with no open of its own; nothing is kept of a
// dataset whose changes are not saved.
#include "platform/data/kvdatasetrows.h"
#include "tests/platform/data/zzdatasets.h"

namespace {

class RowsTest : public DataSetTest {
protected:
    RowsTest() {
        ds.setSql("select numero, nome from cadloj order by numero");
        ds.setUpdateTable("CADLOJ");
        ds.addField({.name = "NUMERO", .size = 2, .key = true});
        ds.addField({.name = "NOME", .size = 40});
        ds.afterOpen = [this](RemoteDataSet&) { ++opened; };
    }

    QStringList names() const {
        QStringList all;
        for (int r = 0; r < ds.recordCount(); ++r)
            all << ds.valueAt(r, 1).toString();
        return all;
    }

    RemoteDataSet ds{&connection, "qryLojas"};
    int opened = 0;
};

TEST_F(RowsTest, RowsTakenOutComeBackOnTheirRecordWithTheirOrigins) {
    ds.open();
    ASSERT_GT(ds.recordCount(), 2);
    ds.setRecNo(2);
    const QStringList before = names();
    const QString table = ds.field(0).originTable();
    ASSERT_FALSE(table.isEmpty());

    KeptRows kept = TakeRows(ds);
    EXPECT_FALSE(ds.active());
    // What the reload that was given up changed in the meantime.
    ds.setSql("select numero, nome from cadloj where numero = '99'");

    GiveRowsBack(ds, std::move(kept));
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(names(), before);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.field(0).originTable(), table);
    EXPECT_TRUE(ds.field(0).serverKey());
    EXPECT_EQ(opened, 1) << "given back, not opened";
}

TEST_F(RowsTest, NothingIsKeptOfAClosedDatasetOrOfChangesNotSaved) {
    KeptRows none = TakeRows(ds);
    GiveRowsBack(ds, std::move(none));
    EXPECT_FALSE(ds.active());

    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("EDITADA");
    EXPECT_EQ(TakeRows(ds).recNo, 0);
    EXPECT_TRUE(ds.active()) << "left as it is";
    ds.post();
    ASSERT_GT(ds.pendingChanges(), 0);
    EXPECT_EQ(TakeRows(ds).recNo, 0);
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "EDITADA");
}

} // namespace
