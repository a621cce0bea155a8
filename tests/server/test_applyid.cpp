// The id a client gives an apply: when the answer of a committed apply is lost and the client
// sends the same changes again with the same id, the server answers as before and writes
// nothing twice.
#include "tests/server/support/zzprotocolclient.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

// Method name of the apply endpoint. Every call made through the fixture's apply helper is posted
// to it.
const QString kApply = QStringLiteral("ApplyUpdates");

// gtest builds a new fixture for each test, so each test talks to its own TestServer, and rows
// that one test writes (users 60 to 90) never meet another test's rows.
class ApplyId : public ::testing::Test {
protected:
    TestServer server;

    // Sends the apply with this id (none when empty); its status and error text.
    std::pair<int, QString> apply(const QString& id, const QJsonArray& changes,
                                  const QString& table = QStringLiteral("KV_USUARIOS")) {
        // The welcome comes from the running server, so the request names that server's database.
        // The table defaults to KV_USUARIOS, which is the only table these tests write.
        QJsonObject req{{"welcome", server.welcome()}, {"table", table}, {"changes", changes}};
        // The check is isNull, not isEmpty. A null QString leaves the id member out, as for an
        // apply from another client. An empty but non-null QString is still sent, which is how
        // IdsThatAreNotIdsAreRefused gets "" to the server.
        if (!id.isNull())
            req.insert("id", id);
        // A refusal by HTTP status is read from .first, and a refusal in the answer body is read
        // from .second.
        const RawAnswer a = CallRaw(server, kApply, req);
        // A successful apply carries an empty error. A body with no error member also reads as ""
        // through toString.
        return {a.status, a.body.value("error").toString()};
    }
    QJsonValue scalar(const QString& sql) { return ScalarRaw(server, sql); }
};

// Builds an apply of exactly one insert into KV_USUARIOS with the key column and a name, each sent
// as a typed parameter.
QJsonArray newUser(int id, const QString& name) {
    return {QJsonObject{
        {"action", "insert"},
        {"values", QJsonArray{Param("IDUSUARIO", "integer", id), Param("NOME", "string", name)}}}};
}

// Builds one update that names the row by its whole primary key, IDUSUARIO, and sets only NOME.
QJsonArray rename(int id, const QString& name) {
    return {QJsonObject{{"action", "update"},
                        {"key", QJsonArray{Param("IDUSUARIO", "integer", id)}},
                        {"values", QJsonArray{Param("NOME", "string", name)}}}};
}

TEST_F(ApplyId, AnApplySentAgainWithItsIdIsNotWrittenAgain) {
    // The first send commits user 60 and records its answer under the id.
    EXPECT_EQ(apply("7b1e-insert", newUser(60, "NOVO")).second, "");
    // Sent again, as after a lost answer: no duplicate key, the same answer.
    EXPECT_EQ(apply("7b1e-insert", newUser(60, "NOVO")).second, "");
    // Exactly one row proves the second send wrote nothing. Running the insert again would have
    // met an existing key 60.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where idusuario = 60").toInt(), 1);

    // The order of these steps is what makes the last check mean something. PRIMEIRO is committed
    // under the id, DEPOIS is then written with no id, and the retry must return the stored answer
    // without running again.
    EXPECT_EQ(apply("7b1e-update", rename(2, "PRIMEIRO")).second, "");
    EXPECT_EQ(apply(QString(), rename(2, "DEPOIS")).second, ""); // someone else's change
    EXPECT_EQ(apply("7b1e-update", rename(2, "PRIMEIRO")).second, "");
    // DEPOIS survives because the retry was not executed. Running it again would have put PRIMEIRO
    // back.
    EXPECT_EQ(scalar("select nome from kv_usuarios where idusuario = 2").toString(), "DEPOIS");
}

// Posts raw bytes so the server sees two texts that differ while carrying the same changes. The
// retry must still be recognised as the same apply, or it would be refused as other changes or
// would meet the existing key 63.
TEST_F(ApplyId, ARetryIsTheSameChangesHoweverItsJsonIsWritten) {
    const QByteArray welcome = server.welcomeJson();
    // NOME carries no type member here. The retry names it "string", so the two only match if a
    // missing type is taken as string.
    const QByteArray first = "{\"id\":\"refeito\",\"welcome\":" + welcome +
                             ",\"table\":\"KV_USUARIOS\",\"changes\":[{\"action\":\"insert\","
                             "\"values\":[{\"name\":\"IDUSUARIO\",\"type\":\"integer\","
                             "\"value\":63},{\"name\":\"NOME\",\"value\":\"ANA\"}]}]}";
    // The same changes: other spacing, member order, escapes, name case, a default type.
    const QByteArray retry = "{ \"changes\" : [ { \"values\" : [ { \"value\" : 63 , "
                             "\"type\" : \"integer\", \"name\" : \"idusuario\" } , {\"type\":"
                             "\"string\",\"value\":\"\\u0041NA\",\"name\":\"NOME\"} ] , "
                             "\"action\" : \"insert\" } ] ,\n \"table\" : \"KV_USUARIOS\", "
                             "\"welcome\" : " +
                             welcome + " , \"id\" : \"refeito\" }";
    // Both bodies go straight to server.post, with no JSON rebuilding on the client side in
    // between.
    for (const QByteArray& body : {first, retry}) {
        const HttpResponse r = server.post(kApply, body);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("error").toString(), "")
            << r.body.toStdString();
    }
    // One row for key 63 shows that the second body was answered from the record and not inserted
    // again.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where idusuario = 63").toInt(), 1);
}

// Reusing an id with different changes is refused rather than answered from the record.
TEST_F(ApplyId, AnIdComesBackOnlyWithItsOwnChanges) {
    EXPECT_EQ(apply("lote-1", newUser(61, "UM")).second, "");
    // The id is the same as the first apply, but the new user is 62, so the changes differ.
    const QString other = apply("lote-1", newUser(62, "DOIS")).second;
    EXPECT_TRUE(other.contains("outras alterações")) << other.toStdString();
    // The refused apply ran none of its changes, so user 62 does not exist.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where idusuario = 62").toInt(), 0);
}

// A failed apply leaves no answer behind under its id. The same id sent later runs again against
// the data as it is then.
TEST_F(ApplyId, AFailedApplyIsTriedAfreshUnderTheSameId) {
    // Row 70 does not exist yet, so the update fails with the not-found error.
    const QString missing = apply("tentativa", rename(70, "SETENTA")).second;
    EXPECT_TRUE(missing.contains("Registro não encontrado")) << missing.toStdString();
    // Sent without an id, this creates the row the earlier update was missing.
    EXPECT_EQ(apply(QString(), newUser(70, "X")).second, "");
    // The retry now succeeds. Had the failure been stored as the id's answer, it would have come
    // back here instead.
    EXPECT_EQ(apply("tentativa", rename(70, "SETENTA")).second, "");
    EXPECT_EQ(scalar("select nome from kv_usuarios where idusuario = 70").toString(), "SETENTA");
}

// Six threads post the same id and changes at once. Every one must get the success answer, while
// the insert runs only once.
TEST_F(ApplyId, RetriesArrivingTogetherWriteOnce) {
    std::vector<std::future<std::pair<int, QString>>> retries;
    for (int i = 0; i < 6; ++i)
        retries.push_back(
            std::async(std::launch::async, [&] { return apply("junto", newUser(80, "JUNTO")); }));
    // get() blocks until that thread's call ends, so every request has finished before the count
    // is taken.
    for (auto& r : retries)
        EXPECT_EQ(r.get().second, "");
    // A count of one shows that the concurrent retries were serialised on the id, since a second
    // insert of key 80 would not have written once.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where idusuario = 80").toInt(), 1);
}

TEST_F(ApplyId, IdsThatAreNotIdsAreRefused) {
    // Empty but non-null, one character over 128, and a control character inside. Each is sent as
    // an id, since none of them is a null QString.
    const QString bad[] = {QStringLiteral(""), QString(129, u'a'), QStringLiteral("a\nb")};
    for (const QString& id : bad) {
        SCOPED_TRACE(id.toStdString());
        // The refusal is a 400 status, not an error in a 200 answer. The first field of the pair
        // is the one checked.
        EXPECT_EQ(apply(id, newUser(90, "X")).first, 400);
    }
    // 128 characters is the longest id accepted: one more is refused in the loop above.
    EXPECT_EQ(apply(QString(128, u'a'), newUser(90, "X")).second, "");
}

} // namespace
