// The remote data protocol against the server alone: raw HTTP requests and answers read with
// Qt's own JSON parser, on a fresh database per test.
#include "tests/server/support/zzprotocolclient.h"

#include "server/demo/demo_data.h"

#include "platform/net/kvgzip.h"

#include <gtest/gtest.h>

namespace {

// Method name of the read endpoint. It takes one or more datasets, each with SQL and optional
// params.
const QString kOpen = QStringLiteral("OpenDatasets");

// Every helper goes through the support functions against this test's own server, so the tests
// below only build JSON and inspect answers.
class Conformance : public ::testing::Test {
protected:
    TestServer server;

    // The returned object holds fields and rows on success, or an error member when the read
    // fails. Tests check both through contains("rows") and value("error").
    QJsonObject open(const QString& sql, const QJsonArray& params = {}) {
        return OpenRaw(server, sql, params);
    }
    // Used where a test needs one value from the database, such as a count, a name or a generator
    // value.
    QJsonValue scalar(const QString& sql) { return ScalarRaw(server, sql); }
    QString apply(const QString& table, const QJsonArray& changes) {
        return ApplyRaw(server, table, changes);
    }
    // The fields array describes each column: name, type, size, relation, column, key and
    // required.
    static QJsonObject field(const QJsonObject& ds, int i) {
        return ds.value("fields").toArray().at(i).toObject();
    }
    // Rows are arrays in the same column order as fields.
    static QJsonArray row(const QJsonObject& ds, int i) {
        return ds.value("rows").toArray().at(i).toArray();
    }
};

// Builds one KV_MOVORC insert. LOJA, CODIGO_ORCAMENTO and TIPO form the movement's key, as stepKey
// below shows, and OBS is sent with the memo type.
QJsonObject movement(const QString& loja, int id, int tipo, int user, const QString& when,
                     const QJsonValue& obs) {
    return {{"action", "insert"},
            {"values",
             QJsonArray{Param("LOJA", "string", loja), Param("CODIGO_ORCAMENTO", "integer", id),
                        Param("TIPO", "integer", tipo), Param("IDUSUARIO", "integer", user),
                        Param("DATA_HORA", "datetime", when), Param("OBS", "memo", obs)}}};
}

// An update names its row in key and the columns to set in values. Both are arrays of typed
// parameters.
QJsonObject update(const QJsonArray& key, const QJsonArray& values) {
    return {{"action", "update"}, {"key", key}, {"values", values}};
}

// The whole primary key of CADORC. The permission test refuses a key given only in part.
QJsonArray orderKey(const QString& loja, int id) {
    return {Param("LOJA", "string", loja), Param("ID", "integer", id)};
}

// ---- values ----

struct ValueCase {
    // Shown by SCOPED_TRACE, so a failing case reports which type broke.
    const char* name;
    QString cast;     // SQL type the parameter is cast to
    QString wireType; // as sent and as described back
    QJsonValue sent;
    QJsonValue back; // expected value (sent when null-valued)
};

// Each case casts a bound parameter to an SQL type and reads it back. The field's described type
// must equal the wire type it was sent with, and the value must return unchanged unless back says
// otherwise.
TEST_F(Conformance, EveryValueTypeTravelsBothWays) {
    // The explicit length 10 keeps the leading NUL and the bytes after it. Without it, the literal
    // would be cut at the first zero byte. Base64 is how a blob value travels on the wire.
    const QString bytes =
        QString::fromLatin1(QByteArray("\x00\x01\x7f\x80\xff\xfe\r\n\"\\", 10).toBase64());
    // The bigint case is one past the largest integer a double holds exactly, so it only matches
    // if it travels as a 64-bit integer. CHAR(6) of "ab" comes back without its padding. The
    // fractional timestamp returns with four decimal digits.
    const ValueCase cases[] = {
        {"varchar_accents", "varchar(20)", "string", QStringLiteral("Conceição € ñ"), {}},
        {"varchar_beyond_bmp", "varchar(10)", "string", QStringLiteral("a😀b"), {}},
        {"varchar_quotes_controls", "varchar(20)", "string", QStringLiteral("\"x\"\\\t\n'"), {}},
        {"char_loses_padding", "char(6)", "string", QStringLiteral("ab"), {}},
        {"smallint", "smallint", "integer", -32768, {}},
        {"integer", "integer", "integer", 2147483647, {}},
        {"bigint", "bigint", "largeint", QJsonValue(qint64(9007199254740993LL)), {}},
        {"double", "double precision", "float", 0.1, {}},
        {"float_shortest", "float", "float", 10.5, {}},
        {"numeric_exact", "numeric(15,2)", "float", 1234.56, {}},
        {"date", "date", "date", QStringLiteral("2024-02-29"), {}},
        {"time_fraction", "time", "time", QStringLiteral("23:59:58.1234"), {}},
        {"timestamp", "timestamp", "datetime", QStringLiteral("1899-12-30T00:00:00"), {}},
        {"timestamp_fraction", "timestamp", "datetime", QStringLiteral("2024-06-15T08:09:10.5"),
         QStringLiteral("2024-06-15T08:09:10.5000")},
        {"boolean", "boolean", "boolean", true, {}},
        {"null_string", "varchar(5)", "string", QJsonValue::Null, {}},
        {"null_integer", "integer", "integer", QJsonValue::Null, {}},
        {"null_timestamp", "timestamp", "datetime", QJsonValue::Null, {}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject ds =
            open(QStringLiteral("select cast(:p as %1) as v from rdb$database").arg(c.cast),
                 {Param("p", c.wireType, c.sent)});
        ASSERT_TRUE(ds.contains("rows")) << ds.value("error").toString().toStdString();
        EXPECT_EQ(field(ds, 0).value("type").toString(), c.wireType);
        // back is left default in most rows, which is a null QJsonValue, so those cases expect
        // what was sent. The null cases compare null with null.
        const QJsonValue expected = c.back.isUndefined() || c.back.isNull() ? c.sent : c.back;
        // QJsonValue equality compares type as well as value, so 1 and 1.0, or a number and its
        // text, count as different here.
        EXPECT_EQ(row(ds, 0).at(0), expected);
    }

    // A read makes no BLOB of a parameter: BLOB values go into a BLOB column of the program's
    // tables with an apply, and come back read from it as it is stored.
    const QJsonArray step =
        row(open("select first 1 loja, codigo_orcamento, tipo from kv_movorc order by 1, 2, 3"), 0);
    // Built from the first stored movement, so the update below names an existing row by its whole
    // three-column key.
    const QJsonArray stepKey{Param("LOJA", "string", step.at(0)),
                             Param("CODIGO_ORCAMENTO", "integer", step.at(1)),
                             Param("TIPO", "integer", step.at(2))};
    // The key values are spliced into this check query's own text. It runs through the read path
    // only to see what the apply stored.
    const QString stepNote = QStringLiteral("select obs from kv_movorc where loja = '%1' and "
                                            "codigo_orcamento = %2 and tipo = %3")
                                 .arg(step.at(0).toString())
                                 .arg(step.at(1).toInt())
                                 .arg(step.at(2).toInt());
    // Order 01/1 is also the row that the blob tests of the apply section write.
    const QString orderXml =
        QStringLiteral("select kv_xml from cadorc where loja = '01' and id = 1");
    // Each entry writes a value into a BLOB column through an apply, then reads that column back
    // on its own.
    const struct {
        const char* name;
        const char* table;
        QJsonArray key;
        const char* column;
        QString read;
        const char* wireType;
        QJsonValue sent;
    } stored[] = {
        {"text_blob", "KV_MOVORC", stepKey, "OBS", stepNote, "memo",
         QStringLiteral("linha 1\r\nlinha 2 ç")},
        {"binary_blob", "CADORC", orderKey("01", 1), "KV_XML", orderXml, "blob", bytes},
        {"null_blob", "CADORC", orderKey("01", 1), "KV_XML", orderXml, "blob", QJsonValue::Null},
    };
    // The memo case sends text with CRLF and an accent. The blob cases send base64 bytes, then
    // null, and expect the same value back with the column described by the same wire type.
    for (const auto& c : stored) {
        SCOPED_TRACE(c.name);
        // ASSERT rather than EXPECT: if the write fails, reading the column would only compare the
        // value left by the earlier case.
        ASSERT_EQ(apply(c.table, {update(c.key, {Param(c.column, c.wireType, c.sent)})}), "");
        const QJsonObject ds = open(c.read);
        ASSERT_TRUE(ds.contains("rows")) << ds.value("error").toString().toStdString();
        EXPECT_EQ(field(ds, 0).value("type").toString(), c.wireType);
        EXPECT_EQ(row(ds, 0).at(0), c.sent);
    }
}

// Sizes count characters. LOJA is 2 and KV_OBS_RAPIDA is 60. The CASE column's size is 9, the
// length of its longest branch 'Instagram', yet the row holds 'Whatsapp' with no trailing space.
// KV_XML is described as binary and OBSERVACAO as text.
TEST_F(Conformance, ColumnSizesCountCharactersAndCharValuesLoseTheirPadding) {
    const QJsonObject ds = open(QStringLiteral(
        "select o.loja, o.kv_obs_rapida, case 1 when 1 then 'Whatsapp' when 2 then 'Instagram' end "
        "as \"_tipo\", o.kv_xml, o.observacao from cadorc o where o.loja = '01' and o.id = 1"));
    EXPECT_EQ(field(ds, 0).value("size").toInt(), 2);
    EXPECT_EQ(field(ds, 1).value("size").toInt(), 60);
    EXPECT_EQ(field(ds, 2).value("size").toInt(), 9);
    EXPECT_EQ(field(ds, 3).value("type").toString(), "blob");
    EXPECT_EQ(field(ds, 4).value("type").toString(), "memo");
    EXPECT_EQ(row(ds, 0).at(0).toString(), "01");
    EXPECT_EQ(row(ds, 0).at(2).toString(), "Whatsapp");
}

// Each field names the table and column it came from. An alias keeps its source, so CODCLI still
// points at CADORC.CLIENTE. The computed sum has neither. key marks primary key columns, and
// required marks columns that do not accept null.
TEST_F(Conformance, FieldsTellTheirOriginRequiredFlagAndPrimaryKey) {
    const QJsonObject ds = open(QStringLiteral(
        "select o.loja, o.id, o.cliente as codcli, c.nome as cliente, o.valor + o.desconto as "
        "valor_bruto from cadorc o join cadcli c on c.numero = o.cliente"));
    struct {
        int i;
        const char* name;
        const char* relation;
        const char* column;
        bool key;
        bool required;
    } expected[] = {{0, "LOJA", "CADORC", "LOJA", true, true},
                    {1, "ID", "CADORC", "ID", true, true},
                    {2, "CODCLI", "CADORC", "CLIENTE", false, false},
                    {3, "CLIENTE", "CADCLI", "NOME", false, true},
                    {4, "VALOR_BRUTO", "", "", false, true}};
    // Fields are taken by position, so this list follows the select list's order.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const QJsonObject f = field(ds, e.i);
        EXPECT_EQ(f.value("name").toString(), e.name);
        EXPECT_EQ(f.value("relation").toString(), e.relation);
        EXPECT_EQ(f.value("column").toString(), e.column);
        EXPECT_EQ(f.value("key").toBool(), e.key);
        EXPECT_EQ(f.value("required").toBool(), e.required);
    }
}

// LOJA occurs three times: in CADORC.*, in C.* and in the trailing alias. The first keeps its name
// and the later ones get _1 and _2. A quoted alias keeps its case, as _tipo does, while an
// unquoted one is upper-cased, as Status_ becomes STATUS_.
TEST_F(Conformance, RepeatedNamesGetSuffixesAndAliasesKeepTheirCase) {
    // The order print's query: CADORC.*, C.* repeats LOJA.
    const QJsonObject ds = open(
        QStringLiteral(
            "SELECT CADORC.*, C.*, V.nome AS VENDEDORA, 1 as \"_tipo\", 2 as Status_, 3 as loja "
            "FROM CADORC INNER JOIN CADCLI C ON CADORC.cliente = C.numero INNER JOIN CADVEN V ON "
            "CADORC.vend = V.numero WHERE cadorc.loja = :LOJA and cadorc.id = :ORCAMENTO"),
        {Param("LOJA", "string", "01"), Param("ORCAMENTO", "string", "1")});
    QStringList names;
    for (const QJsonValue& f : ds.value("fields").toArray())
        names << f.toObject().value("name").toString();
    EXPECT_EQ(names.count("LOJA"), 1);
    EXPECT_TRUE(names.contains("LOJA_1"));
    EXPECT_TRUE(names.contains("LOJA_2"));
    EXPECT_TRUE(names.contains("VENDEDORA"));
    EXPECT_TRUE(names.contains("_tipo"));
    EXPECT_TRUE(names.contains("STATUS_"));
    // CADORC.* expands in the table's own column order, which puts KV_XML three places after
    // KV_RASTREIO.
    EXPECT_EQ(names.indexOf("KV_RASTREIO") + 3, names.indexOf("KV_XML")); // table column order
    EXPECT_EQ(ds.value("rows").toArray().size(), 1);
}

// Colons inside string literals, a q'{...}' literal, a literal with a doubled quote, a quoted
// identifier, a block comment and a line comment are not parameters. :p and :P are one parameter,
// so a single bound p satisfies both.
TEST_F(Conformance, ParametersAreFoundOutsideLiteralsIdentifiersAndComments) {
    const QJsonObject ds = open(
        QStringLiteral("select ':lit' as a, q'{:q}' as b, 'it''s :x' as c, 1 as \"x:y\" /* :c */ "
                       "from rdb$database -- :d\n where :p = 7 and :P = 7"),
        {Param("p", "integer", 7)});
    // One row shows the where clause held, which needs both :p and :P bound to 7.
    ASSERT_EQ(ds.value("rows").toArray().size(), 1) << ds.value("error").toString().toStdString();
    EXPECT_EQ(row(ds, 0).at(0).toString(), ":lit");
    EXPECT_EQ(row(ds, 0).at(1).toString(), ":q");
    EXPECT_EQ(row(ds, 0).at(2).toString(), "it's :x");
    EXPECT_EQ(field(ds, 3).value("name").toString(), "x:y");
}

// Neither :nada nor :idusuario is sent, so both bind as null. count(:nada) counts nothing, and the
// comparison with null matches no user, so both counts are 0.
TEST_F(Conformance, AParameterNotSentIsNull) {
    const QJsonObject ds = open(QStringLiteral(
        "select count(*), count(:nada) from kv_usuarios where idusuario = :idusuario"));
    EXPECT_EQ(row(ds, 0).at(0).toInt(), 0);
    EXPECT_EQ(row(ds, 0).at(1).toInt(), 0);
}

// A string parameter used with LIKE against the integer status column matches every non-null
// status. An integer 1 matches only status 1. The database does the conversion in both cases.
TEST_F(Conformance, StatusLikeFilterAndStringParametersOnOtherTypes) {
    const int all = scalar("select count(*) from cadorc where kv_status is not null").toInt();
    EXPECT_EQ(open("select loja from cadorc o where o.kv_status like :status",
                   {Param("status", "string", "%")})
                  .value("rows")
                  .toArray()
                  .size(),
              all);
    const int one = scalar("select count(*) from cadorc where kv_status = 1").toInt();
    EXPECT_EQ(open("select loja from cadorc o where o.kv_status like :status",
                   {Param("status", "integer", 1)})
                  .value("rows")
                  .toArray()
                  .size(),
              one);
    // Dates sent as text are converted by the database.
    const QJsonObject crm = open(
        "select count(*) from crm where data_hora between :ini and :fim",
        {Param("ini", "string", "2024-01-01"), Param("fim", "datetime", "2024-12-31T00:00:00")});
    // A string date and a datetime parameter bound into the same BETWEEN select at least one CRM
    // row of the demo data.
    EXPECT_GT(row(crm, 0).at(0).toInt(), 0);
}

// A read may join the system tables. KV_USUARIOS has 13 listed columns with IDUSUARIO first, the
// names coming back trimmed for comparison.
TEST_F(Conformance, SystemTablesAndGeneratorsCanBeRead) {
    const QJsonObject cols = open(QStringLiteral(
        "SELECT RDB$RELATION_FIELDS.RDB$FIELD_NAME,RDB$RELATION_NAME,RDB$FIELD_POSITION FROM "
        "RDB$RELATION_FIELDS INNER JOIN RDB$FIELDS ON RDB$FIELDS.RDB$FIELD_NAME = "
        "RDB$RELATION_FIELDS.RDB$FIELD_SOURCE WHERE RDB$RELATION_NAME in ('KV_USUARIOS') AND "
        "RDB$FIELDS.RDB$FIELD_TYPE <> 261 ORDER BY RDB$FIELD_POSITION"));
    EXPECT_EQ(cols.value("rows").toArray().size(), 13);
    EXPECT_EQ(row(cols, 0).at(0).toString().trimmed(), "IDUSUARIO");
    // Each gen_id read advances the generator. With five demo users, the first read gives 6 and
    // the next 7.
    const qint64 a = scalar("select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database ").toInteger();
    const qint64 b = scalar("select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database ").toInteger();
    EXPECT_EQ(a, 6); // five demo users
    EXPECT_EQ(b, a + 1);
    // A generator expression with no alias is described under the name GEN_ID.
    EXPECT_EQ(field(open("select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database"), 0)
                  .value("name")
                  .toString(),
              "GEN_ID");
}

// ---- batched open ----

TEST_F(Conformance, BatchedOpenIsAllOrNothing) {
    // Builds a two-dataset open whose first select is always valid, so the second one decides the
    // outcome.
    auto request = [&](const QString& second) {
        return QJsonObject{
            {"welcome", server.welcome()},
            {"datasets", QJsonArray{QJsonObject{{"sql", "select nome from kv_usuarios"}},
                                    QJsonObject{{"sql", second}}}}};
    };
    // Both datasets come back. The second lists the five demo stores.
    const RawAnswer ok = CallRaw(server, kOpen, request("select numero from cadloj"));
    EXPECT_EQ(ok.body.value("error").toString(), "");
    ASSERT_EQ(ok.body.value("datasets").toArray().size(), 2);
    EXPECT_EQ(ok.body.value("datasets").toArray().at(1).toObject().value("rows").toArray().size(),
              5);

    // A bad second select discards the first dataset as well: the answer holds only the error,
    // which carries the database error prefix.
    const RawAnswer bad = CallRaw(server, kOpen, request("select coluna_inexistente from cadloj"));
    EXPECT_TRUE(bad.body.value("error").toString().startsWith("[FireDAC][Phys][FB]"));
    EXPECT_FALSE(bad.body.contains("datasets"));
}

// ---- apply ----

TEST_F(Conformance, ApplyWritesInsertsAndUpdatesInOneTransaction) {
    // The insert and the two updates run in list order inside one transaction. The last update
    // changes user 50, which only exists because of the insert before it in the same apply.
    const QString error = apply(
        "KV_USUARIOS",
        {
            QJsonObject{
                {"action", "insert"},
                {"values",
                 QJsonArray{Param("IDUSUARIO", "integer", 50), Param("NOME", "string", "NOVO"),
                            Param("SENHA", "string", "x"), Param("INATIVO", "string", "N")}}},
            update({Param("IDUSUARIO", "integer", 2)}, {Param("PED_FINALIZAR", "string", "S")}),
            update({Param("IDUSUARIO", "integer", 50)}, {Param("CRM", "string", "S")}),
        });
    EXPECT_EQ(error, "");
    // NOVO concatenated with CRM S gives NOVOS. This proves both the insert and the later update
    // of the same row.
    EXPECT_EQ(scalar("select nome || crm from kv_usuarios where idusuario = 50").toString(),
              "NOVOS");
    EXPECT_EQ(scalar("select ped_finalizar from kv_usuarios where idusuario = 2").toString(), "S");
}

// The first update succeeds and the second names a user that does not exist. The whole transaction
// is undone, so user 2 keeps the demo name MARIA.
TEST_F(Conformance, AFailingChangeUndoesTheWholeApply) {
    const QString error = apply(
        "KV_USUARIOS",
        {
            update({Param("IDUSUARIO", "integer", 2)}, {Param("NOME", "string", "TROCADO")}),
            update({Param("IDUSUARIO", "integer", 999)}, {Param("NOME", "string", "FANTASMA")}),
        });
    EXPECT_TRUE(error.contains("Registro não encontrado")) << error.toStdString();
    // The error names the failing row by its key column and value.
    EXPECT_TRUE(error.contains("IDUSUARIO=999")) << error.toStdString();
    EXPECT_EQ(scalar("select nome from kv_usuarios where idusuario = 2").toString(), "MARIA");

    // Store 09 has no such movement, so a KV_MOVORC update that finds no row fails the same way.
    const QString missingMovement = apply(
        "KV_MOVORC", {update({Param("LOJA", "string", "09"),
                              Param("CODIGO_ORCAMENTO", "integer", 1), Param("TIPO", "integer", 1)},
                             {Param("OBS", "memo", "x")})});
    EXPECT_TRUE(missingMovement.contains("Registro não encontrado"))
        << missingMovement.toStdString();
}

// Key 1 already exists, so the insert fails in the database. Its error keeps the database prefix
// and the constraint text, which tells it apart from refusals by the permission rule.
TEST_F(Conformance, DatabaseErrorsCarryTheDatabasePrefix) {
    const QString dup =
        apply("KV_USUARIOS", {QJsonObject{{"action", "insert"},
                                          {"values", QJsonArray{Param("IDUSUARIO", "integer", 1),
                                                                Param("NOME", "string", "X")}}}});
    EXPECT_TRUE(dup.startsWith("[FireDAC][Phys][FB]")) << dup.toStdString();
    EXPECT_TRUE(dup.contains("PRIMARY")) << dup.toStdString();
    const QJsonObject bad = open("select coluna_que_nao_existe from cadorc");
    EXPECT_TRUE(bad.value("error").toString().startsWith("[FireDAC][Phys][FB]"));
}

// Every byte value plus 70000 more, so the stored BLOB spans more than one segment. Reading it
// back must give the same base64 text.
TEST_F(Conformance, BinaryBlobsAreWrittenAndReadByteForByte) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    all += QByteArray(70000, 'z'); // more than one BLOB segment
    const QString b64 = QString::fromLatin1(all.toBase64());
    EXPECT_EQ(
        apply("CADORC", {update(orderKey("01", 1), {Param("KV_XML", "blob", b64),
                                                    Param("KV_CHAVE_NFE", "string", "123")})}),
        "");
    EXPECT_EQ(scalar("select kv_xml from cadorc where loja = '01' and id = 1").toString(), b64);
    // Setting the blob to null stores a null, and it reads back as a JSON null.
    EXPECT_EQ(
        apply("CADORC", {update(orderKey("01", 1), {Param("KV_XML", "blob", QJsonValue::Null)})}),
        "");
    EXPECT_TRUE(scalar("select kv_xml from cadorc where loja = '01' and id = 1").isNull());
}

// Picks the first order at status 1. Inserting a type-2 movement by user 3 moves that order to
// status 2 and stamps it with the movement's user and time.
TEST_F(Conformance, InsertingAMovementAdvancesTheOrder) {
    const QJsonArray order = row(open("select first 1 loja, id from cadorc where kv_status = 1 "
                                      "order by loja, id"),
                                 0);
    const QString loja = order.at(0).toString();
    const int id = order.at(1).toInt();
    const QString when = "2024-06-14T10:11:12";
    EXPECT_EQ(apply("KV_MOVORC", {movement(loja, id, 2, 3, when, "separado")}), "");
    const QJsonObject o = open(QStringLiteral("select kv_status, kv_idusuario, kv_data_hora from "
                                              "cadorc where loja = '%1' and id = %2")
                                   .arg(loja)
                                   .arg(id));
    EXPECT_EQ(row(o, 0).at(0).toInt(), 2);
    EXPECT_EQ(row(o, 0).at(1).toInt(), 3);
    // The time comes back in the same text form it was sent in, with no fraction.
    EXPECT_EQ(row(o, 0).at(2).toString(), when);
    // Editing a movement's note is not a new step.
    EXPECT_EQ(apply("KV_MOVORC",
                    {update({Param("LOJA", "string", loja),
                             Param("CODIGO_ORCAMENTO", "integer", id), Param("TIPO", "integer", 1)},
                            {Param("OBS", "memo", "nota")})}),
              "");
    EXPECT_EQ(scalar(QStringLiteral("select kv_status from cadorc where loja = '%1' and id = %2")
                         .arg(loja)
                         .arg(id))
                  .toInt(),
              2);
}

// Updating only CRM still changes ULTIMA_ATUALIZACAO. The new value differs from the old one, and
// it is not the 2000 value that the permission test tries and fails to write.
TEST_F(Conformance, TheDatabaseKeepsTheUsersLastChange) {
    const QString before =
        scalar("select ultima_atualizacao from kv_usuarios where idusuario = 3").toString();
    // The client never sends the column: the permission rule refuses it.
    EXPECT_EQ(apply("KV_USUARIOS",
                    {update({Param("IDUSUARIO", "integer", 3)}, {Param("CRM", "string", "S")})}),
              "");
    const QString after =
        scalar("select ultima_atualizacao from kv_usuarios where idusuario = 3").toString();
    EXPECT_NE(after, before);
    EXPECT_FALSE(after.startsWith("2000-"));
}

// ---- permission rule ----

TEST_F(Conformance, ReadingAcceptsExactlyOneSelect) {
    // Every statement here must be refused before it reaches the database, and each error must
    // start with the permission prefix rather than a database error.
    const char* refused[] = {
        "delete from crm",
        "update kv_usuarios set senha = 'x'",
        "insert into cadloj (numero, nome) values ('99', 'x')",
        "select 1 from rdb$database; delete from crm",
        "execute block returns (x integer) as begin x = 1; suspend; end",
        "select * from kv_usuarios for update",
        "/* select */ drop table crm",
        // A generator moves for good: only the next value of a new key may be taken.
        "select gen_id(GEN_KV_USUARIOS_ID, -5) from rdb$database",
        "select gen_id(GEN_KV_USUARIOS_ID, 0) from rdb$database",
        "select gen_id(GEN_KV_USUARIOS_ID, :passo) from rdb$database",
        "select gen_id(GEN_KV_USUARIOS_ID, 1 - 6) from rdb$database",
        "select GEN_ID ( GEN_KV_USUARIOS_ID , 1 ), gen_id(GEN_KV_USUARIOS_ID, 2) from rdb$database",
        "select gen_id(GEN_KV_USUARIOS_ID) from rdb$database",
        // Other clients' statements and the logins are not the program's to read.
        "select mon$sql_text from mon$statements",
        "select * from \"MON$ATTACHMENTS\"",
        "select 1 from rdb$database where exists (select 1 from Mon$Attachments)",
        "select sec$user_name from sec$users",
        // A context value would stay on the pooled attachment for the next request.
        "select rdb$set_context('USER_SESSION', 'x', '1') from rdb$database",
        "select RDB$SET_CONTEXT ('USER_SESSION', 'x', '1') from rdb$database",
        // list() builds a BLOB of any size in the database's own pages.
        "select list(nome) from kv_usuarios",
        "select LIST /* */ (nome, ';') from kv_usuarios",
        // Outside the program's vocabulary.
        "with t as (select 1 as a from rdb$database) select a from t",
    };
    // SCOPED_TRACE carries the statement text, so a failure shows which one got through.
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(open(QString::fromUtf8(sql))
                        .value("error")
                        .toString()
                        .startsWith("[PERMISSÃO NEGADA]"));
    }
    // The CRM count is unchanged, so none of the refused deletes ran.
    EXPECT_EQ(scalar("select count(*) from crm").toInt(), 60 + kCrmCaseCount);
    // The generator gives 6, its first value, so none of the refused gen_id forms moved it.
    EXPECT_EQ(scalar("select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database").toInt(), 6);
    // A leading comment, a trailing semicolon, refused names inside literals or comments, gen_id
    // used as an alias, and gen_id with step 1 are all accepted.
    const char* accepted[] = {
        "  -- comentário\n select 1 from rdb$database ;  ",
        "select 'mon$statements', 'gen_id(g, -5)' from rdb$database /* mon$attachments */",
        "select 1 as gen_id from rdb$database",
        "select gen_id(GEN_KV_USUARIOS_ID,1) from rdb$database",
    };
    for (const char* sql : accepted) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(open(QString::fromUtf8(sql)).contains("rows"));
    }
}

// A plain TEST because it needs its own server options. The setting lists P_LISTADO as the only
// routine a read may call.
TEST(ConformanceRoutines, StoredRoutinesAndViewsReadOnlyWhatTheSettingsAllow) {
    ServerOptions options;
    options.serverSettings = QStringLiteral("PROCEDIMENTOS=P_LISTADO");
    TestServer server(options);
    // executeDirect creates the routines outside the request path, so the permission rule never
    // sees these DDL statements.
    server.executeDirect("create procedure p_listado returns (x integer) as begin x = 1; "
                         "suspend; end");
    server.executeDirect("create procedure p_espia returns (x bigint) as begin for select "
                         "mon$attachment_id from mon$attachments into :x do suspend; end");
    server.executeDirect("create procedure p_passo (n integer) returns (x bigint) as begin "
                         "x = gen_id(GEN_KV_USUARIOS_ID, -n); suspend; end");
    server.executeDirect("create view v_espia as select mon$attachment_id a from mon$attachments");
    // An unlisted procedure is refused wherever it appears: in a from list, joined, quoted inside
    // a subquery. A view is refused too.
    const char* refused[] = {
        "select * from p_espia",
        "select x from rdb$database, P_ESPIA",
        "select * from rdb$database join p_passo(5) p on 1 = 1",
        "select 1 from rdb$database where exists (select x from \"P_ESPIA\")",
        "select * from v_espia",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        const QString error = OpenRaw(server, QString::fromUtf8(sql)).value("error").toString();
        EXPECT_TRUE(error.startsWith("[PERMISSÃO NEGADA]")) << error.toStdString();
    }
    // Still 6, so p_passo, which would have moved the generator, never ran.
    EXPECT_EQ(ScalarRaw(server, "select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database").toInt(),
              6);
    // A listed one runs; a column that shares a name with a routine is no call.
    EXPECT_EQ(ScalarRaw(server, "select x from p_listado").toInt(), 1);
    // p_espia here is only an alias in the select list, so the statement is accepted.
    EXPECT_EQ(ScalarRaw(server, "select 2 as p_espia from rdb$database").toInt(), 2);
}

// Every entry must be refused with the permission prefix. The counts below then show that nothing
// any of them names was written.
TEST_F(Conformance, ApplyWritesOnlyTheProgramsTablesAndTheirColumns) {
    struct {
        const char* name;
        QString table;
        QJsonArray changes;
    } refused[] = {
        {"other_table",
         "CRM",
         {QJsonObject{{"action", "delete"}, {"key", QJsonArray{Param("IDCRM", "string", "x")}}}}},
        {"unknown_column",
         "CADORC",
         {update(orderKey("01", 1), {Param("COLUNA_NOVA", "string", "x")})}},
        {"injection_in_name",
         "CADORC",
         {update(orderKey("01", 1), {Param("KV_OBS_RAPIDA\" = 'x', \"KV_STATUS", "integer", 5)})}},
        {"injection_in_table",
         "CADORC\" SET X=1 --",
         {update(orderKey("01", 1), {Param("KV_OBS_RAPIDA", "string", "x")})}},
        {"update_without_key", "CADORC", {update({}, {Param("KV_OBS_RAPIDA", "string", "todos")})}},
        // Only what the program does: users are made inactive, never deleted; orders come
        // from the back office; a movement is never removed.
        {"user_deleted",
         "KV_USUARIOS",
         {QJsonObject{{"action", "delete"},
                      {"key", QJsonArray{Param("IDUSUARIO", "integer", 4)}}}}},
        {"order_inserted",
         "CADORC",
         {QJsonObject{{"action", "insert"},
                      {"values", QJsonArray{Param("LOJA", "string", "01"),
                                            Param("ID", "integer", 999999)}}}}},
        {"order_deleted",
         "CADORC",
         {QJsonObject{{"action", "delete"}, {"key", orderKey("01", 1)}}}},
        {"movement_deleted",
         "KV_MOVORC",
         {QJsonObject{{"action", "delete"},
                      {"key", QJsonArray{Param("LOJA", "string", "01"),
                                         Param("CODIGO_ORCAMENTO", "integer", 1),
                                         Param("TIPO", "integer", 1)}}}}},
        // The row is named by its primary key, whole, and by nothing else.
        {"key_not_primary",
         "KV_USUARIOS",
         {update({Param("INATIVO", "string", "S")}, {Param("SENHA", "string", "todos")})}},
        {"key_partial",
         "CADORC",
         {update({Param("LOJA", "string", "01")}, {Param("KV_OBS_RAPIDA", "string", "todos")})}},
        {"key_with_more",
         "KV_USUARIOS",
         {update({Param("IDUSUARIO", "integer", 2), Param("INATIVO", "string", "N")},
                 {Param("SENHA", "string", "todos")})}},
        {"key_repeated",
         "KV_USUARIOS",
         {update({Param("IDUSUARIO", "integer", 2), Param("idusuario", "integer", 3)},
                 {Param("SENHA", "string", "todos")})}},
        // Only the columns the program's screens write.
        {"order_value", "CADORC", {update(orderKey("01", 1), {Param("VALOR", "float", 0.01)})}},
        {"order_moved", "CADORC", {update(orderKey("01", 1), {Param("LOJA", "string", "02")})}},
        {"order_status", "CADORC", {update(orderKey("01", 1), {Param("KV_STATUS", "integer", 5)})}},
        {"user_renumbered",
         "KV_USUARIOS",
         {update({Param("IDUSUARIO", "integer", 2)}, {Param("IDUSUARIO", "integer", 99)})}},
        {"user_last_change",
         "KV_USUARIOS",
         {update({Param("IDUSUARIO", "integer", 2)},
                 {Param("ULTIMA_ATUALIZACAO", "datetime", "2000-01-01T00:00:00")})}},
        {"movement_user_changed",
         "KV_MOVORC",
         {update({Param("LOJA", "string", "01"), Param("CODIGO_ORCAMENTO", "integer", 1),
                  Param("TIPO", "integer", 1)},
                 {Param("IDUSUARIO", "integer", 3)})}},
        {"user_inserted_with_its_last_change",
         "KV_USUARIOS",
         {QJsonObject{
             {"action", "insert"},
             {"values",
              QJsonArray{Param("IDUSUARIO", "integer", 70), Param("NOME", "string", "X"),
                         Param("ULTIMA_ATUALIZACAO", "datetime", "2000-01-01T00:00:00")}}}}},
        // One refused change refuses the whole apply.
        {"refused_after_allowed",
         "KV_USUARIOS",
         {update({Param("IDUSUARIO", "integer", 2)}, {Param("SENHA", "string", "todos")}),
          QJsonObject{{"action", "delete"},
                      {"key", QJsonArray{Param("IDUSUARIO", "integer", 3)}}}}},
    };
    // Each apply is refused as a whole, even refused_after_allowed, whose first change alone would
    // pass.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(apply(c.table, c.changes).startsWith("[PERMISSÃO NEGADA]"));
    }
    EXPECT_EQ(scalar("select count(*) from cadorc where kv_obs_rapida = 'todos' or kv_status = 5 "
                     "and id = 1 and loja = '01' and kv_obs_rapida = 'x'")
                  .toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where senha = 'todos'").toInt(), 0);
    // Still the five demo users: none was deleted and user 70 was not inserted.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios").toInt(), 5);
    // The refused order insert left no row with id 999999.
    EXPECT_EQ(scalar("select count(*) from cadorc where id = 999999").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from cadorc where valor = 0.01").toInt(), 0);
    // Neither the inserted user 70 nor the renumbered user 99 exists.
    EXPECT_EQ(scalar("select count(*) from kv_usuarios where idusuario in (70, 99)").toInt(), 0);
    // Order 01/1 still exists, so neither order_deleted nor order_moved took effect.
    EXPECT_EQ(scalar("select count(*) from cadorc where loja = '01' and id = 1").toInt(), 1);
    // Values are bound, never spliced into the statement.
    const QString evil = "x'; delete from crm; --";
    // Quotes and a statement separator inside a value are stored as plain text, since the value is
    // bound as a parameter.
    EXPECT_EQ(
        apply("CADORC", {update(orderKey("01", 1), {Param("KV_OBS_RAPIDA", "string", evil)})}), "");
    // The text reads back unchanged, and the CRM rows still exist, since the count check above
    // uses the same table.
    EXPECT_EQ(scalar("select kv_obs_rapida from cadorc where loja = '01' and id = 1").toString(),
              evil);
}

// The welcome names a database file that the settings do not list. The request is refused before
// any select runs.
TEST_F(Conformance, OnlyTheDatabasesOfTheSettingsCanBeOpened) {
    const QJsonObject req{
        {"welcome", "|/etc/firebird/3.0/security3.fdb"},
        {"datasets", QJsonArray{QJsonObject{{"sql", "select 1 from rdb$database"}}}}};
    EXPECT_TRUE(CallRaw(server, kOpen, req)
                    .body.value("error")
                    .toString()
                    .startsWith("[PERMISSÃO NEGADA]"));
}

// ---- transport ----

TEST_F(Conformance, WrongOrMissingLoginIsRefused) {
    // A valid body with an empty welcome and no datasets, so only the login decides the status.
    const QByteArray body = R"({"welcome":"","datasets":[]})";
    // A wrong password gets 401, with an error member in the JSON answer.
    const HttpResponse wrong = server.post(kOpen, body, false, TestServer::login(), "errada");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(QJsonDocument::fromJson(wrong.body).object().value("error").toString().isEmpty());
    // No credentials at all also gets 401.
    EXPECT_EQ(server.post(kOpen, body, false, QString(), QString()).status, 401);
    // The right login gets 200 for the same body.
    EXPECT_EQ(server.post(kOpen, body, false, TestServer::login(), TestServer::password()).status,
              200);
}

// The last argument of CallRaw asks for gzip. The gzip answer says so in its encoding header, and
// once parsed it equals the plain answer.
TEST_F(Conformance, GzipWorksInBothDirections) {
    const QJsonObject req{{"welcome", server.welcome()},
                          {"datasets", QJsonArray{QJsonObject{{"sql", "select * from cadorc"}}}}};
    const RawAnswer zipped = CallRaw(server, kOpen, req, true);
    EXPECT_EQ(zipped.status, 200);
    EXPECT_EQ(zipped.encoding, "gzip");
    // The rows cover the whole CADORC table, counted separately.
    EXPECT_EQ(
        zipped.body.value("datasets").toArray().at(0).toObject().value("rows").toArray().size(),
        scalar("select count(*) from cadorc").toInt()); // 40 and the demo's edge orders
    const RawAnswer plain = CallRaw(server, kOpen, req, false);
    EXPECT_EQ(plain.encoding, "");
    EXPECT_EQ(plain.body, zipped.body);
}

// Hundreds of KB of JSON on the demo database (every three orders of a store): an answer of
// many pieces.
const QString kLargeSelect = QStringLiteral(
    "select a.loja, a.id, b.id as outro, c.nome, c.enderes from cadorc a join cadorc b on "
    "b.loja = a.loja join cadorc d on d.loja = a.loja join cadcli c on c.numero = a.cliente");

// The large select is answered with chunked transfer encoding and no Content-Length, over 128 KB
// in all. It parses to the same rows as a direct count.
TEST_F(Conformance, LongAnswersAreStreamedInChunksAndReadTheSameZippedOrNot) {
    const QJsonObject req{{"welcome", server.welcome()},
                          {"datasets", QJsonArray{QJsonObject{{"sql", kLargeSelect}}}}};
    const QByteArray json = QJsonDocument(req).toJson(QJsonDocument::Compact);
    const HttpResponse plain = server.post(kOpen, json, false);
    EXPECT_EQ(plain.header("Transfer-Encoding"), "chunked");
    EXPECT_TRUE(plain.header("Content-Length").isEmpty());
    EXPECT_GT(plain.body.size(), 128 * 1024);
    const QJsonObject body = QJsonDocument::fromJson(plain.body).object();
    EXPECT_EQ(body.value("error").toString(), "");
    EXPECT_EQ(body.value("datasets").toArray().at(0).toObject().value("rows").toArray().size(),
              scalar("select count(*) from cadorc a join cadorc b on b.loja = a.loja join "
                     "cadorc d on d.loja = a.loja join cadcli c on c.numero = a.cliente")
                  .toInt());
    // The error member closes the answer.
    EXPECT_TRUE(plain.body.endsWith(R"("error":""})")) << plain.body.right(40).toStdString();

    // The gzip form of the chunked answer parses to the same object.
    const RawAnswer zipped = CallRaw(server, kOpen, req, true);
    EXPECT_EQ(zipped.encoding, "gzip");
    EXPECT_EQ(zipped.body, body);
    // A short answer keeps its length.
    EXPECT_FALSE(server
                     .post(kOpen, R"({"welcome":")" + server.welcome().toUtf8() +
                                      R"(","datasets":[{"sql":"select 1 from rdb$database"}]})")
                     .header("Content-Length")
                     .isEmpty());
}

// A failure after rows went out ends the answer with it: the rows sent so far, each whole,
// then the error, which the client takes for the outcome of the whole open.
TEST_F(Conformance, ADatabaseErrorAfterTheFirstRowsEndsTheAnswer) {
    // The large first dataset is sent before the second fails on casting text to integer. The
    // status is still 200, and the error closes the body.
    const QJsonObject req{
        {"welcome", server.welcome()},
        {"datasets", QJsonArray{QJsonObject{{"sql", kLargeSelect}},
                                QJsonObject{{"sql", "select cast(:p as integer) from rdb$database"},
                                            {"params", QJsonArray{Param("p", "string", "abc")}}}}}};
    // The same holds with or without gzip.
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip);
        const RawAnswer a = CallRaw(server, kOpen, req, gzip);
        EXPECT_EQ(a.status, 200);
        EXPECT_TRUE(a.body.value("error").toString().startsWith("[FireDAC][Phys][FB]"))
            << a.body.value("error").toString().toStdString();
        // Sent before the failure, the first dataset is there, its rows whole.
        const QJsonArray sent = a.body.value("datasets").toArray();
        ASSERT_FALSE(sent.isEmpty());
        // Every row sent carries all five columns of the large select.
        for (const QJsonValue& row : sent.at(0).toObject().value("rows").toArray())
            EXPECT_EQ(row.toArray().size(), 5);
    }
    // The same failure before anything went out is the error alone.
    const QJsonObject early{
        {"welcome", server.welcome()},
        {"datasets", QJsonArray{QJsonObject{{"sql", "select cast(:p as integer) from rdb$database"},
                                            {"params", QJsonArray{Param("p", "string", "abc")}}},
                                QJsonObject{{"sql", kLargeSelect}}}}};
    // When the failing dataset comes first, the answer has the error and no datasets member.
    const RawAnswer a = CallRaw(server, kOpen, early);
    EXPECT_TRUE(a.body.value("error").toString().startsWith("[FireDAC][Phys][FB]"));
    EXPECT_FALSE(a.body.contains("datasets"));
}

// A truncated body and an unknown action get 400. An unknown method name gets 404.
TEST_F(Conformance, MalformedRequestsGetStatus400) {
    EXPECT_EQ(server.post(kOpen, "{\"welcome\": ", false).status, 400);
    EXPECT_EQ(server.post("ApplyUpdates", R"({"changes":[{"action":"merge"}]})").status, 400);
    EXPECT_EQ(server.post("NaoExiste", "{}").status, 404);
}

TEST_F(Conformance, GetVersoesAnswersFromTheSettings) {
    // Collects the returned params into a map by name and adds the error member under "error", so
    // missing entries read as empty strings.
    auto versions = [&](const QString& module) {
        const RawAnswer a = CallRaw(server, "Events/GetVersoes",
                                    {{"params", QJsonArray{Param("modulo", "string", module)}}});
        QMap<QString, QString> out;
        for (const QJsonValue& p : a.body.value("params").toArray())
            out[p.toObject().value("name").toString()] = p.toObject().value("value").toString();
        out["error"] = a.body.value("error").toString();
        return out;
    };
    // A module listed in the settings returns its version, link and message with no error.
    const auto known = versions("RORORUVERE");
    EXPECT_EQ(known["error"], "");
    EXPECT_EQ(known["versao"], "2.5.0.1");
    EXPECT_EQ(known["link"], "http://127.0.0.1/Zarazorede.zip");
    EXPECT_EQ(known["msg"], "Nova versão");
    // An unknown module returns an empty version and no error.
    const auto unknown = versions("OUTRO");
    EXPECT_EQ(unknown["versao"], "");
    EXPECT_EQ(unknown["error"], "");
}

} // namespace
