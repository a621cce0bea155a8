#pragma once
// TKvDeviceLPT: parallel ports ("LPTn" is /dev/lp(n-1), or /dev/lpN itself) and file ports
// ("FILE:name", "name.txt", any path). Every send opens the device or file, writes the bytes
// in the owner's chunks and closes it again; nothing stays open between sends.
//
// A file port starts empty at every Conectar and grows by one append per send; a FIFO or a
// device under /dev/ named as a file port is written as it is, never deleted. Nothing is ever
// created under /dev/, and a parallel port must be a character device: a printer that is not
// there is an error, not a new file named like it. Writes wait at most the owner's time-out for
// a device that takes nothing, and a FIFO whose reader is gone is an error, not a signal.
//
// The sending thread and the stream mode of the Windows driver are left out: nothing in the
// program switches them on, so every send runs on the caller's thread.
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_posix.h"

class TKvDeviceLPT : public TKvDeviceClass {
public:
    explicit TKvDeviceLPT(TKvDevice& AOwner);
    ~TKvDeviceLPT() override;

    QString NomeClasse() const override { return QStringLiteral("TKvDeviceLPT"); }
    // Empties a file port, then opens and closes the port once, so that a port that cannot be
    // written fails here.
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;

    // Opens, writes in chunks, closes.
    void EnviarStringNormal(const QByteArray& AString);
    // The file or device of the port of the last Conectar.
    QString NomeArquivo() const;

private:
    bool EhPortaArquivo() const;
    TKvDescritor Abrir(const QString& nome);
};
