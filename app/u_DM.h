#pragma once
// The data module: one object for the whole run (global DM, owned by the main window) that
// holds the remote connection, the shared datasets and the helpers every screen calls to
// talk to the user (error window, alerts, status window) and to the remote data (saving,
// new keys, required fields, grid export).
//
// The shared datasets belong in the "datasets" block: each a RemoteDataSet member on
// DwConexao (declared after it, so they go first), its SQL and fields set up from
// DataModuleCreate, its after-post handler calling SalvarRegistro and, for tables keyed by a
// generator, its before-post handler calling ObtemID.
#include "platform/data/kvremoteconnection.h"
#include "platform/widgets/alertmanager.h"

#include <QObject>
#include <QString>

class GridView;

class TDM : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate: reads the connection settings, asking for them first when the
    // settings file is missing.
    explicit TDM(QObject* owner);
    ~TDM() override;

    // --- connection --------------------------------------------------------------------
    RemoteConnection DwConexao;
    QString vEmpresa; // the company name of the settings file
    void DwConexaoStatus(const QString& AStatusText);

    // --- datasets ----------------------------------------------------------------------
    // Scratch for the generator and key queries of GetID.
    RemoteDataSet qryFiredac;
    // The logged-in user's row (table KV_USUARIOS); closed while nobody is logged in.
    RemoteDataSet qryLogin;
    // The logged-in user's right flag as text; empty while nobody is logged in or when the
    // row has no such column.
    QString DireitoUsuario(const QString& flag) const;

    // --- talking to the user -----------------------------------------------------------
    AlertManager Alerts;
    void ExibeMsgErro(const QString& titulo, const QString& mensagem);
    void Alerta(const QString& Caption, const QString& Msg);
    void AlertaSucess(const QString& Caption, const QString& Msg);
    void ExibeStatus(const QString& msg);
    void EscondeStatus();
    // The error window, titled after what the error text holds.
    void TrataErro(const QString& texto);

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
    // The version check of the start-up; it does nothing until the self-update exists.
    void AtualizaSistema();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    bool LeConfiguracao(const QString& arquivo);
    void PedeConfiguracao();
};

extern TDM* DM;

// The title and message of the error window for an error text: the first of "Socket",
// "[FireDAC][Phys][FB]" and "[PERMISSÃO NEGADA]" found (case-sensitive) decides.
struct TituloErro {
    QString titulo;
    QString mensagem;
};
TituloErro ClassificaErro(const QString& texto);
