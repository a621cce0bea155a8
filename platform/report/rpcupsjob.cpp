#include "platform/report/rpcupsjob.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_cups.h"

#include <QPrinter>

namespace {

// The queue's state (an ipp_pstate_t) and its state message. Also leaves the thread's last
// CUPS error at this request's status.
TKvEstadoIpp readQueueState(const TKvFuncoesCups& cups, const QString& queue) {
    TKvEstadoIpp read = LerEstadoIpp(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri",
                                     UriDaFila(queue), "printer-state", "printer-state-message");
    read.mensagem = read.mensagem.trimmed();
    return read;
}

QString withReason(QString text, const QString& reason) {
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    return text;
}

} // namespace

CupsJobCheck::CupsJobCheck(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return;
    const TKvFuncoesCups* cups = FuncoesCups();
    if (cups == nullptr)
        return;
    // Qt names an instance of a queue "queue/instance".
    const QString queue = printer.printerName().section(u'/', 0, 0);
    if (queue.isEmpty())
        return;
    const TKvEstadoIpp state = readQueueState(*cups, queue);
    if (state.estado == IPP_PSTATE_STOPPED)
        throw Exception(
            withReason(QStringLiteral("Impressora %1 está parada").arg(queue), state.mensagem));
    queue_ = queue;
}

void CupsJobCheck::confirm() const {
    if (queue_.isEmpty())
        return;
    const TKvFuncoesCups& cups = *FuncoesCups();
    if (cups.LastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    const QString refusal = QString::fromUtf8(cups.LastErrorString());
    // A queue told to refuse jobs keeps the reason it was given in its state message.
    const QString reason = readQueueState(cups, queue_).mensagem;
    throw Exception(withReason(
        QStringLiteral("Erro ao enviar o trabalho para a impressora %1: %2").arg(queue_, refusal),
        reason == refusal ? QString() : reason));
}
