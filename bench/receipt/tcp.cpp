// Sends receipts through the TCP port to a loopback printer with a printer's small receive buffer
// (4 KB) that reads as fast as the bytes come, 20 receipts a round on one connection as a shop's
// day goes. The port's send returns only
// once the printer acknowledged every byte; the goal bounds what that wait costs: a round takes
// at most kMeta times the yardstick's, the same bytes written to a plain socket of the same kind
// followed by a busy wait until its send queue is empty (the soonest a sender can know the
// printer has them), in alternating rounds after a warm-up. Prints the milliseconds of a round
// of each and of the plain socket with no wait at all, the median and minimum ratios and the
// peak memory; exits 1 when the goal is missed.
#include "bench/common/benchfigures.h"
#include "bench/receipt/recibo.h"
#include "posprinter/kvposprinter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kRecibosPorRodada = 20;
constexpr int kRodadas = 31;
constexpr double kMeta = 2.0;

// The receipt's bytes as the component sends them to an ESC/POS printer.
QByteArray BytesDoRecibo(const QTemporaryDir& pasta) {
    const QString arquivo = pasta.filePath(QStringLiteral("recibo.prn"));
    TKvPosPrinter impressora;
    impressora.SetModelo(ppEscPosEpson);
    impressora.SetPorta(arquivo);
    impressora.Ativar();
    impressora.Buffer().Assign(Recibo());
    impressora.Imprimir(QString(), false, true, true, 1);
    impressora.Desativar();
    QFile saida(arquivo);
    return saida.open(QIODevice::ReadOnly) ? saida.readAll() : QByteArray();
}

// A printer on the loopback interface that reads whatever comes on each connection, a buffer at a
// time, until the connection ends. Its system acknowledges only what fits in its buffer, so a
// receipt goes in several windows, each acknowledged once the printer read the one before.
class ImpressoraRapida {
public:
    ImpressoraRapida() {
        escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before listening, so the connections take it.
        ::setsockopt(escuta_, SOL_SOCKET, SO_RCVBUF, &kBuffer, sizeof kBuffer);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) == 0 &&
            ::listen(escuta_, 4) == 0 &&
            ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
            porta_ = ntohs(endereco.sin_port);
        aceitar_ = std::thread([this] {
            for (int i = 0; i < 2; ++i) {
                const int conexao = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
                if (conexao < 0)
                    return;
                leitores_[i] = std::thread([conexao] {
                    char bloco[kBuffer];
                    while (::read(conexao, bloco, sizeof bloco) > 0) {
                    }
                    ::close(conexao);
                });
            }
        });
    }
    ~ImpressoraRapida() {
        ::shutdown(escuta_, SHUT_RDWR);
        aceitar_.join();
        for (std::thread& leitor : leitores_)
            if (leitor.joinable())
                leitor.join();
        ::close(escuta_);
    }
    ImpressoraRapida(const ImpressoraRapida&) = delete;
    ImpressoraRapida& operator=(const ImpressoraRapida&) = delete;

    int Porta() const { return porta_; }

private:
    static constexpr int kBuffer = 4096;
    int escuta_ = -1;
    int porta_ = 0;
    std::thread aceitar_;
    std::thread leitores_[2];
};

// A plain blocking socket with the port's own setting (no delay).
class SocketSimples {
public:
    explicit SocketSimples(int porta) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(static_cast<quint16>(porta));
        conectado_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
        const int ligado = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &ligado, sizeof ligado);
    }
    ~SocketSimples() { ::close(fd_); }
    SocketSimples(const SocketSimples&) = delete;
    SocketSimples& operator=(const SocketSimples&) = delete;

    bool Conectado() const { return conectado_; }
    // Returns as soon as the system took the bytes.
    bool Enviar(const QByteArray& bytes) const {
        for (qsizetype enviados = 0; enviados < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.constData() + enviados,
                                     static_cast<size_t>(bytes.size() - enviados), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviados += n;
        }
        return true;
    }
    // Then asks the send queue again and again until the printer acknowledged every byte.
    bool EnviarEAguardar(const QByteArray& bytes) const {
        if (!Enviar(bytes))
            return false;
        for (int pendentes = 1; pendentes > 0;)
            if (::ioctl(fd_, SIOCOUTQ, &pendentes) != 0)
                return false;
        return true;
    }

private:
    int fd_;
    bool conectado_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    QTemporaryDir pasta;
    const QByteArray recibo = BytesDoRecibo(pasta);
    if (recibo.isEmpty()) {
        std::printf("GOAL NOT CHECKED: the receipt could not be printed to a file\n");
        return 1;
    }
    ImpressoraRapida impressora;
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.Porta()));
    porta.Ativar();
    const SocketSimples simples(impressora.Porta());
    if (!simples.Conectado()) {
        std::printf("GOAL NOT CHECKED: no loopback connection\n");
        return 1;
    }
    bool enviou = true;
    const BenchRatios r = BenchAlternate(
        kRodadas,
        [&] {
            for (int i = 0; i < kRecibosPorRodada; ++i)
                porta.EnviaString(recibo);
        },
        [&] {
            for (int i = 0; i < kRecibosPorRodada; ++i)
                enviou = simples.EnviarEAguardar(recibo) && enviou;
        });
    BenchSamples semEspera;
    for (int rodada = 0; rodada < kRodadas; ++rodada)
        semEspera.add(BenchMilliseconds([&] {
            for (int i = 0; i < kRecibosPorRodada; ++i)
                enviou = simples.Enviar(recibo) && enviou;
        }));
    porta.Desativar();
    if (!enviou) {
        std::printf("GOAL NOT CHECKED: the plain socket could not send\n");
        return 1;
    }
    std::printf("bytes per receipt: %lld\n", static_cast<long long>(recibo.size()));
    std::printf("ms per %d receipts, TCP port: %.3f\n", kRecibosPorRodada, r.sideMs);
    std::printf("ms per %d receipts, plain socket and busy wait: %.3f\n", kRecibosPorRodada,
                r.yardstickMs);
    std::printf("ms per %d receipts, plain socket with no wait: %.3f\n", kRecibosPorRodada,
                semEspera.median());
    std::printf("ratio TCP port / plain socket and busy wait, median of %d rounds: %.2f (goal <= "
                "%.1f)\n",
                kRodadas, r.median, kMeta);
    std::printf("ratio TCP port / plain socket and busy wait, minimum: %.2f\n", r.minimum);
    std::printf("peak memory (MiB): %.1f\n", BenchPeakMemoryMiB());
    if (r.median > kMeta) {
        std::printf("GOAL MISSED: receipts through the TCP port cost %.2f times those of a "
                    "plain socket and a busy wait\n",
                    r.median);
        return 1;
    }
    return 0;
}
