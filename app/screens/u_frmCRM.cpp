/*
 * Builds and runs the CRM screen over two datasets of the data module. qryCRM is the contact
 * detail, shown in cxGrid2, and qryCRM_Resumo holds the per-salesperson totals, shown in cxGrid1,
 * each through its own data source and model. Any change of salesperson, date, period button or
 * page runs FiltraCrm, which reloads only the dataset of the page on show. Each grid's current
 * line moves its dataset's current record. "Ver Conversa" copies the detail's current OBS into a
 * floating read-only window.
 */
#include "app/screens/u_frmCRM.h"

#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/screens/u_frmCRMComum.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmCRM* frmCRM = nullptr;

namespace {

// This is the PageControl1 index of the summary page; every other index is treated as the detail
// page.
constexpr int kPaginaResumo = 1;

// A contact type's picture: its letter on a round badge of its colour.
QIcon IconeTipo(const QString& letra, const QColor& cor) {
    // The pixmap is transparent, so only the disc shows. The disc spans 0.5 to 15.5, keeping its
    // antialiased edge inside the 16 pixels.
    QPixmap figura(16, 16);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(cor);
    pintor.setPen(Qt::NoPen);
    pintor.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont fonte = pintor.font();
    fonte.setPixelSize(10);
    fonte.setBold(true);
    pintor.setFont(fonte);
    pintor.setPen(Qt::white);
    // The letter is centred on the whole pixmap, in white bold at 10 pixels.
    pintor.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letra);
    return QIcon(figura);
}

GridColumn ColunaIconeTipo() {
    GridColumn coluna;
    // The column reads the raw TIPO value, and its 26 pixels hold one 16-pixel badge.
    coluna.field = QStringLiteral("TIPO");
    coluna.width = 26;
    // The type's name is what the exports write in place of the picture.
    const std::tuple<const char*, QColor, const char*> tipos[] = {
        {"W", QColor(0x25, 0xD3, 0x66), "Whatsapp"},
        {"M", QColor(0x2b, 0x57, 0x9a), "Mensagem"},
        {"L", QColor(0xE6, 0x7E, 0x22), "Ligação"},
        {"I", QColor(0xC1, 0x35, 0x84), "Instagram"}};
    // Each item pairs the letter stored in TIPO with its badge and the type's name.
    for (const auto& [letra, cor, nome] : tipos)
        coluna.items.append({QString::fromLatin1(letra), QString(),
                             IconeTipo(QString::fromLatin1(letra), cor), QString::fromUtf8(nome)});
    return coluna;
}

} // namespace

TfrmCRM::TfrmCRM(QWidget* owner)
    : TTelaListagem(owner), dsCRM_(&DM->qryCRM), dsCRM_Resumo_(&DM->qryCRM_Resumo),
      modeloCRM_(&dsCRM_), modeloResumo_(&dsCRM_Resumo_) {
    setupUi(this);
    // MontaConversa creates Excluir1, and LigaEventos connects it, so this order is required.
    MontaGrades();
    MontaConversa();
    LigaEventos();
}

TfrmCRM::~TfrmCRM() {
    // The grids go after the models they show: they let go of them first.
    cxGrid2->setModel(nullptr);
    cxGrid1->setModel(nullptr);
    // The global is cleared only while it still names this instance.
    if (frmCRM == this)
        frmCRM = nullptr;
}

void TfrmCRM::MontaGrades() {
    const RemoteDataSet& crm = DM->qryCRM;
    auto coluna = [&crm](const char* campo, const char* titulo, int largura = 100) {
        return ColunaDe(crm, QString::fromUtf8(campo), QString::fromUtf8(titulo), largura);
    };
    PreparaGrade(*cxGrid2);
    cxGrid2->setModel(&modeloCRM_);
    cxGrid2->setColumns({ColunaIconeTipo(), coluna("_tipo", "Tipo", 80),
                         coluna("_realizado", "Realizado?", 70), coluna("RETORNO", "Retorno", 80),
                         coluna("DATA_HORA", "Data/Hora", 145),
                         coluna("CLIENTE", "Cód. Cliente", 80), coluna("NOME", "Nome Cliente", 220),
                         coluna("FONE1", "Fone1", 100), coluna("FONE2", "Fone2", 100),
                         coluna("CIDADE", "Cidade", 140), coluna("_vendedor", "Vendedor", 160),
                         coluna("VENCIMENTO", "Vencimento", 90), coluna("MOTIVO", "Motivo", 110),
                         coluna("_descartado", "Descartado?", 80)});
    // The detail footer shows a count of rows keyed on IDCRM and the sum of RETORNO.
    cxGrid2->setSummaries(
        {{QStringLiteral("IDCRM"), GridSummaryKind::Count, QStringLiteral("#,#00 registros"),
          QStringLiteral("NOME")},
         {QStringLiteral("RETORNO"), GridSummaryKind::Sum, QStringLiteral("#,##0.00"), {}}});

    const RemoteDataSet& resumo = DM->qryCRM_Resumo;
    auto total = [&resumo](const char* campo, const char* titulo, int largura = 90) {
        return ColunaDe(resumo, QString::fromUtf8(campo), QString::fromUtf8(titulo), largura);
    };
    PreparaGrade(*cxGrid1);
    cxGrid1->setModel(&modeloResumo_);
    cxGrid1->setColumns({total("_vendedor", "Vendedor", 200), total("RETORNO", "Retorno R$"),
                         total("ANIVERSARIO", "Aniversario"), total("EXPONTANEO", "Expontaneo"),
                         total("POS VENDA", "Pós Venda"), total("SUMIDA", "Sumidos"),
                         total("OUTROS", "Outros"), total("TOTAL REALIZADO", "Realizados"),
                         total("PERC_REALIZADO", "%"), total("EM ABERTO", "Em Aberto"),
                         total("TOTAL GERAL", "Total Geral")});
    cxGrid1->setSummaries(
        {{QStringLiteral("TOTAL GERAL"), GridSummaryKind::Sum, QString(), {}},
         {QStringLiteral("TOTAL REALIZADO"), GridSummaryKind::Sum, QString(), {}},
         {QStringLiteral("RETORNO"), GridSummaryKind::Sum, QStringLiteral("#,##0.00"), {}}});
    // Odd indexes (the second, fourth and later rows) get a light blue background, banding the
    // summary.
    cxGrid1->setRowStyleHook([](int linha, GridRowStyle& estilo) {
        if (linha % 2 == 1)
            estilo.background = QColor(0xEE, 0xF3, 0xFA);
    });

    // The current line of each grid is the current record of its dataset, which "Ver
    // Conversa" reads.
    connect(cxGrid2, &GridView::currentRowChanged, this, [](int linha) {
        // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. A row of -1 or a
        // closed dataset leaves the current record as it was.
        if (linha >= 0 && DM->qryCRM.active())
            DM->qryCRM.setRecNo(linha + 1);
    });
    connect(cxGrid1, &GridView::currentRowChanged, this, [](int linha) {
        if (linha >= 0 && DM->qryCRM_Resumo.active())
            DM->qryCRM_Resumo.setRecNo(linha + 1);
    });
}

void TfrmCRM::MontaConversa() {
    PopupMenu1 = new QMenu(this);
    Excluir1 = PopupMenu1->addAction(QStringLiteral("Ver Conversa"));
    // Both grids share one menu, which pops up at the point their hook reports.
    for (GridView* grade : {cxGrid2, cxGrid1})
        grade->setContextMenuHook([this](const QPoint& onde) { PopupMenu1->popup(onde); });
    // A summary row is a salesperson, not a conversation.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Excluir1->setEnabled(TemConversa()); });

    // This is a separate tool window owned by the form, so it floats over the form and is
    // destroyed with it.
    pnlConversa = new QWidget(this, Qt::Tool);
    pnlConversa->setObjectName(QStringLiteral("pnlConversa"));
    pnlConversa->setWindowTitle(QStringLiteral("Conversa"));
    pnlConversa->setGeometry(269, 200, 370, 223);
    memConversa = new QPlainTextEdit(pnlConversa);
    memConversa->setObjectName(QStringLiteral("memConversa"));
    memConversa->setReadOnly(true);
    memConversa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(pnlConversa);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memConversa);
    // It stays hidden until a conversation is asked for.
    pnlConversa->hide();
}

void TfrmCRM::LigaEventos() {
    // A pick from the list; a name typed into the choice picks nothing.
    LigaGuardado(cmbVendedor, &QComboBox::currentIndexChanged, this,
                 [this] { cmbVendedorChange(); });
    LigaGuardado(dtIni, &QDateEdit::dateChanged, this, [this] { dtIniChange(); });
    LigaGuardado(dtFim, &QDateEdit::dateChanged, this, [this] { dtFimChange(); });
    LigaGuardado(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    LigaGuardado(but5, &QPushButton::clicked, this, [this] { but5Click(); });
    LigaGuardado(but15, &QPushButton::clicked, this, [this] { but15Click(); });
    LigaGuardado(but30, &QPushButton::clicked, this, [this] { but30Click(); });
    LigaGuardado(but60, &QPushButton::clicked, this, [this] { but60Click(); });
    LigaGuardado(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    LigaGuardado(butExportar, &QPushButton::clicked, this, [this] { butExportarClick(); });
    LigaGuardado(butSair, &QPushButton::clicked, this, [this] { butSairClick(); });
    LigaGuardado(Excluir1, &QAction::triggered, this, [this] { Excluir1Click(); });
}

void TfrmCRM::FormShow() {
    // Any conversation left open from an earlier showing is put away.
    pnlConversa->hide();
    {
        // With the date signals blocked, setting the default range runs no FiltraCrm; the first
        // load comes from the salesperson choice.
        const QSignalBlocker ini(dtIni), fim(dtFim);
        dtIni->setDate(QDate::currentDate().addDays(-15));
        dtFim->setDate(QDate::currentDate());
    }
    PreencheVendedores(*cmbVendedor);
}

void TfrmCRM::FormClose() {
    pnlConversa->hide();
    DM->qryListaVendedor.close();
    DM->qryCRM.close();
    DM->qryCRM_Resumo.close();
}

void TfrmCRM::FiltraCrm() {
    QString vendedor;
    if (!VendedorEscolhido(*cmbVendedor, vendedor))
        return;
    // Only the page on show is reloaded. The other dataset keeps what it last held until its page
    // is shown and reloaded in turn.
    RemoteDataSet& alvo =
        PageControl1->currentIndex() == kPaginaResumo ? DM->qryCRM_Resumo : DM->qryCRM;
    alvo.close();
    alvo.paramByName(QStringLiteral("VEND")).setAsString(vendedor);
    alvo.paramByName(QStringLiteral("INI")).setAsDateTime(dtIni->date().startOfDay());
    // FIM is midnight at the start of the day after dtFim. So a range from day A to day B passes A
    // 00:00 and B+1 00:00, and records at any hour of day B fall before FIM.
    alvo.paramByName(QStringLiteral("FIM")).setAsDateTime(dtFim->date().addDays(1).startOfDay());
    alvo.open();
}

void TfrmCRM::cmbVendedorChange() {
    FiltraCrm();
}

void TfrmCRM::dtIniChange() {
    FiltraCrm();
}

void TfrmCRM::dtFimChange() {
    FiltraCrm();
}

// Switching pages loads the newly shown page's dataset with the current salesperson and dates.
void TfrmCRM::PageControl1Change() {
    FiltraCrm();
}

void TfrmCRM::DefinePeriodo(int dias) {
    {
        // One reload for the two dates.
        const QSignalBlocker ini(dtIni), fim(dtFim);
        // With dias 30, dtIni is 30 days before today and dtFim is today. Without the blocker,
        // each setDate would run FiltraCrm on its own.
        dtIni->setDate(QDate::currentDate().addDays(-dias));
        dtFim->setDate(QDate::currentDate());
    }
    FiltraCrm();
}

void TfrmCRM::but5Click() {
    DefinePeriodo(5);
}

void TfrmCRM::but15Click() {
    DefinePeriodo(15);
}

void TfrmCRM::but30Click() {
    DefinePeriodo(30);
}

void TfrmCRM::but60Click() {
    DefinePeriodo(60);
}

void TfrmCRM::AdvGlowButton2Click() {
    // The detail listing is what prints, whichever page is shown.
    ImprimeListagemCRM(DM->qryCRM);
}

void TfrmCRM::butExportarClick() {
    // The export always takes the detail grid, even while the summary page is shown.
    ExportaGrade(*cxGrid2);
}

bool TfrmCRM::TemConversa() const {
    const RemoteDataSet& crm = DM->qryCRM;
    // All four conditions are needed: the detail page on show, qryCRM open and not empty, and a
    // selected row in cxGrid2.
    return PageControl1->currentIndex() != kPaginaResumo && crm.active() && !crm.isEmpty() &&
           cxGrid2->currentRow() >= 0;
}

void TfrmCRM::Excluir1Click() {
    // This is checked again here, so setRecNo below only gets a row that exists.
    if (!TemConversa())
        return;
    // The conversation of the row chosen in the detail grid.
    DM->qryCRM.setRecNo(cxGrid2->currentRow() + 1);
    memConversa->clear();
    memConversa->setPlainText(DM->qryCRM.fieldByName(QStringLiteral("OBS")).asString());
    // raise brings the window to the front when it is already open behind the form.
    pnlConversa->show();
    pnlConversa->raise();
}
