// The data module's side of the A4 report project: the project created on first use, the
// parameters set before each report, and the order's A4 print.
#include "app/data/u_DM.h"
#include "app/library/u_Cursor.h"
#include "app/library/u_Guarda.h"
#include "app/reports/u_Relatorios.h"
#include "platform/report/rpfonts.h"
#include "platform/widgets/scriptedinteraction.h"

TRvProject& TDM::RvProject() {
    if (!rvProject_) {
        // The reports' fonts wait for the first report: the start of the program needs none.
        registerReportFonts();
        rvProject_ = new TRvProject(this, qryCRM, qryPrintCADORC, qryPrintCADIORC, qryPrintCADLOJ);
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
    if (!AbrePedidoParaImpressao(ALoja, AID))
        return;
    ExecutaRelatorio(QStringLiteral("relORC"));
}

void TDM::ExecutaRelatorio(const QString& nome) {
    try {
        const TCursor espera(Qt::WaitCursor);
        RvProject().ExecuteReport(nome);
    } catch (const EAbort&) {
        throw;
    } catch (const EProcessoEncerrado&) {
        throw;
    } catch (const std::exception& erro) {
        ExibeMsgErro(QStringLiteral("Erro"), QStringLiteral("Erro : ") + MensagemDe(erro));
    }
}
