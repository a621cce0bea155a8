// Opening, navigating and editing remote datasets through a real server.
#include "tests/platform/data/zzdatasets.h"

namespace {

using State = DataSetState;

// Declared fields are matched to the query's columns by name and converted to their declared type:
// the status column comes back as text, and the window count fits an integer field. Each field
// also reports the table and column its value came from, even behind an alias: CLIENTE is NOME.
TEST_F(DataSetTest, PersistentFieldsAreMappedByNameAndConverted) {
    RemoteDataSet ds(&connection, "qryCADORC");
    ds.setSql(
        "SELECT o.loja, o.id, o.data, c.nome as cliente, o.valor + o.desconto as valor_bruto, "
        "o.kv_status, count(*) over () as total FROM cadorc o inner join cadcli c on "
        "o.cliente = c.numero WHERE o.kv_status like :status ORDER by o.data desc");
    ds.addField({.name = "LOJA", .size = 2, .required = true, .key = true});
    ds.addField({.name = "ID", .type = FieldType::Integer, .required = true, .key = true});
    ds.addField({.name = "DATA", .type = FieldType::DateTime});
    ds.addField({.name = "CLIENTE", .size = 80, .readOnly = true});
    ds.addField({.name = "VALOR_BRUTO", .type = FieldType::Float, .readOnly = true});
    ds.addField({.name = "KV_STATUS", .type = FieldType::String}); // an integer read as text
    ds.addField({.name = "TOTAL", .type = FieldType::Integer});    // BIGINT into an integer field
    // LIKE '%' matches every status that is not null, which is why the expected count filters only
    // on that.
    ds.paramByName("status").setAsString("%");
    ds.open();
    ASSERT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(ds.recordCount(),
              serverCount("select count(*) from cadorc o join cadcli c on c.numero = o.cliente "
                          "where kv_status is not null"));
    EXPECT_EQ(ds.fieldCount(), 7);
    EXPECT_EQ(ds.fieldByName("loja").originTable(), "CADORC");
    EXPECT_TRUE(ds.fieldByName("ID").serverKey());
    EXPECT_EQ(ds.fieldByName("CLIENTE").originColumn(), "NOME");
    EXPECT_EQ(ds.fieldByName("KV_STATUS").value().typeId(), QMetaType::QString);
    // count(*) over () repeats the total on every row, so it equals recordCount.
    EXPECT_EQ(ds.fieldByName("TOTAL").asInteger(), ds.recordCount());
    EXPECT_EQ(ds.fieldByName("DATA").value().typeId(), QMetaType::QDateTime);
    // Newest first, both read the same way (the field gives the stored wall clock as a local
    // time; the row keeps it tagged UTC).
    const QDateTime primeira = ds.fieldByName("DATA").asDateTime();
    // The query orders by date descending, so the first record's date is not earlier than the
    // second's.
    ds.next();
    EXPECT_GE(primeira, ds.fieldByName("DATA").asDateTime());
}

// A declared field with no matching column makes open throw EDatabase naming the field, and the
// dataset stays closed.
TEST_F(DataSetTest, ADeclaredFieldTheQueryLacksFailsTheOpen) {
    RemoteDataSet ds(&connection, "qryX");
    ds.setSql("select numero from cadloj");
    ds.addField({.name = "NUMERO"});
    ds.addField({.name = "NAO_EXISTE"});
    try {
        ds.open();
        FAIL() << "opened";
    } catch (const EDatabase& e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE"));
    }
    EXPECT_FALSE(ds.active());
}

// With no declared fields, open creates one per column, with type, size and required taken from
// the result. close discards them, so fieldCount drops to 0.
TEST_F(DataSetTest, WithoutDeclaredFieldsTheQueryDefinesThem) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 1);
    ds.open();
    ASSERT_EQ(ds.fieldCount(), 13);
    EXPECT_EQ(ds.field(0).fieldName(), "IDUSUARIO");
    EXPECT_EQ(ds.field(0).dataType(), FieldType::Integer);
    EXPECT_TRUE(ds.field(0).required());
    EXPECT_EQ(ds.fieldByName("NOME").size(), 20);
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "ADMIN");
    EXPECT_EQ(ds.fieldByName("CRM").asString(), "S"); // CHAR(1) without padding
    EXPECT_EQ(ds.fieldByName("ULTIMA_ATUALIZACAO").dataType(), FieldType::DateTime);
    ds.close();
    EXPECT_EQ(ds.fieldCount(), 0);
}

// setAsInteger overrides the declared type, so the value is sent as an integer. Names are looked
// up without case.
TEST_F(DataSetTest, AParameterSetAsIntegerTravelsAsIntegerAndMissingOnesAreNull) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 3);
    ds.paramByName("IDUSUARIO").setDataType(FieldType::String); // declared string ...
    ds.paramByName("IDUSUARIO").setAsInteger(3);                // ... set as integer
    EXPECT_EQ(ds.paramByName("idusuario").dataType(), FieldType::Integer);
    ds.open();
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "JOAO");
    ds.close();
    ds.params().clear();
    // The statement still has :IDUSUARIO, and comparing with NULL matches no row, so the set is
    // empty and recNo is 0.
    ds.open(); // no parameter: the server binds NULL, nothing matches
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.recNo(), 0);
}

// setSql closes the dataset and rebuilds the parameters from the new text. id, matched to :ID
// without case, keeps its value 2, while the new inativo starts null.
TEST_F(DataSetTest, ChangingTheSqlClosesAndKeepsSameNamedParameters) {
    RemoteDataSet ds(&connection, "q");
    ds.setSql("select nome from kv_usuarios where idusuario = :id");
    ds.paramByName("id").setAsInteger(2);
    ds.open();
    ds.setSql("select senha from kv_usuarios where idusuario = :ID and inativo = :inativo");
    EXPECT_FALSE(ds.active());
    ASSERT_EQ(ds.params().count(), 2);
    EXPECT_EQ(ds.paramByName("id").asInteger(), 2);
    EXPECT_TRUE(ds.paramByName("inativo").isNull());
}

TEST_F(DataSetTest, NavigationVisitsEveryRecordOnceAndLocateFindsByValues) {
    RemoteDataSet ds(&connection, "qryLojas");
    ds.setSql("select numero, nome from cadloj order by numero");
    int scrolls = 0;
    ds.afterScroll = [&](RemoteDataSet&) { ++scrolls; };
    ds.open();
    EXPECT_TRUE(ds.bof());
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.fieldByName("NUMERO").asString();
    EXPECT_EQ(seen, QStringList({"01", "02", "03", "04", "05"}));
    // Going past the last record sets eof, but the cursor stays on record 5.
    EXPECT_EQ(ds.recNo(), 5);
    ds.prior();
    EXPECT_EQ(ds.recNo(), 4);
    // moveBy stops at the first record instead of failing, and sets bof.
    ds.moveBy(-10);
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.locate("NUMERO", {"04"}));
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "LOJA SAVASSI");
    // Several fields are named in one string separated by ';', without case, and all values must
    // match on the same record. On a miss the cursor stays on record 4.
    EXPECT_FALSE(ds.locate("numero;nome", {"04", "LOJA BATEL"}));
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_GT(scrolls, 5);
}

// The order of events and states through a whole editing cycle.
TEST_F(DataSetTest, EditingCycleRunsEventsInOrder) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    QStringList log;
    // Each handler logs its event name and the dataset's state, as a number, at the moment it
    // runs.
    auto logger = [&](const char* name) {
        return [&log, name](RemoteDataSet& d) {
            log << QStringLiteral("%1:%2").arg(name).arg(int(d.state()));
        };
    };
    ds.afterOpen = logger("afterOpen");
    ds.afterScroll = logger("afterScroll");
    ds.afterInsert = logger("afterInsert");
    ds.beforePost = logger("beforePost");
    ds.afterPost = logger("afterPost");
    ds.beforeDelete = logger("beforeDelete");
    ds.afterDelete = logger("afterDelete");
    const QString browse = QString::number(int(State::Browse)),
                  edit = QString::number(int(State::Edit)),
                  insert = QString::number(int(State::Insert));

    ds.open();
    // open fires afterOpen and then afterScroll, both in Browse.
    EXPECT_EQ(log, QStringList({"afterOpen:" + browse, "afterScroll:" + browse}));
    log.clear();
    ds.edit();
    EXPECT_EQ(ds.state(), State::Edit);
    ds.fieldByName("SENHA").setAsString("nova");
    EXPECT_TRUE(ds.modified());
    ds.post();
    // beforePost still sees Edit; afterPost already sees Browse.
    EXPECT_EQ(log, QStringList({"beforePost:" + edit, "afterPost:" + browse}));
    log.clear();
    ds.append();
    // append adds the row at once and fires its events in Insert, so recordCount is 2 before
    // anything is posted; cancel takes it away again.
    EXPECT_EQ(log, QStringList({"afterInsert:" + insert, "afterScroll:" + insert}));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.state(), State::Browse);
    log.clear();
    ds.deleteRecord();
    // The delete events run in Browse and are followed by a scroll; with the only record gone the
    // set is empty.
    EXPECT_EQ(log, QStringList({"beforeDelete:" + browse, "afterDelete:" + browse,
                                "afterScroll:" + browse}));
    EXPECT_TRUE(ds.isEmpty());
    // The posted edit and the later delete of the same row count as one pending change.
    EXPECT_EQ(ds.pendingChanges(), 1); // the delete supersedes the row's update
}

// An exception from beforePost or beforeDelete leaves post or deleteRecord without doing the
// action: the record stays in Edit with nothing queued, and the row is not removed.
TEST_F(DataSetTest, ExceptionsFromBeforeEventsStopTheAction) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 2);
    ds.beforePost = [](RemoteDataSet&) { throw EAbort(); };
    ds.beforeDelete = [](RemoteDataSet&) {
        throw Exception("Não é permitido excluir. INATIVE O REGISTRO!");
    };
    ds.open();
    ds.edit();
    ds.fieldByName("NOME").setAsString("OUTRO");
    EXPECT_THROW(ds.post(), EAbort);
    EXPECT_EQ(ds.state(), State::Edit);
    EXPECT_EQ(ds.pendingChanges(), 0);
    ds.cancel();
    // cancel discards the edit that failed to post, so the name read from the server is back.
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "MARIA");
    EXPECT_THROW(ds.deleteRecord(), Exception);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.pendingChanges(), 0);
}

// Each misuse throws EDatabase: edit on a closed dataset, writing a field while browsing, post
// outside an edit, writing a read-only field, append on a read-only dataset, and fieldByName with
// an unknown name.
TEST_F(DataSetTest, StateRulesRefuseMisuse) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 1);
    EXPECT_THROW(ds.edit(), EDatabase); // closed
    ds.open();
    EXPECT_THROW(ds.fieldByName("NOME").setAsString("x"), EDatabase); // browsing
    EXPECT_THROW(ds.post(), EDatabase);
    ds.fieldByName("NOME").setReadOnly(true);
    ds.edit();
    EXPECT_THROW(ds.fieldByName("NOME").setAsString("x"), EDatabase);
    ds.cancel();
    ds.setReadOnly(true);
    EXPECT_THROW(ds.append(), EDatabase);
    EXPECT_THROW(ds.fieldByName("NAO_HA"), EDatabase);
}

// setUpdateTable names the table the changes are for. Leaving a record drops a new one with
// nothing set, and posts and queues a modified one.
TEST_F(DataSetTest, MovingAwayPostsAModifiedRecordAndDropsAnUntouchedInsert) {
    RemoteDataSet ds(&connection, "qryLojas");
    ds.setSql("select numero, nome from cadloj order by numero");
    ds.setUpdateTable("CADLOJ");
    ds.open();
    ds.append();
    ds.first(); // nothing typed: the new record goes away
    EXPECT_EQ(ds.recordCount(), 5);
    ds.edit();
    ds.fieldByName("NOME").setAsString("LOJA NOVA");
    ds.next(); // typed: posted
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(ds.pendingChanges(), 1);
    // valueAt reads by row and column index without moving the cursor; row 0 holds the posted
    // name.
    EXPECT_EQ(ds.valueAt(0, 1).toString(), "LOJA NOVA");
}

// edit on an empty dataset starts an insert instead, which creates the one record.
TEST_F(DataSetTest, EditingAnEmptyDatasetInserts) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    usersQuery(ds, 999);
    ds.open();
    ds.edit();
    EXPECT_EQ(ds.state(), State::Insert);
    EXPECT_EQ(ds.recordCount(), 1);
}

// onCalcFields runs once for each record at open, in CalcFields state, and again whenever a field
// changes during an edit. A calculated field can only be written from that handler.
TEST_F(DataSetTest, CalculatedFieldsAreFilledForEveryRecordAndAfterEachChange) {
    RemoteDataSet ds(&connection, "qryCRM_Resumo");
    ds.setSql("select vendedor, count(*) as \"TOTAL GERAL\", count(iif(realizado = 'S', 1, null)) "
              "as \"TOTAL REALIZADO\" from crm group by vendedor");
    ds.addField({.name = "VENDEDOR", .size = 3});
    ds.addField({.name = "TOTAL GERAL", .type = FieldType::Integer});
    ds.addField({.name = "TOTAL REALIZADO", .type = FieldType::Integer});
    ds.addField({.name = "PERC_REALIZADO", .type = FieldType::Currency, .calculated = true});
    int calls = 0;
    ds.onCalcFields = [&](RemoteDataSet& d) {
        ++calls;
        EXPECT_EQ(d.state(), State::CalcFields);
        // Example: 3 done out of 4 gives 3 / 4 * 100 = 75. The guard returns 0 when nothing is
        // done, without dividing.
        const double done = d.fieldByName("TOTAL REALIZADO").asFloat();
        d.fieldByName("PERC_REALIZADO")
            .setAsFloat(done <= 0 ? 0 : done / d.fieldByName("TOTAL GERAL").asFloat() * 100);
    };
    ds.open();
    EXPECT_EQ(calls, ds.recordCount());
    for (ds.first(); !ds.eof(); ds.next()) {
        const double expected = ds.fieldByName("TOTAL REALIZADO").asFloat() * 100 /
                                ds.fieldByName("TOTAL GERAL").asFloat();
        EXPECT_DOUBLE_EQ(ds.fieldByName("PERC_REALIZADO").asFloat(), expected);
    }
    ds.first();
    ds.edit();
    ds.fieldByName("TOTAL REALIZADO").setAsInteger(0);
    // Setting the field reruns the handler at once, so the calculated value is 0 before any post.
    EXPECT_EQ(ds.fieldByName("PERC_REALIZADO").asFloat(), 0.0);
    EXPECT_THROW(ds.fieldByName("PERC_REALIZADO").setAsFloat(1), EDatabase);
}

// refresh runs the query again and returns to the same record by its key, not by position: after
// the rename, ZULMIRA sorts last, and the cursor is still on JOAO.
TEST_F(DataSetTest, RefreshFindsTheSameRecordByKey) {
    RemoteDataSet ds(&connection, "qryUsuarios");
    ds.setSql("select idusuario, nome from kv_usuarios order by nome");
    ds.setUpdateTable("KV_USUARIOS");
    ds.open();
    ASSERT_TRUE(ds.locate("NOME", {"JOAO"}));
    // Someone else renames a user so the order changes under us.
    RemoteDataSet other(&connection, "other");
    usersQuery(other, 1);
    other.open();
    other.edit();
    other.fieldByName("NOME").setAsString("ZULMIRA");
    other.post();
    // applyUpdates returns an empty string when the server accepts every pending change.
    ASSERT_EQ(connection.applyUpdates(other), "");
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("NOME").asString(), "JOAO");
    EXPECT_EQ(ds.valueAt(ds.recordCount() - 1, 1).toString(), "ZULMIRA");
}

// openDataSets opens several datasets in one request, each with its own parameters, and runs each
// afterOpen. If any statement fails, error is set, message holds the server's text, and every
// dataset is left closed, including ones that were open.
TEST_F(DataSetTest, BatchedOpenFillsEveryDatasetOrLeavesAllClosed) {
    RemoteDataSet movs(&connection, "qryListaMovOrc"), orders(&connection, "qryCADORC");
    movs.setSql(
        "SELECT m.*, u.nome, case m.tipo when 1 then 'Pedido Pago' end as Status_ FROM kv_movorc m "
        "inner join cadorc o on m.loja = o.loja and m.codigo_orcamento = o.id, kv_usuarios u "
        "WHERE U.idusuario = m.idusuario and o.kv_status like :status");
    orders.setSql("select loja, id from cadorc o where o.kv_status like :status");
    movs.paramByName("status").setAsString("%");
    orders.paramByName("status").setAsInteger(5);
    int opened = 0;
    movs.afterOpen = orders.afterOpen = [&](RemoteDataSet&) { ++opened; };
    BatchOpenResult r = connection.openDataSets({&movs, &orders});
    EXPECT_FALSE(r.error) << r.message.toStdString();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(movs.active() && orders.active());
    EXPECT_TRUE(movs.findField("STATUS_"));
    // Integer 5 against LIKE selects the same rows as kv_status = 5, as the count comparison
    // checks.
    EXPECT_EQ(orders.recordCount(), serverCount("select count(*) from cadorc where kv_status = 5"));

    orders.setSql("select loja, id from cadorc where coluna_errada = :status");
    r = connection.openDataSets({&movs, &orders});
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.message.startsWith("[FireDAC][Phys][FB]")) << r.message.toStdString();
    EXPECT_FALSE(movs.active());
    EXPECT_FALSE(orders.active());
}

// The server refuses the statement, and open throws ERemote carrying the server's own text; the
// dataset stays closed.
TEST_F(DataSetTest, OpenFailuresRaiseTheServersText) {
    RemoteDataSet ds(&connection, "q");
    ds.setSql("delete from crm");
    try {
        ds.open();
        FAIL();
    } catch (const ERemote& e) {
        EXPECT_TRUE(e.message().startsWith("[PERMISSÃO NEGADA]"));
    }
    EXPECT_FALSE(ds.active());
}

// sendEvent sends the In values and fills the Out ones, which are looked up without case (MSG). It
// returns an empty string on success and a message for an event the server rejects.
TEST_F(DataSetTest, ServerEventsReturnTheirOutputs) {
    EventParams params;
    params.add("modulo", EventParam::Direction::In).value = "RORORUVERE";
    params.add("versao", EventParam::Direction::Out);
    params.add("link", EventParam::Direction::Out);
    params.add("msg", EventParam::Direction::Out);
    EXPECT_EQ(connection.sendEvent("GetVersoes", params), "");
    EXPECT_EQ(params.byName("versao").value.toString(), "2.5.0.1");
    EXPECT_EQ(params.byName("link").value.toString(), "http://127.0.0.1/Zarazorede.zip");
    EXPECT_EQ(params.byName("MSG").value.toString(), "Nova versão");
    EXPECT_NE(connection.sendEvent("teste", params), "");
}

} // namespace
