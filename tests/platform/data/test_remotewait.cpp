// Calls of the interface thread wait in a local event loop: timers go on firing, the waiter is
// told when a call takes long, and a call given up changes nothing on the client.
#include "platform/data/kvremotewait.h"
#include "tests/platform/data/zzdatasets.h"
#include "tests/platform/data/zzsilentserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <thread>

namespace {

// Records what it is told and keeps the way to give a slow call up; gives it up itself a
// while after it is slow (never, with -1).
class RecordingWaiter : public RemoteCallWaiter {
public:
    explicit RecordingWaiter(int giveUpAfterMs = -1) : giveUpAfterMs_(giveUpAfterMs) {
        SetRemoteCallWaiter(this);
    }
    ~RecordingWaiter() override { SetRemoteCallWaiter(nullptr); }

    void callStarted() override {
        ++started;
        clock.start();
    }
    void callSlow(std::function<void()> giveUpNow) override {
        ++slow;
        slowAfterMs = clock.elapsed();
        giveUp = std::move(giveUpNow);
        if (giveUpAfterMs_ >= 0)
            QTimer::singleShot(giveUpAfterMs_, [this] { giveUp(); });
    }
    void callEnded() override { ++ended; }

    int started = 0;
    int slow = 0;
    int ended = 0;
    qint64 slowAfterMs = -1;
    std::function<void()> giveUp;
    QElapsedTimer clock;

private:
    int giveUpAfterMs_;
};

// A timer that goes on ticking while a call waits; the user gives the call up once it has
// ticked ten times since the call became slow.
struct Ticker {
    explicit Ticker(RecordingWaiter& waiter) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, &waiter] {
            if (waiter.giveUp && ticks < 10 && ++ticks == 10)
                waiter.giveUp();
        });
        timer.start();
    }
    QTimer timer;
    int ticks = 0;
};

// Every kind of call, against a server that never answers, is given up by the user.
TEST(RemoteWait, EveryCallToASilentServerCanBeGivenUpWhileTimersFire) {
    SilentServer silent;
    RemoteConnection c;
    silent.point(c);
    QStringList statuses;
    c.setStatusHandler([&](const QString& s) { statuses << s; });
    RemoteDataSet ds(&c, "q");
    ds.setSql("select * from kv_usuarios");
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"open", [&] { ds.open(); }},
        {"batched open", [&] { c.openDataSets({&ds}); }},
        {"server event",
         [&] {
             EventParams p;
             p.add("modulo", EventParam::Direction::In).value = "X";
             c.sendEvent("GetVersoes", p);
         }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        RecordingWaiter waiter;
        Ticker ticker(waiter);
        // Only the give-up, which needs the timer to tick while the call waits, ends the call.
        EXPECT_THROW(call.call(), ERemoteGivenUp);
        EXPECT_EQ(waiter.started, 1);
        EXPECT_EQ(waiter.slow, 1);
        EXPECT_EQ(waiter.ended, 1);
        // Not at once: a quick call shows no window (Qt's timers may fire 5% early).
        EXPECT_GE(waiter.slowAfterMs, kRemoteWaitDelayMs * 9 / 10);
        EXPECT_EQ(ticker.ticks, 10);
        EXPECT_FALSE(ds.active());
        EXPECT_FALSE(RemoteCallWaiting());
    }
    EXPECT_EQ(statuses.last(), "Desconectado");
}

// A failure that ends the call keeps the usual "Socket" text: a refused connection at once,
// before the wait window; a server that never answers at the request's time-out, which stays
// the upper limit of the wait.
TEST(RemoteWait, FailuresKeepTheirTextAndTheTimeOutStaysTheLimit) {
    SilentServer refusing(false);
    SilentServer silent;
    const struct {
        const char* name;
        const SilentServer& server;
        int expectedSlow;
    } cases[] = {{"refused", refusing, 0}, {"timed out", silent, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RemoteConnection c;
        k.server.point(c);
        // Long past the wait window's delay, however loaded the machine.
        c.setRequestTimeoutMs(kRemoteWaitDelayMs * 15);
        RecordingWaiter waiter; // nobody gives up
        RemoteDataSet ds(&c, "q");
        ds.setSql("select * from kv_usuarios");
        try {
            ds.open();
            ADD_FAILURE() << "opened";
        } catch (const ERemote& e) {
            EXPECT_TRUE(e.message().contains("Socket")) << e.message().toStdString();
        }
        EXPECT_EQ(waiter.started, 1);
        EXPECT_EQ(waiter.slow, k.expectedSlow);
        EXPECT_EQ(waiter.ended, 1);
    }
}

TEST(RemoteWait, ACallStartedWhileAnotherWaitsIsSkipped) {
    SilentServer silent;
    RemoteConnection c;
    silent.point(c);
    RecordingWaiter waiter(400);
    RemoteDataSet outer(&c, "outer");
    outer.setSql("select * from kv_usuarios");
    RemoteDataSet inner(&c, "inner");
    inner.setSql("select * from cadloj");
    bool skipped = false;
    bool waitingSeen = false;
    QTimer::singleShot(50, [&] {
        waitingSeen = RemoteCallWaiting();
        try {
            inner.open();
        } catch (const ERemoteBusy&) {
            skipped = true;
        }
    });
    EXPECT_THROW(outer.open(), ERemoteGivenUp);
    EXPECT_TRUE(waitingSeen);
    EXPECT_TRUE(skipped);
    EXPECT_EQ(waiter.started, 1) << "the skipped call told the waiter nothing";
    EXPECT_FALSE(inner.active());
}

TEST(RemoteWait, CallsFromOtherThreadsRunDirectly) {
    SilentServer silent;
    RemoteConnection c;
    silent.point(c);
    c.setRequestTimeoutMs(300);
    RecordingWaiter waiter;
    QString error;
    std::thread other([&] {
        RemoteDataSet ds(&c, "q");
        ds.setSql("select * from kv_usuarios");
        try {
            ds.open();
        } catch (const ERemote& e) {
            error = e.message();
        }
    });
    other.join();
    EXPECT_TRUE(error.contains("Socket")) << error.toStdString();
    EXPECT_EQ(waiter.started, 0);
}

// Against the real server: what a given-up call leaves behind.
class GivenUpCall : public DataSetTest {
protected:
    // The next call goes to a server that never answers and is given up.
    void silence() { silent.point(connection); }
    void restore() { server.configure(connection); }

    SilentServer silent;
};

TEST_F(GivenUpCall, AGivenUpApplyLeavesItsChangesPendingForTheNextApply) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("DESISTIDA");
    ds.post();
    {
        RecordingWaiter waiter(50);
        silence();
        EXPECT_THROW(connection.applyUpdates(ds), ERemoteGivenUp);
    }
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "DESISTIDA");
    restore();
    EXPECT_NE(serverValue("select nome from kv_usuarios where idusuario = 2").toString(),
              "DESISTIDA");
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 2").toString(),
              "DESISTIDA");
}

TEST_F(GivenUpCall, AGivenUpOpenOrRefreshLeavesTheDataSetAsItWas) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.open();
    const QString name = ds.fieldByName("NOME").asString();
    ASSERT_FALSE(name.isEmpty());
    RecordingWaiter waiter(50);
    silence();
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"refresh", [&] { ds.refresh(); }},
        {"batched open", [&] { connection.openDataSets({&ds}); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_THROW(call.call(), ERemoteGivenUp);
        EXPECT_TRUE(ds.active());
        EXPECT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.fieldByName("NOME").asString(), name);
    }
}

TEST_F(GivenUpCall, ResultsOfAnsweredCallsAreTheSameWithAWaiter) {
    RecordingWaiter waiter;
    RemoteDataSet a(&connection, "a");
    a.setSql("select idusuario, nome from kv_usuarios order by idusuario");
    RemoteDataSet b(&connection, "b");
    b.setSql("select coluna_que_nao_existe from cadloj");
    const BatchOpenResult failed = connection.openDataSets({&a, &b});
    EXPECT_TRUE(failed.error);
    EXPECT_TRUE(failed.message.startsWith("[FireDAC][Phys][FB]")) << failed.message.toStdString();
    EXPECT_FALSE(a.active());
    a.open();
    EXPECT_EQ(a.recordCount(), serverCount("select count(*) from kv_usuarios"));
    EXPECT_EQ(waiter.started, waiter.ended);
    EXPECT_GE(waiter.started, 3);
}

} // namespace
