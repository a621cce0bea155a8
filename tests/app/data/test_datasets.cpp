// The data module's shared datasets against the demo database: each opens with exactly the
// columns it declares and the parameters it stores, the order, item and wallet queries keep
// out what they must, and the handlers save what is posted.
#include "tests/app/servidor.h"

#include "app/library/u_frmQuestionar.h"
#include "server/demo/demo_data.h"

#include <QSet>

#include <limits>

namespace {

// Every test here runs against a data module the fixture creates and reaches through DM. The
// listing helpers walk a dataset from first() to eof(), so they leave its cursor past the last
// row, and a test must call first() or locate() before it reads a row again.
class Datasets : public AppServidorTest {
protected:
    // The base setup runs first and the data module is created after it, so each test starts with
    // a new DM.
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
    }

    // Closes the dataset, sets its parameters by name and opens it again.
    static RemoteDataSet& reabre(RemoteDataSet& ds, const QVariantList& valores = {}) {
        // Closing first lets the parameters change and makes open() run the query again. Values go
        // to parameters by position, the i-th value to the i-th parameter, so each list in the
        // tests follows the declared parameter order. An empty list reopens the dataset on the
        // values it already stores.
        ds.close();
        for (int i = 0; i < valores.size(); ++i)
            ds.params()[i].setValue(valores[i]);
        ds.open();
        return ds;
    }

    // The same query without declared fields: the columns as the server describes them.
    std::unique_ptr<RemoteDataSet> colunas(RemoteDataSet& ds) {
        // The copy shares the connection, the name and the SQL but declares no fields, so opening
        // it gives the columns exactly as the server describes them. The caller owns the copy, and
        // it is destroyed with the pointer.
        auto espelho = std::make_unique<RemoteDataSet>(&DM->DwConexao, ds.name());
        espelho->setSql(ds.sql());
        for (int i = 0; i < ds.params().count(); ++i) {
            // Type and value are copied by position, relying on the same SQL to give the copy the
            // same parameters in the same order, so the copy opens on the same rows as the
            // original.
            espelho->params()[i].setDataType(ds.params()[i].dataType());
            espelho->params()[i].setValue(ds.params()[i].value());
        }
        espelho->open();
        return espelho;
    }

    // "LOJA-ID" of each order listed.
    static QSet<QString> pedidos(RemoteDataSet& ds) {
        // A set, so a row listed twice collapses into one key; a row with LOJA "01" and ID 17
        // gives "01-17".
        QSet<QString> lista;
        for (ds.first(); !ds.eof(); ds.next())
            lista << ds.fieldByName("LOJA").asString() + '-' + ds.fieldByName("ID").asString();
        return lista;
    }

    // Unlike pedidos, this keeps row order and duplicates, so tests can compare the result with an
    // ordered list or index it by row.
    static QStringList valores(RemoteDataSet& ds, const QString& campo) {
        QStringList lista;
        for (ds.first(); !ds.eof(); ds.next())
            lista << ds.fieldByName(campo).asString();
        return lista;
    }

    // A value as the server has it now.
    QString noServidor(const QString& sql) {
        auto ds = abre(sql);
        return ds->isEmpty() ? QStringLiteral("<none>") : ds->field(0).asString();
    }
};

// Maps a field or parameter type to the word the expected strings below use. A type outside the
// switch gives "?", which none of the expectations contain.
QString tipo(FieldType t) {
    switch (t) {
    case FieldType::String:
        return "string";
    case FieldType::Integer:
    case FieldType::LargeInt:
        return "integer"; // COUNT comes back as a 64-bit integer
    case FieldType::Float:
        return "float";
    case FieldType::Currency:
        return "currency";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Date:
        return "date";
    case FieldType::Time:
        return "time";
    case FieldType::DateTime:
        return "timestamp";
    case FieldType::Memo:
        return "memo";
    case FieldType::Blob:
        return "blob";
    }
    return "?";
}

// "NAME type size" for each stored field, sorted: what the dataset and the server agree on.
QStringList descreve(const RemoteDataSet& ds, bool declarados) {
    QStringList lista;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field& f = ds.field(i);
        if (f.calculated())
            continue;
        QString texto = f.fieldName().toUpper() + ' ' + tipo(f.dataType());
        if (f.dataType() == FieldType::String)
            texto += ' ' + QString::number(f.size() || !declarados ? f.size() : 20);
        lista << texto;
    }
    lista.sort();
    return lista;
}

// One row of the table that drives the column check. It holds a pointer to a TDM dataset member,
// so the same checks run over every shared dataset through DM->*.
struct CasoDataset {
    RemoteDataSet TDM::*ds;
    QVariantList parametros;    // to open it on demo rows
    // Entries are written in descreve's "NAME type size" form, because server columns are compared
    // against them.
    QStringList ignoradas = {}; // columns of a "*" the dataset has no field for
};

// The field count is read while the dataset is closed and checked again after opening and after
// closing, so opening adds no field and closing drops none. Each declared field must match a
// server column in name, type and size. Each server column must be declared or listed as ignored.
TEST_F(Datasets, EachOpensOnDemoRowsWithExactlyTheColumnsItDeclares) {
    // Values are given in the parameter order reabre needs, and dates go as strings.
    const CasoDataset casos[] = {
        {&TDM::qryLogin, {"ADMIN", "admin"}},
        {&TDM::qryUsuarios, {2}},
        {&TDM::qryCRM, {"%", "2024-01-01", "2024-06-16"}},
        {&TDM::qryCRM_Resumo, {"%", "2024-01-01", "2024-06-16"}},
        {&TDM::qryListaVendedor, {}},
        {&TDM::qryCADORC, {"%"}},
        {&TDM::qryKV_MOVORC, {"01", kOrphanOrder, 1}},
        {&TDM::qryListaMovOrc, {"%"}},
        // The order's later columns come with CADORC.* and are left out.
        {&TDM::qryPrintCADORC,
         {"01", QString::number(kItemEdgeOrder)},
         {"KV_CHAVE_NFE string 60", "KV_CORREIOS_STATUS string 100", "KV_XML blob"}},
        {&TDM::qryPrintCADIORC, {"01", kItemEdgeOrder}},
        {&TDM::qryPrintCADLOJ, {"01"}},
        {&TDM::qryXML_CADORC, {"01", QString::number(kItemEdgeOrder)}},
        {&TDM::qryCarteira, {"%"}},
    };
    for (const CasoDataset& caso : casos) {
        RemoteDataSet& ds = DM->*caso.ds;
        SCOPED_TRACE(ds.name().toStdString());
        const int campos = ds.fieldCount();
        // An ASSERT ends the whole test at the first dataset that fails to open, so later cases
        // are not checked against a closed dataset.
        ASSERT_NO_THROW(reabre(ds, caso.parametros));
        EXPECT_FALSE(ds.isEmpty());
        EXPECT_EQ(ds.fieldCount(), campos);
        const QStringList declarados = descreve(ds, true);
        // The copy returned by colunas lives until the end of this statement, which is after
        // descreve has read it.
        const QStringList servidor = descreve(*colunas(ds), false);
        for (const QString& campo : declarados)
            EXPECT_TRUE(servidor.contains(campo)) << "declared " << campo.toStdString();
        for (const QString& coluna : servidor)
            EXPECT_TRUE(declarados.contains(coluna) || caso.ignoradas.contains(coluna))
                << "server " << coluna.toStdString();
        ds.close();
        EXPECT_EQ(ds.fieldCount(), campos);
    }
}

// The parameters are read as the module creates them, without opening the dataset, so the values
// shown are the stored defaults. A null value shows as "<null>", and a dataset without parameters
// shows as "".
TEST_F(Datasets, ParametersKeepTheirOrderTypesAndStoredValues) {
    const std::pair<RemoteDataSet TDM::*, const char*> casos[] = {
        {&TDM::qryLogin, "NOME string <null>; SENHA string <null>"},
        {&TDM::qryUsuarios, "idusuario string <null>"},
        {&TDM::qryCRM, "vend string <null>; ini string <null>; fim string <null>"},
        {&TDM::qryCRM_Resumo, "vend string <null>; ini string <null>; fim string <null>"},
        {&TDM::qryListaVendedor, ""},
        {&TDM::qryCADORC, "status string 1"},
        {&TDM::qryKV_MOVORC,
         "loja string <null>; codigo_orcamento integer <null>; tipo integer <null>"},
        {&TDM::qryListaMovOrc, "status string 1"},
        {&TDM::qryPrintCADORC, "LOJA string <null>; ORCAMENTO string <null>"},
        {&TDM::qryPrintCADIORC, "LOJA string <null>; CODIGO_ORCAMENTO integer <null>"},
        {&TDM::qryPrintCADLOJ, "LOJA string <null>"},
        {&TDM::qryXML_CADORC, "LOJA string <null>; ID string <null>"},
        {&TDM::qryCarteira, "vendedor string 000"},
    };
    // Parameters are listed in their declared order, which is the order reabre relies on in the
    // other tests.
    for (const auto& [membro, esperado] : casos) {
        RemoteDataSet& ds = DM->*membro;
        QStringList lista;
        for (int i = 0; i < ds.params().count(); ++i) {
            const Param& p = ds.params()[i];
            lista << p.name() + ' ' + tipo(p.dataType()) + ' ' +
                         (p.isNull() ? QStringLiteral("<null>") : p.asString());
        }
        EXPECT_EQ(lista.join("; ").toStdString(), esperado) << ds.name().toStdString();
        EXPECT_FALSE(ds.active()) << ds.name().toStdString(); // created closed
    }
}

// updateTable names the table a post writes to. The read-only list holds every dataset missing
// from the first table except qryLogin, which has neither an update table nor the read-only check.
// Each data source must point at its own query.
TEST_F(Datasets, UpdateTablesAndReadOnlyDatasets) {
    const std::pair<RemoteDataSet TDM::*, const char*> casos[] = {
        {&TDM::qryLogin, ""},
        {&TDM::qryUsuarios, "KV_USUARIOS"},
        {&TDM::qryCADORC, "CADORC"},
        {&TDM::qryKV_MOVORC, "KV_MOVORC"},
        {&TDM::qryListaMovOrc, "KV_MOVORC"},
        {&TDM::qryXML_CADORC, "CADORC"},
    };
    for (const auto& [membro, tabela] : casos)
        EXPECT_EQ((DM->*membro).updateTable().toStdString(), tabela);
    for (RemoteDataSet* ds :
         {&DM->qryCRM, &DM->qryCRM_Resumo, &DM->qryListaVendedor, &DM->qryPrintCADORC,
          &DM->qryPrintCADIORC, &DM->qryPrintCADLOJ, &DM->qryCarteira})
        EXPECT_TRUE(ds->readOnly()) << ds->name().toStdString();
    EXPECT_EQ(DM->dsCADORC.dataSet(), &DM->qryCADORC);
    EXPECT_EQ(DM->dsUsuarios.dataSet(), &DM->qryUsuarios);
    EXPECT_EQ(DM->dsKV_MOVORC.dataSet(), &DM->qryKV_MOVORC);
    EXPECT_EQ(DM->dsListaMovOrc.dataSet(), &DM->qryListaMovOrc);
}

// Each status from 0 to 5 must list orders that all carry that status, and "%" must list the same
// orders, no more and no fewer. The sum must also equal the server's count of orders with any
// status. If the six filters gave 4, 3, 2, 2, 1 and 1 rows, then both "%" and the server would
// have to give 13.
TEST_F(Datasets, StatusFilterListsEveryStatusWithPercentAndNullStatusWithNone) {
    QSet<QString> porStatus;
    int somados = 0;
    for (int status = 0; status <= 5; ++status) {
        // The status goes as text because the status parameter is a string.
        reabre(DM->qryCADORC, {QString::number(status)});
        EXPECT_FALSE(DM->qryCADORC.isEmpty()) << status;
        porStatus += pedidos(DM->qryCADORC);
        somados += DM->qryCADORC.recordCount();
        for (const QString& s : valores(DM->qryCADORC, "KV_STATUS"))
            EXPECT_EQ(s, QString::number(status));
    }
    reabre(DM->qryCADORC, {"%"});
    // The row count is checked beside the set, because the set alone would hide an order listed
    // twice.
    EXPECT_EQ(pedidos(DM->qryCADORC), porStatus);
    EXPECT_EQ(DM->qryCADORC.recordCount(), somados);
    // NULL never matches LIKE; an order whose customer is gone is listed, with the mark in
    // place of the customer's name.
    EXPECT_FALSE(porStatus.contains(QStringLiteral("01-%1").arg(kNullStatusOrder)));
    EXPECT_TRUE(porStatus.contains(QStringLiteral("01-%1").arg(kOrphanOrder)));
    EXPECT_EQ(noServidor(QStringLiteral("select count(*) from cadorc where kv_status is not null")),
              QString::number(somados));
    // Keys are named with ";" between them, and their values are given in the same order. Locating
    // also moves the cursor, which pedidos left past the end.
    ASSERT_TRUE(DM->qryCADORC.locate("LOJA;ID", {"01", kOrphanOrder}));
    EXPECT_EQ(DM->qryCADORC.fieldByName("CLIENTE").asString(), "sem cadastro");
    // The order keeps its own customer code while the name is replaced.
    EXPECT_EQ(DM->qryCADORC.fieldByName("CODCLI").asString(), "9999999");
    EXPECT_FALSE(DM->qryCADORC.fieldByName("VENDEDOR").asString().isEmpty());

    // An order without movements is listed; no movement of it is.
    ASSERT_TRUE(DM->qryCADORC.locate("LOJA;ID", {"01", kItemEdgeOrder}));
    EXPECT_EQ(DM->qryCADORC.fieldByName("KV_STATUS").asString(), "0");
    EXPECT_TRUE(DM->qryCADORC.fieldByName("USUARIO").isNull()); // nobody moved it
    // Compared exactly, not within a tolerance, so VALOR_BRUTO must equal VALOR plus DESCONTO
    // exactly as doubles.
    EXPECT_EQ(DM->qryCADORC.fieldByName("VALOR_BRUTO").asFloat(),
              DM->qryCADORC.fieldByName("VALOR").asFloat() +
                  DM->qryCADORC.fieldByName("DESCONTO").asFloat());
    reabre(DM->qryListaMovOrc, {"%"});
    EXPECT_FALSE(DM->qryListaMovOrc.locate("LOJA;CODIGO_ORCAMENTO", {"01", kItemEdgeOrder}));
    // The server count joins movements to their orders and keeps only those whose order has a
    // status, so movements of an order with a null status are not in the list.
    EXPECT_EQ(QString::number(DM->qryListaMovOrc.recordCount()),
              noServidor("select count(*) from kv_movorc m join cadorc o on o.loja = m.loja and "
                         "o.id = m.codigo_orcamento where o.kv_status is not null"));
    // Each movement carries its user's name and the status its step reached.
    const char* textos[] = {"",
                            "Pedido Pago",
                            "Pedido Separado",
                            "Pedido Faturado",
                            "Pedido Enviado",
                            "Pedido Finalizado"};
    for (DM->qryListaMovOrc.first(); !DM->qryListaMovOrc.eof(); DM->qryListaMovOrc.next()) {
        const int passo = DM->qryListaMovOrc.fieldByName("TIPO").asInteger();
        // The expected text is indexed by the movement's TIPO: a step with TIPO 3 must show
        // "Pedido Faturado", and index 0 is an empty text.
        EXPECT_EQ(DM->qryListaMovOrc.fieldByName("STATUS_").asString(), textos[passo]);
        EXPECT_FALSE(DM->qryListaMovOrc.fieldByName("NOME").asString().isEmpty());
    }
}

// The items come in NUM_ITEM order, 1 to 6, so each index in the lists below is one item: index 3
// is item 4.
TEST_F(Datasets, PrintQueriesKeepEveryStoredItemAndMarkWhatIsGone) {
    reabre(DM->qryPrintCADIORC, {"01", kItemEdgeOrder});
    // Six items stored, six printable, in item order.
    EXPECT_EQ(valores(DM->qryPrintCADIORC, "NUM_ITEM"),
              QStringList({"1", "2", "3", "4", "5", "6"}));
    // A grid position whose grid column is empty prints no size; a product that is gone marks
    // its supplier code and leaves the size unknown, a colour its name, a grid the size.
    EXPECT_EQ(valores(DM->qryPrintCADIORC, "TAM"),
              QStringList({"PP", "", "", "", "PP", "sem grade"}));
    // Index 3 is item 4, the one whose COD is "9999"; index 4 on the next line is item 5.
    EXPECT_EQ(valores(DM->qryPrintCADIORC, "CODCOM")[3], "sem cadastro");
    EXPECT_EQ(valores(DM->qryPrintCADIORC, "VARIACAO")[4], "sem cadastro");
    EXPECT_EQ(valores(DM->qryPrintCADIORC, "COD"),
              QStringList({"0101", "0101", "0101", "9999", "0101", "9901"}));
    // Every item carries a 10 percent discount. A VALOR_TOTAL of 50 must give a DESCONTO of 5 and
    // a VALOR_LIQUIDO of 45, within 1e-9 to allow for floating-point rounding.
    for (DM->qryPrintCADIORC.first(); !DM->qryPrintCADIORC.eof(); DM->qryPrintCADIORC.next()) {
        const double total = DM->qryPrintCADIORC.fieldByName("VALOR_TOTAL").asFloat();
        EXPECT_DOUBLE_EQ(DM->qryPrintCADIORC.fieldByName("PERDESC").asFloat(), 10);
        EXPECT_NEAR(DM->qryPrintCADIORC.fieldByName("DESCONTO").asFloat(), total / 10, 1e-9);
        EXPECT_NEAR(DM->qryPrintCADIORC.fieldByName("VALOR_LIQUIDO").asFloat(), total * 0.9, 1e-9);
        EXPECT_FALSE(DM->qryPrintCADIORC.fieldByName("CODCOM").asString().isEmpty());
        EXPECT_FALSE(DM->qryPrintCADIORC.fieldByName("VARIACAO").asString().isEmpty());
    }

    // The order with its customer's columns and the salesperson's name.
    reabre(DM->qryPrintCADORC, {"01", QString::number(kItemEdgeOrder)});
    // ORCAMENTO is passed as text because that parameter is a string, while qryPrintCADIORC takes
    // the order as an integer.
    ASSERT_EQ(DM->qryPrintCADORC.recordCount(), 1);
    const QString cliente = DM->qryPrintCADORC.fieldByName("CLIENTE").asString();
    // NUMERO is the customer's key, and LOJA_1 is the customer's LOJA, the order's own being LOJA;
    // both are checked against the server.
    EXPECT_EQ(DM->qryPrintCADORC.fieldByName("NUMERO").asString(), cliente);
    EXPECT_EQ(DM->qryPrintCADORC.fieldByName("LOJA_1").asString(),
              noServidor("select loja from cadcli where numero = '" + cliente + "'"));
    EXPECT_EQ(DM->qryPrintCADORC.fieldByName("VENDEDORA").asString(),
              noServidor("select v.nome from cadorc o join cadven v on v.numero = o.vend "
                         "where o.loja = '01' and o.id = " +
                         QString::number(kItemEdgeOrder)));
    // An order whose customer is gone prints with its own columns, the customer's empty.
    reabre(DM->qryPrintCADORC, {"01", QString::number(kOrphanOrder)});
    ASSERT_EQ(DM->qryPrintCADORC.recordCount(), 1);
    // The stored customer code stays, while NUMERO, which comes from the customer, is null because
    // no customer row joins.
    EXPECT_EQ(DM->qryPrintCADORC.fieldByName("CLIENTE").asString(), "9999999");
    EXPECT_TRUE(DM->qryPrintCADORC.fieldByName("NUMERO").isNull());
    EXPECT_FALSE(DM->qryPrintCADORC.fieldByName("VENDEDORA").asString().isEmpty());

    reabre(DM->qryPrintCADLOJ, {"01"});
    ASSERT_EQ(DM->qryPrintCADLOJ.recordCount(), 1);
    EXPECT_EQ(DM->qryPrintCADLOJ.fieldByName("NOME").asString(),
              noServidor("select nome from cadloj where numero = '01'"));
}

// The wallet count must equal the number of server customers that have a salesperson and a class
// other than "9".
TEST_F(Datasets, WalletListsCustomersWithoutRecentSalesWithEmptyTotals) {
    reabre(DM->qryCarteira, {"%"});
    // Customers of a salesperson, class other than "9".
    EXPECT_EQ(QString::number(DM->qryCarteira.recordCount()),
              noServidor("select count(*) from cadcli c join cadven v on v.numero = c.vendedor "
                         "where c.classe <> '9'"));
    EXPECT_FALSE(valores(DM->qryCarteira, "CLASSE").contains("9"));
    // The 90-day window counts back from the server's current_date, so which customers fall
    // outside it depends on the day of the run. Requiring semVendas to be greater than 0 keeps the
    // null-total check from passing over no rows at all.
    auto recentes = abre("select distinct clie from cadnot where data >= current_date - 90");
    QStringList comVendas = valores(*recentes, "CLIE");
    int semVendas = 0;
    for (DM->qryCarteira.first(); !DM->qryCarteira.eof(); DM->qryCarteira.next()) {
        if (comVendas.contains(DM->qryCarteira.fieldByName("NUMERO").asString()))
            continue;
        ++semVendas;
        for (const char* campo : {"TOTAL", "TICKETS", "ULTIMA_COMPRA"})
            EXPECT_TRUE(DM->qryCarteira.fieldByName(campo).isNull()) << campo;
    }
    EXPECT_GT(semVendas, 0);
    // The last CRM contact of a customer who has one.
    const QString numero = noServidor("select first 1 cliente from crm order by data_hora desc");
    // The customer of the most recent CRM contact must appear in the wallet for locate to succeed.
    ASSERT_TRUE(DM->qryCarteira.locate("NUMERO", {numero}));
    // Both sides are compared as text, so the dataset's timestamp must read the same as the
    // server's maximum.
    EXPECT_EQ(DM->qryCarteira.fieldByName("ULTIMO_CRM").asString(),
              noServidor("select max(data_hora) from crm where cliente = '" + numero + "'"));
    // The stored salesperson "000" has no customers.
    DM->qryCarteira.close();
    // This sets, by name, the same "000" the dataset stores, and reopening on it lists nobody.
    DM->qryCarteira.paramByName("vendedor").setValue("000");
    DM->qryCarteira.open();
    EXPECT_TRUE(DM->qryCarteira.isEmpty());
}

// Each case gives the realised count, the total and the expected percentage, which is 100 ×
// realised / total rounded to four places. For example, 1/128 is 0.78125 percent, a tie broken
// towards the even digit 2. A negative realised count and a total of 0 both give 0.
TEST(PercentualRealizado, RealisedOverTotalRoundedToFourPlacesHalfToEven) {
    const struct {
        qint64 realizado, total;
        double esperado;
    } casos[] = {
        {0, 10, 0},       {-1, 10, 0},     {5, 5, 100},      {1, 4, 25},
        {1, 3, 33.3333},  {2, 3, 66.6667}, {1, 128, 0.7812}, // 0.78125: the even digit
        {3, 128, 2.3438},                                    // 2.34375: the even digit
        {7, 0, 0},
    };
    for (const auto& caso : casos)
        EXPECT_DOUBLE_EQ(PercentualRealizado(caso.realizado, caso.total), caso.esperado)
            << caso.realizado << "/" << caso.total;
}

// Rows must come with the most done first; anterior starts at the largest qint64, so the first row
// always passes. The percentage is a currency field and must match within 0.00005, half a unit in
// its fourth decimal place. Done plus open must make the total.
TEST_F(Datasets, CrmSummaryCalculatesTheDonePercentageOfEachRow) {
    reabre(DM->qryCRM_Resumo, {"%", "2024-01-01", "2024-06-16"});
    ASSERT_GT(DM->qryCRM_Resumo.recordCount(), 1);
    qint64 anterior = std::numeric_limits<qint64>::max();
    for (DM->qryCRM_Resumo.first(); !DM->qryCRM_Resumo.eof(); DM->qryCRM_Resumo.next()) {
        const qint64 feitos = DM->qryCRM_Resumo.fieldByName("TOTAL REALIZADO").asLargeInt();
        const qint64 total = DM->qryCRM_Resumo.fieldByName("TOTAL GERAL").asLargeInt();
        EXPECT_LE(feitos, anterior); // most done first
        anterior = feitos;
        const Field& percentual = DM->qryCRM_Resumo.fieldByName("PERC_REALIZADO");
        EXPECT_EQ(percentual.dataType(), FieldType::Currency);
        EXPECT_NEAR(percentual.asFloat(), 100.0 * double(feitos) / double(total), 0.00005);
        EXPECT_EQ(feitos + DM->qryCRM_Resumo.fieldByName("EM ABERTO").asLargeInt(), total);
    }
}

// BuscaUsuario(0, false) finds no user but leaves qryUsuarios open, which append needs.
TEST_F(Datasets, NewUserStartsWithEveryRightAndTakesTheNextKey) {
    EXPECT_FALSE(DM->BuscaUsuario(0, false)); // the register's empty start
    EXPECT_TRUE(DM->qryUsuarios.active());
    // A new row starts with every right flag set to "S" and not inactive.
    DM->qryUsuarios.append();
    for (const QString& flag : FlagsDeDireito())
        EXPECT_EQ(DM->qryUsuarios.fieldByName(flag).asString(), "S") << flag.toStdString();
    EXPECT_EQ(DM->qryUsuarios.fieldByName("INATIVO").asString(), "N");
    DM->qryUsuarios.fieldByName("NOME").setAsString("BEATRIZ");
    DM->qryUsuarios.fieldByName("SENHA").setAsString("b3");
    // The post takes the next key and is applied at once: with five demo users the new key is 6,
    // nothing stays pending, and one success alert is shown.
    DM->qryUsuarios.post();
    EXPECT_EQ(DM->qryUsuarios.fieldByName("IDUSUARIO").asInteger(), 6); // five demo users
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 0);
    EXPECT_EQ(alertas(), QStringList{"Zarazorede Win / Registro salvo com Sucesso!"});
    // Concatenating the stored columns checks them all in one read: the name, then "b3", then CRM
    // "S", USUARIOS "S" and INATIVO "N".
    EXPECT_EQ(noServidor("select nome || senha || crm || usuarios || inativo from kv_usuarios "
                         "where idusuario = 6"),
              "BEATRIZb3SSN");
    // No dialog or message box came up during the save.
    EXPECT_TRUE(script.records().isEmpty());
}

// BuscaUsuario(4, true) leaves user 4 in edit state.
TEST_F(Datasets, UserWithoutPasswordIsNotPostedAndUsersAreNeverDeleted) {
    ASSERT_TRUE(DM->BuscaUsuario(4, true));
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Edit);
    DM->qryUsuarios.fieldByName("SENHA").clear();
    // anotaErro is called before each action that should fail, and titulos and textos are then
    // checked for what that action reported.
    anotaErro();
    // The post is refused with EAbort and the row stays in edit, so cancel is needed before the
    // delete below.
    EXPECT_THROW(DM->qryUsuarios.post(), EAbort);
    EXPECT_EQ(titulos, QStringList{"Erro ao atualizar"});
    EXPECT_EQ(textos, QStringList{"O Campo SENHA deve ser preenchido!"});
    EXPECT_EQ(DM->qryUsuarios.state(), DataSetState::Edit); // not posted
    DM->qryUsuarios.cancel();

    anotaErro();
    // Deleting is refused: the row stays in the dataset, nothing is pending, and the server keeps
    // user 4's name. An id that does not exist makes BuscaUsuario return false.
    EXPECT_THROW(DM->qryUsuarios.deleteRecord(), EAbort);
    EXPECT_EQ(titulos.last(), "Erro");
    EXPECT_EQ(textos.last(), "Não é permitido excluir. INATIVE O REGISTRO!");
    EXPECT_EQ(DM->qryUsuarios.recordCount(), 1);
    EXPECT_EQ(DM->qryUsuarios.pendingChanges(), 0);
    EXPECT_EQ(noServidor("select nome from kv_usuarios where idusuario = 4"), "ANA");
    EXPECT_FALSE(DM->BuscaUsuario(999, true));
}

// The login opened here belongs to user 2, so posting row 2 must change what DireitoConcedido
// answers without reopening qryLogin.
TEST_F(Datasets, SavingTheLoggedInUsersRowChangesTheirRightsAtOnce) {
    reabre(DM->qryLogin, {"MARIA", "1234"});
    EXPECT_FALSE(DM->DireitoConcedido("CRM"));
    ASSERT_TRUE(DM->BuscaUsuario(2, true));
    DM->qryUsuarios.fieldByName("CRM").setAsString("S");
    DM->qryUsuarios.post();
    EXPECT_TRUE(DM->DireitoConcedido("CRM"));
    // Made inactive, the row no longer answers the login query: no rights at all.
    DM->qryUsuarios.edit();
    DM->qryUsuarios.fieldByName("INATIVO").setAsString("S");
    DM->qryUsuarios.post();
    // With INATIVO set to "S", nobody counts as logged in, and every right is denied, not only
    // CRM.
    EXPECT_FALSE(DM->UsuarioLogado());
    EXPECT_FALSE(DM->DireitoConcedido("PEDIDOS"));
}

// The test takes the first order with status 1 and posts its TIPO 2 movement by user 2. The order
// must then carry status 2 and user 2, which reads as "2/2".
TEST_F(Datasets, MovementPostIsSavedWithTheAlertAndAdvancesTheOrder) {
    reabre(DM->qryCADORC, {"1"});
    const QString loja = DM->qryCADORC.fieldByName("LOJA").asString();
    const int id = DM->qryCADORC.fieldByName("ID").asInteger();
    reabre(DM->qryKV_MOVORC, {loja, id, 2});
    EXPECT_TRUE(DM->qryKV_MOVORC.isEmpty());
    DM->qryKV_MOVORC.append();
    DM->qryKV_MOVORC.fieldByName("LOJA").setAsString(loja);
    DM->qryKV_MOVORC.fieldByName("CODIGO_ORCAMENTO").setAsInteger(id);
    DM->qryKV_MOVORC.fieldByName("TIPO").setAsInteger(2);
    DM->qryKV_MOVORC.fieldByName("IDUSUARIO").setAsInteger(2);
    DM->qryKV_MOVORC.fieldByName("DATA_HORA").setAsDateTime(QDateTime(QDate(2024, 6, 15), {}));
    DM->qryKV_MOVORC.fieldByName("OBS").setAsString("Separado.");
    DM->qryKV_MOVORC.post();
    EXPECT_EQ(alertas(), QStringList{"Zarazorede Win / Registro salvo com Sucesso!"});
    const QString pedido =
        QStringLiteral(" from cadorc where loja = '%1' and id = %2").arg(loja).arg(id);
    EXPECT_EQ(noServidor("select kv_status || '/' || kv_idusuario" + pedido), "2/2");

    // A movement's note edited in the orders list is saved the same way.
    reabre(DM->qryListaMovOrc, {"2"});
    ASSERT_TRUE(DM->qryListaMovOrc.locate("LOJA;CODIGO_ORCAMENTO;TIPO", {loja, id, 2}));
    DM->qryListaMovOrc.edit();
    DM->qryListaMovOrc.fieldByName("OBS").setAsString("Separado e conferido.");
    DM->qryListaMovOrc.post();
    // alertas() holds every alert of the test, so the second save makes the count two.
    EXPECT_EQ(alertas().size(), 2);
    EXPECT_EQ(noServidor("select obs from kv_movorc where loja = '" + loja +
                         "' and codigo_orcamento = " + QString::number(id) + " and tipo = 2"),
              "Separado e conferido.");
    // Neither save brought up a dialog or a message box.
    EXPECT_TRUE(script.records().isEmpty());
}

// Status "3" runs before "2", and a dialog handler is queued only at "2". That handler records the
// question's title and text and clicks BitBtn1 to answer it.
TEST_F(Datasets, OrderPostIsSilentAndAsksForTheInvoiceOnlyAtStatusTwo) {
    for (const char* status : {"3", "2"}) {
        reabre(DM->qryCADORC, {status});
        DM->qryCADORC.edit();
        DM->qryCADORC.fieldByName("KV_OBS_RAPIDA")
            .setAsString(QStringLiteral("Obs %1").arg(status));
        const bool pergunta = QLatin1String(status) == QLatin1String("2");
        QStringList perguntas;
        if (pergunta) {
            // The handler captures perguntas by reference; it runs during the post below, while
            // this iteration's list is still alive.
            script.answerDialog([&](QDialog& d) {
                auto& questao = dynamic_cast<TfrmQuestionar&>(d);
                perguntas << questao.windowTitle() + " / " + questao.MemoAviso->toPlainText();
                questao.BitBtn1()->click();
            });
        }
        DM->qryCADORC.post();
        // Nothing stays pending, and the server holds the new note for the order under the cursor.
        EXPECT_EQ(DM->qryCADORC.pendingChanges(), 0);
        EXPECT_EQ(noServidor(QStringLiteral("select kv_obs_rapida from cadorc where loja = '%1' "
                                            "and id = %2")
                                 .arg(DM->qryCADORC.fieldByName("LOJA").asString())
                                 .arg(DM->qryCADORC.fieldByName("ID").asInteger())),
                  QStringLiteral("Obs %1").arg(status));
        EXPECT_EQ(perguntas, pergunta ? QStringList{"Nota Fiscal / Deseja carregar a nota fiscal?"}
                                      : QStringList());
    }
    // Neither order post showed a success alert.
    EXPECT_TRUE(alertas().isEmpty());

    // The stored XML's row is saved silently too.
    reabre(DM->qryXML_CADORC, {"01", QString::number(kItemEdgeOrder)});
    // Reopening on the order used for the items gives the row whose stored XML and key are edited.
    DM->qryXML_CADORC.edit();
    DM->qryXML_CADORC.fieldByName("KV_XML").setAsBytes("<nfeProc/>");
    DM->qryXML_CADORC.fieldByName("KV_CHAVE_NFE")
        .setAsString("35240600000000000000550010000010011000000010");
    // The row is saved with no alert. The single record left at the end is the question answered
    // at status "2".
    DM->qryXML_CADORC.post();
    EXPECT_EQ(noServidor("select kv_chave_nfe from cadorc where loja = '01' and id = " +
                         QString::number(kItemEdgeOrder)),
              "35240600000000000000550010000010011000000010");
    EXPECT_TRUE(alertas().isEmpty());
    EXPECT_EQ(script.records().size(), 1);
}

} // namespace
