#pragma once
// TKvRecepcao: the received bytes a USB or Bluetooth port has not returned yet, and the reads
// that fill it packet by packet until a count or a terminator is there or the time is up.
// These ports return what they have at the time-out instead of raising: fewer bytes for a
// count, nothing for a terminator that did not come (the bytes stay for the next read).
#include <QByteArray>

#include <functional>

class TKvRecepcao {
public:
    // Waits up to the milliseconds (at least 1) for one packet; empty when none came.
    using TLerPacote = std::function<QByteArray(int milissegundos)>;

    // The first n bytes, fewer when the time ran out first.
    QByteArray LerQuantidade(qsizetype n, int milissegundos, const TLerPacote& lerPacote);
    // The bytes before the terminator, which is dropped; empty when it did not come in time.
    QByteArray LerAte(const QByteArray& terminador, int milissegundos, const TLerPacote& lerPacote);
    // What is buffered, or else the next packet.
    QByteArray LerPacote(int milissegundos, const TLerPacote& lerPacote);

    const QByteArray& Pendente() const { return buffer_; }
    void Limpar() { buffer_.clear(); }

private:
    // Appends packets until pronto holds or the time is up; one packet is always asked for.
    void Receber(int milissegundos, const TLerPacote& lerPacote,
                 const std::function<bool()>& pronto);
    QByteArray Retirar(qsizetype quantidade, qsizetype descartar = 0);

    QByteArray buffer_;
};
