// Dataset action buttons: enabled by the dataset's state, running their action between hooks.
#include "platform/data/kvdatasetaction.h"
#include "tests/platform/data/zzdatasets.h"

namespace {

// A button as the link sees it: an "enabled" property.
class Button : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

private:
    // Buttons start enabled, so the "0000" seen on a closed dataset shows the links have set them.
    bool enabled_ = true;
};

// One link for each DataSetAction value 0 to 3, each bound to its own button. All of them watch ds
// through the shared source.
class ActionTest : public DataSetTest {
protected:
    ActionTest() {
        usersQuery(ds, 4);
        for (int i = 0; i < 4; ++i) {
            links[i] = std::make_unique<DataSetActionLink>(DataSetAction(i), &buttons[i]);
            links[i]->setDataSource(&source);
        }
    }
    // Append, post, cancel, delete, as "1" (enabled) or "0".
    std::string enabled() const {
        std::string s;
        for (const Button& b : buttons)
            s += b.isEnabled() ? '1' : '0';
        return s;
    }
    RemoteDataSet ds{&connection, "qryUsuarios"};
    DataSource source{&ds};
    Button buttons[4];
    std::unique_ptr<DataSetActionLink> links[4];
};

// Browsing enables append and delete, editing or inserting enables post and cancel, an empty
// result keeps delete off, and a read-only dataset disables all four.
TEST_F(ActionTest, ButtonsFollowTheDatasetState) {
    EXPECT_EQ(enabled(), "0000"); // closed
    ds.open();
    EXPECT_EQ(enabled(), "1001"); // browsing a record
    ds.edit();
    EXPECT_EQ(enabled(), "0110");
    ds.cancel();
    ds.append();
    EXPECT_EQ(enabled(), "0110");
    ds.cancel();
    EXPECT_EQ(enabled(), "1001");
    ds.close();
    ds.paramByName("idusuario").setAsInteger(-1);
    ds.open();
    EXPECT_EQ(enabled(), "1000"); // nothing to delete
    ds.setReadOnly(true);
    ds.close();
    ds.open();
    EXPECT_EQ(enabled(), "0000");
    // A link without a data source disables its button.
    links[0]->setDataSource(nullptr);
    EXPECT_FALSE(buttons[0].isEnabled());
}

// The before hook sees the state before the action and the after hook sees the state it leaves. On
// a closed dataset execute runs neither the hooks nor the action, and cancel drops the inserted
// record, leaving user 4's single row.
TEST_F(ActionTest, ExecuteRunsTheActionBetweenItsHooks) {
    QStringList steps;
    DataSetActionLink& append = *links[0];
    append.beforeAction = [&] { steps << "before:" + QString::number(int(ds.state())); };
    append.afterAction = [&] { steps << "after:" + QString::number(int(ds.state())); };
    append.execute(); // closed: nothing runs
    EXPECT_TRUE(steps.isEmpty());
    ds.open();
    append.execute();
    EXPECT_EQ(steps, (QStringList{"before:1", "after:3"})); // Browse, then Insert
    links[2]->execute();                                    // cancel
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 1);

    // A hook that throws stops the action; an action that throws skips the after hook.
    DataSetActionLink& remove = *links[3];
    bool after = false;
    remove.afterAction = [&] { after = true; };
    // Exceptions from hooks and from the action pass out of execute unchanged; the record count
    // shows that nothing was deleted.
    remove.beforeAction = [] { throw EAbort(); };
    EXPECT_THROW(remove.execute(), EAbort);
    EXPECT_EQ(ds.recordCount(), 1);
    remove.beforeAction = {};
    ds.beforeDelete = [](RemoteDataSet&) { throw EDatabase("recusado"); };
    EXPECT_THROW(remove.execute(), EDatabase);
    EXPECT_FALSE(after);
    EXPECT_EQ(ds.recordCount(), 1);
    ds.beforeDelete = {};
    remove.execute();
    EXPECT_TRUE(after);
    EXPECT_EQ(ds.pendingChanges(), 1);
}

// The post link goes through the dataset's post, so afterPost runs exactly once and the buttons
// return to the browse pattern.
TEST_F(ActionTest, PostRunsTheDatasetsHandlers) {
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("ANA B");
    int posted = 0;
    ds.afterPost = [&](RemoteDataSet&) { ++posted; };
    links[1]->execute();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(enabled(), "1001");
}

} // namespace

#include "test_datasetaction.moc"
