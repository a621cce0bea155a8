// The base form: its pages, keys, dataset buttons and record page. The search is in
// Frm_PadraoPesquisa.cpp.
#include "app/screens/Frm_Padrao.h"

#include "app/data/u_DM.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_JanelaPrincipal.h"
#include "app/library/u_LigaCampos.h"
#include "app/library/u_Localizador.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTreeView>
#include <QUrl>
#include <QValidator>

namespace {

// The Tag value of the record page's control that SetaFocus focuses; only a control bound to a
// field counts.
constexpr int kTagFoco = 13;
// The Tag value of the plain edits that LimpaCamposTAG1 empties; edits bound to a field keep their
// value even with this tag.
constexpr int kTagLimpa = 1;
// Width in pixels that both the main window and the screen must exceed for AjustaLayout to let the
// pages fill the window.
constexpr int kLarguraMinima = 1024;
// The content's size when the window is narrow, so that the scroll box scrolls over it.
const QSize kTamanhoProjetado(1008, 616);
// Background of the grid's odd rows (rows 1, 3, 5 and so on, counting from 0).
const QColor kCorLinhaImpar(0xEE, 0xF3, 0xFA);

// Typed text goes into the search edit in capitals.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Each edit of the text is replaced by its capitals and always accepted; the cursor position
    // is left as it is.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

bool ehEnter(const QKeyEvent& tecla) {
    return tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter;
}

// A null dataset counts as not editing, so PodeFechar lets a form with no datasetCRUD close
// without asking.
bool editando(const RemoteDataSet* ds) {
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// A widget with no Tag property reads as 0, which matches neither kTagFoco nor kTagLimpa.
int tagDe(const QObject* objeto) {
    return objeto->property("Tag").toInt();
}

} // namespace

// qryConsulta is built on the data module's connection when DM exists, and on none otherwise;
// dsConsulta wraps it for the grid. ponte_ is the child object whose posted calls the destructor
// delivers while it waits for a running search.
TFrmPadrao::TFrmPadrao(QWidget* owner)
    : QWidget(owner), qryConsulta(DM ? &DM->DwConexao : nullptr, QStringLiteral("qryConsulta")),
      dsConsulta(&qryConsulta), ponte_(new QObject(this)) {
    setupUi(this);
    // The form owns the model and gives it to the grid with no data source; LigaGrade attaches
    // dsConsulta at the end of the constructor.
    cxGridDBTableView1 = new DataSetTableModel(this);
    cxGrid->setModel(cxGridDBTableView1);
    cxGrid->setFormatter(FormataValor);
    // Called for each row: row 3 gives 3 % 2 == 1 and takes kCorLinhaImpar, while row 2 keeps the
    // default background.
    cxGrid->setRowStyleHook([](int linha, GridRowStyle& estilo) {
        if (linha % 2 == 1)
            estilo.background = kCorLinhaImpar;
    });
    LocalizaGrade(*cxGrid);
    CbListarInativos->hide();
    EdtPesquisa->setValidator(new Maiusculas(EdtPesquisa));
    // Two status-bar panels. The second argument to addWidget is the stretch, so panel 0 (fixed at
    // 100 pixels) gets stretch 0. Panel 1 (at least 50 pixels) gets stretch 1 and takes the rest
    // of the bar.
    for (int i = 0; i < 2; ++i) {
        paineis_[i] = new QLabel(StatusBar1);
        paineis_[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        paineis_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        paineis_[i]->setMinimumWidth(50);
        if (i == 0)
            paineis_[i]->setFixedWidth(100);
        StatusBar1->addWidget(paineis_[i], i);
    }
    CriaAcoes();
    LigaSinais();
    LigaGrade();
    // The filter is installed on the whole application, so eventFilter sees every window's events
    // and must keep only this form's own through DoFormulario. The destructor removes it.
    qApp->installEventFilter(this);
}

TFrmPadrao::~TFrmPadrao() {
    // Set first, so that eventFilter swallows any key that arrives while the form is being torn
    // down.
    destruindo_ = true;
    qApp->removeEventFilter(this);
    // A running search still hands its result back: answer its calls (doing nothing) until
    // it has finished, so it never reaches a form that is gone.
    while (tarefa_ && !Terminou(*tarefa_)) {
        // Only the meta-calls posted to ponte_ are delivered, not the rest of the event loop. The
        // short sleep keeps the wait from spinning at full speed.
        QCoreApplication::sendPostedEvents(ponte_, QEvent::MetaCall);
        QThread::msleep(1);
    }
}

void TFrmPadrao::CriaAcoes() {
    // Each button gets a DataSetActionLink that acoes_ keeps. The click calls execute through the
    // raw pointer, which stays valid only while acoes_ holds the link. The links get their data
    // source in FormCreate.
    auto cria = [this](DataSetAction acao, QPushButton* botao, std::function<void()> depois,
                       std::function<void()> antes = {}) {
        auto link = std::make_unique<DataSetActionLink>(acao, botao);
        link->beforeAction = std::move(antes);
        link->afterAction = std::move(depois);
        DataSetActionLink* executa = link.get();
        LigaGuardado(botao, &QPushButton::clicked, this, [executa] { executa->execute(); });
        acoes_.push_back(std::move(link));
    };
    // Both NOVO and Incluir append. Their after-actions show the record page and clear the tag-1
    // edits, but only in a master form.
    cria(DataSetAction::Append, butPadraoNOVO, [this] { butPadraoNOVOAfterAction(); });
    cria(DataSetAction::Append, butPadraoIncluir, [this] { butPadraoIncluirClick(); });
    cria(DataSetAction::Post, butPadraoSalvar, [this] { butPadraoSalvarAfterAction(); });
    cria(DataSetAction::Cancel, butPadraoCancelar, {});
    cria(
        DataSetAction::Delete, butPadraoExcluir, [this] { butPadraoExcluirAfterAction(); },
        [this] {
            // A refusal leaves the before-hook by throwing EAbort, the exception LimpaPesquisa and
            // FuncaoTecladoFiledoBoi treat as the user's own choice.
            if (!butPadraoExcluirBeforeAction())
                throw EAbort();
        });
}

void TFrmPadrao::LigaSinais() {
    LigaGuardado(butPesquisa, &QPushButton::clicked, this, [this] { butPesquisaClick(); });
    LigaGuardado(butLimpar, &QPushButton::clicked, this, [this] { butLimparClick(); });
    LigaGuardado(butExportar, &QPushButton::clicked, this, [this] { butExportarClick(); });
    LigaGuardado(butSair, &QPushButton::clicked, this, [this] { butSairClick(); });
    LigaGuardado(butImprimir, &QPushButton::clicked, this, [this] {
        if (butImprimirClick)
            butImprimirClick();
    });
    // The grid's current row is the search dataset's current record.
    connect(cxGrid, &GridView::currentRowChanged, this, [this](int linha) {
        // Grid rows count from 0 and record numbers from 1, so row 4 moves the dataset to record
        // 5. Rows outside the dataset are ignored.
        if (qryConsulta.active() && linha >= 0 && linha < qryConsulta.recordCount())
            ExecutaGuardado([&] { qryConsulta.setRecNo(linha + 1); });
    });
    connect(pg01, &QTabWidget::currentChanged, this, [this](int pagina) {
        // paginaAnterior_ is updated before the guarded handlers run, so a failure inside them
        // still records the new page.
        const int anterior = paginaAnterior_;
        paginaAnterior_ = pagina;
        ExecutaGuardado([&] {
            // Only leaving the search page (index 0) for another page loads the chosen row; moving
            // between the other pages does not.
            if (anterior == 0 && pagina != 0)
                TabSheet1Exit();
            pg01Change();
        });
    });
}

// Reads datasourceCRUD and the grid's columns, so it must run after the derived form has set both,
// at the end of its constructor.
void TFrmPadrao::FormCreate() {
    AjustaLayout();
    Master = true;
    cxGridAtual = QStringLiteral("cxGrid");
    for (const auto& acao : acoes_)
        acao->setDataSource(datasourceCRUD);
    // A required field left empty takes the focus to its control.
    if (DM)
        DM->FocaCampo = [](Field& campo) { FieldLink::focusControlOf(campo); };
    // The columns the derived form declared can be hidden from the header's menu.
    QHeaderView* cabecalho = cxGrid->view()->header();
    cabecalho->setContextMenuPolicy(Qt::ActionsContextMenu);
    // One checkable action for each declared column, named after the column's field. Toggling it
    // in the header's right-click menu shows or hides that field's column.
    for (const GridColumn& coluna : cxGrid->columns()) {
        auto* item = new QAction(coluna.caption, cabecalho);
        item->setObjectName(coluna.field);
        item->setCheckable(true);
        item->setChecked(coluna.visible);
        connect(item, &QAction::toggled, this, [this, campo = coluna.field](bool visivel) {
            cxGrid->setColumnVisible(campo, visivel);
        });
        cabecalho->addAction(item);
    }
    pg01->setCurrentIndex(0);
    LimpaPesquisa();
}

void TFrmPadrao::AjustaLayout() {
    // Wide enough: the header on top and the pages filling the rest; otherwise everything
    // keeps its designed size and the scroll box scrolls.
    const QScreen* tela = screen();
    const QWidget* principal = WidgetPrincipal();
    // A missing main window or screen counts as narrow. For example, a 1280-pixel screen with a
    // 1000-pixel main window is still narrow.
    const bool largo = principal && principal->width() > kLarguraMinima && tela &&
                       tela->geometry().width() > kLarguraMinima;
    if (largo) {
        // Dropping the minimum size lets the content shrink with the window once it is resizable.
        ScrollBoxConteudo->setMinimumSize(0, 0);
        ScrollBox1->setWidgetResizable(true);
    } else {
        ScrollBox1->setWidgetResizable(false);
        ScrollBoxConteudo->resize(kTamanhoProjetado);
    }
}

FieldLink* TFrmPadrao::LigaCampo(QObject* controle, const QString& campo,
                                 const QByteArray& propriedade) {
    // Binds to datasourceCRUD as it is at the call, so call this only after the derived form has
    // set it. The link is guarded by this form.
    return LigaCampoGuardado(datasourceCRUD, campo, controle, propriedade, this);
}

FieldLink* TFrmPadrao::LigaMarcacao(QObject* controle, const QString& campo) {
    FieldLink* link = LigaCampo(controle, campo);
    link->setCheckValues(QStringLiteral("S"), QStringLiteral("N"));
    return link;
}

// --- the grid --------------------------------------------------------------------------

void TFrmPadrao::DesligaGrade() {
    // Drops the double-click connection and detaches the model, so the grid no longer reads
    // qryConsulta.
    disconnect(duploClique_);
    cxGridDBTableView1->setDataSource(nullptr);
}

void TFrmPadrao::LigaGrade() {
    cxGridDBTableView1->setDataSource(&dsConsulta);
    // The connection is kept so that DesligaGrade can undo it; each LigaGrade should follow a
    // DesligaGrade.
    duploClique_ = LigaGuardado(cxGrid, &GridView::rowDoubleClicked, this,
                                [this] { cxGridDBTableView1CellDblClick(); });
    // Puts the grid's current row back on the dataset's record; for example, record 3 becomes row
    // 2.
    if (qryConsulta.active() && !qryConsulta.isEmpty())
        cxGrid->setCurrentRow(qryConsulta.recNo() - 1);
}

void TFrmPadrao::cxGridDBTableView1CellDblClick() {
    SetaFocus();
}

// --- pages -----------------------------------------------------------------------------

void TFrmPadrao::SetaFocus() {
    pg01->setCurrentIndex(1);
    if (pg02->count() > 0)
        pg02->setCurrentIndex(0);
    // Only the first child tagged 13 with a field link is tried. If it is hidden, the loop still
    // stops and no control is given the focus.
    for (QWidget* controle : findChildren<QWidget*>()) {
        if (tagDe(controle) != kTagFoco || !FieldLink::linkOf(controle))
            continue;
        if (controle->isVisible())
            controle->setFocus();
        break;
    }
}

void TFrmPadrao::pg01Change() {
    if (pg02->count() > 0)
        pg02->setCurrentIndex(0);
}

void TFrmPadrao::TabSheet1Exit() {
    if (pg02->count() > 0)
        pg02->setCurrentIndex(0);
    if (!qryConsulta.active() || qryConsulta.isEmpty() || !datasetCRUD)
        return;
    // In Browse the chosen row loads at once, and in Edit only after the user agrees to drop the
    // change. In Insert nothing is loaded.
    if (datasetCRUD->state() == DataSetState::Browse) {
        CarregaCadastro();
    } else if (datasetCRUD->state() == DataSetState::Edit &&
               interaction().askYesNo(QStringLiteral("Confirmação"),
                                      QStringLiteral("Deseja abandonar o lançamento?"))) {
        CarregaCadastro();
    }
}

void TFrmPadrao::LimpaCamposTAG1() {
    // Edits with a field link are skipped, so bound controls keep their dataset values.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (tagDe(edit) == kTagLimpa && !FieldLink::linkOf(edit))
            edit->clear();
}

void TFrmPadrao::LimpaPesquisa() {
    // The dataset is closed and every parameter cleared before the next search, so it starts from
    // sqlPadrao with no leftover values.
    qryConsulta.close();
    qryConsulta.setSql(sqlPadrao);
    for (int i = 0; i < qryConsulta.params().count(); ++i)
        qryConsulta.params()[i].clear();
    if (datasetCRUD) {
        // A failure to reopen the editing dataset is shown and the reset goes on. An EAbort goes
        // up to the caller with no message.
        try {
            datasetCRUD->close();
            for (int i = 0; i < datasetCRUD->params().count(); ++i)
                datasetCRUD->params()[i].clear();
            datasetCRUD->open();
        } catch (const EAbort&) {
            throw; // given up by the user: nothing to tell
        } catch (const std::exception& erro) {
            MostraErro(QStringLiteral("Erro"), MensagemDe(erro));
        }
    }
    pg01->setCurrentIndex(0);
    // A hidden search edit keeps its text.
    if (!EdtPesquisa->isHidden())
        EdtPesquisa->clear();
    // The grid keeps no filter of its own: the search is its only filter.
}

void TFrmPadrao::butLimparClick() {
    LimpaPesquisa();
    if (EdtPesquisa->isVisible())
        EdtPesquisa->setFocus();
}

// --- dataset actions -------------------------------------------------------------------

void TFrmPadrao::FuncaoTecladoFiledoBoi(const QString& Key, RemoteDataSet* DataSet,
                                        const QString& /*FieldFocus*/) {
    // With a null dataset no key does anything.
    if (!DataSet)
        return;
    try {
        const DataSetState estado = DataSet->state();
        // The codes 112 to 115 are F1 to F4. F1 adds from Browse, F2 saves and F3 cancels an edit
        // or insert, and F4 deletes a non-empty record after a confirmation.
        if (Key == QLatin1String("112")) {
            if (estado == DataSetState::Browse)
                DataSet->append();
        } else if (Key == QLatin1String("113")) {
            if (editando(DataSet))
                DataSet->post();
        } else if (Key == QLatin1String("114")) {
            if (editando(DataSet))
                DataSet->cancel();
        } else if (Key == QLatin1String("115")) {
            if (estado == DataSetState::Browse && !DataSet->isEmpty() &&
                Questionar(QStringLiteral("Aviso de Exclusão!"),
                           QStringLiteral("Deseja realmente EXCLUIR o registro?")))
                DataSet->deleteRecord();
        }
    } catch (const EAbort&) {
        // The dataset's handler has told the user already: no second window.
    } catch (const EProcessoEncerrado&) {
        // A closing process goes up unchanged; any other failure is shown as an error.
        throw;
    } catch (const std::exception& erro) {
        MostraErro(QStringLiteral("Erro"), MensagemDe(erro));
    }
}

// Closing and reopening reruns the current SQL with its current parameters.
void TFrmPadrao::ReabreConsulta() {
    qryConsulta.close();
    qryConsulta.open();
}

void TFrmPadrao::butPadraoIncluirClick() {
    if (Master) {
        SetaFocus();
        LimpaCamposTAG1();
    }
}

void TFrmPadrao::butPadraoNOVOAfterAction() {
    butPadraoIncluirClick();
}

void TFrmPadrao::butPadraoSalvarAfterAction() {
    if (Master)
        ReabreConsulta();
}

bool TFrmPadrao::butPadraoExcluirBeforeAction() {
    return Questionar(QStringLiteral("Aviso de Exclusão!"),
                      QStringLiteral("Deseja realmente EXCLUIR o registro?"));
}

void TFrmPadrao::butPadraoExcluirAfterAction() {
    if (Master) {
        ReabreConsulta();
        LimpaCamposTAG1();
    }
}

// --- export, leaving -------------------------------------------------------------------

void TFrmPadrao::butExportarClick() {
    // FormCreate sets cxGridAtual to "cxGrid", and a derived form may name another grid. An empty
    // file name from ExportacxGrid means nothing is opened.
    auto* grade = findChild<GridView*>(cxGridAtual);
    if (!grade || !DM)
        return;
    const QString arquivo = DM->ExportacxGrid(*grade);
    if (!arquivo.isEmpty())
        interaction().openWithDesktop(QUrl::fromLocalFile(arquivo));
}

void TFrmPadrao::butSairClick() {
    FechaFormulario();
}

bool TFrmPadrao::PodeFechar() {
    // With no pending change the form closes at once; in Edit or Insert the user decides.
    return !editando(datasetCRUD) ||
           Questionar(QStringLiteral("Sair?"), QStringLiteral("Deseja abandonar o lançamento?"));
}

void TFrmPadrao::FechaFormulario() {
    // Inside the main window the frame around the form closes (and frees) it.
    if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
        janela->close();
    else
        close();
}

void TFrmPadrao::closeEvent(QCloseEvent* event) {
    // However the screen closes ("ESC | Sair", its window's close, a change of user), an
    // unsaved change is only dropped when the user says so.
    bool fecha = false;
    // While a search runs, fecha stays false and the close is refused. A failure inside PodeFechar
    // also leaves it false.
    if (!pesquisando_)
        ExecutaGuardado([&] { fecha = PodeFechar(); });
    if (!fecha) {
        event->ignore();
        return;
    }
    // FormClose runs only once the close is accepted, and before the base handler.
    ExecutaGuardado([this] { FormClose(); });
    QWidget::closeEvent(event);
}

void TFrmPadrao::FormClose() {
    qryConsulta.close();
    if (datasetCRUD) {
        datasetCRUD->close();
        // Only the first parameter is cleared.
        if (datasetCRUD->params().count() > 0)
            datasetCRUD->params()[0].clear();
    }
}

void TFrmPadrao::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The MDI frame is maximized on the first show only, while FormShow runs on every show.
    if (!mostrado_) {
        mostrado_ = true;
        if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
            janela->showMaximized();
    }
    FormShow();
}

void TFrmPadrao::FormShow() {
    if (pg01->currentIndex() == 0 && EdtPesquisa->isVisible())
        EdtPesquisa->setFocus();
}

// painel indexes paineis_, so only 0 and 1 are valid.
QString TFrmPadrao::TextoStatus(int painel) const {
    return paineis_[painel]->text();
}

// --- keys ------------------------------------------------------------------------------

bool TFrmPadrao::DoFormulario(const QObject* objeto) const {
    const auto* widget = qobject_cast<const QWidget*>(objeto);
    // A widget of another window gives false, so the application-wide filter leaves its events
    // alone.
    return widget && (widget == this || isAncestorOf(widget));
}

bool TFrmPadrao::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    // Events other than key presses and focus-ins, and those of other windows, pass on untouched.
    if ((tipo != QEvent::KeyPress && tipo != QEvent::FocusIn) || !DoFormulario(objeto))
        return QWidget::eventFilter(objeto, evento);
    if (tipo == QEvent::FocusIn) {
        // A focus-in records the edit's text in oldValue and is never consumed.
        if (auto* edit = qobject_cast<QLineEdit*>(objeto))
            oldValue = edit->text();
        return false;
    }
    // While the search runs the wait window covers the form: its keys are not the form's.
    if (pesquisando_ || destruindo_)
        return true;
    const auto& tecla = static_cast<const QKeyEvent&>(*evento);
    bool tomada = false;
    // The form's keys come first. A key they do not take is seen by the search edit, and Enter
    // then goes to FormKeyPress, which always takes it.
    ExecutaGuardado([&] {
        tomada = FormKeyDown(tecla);
        if (tomada)
            return;
        if (objeto == EdtPesquisa)
            EdtPesquisaKeyDown(tecla);
        if (ehEnter(tecla))
            tomada = FormKeyPress(tecla, objeto);
    });
    return tomada;
}

bool TFrmPadrao::FormKeyDown(const QKeyEvent& tecla) {
    const int k = tecla.key();
    // Ctrl+P is taken even when no print action is set.
    if (k == Qt::Key_P && (tecla.modifiers() & Qt::ControlModifier)) {
        if (butImprimirClick)
            butImprimirClick();
        return true;
    }
    if (k == Qt::Key_Escape) {
        butSairClick();
        return true;
    }
    const bool cadastro = pg01->currentIndex() != 0;
    // On the record page F3 gives 112 + (F3 - F1) = 114, which cancels. Afterwards F1 shows the
    // record page and clears the tag-1 edits, while F2 and F4 reload the search in a master form.
    // With no datasetCRUD the key is not taken.
    if (cadastro && k >= Qt::Key_F1 && k <= Qt::Key_F4) {
        if (!datasetCRUD)
            return false;
        // The key's code as the action routine knows it: 112 for F1 to 115 for F4.
        FuncaoTecladoFiledoBoi(QString::number(112 + (k - Qt::Key_F1)), datasetCRUD);
        if (Master && k == Qt::Key_F1) {
            SetaFocus();
            LimpaCamposTAG1();
        } else if (Master && (k == Qt::Key_F2 || k == Qt::Key_F4)) {
            ReabreConsulta();
        }
        return true;
    }
    // On the search page F1 adds only while the editing data source is in Browse. It then moves to
    // the record page even in a form that is not a master.
    if (!cadastro && k == Qt::Key_F1 && datasourceCRUD &&
        datasourceCRUD->state() == DataSetState::Browse) {
        FuncaoTecladoFiledoBoi(QStringLiteral("112"), datasetCRUD);
        SetaFocus();
        LimpaCamposTAG1();
        return true;
    }
    // F6 searches and F7 clears only from the search page; F9 exports from either page.
    if (!cadastro && k == Qt::Key_F6) {
        butPesquisaClick();
        return true;
    }
    if (!cadastro && k == Qt::Key_F7) {
        butLimparClick();
        return true;
    }
    if (k == Qt::Key_F9) {
        butExportarClick();
        return true;
    }
    return false;
}

bool TFrmPadrao::FormKeyPress(const QKeyEvent& /*tecla*/, QObject* objeto) {
    const auto* widget = qobject_cast<const QWidget*>(objeto);
    // Enter in the grid opens the chosen record, but only from the search page of a master form.
    // Enter anywhere else moves the focus to the next control, as Tab does. Either way the key is
    // taken.
    if (widget && (widget == cxGrid || cxGrid->isAncestorOf(widget))) {
        if (pg01->currentIndex() == 0 && Master)
            SetaFocus();
        return true;
    }
    focusNextChild();
    return true;
}

void TFrmPadrao::EdtPesquisaKeyDown(const QKeyEvent& tecla) {
    // A derived form's status choice "Andamento" gives way to its last choice on any key.
    if (auto* grupo = findChild<QGroupBox*>(QStringLiteral("rgStatus"))) {
        // Only a checked "Andamento" moves the choice to the group's last radio button. When
        // "Andamento" is itself the last one, the choice stays on it.
        const QList<QRadioButton*> itens = grupo->findChildren<QRadioButton*>();
        for (QRadioButton* item : itens) {
            if (item->isChecked() && item->text() == QLatin1String("Andamento")) {
                itens.last()->setChecked(true);
                break;
            }
        }
    }
    // Enter searches only with a non-empty text, and only after the status choice above may have
    // changed.
    if (ehEnter(tecla) && !EdtPesquisa->text().isEmpty())
        butPesquisaClick();
}
