// The demo data agrees with itself and with the rules the screens rely on.
#include "server/demo/demo_data.h"
#include "tests/server/support/zzprotocolclient.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Options that differ from the defaults only in how many orders the demo data is built with.
ServerOptions demo(int orders) {
    ServerOptions o;
    o.orders = orders;
    return o;
}

// A read that fails has no "rows" member, so this returns an empty array instead of failing, and
// the test's own checks then report the gap.
QJsonArray rows(const TestServer& s, const QString& sql) {
    return OpenRaw(s, sql).value("rows").toArray();
}

// The text of the first element with this name (inside `parent` when given), or a null string.
QString element(const QByteArray& xml, const QString& name, const QString& parent = QString()) {
    // With no parent given, inside starts true and the first element with the name anywhere in the
    // document is taken. With a parent, only elements between the parent's start and end tags
    // count.
    QXmlStreamReader r(xml);
    bool inside = parent.isEmpty();
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == parent)
            inside = true;
        else if (token == QXmlStreamReader::EndElement && r.name() == parent)
            inside = false;
        else if (inside && token == QXmlStreamReader::StartElement && r.name() == name)
            return r.readElementText();
    }
    // A null string when the name is never found; it compares unequal to any expected text, so the
    // check fails instead of crashing.
    return {};
}

// The reader stops at its first error, so reading every token is enough to find any fault, and
// errorString then holds that fault's message.
bool wellFormed(const QByteArray& xml, QString& error) {
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    error = r.errorString();
    return !r.hasError();
}

// Modulo-11 check digit. Weights run 2 to 9 from the rightmost digit leftwards and then start
// again at 2. For example, "123" gives 3*2 + 2*3 + 1*4 = 16, and 16 % 11 = 5, so the digit is 11 -
// 5 = 6.
int accessKeyDigit(const QString& key43) {
    int sum = 0, weight = 2;
    for (qsizetype i = key43.size() - 1; i >= 0; --i) {
        sum += key43[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // Remainders 0 and 1 give digit 0, since 11 and 10 would not fit in one digit.
    return sum % 11 < 2 ? 0 : 11 - sum % 11;
}

TEST(DemoData, OrdersMovementsAndSignersAgree) {
    TestServer server(demo(300));
    QSet<int> statuses;
    for (const QJsonValue& v :
         rows(server, "select loja, id, kv_status, kv_idusuario, kv_data_hora, "
                      "(select count(*) from kv_movorc m where m.loja = o.loja and "
                      "m.codigo_orcamento = o.id) from cadorc o where kv_status is not null")) {
        // The columns are loja, id, kv_status, kv_idusuario, kv_data_hora, and then the order's
        // movement count.
        const QJsonArray o = v.toArray();
        const int status = o.at(2).toInt();
        statuses.insert(status);
        // An order at status n has exactly n movement rows, one for each step from 1 to n.
        EXPECT_EQ(o.at(5).toInt(), status) << "order " << o.at(1).toInt(); // one row per step
        // Status 0 has no step yet, so no user or time may be recorded on the order.
        if (status == 0) {
            EXPECT_TRUE(o.at(3).isNull() && o.at(4).isNull());
            continue;
        }
        // The movement whose tipo equals the status is the latest step, and its user and time must
        // be the ones copied onto the order.
        const QJsonArray last =
            rows(server,
                 QStringLiteral("select idusuario, data_hora from kv_movorc where loja = '%1' "
                                "and codigo_orcamento = %2 and tipo = %3")
                     .arg(o.at(0).toString())
                     .arg(o.at(1).toInt())
                     .arg(status))
                .at(0)
                .toArray();
        EXPECT_EQ(last.at(0), o.at(3));
        EXPECT_EQ(last.at(1), o.at(4));
    }
    // Among 300 orders, every status from 0 to 5 occurs at least once.
    EXPECT_EQ(statuses, QSet<int>({0, 1, 2, 3, 4, 5}));
    // Each step was recorded by a user holding its right.
    const char* rights[] = {
        "", "PED_FINANCEIRO", "PED_SEPARACAO", "PED_FATURAMENTO", "PED_EXPEDICAO", "PED_FINALIZAR"};
    // rights[0] is never read, because step 0 records no movement.
    for (int step = 1; step <= 5; ++step)
        EXPECT_EQ(
            ScalarRaw(server,
                      QStringLiteral("select count(*) from kv_movorc m join kv_usuarios u on "
                                     "u.idusuario = m.idusuario where m.tipo = %1 and u.%2 <> 'S'")
                          .arg(step)
                          .arg(rights[step]))
                .toInt(),
            0)
            << step;
    // Exactly one order has no status, so the checks above skip it. Exactly one order names a
    // client missing from cadcli.
    EXPECT_EQ(ScalarRaw(server, "select count(*) from cadorc where kv_status is null").toInt(), 1);
    EXPECT_EQ(ScalarRaw(server,
                        "select count(*) from cadorc o where not exists (select 1 from cadcli c "
                        "where c.numero = o.cliente)")
                  .toInt(),
              1);
}

TEST(DemoData, InvoicedOrdersCarryAnAuthorisedNfeBuiltFromTheirItems) {
    TestServer server(demo(120));
    // The last column is the sum of the order's item totals, which is compared with the order's
    // own figures.
    const QJsonArray orders = rows(
        server, "select o.loja, o.id, o.kv_status, o.kv_xml, o.kv_chave_nfe, o.valor, o.frete, "
                "o.desconto, (select sum(valor_total) from cadiorc i where i.loja = o.loja "
                "and i.codigo_orcamento = o.id) from cadorc o where o.kv_status is not null");
    int checked = 0;
    for (const QJsonValue& v : orders) {
        const QJsonArray o = v.toArray();
        SCOPED_TRACE(
            QStringLiteral("%1-%2").arg(o.at(0).toString()).arg(o.at(1).toInt()).toStdString());
        const double valor = o.at(5).toDouble(), frete = o.at(6).toDouble(),
                     desconto = o.at(7).toDouble();
        // The items add up to the value before discount. For example, items of 100 with desconto
        // 10 give valor 90.
        EXPECT_NEAR(valor + desconto, o.at(8).toDouble(), 0.005);
        // An XML exists only from status 3 on, the step the PED_FATURAMENTO right records.
        if (o.at(2).toInt() < 3) {
            EXPECT_TRUE(o.at(3).isNull());
            continue;
        }
        // The BLOB column comes through the answer as base64 text.
        const QByteArray xml = QByteArray::fromBase64(o.at(3).toString().toLatin1());
        QString error;
        ASSERT_TRUE(wellFormed(xml, error)) << error.toStdString();
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
        const QString key = element(xml, "chNFe");
        EXPECT_EQ(key, o.at(4).toString());
        // This is an ASSERT so that left(43) and right(1) below always work on a full 44-digit
        // key.
        ASSERT_TRUE(QRegularExpression("^\\d{44}$").match(key).hasMatch()) << key.toStdString();
        EXPECT_EQ(accessKeyDigit(key.left(43)), key.right(1).toInt());
        EXPECT_EQ(element(xml, "cStat"), "100");
        // The note's total adds the freight to the discounted value, so valor 90 and frete 15 give
        // vNF 105, while vProd is the item sum of 100.
        EXPECT_NEAR(element(xml, "vNF", "ICMSTot").toDouble(), valor + frete, 0.005);
        EXPECT_NEAR(element(xml, "vDesc", "ICMSTot").toDouble(), desconto, 0.005);
        EXPECT_NEAR(element(xml, "vProd", "ICMSTot").toDouble(), valor + desconto, 0.005);
        ++checked;
    }
    // More than 20 of the 120 orders must be invoiced, so the loop cannot pass by checking almost
    // nothing.
    EXPECT_GT(checked, 20);
}

TEST(DemoData, TheScreensFindWhatTheyList) {
    TestServer server(demo(100));
    // Every CRM motive the summary counts, and contacts without one.
    for (const char* motive : {"ANIVERSARIO", "EXPONTANEO", "PÓS VENDA", "SUMIDA"})
        EXPECT_GT(ScalarRaw(server, QStringLiteral("select count(*) from crm where motivo = '%1'")
                                        .arg(QString::fromUtf8(motive)))
                      .toInt(),
                  0)
            << motive;
    EXPECT_GT(ScalarRaw(server, "select count(*) from crm where motivo is null").toInt(), 0);
    // Salespeople with CRM rows and an e-mail, one without e-mail.
    EXPECT_GT(
        ScalarRaw(
            server,
            "select count(distinct crm.vendedor) from crm inner join cadven on crm.vendedor = "
            "cadven.numero where cadven.e_mail is not null")
            .toInt(),
        1);
    // Exactly one salesperson has no e-mail; the check above needs more than one with e-mail and
    // CRM rows.
    EXPECT_EQ(ScalarRaw(server, "select count(*) from cadven where e_mail is null").toInt(), 1);
    // Sales notes of the last 120 days before the data's date.
    EXPECT_EQ(
        ScalarRaw(
            server,
            QStringLiteral(
                "select count(*) from cadnot where data < date '%1' - 121 or data > date '%1'")
                .arg(QString::fromLatin1(kTestToday)))
            .toInt(),
        0);
    // Users: one administrator with every right, partial rights, one inactive.
    const QJsonArray admin =
        rows(
            server,
            "Select * from KV_USUARIOS  where NOME = 'ADMIN' and SENHA = 'admin' and INATIVO = 'N'")
            .at(0)
            .toArray();
    // This uses "select *", so it relies on columns 3 to 10 of KV_USUARIOS being the rights
    // columns.
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(admin.at(i).toString(), "S") << i;
    EXPECT_EQ(ScalarRaw(server, "select count(*) from kv_usuarios where inativo = 'S'").toInt(), 1);
    // Every item of the print query finds its product, colour and grid, but for the three of
    // the order made to show such items left out.
    const QString orphans = QStringLiteral(
        "select count(*) from cadiorc i where (not exists (select 1 from aprod p join agrade g "
        "on g.cod = p.grade where p.cod = i.cod) or not exists (select 1 from cadvar v where "
        "v.numero = i.cor)) and i.codigo_orcamento %1 %2");
    // Only the order kItemEdgeOrder has items without a product, grid or colour, and it has
    // exactly three.
    EXPECT_EQ(ScalarRaw(server, orphans.arg("<>").arg(kItemEdgeOrder)).toInt(), 0);
    EXPECT_EQ(ScalarRaw(server, orphans.arg("=").arg(kItemEdgeOrder)).toInt(), 3);
}

TEST(DemoData, TheSameSeedGivesTheSameRows) {
    // Two servers built apart with the same options must produce the same rows.
    TestServer a(demo(30)), b(demo(30));
    for (const char* sql :
         {"select * from cadorc order by loja, id", "select * from crm order by idcrm",
          "select * from cadcli order by numero"}) {
        const QJsonObject ra = OpenRaw(a, sql), rb = OpenRaw(b, sql);
        EXPECT_EQ(ra.value("rows"), rb.value("rows")) << sql;
        // Two failed reads would both give empty arrays and compare equal, so emptiness is checked
        // too.
        EXPECT_FALSE(ra.value("rows").toArray().isEmpty());
    }
}

} // namespace
