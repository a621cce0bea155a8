#pragma once
// The network printers the port tests talk to: a loopback TCP listener, private to one test, that
// records what arrives and can answer, close at once, never read, read slowly with a printer's
// small buffer, pause, reset the connection or fall silent. Its thread is stopped when the
// object goes.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace device_teste {

// Whether this process may silence a connection with a socket filter: some systems refuse the
// filter to a normal user (it is granted in a user and network namespace of the user's own).
inline bool PodeCalarConexoes() {
    const int teste = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sock_filter nada[] = {{BPF_RET | BPF_K, 0, 0, 0}};
    const sock_fprog filtro{1, nada};
    const bool pode = teste >= 0 && ::setsockopt(teste, SOL_SOCKET, SO_ATTACH_FILTER, &filtro,
                                                 sizeof filtro) == 0;
    if (teste >= 0)
        ::close(teste);
    return pode;
}

// Brings up the loopback interface, down in a network namespace just made.
inline bool SubirLoopback() {
    const int controle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (controle < 0)
        return false;
    ifreq pedido{};
    std::strncpy(pedido.ifr_name, "lo", IFNAMSIZ - 1);
    bool subiu = ::ioctl(controle, SIOCGIFFLAGS, &pedido) == 0;
    pedido.ifr_flags |= IFF_UP;
    subiu = subiu && ::ioctl(controle, SIOCSIFFLAGS, &pedido) == 0;
    ::close(controle);
    return subiu;
}

enum class ModoServidor {
    Gravar,     // records what arrives, answers nothing; paced as the options say
    Responder,  // records, and answers `resposta` each time `pergunta` arrives, or each
                // question of a script with its answer
    FecharLogo, // accepts and closes at once
    NaoLer,     // accepts and never reads
    Reiniciar,  // records the first `bytesAntesDeReiniciar` bytes, then resets the connection
    Calar,      // records the first `bytesAntesDeCalar` bytes, then its system drops every
                // packet that comes, answering nothing, until Voltar()
};

// A printer's own small receive buffer: the system then acknowledges only what the printer
// reads, as a printer's network chip does, instead of the large buffer of a computer.
struct OpcoesServidor {
    int bufferRecepcao = 0; // bytes; 0 keeps the system's
    int bytesAntesDeReiniciar = 4096;
    // The segment size the printer announces, as on an Ethernet network (1460); 0 keeps the
    // loopback's, which is many times larger than a printer's buffer.
    int segmento = 0;
    // Gravar: the bytes read each second, as a slow printer prints them (0: all that comes).
    int bytesPorSegundo = 0;
    // Gravar: once, after this many bytes, the reading stops for a while (never when < 0).
    qsizetype pausarApos = -1;
    int pausaMilissegundos = 0;
    // Gravar: after this many bytes the printer closes the connection (never when < 0).
    qsizetype fecharApos = -1;
    // Calar: the bytes read first, and whether to fall silent only once the sender is asking
    // whether the printer's full buffer has room again (probing its closed window).
    qsizetype bytesAntesDeCalar = 4096;
    bool calarComJanelaFechada = false;
};

class ServidorTCP {
public:
    explicit ServidorTCP(ModoServidor modo = ModoServidor::Gravar,
                         QByteArray pergunta = QByteArray(), QByteArray resposta = QByteArray(),
                         int familia = AF_INET, OpcoesServidor opcoes = {})
        : modo_(modo), opcoes_(opcoes), pergunta_(std::move(pergunta)),
          resposta_(std::move(resposta)) {
        if (::pipe2(parada_, O_CLOEXEC) != 0 || ::pipe2(volta_, O_CLOEXEC) != 0)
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
        if (opcoes_.segmento > 0)
            ::setsockopt(escuta_, IPPROTO_TCP, TCP_MAXSEG, &opcoes_.segmento,
                         sizeof opcoes_.segmento);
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
        for (int fd : {escuta_, parada_[0], parada_[1], volta_[0], volta_[1]}) {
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
    // Gravar: from now on it reads what comes at once, whatever its pace.
    void Apressar() { apressada_ = true; }
    // Calar: the printer answers again. It reads on, and, as a printer does when it comes
    // back, sends a byte of status: a connection the other side has given up ends with a reset.
    void Voltar() const {
        const char sinal = 1;
        [[maybe_unused]] const ssize_t escrito = ::write(volta_[1], &sinal, 1);
    }
    // Calar: whether the connection that came back ended with a reset.
    bool ReiniciadaAoVoltar() const {
        std::lock_guard trava(mutex_);
        return reiniciadaAoVoltar_;
    }
    // Calar: the system's error when it refused the filter that silences the connection, 0
    // when it fell silent (or has not tried yet).
    int ErroAoCalar() const {
        std::lock_guard trava(mutex_);
        return erroAoCalar_;
    }

private:
    // false when told to stop.
    bool Aguardar(int fd) const { return Aguardar(fd, -1) != Parada; }

    enum Espera { Pronto, Parada, Tempo };
    // Waits for the descriptor to be readable, at most the milliseconds (none: no limit).
    Espera Aguardar(int fd, int milissegundos) const {
        pollfd espera[2] = {{fd, POLLIN, 0}, {parada_[0], POLLIN, 0}};
        int prontos;
        while ((prontos = ::poll(espera, 2, milissegundos)) < 0) {
            if (errno != EINTR)
                return Parada;
        }
        if ((espera[1].revents & POLLIN) != 0)
            return Parada;
        return prontos == 0 ? Tempo : Pronto;
    }

    // A pause of the printer's own; false when told to stop.
    bool Pausar(int milissegundos) const {
        return milissegundos <= 0 || Aguardar(parada_[0], milissegundos) == Tempo;
    }

    void Registrar(const char* bytes, qsizetype quantidade) {
        std::lock_guard trava(mutex_);
        recebido_.append(bytes, quantidade);
        mudou_.notify_all();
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
                } else if (modo_ == ModoServidor::Calar) {
                    LerECalar(conexao);
                } else if (modo_ == ModoServidor::Gravar) {
                    Gravar(conexao);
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

    // Reads at the pace of the options (all that comes by default), pausing once or closing
    // after so many bytes when they say so.
    void Gravar(int conexao) {
        char bloco[65536];
        qsizetype lidos = 0;
        bool pausou = false;
        QElapsedTimer relogio;
        relogio.start();
        qsizetype lidosNoRitmo = 0;
        for (;;) {
            if (!pausou && opcoes_.pausarApos >= 0 && lidos >= opcoes_.pausarApos) {
                pausou = true;
                if (!Pausar(opcoes_.pausaMilissegundos))
                    return;
                relogio.restart();
                lidosNoRitmo = 0;
            }
            qsizetype maximo = sizeof bloco;
            if (opcoes_.fecharApos >= 0 &&
                (maximo = std::min(maximo, opcoes_.fecharApos - lidos)) <= 0)
                return;
            if (opcoes_.pausarApos > lidos)
                maximo = std::min(maximo, opcoes_.pausarApos - lidos);
            if (opcoes_.bytesPorSegundo > 0 && !apressada_) {
                // What the clock allows so far; else a wait until the next byte is due.
                const qsizetype permitidos =
                    relogio.elapsed() * opcoes_.bytesPorSegundo / 1000 - lidosNoRitmo;
                if (permitidos <= 0) {
                    if (!Pausar(std::max(1000 / opcoes_.bytesPorSegundo, 1)))
                        return;
                    continue;
                }
                maximo = std::min(maximo, permitidos);
            }
            if (!Aguardar(conexao))
                return;
            const ssize_t n = ::read(conexao, bloco, static_cast<size_t>(maximo));
            if (n <= 0)
                return;
            lidos += n;
            lidosNoRitmo += n;
            Registrar(bloco, n);
        }
    }

    // Reads its first bytes, then has the system drop every packet of the connection (a socket
    // filter that keeps nothing), so that nothing is acknowledged or answered. Once told to come
    // back it lets packets in again, sends a byte and records what arrives until the end.
    void LerECalar(int conexao) {
        if (!LerPrimeiros(conexao, opcoes_.bytesAntesDeCalar))
            return;
        if (opcoes_.calarComJanelaFechada && !AguardarSondagemDaJanela(conexao))
            return;
        sock_filter descartarTudo[] = {{BPF_RET | BPF_K, 0, 0, 0}};
        const sock_fprog filtro{1, descartarTudo};
        if (::setsockopt(conexao, SOL_SOCKET, SO_ATTACH_FILTER, &filtro, sizeof filtro) != 0) {
            // Without the filter the printer would only stop reading, and its system would go on
            // answering for it: the send would wait on it for good. It resets instead, so the
            // test ends and tells why.
            const int erro = errno;
            ReiniciarAoFechar(conexao);
            std::lock_guard trava(mutex_);
            erroAoCalar_ = erro;
            return;
        }
        if (Aguardar(volta_[0], -1) != Pronto)
            return;
        const int nada = 0;
        ::setsockopt(conexao, SOL_SOCKET, SO_DETACH_FILTER, &nada, sizeof nada);
        [[maybe_unused]] const ssize_t enviado = ::send(conexao, "\x12", 1, MSG_NOSIGNAL);
        char bloco[4096];
        ssize_t n = 0;
        while (Aguardar(conexao) && (n = ::read(conexao, bloco, sizeof bloco)) > 0)
            Registrar(bloco, n);
        const bool reiniciada = n < 0 && errno == ECONNRESET;
        std::lock_guard trava(mutex_);
        reiniciadaAoVoltar_ = reiniciada;
    }

    // Waits until the other side of the connection probes this printer's closed window: its
    // socket, in the system's table of TCP sockets, runs the zero-window probe timer ("tr" 4).
    // False when told to stop.
    bool AguardarSondagemDaJanela(int conexao) const {
        sockaddr_in outro{};
        socklen_t tamanho = sizeof outro;
        if (::getpeername(conexao, reinterpret_cast<sockaddr*>(&outro), &tamanho) != 0)
            return false;
        const QByteArray local =
            QByteArray::number(ntohs(outro.sin_port), 16).toUpper().rightJustified(4, '0');
        for (;;) {
            QFile tabela(QStringLiteral("/proc/net/tcp"));
            if (tabela.open(QIODevice::ReadOnly)) {
                for (const QByteArray& linha : tabela.readAll().split('\n')) {
                    const QList<QByteArray> campos = linha.simplified().split(' ');
                    if (campos.size() > 5 && campos[1].endsWith(':' + local) &&
                        campos[5].startsWith("04:"))
                        return true;
                }
            }
            if (!Pausar(5))
                return false;
        }
    }

    // Reads its bytes, then closes with unread data and a zero linger: a reset.
    void LerEReiniciar(int conexao) {
        LerPrimeiros(conexao, opcoes_.bytesAntesDeReiniciar);
        ReiniciarAoFechar(conexao);
    }

    // Reads and records the connection's first `quantos` bytes; false when it ended first or
    // the printer was told to stop.
    bool LerPrimeiros(int conexao, qsizetype quantos) {
        char bloco[4096];
        qsizetype lidos = 0;
        while (lidos < quantos) {
            if (!Aguardar(conexao))
                return false;
            const ssize_t n =
                ::read(conexao, bloco, std::min<qsizetype>(sizeof bloco, quantos - lidos));
            if (n <= 0)
                return false;
            lidos += n;
            Registrar(bloco, n);
        }
        return true;
    }

    // A zero linger: closing the connection then resets it, unread data or not.
    static void ReiniciarAoFechar(int conexao) {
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
    int volta_[2] = {-1, -1};
    bool reiniciadaAoVoltar_ = false;
    int erroAoCalar_ = 0;
    std::atomic<bool> apressada_ = false;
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

} // namespace device_teste
