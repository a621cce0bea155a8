#pragma once
// The peers the port tests talk to, each real and private to one test: a loopback TCP
// listener that records what arrives (and can answer, close at once or never read), a
// pseudo-terminal pair standing in for a serial printer, and a private CUPS daemon with its
// own configuration folder whose raw queues send to loopback listeners. Everything started
// here is stopped by its process id or thread when the object goes.
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_cups.h"
#include "posprinter/util/kvutil_lib.h"
#include "tests/common/childprocess.h"
#include "tests/common/cupsprivado.h"
#include "tests/posprinter/device_tcp_pares.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace device_teste {

// Reads everything a file holds (empty when it does not exist).
inline QByteArray LerArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

inline bool Existe(const QString& caminho) {
    struct stat estado {};
    return ::lstat(QFile::encodeName(caminho).constData(), &estado) == 0;
}

// The lines of a port's trace file.
inline QStringList LinhasDoTrace(const QString& arquivo) {
    return AnsiParaTexto(LerArquivo(arquivo)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// How many trace lines end with the text.
inline int ContarNoTrace(const QString& arquivo, const QString& final) {
    int vezes = 0;
    for (const QString& linha : LinhasDoTrace(arquivo))
        vezes += linha.endsWith(final) ? 1 : 0;
    return vezes;
}

// The message of the error the call raises, of the class expected; "<sem erro>" when it
// raises nothing (another class escapes and fails the test).
template <class E = Exception, class F> QString MensagemDoErro(F chamada) {
    try {
        chamada();
    } catch (const E& erro) {
        return erro.message();
    }
    return QStringLiteral("<sem erro>");
}

// Every byte value once, in order: what a port must carry unchanged.
inline QByteArray TodosOsBytes() {
    QByteArray bytes;
    for (int valor = 0; valor < 256; ++valor)
        bytes.append(static_cast<char>(valor));
    return bytes;
}

// ---- Pseudo-terminal pair: the driver opens the slave by its path, the test is the printer
// on the master side.

class PseudoTerminal {
public:
    PseudoTerminal() {
        mestre_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mestre_ < 0 || ::grantpt(mestre_) != 0 || ::unlockpt(mestre_) != 0)
            return;
        char nome[128] = {};
        if (::ptsname_r(mestre_, nome, sizeof nome) != 0)
            return;
        escravo_ = QString::fromLocal8Bit(nome);
        // The slave stays open here too, so the master never reads EIO while the driver has
        // its side closed.
        escravoAberto_ = ::open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::fcntl(mestre_, F_SETFL, ::fcntl(mestre_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        FecharMestre();
        if (escravoAberto_ >= 0)
            ::close(escravoAberto_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Pronto() const { return mestre_ >= 0 && escravoAberto_ >= 0; }
    const QString& Escravo() const { return escravo_; }
    int EscravoFd() const { return escravoAberto_; }

    // The printer answers.
    void Escrever(const QByteArray& dados) const {
        [[maybe_unused]] const ssize_t escritos = ::write(mestre_, dados.constData(), dados.size());
    }
    // What the driver sent: reads until `quantidade` bytes came or the time is up.
    QByteArray Ler(qsizetype quantidade, int milissegundos = 5000) const {
        QByteArray lido;
        const QDeadlineTimer prazo(milissegundos);
        char bloco[4096];
        while (lido.size() < quantidade && !prazo.hasExpired()) {
            pollfd espera{mestre_, POLLIN, 0};
            if (::poll(&espera, 1, static_cast<int>(prazo.remainingTime())) <= 0)
                continue;
            const ssize_t lidos = ::read(mestre_, bloco, sizeof bloco);
            if (lidos > 0)
                lido.append(bloco, lidos);
        }
        return lido;
    }
    // The printer goes away: the slave side reads EIO and hang-up from now on.
    void FecharMestre() {
        if (mestre_ >= 0)
            ::close(mestre_);
        mestre_ = -1;
    }
    void FecharEscravo() {
        if (escravoAberto_ >= 0)
            ::close(escravoAberto_);
        escravoAberto_ = -1;
    }

private:
    int mestre_ = -1;
    int escravoAberto_ = -1;
    QString escravo_;
};

// `stty -a` of a terminal: what the kernel holds for its line, read by a separate program.
inline QString ConfiguracaoStty(const QString& dispositivo) {
    QProcess stty;
    stty.start(QStringLiteral("stty"), {QStringLiteral("-F"), dispositivo, QStringLiteral("-a")});
    stty.waitForFinished(10000);
    return QString::fromLocal8Bit(stty.readAllStandardOutput());
}

// ---- Private CUPS daemon

using cups_teste::CupsdPrivado;
using cups_teste::FilaTeste;
using cups_teste::OpcoesCupsd;

// Points the CUPS client of this process (of this thread, as CUPS keeps it) at a server's
// socket; an empty text goes back to the default server. False when CUPS is missing.
inline bool UsarServidorCups(const QString& servidor) {
    const TKvFuncoesCups* cups = FuncoesCups();
    if (cups == nullptr)
        return false;
    cups->SetServer(servidor.isEmpty() ? nullptr : QFile::encodeName(servidor).constData());
    return true;
}

// The titles of the queue's jobs by number (asked through the library the port loads), of all
// of them or of those that may still print.
inline QMap<int, QString> TrabalhosDaFila(const char* fila, int quais) {
    const QString biblioteca = QString::fromLatin1(kBibliotecaCups);
    void* obter = nullptr;
    void* liberar = nullptr;
    if (!CarregarFuncaoBiblioteca(biblioteca, QStringLiteral("cupsGetJobs2"), obter) ||
        !CarregarFuncaoBiblioteca(biblioteca, QStringLiteral("cupsFreeJobs"), liberar))
        return {{-1, QStringLiteral("<sem cupsGetJobs2>")}};
    cups_job_t* trabalhos = nullptr;
    const int quantidade = reinterpret_cast<decltype(&cupsGetJobs2)>(obter)(
        CUPS_HTTP_DEFAULT, &trabalhos, fila, 0, quais);
    QMap<int, QString> porNumero;
    for (int i = 0; i < quantidade; ++i)
        porNumero.insert(trabalhos[i].id, QString::fromUtf8(trabalhos[i].title));
    reinterpret_cast<decltype(&cupsFreeJobs)>(liberar)(quantidade, trabalhos);
    return porNumero;
}

// Waits (up to a minute) until none of the queue's jobs may still print.
inline bool EsperarFilaSemTrabalhosAtivos(const char* fila) {
    const QDeadlineTimer prazo(60000);
    while (!TrabalhosDaFila(fila, CUPS_WHICHJOBS_ACTIVE).isEmpty()) {
        if (prazo.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace device_teste
