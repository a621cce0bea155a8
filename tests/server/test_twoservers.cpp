// Two middleware servers on one Firebird server, as a shop behind a reverse proxy would run
// them: clients split between them, and every write is found exactly once, through either.
// Runs where ZZ_FB_SERVER names a Firebird server (run_on_firebird_server.sh starts one).
#include "tests/server/support/zzlossyproxy.h"
#include "tests/server/support/zzprotocolclient.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Stations alternate between the two servers by client % 2, four on each.
constexpr int kClients = 8;
constexpr int kUsersPerClient = 10;

// Ids are 1000 + client * 100 + k: client 3, step 7 gives 1307. With k below 100 no two stations
// share an id, and all are at least 1000, which the final count filters on.
int userId(int client, int k) {
    return 1000 + client * 100 + k;
}

struct OrderKey {
    QString loja;
    int id = 0;
};

// One station: its own connection to one of the servers, writing users and its order's note.
QString station(int port, const TestServer& server, int client, const OrderKey& key) {
    // Configured from the first server's settings, then pointed at the given port, so either
    // server is reached with the same settings.
    RemoteConnection c;
    server.configure(c);
    c.setPort(port);
    RemoteDataSet users(&c, "qryUsuarios");
    users.setSql("select * from kv_usuarios where idusuario = -1");
    users.setUpdateTable("KV_USUARIOS");
    RemoteDataSet order(&c, "qryCADORC");
    order.setSql("select loja, id, kv_obs_rapida from cadorc where loja = :loja and id = :id");
    order.setUpdateTable("CADORC");
    order.paramByName("loja").setAsString(key.loja);
    order.paramByName("id").setAsInteger(key.id);
    // Each step applies one user and then rewrites the order's note, so with ten steps the note
    // ends as "passo 9".
    try {
        users.open();
        for (int k = 0; k < kUsersPerClient; ++k) {
            users.append();
            users.fieldByName("IDUSUARIO").setAsInteger(userId(client, k));
            users.fieldByName("NOME").setAsString(QStringLiteral("C%1K%2").arg(client).arg(k));
            users.post();
            const QString error = c.applyUpdates(users);
            // The first failed apply ends the station, and its text becomes that client's error.
            if (!error.isEmpty())
                return error;
            // Closing and reopening reads the order again before each edit, which then starts from
            // the row as it is stored after the previous apply.
            order.close();
            order.open();
            order.edit();
            order.fieldByName("KV_OBS_RAPIDA").setAsString(QStringLiteral("passo %1").arg(k));
            order.post();
            const QString orderError = c.applyUpdates(order);
            if (!orderError.isEmpty())
                return orderError;
        }
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

TEST(TwoServers, ClientsSplitBetweenTwoServersFindEveryWriteOnce) {
    if (!TestServer::onFirebirdServer())
        GTEST_SKIP() << "needs a Firebird server (ZZ_FB_SERVER)";
    TestServer first;
    ServerProcess second(first.settingsFile());
    const int ports[2] = {first.port(), second.port()};
    std::vector<OrderKey> orders;
    // The first kClients orders in key order, one per station, so no two stations edit the same
    // order.
    const QJsonArray rows =
        OpenRaw(
            first,
            QStringLiteral("select first %1 loja, id from cadorc order by loja, id").arg(kClients))
            .value("rows")
            .toArray();
    for (const QJsonValue& r : rows)
        orders.push_back({r.toArray().at(0).toString(), r.toArray().at(1).toInt()});
    ASSERT_EQ(orders.size(), size_t(kClients));

    std::vector<QString> errors(kClients);
    std::vector<std::thread> stations;
    for (int client = 0; client < kClients; ++client)
        stations.emplace_back([&, client] {
            errors[size_t(client)] =
                station(ports[client % 2], first, client, orders[size_t(client)]);
        });
    for (std::thread& t : stations)
        t.join();
    for (int client = 0; client < kClients; ++client)
        EXPECT_EQ(errors[size_t(client)], "") << "client " << client;

    // A station whose answer is lost retries on its own server: still once.
    {
        RemoteConnection c;
        first.configure(c);
        c.setPort(second.port());
        RemoteDataSet users(&c, "qryUsuarios");
        users.setSql("select * from kv_usuarios where idusuario = -1");
        users.setUpdateTable("KV_USUARIOS");
        users.open();
        users.append();
        users.fieldByName("IDUSUARIO").setAsInteger(9000);
        users.fieldByName("NOME").setAsString("PERDIDA");
        users.post();
        // The proxy passes the apply on and loses its answer: the client sees a Socket error
        // although the server has applied it. The retry of the same dataset must not add a second
        // row, which the checks below count.
        AnswerLosingProxy proxy(second.port());
        c.setPort(proxy.port());
        EXPECT_TRUE(c.applyUpdates(users).contains("Socket"));
        EXPECT_EQ(proxy.lost(), 1);
        c.setPort(second.port());
        EXPECT_EQ(c.applyUpdates(users), "");
    }

    // Every write once, and both servers tell the same.
    for (const int port : ports) {
        SCOPED_TRACE(port);
        RemoteConnection c;
        first.configure(c);
        c.setPort(port);
        RemoteDataSet all(&c, "all");
        all.setSql("select idusuario, nome, count(*) over (partition by idusuario) from "
                   "kv_usuarios where idusuario >= 1000 order by idusuario");
        all.open();
        // Eighty users from the stations plus the one with id 9000.
        EXPECT_EQ(all.recordCount(), kClients * kUsersPerClient + 1);
        for (int client = 0; client < kClients; ++client)
            for (int k = 0; k < kUsersPerClient; ++k) {
                ASSERT_TRUE(all.locate("IDUSUARIO", {userId(client, k)}));
                EXPECT_EQ(all.fieldByName("NOME").asString(),
                          QStringLiteral("C%1K%2").arg(client).arg(k));
                // The window count per idusuario is 1 only when no id was written twice.
                EXPECT_EQ(all.field(2).asInteger(), 1);
            }
        RemoteDataSet notes(&c, "notes");
        notes.setSql("select loja, id, kv_obs_rapida from cadorc order by loja, id");
        notes.open();
        for (const OrderKey& o : orders) {
            // Every order's note must hold its station's last step, read through either server.
            ASSERT_TRUE(notes.locate("LOJA;ID", {o.loja, o.id}));
            EXPECT_EQ(notes.fieldByName("KV_OBS_RAPIDA").asString(),
                      QStringLiteral("passo %1").arg(kUsersPerClient - 1));
        }
    }
}

} // namespace
