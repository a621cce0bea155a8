// The report project: the engine's settings, the two reports and their parameters.
#include "app/reports/u_Relatorios.h"

#include "app/library/u_Cursor.h"
#include "app/library/u_Formatacao.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_JanelaPrincipal.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QApplication>
#include <QCursor>

namespace {

// Sets the engine's titles, status texts, job title and renderers, and its defaults: the setup
// dialog first, the preview as the destination, maximized at 100% zoom.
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
    // The engine's windows show the normal pointer over the hourglass of the report being
    // prepared, since the user works in them.
    sistema.execDialog = [](QDialog& dialogo) {
        const TCursor normal(Qt::ArrowCursor);
        return interaction().execDialog(dialogo);
    };
}

} // namespace

TRvProject::TRvProject(QObject* dono, RemoteDataSet& crm, RemoteDataSet& pedido,
                       RemoteDataSet& itens, RemoteDataSet& loja)
    : QObject(dono), rvDsCRM(crm), rvDsPrintCADORC(pedido), rvDsPrintCADIORC(itens, pedido),
      rvDsPrintCADLOJ(loja) {
    // Settings come first, then both layouts, which are given this project and bind to its
    // connections; each report then gets FormataValor as its formatter.
    ConfiguraSistema(RvSystem1);
    relORC_ = CriaRelORC(*this);
    relCRM_ = CriaRelCRM(*this);
    for (Report* relatorio : {relORC_.get(), relCRM_.get()})
        relatorio->formatter = FormataValor;
}

TRvProject::~TRvProject() = default;

void TRvProject::SetParam(const QString& nome, const QString& valor) {
    // Names are stored upper-cased, so "Usuario" and "USUARIO" are one entry; setting a name again
    // replaces its value.
    parametros_.insert(nome.toUpper(), valor);
}

QString TRvProject::GetParam(const QString& nome) const {
    // A name never set yields an empty QString.
    return parametros_.value(nome.toUpper());
}

// Checks both reports' names, ignoring case, in the order relORC then relCRM.
Report* TRvProject::Relatorio(const QString& nome) const {
    for (Report* relatorio : {relORC_.get(), relCRM_.get()})
        if (relatorio->name.compare(nome, Qt::CaseInsensitive) == 0)
            return relatorio;
    return nullptr;
}

bool TRvProject::ExecuteReport(const QString& nome) {
    Report* relatorio = Relatorio(nome);
    // The throw comes before BeforeOpen runs, so an unknown name runs no caller code.
    if (!relatorio)
        throw Exception(QStringLiteral("Relatório não encontrado: ") + nome);
    if (BeforeOpen)
        BeforeOpen();
    // BeforeOpen runs before the copy, so whatever it sets reaches this run; every project
    // parameter goes to the report, including ones it never reads.
    for (auto it = parametros_.cbegin(); it != parametros_.cend(); ++it)
        relatorio->setParam(it.key(), it.value());
    return RvSystem1.execute(*relatorio, WidgetPrincipal());
}
