#pragma once
// The movements under the orders list, fetched when an order's detail is first shown (its row
// opened, or made current) rather than with the list: on a database of 100,000 orders those of
// every order cost more than the list itself, in time and in memory. Each fetch runs on the
// shared thread pool with copies of the dataset and of the connection (DetachedOpen); its rows
// join those qryListaMovOrc holds, which keeps them until the list is loaded again, and whose
// SQL always names exactly the orders fetched, so that a refresh brings them all back.
#include "app/data/u_DM.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

class TMovimentosPedidos : public QObject {
    Q_OBJECT
public:
    explicit TMovimentosPedidos(QObject* parent = nullptr);
    ~TMovimentosPedidos() override;

    // A new list: what was fetched is forgotten and qryListaMovOrc (closed) takes the SQL of
    // no order. A fetch still running is ignored when it ends.
    void Reinicia();
    // An order whose detail opened: its movements are fetched unless they were.
    void Mostra(const ChavePedido& pedido);
    // The current order: its movements are fetched unless they were, or unless another order
    // becomes current before their turn.
    void Seleciona(const ChavePedido& pedido);
    // Whether qryListaMovOrc holds the movements of the order.
    bool Carregado(const ChavePedido& pedido) const;
    // Whether a fetch runs or waits, or an order waits for one.
    bool Ocupado() const;
    // Returns once every order asked for is fetched (or its fetch failed), or once the rows
    // fetched wait for an edit of qryListaMovOrc to be saved.
    void Aguarda();

signals:
    // Movements joined qryListaMovOrc.
    void Carregou();

private:
    struct Busca;

    QList<ChavePedido> Faltando() const;
    void Proxima();
    void Chegou(const std::shared_ptr<Busca>& busca);
    void Falhou(const Busca& busca);
    bool Junta();
    void TentaJuntar();

    RemoteDataSet lote_; // declared like qryListaMovOrc; each fetch runs a copy of it
    QSet<ChavePedido> carregados_;
    QList<ChavePedido> mostrados_; // asked for by a detail that opened, oldest first
    std::optional<ChavePedido> atual_;
    // Every movement of the status is in: a refresh brought them (when too many orders were
    // fetched one by one to name them in a statement).
    bool todos_ = false;
    std::shared_ptr<Busca> busca_;     // running
    std::shared_ptr<Busca> esperando_; // its rows in lote_, waiting for qryListaMovOrc
    // Changes whenever qryListaMovOrc is loaded by anything but a join: a fetch that started
    // before is stale.
    int geracao_ = 0;
    bool juntando_ = false;
    QTimer novaTentativa_;
};
