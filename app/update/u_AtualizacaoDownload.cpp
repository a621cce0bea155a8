/*
 * Downloads the update file over https into DownloadDest + DownloadNomeArq. StartDownload checks
 * the address, then Baixa streams the body into a QSaveFile while the progress callback feeds the
 * status and monitor hooks and watches for a stall. The target is replaced only after status 200
 * and a successful commit; any failure raises EKvDownload and leaves the earlier file as it was.
 * OnAfterDownload runs only after a successful download.
 */
#include "app/update/u_AtualizacaoDownload.h"

#include "platform/net/kvhttp.h"
#include "posprinter/util/kvutil_pasta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QUrl>

namespace {

// What is downloaded here is run afterwards: only an authenticated server may provide it.
void verificaEndereco(const QString& endereco) {
    const QUrl url(endereco, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw EKvDownload(QStringLiteral("Endereço de download não aceito (somente https): ") +
                          endereco);
}

} // namespace

void TKvDownload::StartDownload() {
    verificaEndereco(URL);
    {
        // Fim's destructor calls Encerra whether Baixa returns or throws, so HR_Connect is always
        // followed by stStop and HR_SocketClose. The block closes before OnAfterDownload, so that
        // hook already sees the stopped state.
        struct Fim {
            TKvDownload* download;
            ~Fim() { download->Encerra(); }
        } fim{this};
        Baixa(PastaComBarra(DownloadDest) + DownloadNomeArq);
    }
    if (OnAfterDownload)
        OnAfterDownload();
}

void TKvDownload::Baixa(const QString& arquivo) {
    // Written beside the file under another name, renamed into place once complete.
    QSaveFile saida(arquivo);
    // Without the direct-write fallback, open fails when no temporary file can be made, instead of
    // writing over the target.
    saida.setDirectWriteFallback(false);
    if (!saida.open(QIODevice::WriteOnly))
        throw EKvDownload(
            QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
    total_ = 0;
    baixados_ = 0;
    status_ = TDownloadStatus::stDownload;
    Notifica(THookSocketReason::HR_Connect);

    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimoDadoMs = 0;
    bool parado = false;
    bool gravou = true;
    HttpRequest pedido;
    pedido.url = URL;
    pedido.acceptGzip = false;
    pedido.caFile = CaFile;
    // Returning false after a short write aborts the transfer, and `gravou` records why.
    pedido.onData = [&](const char* dados, qsizetype tamanho) {
        gravou = saida.write(dados, tamanho) == tamanho;
        return gravou;
    };
    pedido.progress = [&](qint64 recebidos, qint64 total, qint64, qint64) {
        const qint64 agora = relogio.elapsed();
        // Any change in the received or total count counts as data and resets the stall clock;
        // only unchanged progress for longer than TempoSemDadosMs stops the download.
        if (recebidos != baixados_ || total != total_) {
            ultimoDadoMs = agora;
            baixados_ = recebidos;
            total_ = total;
            Notifica(THookSocketReason::HR_ReadCount);
            Monitora(agora);
        } else if (agora - ultimoDadoMs > TempoSemDadosMs) {
            parado = true;
            return false;
        }
        // Keeps the window painting during the blocking request while ignoring user input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };

    HttpResponse resposta;
    try {
        resposta = HttpExecute(pedido);
    } catch (const EHttp& erro) {
        // The abort itself surfaces as EHttp, so the stall and write flags are checked first. The
        // seconds are rounded up: 30000 ms gives 30, and 30500 ms gives (30500+999)/1000 = 31.
        if (parado)
            throw EKvDownload(QStringLiteral("Nenhum dado recebido em %1 segundos")
                                  .arg((TempoSemDadosMs + 999) / 1000));
        if (!gravou)
            throw EKvDownload(
                QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
        throw EKvDownload(erro.message());
    }
    // On a status other than 200 nothing is committed, and the temporary file is discarded with
    // `saida`.
    if (resposta.status != 200)
        throw EKvDownload(QStringLiteral("O servidor respondeu HTTP %1").arg(resposta.status));
    if (!saida.commit())
        throw EKvDownload(
            QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
}

void TKvDownload::Notifica(THookSocketReason motivo) {
    if (OnHookStatus)
        OnHookStatus(motivo);
}

void TKvDownload::Monitora(qint64 decorridoMs) {
    if (!OnHookMonitor)
        return;
    // Gives the average rate since the start. For example, 2,048,000 bytes after 4000 ms is
    // 512,000 B/s, passed on as 500 KB/s; with a total of 4,096,000 bytes, the remaining time is
    // 2,048,000 / 512,000 = 4 s. It is 0 when the rate is zero or the total is not above the bytes
    // received.
    const double bytesPorSegundo = decorridoMs > 0 ? baixados_ * 1000.0 / decorridoMs : 0.0;
    const qint64 restante = bytesPorSegundo > 0 && total_ > baixados_
                                ? qint64((total_ - baixados_) / bytesPorSegundo)
                                : 0;
    OnHookMonitor(total_, baixados_, bytesPorSegundo / 1024.0, restante);
}

void TKvDownload::Encerra() {
    status_ = TDownloadStatus::stStop;
    Notifica(THookSocketReason::HR_SocketClose);
}
