// What the client sees when the server is away: texts holding "Socket", nothing lost.
#include "tests/platform/data/zzdatasets.h"
#include "tests/platform/data/zzsilentserver.h"
#include "tests/server/support/zzlossyproxy.h"

#include <future>

namespace {

TEST(ClientFailures, ANonRunningServerGivesSocketErrorsEverywhere) {
    // A loopback port nobody listens on, held (bound) so no one else takes it.
    SilentServer closed(false);
    RemoteConnection c;
    c.setHost("127.0.0.1");
    c.setPort(closed.port());
    QStringList statuses;
    c.setStatusHandler([&](const QString& s) { statuses << s; });

    RemoteDataSet ds(&c, "qryLogin");
    ds.setSql("Select * from KV_USUARIOS  where NOME = :NOME and SENHA = :SENHA and INATIVO = 'N'");
    try {
        ds.open();
        FAIL() << "opened";
    } catch (const ERemote& e) {
        // The user reads the Portuguese advice first; "Socket" marks the technical line.
        const QString advice = QStringLiteral("O servidor 127.0.0.1:%1 não aceitou a conexão. "
                                              "Verifique se ele está ligado e se o endereço e a "
                                              "porta estão corretos.\n")
                                   .arg(closed.port());
        EXPECT_TRUE(e.message().startsWith(advice)) << e.message().toStdString();
        EXPECT_TRUE(e.message().mid(advice.size()).startsWith("Detalhe técnico: Socket Error: "))
            << e.message().toStdString();
    }
    EXPECT_FALSE(ds.active());
    const BatchOpenResult batch = c.openDataSets({&ds});
    EXPECT_TRUE(batch.error);
    EXPECT_TRUE(batch.message.contains("Socket"));
    EventParams params;
    params.add("modulo", EventParam::Direction::In).value = "X";
    EXPECT_TRUE(c.sendEvent("GetVersoes", params).contains("Socket"));
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.first().startsWith("Conectando"));
    EXPECT_EQ(statuses.last(), "Desconectado");
}

TEST_F(DataSetTest, ApplyToAServerThatWentAwayKeepsTheChanges) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("OUTRA");
    ds.post();
    server.kill();
    EXPECT_TRUE(connection.applyUpdates(ds).contains("Socket"));
    EXPECT_EQ(ds.pendingChanges(), 1);
    server.restart();
    server.configure(connection);
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 2").toString(), "OUTRA");
}

TEST(ClientFailures, AServerStoppedInTheMiddleOfAnApplyWritesNothing) {
    ServerOptions options;
    options.pauseAfterFirstChangeMs = 20000;
    TestServer server(options);
    RemoteConnection connection;
    server.configure(connection);
    RemoteDataSet ds(&connection, "qryUsuarios");
    ds.setSql("select * from kv_usuarios where idusuario in (2, 3) order by idusuario");
    ds.setUpdateTable("KV_USUARIOS");
    ds.open();
    for (const char* name : {"PRIMEIRA", "SEGUNDA"}) {
        ds.edit();
        ds.fieldByName("NOME").setAsString(name);
        ds.post();
        ds.next();
    }
    ASSERT_EQ(ds.pendingChanges(), 2);

    // The apply runs on its own thread; the server writes the first row, says so and waits;
    // then it is killed, as in a crash or a power cut.
    auto apply = std::async(std::launch::async, [&] { return connection.applyUpdates(ds); });
    ASSERT_TRUE(server.waitForLog("first change written", 30000));
    server.kill();
    const QString error = apply.get();
    EXPECT_TRUE(error.contains("Socket")) << error.toStdString();
    EXPECT_EQ(ds.pendingChanges(), 2);

    server.setPauseAfterFirstChange(0);
    server.restart();
    server.configure(connection);
    RemoteDataSet probe(&connection, "probe");
    probe.setSql("select nome from kv_usuarios where idusuario in (2, 3) order by idusuario");
    probe.open();
    EXPECT_EQ(probe.fieldByName("NOME").asString(), "MARIA"); // the first row was not kept
    probe.next();
    EXPECT_EQ(probe.fieldByName("NOME").asString(), "JOAO");

    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    probe.refresh();
    probe.first();
    EXPECT_EQ(probe.fieldByName("NOME").asString(), "PRIMEIRA");
    probe.next();
    EXPECT_EQ(probe.fieldByName("NOME").asString(), "SEGUNDA");
}

TEST_F(DataSetTest, AnApplyWhoseAnswerWasLostIsRetriedWithoutWritingTwice) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 0);
    ds.open();
    ds.append();
    ds.fieldByName("IDUSUARIO").setAsInteger(41);
    ds.fieldByName("NOME").setAsString("NOVO");
    ds.post();
    // The server writes the row, and its answer is lost on the way back.
    {
        AnswerLosingProxy proxy(server.port());
        connection.setPort(proxy.port());
        EXPECT_TRUE(connection.applyUpdates(ds).contains("Socket"));
        EXPECT_EQ(proxy.lost(), 1);
    }
    connection.setPort(server.port());
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_EQ(serverCount("select count(*) from kv_usuarios where idusuario = 41"), 1);
    // Saving again sends the same changes under the same id: done, not a duplicate key.
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(serverCount("select count(*) from kv_usuarios where idusuario = 41"), 1);

    // Once done, the same change made again is a new apply: written again.
    for (const char* name : {"OUTRO", "NOVO", "OUTRO"}) {
        ds.edit();
        ds.fieldByName("NOME").setAsString(name);
        ds.post();
        ASSERT_EQ(connection.applyUpdates(ds), "");
    }
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 41").toString(), "OUTRO");
}

// Hundreds of KB of JSON on the demo database (every three orders of a store): an answer of
// many pieces.
const char kLargeSelect[] = "select a.loja, a.id, b.id as outro, c.nome, c.enderes from cadorc a "
                            "join cadorc b on b.loja = a.loja join cadorc d on d.loja = a.loja "
                            "join cadcli c on c.numero = a.cliente";

// A streamed answer cut short is a connection failure, never a shorter list: whatever rows
// came are dropped and the datasets stay closed.
TEST_F(DataSetTest, AnAnswerCutShortIsAConnectionFailureNotAShortResult) {
    RemoteDataSet ds(&connection, "q");
    ds.setSql(kLargeSelect);
    RemoteDataSet other(&connection, "outro");
    other.setSql("select nome from kv_usuarios");
    const struct {
        bool compression;
        std::size_t passed; // bytes of the answer that come
    } cuts[] = {{false, 100 * 1024}, {false, 300}, {true, 4 * 1024}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.passed);
        connection.setCompression(cut.compression);
        AnswerLosingProxy proxy(server.port(), cut.passed);
        connection.setPort(proxy.port());
        try {
            ds.open();
            FAIL() << "opened " << ds.recordCount() << " rows";
        } catch (const ERemote& e) {
            EXPECT_TRUE(e.message().contains("Socket")) << e.message().toStdString();
        }
        EXPECT_FALSE(ds.active());
        const BatchOpenResult batch = connection.openDataSets({&other, &ds});
        EXPECT_TRUE(batch.error);
        EXPECT_TRUE(batch.message.contains("Socket")) << batch.message.toStdString();
        EXPECT_FALSE(other.active());
        EXPECT_FALSE(ds.active());
    }
    // The server took no harm: the whole answer comes.
    connection.setPort(server.port());
    ds.open();
    EXPECT_EQ(ds.recordCount(),
              serverCount("select count(*) from cadorc a join cadorc b on b.loja = a.loja join "
                          "cadorc d on d.loja = a.loja join cadcli c on c.numero = a.cliente"));
}

// A database error on a late row fails the open as an early one would.
TEST_F(DataSetTest, ADatabaseErrorAfterTheFirstRowsFailsTheOpen) {
    RemoteDataSet large(&connection, "grande");
    large.setSql(kLargeSelect);
    RemoteDataSet failing(&connection, "falha");
    failing.setSql("select cast(:p as integer) as n from rdb$database");
    failing.paramByName("p").setAsString("abc");
    const BatchOpenResult batch = connection.openDataSets({&large, &failing});
    EXPECT_TRUE(batch.error);
    EXPECT_TRUE(batch.message.startsWith("[FireDAC][Phys][FB]")) << batch.message.toStdString();
    EXPECT_FALSE(large.active());
    EXPECT_FALSE(failing.active());
}

TEST_F(DataSetTest, AWrongMiddlewareLoginIsNotAConnectionFailure) {
    connection.setPassword("errada");
    RemoteDataSet ds(&connection, "q");
    ds.setSql("select 1 from rdb$database");
    try {
        ds.open();
        FAIL();
    } catch (const ERemote& e) {
        EXPECT_FALSE(e.message().contains("Socket"));
        EXPECT_TRUE(e.message().contains("senha")) << e.message().toStdString();
    }
}

TEST_F(DataSetTest, ARequestTimeOutIsASocketFailure) {
    connection.setRequestTimeoutMs(1);
    RemoteDataSet ds(&connection, "q");
    ds.setSql("select count(*) from cadorc a join cadorc b on b.id <> a.id join cadorc c on "
              "c.id <> b.id");
    EXPECT_THROW(ds.open(), ERemote);
    try {
        ds.open();
    } catch (const ERemote& e) {
        EXPECT_TRUE(e.message().contains("Socket")) << e.message().toStdString();
    }
}

} // namespace
