/*
 * Holds the default behaviour every driver inherits. The defaults log open and close with the
 * class name, report the port as always on line, send nowhere and read nothing. EnviaByte, LeByte
 * and Limpar are built on EnviaString and LeString, so a driver that overrides those two gets the
 * other three for free. EnviarEmPartes paces a send by the owner's SendBytesCount and
 * SendBytesInterval.
 */
#include "posprinter/ports/kvdevice_classe.h"

#include "posprinter/ports/kvdevice_posix.h"

#include <algorithm>

TKvDeviceClass::TKvDeviceClass(TKvDevice& AOwner) : fpOwner(AOwner) {}

TKvDeviceClass::~TKvDeviceClass() = default;

void TKvDeviceClass::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    GravaLog(QStringLiteral("   %1.Conectar(%2, %3)")
                 .arg(NomeClasse(), APorta)
                 .arg(ATimeOutMilissegundos));
    // The port is kept for Porta(), which drivers use in their error texts.
    fpPorta = APorta;
}

void TKvDeviceClass::Desconectar(bool IgnorarErros) {
    GravaLog(
        QStringLiteral("   %1.Desconectar(%2)")
            .arg(NomeClasse(), IgnorarErros ? QStringLiteral("True") : QStringLiteral("False")));
}

bool TKvDeviceClass::EmLinha(int) {
    return true;
}

int TKvDeviceClass::BytesParaLer() {
    return 0;
}

void TKvDeviceClass::EnviaString(const QByteArray&) {}

// A single byte goes through EnviaString, so drivers need to override only that method.
void TKvDeviceClass::EnviaByte(quint8 AByte) {
    EnviaString(QByteArray(1, static_cast<char>(AByte)));
}

QByteArray TKvDeviceClass::LeString(int, int, const QByteArray&) {
    return QByteArray();
}

quint8 TKvDeviceClass::LeByte(int ATimeOutMilissegundos) {
    const QByteArray lido = LeString(ATimeOutMilissegundos, 1, QByteArray());
    // A received 0 byte and no byte at all both give 0.
    return lido.isEmpty() ? 0 : static_cast<quint8>(lido.at(0));
}

void TKvDeviceClass::Limpar() {
    // Each 100 ms read that brings something loops again. The loop stops only at the first read
    // that comes back empty, so a device that sends without pause keeps it running.
    while (!LeString(100, 0, QByteArray()).isEmpty()) {
    }
}

void TKvDeviceClass::GravaLog(const QByteArray& AString, bool Traduz) {
    fpOwner.GravaLog(AString, Traduz);
}

void TKvDeviceClass::GravaLog(const QString& AString, bool Traduz) {
    fpOwner.GravaLog(AString, Traduz);
}

bool TKvDeviceClass::EnviarEmPartes(QByteArrayView dados,
                                    const std::function<qsizetype(QByteArrayView)>& enviarParte,
                                    int maxFalhas) {
    const qsizetype tamanho =
        fpOwner.SendBytesCount() > 0 ? fpOwner.SendBytesCount() : dados.size();
    const int intervalo = fpOwner.SendBytesInterval();
    qsizetype posicao = 0;
    int falhas = 0;
    while (posicao < dados.size()) {
        GravaLog(QStringLiteral("  BytesToSend:%1").arg(tamanho));
        const qsizetype enviados =
            enviarParte(dados.sliced(posicao, std::min(tamanho, dados.size() - posicao)));
        // A part that took nothing leaves posicao where it was, so the same slice is tried again
        // after the pause.
        if (enviados > 0) {
            falhas = 0;
        } else {
            ++falhas;
            GravaLog(QStringLiteral("  FailCount:%1").arg(falhas));
        }
        if (intervalo > 0) {
            GravaLog(QStringLiteral("  Sleep(%1)").arg(intervalo));
            Pausar(intervalo);
        }
        // The failure limit is checked after the pause, so even the last failed try is followed by
        // SendBytesInterval.
        if (maxFalhas > 0 && falhas >= maxFalhas)
            return false;
        posicao += enviados;
    }
    return true;
}
