/*
 * Builds the orders screen on top of its generated form: the grid's columns, footer totals and
 * movements detail, the context menu, and the wiring of each signal through the guard helpers
 * LigaGuardado and ExecutaGuardado. Every load goes through FiltraOrcamento, which first yields to
 * a running tracking run. CarregaStatus then closes qryCADORC, resets the movements and opens both
 * datasets in one request; a load that is given up reloads the status shown before and rethrows.
 * The grid's current row and qryCADORC's record are kept in step in both directions, and most
 * per-order actions check TemPedido before reading the current order.
 */
#include "app/screens/u_frmORC.h"

#include "app/data/u_DM.h"
#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_LigaCampos.h"
#include "app/library/u_Localizador.h"
#include "app/screens/u_TeclaEsc.h"
#include "app/screens/u_frmMovOrc.h"
#include "app/screens/u_frmORCMovimentos.h"
#include "app/screens/u_frmORCStatus.h"
#include "platform/data/kvdatasetmodel.h"
#include "platform/data/kvremotewait.h"
#include "platform/widgets/gridview.h"
#include "platform/widgets/interaction.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Starts empty; the destructor clears it only while it still points at the screen being destroyed.
TfrmORC* frmORC = nullptr;

namespace {

constexpr int kTodos = 6;
// Shared by the value columns and by their footer sums, so a cell and its total read alike.
const QString kMascaraValor = QStringLiteral("#,##0.00");

// The base of every column builder here: it binds a dataset field to a caption and a width, which
// is 100 unless one is given.
GridColumn coluna(const QString& campo, const QString& titulo, int largura = 100) {
    GridColumn c;
    c.field = campo;
    c.caption = titulo;
    c.width = largura;
    return c;
}

// Bound to the grid but not shown.
GridColumn oculta(const QString& campo) {
    // The field name doubles as the caption, since it is never shown.
    GridColumn c = coluna(campo, campo);
    c.visible = false;
    return c;
}

GridColumn valor(const QString& campo, const QString& titulo) {
    // Money columns are right-aligned in both cell and header, 95 wide, formatted with the shared
    // mask.
    GridColumn c = coluna(campo, titulo, 95);
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.headerAlignment = Qt::AlignRight | Qt::AlignVCenter;
    c.format = kMascaraValor;
    return c;
}

GridColumn colunaStatus() {
    GridColumn c = coluna(QStringLiteral("KV_STATUS"), QStringLiteral("Status"), 110);
    // One lookup entry per status from kStatusEfetuado to kStatusFinalizado, so the cell shows the
    // status's short text and 16-pixel icon rather than its number; a value outside that range has
    // no entry.
    for (int status = kStatusEfetuado; status <= kStatusFinalizado; ++status)
        c.items.append({status, TextoCurtoStatus(status), QIcon(ImagemStatus(status, 16))});
    return c;
}

QList<GridColumn> colunasPedidos() {
    GridColumn pedido = coluna(QStringLiteral("ID"), QStringLiteral("Pedido"), 70);
    pedido.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    pedido.headerAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    GridColumn liquido = valor(QStringLiteral("VALOR"), QStringLiteral("Vr. Liquido"));
    liquido.foreground = QColor(0, 0, 255);
    // The list order is the grid's column order; KV_STATUS is bound twice, once as the visible
    // lookup column and once through oculta.
    return {colunaStatus(),
            oculta(QStringLiteral("LOJA")),
            pedido,
            coluna(QStringLiteral("DATA"), QStringLiteral("Data"), 145),
            coluna(QStringLiteral("CODCLI"), QStringLiteral("Cliente"), 70),
            coluna(QStringLiteral("CLIENTE"), QStringLiteral("Nome"), 240),
            oculta(QStringLiteral("CPF")),
            oculta(QStringLiteral("FONE1")),
            oculta(QStringLiteral("FONE2")),
            oculta(QStringLiteral("VEND")),
            coluna(QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"), 160),
            valor(QStringLiteral("VALOR_BRUTO"), QStringLiteral("Vr. Bruto")),
            valor(QStringLiteral("DESCONTO"), QStringLiteral("Desconto")),
            valor(QStringLiteral("FRETE"), QStringLiteral("Frete")),
            liquido,
            oculta(QStringLiteral("STATUS")),
            oculta(QStringLiteral("VENDA")),
            oculta(QStringLiteral("OBSERVACAO")),
            oculta(QStringLiteral("KV_STATUS")),
            oculta(QStringLiteral("KV_IDUSUARIO")),
            coluna(QStringLiteral("KV_CORREIOS_STATUS"), QStringLiteral("Status Correios"), 260),
            coluna(QStringLiteral("KV_DATA_HORA"), QStringLiteral("últ. movimento"), 145),
            oculta(QStringLiteral("KV_OBS_RAPIDA")),
            oculta(QStringLiteral("KV_TIPO_FRETE")),
            oculta(QStringLiteral("KV_RASTREIO")),
            coluna(QStringLiteral("USUARIO"), QStringLiteral("Usuario"), 120)};
}

// LOJA and CODIGO_ORCAMENTO stay hidden; they are the fields CriaGrade matches against each
// order's LOJA and ID.
QList<GridColumn> colunasMovimentos() {
    return {coluna(QStringLiteral("STATUS_"), QStringLiteral("Status"), 140),
            coluna(QStringLiteral("DATA_HORA"), QStringLiteral("Data/Hora"), 145),
            coluna(QStringLiteral("NOME"), QStringLiteral("Usuario"), 120),
            coluna(QStringLiteral("OBS"), QStringLiteral("Observações"), 360),
            oculta(QStringLiteral("LOJA")),
            oculta(QStringLiteral("CODIGO_ORCAMENTO")),
            oculta(QStringLiteral("TIPO")),
            oculta(QStringLiteral("IDUSUARIO"))};
}

QList<GridSummary> rodape() {
    // The count over ID gives the number of listed orders; the four value columns are summed with
    // the money mask.
    return {{QStringLiteral("ID"), GridSummaryKind::Count, QStringLiteral("#,#00 registros"), {}},
            {QStringLiteral("VALOR_BRUTO"), GridSummaryKind::Sum, kMascaraValor, {}},
            {QStringLiteral("DESCONTO"), GridSummaryKind::Sum, kMascaraValor, {}},
            {QStringLiteral("FRETE"), GridSummaryKind::Sum, kMascaraValor, {}},
            {QStringLiteral("VALOR"), GridSummaryKind::Sum, kMascaraValor, {}}};
}

// The rows of a list just closed go back to the system. The next list is decoded on the
// request's own thread, into another of the allocator's arenas, which would not reuse their
// memory: the screen would hold the room of two lists.
void DevolveMemoriaLiberada() {
#if defined(__GLIBC__)
    // A pad of 0 keeps no spare room at the top of the heap.
    malloc_trim(0);
#endif
}

QString campoPedido(const QString& nome) {
    // Reads the record qryCADORC stands on; the callers here check TemPedido first.
    return DM->qryCADORC.fieldByName(nome).asString();
}

// The note of a movement row, edited in a small form of its own.
class TfrmObsMovimento : public QDialog {
public:
    // The memo starts with the current note; OK accepts and Cancel rejects, and the caller reads
    // the memo only after an accept.
    explicit TfrmObsMovimento(const QString& texto) {
        setWindowTitle(QStringLiteral("Observações"));
        resize(420, 220);
        auto* layout = new QVBoxLayout(this);
        memo = new QPlainTextEdit(texto, this);
        layout->addWidget(memo);
        botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(botoes);
        connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QPlainTextEdit* memo;
    QDialogButtonBox* botoes;
};

} // namespace

// Hoje defaults to the system clock; both table models sit on the data module's sources, so the
// grid shows whatever those datasets hold.
TfrmORC::TfrmORC(QWidget* parent)
    : QWidget(parent), Hoje([] { return QDate::currentDate(); }),
      grupoStatus_(new QButtonGroup(this)),
      modeloPedidos_(new DataSetTableModel(&DM->dsCADORC, this)),
      modeloMovimentos_(new DataSetTableModel(&DM->dsListaMovOrc, this)),
      movimentos_(new TMovimentosPedidos(this)) {
    setupUi(this);
    const QList<QRadioButton*> itens = {rgpStatusItem0, rgpStatusItem1, rgpStatusItem2,
                                        rgpStatusItem3, rgpStatusItem4, rgpStatusItem5,
                                        rgpStatusItem6};
    // Button ids equal their positions 0..6, so checkedId is directly the status index, or -1
    // while none is checked.
    for (int i = 0; i < itens.size(); ++i)
        grupoStatus_->addButton(itens[i], i);
    // The observations float over the screen, hidden until asked for.
    dxDockPanel1->setParent(this, Qt::Tool);
    dxDockPanel1->setGeometry(472, 264, 371, 181);
    dxDockPanel1->hide();
    // The floating memo is tied to the current order's KV_OBS_RAPIDA through dsCADORC;
    // butSalvarObsClick posts it.
    EditaCampo(DM->dsCADORC, QStringLiteral("KV_OBS_RAPIDA"), cxDBMemo1);
    CriaGrade();
    CriaMenu();
    LigaEventos();
}

TfrmORC::~TfrmORC() {
    if (frmORC == this)
        frmORC = nullptr;
}

void TfrmORC::CriaGrade() {
    cxGrid2->setColumns(colunasPedidos());
    cxGrid2->setRowIndicatorVisible(true);
    cxGrid2->setNavigatorVisible(true);
    cxGrid2->setSummaries(rodape());
    // Each order's detail rows are the movements whose LOJA and CODIGO_ORCAMENTO equal the order's
    // LOJA and ID.
    cxGrid2->setDetail(modeloMovimentos_, {QStringLiteral("LOJA"), QStringLiteral("ID")},
                       {QStringLiteral("LOJA"), QStringLiteral("CODIGO_ORCAMENTO")},
                       colunasMovimentos());
    cxGrid2->setFormatter(FormataValor);
    // Every row's text colour comes from cxGridDBTableView2CustomDrawCell.
    cxGrid2->setRowStyleHook([this](int linha, GridRowStyle& estilo) {
        cxGridDBTableView2CustomDrawCell(linha, estilo);
    });
    LocalizaGrade(*cxGrid2);
    // The model is attached last, after columns, totals, detail and formatter are in place.
    cxGrid2->setModel(modeloPedidos_);
}

void TfrmORC::CriaMenu() {
    PopupMenu2 = new QMenu(this);
    Movimentar1 = PopupMenu2->addAction(QIcon(ImagemStatus(kStatusEnviado, 16)),
                                        QStringLiteral("Movimentar"));
    Observaes1 = PopupMenu2->addAction(QStringLiteral("Observações"));
    Imprimir1 = PopupMenu2->addAction(QStringLiteral("Imprimir"));
    ImprimirBobina1 = PopupMenu2->addAction(QStringLiteral("Imprimir Bobina"));
    CarregarXML1 = PopupMenu2->addAction(QStringLiteral("Carregar XML"));
    ImprimirNFe1 = PopupMenu2->addAction(QStringLiteral("Imprimir NF-e"));
    // Refreshed on each opening, so the NF-e item follows the order current at that moment.
    connect(PopupMenu2, &QMenu::aboutToShow, this,
            [this] { ExecutaGuardado([this] { PopupMenu2Popup(); }); });
    LigaGuardado(Movimentar1, &QAction::triggered, this, [this] { Movimentar1Click(); });
    LigaGuardado(Observaes1, &QAction::triggered, this, [this] { Observaes1Click(); });
    LigaGuardado(Imprimir1, &QAction::triggered, this, [this] { Imprimir1Click(); });
    LigaGuardado(ImprimirBobina1, &QAction::triggered, this, [this] { ImprimirBobina1Click(); });
    LigaGuardado(CarregarXML1, &QAction::triggered, this, [this] { CarregarXML1Click(); });
    LigaGuardado(ImprimirNFe1, &QAction::triggered, this, [this] { ImprimirNFe1Click(); });
    cxGrid2->setContextMenuHook([this](const QPoint& onde) { PopupMenu2->popup(onde); });
}

void TfrmORC::LigaEventos() {
    LigaGuardado(grupoStatus_, &QButtonGroup::idClicked, this, [this] { rgpStatusClick(); });
    LigaGuardado(butSair, &QPushButton::clicked, this, [this] { butSairClick(); });
    LigaGuardado(butExportar, &QPushButton::clicked, this, [this] { butExportarClick(); });
    LigaGuardado(butRastreioCorreios, &QPushButton::clicked, this,
                 [this] { butRastreioCorreiosClick(); });
    LigaGuardado(butSalvarObs, &QPushButton::clicked, this, [this] { butSalvarObsClick(); });
    LigaGuardado(cxGrid2, &GridView::rowDoubleClicked, this,
                 [this] { cxGridDBTableView2CellDblClick(); });
    // The detail row index reaches EditaObservacaoMovimento, which places qryListaMovOrc on it.
    connect(cxGrid2, &GridView::detailRowDoubleClicked, this, [this](int, int linha) {
        ExecutaGuardado([this, linha] { EditaObservacaoMovimento(linha); });
    });
    // The orders dataset and the grid stand on the same order, whichever of them moves.
    connect(cxGrid2, &GridView::currentRowChanged, this, [this](int linha) {
        ExecutaGuardado([linha] {
            // No row to follow: the list emptied, or the data module's datasets are going away
            // with it (the data module is already cleared then).
            if (linha < 0)
                return;
            RemoteDataSet& pedidos = DM->qryCADORC;
            // setRecNo counts from 1 and grid rows from 0, so row 0 is record 1; the bound check
            // skips a row the dataset no longer holds.
            if (pedidos.active() && linha < pedidos.recordCount())
                pedidos.setRecNo(linha + 1);
        });
    });
    connect(&DM->dsCADORC, &DataSource::currentChanged, this, [this](int linha) {
        // Without this check, the two connections would keep echoing each row change back to each
        // other.
        if (linha != cxGrid2->currentRow())
            cxGrid2->setCurrentRow(linha);
    });
    // An order's movements are fetched when its detail is first shown, or it becomes current.
    connect(cxGrid2, &GridView::rowExpanded, this, [this](int linha) {
        ExecutaGuardado([this, linha] { movimentos_->Mostra(Pedido(linha)); });
    });
    // The second connection on the same signal; both run on each change, this one only for a real
    // row.
    connect(cxGrid2, &GridView::currentRowChanged, this, [this](int linha) {
        if (linha >= 0)
            ExecutaGuardado([this, linha] { movimentos_->Seleciona(Pedido(linha)); });
    });
    // Esc goes through the exit button's click, so it takes the same guarded path as a mouse
    // click.
    LigaEsc(*this, [this] { FormKeyDown(Qt::Key_Escape); });
}

int TfrmORC::ItemIndex() const {
    return grupoStatus_->checkedId();
}

void TfrmORC::SetItemIndex(int indice) {
    // An index with no button, such as -1, leaves the choice as it is.
    if (QAbstractButton* item = grupoStatus_->button(indice))
        item->setChecked(true);
}

bool TfrmORC::TemPedido() const {
    return DM->qryCADORC.active() && !DM->qryCADORC.isEmpty();
}

ChavePedido TfrmORC::Pedido(int linha) const {
    // Reads the grid rather than the dataset, so it works for rows other than the current one.
    return {cxGrid2->value(linha, QStringLiteral("LOJA")).toString(),
            cxGrid2->value(linha, QStringLiteral("ID")).toInt()};
}

void TfrmORC::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Window-system shows, such as a restore from minimized, neither maximize nor reload.
    if (evento->spontaneous())
        return;
    // mostrado_ lets only the first show maximize the MDI frame; each later non-spontaneous show
    // still reloads through FormShow.
    if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()); janela && !mostrado_)
        janela->showMaximized();
    mostrado_ = true;
    ExecutaGuardado([this] { FormShow(); });
}

void TfrmORC::closeEvent(QCloseEvent* evento) {
    // A tracking run holds the list: it is given up first, and the screen closes after it.
    if (DesisteDoRastreio([this] { butSairClick(); })) {
        // The screen stays open for now; RastrearObjetosCorreios runs butSairClick once the run
        // has ended.
        evento->ignore();
        return;
    }
    ExecutaGuardado([this] { FormClose(); });
    QWidget::closeEvent(evento);
}

void TfrmORC::FormShow() {
    dxDockPanel1->hide();
    FiltraOrcamento(ItemIndex());
}

void TfrmORC::FormClose() {
    dxDockPanel1->hide();
    // Closing drops the rows, so the closed screen holds no order data.
    DM->qryCADORC.close();
}

void TfrmORC::FormKeyDown(int tecla) {
    if (tecla == Qt::Key_Escape)
        butSair->click();
}

void TfrmORC::butSairClick() {
    // The screen lives in its MDI frame: closing the frame frees both.
    if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
        janela->close();
    else
        close();
}

void TfrmORC::rgpStatusClick() {
    FiltraOrcamento(ItemIndex());
}

void TfrmORC::FiltraOrcamento(int status) {
    // A tracking run holds the list: it is given up first, and the list changes after it.
    if (DesisteDoRastreio([this, status] { FiltraOrcamento(status); }))
        return;
    // What brings the orders on screen back if the user gives the load up: their status and
    // the order the list stood on. The rows themselves go now: kept aside, they and the new
    // ones would be two lists alive at once. An unsaved note is dropped, as closing the list
    // always did.
    const int mostrado = statusMostrado_;
    // Taken before the load, because CarregaStatus closes qryCADORC and its current record with
    // it.
    const std::optional<ChavePedido> atual =
        TemPedido() ? std::optional(PedidoAtual()) : std::nullopt;
    try {
        CarregaStatus(status);
    } catch (const ERemoteGivenUp&) {
        // The choice goes back to the status shown, loaded again; given up too, the list
        // stays empty under it.
        if (mostrado >= 0) {
            SetItemIndex(mostrado);
            CarregaStatus(mostrado);
            if (atual)
                VaiParaPedido(*atual);
        }
        // The original give-up still reaches the caller's guard after the restore.
        throw;
    }
}

void TfrmORC::CarregaStatus(int status) {
    DM->qryCADORC.close();
    // Called just after the close, while the former list's memory is free and before the new one
    // arrives.
    DevolveMemoriaLiberada();
    // The movements come order by order as their details are shown; a fetch for the former
    // status still running is ignored when it ends.
    movimentos_->Reinicia();
    DM->DefineStatusPedidos(ParametroStatus(status));
    // qryListaMovOrc and qryCADORC travel in one request, so the movements and the orders come
    // from the same load.
    const BatchOpenResult resultado =
        DM->DwConexao.openDataSets({&DM->qryListaMovOrc, &DM->qryCADORC});
    // Reached only when the request returns, so a load given up by exception leaves the former
    // status here for FiltraOrcamento to restore; an error result still counts as shown.
    statusMostrado_ = status;
    cxGrid2->setColumnVisible(QStringLiteral("KV_CORREIOS_STATUS"), status > 3);
    butRastreioCorreios->setVisible(status == kStatusEnviado);
    if (resultado.error)
        DM->ExibeErroDeCarga(resultado.message);
}

QVariant TfrmORC::ParametroStatus(int status) {
    // Example: index 6 gives "%", index 2 gives the number 2.
    return status == kTodos ? QVariant(QStringLiteral("%")) : QVariant(status);
}

bool TfrmORC::VaiParaPedido(const ChavePedido& pedido) {
    RemoteDataSet& pedidos = DM->qryCADORC;
    // A compound locate on LOJA and ID; an inactive dataset counts as not found.
    return pedidos.active() && pedidos.locate(QStringLiteral("LOJA;ID"), {pedido.loja, pedido.id});
}

ChavePedido TfrmORC::PedidoAtual() const {
    return {campoPedido(QStringLiteral("LOJA")),
            DM->qryCADORC.fieldByName(QStringLiteral("ID")).asInteger()};
}

void TfrmORC::cxGridDBTableView2CustomDrawCell(int linha, GridRowStyle& estilo) const {
    const QVariant status = cxGrid2->value(linha, QStringLiteral("KV_STATUS"));
    // The colour depends on the status, the order's DATA, its last movement time and Hoje(), which
    // a test can replace.
    estilo.foreground = CorDoPedido(status.toInt(), cxGrid2->value(linha, QStringLiteral("DATA")),
                                    cxGrid2->value(linha, QStringLiteral("KV_DATA_HORA")), Hoje());
}

void TfrmORC::cxGridDBTableView2CellDblClick() {
    Movimentar1Click();
}

void TfrmORC::cxGrid2DBTableView1CellClick() {}

void TfrmORC::PopupMenu2Popup() {
    ImprimirNFe1->setEnabled(TemPedido() && !campoPedido(QStringLiteral("KV_CHAVE_NFE")).isEmpty());
}

void TfrmORC::Movimentar1Click() {
    if (!TemPedido())
        return;
    // Rights are checked for the step after the order's current status, the one the movement
    // window will show.
    const int passo =
        ProximoPasso(DM->qryCADORC.fieldByName(QStringLiteral("KV_STATUS")).asInteger());
    if (!DM->DireitoConcedido(DireitoDoPasso(passo))) {
        DM->Alerta(QStringLiteral("Atenção!"), QStringLiteral("Acesso negado!"));
        return;
    }
    // An open movement window is reused as it stands; otherwise a new one is made for this step.
    if (!frmMovOrc)
        frmMovOrc = new TfrmMovOrc(nullptr, passo);
    // Each movement gets a fresh window: it is freed when it closes, however it closes.
    const std::unique_ptr<TfrmMovOrc> janela(frmMovOrc);
    interaction().execDialog(*janela);
}

void TfrmORC::Observaes1Click() {
    dxDockPanel1->show();
    dxDockPanel1->raise();
}

void TfrmORC::butSalvarObsClick() {
    RemoteDataSet& pedidos = DM->qryCADORC;
    // An open edit is posted as is.
    if (pedidos.state() == DataSetState::Edit) {
        pedidos.post();
    } else if (pedidos.active() && !pedidos.isEmpty() && pedidos.pendingChanges() > 0) {
        // The last save failed: posting the row again saves what is still pending.
        pedidos.edit();
        pedidos.post();
    }
    // The panel hides even if nothing needed saving.
    dxDockPanel1->hide();
}

void TfrmORC::Imprimir1Click() {
    if (TemPedido())
        DM->ImprimePedidoA4(PedidoAtual().loja, PedidoAtual().id);
}

void TfrmORC::ImprimirBobina1Click() {
    if (TemPedido())
        DM->ImprimePedidoESC_POS(PedidoAtual().loja, PedidoAtual().id);
}

void TfrmORC::CarregarXML1Click() {
    if (TemPedido())
        DM->CarregaXMLPedido();
}

void TfrmORC::ImprimirNFe1Click() {
    // The check is repeated here, so the action refuses with "Pedido sem NF-e" however it was
    // triggered.
    if (TemPedido() && !campoPedido(QStringLiteral("KV_CHAVE_NFE")).isEmpty())
        DM->ImprimeXML();
    else
        DM->Alerta(QStringLiteral("Erro"), QStringLiteral("Pedido sem NF-e"));
}

void TfrmORC::butExportarClick() {
    // The grid is found by its object name; without one, nothing is exported.
    auto* grade = findChild<GridView*>(QStringLiteral("cxGrid2"));
    if (!grade)
        return;
    // The file holds the movements of every open detail.
    movimentos_->Aguarda();
    const QString arquivo = DM->ExportacxGrid(*grade);
    // An empty path opens nothing.
    if (!arquivo.isEmpty())
        interaction().openWithDesktop(QUrl::fromLocalFile(arquivo));
}

void TfrmORC::butRastreioCorreiosClick() {
    RastrearObjetosCorreios();
}

void TfrmORC::EditaObservacaoMovimento(int linhaDetalhe) {
    RemoteDataSet& movimentos = DM->qryListaMovOrc;
    // A detail row outside qryListaMovOrc's records, or a closed dataset, edits nothing.
    if (!movimentos.active() || linhaDetalhe < 0 || linhaDetalhe >= movimentos.recordCount())
        return;
    movimentos.setRecNo(linhaDetalhe + 1);
    TfrmObsMovimento janela(movimentos.fieldByName(QStringLiteral("OBS")).asString());
    // Cancel leaves the movement row untouched; only an accepted dialog edits and posts it.
    if (interaction().execDialog(janela) != QDialog::Accepted)
        return;
    movimentos.edit();
    movimentos.fieldByName(QStringLiteral("OBS")).setAsString(janela.memo->toPlainText());
    movimentos.post();
}
