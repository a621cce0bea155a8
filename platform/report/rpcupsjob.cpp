#include "platform/report/rpcupsjob.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_cups.h"

#include <QPrinter>

namespace {

struct QueueState {
    int state = 0; // ipp_pstate_t; 0 when it could not be read
    QString message;
};

// Also leaves the thread's last CUPS error at this request's status.
QueueState readQueueState(const TKvFuncoesCups& cups, const QString& queue) {
    ipp_t* request = cups.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + queue.toUtf8();
    cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   uri.constData());
    QueueState read;
    ipp_t* answer = cups.DoRequest(CUPS_HTTP_DEFAULT, request, "/"); // frees the request
    if (answer == nullptr)
        return read;
    if (ipp_attribute_t* state = cups.FindAttribute(answer, "printer-state", IPP_TAG_ENUM))
        read.state = cups.GetInteger(state, 0);
    if (ipp_attribute_t* message =
            cups.FindAttribute(answer, "printer-state-message", IPP_TAG_TEXT))
        read.message = QString::fromUtf8(cups.GetString(message, 0, nullptr)).trimmed();
    cups.Delete(answer);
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
    const QueueState state = readQueueState(*cups, queue);
    if (state.state == IPP_PSTATE_STOPPED)
        throw Exception(
            withReason(QStringLiteral("Impressora %1 está parada").arg(queue), state.message));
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
    const QString reason = readQueueState(cups, queue_).message;
    throw Exception(withReason(
        QStringLiteral("Erro ao enviar o trabalho para a impressora %1: %2").arg(queue_, refusal),
        reason == refusal ? QString() : reason));
}
