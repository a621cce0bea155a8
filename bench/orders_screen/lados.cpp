/*
 * Runs one measured side of the orders-screen bench in its own process and prints its result line.
 * ExecutaLado reads the command line and dispatches to a side. Each side goes through executa,
 * which points the program at the server from a temporary folder, creates the data module, runs
 * the side's body and prints the times and then peak memory. Screen sides time a load with
 * Pintura, an event filter on the grid's viewport that stops the clock at the next paint.
 */
#include "bench/orders_screen/lados.h"

#include "app/data/u_DM.h"
#include "app/screens/u_frmORC.h"
#include "app/screens/u_frmORCMovimentos.h"
#include "bench/common/benchfigures.h"
#include "bench/common/benchprogram.h"
#include "platform/widgets/gridview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

constexpr int kTodos = 6;

// Notes when a widget paints.
class Pintura : public QObject {
public:
    explicit Pintura(QWidget* alvo) { alvo->installEventFilter(this); }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint)
            pintou_ = true;
        return QObject::eventFilter(objeto, evento);
    }
    // Runs `carga`, then the event loop until the next paint: the milliseconds between.
    double mede(const std::function<void()>& carga) {
        // Cleared before the load so that an earlier paint cannot end the wait at once.
        pintou_ = false;
        QElapsedTimer relogio;
        relogio.start();
        carga();
        // The flag is only set by eventFilter while processEvents runs, in slices of up to 5 ms,
        // for at most 600000 ms.
        while (!pintou_ && relogio.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!pintou_)
            BenchFail(QStringLiteral("a grade não pintou"));
        // Nanoseconds to milliseconds: 1,234,000 ns gives 1.234.
        return relogio.nsecsElapsed() / 1e6;
    }

private:
    bool pintou_ = false;
};

// The screen's load of a status, to the grid's first paint with its rows.
double carrega(TfrmORC& tela, Pintura& pintura, int indice) {
    return pintura.mede([&] {
        tela.FiltraOrcamento(indice);
        if (!DM->qryCADORC.active())
            BenchFail(QStringLiteral("a lista não abriu"));
        // Asks for a repaint so that a paint follows even when the load leaves the grid looking
        // the same.
        tela.cxGrid2->view()->viewport()->update();
    });
}

void imprime(const std::vector<double>& tempos) {
    for (double ms : tempos)
        std::printf("%.3f ", ms);
    // Peak memory goes last; main's rodaLado reads it as the line's final number.
    std::printf("%ld\n", PeakMemoryKB());
    std::fflush(stdout);
}

// The process of a side: offscreen, the program's folder pointed at the server, the data
// module; `corpo` gives the times.
void executa(const Lado& lado, const std::function<std::vector<double>()>& corpo) {
    // The folder lives until executa returns, so it outlasts the data module and the body.
    QTemporaryDir pasta;
    PointProgramAtServer(pasta, lado.banco, lado.porta);
    TDM dm(nullptr);
    imprime(corpo());
}

} // namespace

void LadoLista(const Lado& lado) {
    executa(lado, [] {
        double ms = 0;
        // Two opens; ms keeps only the second, so the first is a warm-up.
        for (int vez = 0; vez < 2; ++vez) {
            DM->qryCADORC.close();
            DM->DefineStatusPedidos(QStringLiteral("%"));
            QElapsedTimer relogio;
            relogio.start();
            DM->qryCADORC.open();
            ms = relogio.nsecsElapsed() / 1e6;
        }
        return std::vector<double>{ms};
    });
}

void LadoTodos(const Lado& lado) {
    executa(lado, [] {
        TfrmORC tela;
        tela.resize(1280, 800);
        tela.SetItemIndex(kTodos);
        Pintura pintura(tela.cxGrid2->view()->viewport());
        pintura.mede([&] { tela.show(); }); // its first showing loads the list
        // The timed load repeats the one the first showing made, so it runs warm.
        const double ms = carrega(tela, pintura, kTodos);
        // What a user looks at next: the details of the orders on screen.
        for (int linha = 0; linha < 20; ++linha)
            tela.cxGrid2->setExpanded(linha, true);
        // Opening details and a current row is for peak memory only; Aguarda waits for the
        // movements to load, untimed.
        tela.cxGrid2->setCurrentRow(25);
        tela.Movimentos().Aguarda();
        return std::vector<double>{ms};
    });
}

void LadoStatus(const Lado& lado) {
    executa(lado, [] {
        TfrmORC tela;
        tela.resize(1280, 800);
        Pintura pintura(tela.cxGrid2->view()->viewport());
        pintura.mede([&] { tela.show(); });
        std::vector<double> tempos;
        for (int status = 0; status < kTodos; ++status) {
            // The first load is a warm-up whose time is dropped; the second is kept.
            carrega(tela, pintura, status);
            tempos.push_back(carrega(tela, pintura, status));
        }
        return tempos;
    });
}

bool ExecutaLado(int argc, char** argv) {
    Lado lado;
    // Reads options in pairs; a final option with no value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray opcao(argv[i]);
        const QString valor = QString::fromLocal8Bit(argv[i + 1]);
        if (opcao == "--lado")
            lado.nome = valor;
        else if (opcao == "--banco")
            lado.banco = valor;
        else if (opcao == "--porta")
            lado.porta = valor.toInt();
    }
    // No --lado means this is not a side's process, so main goes on to run the bench.
    if (lado.nome.isEmpty())
        return false;
    QApplication app(argc, argv);
    if (lado.nome == u"lista")
        LadoLista(lado);
    else if (lado.nome == u"todos")
        LadoTodos(lado);
    else if (lado.nome == u"status")
        LadoStatus(lado);
    else
        BenchFail(QStringLiteral("lado desconhecido: ") + lado.nome);
    return true;
}
