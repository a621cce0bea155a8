// remote_open_bench: the orders list of every status ("%") on a demo database of 100,000
// orders, opened through the client and the middleware server, against the same SELECT run
// by isql-fb on the same database. One line per figure.
//
//   remote_open_bench [--orders N] [--dir FOLDER]
//
// With --dir the database is kept in FOLDER and reused by later runs of the same size.
#include "platform/data/kvremoteconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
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

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "remote_open_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        die(program + QStringLiteral(" falhou"));
}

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
        die(QStringLiteral("isql-fb falhou"));
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int orders = 100000;
    QString dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!qstrcmp(argv[i], "--orders"))
            orders = QString::fromLatin1(argv[i + 1]).toInt();
        else if (!qstrcmp(argv[i], "--dir"))
            dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir);
    const QString database = QDir(dir).absoluteFilePath(QStringLiteral("bench-%1.fdb").arg(orders));
    if (!QFileInfo::exists(database))
        run(QString::fromUtf8(ZZ_DEMODB_EXE),
            {database, QStringLiteral("--orders"), QString::number(orders)});

    // isql first: the embedded engine lets one process at a time open the file.
    const double isql = isqlSeconds(database);

    const QString ini = QDir(dir).absoluteFilePath(QStringLiteral("bench-server.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        die(QStringLiteral("não consegui escrever ") + ini);
    f.write(QStringLiteral(
                "[SERVIDOR]\nENDERECO=127.0.0.1\nUSUARIO=bench\nSENHA=bench\n[BASES]\nB=|%1\n")
                .arg(database)
                .toUtf8());
    f.close();
    QProcess server;
    server.start(QString::fromUtf8(ZZ_SERVER_EXE),
                 {QStringLiteral("--config"), ini, QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForReadyRead(30000))
        die(QStringLiteral("o servidor não iniciou"));
    const QByteArray line = server.readAllStandardOutput().trimmed();
    const int port = line.mid(line.lastIndexOf(':') + 1).toInt();

    RemoteConnection connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(port);
    connection.setLogin(QStringLiteral("bench"));
    connection.setPassword(QStringLiteral("bench"));
    connection.setWelcomeMessage(u'|' + database);
    RemoteDataSet ds(&connection, QStringLiteral("qryCADORC"));
    ds.setSql(QString::fromLatin1(kOrdersSql));
    declareFields(ds);
    ds.paramByName(QStringLiteral("status")).setAsString(QStringLiteral("%"));
    QElapsedTimer timer;
    timer.start();
    try {
        ds.open();
    } catch (const Exception& e) {
        die(e.message());
    }
    const double client = timer.elapsed() / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    ::kill(pid_t(server.processId()), SIGTERM);
    server.waitForFinished(10000);

    std::printf("rows: %d\n", ds.recordCount());
    std::printf("client open seconds: %.3f\n", client);
    std::printf("isql-fb seconds: %.3f\n", isql);
    std::printf("ratio client/isql: %.2f (goal <= 1.50)\n", client / isql);
    std::printf("client peak memory MB: %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
