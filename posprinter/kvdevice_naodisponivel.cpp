/*
 * A printer driver for port kinds that are not yet available; connecting to one always fails with
 * a message.
 */
#include "posprinter/kvdevice_naodisponivel.h"

#include "posprinter/kvutil_texto.h"

TKvDeviceNaoDisponivel::TKvDeviceNaoDisponivel(TKvDevice& AOwner, QString tipo)
    : TKvDeviceClass(AOwner), tipo_(std::move(tipo)) {}

void TKvDeviceNaoDisponivel::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    // The base connect runs first; the error then names both the port and tipo_.
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    DoException(Exception(
        TextoNativo(QStringLiteral("Porta %1: impressoras %2 ainda não são suportadas nesta versão")
                        .arg(APorta, tipo_))));
}
