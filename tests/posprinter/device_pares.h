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

struct FilaTeste {
    QString nome;
    int portaTCP;
    bool padrao = false;
    // Options of the socket backend after "?" ("contimeout=1": give up connecting after a
    // second), and the queue's error policy ("abort-job", "retry-job", "stop-printer").
    QString opcoesDispositivo = {};
    QString politicaDeErro = {};
};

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

// How the daemon keeps its jobs and what its policy allows.
struct OpcoesCupsd {
    // False: "PreserveJobHistory No", a setting a shop may choose: a job's record is gone as
    // soon as the job ends, whatever its end.
    bool preservarHistorico = true;
    // The policy refuses subscriptions to the events of jobs.
    bool recusarAssinaturas = false;
};

class CupsdPrivado {
public:
    explicit CupsdPrivado(const QList<FilaTeste>& filas, OpcoesCupsd opcoes = {})
        : filas_(filas), opcoes_(opcoes) {}
    ~CupsdPrivado() { Parar(); }
    CupsdPrivado(const CupsdPrivado&) = delete;
    CupsdPrivado& operator=(const CupsdPrivado&) = delete;

    // Writes the configuration, starts the daemon in the foreground and waits until its socket
    // answers. The message of what went wrong otherwise.
    QString Iniciar() {
        if (!pasta_.isValid())
            return QStringLiteral("sem pasta temporária");
        // The backends run as the "lp" user when the daemon runs as root: they must reach the
        // spool below this folder.
        ::chmod(QFile::encodeName(pasta_.path()).constData(), 0755);
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
            QDir(pasta_.path()).mkpath(QString::fromLatin1(sub));
        Gravar(QStringLiteral("cupsd.conf"), ConfiguracaoServidor());
        Gravar(QStringLiteral("cups-files.conf"), ConfiguracaoArquivos());
        Gravar(QStringLiteral("printers.conf"), ConfiguracaoFilas());
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd não instalado");
        processo_.setProcessChannelMode(QProcess::ForwardedChannels);
        dieWithTest(processo_);
        processo_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                                Caminho(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                                Caminho(QStringLiteral("cups-files.conf"))});
        if (!processo_.waitForStarted(10000))
            return QStringLiteral("cupsd não iniciou");
        pid_ = static_cast<pid_t>(processo_.processId());
        const QDeadlineTimer prazo(10000);
        while (!prazo.hasExpired()) {
            if (SocketAtende())
                return QString();
            QThread::msleep(20);
        }
        return QStringLiteral("cupsd não atendeu em %1: %2")
            .arg(Socket(),
                 QString::fromLocal8Bit(LerArquivo(Caminho(QStringLiteral("log/error_log")))));
    }

    void Parar() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            processo_.waitForFinished(10000);
            pid_ = 0;
        }
    }

    QString Socket() const { return Caminho(QStringLiteral("cups.sock")); }

    // Runs a CUPS command (cupsdisable, cupsreject ...) against this daemon; true on success.
    bool Comando(const QString& programa, const QStringList& argumentos) const {
        QProcess comando;
        comando.start(programa, QStringList{QStringLiteral("-h"), Socket()} + argumentos);
        return comando.waitForFinished(10000) && comando.exitStatus() == QProcess::NormalExit &&
               comando.exitCode() == 0;
    }

private:
    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }

    void Gravar(const QString& nome, const QString& texto) const {
        QFile arquivo(Caminho(nome));
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            arquivo.write(texto.toUtf8());
    }

    QString ConfiguracaoServidor() const {
        return QStringLiteral(
                   "LogLevel warn\n"
                   "PreserveJobHistory %2\n"
                   "Listen %1\n"
                   "Browsing No\n"
                   "WebInterface No\n"
                   "DefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n%3  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                   "</Policy>\n")
            .arg(Socket(),
                 opcoes_.preservarHistorico ? QStringLiteral("Yes") : QStringLiteral("No"),
                 opcoes_.recusarAssinaturas
                     ? QStringLiteral("  <Limit Create-Printer-Subscriptions "
                                      "Create-Job-Subscriptions>\n    AuthType Basic\n"
                                      "    Require user ninguem\n  </Limit>\n")
                     : QString());
    }

    QString ConfiguracaoArquivos() const {
        return QStringLiteral(
                   "ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                   "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                   "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
            .arg(pasta_.path());
    }

    // Raw queues: no PPD, so CUPS passes the job's bytes to the socket backend untouched.
    QString ConfiguracaoFilas() const {
        QString texto;
        for (const FilaTeste& fila : filas_) {
            QString dispositivo = QStringLiteral("socket://127.0.0.1:%1").arg(fila.portaTCP);
            if (!fila.opcoesDispositivo.isEmpty())
                dispositivo += QStringLiteral("/?") + fila.opcoesDispositivo;
            texto +=
                QStringLiteral("<%1 %2>\nDeviceURI %3\nState Idle\nAccepting Yes\n")
                    .arg(fila.padrao ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer"),
                         fila.nome, dispositivo);
            if (!fila.politicaDeErro.isEmpty())
                texto += QStringLiteral("ErrorPolicy %1\n").arg(fila.politicaDeErro);
            texto += QStringLiteral("Shared No\n</Printer>\n");
        }
        return texto;
    }

    bool SocketAtende() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        const QByteArray caminho = QFile::encodeName(Socket());
        if (fd < 0 || caminho.size() >= static_cast<qsizetype>(sizeof endereco.sun_path)) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        std::memcpy(endereco.sun_path, caminho.constData(), caminho.size());
        const bool atende =
            ::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
        ::close(fd);
        return atende;
    }

    QList<FilaTeste> filas_;
    OpcoesCupsd opcoes_;
    QTemporaryDir pasta_;
    QProcess processo_;
    pid_t pid_ = 0;
};

} // namespace device_teste
