// A dataset opened with its query run on a worker thread: the worker only touches the copies,
// the rows reach the dataset on its own thread, and a failure leaves it closed.
#include "platform/data/kvdatasource.h"
#include "platform/data/kvdetachedopen.h"
#include "tests/platform/data/zzdatasets.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <future>

namespace {

// The fixture's query filters on :de = "02". The calculated ROTULO joins number and city, and
// afterOpen calls are counted.
class DetachedTest : public DataSetTest {
protected:
    DetachedTest() {
        ds.setSql("select numero, nome, cidade from cadloj where numero >= :de order by numero");
        ds.addField({.name = "NUMERO", .size = 2, .key = true});
        ds.addField({.name = "NOME", .size = 40});
        ds.addField({.name = "CIDADE", .size = 30});
        ds.addField({.name = "ROTULO", .size = 50, .calculated = true});
        ds.paramByName("de").setAsString("02");
        ds.onCalcFields = [this](RemoteDataSet& d) {
            // Records every thread the calculation runs on, so a test can tell whether it ran on
            // the worker.
            calcThreads.insert(QThread::currentThread());
            d.fieldByName("ROTULO").setAsString(d.fieldByName("NUMERO").asString() + "-" +
                                                d.fieldByName("CIDADE").asString());
        };
        ds.afterOpen = [this](RemoteDataSet&) { ++opened; };
    }

    // Runs the worker's part on the shared pool and waits for it.
    void runOnWorker(DetachedOpen& open, const std::function<void(DetachedOpen&)>& before = {}) {
        // The promise blocks the test until the worker ends. get() rethrows a worker exception on
        // the test thread, and because get() waits, the by-reference captures outlive the task.
        std::promise<void> done;
        QThreadPool::globalInstance()->start([&] {
            workerThread = QThread::currentThread();
            try {
                if (before)
                    before(open);
                open.run();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        done.get_future().get();
    }

    RemoteDataSet ds{&connection, "qryLojas"};
    DataSource source{&ds};
    QSet<QThread*> calcThreads;
    QThread* workerThread = nullptr;
    int opened = 0;
};

TEST_F(DetachedTest, TheRowsReachTheDatasetOnItsThreadAsAnOpenWould) {
    // The reference is an ordinary open of the same query and parameter, compared value by value
    // below.
    RemoteDataSet reference(&connection, "ref");
    reference.setSql(ds.sql());
    reference.paramByName("de").setAsString("02");
    reference.open();

    // This open counts once. DetachedOpen then closes the dataset, and install counts the second
    // afterOpen.
    ds.open();
    QStringList statuses;
    // The handler is set after both opens, so any status seen would come from the worker.
    connection.setStatusHandler([&](const QString& s) { statuses << s; });
    DetachedOpen open(ds);
    EXPECT_FALSE(ds.active()); // its rows are about to be replaced
    runOnWorker(open);
    ASSERT_NE(workerThread, QThread::currentThread());
    EXPECT_FALSE(ds.active()); // nothing reaches it before install
    EXPECT_TRUE(open.hasResult());
    open.install();
    ASSERT_TRUE(ds.active());
    ASSERT_EQ(ds.recordCount(), reference.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row)
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(ds.valueAt(row, f), reference.valueAt(row, f));
    // With de = "02", the first row is store 02, so ROTULO is "02-" and its city.
    EXPECT_EQ(ds.fieldByName("ROTULO").asString(),
              "02-" + reference.fieldByName("CIDADE").asString());
    // Only the test thread appears, so calculated fields are filled at install and not on the
    // worker.
    EXPECT_EQ(calcThreads, QSet<QThread*>{QThread::currentThread()});
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(statuses.isEmpty()); // the worker's connection reports to nobody
}

TEST_F(DetachedTest, TheWorkersSqlAndParametersComeBackWithTheRows) {
    DetachedOpen open(ds);
    // The callback changes the worker's copy before it runs. Install brings that SQL and parameter
    // back with the rows.
    runOnWorker(open, [](DetachedOpen& o) {
        o.dataSet().setSql("select numero, nome, cidade from cadloj where numero = :de");
        o.dataSet().paramByName("de").setAsString("03");
    });
    open.install();
    EXPECT_EQ(ds.sql(), "select numero, nome, cidade from cadloj where numero = :de");
    EXPECT_EQ(ds.paramByName("de").asString(), "03");
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("NUMERO").asString(), "03");
    // A later open runs the same query again on the dataset's own connection.
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DetachedTest, AFailureLeavesTheDatasetClosedWithTheSqlThatFailed) {
    DetachedOpen open(ds);
    // The worker's ERemote crosses to the test thread through the promise.
    EXPECT_THROW(runOnWorker(open,
                             [](DetachedOpen& o) {
                                 o.dataSet().setSql("select numero, nome, cidade from nao_existe");
                             }),
                 ERemote);
    EXPECT_FALSE(open.hasResult());
    // After a failed run, install leaves the dataset closed with the copy's SQL and calls no
    // afterOpen.
    open.install();
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.sql(), "select numero, nome, cidade from nao_existe");
    EXPECT_EQ(opened, 0);

    // An unreachable server fails the same way.
    connection.setPort(1);
    DetachedOpen unreachable(ds);
    try {
        runOnWorker(unreachable);
        FAIL() << "no error";
    } catch (const ERemote& e) {
        EXPECT_TRUE(e.message().contains("Socket")) << e.message().toStdString();
    }
}

} // namespace
