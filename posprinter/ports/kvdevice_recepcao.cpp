/*
 * Keeps the bytes a port has received but not yet returned and serves every read from the front of
 * that buffer. Receber fills it through the caller's packet reader under a single deadline, and
 * Retirar hands bytes out.
 */
#include "posprinter/ports/kvdevice_recepcao.h"

#include <QDeadlineTimer>

#include <algorithm>

void TKvRecepcao::Receber(int milissegundos, const TLerPacote& lerPacote,
                          const std::function<bool()>& pronto) {
    // One deadline for the whole read: a device that trickles bytes cannot stretch it.
    const QDeadlineTimer prazo(std::max(milissegundos, 1));
    while (!pronto()) {
        const qint64 restante = prazo.remainingTime();
        if (restante <= 0)
            return;
        // Each packet may use all the time that is left, and at least 1 ms, so the last wait ends
        // close to the deadline.
        buffer_.append(lerPacote(static_cast<int>(std::max<qint64>(restante, 1))));
    }
}

// left() clamps to the buffer's size, so a short buffer yields all it holds. The matching bytes
// plus descartar more are removed.
QByteArray TKvRecepcao::Retirar(qsizetype quantidade, qsizetype descartar) {
    const QByteArray parte = buffer_.left(quantidade);
    buffer_.remove(0, quantidade + descartar);
    return parte;
}

QByteArray TKvRecepcao::LerQuantidade(qsizetype n, int milissegundos, const TLerPacote& lerPacote) {
    if (n < 1)
        return QByteArray();
    Receber(milissegundos, lerPacote, [&] { return buffer_.size() >= n; });
    return Retirar(n);
}

QByteArray TKvRecepcao::LerAte(const QByteArray& terminador, int milissegundos,
                               const TLerPacote& lerPacote) {
    if (terminador.isEmpty())
        return QByteArray();
    Receber(milissegundos, lerPacote, [&] { return buffer_.contains(terminador); });
    const qsizetype posicao = buffer_.indexOf(terminador);
    // Buffer "AB\r\nC" with terminator "\r\n": position 2 returns "AB", drops four bytes, and "C"
    // stays for the next read.
    return posicao < 0 ? QByteArray() : Retirar(posicao, terminador.size());
}

// Bytes already buffered come first, so data read ahead by the other reads is never skipped.
QByteArray TKvRecepcao::LerPacote(int milissegundos, const TLerPacote& lerPacote) {
    if (buffer_.isEmpty())
        return lerPacote(std::max(milissegundos, 1));
    return Retirar(buffer_.size());
}
