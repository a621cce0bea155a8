// Every statement the program reads with passes the server's read rule with room to spare: a
// quarter of each of its caps (SQL size, nesting, operators), and none of its refusals, as
// the server reads the text (parameters as "?"). The datasets' own tests open each of them
// through a real server as well.
#include "tests/app/servidor.h"

#include "app/screens/Frm_Padrao.h"
#include "platform/data/protocol/kvsqlparams.h"
#include "server/read_rule.h"
#include "server/server_settings.h"

namespace {

class Leituras : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
    }
};

QueryLimits umQuartoDosLimites() {
    QueryLimits limites;
    limites.maxSqlBytes /= 4;
    limites.maxSqlDepth /= 4;
    limites.maxSqlTerms /= 4;
    return limites;
}

TEST_F(Leituras, CadaInstrucaoDoProgramaPassaPelaRegraComFolga) {
    RemoteDataSet TDM::*const datasets[] = {
        &TDM::qryLogin,         &TDM::qryUsuarios,     &TDM::qryCRM,         &TDM::qryCRM_Resumo,
        &TDM::qryListaVendedor, &TDM::qryCADORC,       &TDM::qryKV_MOVORC,   &TDM::qryListaMovOrc,
        &TDM::qryPrintCADORC,   &TDM::qryPrintCADIORC, &TDM::qryPrintCADLOJ, &TDM::qryXML_CADORC,
        &TDM::qryCarteira,
    };
    QStringList instrucoes;
    for (RemoteDataSet TDM::*ds : datasets)
        instrucoes << (DM->*ds).sql();

    // The search of the users register over every column of the table, a long text with a
    // quote in it and the inactive filter: the longest search the program builds.
    QStringList colunas;
    const auto usuarios = abre(QStringLiteral("select * from kv_usuarios"));
    for (int i = 0; i < usuarios->fieldCount(); ++i)
        colunas << QStringLiteral("KV_USUARIOS.") + usuarios->field(i).fieldName();
    const QString pesquisa = TFrmPadrao::MontaSqlPesquisa(
        QString(60, u'x') + u'\'', DM->qryUsuarios.sql(),
        TFrmPadrao::ComFiltroInativos(QString(), QStringLiteral("KV_USUARIOS")), true,
        [&](const QString&) { return colunas; });
    instrucoes << pesquisa;

    for (const QString& sql : instrucoes) {
        SCOPED_TRACE(sql.left(80).toStdString());
        EXPECT_NO_THROW(CheckReadStatement(ScanSqlParams(sql).sql, umQuartoDosLimites()));
    }
    // The movements of the orders shown name them in IN lists of up to 1,000 values each, the
    // program's longest chain: 3,000 orders of two stores stay within the default caps.
    QList<ChavePedido> pedidos;
    for (int id = 1; id <= 3000; ++id)
        pedidos.append({id % 2 ? QStringLiteral("01") : QStringLiteral("02"), id});
    const QString movimentos = SqlListaMovOrc(pedidos);
    EXPECT_NO_THROW(CheckReadStatement(ScanSqlParams(movimentos).sql, QueryLimits()));
    // The search goes through the server too: its catalog and plan checks.
    EXPECT_NO_THROW(abre(pesquisa));
}

} // namespace
