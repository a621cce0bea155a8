/*
 * Prints raw bytes through CUPS queues. A port is "RAW:" followed by a queue name, matched without
 * regard to case, or "*" for the default queue. Each send lists the queues again, resolves the
 * port to one of them and refuses a stopped queue. It then sends the bytes as a single raw job,
 * which is cancelled if any step fails.
 */
#include "posprinter/kvdevice_raw.h"

#include "posprinter/kvdevice_porta.h"
#include "posprinter/kvutil_texto.h"

#include <cups/cups.h>

namespace {

Exception ErroCUPS(const QString& mensagem) {
    return Exception(TextoNativo(mensagem));
}

QString UltimoErroCUPS() {
    return QString::fromUtf8(cupsLastErrorString());
}

QString OpcaoDaFila(const cups_dest_t& fila, const char* nome) {
    return QString::fromUtf8(cupsGetOption(nome, fila.num_options, fila.options));
}

} // namespace

TKvDeviceRaw::TKvDeviceRaw(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceRaw::~TKvDeviceRaw() = default;

// Lists the queues CUPS knows, skipping instances. An empty result raises only when exigirServico
// is set and CUPS reports the service unavailable; otherwise it is just an empty list. A queue
// without a printer-state option reads as 0, and so as not stopped.
QList<TKvFilaImpressao> TKvDeviceRaw::ListarFilas(bool exigirServico) {
    cups_dest_t* destinos = nullptr;
    const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    if (quantidade == 0 && exigirServico && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        DoException(ErroCUPS(
            QStringLiteral("Serviço de impressão indisponível: %1").arg(UltimoErroCUPS())));
    QList<TKvFilaImpressao> filas;
    for (int i = 0; i < quantidade; ++i) {
        const cups_dest_t& destino = destinos[i];
        // Instances are option sets of a queue, not queues of their own.
        if (destino.instance != nullptr)
            continue;
        TKvFilaImpressao fila;
        fila.nome = QString::fromUtf8(destino.name);
        fila.padrao = destino.is_default != 0;
        fila.parada = OpcaoDaFila(destino, "printer-state").toInt() == IPP_PSTATE_STOPPED;
        filas.append(fila);
    }
    cupsFreeDests(quantidade, destinos);
    return filas;
}

// The index counts queues as ListarFilas returns them, with instances left out; the result is -1
// when none matches.
int TKvDeviceRaw::GetLabelPrinterIndex(const QString& APrinterName) {
    const QList<TKvFilaImpressao> filas = ListarFilas(false);
    for (int i = 0; i < filas.size(); ++i) {
        if (filas[i].nome.compare(APrinterName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TKvDeviceRaw::GetPrinterIndex(const QList<TKvFilaImpressao>& filas) {
    GravaLog(QByteArrayLiteral("GetPrinterIndex"));
    const QString nome = SemPrefixo(fpPorta, QStringLiteral("RAW:"));
    int posicao = -1;
    // With "*", the last queue marked default wins, or the first queue when none is marked.
    if (nome == u"*") {
        if (filas.isEmpty())
            DoException(ErroCUPS(QStringLiteral("Erro Nenhuma impressora Padrão foi detectada")));
        posicao = 0;
        for (int i = 0; i < filas.size(); ++i) {
            if (filas[i].padrao)
                posicao = i;
        }
    } else {
        for (int i = 0; i < filas.size() && posicao < 0; ++i) {
            if (filas[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
                posicao = i;
        }
        if (posicao < 0)
            DoException(ErroCUPS(QStringLiteral("Impressora não encontrada [%1]").arg(nome)));
    }
    GravaLog(QStringLiteral("  %1").arg(posicao));
    return posicao;
}

void TKvDeviceRaw::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Connecting only checks that the queue exists; EnviaString resolves it again at every send.
    GetPrinterIndex(ListarFilas(true));
}

void TKvDeviceRaw::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceRaw.EnviaString"));
    const QList<TKvFilaImpressao> filas = ListarFilas(true);
    const TKvFilaImpressao& fila = filas.at(GetPrinterIndex(filas));
    // CUPS keeps a stopped queue's jobs until someone restarts it: for a receipt that is a
    // failure the user must see now, not a print that comes out later.
    if (fila.parada)
        DoException(ErroCUPS(QStringLiteral("Impressora %1 está parada").arg(fila.nome)));
    EnviarTrabalho(fila.nome, AString);
}

void TKvDeviceRaw::EnviarTrabalho(const QString& fila, const QByteArray& dados) {
    const QByteArray nomeFila = fila.toUtf8();
    const QByteArray titulo = fpOwner.NomeDocumento().toUtf8();
    // Reads the CUPS error text before cancelling, because the cancel request can replace it. It
    // cancels only when a job number exists.
    const auto falha = [&](int trabalho) {
        const QString motivo = UltimoErroCUPS();
        if (trabalho > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nomeFila.constData(), trabalho, 0);
        DoException(ErroCUPS(QStringLiteral("Erro ao enviar o trabalho para a impressora %1: %2")
                                 .arg(fila, motivo)));
    };

    const int trabalho =
        cupsCreateJob(CUPS_HTTP_DEFAULT, nomeFila.constData(), titulo.constData(), 0, nullptr);
    if (trabalho <= 0)
        falha(0);
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nomeFila.constData(), trabalho, titulo.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        falha(trabalho);
    // Empty data skips the write and counts as written.
    const bool escrito =
        dados.isEmpty() ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                             static_cast<size_t>(dados.size())) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write: that reads the server's answer and
    // leaves the connection ready for the cancel.
    const ipp_status_t fim = cupsFinishDocument(CUPS_HTTP_DEFAULT, nomeFila.constData());
    // A failed write, or a finish status above the successful range, cancels the job and raises.
    if (!escrito || fim > IPP_STATUS_OK_EVENTS_COMPLETE)
        falha(trabalho);
}

void TKvDeviceRaw::AcharPortasRAW(QStringList& AStringList) {
    for (const TKvFilaImpressao& fila : ListarFilas(false))
        AStringList.append(QStringLiteral("RAW:") + fila.nome);
}
