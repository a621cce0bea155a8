// The record helpers without their dialogs: keys from the generator, required fields, saving.
#include "platform/data/kvdatahelpers.h"
#include "tests/platform/data/zzdatasets.h"

namespace {

// The users table, its integer key and the generator that feeds it, passed to every helper call
// below.
const QString kTable = QStringLiteral("KV_USUARIOS");
const QString kKey = QStringLiteral("IDUSUARIO");
const QString kGenerator = QStringLiteral("GEN_KV_USUARIOS_ID");

class HelperTest : public DataSetTest {
protected:
    // scratch is a second dataset the helpers can use for their own queries. users is opened in
    // the constructor, so tests can append to it right away.
    HelperTest() : scratch(&connection, "qryFiredac") {
        usersQuery(users, 0);
        users.open();
    }
    // Sets the generator back, as rows written by other means leave it behind the keys (the
    // server reads it only forward).
    void setGenerator(int value) {
        server.executeDirect(
            QStringLiteral("alter sequence %1 restart with %2").arg(kGenerator).arg(value));
    }
    // gen_id with step 1 advances the generator and returns the new value, so each call uses up
    // one number.
    qint64 nextGeneratorValue() {
        return serverValue(QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(kGenerator))
            .toLongLong();
    }

    RemoteDataSet users{&connection, "qryUsuarios"};
    RemoteDataSet scratch;
};

// With the generator set back below the existing keys, GetIDCore passes over the taken keys and
// gives 6. It leaves scratch closed, and the next call continues from the advanced generator and
// gives 7.
TEST_F(HelperTest, GetIDSkipsKeysAlreadyTaken) {
    setGenerator(2); // keys 1..5 taken
    users.append();
    EXPECT_EQ(GetIDCore(users, scratch, kTable, kKey, kGenerator), 6);
    EXPECT_FALSE(scratch.active());
    EXPECT_EQ(GetIDCore(users, scratch, kTable, kKey, kGenerator), 7); // the generator moved on
}

// A key that already has a value makes GetIDCore return -1 without drawing from the generator.
// This probe's own draw is 6, the next number after the five demo users.
TEST_F(HelperTest, GetIDOnAFieldWithAValueAsksNothing) {
    users.append();
    users.fieldByName(kKey).setAsInteger(42);
    EXPECT_EQ(GetIDCore(users, scratch, kTable, kKey, kGenerator), -1);
    EXPECT_EQ(nextGeneratorValue(), 6); // five demo users: the generator did not move
}

// ObtemIDCore writes a generated key only into an inserted record whose key is empty. The first
// call fills 6, a key set to 30 is kept, and in edit mode a cleared key stays null.
TEST_F(HelperTest, ObtemIDFillsOnlyTheEmptyKeyOfAnInsertedRecord) {
    users.append();
    ObtemIDCore(users, scratch, kTable, kKey, kGenerator);
    EXPECT_EQ(users.fieldByName(kKey).asInteger(), 6);
    users.fieldByName(kKey).setAsInteger(30);
    ObtemIDCore(users, scratch, kTable, kKey, kGenerator);
    EXPECT_EQ(users.fieldByName(kKey).asInteger(), 30);
    users.cancel();

    usersQuery(users, 3);
    users.open();
    users.edit();
    users.fieldByName(kKey).clear();
    ObtemIDCore(users, scratch, kTable, kKey, kGenerator); // editing: the key is left alone
    EXPECT_TRUE(users.fieldByName(kKey).isNull());
}

TEST_F(HelperTest, ABlankTextKeyCountsAsEmptyAndBecomesOne) {
    RemoteDataSet ds(&connection, "q");
    // The cast gives a text key column, and 1 = 0 gives an empty result to append to.
    ds.setSql("select cast(numero as varchar(7)) as chave from cadloj where 1 = 0");
    ds.open();
    ds.append();
    ds.fieldByName("CHAVE").setAsString("   ");
    // Trimmed it is empty, but as text it holds blanks: the key lookup gives -1, stored as 1.
    ObtemIDCore(ds, scratch, kTable, "CHAVE", kGenerator);
    EXPECT_EQ(ds.fieldByName("CHAVE").asString(), "1");
}

// VerificaFieldRequired checks required fields in declaration order and returns the message for
// the first empty one, passing that field to the callback. When none is empty it returns "" and
// never calls the callback. displayLabel replaces the name in the message; an empty string counts
// as empty, blanks do not, and CRM is not required.
TEST_F(HelperTest, RequiredFieldsAreCheckedInFieldOrder) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 0);
    ds.addField({.name = "IDUSUARIO", .type = FieldType::Integer, .required = true, .key = true});
    ds.addField({.name = "NOME", .size = 20, .required = true, .displayLabel = "Nome"});
    ds.addField({.name = "SENHA", .size = 12, .required = true});
    ds.addField({.name = "CRM", .size = 1});
    ds.open();
    ds.append();
    struct {
        const char* name;
        QVariant id, nome, senha;
        QString message;
        QString focused;
    } cases[] = {
        {"all_empty", {}, {}, {}, "O Campo IDUSUARIO deve ser preenchido!", "IDUSUARIO"},
        {"label_used", 1, {}, "x", "O Campo Nome deve ser preenchido!", "NOME"},
        {"empty_text_is_empty", 1, "", "x", "O Campo Nome deve ser preenchido!", "NOME"},
        {"blanks_are_text", 1, "  ", "x", "", ""},
        {"last_one", 1, "ANA", {}, "O Campo SENHA deve ser preenchido!", "SENHA"},
        {"none_missing", 1, "ANA", "1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets all three values on the same appended record, so nothing carries over
        // from the previous case.
        ds.fieldByName("IDUSUARIO").setValue(c.id);
        ds.fieldByName("NOME").setValue(c.nome);
        ds.fieldByName("SENHA").setValue(c.senha);
        QString focused;
        EXPECT_EQ(VerificaFieldRequired(ds, [&](Field& f) { focused = f.fieldName(); }), c.message);
        EXPECT_EQ(focused, c.focused);
    }
}

// SalvarRegistroCore applies only when changes are pending and calls the status callback once for
// each apply. A duplicate key 60 returns the server's error and keeps the change pending.
TEST_F(HelperTest, SavingAppliesOnlyWhenSomethingIsPending) {
    int shown = 0;
    auto status = [&] { ++shown; };
    SaveOutcome r = SalvarRegistroCore(users, status);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(shown, 0);

    users.append();
    users.fieldByName(kKey).setAsInteger(60);
    users.fieldByName("NOME").setAsString("NOVA");
    users.post();
    r = SalvarRegistroCore(users, status);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 60").toString(), "NOVA");

    users.append();
    users.fieldByName(kKey).setAsInteger(60); // taken
    users.post();
    r = SalvarRegistroCore(users, status);
    EXPECT_TRUE(r.error.startsWith("[FireDAC][Phys][FB]"));
    EXPECT_EQ(users.pendingChanges(), 1);
}

} // namespace
