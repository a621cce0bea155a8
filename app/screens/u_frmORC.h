#pragma once
// The orders screen ("Acompanhamento de Pedido"): the orders of one chosen status, or of all,
// with their movements as detail rows, each order coloured by how long it has stood still,
// and every per-order action: the next movement, the quick observation, the A4 and receipt
// prints, the NF-e XML and its DANFE, the export of the list and postal tracking of shipped
// orders. It works on the data module's qryCADORC and qryListaMovOrc and holds no data of its
// own. Opened from the ribbon's "Pedido Venda" as a maximized MDI child, created once; it
// frees itself on close and clears frmORC.
#include "ui_frmORC.h"

#include "app/data/u_DM.h"
#include "platform/net/kvhttp.h"

#include "posprinter/util/kvdatetime.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DataSetTableModel;
class TMovimentosPedidos;
class QButtonGroup;
class QMenu;
class QAction;
struct GridRowStyle;

class TfrmORC : public QWidget, public Ui::TfrmORC {
    Q_OBJECT
public:
    explicit TfrmORC(QWidget* parent = nullptr);
    ~TfrmORC() override;

    // The context menu and its items.
    QMenu* PopupMenu2;
    QAction* Movimentar1;
    QAction* Observaes1;
    QAction* Imprimir1;
    QAction* ImprimirBobina1;
    QAction* CarregarXML1;
    QAction* ImprimirNFe1;

    // Today's date for the row colours; the clock's unless a test sets another.
    std::function<QDate()> Hoje;

    // The status choice: 0..5 a status, 6 "Todos".
    int ItemIndex() const;
    void SetItemIndex(int indice);

    // Reloads both lists for a status index in one server request; a failure is shown and
    // leaves the lists empty.
    void FiltraOrcamento(int status);

    // Postal tracking: the status line of one code (empty when the request or its reading
    // failed), and the tracking of every listed order that has a code.
    QString RastreiaObjetoCorreios(const QString& objeto);
    void RastrearObjetosCorreios();
    TDateTime JSONDate_To_Datetime(const QString& JSONDate);

    // Handlers.
    void FormShow();
    void FormClose();
    void FormKeyDown(int tecla);
    void rgpStatusClick();
    void cxGridDBTableView2CustomDrawCell(int linha, GridRowStyle& estilo) const;
    void cxGridDBTableView2CellDblClick();
    void cxGrid2DBTableView1CellClick();
    void PopupMenu2Popup();
    void Movimentar1Click();
    void Observaes1Click();
    void butSalvarObsClick();
    void Imprimir1Click();
    void ImprimirBobina1Click();
    void CarregarXML1Click();
    void ImprimirNFe1Click();
    void butExportarClick();
    void butRastreioCorreiosClick();
    void butSairClick();
    // A movement's note edited from its detail row.
    void EditaObservacaoMovimento(int linhaDetalhe);

    // The movements under the list, fetched as each order's detail is first shown.
    TMovimentosPedidos& Movimentos() const { return *movimentos_; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void CriaGrade();
    void CriaMenu();
    void LigaEventos();
    // Whether the orders list stands on an order.
    bool TemPedido() const;
    // The key of an order of the list, by its grid row.
    ChavePedido Pedido(int linha) const;
    // The tracking of one code: the status line, or nothing when the request failed or its
    // answer could not be read (already told when it failed).
    std::optional<QString> ConsultaObjetoCorreios(const QString& objeto);
    // The same, raising the request's failure (ECorreios when it got no usable answer), and
    // ERemoteGivenUp when `desistencia` is cancelled.
    std::optional<QString> LeStatusCorreios(const QString& objeto,
                                            const std::shared_ptr<HttpCancel>& desistencia);

    // A tracking run: the orders listed when it started, with their codes, and what gave it
    // up.
    struct ObjetoRastreado {
        ChavePedido pedido;
        QString codigo;
    };
    struct CorridaRastreio {
        QList<ObjetoRastreado> objetos;
        std::shared_ptr<HttpCancel> desistencia = std::make_shared<HttpCancel>();
        bool desistida = false;       // by a change of status or the screen's close
        std::function<void()> depois; // that change or close, once the run has let go
    };
    QList<ObjetoRastreado> ObjetosListados() const;
    void RastreiaCorrida(const CorridaRastreio& corrida);
    // Stores the status line in the order's row, when the order is still listed.
    void GravaStatusCorreios(const ChavePedido& pedido, const QString& status);
    // Gives the run in progress up and runs `depois` once it has ended; false without a run.
    bool DesisteDoRastreio(std::function<void()> depois);
    CorridaRastreio* corrida_ = nullptr;

    QButtonGroup* grupoStatus_;
    DataSetTableModel* modeloPedidos_;
    DataSetTableModel* modeloMovimentos_;
    TMovimentosPedidos* movimentos_;
    bool mostrado_ = false;
    // The status dataset parameter of a status choice: the status, or "%" for every one.
    static QVariant ParametroStatus(int status);
    // Both lists loaded for a status index in one server request.
    void CarregaStatus(int status);
    // Puts the orders dataset, and so the grid, on the order; false when it is not listed.
    bool VaiParaPedido(const ChavePedido& pedido);
    // The key of the order the orders dataset stands on.
    ChavePedido PedidoAtual() const;

    int statusMostrado_ = -1; // the status whose orders the grid shows
};

extern TfrmORC* frmORC;
