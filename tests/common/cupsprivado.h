#pragma once
// A private CUPS daemon for the tests that print through a real print queue: its own
// configuration folder, its queues written before it starts (raw ones, which pass a job's
// bytes on untouched, or ones with a PPD), each sending to a loopback TCP port the test listens
// on, and the CUPS programs run against it. Stopped by its process id when the object goes.
//
// The CUPS programs are found where Debian installs them: cupsd, lpadmin, cupsaccept,
// cupsreject, cupsenable and cupsdisable live in /usr/sbin, which is not on a normal user's
// PATH.
#include "tests/common/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace cups_teste {

// A CUPS program by its name: on the PATH, else where Debian puts it; the name alone when it is
// nowhere (running it then fails saying so).
inline QString ProgramaCups(const QString& nome) {
    QString achado = QStandardPaths::findExecutable(nome);
    if (achado.isEmpty())
        achado = QStandardPaths::findExecutable(
            nome, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                   QStringLiteral("/bin")});
    return achado.isEmpty() ? nome : achado;
}

// Runs a CUPS program; what it wrote on its standard output, or why it failed.
struct SaidaDoPrograma {
    bool ok = false;
    QByteArray saida;
    QString erro;
};

inline SaidaDoPrograma RodaProgramaCups(const QString& nome, const QStringList& argumentos) {
    SaidaDoPrograma r;
    const QString programa = ProgramaCups(nome);
    QProcess processo;
    processo.start(programa, argumentos);
    const bool terminou = processo.waitForFinished(60000);
    r.saida = processo.readAllStandardOutput();
    r.ok = terminou && processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0;
    if (!r.ok)
        r.erro = programa + u' ' + argumentos.join(u' ') + QStringLiteral(" failed: ") +
                 (processo.error() == QProcess::FailedToStart
                      ? QStringLiteral("cannot run it")
                      : QString::fromLocal8Bit(processo.readAllStandardError()));
    return r;
}

struct FilaTeste {
    QString nome;
    int portaTCP;
    bool padrao = false;
    // Options of the socket backend after "?" ("contimeout=1": give up connecting after a
    // second), and the queue's error policy ("abort-job", "retry-job", "stop-printer").
    QString opcoesDispositivo = {};
    QString politicaDeErro = {};
    // The text of the queue's PPD; none makes a raw queue.
    QString ppd = {};
};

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
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd"})
            QDir(pasta_.path()).mkpath(QString::fromLatin1(sub));
        Gravar(QStringLiteral("cupsd.conf"), ConfiguracaoServidor());
        Gravar(QStringLiteral("cups-files.conf"), ConfiguracaoArquivos());
        Gravar(QStringLiteral("printers.conf"), ConfiguracaoFilas());
        for (const FilaTeste& fila : filas_)
            if (!fila.ppd.isEmpty())
                Gravar(QStringLiteral("ppd/") + fila.nome + QStringLiteral(".ppd"), fila.ppd);
        const QString cupsd = ProgramaCups(QStringLiteral("cupsd"));
        processo_.setProcessChannelMode(QProcess::ForwardedChannels);
        dieWithTest(processo_);
        processo_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                                Caminho(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                                Caminho(QStringLiteral("cups-files.conf"))});
        if (!processo_.waitForStarted(10000))
            return QStringLiteral("cupsd não iniciou (%1): %2").arg(cupsd, processo_.errorString());
        pid_ = static_cast<pid_t>(processo_.processId());
        const QDeadlineTimer prazo(30000);
        while (!prazo.hasExpired()) {
            if (SocketAtende())
                return QString();
            if (processo_.state() == QProcess::NotRunning)
                break;
            QThread::msleep(20);
        }
        return QStringLiteral("cupsd não atendeu em %1: %2")
            .arg(Socket(), QString::fromLocal8Bit(Ler(QStringLiteral("log/error_log"))));
    }

    void Parar() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            processo_.waitForFinished(10000);
            pid_ = 0;
        }
    }

    QString Socket() const { return Caminho(QStringLiteral("cups.sock")); }

    // Runs a CUPS program (cupsdisable, cupsreject, lpstat ...) against this daemon.
    ::testing::AssertionResult Comando(const QString& programa,
                                       const QStringList& argumentos) const {
        const SaidaDoPrograma r =
            RodaProgramaCups(programa, QStringList{QStringLiteral("-h"), Socket()} + argumentos);
        if (r.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.erro.toStdString();
    }
    // The same, for what the program writes; throws when it fails.
    QByteArray Saida(const QString& programa, const QStringList& argumentos) const {
        const SaidaDoPrograma r =
            RodaProgramaCups(programa, QStringList{QStringLiteral("-h"), Socket()} + argumentos);
        if (!r.ok)
            throw std::runtime_error(r.erro.toStdString());
        return r.saida;
    }

private:
    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }

    QByteArray Ler(const QString& nome) const {
        QFile arquivo(Caminho(nome));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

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

} // namespace cups_teste
