/*
 * Runs the update window. "Atualizar" removes any older zip and downloads the new one into the
 * program's folder, synchronously. The download's notifications drive the progress bar and the
 * status label. After a completed download, the zip is installed through TInstalacaoAtualizacao,
 * the new executable is started and this process ends. Two flags are shared across these steps:
 * ErroDownload keeps the after-download step from installing once the download has raised, and
 * baixando_ keeps the window from being declined while the download runs.
 */
#include "app/update/u_frmAtualizacao.h"

#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/update/u_Atualizacao.h"
#include "platform/widgets/interaction.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopeGuard>

#include <climits>

// TDM::AtualizaSistema sets this when it opens the window; the destructor clears it only while it
// still points here.
TfrmAtualizacao* frmAtualizacao = nullptr;

namespace {

const QString kTituloErro = QStringLiteral("Erro download");
const QString kMascaraKB = QStringLiteral("###,###,##0");

// Set when the last download raised an error.
bool ErroDownload = false;

} // namespace

TfrmAtualizacao::TfrmAtualizacao(QWidget* parent) : TfrmPadraoDialog(parent) {
    setupUi(panelCliente());
    btnAceitar()->hide();
    BitBtn1()->hide();
    // The base dialog closes on these; here the close image does nothing.
    disconnect(panelBarra(), &HeaderPanel::closeClicked, this, nullptr);
    disconnect(BitBtn1(), &QPushButton::clicked, this, nullptr);
    // The close image goes through butSairClick and then reject, so it is ignored while a download
    // runs.
    LigaGuardado(panelBarra(), &HeaderPanel::closeClicked, this, [this] { butSairClick(); });
    LigaGuardado(BitBtn1(), &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    LigaGuardado(butAtualizar, &QPushButton::clicked, this, [this] { butAtualizarClick(); });
    // fKvDownload is a member, so these captures of this never outlive the window.
    fKvDownload.OnHookStatus = [this](THookSocketReason motivo) { fKvDownloadHookStatus(motivo); };
    fKvDownload.OnHookMonitor = [this](qint64 total, qint64 baixados, double velocidade,
                                       qint64 restante) {
        fKvDownloadHookMonitor(total, baixados, velocidade, restante);
    };
    fKvDownload.OnAfterDownload = [this] { fKvDownloadAfterDownload(); };
}

TfrmAtualizacao::~TfrmAtualizacao() {
    if (frmAtualizacao == this)
        frmAtualizacao = nullptr;
}

void TfrmAtualizacao::butAtualizarClick() {
    // An older zip is deleted first, so the existence check in fKvDownloadAfterDownload can only
    // find this download's file.
    const QString zip = ArquivoZipAtualizacao();
    if (QFileInfo::exists(zip))
        QFile::remove(zip);
    fKvDownload.DownloadDest = PastaDoPrograma();
    fKvDownload.DownloadNomeArq = QLatin1String(kArquivoZipAtualizacao);
    fKvDownload.URL = linkDownload;
    ErroDownload = false;
    baixando_ = true;
    // baixando_ is cleared on every way out, including exceptions other than EKvDownload that pass
    // through here.
    const auto fim = qScopeGuard([this] { baixando_ = false; });
    try {
        // The notification hooks run from inside this call, since the download finishes before it
        // returns.
        fKvDownload.StartDownload();
    } catch (const EKvDownload& erro) {
        ErroDownload = true;
        DM->ExibeMsgErro(kTituloErro,
                         QStringLiteral("Erro ao atualizar o sistema : ") + erro.message());
        // Fecha calls done directly rather than reject, so it closes the window even though
        // baixando_ is still true here.
        Fecha();
    }
}

void TfrmAtualizacao::fKvDownloadHookStatus(THookSocketReason motivo) {
    switch (motivo) {
    case THookSocketReason::HR_SocketClose:
        if (fKvDownload.DownloadStatus() == TDownloadStatus::stStop) {
            ProgressBar1->setValue(0);
            lConnectionInfo->setText(QStringLiteral("Download Encerrado..."));
        } else if (fKvDownload.DownloadStatus() == TDownloadStatus::stPause) {
            lConnectionInfo->setText(QStringLiteral("Download Pausado..."));
        }
        // The button is re-enabled whenever the socket closes; it is disabled from connect until
        // then, which prevents a second download from starting over the first.
        butAtualizar->setEnabled(true);
        break;
    case THookSocketReason::HR_Connect:
        ProgressBar1->setValue(0);
        butAtualizar->setEnabled(false);
        break;
    case THookSocketReason::HR_ReadCount:
        // The maximum is set again at every read count because the size can be 0 (unknown) at
        // first; PosicaoProgresso uses the same unit for the maximum and the value.
        ProgressBar1->setMaximum(PosicaoProgresso(fKvDownload.BytesParaBaixar()));
        ProgressBar1->setValue(PosicaoProgresso(fKvDownload.BytesBaixados()));
        break;
    }
}

void TfrmAtualizacao::fKvDownloadHookMonitor(qint64 bytesParaBaixar, qint64 bytesBaixados,
                                             double velocidadeMedia, qint64 tempoRestante) {
    ProgressBar1->setValue(PosicaoProgresso(bytesBaixados));
    // Precision 2 on an integer pads it with zeros: 3725 seconds gives 3725/3600 = 1, 3725/60%60 =
    // 2, 3725%60 = 5, shown as "01:02:05".
    const QString tempo = QString::asprintf("%.2lld:%.2lld:%.2lld", tempoRestante / 3600,
                                            tempoRestante / 60 % 60, tempoRestante % 60);
    lConnectionInfo->setText(
        FormatarNumeroBrasil(bytesBaixados / 1024.0, kMascaraKB) + QStringLiteral(" / ") +
        FormatarNumeroBrasil(bytesParaBaixar / 1024.0, kMascaraKB) + QStringLiteral(" KB  -  ") +
        FormatarNumeroBrasil(velocidadeMedia, QStringLiteral("0.00 KB/s")) +
        QStringLiteral("  -  ") + tempo);
}

void TfrmAtualizacao::fKvDownloadAfterDownload() {
    if (ErroDownload)
        return;
    const QString zip = ArquivoZipAtualizacao();
    // A completed download that left no file is reported as nothing to install this time, and the
    // window closes.
    if (!QFileInfo::exists(zip)) {
        DM->ExibeMsgErro(kTituloErro,
                         QStringLiteral("No momento não foi possivel baixar uma atualização.\r\n"
                                        "Tentarei novamente da proxima vez."));
        Fecha();
        return;
    }
    // The process ends only when Instala has started the new version; on failure Instala has
    // already shown the error and closed the window.
    if (Instala(zip))
        EncerraProcesso(0);
}

bool TfrmAtualizacao::Instala(const QString& zip) {
    TInstalacaoAtualizacao instalacao(PastaDoPrograma());
    try {
        // Confirma comes last, after the new version has started, so an EAtualizacao from any step
        // before it still reaches Desfaz.
        instalacao.Prepara(zip, versaoRemota);
        instalacao.Instala();
        IniciaNovaVersao(ArquivoExecutavelAtualizavel());
        instalacao.Confirma();
        return true;
    } catch (const EAtualizacao& erro) {
        QString mensagem = QStringLiteral("Erro ao extrair nova versao : ") + erro.message();
        // Desfaz returns the files it could not put back, and they are added to the message.
        const QStringList naoRestaurados = instalacao.Desfaz();
        if (!naoRestaurados.isEmpty())
            mensagem += QStringLiteral("\r\nNão foi possível restaurar: ") +
                        naoRestaurados.join(QStringLiteral(", "));
        DM->ExibeMsgErro(kTituloErro, mensagem);
        Fecha();
        return false;
    }
}

void TfrmAtualizacao::FormKeyDown(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        // Accepting the event stops keyPressEvent from passing Enter on to the base dialog.
        evento->accept();
        butAtualizarClick();
    }
}

void TfrmAtualizacao::keyPressEvent(QKeyEvent* evento) {
    // The event starts out ignored, so only an accept from FormKeyDown counts as handled; any
    // other key, Esc included, reaches the base dialog, whose reject is the override here.
    evento->ignore();
    ExecutaGuardado([&] { FormKeyDown(evento); });
    if (!evento->isAccepted())
        TfrmPadraoDialog::keyPressEvent(evento);
}

void TfrmAtualizacao::BitBtn1Click() {
    Fecha();
}

void TfrmAtualizacao::butSairClick() {
    reject();
}

void TfrmAtualizacao::reject() {
    // Half a download is not a decision: the window waits for it to end or fail.
    if (!baixando_)
        Fecha();
}

void TfrmAtualizacao::Fecha() {
    done(QDialog::Rejected);
}

// Example: a 3,221,225,472-byte file is past INT_MAX, so the bar counts in kilobytes and that
// total becomes 3,145,728.
int TfrmAtualizacao::PosicaoProgresso(qint64 bytes) const {
    // The bar counts in int: a file past its range is counted in kilobytes.
    return int(fKvDownload.BytesParaBaixar() > INT_MAX ? bytes / 1024 : bytes);
}
