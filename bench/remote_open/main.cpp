// remote_open_bench: the orders list of every status ("%") on a demo database of 100,000
// orders, opened through the client and the middleware server, against the same SELECT run
// by isql-fb on the same database. One line per figure.
//
//   remote_open_bench [--orders N] [--dir FOLDER]
//
// With --dir the database is kept in FOLDER and reused by later runs of the same size.
#include "bench/common/benchserver.h"
#include "platform/data/kvremoteconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <sys/resource.h>

namespace {

const char kOrdersSql[] =
    "SELECT o.loja, o.id, o.data, o.cliente as codcli, c.nome as cliente, c.cpf, c.fone1, c.fone2, "
    "o.vend, v.nome as vendedor, o.valor + o.desconto as valor_bruto, o.desconto, o.valor, "
    "o.status, o.venda, o.frete, o.observacao, o.kv_status, o.kv_idusuario, o.kv_data_hora, "
    "o.kv_obs_rapida, o.kv_tipo_frete, o.kv_rastreio, o.kv_chave_nfe, O.KV_CORREIOS_STATUS, "
    "u.nome as usuario FROM cadorc o inner join cadven v on o.vend = v.numero inner join cadcli "
    "c on o.cliente = c.numero left join kv_usuarios u on o.kv_idusuario = u.idusuario WHERE "
    "o.kv_status like :status ORDER by o.data desc,o.kv_data_hora desc";

// The same query the client opens, as the persistent fields of the orders dataset declare it.
void declareFields(RemoteDataSet& ds) {
    const auto s = FieldType::String;
    const auto f = FieldType::Float;
    const auto i = FieldType::Integer;
    const auto t = FieldType::DateTime;
    const std::pair<const char*, FieldType> fields[] = {
        {"LOJA", s},          {"ID", i},
        {"DATA", t},          {"CODCLI", s},
        {"CLIENTE", s},       {"CPF", s},
        {"FONE1", s},         {"FONE2", s},
        {"VEND", s},          {"VENDEDOR", s},
        {"DESCONTO", f},      {"VALOR", f},
        {"STATUS", s},        {"VENDA", s},
        {"FRETE", f},         {"OBSERVACAO", FieldType::Memo},
        {"KV_STATUS", i},     {"KV_IDUSUARIO", i},
        {"KV_DATA_HORA", t},  {"KV_OBS_RAPIDA", s},
        {"KV_TIPO_FRETE", i}, {"KV_RASTREIO", s},
        {"USUARIO", s},       {"VALOR_BRUTO", f},
        {"KV_CHAVE_NFE", s},  {"KV_CORREIOS_STATUS", s}};
    for (const auto& [name, type] : fields)
        ds.addField({.name = QString::fromLatin1(name), .type = type});
}

double isqlSeconds(const QString& database) {
    const QString script =
        QStringLiteral("connect '%1' user 'SYSDBA';\nset list off;\n%2;\n")
            .arg(database, QString::fromLatin1(kOrdersSql).replace(":status", "'%'"));
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        BenchFail(QStringLiteral("isql-fb falhou"));
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const BenchDatabase database(ParseBenchOptions(argc, argv));

    // isql first: the embedded engine lets one process at a time open the file.
    const double isql = isqlSeconds(database.path());

    BenchServer server(database);
    RemoteConnection connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(server.port());
    connection.setLogin(BenchServer::login());
    connection.setPassword(BenchServer::password());
    connection.setWelcomeMessage(u'|' + database.path());
    RemoteDataSet ds(&connection, QStringLiteral("qryCADORC"));
    ds.setSql(QString::fromLatin1(kOrdersSql));
    declareFields(ds);
    ds.paramByName(QStringLiteral("status")).setAsString(QStringLiteral("%"));
    QElapsedTimer timer;
    timer.start();
    try {
        ds.open();
    } catch (const Exception& e) {
        BenchFail(e.message());
    }
    const double client = timer.elapsed() / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    server.stop();

    std::printf("rows: %d\n", ds.recordCount());
    std::printf("client open seconds: %.3f\n", client);
    std::printf("isql-fb seconds: %.3f\n", isql);
    std::printf("ratio client/isql: %.2f (goal <= 1.50)\n", client / isql);
    std::printf("client peak memory MB: %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
