#pragma once
// TKvDeviceHook: hook ports ("DLL", "DLL:brand"), whose opening, closing, sending and reading
// are done by four events the owner of the port supplies (the receipt printer wires them to a
// vendor library). A missing event makes its operation do nothing; what an event raises
// reaches the caller unchanged.
#include "posprinter/ports/kvdevice_classe.h"

class TKvDeviceHook : public TKvDeviceClass {
public:
    explicit TKvDeviceHook(TKvDevice& AOwner);
    ~TKvDeviceHook() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceHook"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;
    // Asks the hook again and again (pausing while it has nothing) until NumBytes bytes came,
    // or the terminator, or the time-out passed; with neither, the first answer ends the read.
    // A terminator split across two answers is found; bytes after it, or beyond NumBytes, are
    // kept for the next read.
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes,
                        const QByteArray& Terminador) override;
    void Limpar() override;

    const TKvDeviceHookAtivar& HookAtivar() const { return fsHookAtivar; }
    void SetHookAtivar(TKvDeviceHookAtivar AValue) { fsHookAtivar = std::move(AValue); }
    const TKvDeviceHookDesativar& HookDesativar() const { return fsHookDesativar; }
    void SetHookDesativar(TKvDeviceHookDesativar AValue) { fsHookDesativar = std::move(AValue); }
    const TKvDeviceHookEnviaString& HookEnviaString() const { return fsHookEnviaString; }
    void SetHookEnviaString(TKvDeviceHookEnviaString AValue) {
        fsHookEnviaString = std::move(AValue);
    }
    const TKvDeviceHookLeString& HookLeString() const { return fsHookLeString; }
    void SetHookLeString(TKvDeviceHookLeString AValue) { fsHookLeString = std::move(AValue); }

private:
    TKvDeviceHookAtivar fsHookAtivar;
    TKvDeviceHookDesativar fsHookDesativar;
    TKvDeviceHookEnviaString fsHookEnviaString;
    TKvDeviceHookLeString fsHookLeString;
    QByteArray fsPendente;
};
