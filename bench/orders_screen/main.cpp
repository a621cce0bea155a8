// bench_orders_screen: the orders screen opening "Todos" on a demo database of 100,000
// orders with their movements, offscreen, through the client and the middleware server: the
// time from the load to the grid's first paint and the memory, next to the batched open of
// the same two datasets alone. One line per figure.
//
//   bench_orders_screen [--orders N] [--dir FOLDER]
//
// With --dir the database is kept in FOLDER and reused by later runs of the same size.
#include "app/data/u_DM.h"
#include "app/screens/u_frmORC.h"
#include "bench/common/benchprogram.h"
#include "platform/widgets/gridview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTodos = 6;
constexpr int kRepeticoes = 3;

void figura(const char* nome, double valor, const char* unidade, const char* nota = "") {
    // Ratios with two places, counts with none, the rest with one.
    const int casas = qstrcmp(unidade, "x") == 0 ? 2 : qstrcmp(unidade, "rows") == 0 ? 0 : 1;
    std::printf("orders_screen.%s %.*f %s%s\n", nome, casas, valor, unidade, nota);
    std::fflush(stdout);
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double memoria(const char* chave) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n')) {
        if (linha.startsWith(chave))
            return linha.mid(linha.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Notes when the grid's viewport paints.
class Pintura : public QObject {
public:
    bool pintou = false;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint)
            pintou = true;
        return QObject::eventFilter(objeto, evento);
    }
    // Runs the event loop until the next paint; false when none came.
    bool espera() {
        pintou = false;
        QElapsedTimer limite;
        limite.start();
        while (!pintou && limite.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return pintou;
    }
};

double batchedOpen() {
    DM->qryCADORC.close();
    DM->qryListaMovOrc.close();
    for (RemoteDataSet* ds : {&DM->qryListaMovOrc, &DM->qryCADORC})
        ds->paramByName(QStringLiteral("status")).setAsString(QStringLiteral("%"));
    QElapsedTimer relogio;
    relogio.start();
    const BatchOpenResult resultado =
        DM->DwConexao.openDataSets({&DM->qryListaMovOrc, &DM->qryCADORC});
    const double ms = relogio.nsecsElapsed() / 1e6;
    if (resultado.error)
        BenchFail(resultado.message);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    const BenchDatabase banco(ParseBenchOptions(argc, argv));
    BenchServer servidor(banco);
    // The program's own folder, with the connection settings of the bench server.
    QTemporaryDir instalacao;
    PointProgramAtServer(instalacao, banco, servidor);
    TDM dm(nullptr);

    const double base = memoria("VmRSS");
    double aberturaMs = 1e300;
    for (int i = 0; i < kRepeticoes; ++i)
        aberturaMs = std::min(aberturaMs, batchedOpen());
    const double depoisAbertura = memoria("VmRSS");
    const int linhas = DM->qryCADORC.recordCount();
    const int movimentos = DM->qryListaMovOrc.recordCount();
    DM->qryCADORC.close();
    DM->qryListaMovOrc.close();

    // The screen on "Todos": its first showing loads the list; then the grid paints.
    TfrmORC tela;
    tela.resize(1280, 800);
    tela.SetItemIndex(kTodos);
    Pintura pintura;
    tela.cxGrid2->view()->viewport()->installEventFilter(&pintura);
    QElapsedTimer relogio;
    relogio.start();
    tela.show();
    if (!pintura.espera())
        BenchFail(QStringLiteral("a grade não pintou"));
    const double telaMs = relogio.nsecsElapsed() / 1e6;
    const double depoisTela = memoria("VmRSS");
    if (tela.cxGrid2->rowCount() != linhas)
        BenchFail(QStringLiteral("a grade não mostra todos os pedidos"));

    // Loading "Todos" again from the status choice, the way a user refreshes the list.
    double recargaMs = 1e300;
    for (int i = 0; i < kRepeticoes; ++i) {
        relogio.restart();
        tela.FiltraOrcamento(kTodos);
        tela.cxGrid2->view()->viewport()->update();
        if (!pintura.espera())
            BenchFail(QStringLiteral("a grade não pintou"));
        recargaMs = std::min(recargaMs, relogio.nsecsElapsed() / 1e6);
    }
    tela.close();

    servidor.stop();

    figura("orders", linhas, "rows");
    figura("movements", movimentos, "rows");
    figura("batched_open_ms", aberturaMs, "ms");
    figura("screen_load_to_first_paint_ms", telaMs, "ms");
    char nota[64];
    std::snprintf(nota, sizeof nota, " (goal <= 1.50; screen adds %.0f%%)",
                  (telaMs / aberturaMs - 1) * 100);
    figura("screen_over_open_ratio", telaMs / aberturaMs, "x", nota);
    figura("reload_to_paint_ms", recargaMs, "ms");
    std::snprintf(nota, sizeof nota, " (goal <= 1.50)");
    figura("reload_over_open_ratio", recargaMs / aberturaMs, "x", nota);
    figura("rss_before_open_mb", base, "MB");
    figura("rss_after_batched_open_mb", depoisAbertura, "MB");
    figura("rss_after_screen_mb", depoisTela, "MB");
    figura("peak_rss_mb", memoria("VmHWM"), "MB");
    return 0;
}
