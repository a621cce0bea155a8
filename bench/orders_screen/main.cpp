// bench_orders_screen: the orders screen on large demo databases, through the client and the
// middleware server, for 100,000 and 400,000 orders (or the size --orders names). Two goals:
//   - opening one status on the screen (the load to the grid's first paint) takes at most 1.5x
//     what isql-fb needs for the same rows: the elapsed time isql-fb gives for the same
//     statement, run a second time, its rows written to /dev/null;
//   - "Todos" shows its list in at most 1.5x the time of opening the orders list alone, and
//     the screen's peak memory (twenty details opened afterwards) is at most 1.5x the list's.
// Each side runs in a process of its own, which warms up first, so that its peak memory is its
// own; the sides alternate round by round after a warm-up round. The embedded engine lets one
// process open a database at a time: the server stops while isql-fb runs. One line per figure
// (the median and minimum ratios, the times, peak memory) and one per goal; the exit status is
// 1 when a goal is missed.
//
//   bench_orders_screen [--orders N] [--rounds N] [--dir FOLDER]
//
// With --dir the databases are kept in FOLDER and reused by later runs.
#include "app/data/u_DM.h"
#include "bench/common/benchfigures.h"
#include "bench/common/benchprogram.h"
#include "bench/orders_screen/lados.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr double kMeta = 1.5;
constexpr int kStatus = 6;

struct Opcoes {
    QList<int> tamanhos = {100000, 400000};
    int rodadas = 5;
    QString pasta;
};

Opcoes leOpcoes(int argc, char** argv) {
    Opcoes opcoes;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray opcao(argv[i]);
        const QByteArray valor(argv[i + 1]);
        if (opcao == "--orders")
            opcoes.tamanhos = {valor.toInt()};
        else if (opcao == "--rounds")
            opcoes.rodadas = qMax(5, valor.toInt());
        else if (opcao == "--dir")
            opcoes.pasta = QString::fromLocal8Bit(valor);
    }
    return opcoes;
}

// The numbers a side's process printed on its last line.
std::vector<double> rodaLado(const QString& lado, const QString& banco, int porta) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--lado"), lado, QStringLiteral("--banco"), banco,
                    QStringLiteral("--porta"), QString::number(porta)});
    if (!processo.waitForFinished(-1) || processo.exitCode() != 0)
        BenchFail(QStringLiteral("o lado \"%1\" falhou").arg(lado));
    std::vector<double> numeros;
    const QList<QByteArray> linhas = processo.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray& numero : linhas.last().simplified().split(' '))
        numeros.push_back(numero.toDouble());
    return numeros;
}

// The SQL the screen opens for each status, with the status written in.
QStringList sqlDosStatus(const QString& banco) {
    QTemporaryDir pasta;
    PointProgramAtServer(pasta, banco, 0);
    TDM dm(nullptr);
    QStringList sqls;
    for (int status = 0; status < kStatus; ++status) {
        DM->DefineStatusPedidos(status);
        sqls << QString(DM->qryCADORC.sql())
                    .replace(QStringLiteral(":status"), QString::number(status));
    }
    return sqls;
}

// What isql-fb says each statement took, in milliseconds: each runs twice, the second counts.
std::vector<double> rodaIsql(const QString& banco, const QStringList& sqls) {
    QString script = QStringLiteral("connect '%1' user 'SYSDBA';\nset stats on;\n").arg(banco);
    for (const QString& sql : sqls) {
        for (int vez = 0; vez < 2; ++vez)
            script += QStringLiteral("output /dev/null;\n%1;\noutput;\n").arg(sql);
    }
    QProcess isql;
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
        BenchFail(QStringLiteral("isql-fb falhou"));
    const QString saida = QString::fromUtf8(isql.readAllStandardOutput());
    std::vector<double> tempos;
    const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    int vez = 0;
    for (auto m = elapsed.globalMatch(saida); m.hasNext(); ++vez) {
        const double segundos = m.next().captured(1).toDouble();
        if (vez % 2 == 1)
            tempos.push_back(segundos * 1000);
    }
    if (tempos.size() != size_t(sqls.size()))
        BenchFail(QStringLiteral("isql-fb não deu os tempos"));
    return tempos;
}

// The median and minimum of the ratios and the goal's line; false when the median misses it.
bool razao(const QString& nome, const QString& figura, const BenchSamples& razoes) {
    PrintFigures(nome, qPrintable(figura), razoes);
    return CheckGoal(qPrintable(nome + u'_' + figura + QStringLiteral("_median")), razoes.median(),
                     kMeta);
}

struct Medidas {
    BenchSamples cliente[kStatus], isql[kStatus], razaoStatus[kStatus];
    BenchSamples lista, todos, razaoTodos, memoriaLista, memoriaTodos, razaoMemoria, memoriaStatus;
};

// One round; the order of the sides alternates with `par`.
void rodada(const BenchDatabase& banco, const QStringList& sqls, bool par, Medidas& m) {
    std::vector<double> isql;
    if (par)
        isql = rodaIsql(banco.path(), sqls);
    std::vector<double> status, lista, todos;
    {
        BenchServer servidor(banco);
        status = rodaLado(QStringLiteral("status"), banco.path(), servidor.port());
        if (par) {
            lista = rodaLado(QStringLiteral("lista"), banco.path(), servidor.port());
            todos = rodaLado(QStringLiteral("todos"), banco.path(), servidor.port());
        } else {
            todos = rodaLado(QStringLiteral("todos"), banco.path(), servidor.port());
            lista = rodaLado(QStringLiteral("lista"), banco.path(), servidor.port());
        }
    }
    if (!par)
        isql = rodaIsql(banco.path(), sqls);
    for (int s = 0; s < kStatus; ++s) {
        m.cliente[s].add(status[size_t(s)]);
        m.isql[s].add(isql[size_t(s)]);
        m.razaoStatus[s].add(status[size_t(s)] / isql[size_t(s)]);
    }
    m.memoriaStatus.add(status.back());
    m.lista.add(lista[0]);
    m.todos.add(todos[0]);
    m.razaoTodos.add(todos[0] / lista[0]);
    m.memoriaLista.add(lista[1]);
    m.memoriaTodos.add(todos[1]);
    m.razaoMemoria.add(todos[1] / lista[1]);
}

// Both goals on one database size; false when one is missed.
bool mede(int tamanho, const Opcoes& opcoes) {
    const BenchDatabase banco(BenchOptions{tamanho, opcoes.pasta});
    const QStringList sqls = sqlDosStatus(banco.path());
    Medidas aquecimento;
    rodada(banco, sqls, true, aquecimento);
    Medidas m;
    for (int r = 0; r < opcoes.rodadas; ++r)
        rodada(banco, sqls, r % 2 == 0, m);

    const QString nome = QStringLiteral("orders_screen_%1").arg(tamanho);
    bool ok = true;
    PrintFigure(nome, "rounds", opcoes.rodadas, 0);
    for (int s = 0; s < kStatus; ++s) {
        const QByteArray status = "status_" + QByteArray::number(s);
        PrintFigures(nome, status + "_screen_ms", m.cliente[s]);
        PrintFigures(nome, status + "_isql_ms", m.isql[s]);
        ok = razao(nome, QString::fromLatin1(status + "_screen_to_isql_ratio"), m.razaoStatus[s]) &&
             ok;
    }
    PrintFigure(nome, "status_screen_peak_memory_kb", m.memoriaStatus.median(), 0);
    PrintFigures(nome, "list_alone_ms", m.lista);
    PrintFigures(nome, "todos_screen_ms", m.todos);
    ok = razao(nome, QStringLiteral("todos_to_list_time_ratio"), m.razaoTodos) && ok;
    PrintFigure(nome, "list_alone_peak_memory_kb", m.memoriaLista.median(), 0);
    PrintFigure(nome, "todos_screen_peak_memory_kb", m.memoriaTodos.median(), 0);
    ok = razao(nome, QStringLiteral("todos_to_list_memory_ratio"), m.razaoMemoria) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (ExecutaLado(argc, argv))
        return 0;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const Opcoes opcoes = leOpcoes(argc, argv);
    bool ok = true;
    for (int tamanho : opcoes.tamanhos)
        ok = mede(tamanho, opcoes) && ok;
    return ok ? 0 : 1;
}
