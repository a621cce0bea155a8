// The data module's creation, its connection to the middleware and the logged-in user's
// rights. The helpers every screen calls are in u_DMServicos.cpp.
#include "app/data/u_DM.h"

#include "app/data/u_frmConfigConexao.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_JanelaPrincipal.h"
#include "platform/data/kvdatasetrows.h"
#include "platform/data/kvremotewait.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rpreport.h"
#include "platform/widgets/interaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>

TDM* DM = nullptr;

TDM::TDM(QObject* owner)
    : QObject(owner), qryFiredac(&DwConexao, QStringLiteral("qryFiredac")),
      qryLogin(&DwConexao, QStringLiteral("qryLogin")),
      qryUsuarios(&DwConexao, QStringLiteral("qryUsuarios")), dsUsuarios(&qryUsuarios),
      qryCRM(&DwConexao, QStringLiteral("qryCRM")),
      qryCRM_Resumo(&DwConexao, QStringLiteral("qryCRM_Resumo")),
      qryListaVendedor(&DwConexao, QStringLiteral("qryListaVendedor")),
      qryCADORC(&DwConexao, QStringLiteral("qryCADORC")), dsCADORC(&qryCADORC),
      qryKV_MOVORC(&DwConexao, QStringLiteral("qryKV_MOVORC")), dsKV_MOVORC(&qryKV_MOVORC),
      qryListaMovOrc(&DwConexao, QStringLiteral("qryListaMovOrc")), dsListaMovOrc(&qryListaMovOrc),
      qryPrintCADORC(&DwConexao, QStringLiteral("qryPrintCADORC")),
      qryPrintCADIORC(&DwConexao, QStringLiteral("qryPrintCADIORC")),
      qryPrintCADLOJ(&DwConexao, QStringLiteral("qryPrintCADLOJ")),
      qryXML_CADORC(&DwConexao, QStringLiteral("qryXML_CADORC")),
      qryCarteira(&DwConexao, QStringLiteral("qryCarteira")), Alerts(this) {
    DM = this;
    Alerts.setIcon(AlertKind::Warning, IconeRecurso(QStringLiteral(":/pictures/alerta.png")));
    Alerts.setIcon(AlertKind::Success, IconeRecurso(QStringLiteral(":/pictures/sucesso.png")));
    ConfiguraMotorRelatorios();
    try {
        CriaComponentesNFe();
        DataModuleCreate();
    } catch (...) {
        DM = nullptr;
        throw;
    }
}

void TDM::ConfiguraMotorRelatorios() {
    // The reports and the DANFE are laid out in the program's own fonts, so they look the same
    // on every machine, and their windows wait for the user like every other of the program.
    // The screens' font now; the reports' fonts with the first report (u_DMRelatorios.cpp,
    // u_DMNFe.cpp).
    registerScreenFonts();
    setReportDialogRunner([](QDialog& dialogo) { return interaction().execDialog(dialogo); });
}

TDM::~TDM() {
    DataModuleDestroy();
    if (DM == this)
        DM = nullptr;
}

void TDM::DataModuleCreate() {
    CriaDatasets();
    CriaKvPosPrinter1();
    DwConexao.setCompression(true);
    DwConexao.setRequestTimeoutMs(999999);
    DwConexao.setEventTimeoutMs(10000);
    DwConexao.setStatusHandler([this](const QString& texto) { DwConexaoStatus(texto); });
    // Every call of the interface thread, from here on: the version check, the login, the
    // screens.
    SetRemoteCallWaiter(&EsperaServidor);
    // The dialog comes back until the settings file exists; cancelling it leaves the program.
    while (!LeConfiguracao(ArquivoParametros()))
        PedeConfiguracao();
    ConfiguraNFe();
}

bool TDM::LeConfiguracao(const QString& arquivo) {
    if (!QFileInfo(arquivo).isFile())
        return false;
    const ConnectionSettings configuracao = LerParamCfg(arquivo);
    vEmpresa = configuracao.empresa;
    EscrevePainelPrincipal(TJanelaPrincipal::pnRegistro, QStringLiteral("Registro : ") + vEmpresa);
    DwConexao.setWelcomeMessage(configuracao.base);
    DwConexao.setHost(configuracao.ip);
    DwConexao.setLogin(configuracao.usuario);
    DwConexao.setPassword(configuracao.senha);
    DwConexao.setPort(PortaDoServidor());
    EscrevePainelPrincipal(TJanelaPrincipal::pnServidor,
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
    DwConexao.setStatusHandler({});
}

void TDM::DwConexaoStatus(const QString& AStatusText) {
    EscrevePainelPrincipal(TJanelaPrincipal::pnStatus, QStringLiteral("Status : ") + AStatusText);
}

void RelataStatusNaInterface(RemoteConnection& copia) {
    copia.setStatusHandler([](const QString& status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [status] {
                if (DM)
                    DM->DwConexaoStatus(status);
            },
            Qt::QueuedConnection);
    });
}

bool TDM::UsuarioLogado() const {
    return qryLogin.active() && !qryLogin.isEmpty();
}

QString TDM::DireitoUsuario(const QString& flag) const {
    // A flag the row lacks is a mistake in the caller, not a right: fieldByName raises.
    return UsuarioLogado() ? qryLogin.fieldByName(flag).asString() : QString();
}

bool TDM::DireitoConcedido(const QString& flag) const {
    // Only "S" grants: an empty or unknown value (a row written by other means) grants
    // nothing, and nobody logged in holds no right.
    return DireitoUsuario(flag) == QLatin1String("S");
}

bool TDM::BuscaUsuario(int idusuario, bool editar) {
    qryUsuarios.cancel();
    // The user shown waits aside while the other one loads, to come back if the load is given
    // up (a change that failed to save is dropped, as closing always did).
    KeptRows mostrado = TakeRows(qryUsuarios);
    qryUsuarios.close();
    Param& id = qryUsuarios.params()[0];
    const QVariant anterior = id.value();
    id.setAsInteger(idusuario);
    try {
        qryUsuarios.open();
    } catch (const ERemoteGivenUp&) {
        id.setValue(anterior);
        GiveRowsBack(qryUsuarios, std::move(mostrado));
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        ExibeMsgErro(QStringLiteral("Erro"), QStringLiteral("Erro : ") + MensagemDe(erro));
        // The screen that asked cannot show the user.
        if (TJanelaPrincipal* janela = JanelaPrincipal())
            janela->FechaTelaAtiva();
    }
    if (qryUsuarios.recordCount() != 1)
        return false;
    if (editar)
        qryUsuarios.edit();
    return true;
}
