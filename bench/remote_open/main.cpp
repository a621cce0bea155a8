// remote_open_bench: the orders list of every status ("%") on a demo database of 100,000
// orders, opened by the client through the middleware server, against the same SELECT run by
// isql-fb on the same database. Goals:
//   - the median ratio of the client's open (client and server together) to isql-fb's time is
//     at most 1.2;
//   - the client's peak memory is at most isql-fb's;
//   - the middleware server's peak memory is at most 64 MB, whatever the answer's size.
//
// After a warm-up round come --rounds rounds (5 at least) in which the two sides alternate
// which goes first. In each, isql-fb runs the statement twice in one process, its rows written
// to /dev/null, and the time it gives for the second counts (its start and attachment do not);
// the client opens the dataset twice through a server started for the round, and the second
// open counts, from the request to the last row stored. The embedded engine lets one process
// at a time open the database, so the server stops while isql-fb runs.
//
// Both read the database with the engine's default page cache (2,048 pages): the demo
// database asks for 32,768 pages, which would put up to 512 MB of cached pages into whichever
// process holds the engine, isql-fb and the server alike, and hide what the goals are about,
// the memory an answer takes. For the same reason the server's goal is measured with the
// database on a Firebird server process of the benchmark's own, which holds the engine's
// cache and sort space apart from the middleware; the server's peak with the embedded engine is
// printed beside it.
//
// One line per figure and one per goal; the exit status is 1 when a goal is missed.
//
//   remote_open_bench [--orders N] [--rounds N] [--dir FOLDER]
//
// With --dir the database is kept in FOLDER and reused by later runs of the same size.
#include "bench/common/benchfigures.h"
#include "bench/common/benchfirebird.h"
#include "bench/common/benchserver.h"
#include "platform/data/kvremoteconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

const char kOrdersSql[] =
    "SELECT o.loja, o.id, o.data, o.cliente as codcli, c.nome as cliente, c.cpf, c.fone1, c.fone2, "
    "o.vend, v.nome as vendedor, o.valor + o.desconto as valor_bruto, o.desconto, o.valor, "
    "o.status, o.venda, o.frete, o.observacao, o.kv_status, o.kv_idusuario, o.kv_data_hora, "
    "o.kv_obs_rapida, o.kv_tipo_frete, o.kv_rastreio, o.kv_chave_nfe, O.KV_CORREIOS_STATUS, "
    "u.nome as usuario FROM cadorc o inner join cadven v on o.vend = v.numero inner join cadcli "
    "c on o.cliente = c.numero left join kv_usuarios u on o.kv_idusuario = u.idusuario WHERE "
    "o.kv_status like :status ORDER by o.data desc,o.kv_data_hora desc";

// The engine's own default, which the demo database's setting is replaced by here.
constexpr int kEnginePageCache = 2048;

constexpr double kRatioGoal = 1.2;
constexpr double kServerMemoryGoalKB = 64 * 1024;

struct Options {
    BenchOptions database;
    int rounds = 5;
};

Options parseOptions(int argc, char** argv) {
    Options options{ParseBenchOptions(argc, argv)};
    for (int i = 1; i + 1 < argc; i += 2)
        if (!qstrcmp(argv[i], "--rounds"))
            options.rounds = std::max(5, QByteArray(argv[i + 1]).toInt());
    return options;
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

void setEnginePageCache(const QString& database) {
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::ForwardedChannels);
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-buffers"), QString::number(kEnginePageCache),
                QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        BenchFail(QStringLiteral("gfix falhou"));
}

struct Side {
    double ms = 0;
    long peakKB = 0;
};

// isql-fb runs the statement twice; the time it gives for the second, and its peak memory
// (read while it runs: the peak stays until it ends).
Side runIsql(const QString& database) {
    const QString sql = QString::fromLatin1(kOrdersSql).replace(":status", "'%'");
    const QString script =
        QStringLiteral("connect '%1' user 'SYSDBA';\nset stats on;\noutput /dev/null;\n"
                       "%2;\n%2;\noutput;\n")
            .arg(database, sql);
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    Side side;
    const qint64 pid = isql.processId();
    while (!isql.waitForFinished(20))
        side.peakKB = std::max(side.peakKB, PeakMemoryKB(pid));
    if (isql.exitCode() != 0)
        BenchFail(QStringLiteral("isql-fb falhou: ") + isql.readAllStandardError());
    const QString output = QString::fromUtf8(isql.readAllStandardOutput());
    QList<double> seconds;
    const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    for (auto m = elapsed.globalMatch(output); m.hasNext();)
        seconds.append(m.next().captured(1).toDouble());
    if (seconds.size() != 2)
        BenchFail(QStringLiteral("isql-fb não deu os tempos"));
    side.ms = seconds[1] * 1000;
    return side;
}

// Opens the orders list through the server; the milliseconds of the open. The first open
// tells how many rows there are (rows < 0), the others must bring as many.
double openOrders(const BenchServer& server, int& rows) {
    RemoteConnection connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(server.port());
    connection.setLogin(BenchServer::login());
    connection.setPassword(BenchServer::password());
    connection.setWelcomeMessage(server.welcome());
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
    const double ms = timer.nsecsElapsed() / 1e6;
    if (rows < 0)
        rows = ds.recordCount();
    if (ds.recordCount() != rows || rows == 0)
        BenchFail(
            QStringLiteral("a abertura trouxe %1 linhas, não %2").arg(ds.recordCount()).arg(rows));
    return ms;
}

// A server for the round; the client opens twice, the second counts. The server's peak memory
// with the embedded engine goes to serverKB.
Side runClient(const BenchDatabase& database, int& rows, long& serverKB) {
    BenchServer server(database);
    openOrders(server, rows);
    Side side;
    side.ms = openOrders(server, rows);
    serverKB = std::max(serverKB, PeakMemoryKB(server.pid()));
    return side;
}

struct Figures {
    BenchSamples client, isql, ratio;
    long isqlKB = 0;
    long serverEmbeddedKB = 0;
};

void round(const BenchDatabase& database, bool clientFirst, int& rows, Figures& f) {
    Side client, isql;
    if (!clientFirst)
        isql = runIsql(database.path());
    client = runClient(database, rows, f.serverEmbeddedKB);
    if (clientFirst)
        isql = runIsql(database.path());
    f.client.add(client.ms);
    f.isql.add(isql.ms);
    f.ratio.add(client.ms / isql.ms);
    f.isqlKB = std::max(f.isqlKB, isql.peakKB);
}

// The middleware's own peak memory over one open, with the engine in a Firebird server process.
long serverOwnPeakKB(const BenchDatabase& database, int rows) {
    BenchFirebirdServer firebird;
    BenchServer server(database, {firebird.host(), BenchFirebirdServer::password()});
    openOrders(server, rows);
    return PeakMemoryKB(server.pid());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(argc, argv);
    const BenchDatabase database(options.database);
    setEnginePageCache(database.path());

    // Counted by the first open, checked by the others.
    int rows = -1;
    Figures warmUp;
    round(database, true, rows, warmUp);
    Figures f;
    for (int r = 0; r < options.rounds; ++r)
        round(database, r % 2 == 0, rows, f);
    const long serverOwnKB = serverOwnPeakKB(database, rows);
    const long clientKB = PeakMemoryKB();

    const QString name = QStringLiteral("remote_open_%1").arg(options.database.orders);
    PrintFigure(name, "rounds", options.rounds, 0);
    PrintFigure(name, "rows", rows, 0);
    PrintFigures(name, "client_ms", f.client);
    PrintFigures(name, "isql_ms", f.isql);
    PrintFigures(name, "client_to_isql_ratio", f.ratio);
    PrintFigure(name, "client_peak_memory_kb", clientKB, 0);
    PrintFigure(name, "isql_peak_memory_kb", f.isqlKB, 0);
    PrintFigure(name, "server_peak_memory_kb", serverOwnKB, 0);
    PrintFigure(name, "server_with_embedded_engine_peak_memory_kb", f.serverEmbeddedKB, 0);
    bool ok = CheckGoal("client_to_isql_ratio_median", f.ratio.median(), kRatioGoal);
    ok = CheckGoal("client_peak_memory_kb", clientKB, f.isqlKB) && ok;
    ok = CheckGoal("server_peak_memory_kb", serverOwnKB, kServerMemoryGoalKB) && ok;
    return ok ? 0 : 1;
}
