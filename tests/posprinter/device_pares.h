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

// ---- Loopback TCP listener

enum class ModoServidor {
    Gravar,     // records what arrives, answers nothing
    Responder,  // records, and answers `resposta` each time `pergunta` arrives, or each
                // question of a script with its answer
    FecharLogo, // accepts and closes at once
    NaoLer,     // accepts and never reads
    Reiniciar,  // records the first `bytesAntesDeReiniciar` bytes, then resets the connection
};

// A printer's own small receive buffer: the system then acknowledges only what the printer
// reads, as a printer's network chip does, instead of the large buffer of a computer.
struct OpcoesServidor {
    int bufferRecepcao = 0; // bytes; 0 keeps the system's
    int bytesAntesDeReiniciar = 4096;
};

class ServidorTCP {
public:
    explicit ServidorTCP(ModoServidor modo = ModoServidor::Gravar,
                         QByteArray pergunta = QByteArray(), QByteArray resposta = QByteArray(),
                         int familia = AF_INET, OpcoesServidor opcoes = {})
        : modo_(modo), opcoes_(opcoes), pergunta_(std::move(pergunta)),
          resposta_(std::move(resposta)) {
        if (::pipe2(parada_, O_CLOEXEC) != 0)
            return;
        escuta_ = ::socket(familia, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (escuta_ < 0)
            return;
        const int sim = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        // Set before listening, so the connections take it (and the window it allows).
        if (opcoes_.bufferRecepcao > 0)
            ::setsockopt(escuta_, SOL_SOCKET, SO_RCVBUF, &opcoes_.bufferRecepcao,
                         sizeof opcoes_.bufferRecepcao);
        sockaddr_storage endereco{};
        socklen_t tamanho = 0;
        if (familia == AF_INET6) {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&endereco);
            ipv6->sin6_family = AF_INET6;
            ipv6->sin6_addr = in6addr_loopback;
            tamanho = sizeof(sockaddr_in6);
        } else {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&endereco);
            ipv4->sin_family = AF_INET;
            ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            tamanho = sizeof(sockaddr_in);
        }
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            ::listen(escuta_, 8) != 0 ||
            ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
            ::close(escuta_);
            escuta_ = -1;
            return;
        }
        porta_ = familia == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&endereco)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&endereco)->sin_port);
        thread_ = std::thread([this] { Atender(); });
    }

    ServidorTCP(ModoServidor modo, OpcoesServidor opcoes)
        : ServidorTCP(modo, QByteArray(), QByteArray(), AF_INET, opcoes) {}

    // A printer that answers several questions, each with its own answer, in the order they
    // arrive.
    explicit ServidorTCP(std::vector<std::pair<QByteArray, QByteArray>> roteiro)
        : ServidorTCP(ModoServidor::Responder) {
        std::lock_guard trava(mutex_);
        roteiro_ = std::move(roteiro);
    }

    ~ServidorTCP() {
        if (thread_.joinable()) {
            const char sinal = 1;
            [[maybe_unused]] const ssize_t escrito = ::write(parada_[1], &sinal, 1);
            thread_.join();
        }
        for (int fd : {escuta_, parada_[0], parada_[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ServidorTCP(const ServidorTCP&) = delete;
    ServidorTCP& operator=(const ServidorTCP&) = delete;

    bool Escutando() const { return escuta_ >= 0; }
    int Porta() const { return porta_; }

    QByteArray Recebido() const {
        std::lock_guard trava(mutex_);
        return recebido_;
    }
    int ConexoesEncerradas() const {
        std::lock_guard trava(mutex_);
        return encerradas_;
    }
    // Waits until at least `quantidade` bytes came; what came.
    QByteArray EsperarBytes(qsizetype quantidade, int milissegundos = 10000) const {
        std::unique_lock trava(mutex_);
        mudou_.wait_for(trava, std::chrono::milliseconds(milissegundos),
                        [&] { return recebido_.size() >= quantidade; });
        return recebido_;
    }
    // Waits until `quantidade` connections have ended.
    bool EsperarEncerramentos(int quantidade, int milissegundos = 10000) const {
        std::unique_lock trava(mutex_);
        return mudou_.wait_for(trava, std::chrono::milliseconds(milissegundos),
                               [&] { return encerradas_ >= quantidade; });
    }

private:
    // false when told to stop.
    bool Aguardar(int fd) const {
        pollfd espera[2] = {{fd, POLLIN, 0}, {parada_[0], POLLIN, 0}};
        while (::poll(espera, 2, -1) < 0) {
            if (errno != EINTR)
                return false;
        }
        return (espera[1].revents & POLLIN) == 0;
    }

    void Atender() {
        while (Aguardar(escuta_)) {
            const int conexao = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conexao < 0)
                continue;
            if (modo_ != ModoServidor::FecharLogo) {
                if (modo_ == ModoServidor::NaoLer) {
                    // Holds the connection without reading until the test ends.
                    Aguardar(parada_[0]);
                } else if (modo_ == ModoServidor::Reiniciar) {
                    LerEReiniciar(conexao);
                } else {
                    Conversar(conexao);
                }
            }
            ::close(conexao);
            std::lock_guard trava(mutex_);
            ++encerradas_;
            mudou_.notify_all();
        }
    }

    void Conversar(int conexao) {
        qsizetype respondidoAte = 0;
        char bloco[65536];
        while (Aguardar(conexao)) {
            const ssize_t lidos = ::read(conexao, bloco, sizeof bloco);
            if (lidos <= 0)
                return;
            QByteArray responder;
            {
                std::lock_guard trava(mutex_);
                recebido_.append(bloco, lidos);
                if (modo_ == ModoServidor::Responder && !roteiro_.empty()) {
                    responder = ResponderRoteiro(respondidoAte);
                } else if (modo_ == ModoServidor::Responder) {
                    qsizetype achado;
                    while ((achado = recebido_.indexOf(pergunta_, respondidoAte)) >= 0) {
                        respondidoAte = achado + pergunta_.size();
                        responder += resposta_;
                    }
                }
                mudou_.notify_all();
            }
            if (!responder.isEmpty()) [[maybe_unused]]
                const ssize_t escrito =
                    ::send(conexao, responder.constData(), responder.size(), MSG_NOSIGNAL);
        }
    }

    // Reads its bytes, then closes with unread data and a zero linger: a reset.
    void LerEReiniciar(int conexao) {
        char bloco[4096];
        qsizetype lidos = 0;
        while (lidos < opcoes_.bytesAntesDeReiniciar && Aguardar(conexao)) {
            const ssize_t n =
                ::read(conexao, bloco,
                       std::min<qsizetype>(sizeof bloco, opcoes_.bytesAntesDeReiniciar - lidos));
            if (n <= 0)
                break;
            lidos += n;
            std::lock_guard trava(mutex_);
            recebido_.append(bloco, n);
            mudou_.notify_all();
        }
        const linger reiniciar{1, 0};
        ::setsockopt(conexao, SOL_SOCKET, SO_LINGER, &reiniciar, sizeof reiniciar);
    }

    // The answers to the script's questions that arrived since `desde`, in their order; moves
    // `desde` past the last one. Called with the lock held.
    QByteArray ResponderRoteiro(qsizetype& desde) const {
        QByteArray respostas;
        for (;;) {
            qsizetype primeira = -1;
            const std::pair<QByteArray, QByteArray>* passo = nullptr;
            for (const auto& item : roteiro_) {
                const qsizetype achado = recebido_.indexOf(item.first, desde);
                if (achado >= 0 && (primeira < 0 || achado < primeira)) {
                    primeira = achado;
                    passo = &item;
                }
            }
            if (passo == nullptr)
                return respostas;
            desde = primeira + passo->first.size();
            respostas += passo->second;
        }
    }

    ModoServidor modo_;
    OpcoesServidor opcoes_;
    std::vector<std::pair<QByteArray, QByteArray>> roteiro_;
    QByteArray pergunta_;
    QByteArray resposta_;
    int escuta_ = -1;
    int parada_[2] = {-1, -1};
    int porta_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable mudou_;
    QByteArray recebido_;
    int encerradas_ = 0;
};

// A loopback port that is bound but not listening: connections to it are refused, and no other
// test can take the port while the object lives.
class PortaSemEscuta {
public:
    PortaSemEscuta() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&endereco), tamanho) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
            porta_ = ntohs(endereco.sin_port);
    }
    ~PortaSemEscuta() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PortaSemEscuta(const PortaSemEscuta&) = delete;
    PortaSemEscuta& operator=(const PortaSemEscuta&) = delete;

    int Porta() const { return porta_; }

private:
    int fd_;
    int porta_ = 0;
};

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
