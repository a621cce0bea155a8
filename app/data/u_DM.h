#pragma once
// The data module: one object for the whole run (global DM, owned by the main window) that
// holds the remote connection, the shared datasets and the helpers every screen calls to
// talk to the user (error window, alerts, status window) and to the remote data (saving,
// new keys, required fields, grid export).
//
// The shared datasets are RemoteDataSet members on DwConexao (declared after it, so they go
// first); their SQL, parameters and fields are set up in u_DMDatasets.cpp, their handlers are
// in u_DMEventos.cpp. Screens reach them as DM->qryCADORC and so on, close them, set their
// parameters and open them again; the logged-in user's rights are asked through
// DireitoConcedido, never by reading qryLogin's flags directly.
#include "app/data/u_frmLoading.h"
#include "platform/data/kvdatasource.h"
#include "platform/data/kvremoteconnection.h"
#include "platform/widgets/alertmanager.h"
#include "posprinter/kvposprinter.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class GridView;
class TKvNFe;
class TKvNFeDANFeRL;
class TRvProject;

class TDM : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate: reads the connection settings, asking for them first when the
    // settings file is missing.
    explicit TDM(QObject* owner);
    ~TDM() override;

    // --- connection --------------------------------------------------------------------
    RemoteConnection DwConexao;
    // What the user sees while a call to the middleware waits for its answer.
    TEsperaServidor EsperaServidor;
    QString vEmpresa; // the company name of the settings file
    void DwConexaoStatus(const QString& AStatusText);

    // --- datasets ----------------------------------------------------------------------
    // Scratch for the generator and key queries of GetID.
    RemoteDataSet qryFiredac;
    // The logged-in user's row (table KV_USUARIOS); closed or empty while nobody is logged in.
    RemoteDataSet qryLogin;
    // One user row for the user register (parameter idusuario), with its data source.
    RemoteDataSet qryUsuarios;
    DataSource dsUsuarios;
    // The CRM log, its summary per salesperson and the salespeople with CRM rows
    // (parameters vend, ini, fim).
    RemoteDataSet qryCRM;
    RemoteDataSet qryCRM_Resumo;
    RemoteDataSet qryListaVendedor;
    // The orders of one status (parameter status: a code or "%"), with their data source.
    RemoteDataSet qryCADORC;
    DataSource dsCADORC;
    // One movement row (loja, codigo_orcamento, tipo).
    RemoteDataSet qryKV_MOVORC;
    DataSource dsKV_MOVORC;
    // The movements of the orders of one status (parameter status); the orders screen narrows
    // them to the orders whose detail it has shown, which its SQL then names (SqlListaMovOrc).
    RemoteDataSet qryListaMovOrc;
    DataSource dsListaMovOrc;
    // One order with its customer, its items and its store, for the print roads.
    RemoteDataSet qryPrintCADORC;
    RemoteDataSet qryPrintCADIORC;
    RemoteDataSet qryPrintCADLOJ;
    // An order's stored NF-e XML and access key (LOJA, ID).
    RemoteDataSet qryXML_CADORC;
    // The customer wallet of a salesperson (parameter vendedor).
    RemoteDataSet qryCarteira;

    // Sets the parameter "status" of qryListaMovOrc, then of qryCADORC (both closed): a status
    // code (0..5), or "%" for every status. qryCADORC takes the SQL that fits: "=" for a
    // status, which the database answers from its status index (LIKE on the integer column
    // reads every order), and LIKE for "%".
    void DefineStatusPedidos(const QVariant& status);

    // --- the logged-in user ------------------------------------------------------------
    // True while qryLogin is open on a row.
    bool UsuarioLogado() const;
    // The logged-in user's right flag as text; empty while nobody is logged in. A name that is
    // not one of the flags raises EDatabase.
    QString DireitoUsuario(const QString& flag) const;
    // Whether the logged-in user holds the right: only when the flag is exactly "S", for every
    // right the program tests (screens, order steps, the NF-e attachment).
    bool DireitoConcedido(const QString& flag) const;
    // Reopens qryUsuarios on one user; true when it holds exactly that row, which is put
    // into edit state when asked. A failed load is shown and closes the screen that asked.
    bool BuscaUsuario(int idusuario, bool editar);

    // --- dataset handlers --------------------------------------------------------------
    void qryUsuariosAfterInsert(RemoteDataSet& DataSet);
    void qryUsuariosBeforePost(RemoteDataSet& DataSet);
    void qryUsuariosAfterPost(RemoteDataSet& DataSet);
    void qryUsuariosBeforeDelete(RemoteDataSet& DataSet);
    void qryCRM_ResumoCalcFields(RemoteDataSet& DataSet);
    void qryCADORCAfterPost(RemoteDataSet& DataSet);
    void qryKV_MOVORCAfterPost(RemoteDataSet& DataSet);
    void qryListaMovOrcAfterPost(RemoteDataSet& DataSet);
    void qryXML_CADORCAfterPost(RemoteDataSet& DataSet);

    // --- the A4 report engine (u_DMRelatorios.cpp, app/reports/) -----------------------
    // The report project with the reports "relORC" and "relCRM", created on first use and
    // owned by the data module.
    TRvProject& RvProject();
    // Sets the report parameters "Usuario" (the logged-in user's name) and "EMPRESA" (the
    // company name); runs before each report.
    void RvProjectBeforeOpen();
    // Runs a report of the project with the hourglass; an error is shown as "Erro" with the
    // exception's text. The user cancelling the output options or closing the preview is no
    // error.
    void ExecutaRelatorio(const QString& nome);

    // --- the order's print roads and its NF-e (A4: u_DMRelatorios.cpp; receipt: u_DMBobina.cpp;
    // NF-e: u_DMNFe.cpp) -----------------------------------------------------------------
    // Opens qryPrintCADORC, qryPrintCADIORC and qryPrintCADLOJ on order (ALoja, AID) in one
    // batch, for both print roads; false, after the error window, when the server failed.
    bool AbrePedidoParaImpressao(const QString& ALoja, int AID);
    // Prints order (ALoja, AID) on A4 through the report engine (report "relORC").
    void ImprimePedidoA4(const QString& ALoja, int AID);
    // Prints order (ALoja, AID) on the receipt printer.
    void ImprimePedidoESC_POS(const QString& ALoja, int AID);
    // Attaches an NF-e XML file to the current order of qryCADORC.
    void CarregaXMLPedido();
    // Prints the DANFE of the current order's stored XML.
    void ImprimeXML();

    // --- the receipt printer (u_DMBobina.cpp) ----------------------------------------
    // Holds the stored settings; the printer settings file is applied over them at every
    // receipt, and the printer is active only while a receipt prints.
    TKvPosPrinter KvPosPrinter1;
    // Applies the printer settings file to KvPosPrinter1, deactivating it first.
    void configuraKvEscPos();

    // --- NF-e (u_DMNFe.cpp) -------------------------------------------------------
    // The NF-e component and its DANFE, linked both ways, children of the data module.
    TKvNFe* KvNFe = nullptr;
    TKvNFeDANFeRL* DANFE = nullptr;
    // The settings every document loaded in this run starts from; run once at start.
    void ConfiguraNFe();

    // --- talking to the user -----------------------------------------------------------
    AlertManager Alerts;
    void ExibeMsgErro(const QString& titulo, const QString& mensagem);
    void Alerta(const QString& Caption, const QString& Msg);
    void AlertaSucess(const QString& Caption, const QString& Msg);
    void ExibeStatus(const QString& msg);
    void EscondeStatus();
    // The error window, titled after what the error text holds.
    void TrataErro(const QString& texto);
    // The connection error window ("Erro ao conectar na NUVEM"): `aviso` and the error text,
    // or only "Usuário ou senha do servidor inválidos" when the server refused the login.
    void ExibeErroConexao(const QString& aviso, const QString& texto);
    // The connection error window of a load the server did not answer: "Aguarde alguns
    // instantes e tente novamente." and the error text.
    void ExibeErroDeCarga(const QString& texto);

    // --- records -----------------------------------------------------------------------
    // Applies the dataset's cached changes; a failure is shown and ends the caller's action
    // with the silent abort, leaving the changes pending.
    void SalvarRegistro(RemoteDataSet& dataSet, bool silencioso);
    // A new key from the generator, skipping values already taken; -1 when the field holds a
    // value already. A failure is shown and ends with the silent abort.
    int GetID(RemoteDataSet& DataSet, const QString& Tabela, const QString& Campo,
              const QString& Generator, bool exibeMsg);
    // Fills an inserted record's empty key, then checks its required fields; either failure
    // is shown and ends with the silent abort, so the record is not posted.
    void ObtemID(const QString& Tabela, const QString& ID, const QString& Generator,
                 RemoteDataSet& Ds, bool exibeMsg);
    // The message for the first empty required field, or empty; the focus goes to the
    // control bound to that field through FocaCampo.
    QString VerificaFieldRequired(RemoteDataSet& DataSet);
    // Moves the input focus to the control bound to a field (set by the screens that bind
    // controls to fields).
    std::function<void(Field&)> FocaCampo;

    // --- grid export -------------------------------------------------------------------
    // The file written, or empty when the user cancelled or the extension names no format.
    QString ExportacxGrid(const GridView& grid);

    // --- start-up ----------------------------------------------------------------------
    // The version check of the start-up (u_AtualizacaoVersao.cpp): when the server names a
    // version newer than the running executable's (compared number by number), the update
    // window, which installs it and ends this process, or closes when that fails or the user
    // declines.
    void AtualizaSistema();
    // The server's answer for the module; all three empty when the server answered an error.
    void VerificaVersao(const QString& modulo, QString& versao, QString& link, QString& msg);

private:
    TRvProject* rvProject_ = nullptr; // a child of the data module
    void DataModuleCreate();
    void ConfiguraMotorRelatorios();
    // SQL, parameters, fields and handlers of every shared dataset.
    void CriaDatasets();
    // The stored settings of KvPosPrinter1.
    void CriaKvPosPrinter1();
    void DataModuleDestroy();
    bool LeConfiguracao(const QString& arquivo);
    void PedeConfiguracao();
    // Creates KvNFe and DANFE with their stored settings (u_DMNFe.cpp).
    void CriaComponentesNFe();
};

extern TDM* DM;

// The title and message of the error window for an error text: a login the server refused,
// then the first of "Socket", "[FireDAC][Phys][FB]" and "[PERMISSÃO NEGADA]" found
// (case-sensitive) decides.
struct TituloErro {
    QString titulo;
    QString mensagem;
};
TituloErro ClassificaErro(const QString& texto);
// A connection failure: `aviso` before the text, except for a refused login, told alone.
TituloErro ErroDeConexao(const QString& aviso, const QString& texto);

// The right flags of a user row, in their column order.
const QStringList& FlagsDeDireito();

// The thirteen columns of a user row (KV_USUARIOS) as persistent fields, IDUSUARIO the update
// key when asked.
void DeclaraCamposUsuario(RemoteDataSet& ds, bool comChave);

// Has a copy of DwConexao working on another thread tell its state changes as DwConexao's own:
// each text is handed to the interface thread, where the data module (while there is one)
// writes it to the status bar.
void RelataStatusNaInterface(RemoteConnection& copia);

// An order by its key.
struct ChavePedido {
    QString loja;
    int id = 0;
    friend bool operator==(const ChavePedido&, const ChavePedido&) = default;
};
inline size_t qHash(const ChavePedido& chave, size_t seed = 0) {
    return qHashMulti(seed, chave.loja, chave.id);
}

// The SQL of qryListaMovOrc for the movements of these orders, when they are of the status in
// its parameter "status"; with no order, for none. The orders go into the text as values
// (several hundred fit well within the database's limit on a statement's length).
QString SqlListaMovOrc(const QList<ChavePedido>& pedidos);
// The SQL of qryListaMovOrc for the movements of every order of the status.
QString SqlListaMovOrcDoStatus();
// The SQL, parameter, update table and fields of qryListaMovOrc, for a dataset that fetches
// rows for it.
void DeclaraListaMovOrc(RemoteDataSet& ds);

// The done percentage of a CRM summary row: realised / total x 100 rounded to four places
// (half to even), 0 when nothing was realised.
double PercentualRealizado(qint64 realizado, qint64 total);
