/*
 * Runs a hook port entirely through the events set on it. Connect and disconnect call the base
 * class first and then their event, and sends pass straight to the send event. Reads gather the
 * hook's answers in fsPendente, which outlives each call, so bytes beyond what one read returns go
 * to the next read. Connect, disconnect and Limpar all empty that buffer, so nothing carries over
 * from an earlier session.
 */
#include "posprinter/ports/kvdevice_hook.h"

#include "posprinter/ports/kvdevice_posix.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <utility>

namespace {

// Pause between two empty answers of the hook: it is asked again soon, but not in a busy loop.
constexpr qint64 kPausaSemResposta = 10;

} // namespace

TKvDeviceHook::TKvDeviceHook(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceHook::~TKvDeviceHook() = default;

void TKvDeviceHook::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    fsPendente.clear();
    if (fsHookAtivar)
        fsHookAtivar(APorta, fpOwner.DeviceToString(false));
}

void TKvDeviceHook::Desconectar(bool IgnorarErros) {
    TKvDeviceClass::Desconectar(IgnorarErros);
    fsPendente.clear();
    if (fsHookDesativar)
        fsHookDesativar(fpPorta);
}

void TKvDeviceHook::EnviaString(const QByteArray& AString) {
    if (!fsHookEnviaString)
        return;
    GravaLog(QByteArrayLiteral("  TKvDeviceHook.EnviaString"));
    fsHookEnviaString(AString);
}

QByteArray TKvDeviceHook::LeString(int ATimeOutMilissegundos, int NumBytes,
                                   const QByteArray& Terminador) {
    if (!fsHookLeString)
        return QByteArray();
    // This is the size the hook is asked for on each pass: NumBytes, or 1 when NumBytes is 0 or
    // less.
    const int quantidade = std::max(NumBytes, 1);
    const QDeadlineTimer prazo(std::max(ATimeOutMilissegundos, 0));
    QByteArray& lido = fsPendente;
    // Because of perguntou, the hook is asked at least once even with a zero time-out; the
    // deadline is tested only after a first ask.
    for (bool perguntou = false;; perguntou = true) {
        // The terminator is looked for in everything read so far, so one that arrives split
        // across two answers is still found.
        if (const qsizetype fim = Terminador.isEmpty() ? -1 : lido.indexOf(Terminador); fim >= 0) {
            const QByteArray resultado = lido.left(fim);
            lido.remove(0, fim + Terminador.size());
            return resultado;
        }
        // For example, NumBytes 4 with 6 bytes pending returns 4 bytes and keeps 2 for the next
        // read.
        if (NumBytes >= 1 && lido.size() >= quantidade) {
            const QByteArray resultado = lido.left(quantidade);
            lido.remove(0, quantidade);
            return resultado;
        }
        if (NumBytes < 1 && Terminador.isEmpty() && !lido.isEmpty())
            break;
        if (perguntou && prazo.hasExpired())
            break;
        QByteArray resposta;
        fsHookLeString(quantidade, ATimeOutMilissegundos, resposta);
        if (resposta.isEmpty())
            Pausar(static_cast<int>(std::min(kPausaSemResposta, prazo.remainingTime())));
        lido.append(resposta);
    }
    // Reached on time-out, or on the first answer when there is neither a count nor a terminator.
    // Everything gathered is returned and the buffer is left empty.
    return std::exchange(lido, QByteArray());
}

void TKvDeviceHook::Limpar() {
    fsPendente.clear();
    TKvDeviceClass::Limpar();
}
