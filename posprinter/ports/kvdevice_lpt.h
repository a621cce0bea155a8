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
// Two modes, both off unless the caller switches them on:
// - stream mode (UsarStream) opens a plain file for reading and writing (a FIFO or a device
//   only for writing) and holds an exclusive lock on the port while a send lasts, so no other
//   writer that locks can slip bytes into a receipt; a port that cannot be opened or locked
//   fails ("Porta LPT1 não acessível ...").
// - thread mode (UsarThread) sends on a thread of its own (TKvThreadEnviaLPT) while the caller
//   waits, letting the application process its events when the owner's ProcessMessages is
//   set; the send gives up with "Erro gravando em: <port> " when the device takes nothing for
//   the owner's time-out.
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_posix.h"

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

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
    // Opens the port, hands each of the owner's chunks to `escrever` with the descriptor,
    // pausing after each as the owner says, and closes the port again, also on failure.
    void EscreverNaPorta(QByteArrayView AString,
                         const std::function<void(int fd, QByteArrayView parte)>& escrever);
    // The file or device of the port of the last Conectar.
    QString NomeArquivo() const;

    bool UsarStream() const { return fsUsarStream; }
    void SetUsarStream(bool AValue) { fsUsarStream = AValue; }
    bool UsarThread() const { return fsUsarThread; }
    void SetUsarThread(bool AValue) { fsUsarThread = AValue; }

private:
    bool EhPortaArquivo() const;
    TKvDescritor Abrir(const QString& nome);
    [[noreturn]] void FalharAbertura(const QString& nome, const QString& motivo);
    void EnviarPelaThread(const QByteArray& AString);

    bool fsUsarStream = false;
    bool fsUsarThread = false;
};

// The sending thread of thread mode: writes the text to the port from the moment it is made,
// counting the bytes the device takes, until all went or it is told to stop. The object waits
// for its thread when it goes, so the thread never outlives the port it writes to.
class TKvThreadEnviaLPT {
public:
    // Only a parallel or file port can own it: "Uso Inválido da TKvThreadEnviaLPT" otherwise.
    TKvThreadEnviaLPT(TKvDeviceClass& AOwner, QByteArray ATextoAEnviar);
    ~TKvThreadEnviaLPT();
    TKvThreadEnviaLPT(const TKvThreadEnviaLPT&) = delete;
    TKvThreadEnviaLPT& operator=(const TKvThreadEnviaLPT&) = delete;

    qint64 BytesSent() const { return fsBytesSent; }
    bool Terminou() const { return terminou_; }
    // Asks the thread to stop; it does within a fraction of a second.
    void Parar() { parar_ = true; }
    void Aguardar();
    // Raises the error that ended the thread, if one did.
    void RelancarErro() const;

private:
    void Executar();

    TKvDeviceLPT& fsOwner;
    QByteArray fsTextoAEnviar;
    std::atomic<qint64> fsBytesSent{0};
    std::atomic<bool> parar_{false};
    std::atomic<bool> terminou_{false};
    std::exception_ptr erro_;
    std::thread thread_;
};
