// The data module's helpers for the screens: the error window, alerts, the status window,
// saving cached changes, new keys, required fields, the grid export and the
// batched open of an order for the print roads.
#include "app/data/u_DM.h"

#include "app/data/u_frmErro.h"
#include "app/data/u_frmStatusDFe.h"
#include "app/library/u_Guarda.h"
#include "app/library/u_JanelaPrincipal.h"
#include "platform/data/kvdatahelpers.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/interaction.h"

#include <QApplication>
#include <QScreen>

namespace {

const QString kBuscandoDados = QStringLiteral("Buscando dados...");
const QString kErroConexao = QStringLiteral("Erro ao conectar na NUVEM");
const QString kAguardeTenteNovamente =
    QStringLiteral("Aguarde alguns instantes e tente novamente.\r\nERRO : ");

// The status window's place: the middle of the main window, or of the screen before it.
void centraliza(QWidget& janela) {
    QRect area;
    const QWidget* principal = WidgetPrincipal();
    if (principal && principal->isVisible())
        area = principal->frameGeometry();
    else if (QScreen* tela = QGuiApplication::primaryScreen())
        area = tela->availableGeometry();
    if (area.isValid())
        janela.move(area.center() - janela.rect().center());
}

} // namespace

TituloErro ErroDeConexao(const QString& aviso, const QString& texto) {
    // Waiting does not mend a login the server refuses: the settings must change.
    if (IsRemoteLoginRefused(texto))
        return {kErroConexao, RemoteLoginRefusedText()};
    return {kErroConexao, aviso + texto};
}

TituloErro ClassificaErro(const QString& texto) {
    if (IsRemoteLoginRefused(texto) || texto.contains(QStringLiteral("Socket")))
        return ErroDeConexao(kAguardeTenteNovamente, texto);
    if (texto.contains(QStringLiteral("[FireDAC][Phys][FB]")))
        return {QStringLiteral("Erro de BANCO DE DADOS"), texto};
    if (texto.contains(QStringLiteral("[PERMISSÃO NEGADA]")))
        return {QStringLiteral("Acesso Negado"), texto};
    return {QStringLiteral("Erro na aplicação"), texto};
}

void TDM::ExibeMsgErro(const QString& titulo, const QString& mensagem) {
    TfrmErro janela(nullptr, mensagem);
    janela.lblErro->setText(titulo);
    janela.setWindowTitle(titulo);
    interaction().execDialog(janela);
}

void TDM::Alerta(const QString& Caption, const QString& Msg) {
    Alerts.show(AlertKind::Warning, Caption, Msg);
}

void TDM::AlertaSucess(const QString& Caption, const QString& Msg) {
    Alerts.show(AlertKind::Success, Caption, Msg);
}

void TDM::ExibeStatus(const QString& msg) {
    // A status message must never break the operation it accompanies.
    try {
        if (!frmStatusDFe)
            frmStatusDFe = new TfrmStatusDFe;
        frmStatusDFe->lblStatus->setText(msg);
        centraliza(*frmStatusDFe);
        frmStatusDFe->show();
        frmStatusDFe->raise();
        QApplication::processEvents();
    } catch (const std::exception&) {
    }
}

void TDM::EscondeStatus() {
    try {
        if (frmStatusDFe)
            frmStatusDFe->hide();
    } catch (const std::exception&) {
    }
}

void TDM::ExibeErroConexao(const QString& aviso, const QString& texto) {
    const TituloErro erro = ErroDeConexao(aviso, texto);
    ExibeMsgErro(erro.titulo, erro.mensagem);
}

void TDM::ExibeErroDeCarga(const QString& texto) {
    ExibeErroConexao(kAguardeTenteNovamente, texto);
}

void TDM::TrataErro(const QString& texto) {
    const TituloErro erro = ClassificaErro(texto);
    ExibeMsgErro(erro.titulo, erro.mensagem);
}

void TDM::SalvarRegistro(RemoteDataSet& dataSet, bool silencioso) {
    SaveOutcome resultado;
    try {
        resultado = SalvarRegistroCore(
            dataSet, [this] { ExibeStatus(QStringLiteral("Salvando dados...")); });
    } catch (const EAbort&) {
        // Given up by the user: the changes stay pending and nothing more is said.
        EscondeStatus();
        throw;
    } catch (const std::exception& erro) {
        EscondeStatus();
        TrataErro(MensagemDe(erro));
        throw EAbort();
    }
    if (!resultado.applied)
        return;
    EscondeStatus();
    // A refused save ends the caller's action like any other failure: the changes stay
    // pending and nobody goes on as if they were stored.
    if (!resultado.error.isEmpty()) {
        TrataErro(resultado.error);
        throw EAbort();
    }
    if (!silencioso) {
        AlertaSucess(QStringLiteral("Zarazorede Win"),
                     QStringLiteral("Registro salvo com Sucesso!"));
    }
}

int TDM::GetID(RemoteDataSet& DataSet, const QString& Tabela, const QString& Campo,
               const QString& Generator, bool exibeMsg) {
    if (exibeMsg)
        ExibeStatus(kBuscandoDados);
    try {
        const int id = GetIDCore(DataSet, qryFiredac, Tabela, Campo, Generator);
        EscondeStatus();
        return id;
    } catch (const EAbort&) {
        EscondeStatus();
        qryFiredac.close();
        throw;
    } catch (const std::exception& erro) {
        EscondeStatus();
        ExibeMsgErro(QStringLiteral("Erro"), QStringLiteral("Erro : ") + MensagemDe(erro));
        qryFiredac.close();
        throw EAbort();
    }
}

void TDM::ObtemID(const QString& Tabela, const QString& ID, const QString& Generator,
                  RemoteDataSet& Ds, bool exibeMsg) {
    try {
        if (exibeMsg)
            ExibeStatus(kBuscandoDados);
        ObtemIDCore(Ds, qryFiredac, Tabela, ID, Generator);
        EscondeStatus();
    } catch (const EAbort&) {
        EscondeStatus();
        qryFiredac.close();
        throw;
    } catch (const std::exception& erro) {
        // One window with the real reason, not a second one for the key lookup's own abort.
        EscondeStatus();
        qryFiredac.close();
        ExibeMsgErro(QStringLiteral("Erro ao obter ID para o registro"), MensagemDe(erro));
        throw EAbort();
    }
    const QString falta = VerificaFieldRequired(Ds);
    if (!falta.isEmpty()) {
        ExibeMsgErro(QStringLiteral("Erro ao atualizar"), falta);
        throw EAbort();
    }
}

QString TDM::VerificaFieldRequired(RemoteDataSet& DataSet) {
    return ::VerificaFieldRequired(DataSet, FocaCampo);
}

QString TDM::ExportacxGrid(const GridView& grid) {
    return exportGridToChosenFile(grid);
}

bool TDM::AbrePedidoParaImpressao(const QString& ALoja, int AID) {
    for (RemoteDataSet* ds : {&qryPrintCADORC, &qryPrintCADIORC, &qryPrintCADLOJ}) {
        ds->close();
        ds->paramByName(QStringLiteral("LOJA")).setAsString(ALoja);
    }
    qryPrintCADORC.paramByName(QStringLiteral("ORCAMENTO")).setAsInteger(AID);
    qryPrintCADIORC.paramByName(QStringLiteral("CODIGO_ORCAMENTO")).setAsInteger(AID);
    const BatchOpenResult aberto =
        DwConexao.openDataSets({&qryPrintCADORC, &qryPrintCADIORC, &qryPrintCADLOJ});
    if (aberto.error) {
        ExibeErroDeCarga(aberto.message);
        return false;
    }
    return true;
}
