#pragma once
// The update's download component: one file fetched over HTTPS into a folder, synchronously
// on the caller's thread, telling its progress through notifications as it goes. The file
// appears under its name only once it has arrived whole; a failed download leaves nothing
// behind.
#include "posprinter/util/kvexception.h"

#include <QString>

#include <functional>

// A download that failed: an address that is not https, a transport failure, an answer other
// than 200, a stalled transfer, a file that cannot be written.
class EKvDownload : public Exception {
public:
    using Exception::Exception;
};

// What the transfer is doing, as the status notification tells it.
enum class THookSocketReason { HR_Connect, HR_ReadCount, HR_SocketClose };
// The component's state: stopped, downloading or paused (nothing pauses it here).
enum class TDownloadStatus { stStop, stDownload, stPause };

class TKvDownload {
public:
    QString DownloadDest;    // the folder
    QString DownloadNomeArq; // the file's name in it
    QString URL;             // https only: the file becomes a program that runs
    // A CA bundle to trust instead of the system's (a server whose certificate comes from a
    // private authority).
    QString CaFile;
    // The download fails when no byte arrives for this long.
    int TempoSemDadosMs = 60000;

    TDownloadStatus DownloadStatus() const { return status_; }
    qint64 BytesParaBaixar() const { return total_; } // 0 while the size is unknown
    qint64 BytesBaixados() const { return baixados_; }

    std::function<void(THookSocketReason)> OnHookStatus;
    // Bytes to download, bytes downloaded, average speed in KB/s, estimated seconds left.
    std::function<void(qint64, qint64, double, qint64)> OnHookMonitor;
    // After a download that completed.
    std::function<void()> OnAfterDownload;

    // Runs the whole download before it returns; EKvDownload when it fails. Pending events
    // other than user input are processed while it runs, so its window keeps painting.
    void StartDownload();

private:
    void Baixa(const QString& arquivo);
    void Notifica(THookSocketReason motivo);
    void Monitora(qint64 decorridoMs);
    void Encerra();

    TDownloadStatus status_ = TDownloadStatus::stStop;
    qint64 total_ = 0;
    qint64 baixados_ = 0;
};
