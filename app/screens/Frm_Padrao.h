#pragma once
// The base search-and-edit form of the register screens: a maximized MDI child with a search
// page, which finds rows of a table by a free text matched against every non-BLOB column of
// the tables of its SQL, and a record page, which edits the chosen row through a shared dataset
// of the data module, with the F-key dataset actions and the export of the search grid.
//
// A derived form only configures it, in its constructor, before calling FormCreate: the
// search dataset qryConsulta (SQL and fields), sqlPadrao, Tabela, the editing dataset and its
// data source, the grid's columns, the record page's controls (bound with LigaCampo); and it
// loads the chosen row in CarregaCadastro.
//
// The search runs on a task of the shared thread pool with a copy of the connection and of
// qryConsulta (datasets are not thread-safe); everything that touches the screen, qryConsulta
// included, is handed back to this form's thread by calls that block the task until they ran.
// While it runs the wait window covers the screen, the grid is detached from its data and the
// form takes no keys and refuses to close.
#include "platform/data/kvdatasetaction.h"
#include "platform/data/kvdatasetmodel.h"
#include "platform/data/kvfieldlink.h"
#include "ui_Frm_Padrao.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DetachedOpen;
class QLabel;

// A column the search matches its text against: "TABLE.COLUMN", and whether its values are
// text (CHAR, VARCHAR) rather than numbers, dates or times.
struct ColunaPesquisa {
    QString nome;
    bool texto = true;
    bool operator==(const ColunaPesquisa&) const = default;
};
using ColunasPesquisa = QList<ColunaPesquisa>;

class TFrmPadrao : public QWidget, public Ui::TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmPadrao(QWidget* owner = nullptr);
    ~TFrmPadrao() override;

    // --- what a derived form sets or reads ---------------------------------------------
    // The search dataset on the data module's connection, shown in the grid through
    // dsConsulta and the grid's model cxGridDBTableView1.
    RemoteDataSet qryConsulta;
    DataSource dsConsulta;
    DataSetTableModel* cxGridDBTableView1;
    // The editing dataset (a shared dataset of the data module) and its data source, which
    // drives the dataset buttons and the record page's controls.
    RemoteDataSet* datasetCRUD = nullptr;
    DataSource* datasourceCRUD = nullptr;
    QString Tabela;     // the main table; its first word names the inactive filter's table
    QString chave;      // the key column
    QString campoBusca; // the main search column
    QString sqlPadrao;  // the base SQL of the search
    // An extra search condition of the derived form; each search joins the inactive filter to
    // it for that search only.
    QString Whereadicional;
    bool inativos = false; // the table has INATIVO: searches hide inactive rows
    bool Master = false;   // saving, deleting and adding refresh the search
    QString cxGridAtual;   // object name of the grid the export writes
    QString oldValue;      // the text an edit held when it received the focus
    // The click of "Imprimir [Ctrl+P]"; the base form has none.
    std::function<void()> butImprimirClick;

    // Loads the row chosen in qryConsulta into datasetCRUD.
    virtual void CarregaCadastro() = 0;

    // --- the search ------------------------------------------------------------------------
    // The search command ("F6 | Pesquisar"): returns once the search task has started.
    virtual void butPesquisaClick();
    bool Pesquisando() const { return pesquisando_; }

    // The search SQL: the select part of InstrucaoSQL, a condition matching the text against
    // every column `colunas` names for the SQL (asked only for a non-empty text; the SQL
    // handed over has lost its sub-query block) whose values could hold it, whereAdicional,
    // and a GROUP BY tail. The search matches only what the grid shows (never a password kept
    // in the table).
    static QString MontaSqlPesquisa(const QString& Texto, const QString& InstrucaoSQL,
                                    const QString& whereAdicional, bool Contenha,
                                    const std::function<ColunasPesquisa(const QString&)>& colunas);
    // Of the columns, those whose values could hold the text: every text column; a number, a
    // date or a time reads as ASCII digits and signs, so those only for a text of ASCII
    // characters (the engine refuses to compare other characters with them).
    static ColunasPesquisa PodemConter(const QString& texto, const ColunasPesquisa& colunas);
    // The search text as the search sends it: a date rewritten as "yyyy-mm-dd", a number
    // written with a decimal comma as "1234.50"; anything else as typed.
    static QString TextoDaPesquisa(const QString& texto);
    // Whereadicional with the inactive filter of the table appended, on the name the SQL reads
    // the table by (its alias, when `tabela` names one after the table).
    static QString ComFiltroInativos(const QString& whereAdicional, const QString& tabela);
    // Of the columns, those the grid shows (compared without case).
    static ColunasPesquisa SoColunasDaGrade(const ColunasPesquisa& campos,
                                            const QStringList& colunasDaGrade);

    // Builds the search SQL, matching the text against the columns of the SQL's tables that
    // are among colunasDaGrade, and runs it on the task's copy of qryConsulta (the task's
    // part).
    void PesquisaSql(const QString& Texto, const QString& Tabela, const QString& InstrucaoSQL,
                     const QString& whereAdicional, bool Contenha, DetachedOpen& DataSet,
                     const QStringList& colunasDaGrade);
    // Fills Lista with every non-BLOB column of the tables the SQL names, asked on the task's
    // scratch dataset; a failure is shown and leaves Lista as it is.
    void GetCamposTabelaS(const QString& InstrucaoSql, ColunasPesquisa& Lista,
                          RemoteDataSet& qryFiredac);

    // --- the record page and the dataset actions ---------------------------------------
    // The F1 to F4 actions on a dataset, by the key's decimal code ("112" to "115").
    void FuncaoTecladoFiledoBoi(const QString& Key, RemoteDataSet* DataSet,
                                const QString& FieldFocus = QString());
    // Shows the record page and focuses its field tagged 13.
    void SetaFocus();
    // Empties the plain (unbound) edits tagged 1.
    void LimpaCamposTAG1();
    // Resets the search and reopens the editing dataset with no key.
    void LimpaPesquisa();
    // Binds a control of the record page to a field of datasourceCRUD.
    FieldLink* LigaCampo(QObject* controle, const QString& campo,
                         const QByteArray& propriedade = QByteArray());
    // A check box storing "S" when ticked and "N" when not.
    FieldLink* LigaMarcacao(QObject* controle, const QString& campo);

    // --- handlers --------------------------------------------------------------------------
    void butLimparClick();
    void butExportarClick();
    // Closes the screen; an unsaved change is dropped only when the user confirms.
    void butSairClick();
    void cxGridDBTableView1CellDblClick();
    void pg01Change();
    void TabSheet1Exit();
    void butPadraoIncluirClick();
    void butPadraoNOVOAfterAction();
    void butPadraoSalvarAfterAction();
    // True when the user confirms the delete.
    bool butPadraoExcluirBeforeAction();
    void butPadraoExcluirAfterAction();

    // The text of a status-bar panel (0 or 1).
    QString TextoStatus(int painel) const;

signals:
    // The search has handed its result back and the grid shows it.
    void PesquisaConcluida();

protected:
    // The base form's creation; a derived form calls it at the end of its constructor.
    void FormCreate();
    // Closing: the search dataset and the editing dataset are closed.
    virtual void FormClose();
    void FormShow();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct TarefaPesquisa;

    void LigaSinais();
    void CriaAcoes();
    void AjustaLayout();
    bool DoFormulario(const QObject* objeto) const;
    // The form's keys, seen before its controls; true when taken.
    bool FormKeyDown(const QKeyEvent& tecla);
    bool FormKeyPress(const QKeyEvent& tecla, QObject* receptor);
    void EdtPesquisaKeyDown(const QKeyEvent& tecla);
    void ReabreConsulta();
    void FechaFormulario();
    // True unless the editing dataset holds a change the user chooses to keep.
    bool PodeFechar();
    void DesligaGrade();
    void LigaGrade();
    void FechaEspera();
    // The fields of the grid's columns shown now.
    QStringList ColunasVisiveis() const;
    // Runs on this form's thread, waiting until it ran when called from the task.
    void NaInterface(const std::function<void()>& acao);
    void CorpoPesquisa(TarefaPesquisa& tarefa);
    static bool Terminou(const TarefaPesquisa& tarefa);
    void TerminaPesquisa(TarefaPesquisa& tarefa);
    void MostraErro(const QString& titulo, const QString& mensagem);

    QLabel* paineis_[2];
    QObject* ponte_;
    std::vector<std::unique_ptr<DataSetActionLink>> acoes_;
    std::shared_ptr<TarefaPesquisa> tarefa_;
    QMetaObject::Connection duploClique_;
    bool pesquisando_ = false;
    bool destruindo_ = false;
    bool mostrado_ = false;
    int paginaAnterior_ = 0;
};
