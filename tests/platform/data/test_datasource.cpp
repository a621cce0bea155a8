// Data sources and the table model follow the dataset.
#include "platform/data/kvdatasetmodel.h"
#include "tests/platform/data/zzdatasets.h"

#include <QSignalSpy>

namespace {

class ModelTest : public DataSetTest {
protected:
    ModelTest() {
        ds.setSql("select numero, nome, cidade from cadloj order by numero");
        // The NUMERO label and alignment are checked in the first test: the header's display role
        // gives "Loja", and the alignment role adds vertical centring, giving AlignHCenter |
        // AlignVCenter.
        ds.setUpdateTable("CADORC");
        ds.addField({.name = "NUMERO",
                     .size = 2,
                     .key = true,
                     .displayLabel = "Loja",
                     .alignment = Qt::AlignHCenter});
        ds.addField({.name = "NOME", .size = 40});
        // Being read-only keeps column 2 from being editable even when the model is editable.
        ds.addField({.name = "CIDADE", .size = 30, .readOnly = true});
    }
    RemoteDataSet ds{&connection, "qryLojas"};
    // Members are destroyed in reverse order, so the source goes before the dataset it watches.
    DataSource source{&ds};
};

TEST_F(ModelTest, TheModelShowsRecordsFieldsAndLabels) {
    DataSetTableModel model(&source);
    // A model built before the open shows no rows, then follows the dataset once it opens.
    EXPECT_EQ(model.rowCount(), 0);
    ds.open();
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Loja");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "NOME");
    // The user role gives the field name under its label, so a header can be matched to its field.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), "NUMERO");
    EXPECT_EQ(model.data(model.index(3, 1), Qt::DisplayRole).toString(), "LOJA SAVASSI");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    // Columns are picked and ordered by field name. With CIDADE first and NUMERO second, column 1
    // of row 4 is the fifth store's number, "05".
    model.setColumns({"CIDADE", "NUMERO"});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(4, 1), Qt::DisplayRole).toString(), "05");
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelTest, DisplayTextGoesThroughTheInstalledFormatter) {
    DataSetTableModel model(&source);
    ds.open();
    // The formatter is process-wide and reaches both the model and Field::displayText. It is
    // cleared at the end so other tests see plain text.
    SetFieldDisplayFormatter(
        [](const Field& f, const QVariant& v) { return f.fieldName() + ":" + v.toString(); });
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "NUMERO:01");
    EXPECT_EQ(ds.fieldByName("NOME").displayText(), "NOME:LOJA PAULISTA");
    SetFieldDisplayFormatter({});
    EXPECT_EQ(ds.fieldByName("NOME").displayText(), "LOJA PAULISTA");
}

TEST_F(ModelTest, RowsAppearAndDisappearWithInsertCancelAndDelete) {
    DataSetTableModel model(&source);
    ds.open();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy states(&source, &DataSource::stateChanged);
    QSignalSpy fields(&source, &DataSource::fieldChanged);
    ds.setRecNo(2);
    // Record numbers count from 1. Record 2 is row 1, so the new row goes in at index 1, and
    // argument 1 of rowsInserted (the first new row) is 1.
    ds.insert();
    EXPECT_EQ(model.rowCount(), 6);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    ds.fieldByName("NOME").setAsString("NOVA");
    EXPECT_EQ(fields.count(), 1);
    // fieldChanged carries the address of the field that changed.
    EXPECT_EQ(fields[0][0].value<Field*>(), &ds.fieldByName("NOME"));
    EXPECT_GE(changed.count(), 1);
    // Cancelling the insert removes its row, which counts as the first removal.
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(removed.count(), 1);
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_GE(states.count(), 2); // insert, browse
}

TEST_F(ModelTest, EditingACellPostsTheRecordAndARefusedPostIsReported) {
    DataSetTableModel model(&source);
    // Without setEditable, no cell reports ItemIsEditable.
    model.setEditable(true);
    ds.open();
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable); // read-only field
    ASSERT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    int posted = 0;
    ds.afterPost = [&](RemoteDataSet&) { ++posted; };
    // setData moves to record row + 1 (3 here) and posts at once. The change stays pending in the
    // dataset.
    EXPECT_TRUE(model.setData(model.index(2, 1), "LOJA RIO", Qt::EditRole));
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), "LOJA RIO");

    // When beforePost throws, setData returns false, the handler gets the exception, and the edit
    // is dropped: the dataset is back in Browse with the old text.
    ds.beforePost = [](RemoteDataSet&) { throw EAbort(); };
    int reported = 0;
    model.setErrorHandler([&](std::exception_ptr e) {
        ++reported;
        EXPECT_THROW(std::rethrow_exception(e), EAbort);
    });
    EXPECT_FALSE(model.setData(model.index(0, 1), "X", Qt::EditRole));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "LOJA PAULISTA");
}

TEST_F(ModelTest, DataSourceAndDatasetMayDieInAnyOrder) {
    auto early = std::make_unique<DataSource>(&ds);
    early.reset(); // the dataset forgets it
    // The open must not reach the source destroyed above.
    ds.open();
    DataSource* late = nullptr;
    {
        RemoteDataSet temp(&connection, "temp");
        late = new DataSource(&temp);
    }
    // A dataset that dies first leaves its source with no dataset and an Inactive state.
    EXPECT_EQ(late->dataSet(), nullptr);
    EXPECT_EQ(late->state(), DataSetState::Inactive);
    delete late;
}

} // namespace
