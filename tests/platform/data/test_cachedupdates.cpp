// Cached updates applied through a real server: what is sent, and what stays pending.
#include "tests/platform/data/zzdatasets.h"

#include "platform/data/kvdatasetwire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Posting records the change on the client only: it counts as pending, oldValue still gives the
// value as read ("N"), and the server row keeps "N" until applyUpdates sends it.
TEST_F(DataSetTest, ChangesStayPendingUntilAppliedThenReachTheServer) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.open();
    ds.edit();
    ds.fieldByName("PED_FINALIZAR").setAsString("S");
    ds.post();
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_EQ(ds.fieldByName("PED_FINALIZAR").oldValue().toString(), "N");
    EXPECT_EQ(serverValue("select ped_finalizar from kv_usuarios where idusuario = 2").toString(),
              "N");
    // applyUpdates returns an error text, and the empty string means success; after success the
    // pending count falls to zero.
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(serverValue("select ped_finalizar from kv_usuarios where idusuario = 2").toString(),
              "S");
    EXPECT_EQ(connection.applyUpdates(ds), ""); // nothing pending, nothing sent
}

// Pending changes are measured against the values as read, not against each post: "X" and then
// "MARIA" again gives back the original row, so the two posts together leave nothing pending.
TEST_F(DataSetTest, EditingARecordBackToItsValuesLeavesNothingPending) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("X");
    ds.post();
    ds.edit();
    ds.fieldByName("NOME").setAsString("MARIA");
    ds.post();
    EXPECT_EQ(ds.pendingChanges(), 0);
    ds.edit();
    ds.post(); // posted without a change
    EXPECT_EQ(ds.pendingChanges(), 0);
}

// Rows 2 and 3 each get a pending change and only the second one is invalid; the apply fails as a
// whole, so both stay pending and row 2's password on the server is still "1234".
TEST_F(DataSetTest, AFailedApplyKeepsEveryChangeAndARetrySucceeds) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    ds.setSql("select * from kv_usuarios where idusuario in (2, 3) order by idusuario");
    ds.setUpdateTable("KV_USUARIOS");
    ds.open();
    ds.edit();
    ds.fieldByName("SENHA").setAsString("trocada");
    ds.post();
    ds.next();
    ds.edit();
    // The test depends on 30 characters being more than NOME's column holds, so the server rejects
    // this row.
    ds.fieldByName("NOME").setAsString(QString(30, u'J')); // longer than the column
    ds.post();
    const QString error = connection.applyUpdates(ds);
    EXPECT_TRUE(error.startsWith("[FireDAC][Phys][FB]")) << error.toStdString();
    EXPECT_EQ(ds.pendingChanges(), 2);
    EXPECT_EQ(serverValue("select senha from kv_usuarios where idusuario = 2").toString(), "1234");

    // The cursor is still on row 3, so this edit replaces the rejected name; row 2's kept change
    // goes out in the same retry.
    ds.edit();
    ds.fieldByName("NOME").setAsString("JOAO PAULO");
    ds.post();
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(serverValue("select senha from kv_usuarios where idusuario = 2").toString(),
              "trocada");
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 3").toString(),
              "JOAO PAULO");
}

// Both datasets read row 2 with the same SENHA; "theirs" changes it first. If "mine" sent every
// column, the SENHA it read before that change would overwrite "deles".
TEST_F(DataSetTest, OnlyChangedColumnsAreSent) {
    RemoteDataSet mine(&connection, "mine"), theirs(&connection, "theirs");
    usersQuery(mine, 2);
    usersQuery(theirs, 2);
    mine.open();
    theirs.open();
    theirs.edit();
    theirs.fieldByName("SENHA").setAsString("deles");
    theirs.post();
    ASSERT_EQ(connection.applyUpdates(theirs), "");
    mine.edit();
    mine.fieldByName("NOME").setAsString("MARIA JOSE");
    mine.post();
    ASSERT_EQ(connection.applyUpdates(mine), "");
    // My stale password was not written over theirs.
    EXPECT_EQ(serverValue("select senha from kv_usuarios where idusuario = 2").toString(), "deles");
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 2").toString(),
              "MARIA JOSE");
}

// CODCLI is o.cliente under another name, FONE1 and CLIENTE come from the joined cadcli, and CALC
// exists only on the client. Only the KV_OBS_RAPIDA edit reaches CADORC; afterwards the server's
// cliente and the customer's phone still hold the values read at open.
TEST_F(DataSetTest, AliasedJoinedReadOnlyAndCalculatedFieldsAreNeverSent) {
    RemoteDataSet ds(&connection, "qryCADORC");
    ds.setSql(
        "SELECT o.loja, o.id, o.cliente as codcli, c.fone1, o.kv_obs_rapida, c.nome as cliente "
        "FROM cadorc o inner join cadcli c on o.cliente = c.numero WHERE o.loja = '01' order by "
        "o.id");
    ds.setUpdateTable("CADORC");
    ds.addField({.name = "LOJA", .size = 2, .key = true});
    ds.addField({.name = "ID", .type = FieldType::Integer, .key = true});
    ds.addField({.name = "CODCLI", .size = 7});
    ds.addField({.name = "FONE1", .size = 12});
    ds.addField({.name = "KV_OBS_RAPIDA", .size = 60});
    // CLIENTE is c.nome under a name that CADORC also has as a column (o.cliente); readOnly keeps
    // it from being written there.
    ds.addField({.name = "CLIENTE", .size = 80, .readOnly = true});
    ds.addField({.name = "CALC", .calculated = true});
    // CALC is filled from ID on the client and has no server column to write to.
    ds.onCalcFields = [](RemoteDataSet& d) {
        d.fieldByName("CALC").setAsString(d.fieldByName("ID").asString());
    };
    ds.open();
    const QString id = ds.fieldByName("ID").asString();
    const QString codcli = ds.fieldByName("CODCLI").asString();
    const QString fone = ds.fieldByName("FONE1").asString();
    ds.edit();
    ds.fieldByName("CODCLI").setAsString("0000001");
    ds.fieldByName("FONE1").setAsString("11999999999");
    ds.post();
    // Nothing of the update table changed: nothing to send.
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(ds.pendingChanges(), 0);
    ds.edit();
    ds.fieldByName("KV_OBS_RAPIDA").setAsString("ligar antes");
    ds.post();
    EXPECT_EQ(connection.applyUpdates(ds), "");
    // The row is found by LOJA and ID, the two fields flagged key above.
    const QString where = QStringLiteral(" from cadorc where loja = '01' and id = %1").arg(id);
    EXPECT_EQ(serverValue("select kv_obs_rapida" + where).toString(), "ligar antes");
    EXPECT_EQ(serverValue("select cliente" + where).toString(), codcli);
    EXPECT_EQ(serverValue("select fone1 from cadcli where numero = '" + codcli + "'").toString(),
              fone);
}

// A key column is changed from 5 to 77: the serialized change must name the row by its old key and
// carry the new value. writeApplyMembers writes the pending changes into the open object, and the
// test reads changes[0].key and changes[0].values.
TEST_F(DataSetTest, RowsAreFoundByTheKeysOldValues) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 5);
    ds.open();
    ds.edit();
    ds.fieldByName("IDUSUARIO").setAsInteger(77);
    ds.post();
    // The change names its row by the key as it was, and carries the new value.
    JsonWriter out;
    // writeApplyMembers writes members only, so the object is opened and closed around it to get a
    // document that parses.
    out.beginObject();
    ASSERT_TRUE(DataSetWire::writeApplyMembers(out, ds));
    out.endObject();
    const QJsonObject change =
        QJsonDocument::fromJson(out.data()).object().value("changes").toArray().at(0).toObject();
    const QJsonObject key = change.value("key").toArray().at(0).toObject();
    EXPECT_EQ(key.value("name").toString(), "IDUSUARIO");
    EXPECT_EQ(key.value("value").toInt(), 5);
    const QJsonObject value = change.value("values").toArray().at(0).toObject();
    EXPECT_EQ(value.value("name").toString(), "IDUSUARIO");
    EXPECT_EQ(value.value("value").toInt(), 77);
    // The server's permission rule keeps a user's number: the program never renumbers one.
    EXPECT_TRUE(connection.applyUpdates(ds).startsWith("[PERMISSÃO NEGADA]"));
    EXPECT_EQ(serverValue("select nome from kv_usuarios where idusuario = 5").toString(), "CARLOS");
}

// No field is flagged key here. The count of rows with kv_chave_nfe '1234' rising by exactly one
// shows that a single row was updated, and reopening checks that the blob comes back byte for
// byte.
TEST_F(DataSetTest, WithoutKeyFlagsTheTablesPrimaryKeyIdentifiesTheRow) {
    // The order XML dataset declares no key fields.
    RemoteDataSet ds(&connection, "qryXML_CADORC");
    ds.setSql("SELECT O.loja, O.id, O.kv_xml, O.kv_chave_nfe FROM CADORC O WHERE O.loja = :LOJA "
              "AND O.id = :ID");
    ds.setUpdateTable("CADORC");
    ds.addField({.name = "LOJA", .size = 2, .required = true});
    ds.addField({.name = "ID", .type = FieldType::Integer, .required = true});
    ds.addField({.name = "KV_XML", .type = FieldType::Blob});
    ds.addField({.name = "KV_CHAVE_NFE", .size = 60});
    ds.paramByName("LOJA").setAsString("02");
    ds.paramByName("ID").setAsString("1");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    const int others = serverCount("select count(*) from cadorc where kv_chave_nfe = '1234'");
    // The explicit length keeps the bytes after the embedded zero byte; a constructor given only
    // the char pointer stops at that zero.
    QByteArray xml("<?xml version=\"1.0\"?><nfeProc>\xc3\xa7\x00\xff</nfeProc>", 45);
    ds.edit();
    ds.fieldByName("KV_XML").setAsBytes(xml);
    ds.fieldByName("KV_CHAVE_NFE").setAsString("1234");
    ds.post();
    ASSERT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(serverCount("select count(*) from cadorc where kv_chave_nfe = '1234'"), others + 1);
    ds.close();
    ds.open();
    EXPECT_EQ(ds.fieldByName("KV_XML").asBytes(), xml);
}

TEST_F(DataSetTest, AMovementIsInsertedAndNeverDeleted) {
    RemoteDataSet ds(&connection, "qryKV_MOVORC");
    ds.setSql(
        "select * from KV_MOVORC where kv_movorc.loja = :loja and kv_movorc.codigo_orcamento = "
        ":codigo_orcamento and kv_movorc.tipo = :tipo");
    ds.setUpdateTable("KV_MOVORC");
    ds.addField({.name = "LOJA", .size = 2, .required = true, .key = true});
    ds.addField(
        {.name = "CODIGO_ORCAMENTO", .type = FieldType::Integer, .required = true, .key = true});
    ds.addField({.name = "TIPO", .type = FieldType::Integer, .required = true, .key = true});
    ds.addField({.name = "IDUSUARIO", .type = FieldType::Integer, .required = true});
    ds.addField({.name = "DATA_HORA", .type = FieldType::DateTime});
    ds.addField({.name = "OBS", .type = FieldType::Memo});
    ds.paramByName("loja").setAsString("01");
    ds.paramByName("codigo_orcamento").setAsInteger(kNullStatusOrder);
    ds.paramByName("tipo").setAsInteger(1);
    ds.open();
    // The insert below needs the fixture to start without a type 1 movement for this order.
    ASSERT_TRUE(ds.isEmpty());
    const QDateTime when(QDate(2024, 6, 14), QTime(9, 30, 15, 250));
    ds.append();
    ds.fieldByName("LOJA").setAsString("01");
    ds.fieldByName("CODIGO_ORCAMENTO").setAsInteger(kNullStatusOrder);
    ds.fieldByName("TIPO").setAsInteger(1);
    ds.fieldByName("IDUSUARIO").setAsInteger(2);
    ds.fieldByName("DATA_HORA").setAsDateTime(when);
    ds.fieldByName("OBS").setAsString("Pagamento confirmado.\r\nÇ");
    ds.post();
    ASSERT_EQ(connection.applyUpdates(ds), "");
    const QString order =
        QStringLiteral(" from cadorc where loja = '01' and id = %1").arg(kNullStatusOrder);
    EXPECT_EQ(serverValue("select kv_status" + order).toInt(), 1); // the database advanced it
    // The same wall-clock reading tagged UTC: the time is stored and read back with no time-zone
    // shift, milliseconds included.
    EXPECT_EQ(serverValue("select kv_data_hora" + order).toDateTime(),
              QDateTime(when.date(), when.time(), Qt::UTC));

    // A recorded step is never undone: the server refuses the delete, which stays pending.
    ds.deleteRecord();
    // Deleting the row that was just applied is one new pending change. After the refusal it is
    // still pending and the row is still on the server.
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_TRUE(connection.applyUpdates(ds).startsWith("[PERMISSÃO NEGADA]"));
    EXPECT_EQ(ds.pendingChanges(), 1);
    EXPECT_EQ(serverCount("select count(*) from kv_movorc where loja = '01' and tipo = 1 and "
                          "codigo_orcamento = " +
                          QString::number(kNullStatusOrder)),
              1);
}

// An append followed by a delete before any apply cancel each other: nothing is pending, and
// applyUpdates succeeds without creating row 40.
TEST_F(DataSetTest, AnInsertedRowDeletedBeforeApplyIsNeverSent) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 0);
    ds.open();
    ds.append();
    ds.fieldByName("IDUSUARIO").setAsInteger(40);
    ds.post();
    ds.deleteRecord();
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(connection.applyUpdates(ds), "");
    EXPECT_EQ(serverCount("select count(*) from kv_usuarios where idusuario = 40"), 0);
}

// An edit, a delete of the last row and an insert are all discarded together. The rows return to
// the five read at open, with the first row's original name and the deleted "05" found again.
TEST_F(DataSetTest, CancelUpdatesRestoresTheServersRows) {
    RemoteDataSet ds(&connection, "qryLojas");
    ds.setSql("select numero, nome from cadloj order by numero");
    ds.setUpdateTable("CADLOJ");
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("X");
    ds.post();
    ds.last();
    ds.deleteRecord();
    ds.append();
    ds.fieldByName("NUMERO").setAsString("77");
    ds.post();
    EXPECT_EQ(ds.pendingChanges(), 3);
    ds.cancelUpdates();
    EXPECT_EQ(ds.pendingChanges(), 0);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_TRUE(ds.locate("NOME", {"LOJA PAULISTA"}));
    EXPECT_TRUE(ds.locate("NUMERO", {"05"}));
}

// A refused table leaves the change pending. With the update table cleared, applyUpdates still
// returns an error and does not succeed silently.
TEST_F(DataSetTest, ApplyingATableTheServerRefusesKeepsTheChanges) {
    RemoteDataSet ds(&connection, "qryLojas");
    ds.setSql("select numero, nome from cadloj order by numero");
    ds.setUpdateTable("CADLOJ"); // not a table the program writes
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("X");
    ds.post();
    EXPECT_TRUE(connection.applyUpdates(ds).startsWith("[PERMISSÃO NEGADA]"));
    EXPECT_EQ(ds.pendingChanges(), 1);
    ds.setUpdateTable(QString());
    EXPECT_FALSE(connection.applyUpdates(ds).isEmpty());
}

} // namespace
