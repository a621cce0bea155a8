#pragma once
// The driver of the port kinds this build cannot reach yet (USB and Bluetooth printers): the
// port name is recognised, and opening it says plainly that the kind is not available.
#include "posprinter/kvdevice_classe.h"

class TKvDeviceNaoDisponivel : public TKvDeviceClass {
public:
    // tipo names the kind in the message ("USB", "Bluetooth").
    TKvDeviceNaoDisponivel(TKvDevice& AOwner, QString tipo);

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceNaoDisponivel"); }
    // Always raises.
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;

private:
    QString tipo_;
};
