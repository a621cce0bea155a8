// bench_search_form: the base search form over the demo's largest table, 100,000 orders, from
// the F6 key press to the filled grid, through the client and the middleware server. Beside
// each search: the same final SELECT opened plainly on the form's thread, and the longest time
// the form's thread could not run its event loop while the search ran (the hand-back of the
// rows and the grid's reload). One line per figure.
//
//   bench_search_form [--orders N] [--dir FOLDER]
//
// With --dir the database is kept in FOLDER and reused by later runs of the same size.
#include "app/data/u_DM.h"
#include "app/screens/Frm_Padrao.h"
#include "bench/common/benchprogram.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The orders as a register screen would search them.
class TFrmPedidos : public TFrmPadrao {
public:
    TFrmPedidos() {
        qryConsulta.setSql(QStringLiteral(
            "select cadorc.loja, cadorc.id, cadorc.data, cadorc.cliente, cadorc.vend, "
            "cadorc.valor, cadorc.status, cadorc.kv_status from cadorc where cadorc.id = :id"));
        sqlPadrao = qryConsulta.sql();
        Tabela = QStringLiteral("CADORC");
        QList<GridColumn> colunas;
        for (const char* campo : {"LOJA", "ID", "DATA", "CLIENTE", "VALOR", "KV_STATUS"}) {
            GridColumn c;
            c.field = c.caption = QString::fromLatin1(campo);
            colunas.append(c);
        }
        cxGrid->setColumns(colunas);
        FormCreate();
    }
    void CarregaCadastro() override {}
};

struct Medida {
    double segundos = 0;
    double parada = 0; // the longest stall of the form's event loop
    int linhas = 0;
};

Medida pesquisa(TFrmPedidos& form, const QString& texto, bool contenha) {
    (contenha ? form.RBContenha : form.RBComeca)->setChecked(true);
    form.EdtPesquisa->setText(texto);
    QElapsedTimer relogio;
    QElapsedTimer tique;
    qint64 parada = 0;
    QTimer batida;
    QObject::connect(&batida, &QTimer::timeout,
                     [&] { parada = std::max(parada, tique.restart()); });
    relogio.start();
    tique.start();
    batida.start(5);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(form.EdtPesquisa, &f6);
    while (form.Pesquisando())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Medida m;
    m.segundos = relogio.elapsed() / 1000.0;
    parada = std::max(parada, tique.elapsed());
    m.parada = parada / 1000.0;
    m.linhas = form.cxGrid->rowCount();
    return m;
}

double abreDireto(const QString& sql) {
    RemoteDataSet ds(&DM->DwConexao, QStringLiteral("direto"));
    ds.setSql(sql);
    QElapsedTimer relogio;
    relogio.start();
    ds.open();
    return relogio.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchDatabase database(ParseBenchOptions(argc, argv));
    BenchServer server(database);
    // The program's folder with its settings file, and no question left unanswered.
    QTemporaryDir pasta;
    PointProgramAtServer(pasta, database, server);
    ScriptedInteraction semPerguntas;
    new TDM(nullptr);

    int resultado = 0;
    try {
        TFrmPedidos form;
        form.show();
        struct Caso {
            const char* nome;
            const char* texto;
            bool contenha;
        };
        const Caso casos[] = {
            {"all orders (empty text)", "", true},
            {"contains a customer code", "00012", true},
            {"starts with a store code", "01", false},
        };
        pesquisa(form, QString(), true); // warms the server's caches
        for (const Caso& caso : casos) {
            const Medida m = pesquisa(form, QString::fromLatin1(caso.texto), caso.contenha);
            const double direto = abreDireto(form.qryConsulta.sql());
            std::printf("%s: rows %d\n", caso.nome, m.linhas);
            std::printf("%s: key press to filled grid seconds: %.3f\n", caso.nome, m.segundos);
            std::printf("%s: same SELECT opened plainly seconds: %.3f\n", caso.nome, direto);
            std::printf("%s: longest stall of the form's thread seconds: %.3f\n", caso.nome,
                        m.parada);
        }
        if (!semPerguntas.records().isEmpty())
            BenchFail(QStringLiteral("a pesquisa falhou: ") + semPerguntas.records().last().text);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "bench_search_form: %s\n", erro.what());
        resultado = 1;
    }
    delete DM;
    server.stop();
    return resultado;
}
