// The server as a Brazilian shop's machine runs it, in Portuguese and in São Paulo's time zone:
// what it answers is the same as anywhere else.
#include "tests/server/support/zzprotocolclient.h"

#include <gtest/gtest.h>

namespace {

class ServerInPortuguese : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The server process takes the test's environment.
        qputenv("LANG", "pt_BR.UTF-8");
        qputenv("LC_ALL", "pt_BR.UTF-8");
        qputenv("TZ", "America/Sao_Paulo");
        server_ = new TestServer;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static TestServer* server_;
};

TestServer* ServerInPortuguese::server_ = nullptr;

TEST_F(ServerInPortuguese, ANumberReadAsTextHasADecimalPoint) {
    // The search form matches a number typed as "422,71" as "422.71" against each column as
    // the database writes it; a DOUBLE PRECISION column is written by the engine itself.
    const QJsonArray row =
        OpenRaw(*server_, "select first 1 ic, valo from cadnot where valo > 100 and valo <> "
                          "round(valo, 0) order by ic")
            .value("rows")
            .toArray()
            .at(0)
            .toArray();
    ASSERT_FALSE(row.isEmpty());
    const QString valor = QString::number(row.at(1).toDouble(), 'f', 2);
    const QJsonObject found =
        OpenRaw(*server_, QStringLiteral("select ic from cadnot where upper(cadnot.valo) like "
                                         "'%%1%'")
                              .arg(valor));
    EXPECT_TRUE(found.value("rows").toArray().contains(QJsonArray{row.at(0)}))
        << valor.toStdString() << " "
        << QJsonDocument(found).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(ScalarRaw(*server_,
                           "select cast(cast(1.5 as double precision) as varchar(30)) from "
                           "rdb$database")
                     .toString()
                     .contains(u','));
}

TEST_F(ServerInPortuguese, DatesAndTimesTravelAsStoredEvenWhereTheZoneSkipsThem) {
    // São Paulo's clocks went from 00:00 to 01:00 on 4 November 2018: that midnight half hour
    // never happened there, and is still a wall-clock value the database holds.
    const QString when = QStringLiteral("2018-11-04T00:30:00");
    const QJsonArray order =
        OpenRaw(*server_, "select first 1 o.loja, o.id from cadorc o where not exists (select 1 "
                          "from kv_movorc m where m.loja = o.loja and m.codigo_orcamento = o.id)")
            .value("rows")
            .toArray()
            .at(0)
            .toArray();
    ASSERT_EQ(order.size(), 2);
    const QString error = ApplyRaw(
        *server_, QStringLiteral("KV_MOVORC"),
        {QJsonObject{
            {"action", "insert"},
            {"values",
             QJsonArray{Param("LOJA", "string", order.at(0)),
                        Param("CODIGO_ORCAMENTO", "integer", order.at(1)),
                        Param("TIPO", "integer", 1), Param("IDUSUARIO", "integer", 1),
                        Param("DATA_HORA", "datetime", when), Param("OBS", "memo", "fuso")}}}});
    ASSERT_EQ(error, "");
    const QJsonArray row =
        OpenRaw(*server_,
                "select data_hora, cast(data_hora as date), cast(data_hora as "
                "time) from kv_movorc where loja = :loja and "
                "codigo_orcamento = :id and tipo = 1",
                {Param("loja", "string", order.at(0)), Param("id", "integer", order.at(1))})
            .value("rows")
            .toArray()
            .at(0)
            .toArray();
    EXPECT_EQ(row.at(0).toString(), when);
    EXPECT_EQ(row.at(1).toString(), "2018-11-04");
    EXPECT_EQ(row.at(2).toString(), "00:30:00");
    const QJsonObject byParameter =
        OpenRaw(*server_,
                "select count(*) from kv_movorc where data_hora = :d and cast(data_hora as "
                "date) = :dia",
                {Param("d", "datetime", when), Param("dia", "date", "2018-11-04")});
    EXPECT_EQ(byParameter.value("rows").toArray().at(0).toArray().at(0).toInt(), 1);
}

} // namespace
