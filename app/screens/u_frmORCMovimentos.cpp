#include "app/screens/u_frmORCMovimentos.h"

#include "app/library/u_Guarda.h"
#include "platform/data/kvdatasetrows.h"
#include "platform/data/kvdetachedopen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>

#include <algorithm>
#include <future>

namespace {

// Orders the SQL of qryListaMovOrc names one by one. Past them it selects every movement of the
// status, as the list of every order's movements did: the rows fetched stay as they are, and
// only a refresh brings all the others.
constexpr qsizetype kMaximoPedidos = 2000;
// Orders one fetch asks for.
constexpr qsizetype kPedidosPorBusca = 200;
// While qryListaMovOrc holds an edit not saved, fetched rows wait and try again this often.
constexpr int kEsperaMs = 100;

QList<ChavePedido> emOrdem(const QSet<ChavePedido>& pedidos) {
    QList<ChavePedido> lista = pedidos.values();
    std::sort(lista.begin(), lista.end(), [](const ChavePedido& a, const ChavePedido& b) {
        return a.loja != b.loja ? a.loja < b.loja : a.id < b.id;
    });
    return lista;
}

// Marks a join of rows: the reload of qryListaMovOrc it makes is no reload from elsewhere.
class Juntando {
public:
    explicit Juntando(bool& juntando) : juntando_(juntando) { juntando_ = true; }
    ~Juntando() { juntando_ = false; }

private:
    bool& juntando_;
};

} // namespace

// One fetch: its own copy of qryListaMovOrc and of the connection, what it asked for and how
// it ended.
struct TMovimentosPedidos::Busca {
    explicit Busca(RemoteDataSet& lote) : abertura(lote), fim(pronta.get_future().share()) {}

    DetachedOpen abertura;
    QList<ChavePedido> pedidos;
    bool mostrados = false; // holds an order whose detail is open: a failure is told
    int geracao = 0;
    QString erro;
    std::promise<void> pronta;
    std::shared_future<void> fim;
};

TMovimentosPedidos::TMovimentosPedidos(QObject* parent)
    : QObject(parent), lote_(&DM->DwConexao, QStringLiteral("qryListaMovOrc")) {
    DeclaraListaMovOrc(lote_);
    novaTentativa_.setSingleShot(true);
    novaTentativa_.setInterval(kEsperaMs);
    connect(&novaTentativa_, &QTimer::timeout, this,
            [this] { ExecutaGuardado([this] { TentaJuntar(); }); });
    // A refresh or a new list: a fetch on its way is stale. A refresh of every movement of the
    // status leaves nothing to fetch.
    connect(&DM->dsListaMovOrc, &DataSource::dataSetChanged, this, [this] {
        if (juntando_)
            return;
        ++geracao_;
        const RemoteDataSet& movimentos = DM->qryListaMovOrc;
        todos_ = todos_ || (movimentos.active() && movimentos.sql() == SqlListaMovOrcDoStatus());
    });
}

TMovimentosPedidos::~TMovimentosPedidos() = default;

void TMovimentosPedidos::Reinicia() {
    ++geracao_;
    busca_.reset();
    esperando_.reset();
    novaTentativa_.stop();
    carregados_.clear();
    mostrados_.clear();
    atual_.reset();
    todos_ = false;
    lote_.close();
    DM->qryListaMovOrc.setSql(SqlListaMovOrc({}));
}

void TMovimentosPedidos::Mostra(const ChavePedido& pedido) {
    if (Carregado(pedido))
        return;
    if (!mostrados_.contains(pedido))
        mostrados_.append(pedido);
    Proxima();
}

void TMovimentosPedidos::Seleciona(const ChavePedido& pedido) {
    atual_ = pedido;
    Proxima();
}

bool TMovimentosPedidos::Carregado(const ChavePedido& pedido) const {
    return todos_ || carregados_.contains(pedido);
}

bool TMovimentosPedidos::Ocupado() const {
    return busca_ || esperando_ || !Faltando().isEmpty();
}

QList<ChavePedido> TMovimentosPedidos::Faltando() const {
    QList<ChavePedido> faltando;
    for (const ChavePedido& pedido : mostrados_) {
        if (!Carregado(pedido))
            faltando.append(pedido);
    }
    if (atual_ && !Carregado(*atual_) && !faltando.contains(*atual_))
        faltando.append(*atual_);
    return faltando;
}

void TMovimentosPedidos::Proxima() {
    if (busca_ || esperando_ || !DM->qryListaMovOrc.active())
        return;
    const QList<ChavePedido> faltando = Faltando().mid(0, kPedidosPorBusca);
    if (faltando.isEmpty())
        return;
    // The copy takes the parameter "status" of qryListaMovOrc.
    CopySqlAndParams(DM->qryListaMovOrc, lote_);
    lote_.setSql(SqlListaMovOrc(faltando));
    auto busca = std::make_shared<Busca>(lote_);
    busca->pedidos = faltando;
    busca->mostrados = std::any_of(faltando.begin(), faltando.end(), [this](const auto& pedido) {
        return mostrados_.contains(pedido);
    });
    busca->geracao = geracao_;
    RelataStatusNaInterface(busca->abertura.connection());
    busca_ = busca;
    QThreadPool::globalInstance()->start(
        [busca, destino = QPointer<TMovimentosPedidos>(this)]() mutable {
            try {
                busca->abertura.run();
            } catch (const std::exception& erro) {
                busca->erro = MensagemDe(erro);
            }
            // Handed back through the application, which outlives this object.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [busca, destino = std::move(destino)] {
                    if (destino)
                        ExecutaGuardado([&] { destino->Chegou(busca); });
                },
                Qt::QueuedConnection);
            busca->pronta.set_value();
        });
}

void TMovimentosPedidos::Chegou(const std::shared_ptr<Busca>& busca) {
    // A fetch of a list gone, or one Aguarda already took.
    if (busca != busca_)
        return;
    busca_.reset();
    if (busca->geracao != geracao_) {
        Proxima(); // fetched again
        return;
    }
    if (!busca->erro.isEmpty()) {
        Falhou(*busca);
        Proxima();
        return;
    }
    busca->abertura.install();
    esperando_ = busca;
    TentaJuntar();
}

void TMovimentosPedidos::Falhou(const Busca& busca) {
    // Asked for again when shown again: fetched again at once, they would fail again.
    for (const ChavePedido& pedido : busca.pedidos) {
        mostrados_.removeAll(pedido);
        if (atual_ == pedido)
            atual_.reset();
    }
    if (busca.mostrados)
        DM->ExibeErroDeCarga(busca.erro);
}

void TMovimentosPedidos::TentaJuntar() {
    if (!esperando_)
        return;
    if (esperando_->geracao != geracao_) {
        esperando_.reset();
        lote_.close();
    } else if (!Junta()) {
        novaTentativa_.start();
        return;
    }
    esperando_.reset();
    Proxima();
}

bool TMovimentosPedidos::Junta() {
    RemoteDataSet& movimentos = DM->qryListaMovOrc;
    // Edits not saved would be lost with the reload.
    if (!movimentos.active() || movimentos.state() != DataSetState::Browse ||
        movimentos.pendingChanges() > 0)
        return false;
    std::vector<QVariantList> linhas = RowsOf(movimentos);
    for (int linha = 0; linha < lote_.recordCount(); ++linha)
        linhas.push_back(RowAs(lote_, linha, movimentos));
    lote_.close();
    for (const ChavePedido& pedido : esperando_->pedidos)
        carregados_.insert(pedido);
    mostrados_.removeIf([this](const ChavePedido& pedido) { return Carregado(pedido); });
    const int registro = movimentos.recNo();
    {
        const Juntando marca(juntando_);
        {
            // Setting the SQL closes the dataset, and the rows come back at once below: its
            // views hear only of the new rows, which leave the old ones where they were.
            const QSignalBlocker quieto(&DM->dsListaMovOrc);
            movimentos.setSql(todos_ || carregados_.size() > kMaximoPedidos
                                  ? SqlListaMovOrcDoStatus()
                                  : SqlListaMovOrc(emOrdem(carregados_)));
        }
        SetRows(movimentos, std::move(linhas));
    }
    if (registro > 1)
        movimentos.setRecNo(registro);
    emit Carregou();
    return true;
}

void TMovimentosPedidos::Aguarda() {
    for (;;) {
        if (busca_) {
            const std::shared_ptr<Busca> busca = busca_;
            busca->fim.wait();
            Chegou(busca);
        } else if (esperando_) {
            TentaJuntar();
            if (esperando_)
                return; // an edit not saved holds them back
        } else {
            Proxima();
            if (!busca_)
                return; // nothing left, or no list
        }
    }
}
