// The data module's creation, its connection to the middleware and the logged-in user's
// rights. The helpers every screen calls are in u_DMServicos.cpp.
#include "app/u_DM.h"

#include "app/u_Biblioteca.h"
#include "app/u_frmConfigConexao.h"
#include "app/u_frmPrincipal.h"
#include "platform/widgets/interaction.h"

#include <QFileInfo>
#include <QIcon>

// Set by the constructor, and reset to null when that constructor throws or when that object is
// destroyed.
TDM* DM = nullptr;

TDM::TDM(QObject* owner)
    : QObject(owner), qryFiredac(&DwConexao, QStringLiteral("qryFiredac")),
      qryLogin(&DwConexao, QStringLiteral("qryLogin")), Alerts(this) {
    // DM is set before DataModuleCreate runs, so anything it calls can already reach DM.
    DM = this;
    Alerts.setIcon(AlertKind::Warning, QIcon(QStringLiteral(":/pictures/alerta.png")));
    Alerts.setIcon(AlertKind::Success, QIcon(QStringLiteral(":/pictures/sucesso.png")));
    try {
        DataModuleCreate();
    } catch (...) {
        // The object never finished constructing, so the global must not be left pointing at it.
        DM = nullptr;
        throw;
    }
}

TDM::~TDM() {
    DataModuleDestroy();
    // The global is cleared only while it still names this object.
    if (DM == this)
        DM = nullptr;
}

void TDM::DataModuleCreate() {
    DwConexao.setCompression(true);
    // The timeout is given in milliseconds, so 999999 is about 16.7 minutes.
    DwConexao.setRequestTimeoutMs(999999);
    DwConexao.setEventTimeoutMs(10000);
    DwConexao.setStatusHandler([this](const QString& texto) { DwConexaoStatus(texto); });
    // The dialog comes back until the settings file exists; cancelling it leaves the program.
    while (!LeConfiguracao(ArquivoParametros()))
        PedeConfiguracao();
}

bool TDM::LeConfiguracao(const QString& arquivo) {
    if (!QFileInfo(arquivo).isFile())
        return false;
    const ConnectionSettings configuracao = LerParamCfg(arquivo);
    vEmpresa = configuracao.empresa;
    EscrevePainelPrincipal(TfrmPrincipal::pnRegistro, QStringLiteral("Registro : ") + vEmpresa);
    DwConexao.setWelcomeMessage(configuracao.base);
    DwConexao.setHost(configuracao.ip);
    DwConexao.setLogin(configuracao.usuario);
    DwConexao.setPassword(configuracao.senha);
    // The port comes from a fixed constant, not from the settings file.
    DwConexao.setPort(ConnectionSettings::kPort);
    EscrevePainelPrincipal(TfrmPrincipal::pnServidor,
                           QStringLiteral("Server : ") + DwConexao.host());
    return true;
}

void TDM::PedeConfiguracao() {
    TfrmConfigConexao dialogo;
    dialogo.flag = true;
    if (interaction().execDialog(dialogo) != QDialog::Accepted)
        EncerraProcesso(0);
}

void TDM::DataModuleDestroy() {
    // The handler is cleared so that no status is written while the data module is being
    // destroyed.
    DwConexao.setStatusHandler({});
}

void TDM::DwConexaoStatus(const QString& AStatusText) {
    EscrevePainelPrincipal(TfrmPrincipal::pnStatus, QStringLiteral("Status : ") + AStatusText);
}

QString TDM::DireitoUsuario(const QString& flag) const {
    // When the query is closed or empty, or when the flag has no column, the result is an empty
    // string.
    if (!qryLogin.active() || qryLogin.isEmpty())
        return QString();
    const Field* campo = qryLogin.findField(flag);
    return campo ? campo->asString() : QString();
}

void TDM::AtualizaSistema() {
    // The version check and self-update hook in here.
}
