// The report project and the data module's side of it: the engine's settings, the order's A4
// print and the parameters set before each report.
#include "app/u_Relatorios.h"

#include "app/u_DM.h"
#include "app/u_Formatacao.h"
#include "app/u_Guarda.h"
#include "app/u_frmPrincipal.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QApplication>
#include <QCursor>

namespace {

// The hourglass while a report is prepared, restored however the report ends; the engine's
// windows in between show the normal pointer, since the user works in them.
class Cursor {
public:
    // The constructor pushes an override cursor and the destructor pops it, so instances nest. For
    // example, the arrow set inside execDialog stacks over ExecutaRelatorio's wait cursor and
    // gives way to it again when the dialog closes.
    explicit Cursor(Qt::CursorShape forma) { QApplication::setOverrideCursor(forma); }
    ~Cursor() { QApplication::restoreOverrideCursor(); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
};

void ConfiguraSistema(ReportSystem& sistema) {
    sistema.titleSetup = QStringLiteral("Opções de Saida");
    sistema.titleStatus = QStringLiteral("Status do relatorio");
    sistema.titlePreview = QStringLiteral("Visualizar Relatorio");
    sistema.statusFormatFile = QStringLiteral("Generating page %p");
    sistema.statusFormatPrinter = QStringLiteral("Printing page %p");
    sistema.previewMaximized = true;
    sistema.previewZoom = 100;
    sistema.jobTitle = QStringLiteral("Tolbrin Vaduvuzu");
    sistema.showSetupDialog = true;
    sistema.defaultDestination = ReportDestination::Preview;
    // RvRenderPDF1 and RvRenderRTF1.
    sistema.renderers = {
        {ReportFileFormat::Pdf, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf")},
        {ReportFileFormat::Rtf, QStringLiteral("Rich Text Format (RTF)"), QStringLiteral("*.rtf")}};
    // The output options and the preview are the program's dialogs like any other.
    sistema.execDialog = [](QDialog& dialogo) {
        // The arrow lasts only while the modal dialog runs.
        const Cursor normal(Qt::ArrowCursor);
        return interaction().execDialog(dialogo);
    };
}

} // namespace

// The project is a QObject child of the data module, so it is deleted with the module; its data
// sources are bound to four of the module's queries.
TRvProject::TRvProject(TDM& dm)
    : QObject(&dm), rvDsCRM(dm.qryCRM), rvDsPrintCADORC(dm.qryPrintCADORC),
      rvDsPrintCADIORC(dm.qryPrintCADIORC), rvDsPrintCADLOJ(dm.qryPrintCADLOJ) {
    ConfiguraSistema(RvSystem1);
    relORC_ = CriaRelORC(*this);
    relCRM_ = CriaRelCRM(*this);
    // Both reports format their values through the same FormataValor.
    for (Report* relatorio : {relORC_.get(), relCRM_.get()})
        relatorio->formatter = FormataValor;
}

TRvProject::~TRvProject() = default;

// Names are stored upper-cased, so SetParam("Usuario") and GetParam("USUARIO") reach the same
// entry; setting a name again replaces its value.
void TRvProject::SetParam(const QString& nome, const QString& valor) {
    parametros_.insert(nome.toUpper(), valor);
}

QString TRvProject::GetParam(const QString& nome) const {
    return parametros_.value(nome.toUpper());
}

// Searches only relORC_ and relCRM_, comparing names case-insensitively; any other name gives
// nullptr.
Report* TRvProject::Relatorio(const QString& nome) const {
    for (Report* relatorio : {relORC_.get(), relCRM_.get()})
        if (relatorio->name.compare(nome, Qt::CaseInsensitive) == 0)
            return relatorio;
    return nullptr;
}

// The report is looked up first, so an unknown name throws before BeforeOpen runs. BeforeOpen then
// refreshes the parameters, and every stored parameter is copied into the report before it
// executes with the main window as parent.
bool TRvProject::ExecuteReport(const QString& nome) {
    Report* relatorio = Relatorio(nome);
    if (!relatorio)
        throw Exception(QStringLiteral("Relatório não encontrado: ") + nome);
    if (BeforeOpen)
        BeforeOpen();
    for (auto it = parametros_.cbegin(); it != parametros_.cend(); ++it)
        relatorio->setParam(it.key(), it.value());
    return RvSystem1.execute(*relatorio, frmPrincipal);
}

// ---- the data module's side -------------------------------------------------------------

TRvProject& TDM::RvProject() {
    // Created on first use; installing BeforeOpen here makes every ExecuteReport reload the user
    // and company parameters.
    if (!rvProject_) {
        rvProject_ = new TRvProject(*this);
        rvProject_->BeforeOpen = [this] { RvProjectBeforeOpen(); };
    }
    return *rvProject_;
}

void TDM::RvProjectBeforeOpen() {
    RvProject().SetParam(QStringLiteral("Usuario"),
                         qryLogin.fieldByName(QStringLiteral("NOME")).asString());
    RvProject().SetParam(QStringLiteral("EMPRESA"), vEmpresa);
}

void TDM::ImprimePedidoA4(const QString& ALoja, int AID) {
    // Each dataset is closed before its parameters change, so the new LOJA takes effect when the
    // datasets are reopened.
    for (RemoteDataSet* ds : {&qryPrintCADORC, &qryPrintCADIORC, &qryPrintCADLOJ}) {
        ds->close();
        ds->paramByName(QStringLiteral("LOJA")).setAsString(ALoja);
    }
    qryPrintCADORC.paramByName(QStringLiteral("ORCAMENTO")).setAsInteger(AID);
    qryPrintCADIORC.paramByName(QStringLiteral("CODIGO_ORCAMENTO")).setAsInteger(AID);
    const BatchOpenResult aberto =
        DwConexao.openDataSets({&qryPrintCADORC, &qryPrintCADIORC, &qryPrintCADLOJ});
    if (aberto.error) {
        ExibeMsgErro(QStringLiteral("Erro ao conectar na NUVEM"),
                     QStringLiteral("Aguarde alguns instantes e tente novamente.\r\nERRO : ") +
                         aberto.message);
        return;
    }
    ExecutaRelatorio(QStringLiteral("relORC"));
}

void TDM::ExecutaRelatorio(const QString& nome) {
    // The wait cursor lives in the try block, so it is restored before any handler runs. EAbort
    // and EProcessoEncerrado are rethrown so cancellation and shutdown keep propagating; any other
    // std::exception is shown as "Erro : " plus its message and goes no further.
    try {
        const Cursor espera(Qt::WaitCursor);
        RvProject().ExecuteReport(nome);
    } catch (const EAbort&) {
        throw;
    } catch (const EProcessoEncerrado&) {
        throw;
    } catch (const std::exception& erro) {
        ExibeMsgErro(QStringLiteral("Erro"), QStringLiteral("Erro : ") + MensagemDe(erro));
    }
}
