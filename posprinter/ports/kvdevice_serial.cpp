/*
 * Drives a serial port through POSIX termios. Conectar closes any port that is open, opens the
 * device, checks that it is a terminal, applies rate, framing and flow control, raises the
 * handshake line and flushes the queues, in that order. Sends go out in parts and reads go through
 * the stream base class. Each byte count and each open or close is passed to the optional status
 * handler. AcharPortasSeriais lists the COM names and USB adapters that open as terminals.
 */
#include "posprinter/ports/kvdevice_serial.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/ports/kvdevice_serial_baud.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Passed to EnviarEmPartes as its limit of failed writes.
constexpr int kMaxFalhasEnvio = 10;
// Milliseconds between two reads of the modem lines in EmLinha.
constexpr int kPausaEmLinha = 10;

// The termios constant of a standard rate; 0 for a rate that has none.
speed_t ConstanteDaVelocidade(int baud) {
    static constexpr std::array<std::pair<int, speed_t>, 30> tabela = {{
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    }};
    // Linear scan. 9600 gives B9600, while 14400 is not listed and gives 0, which AplicarTermios
    // treats as a free rate.
    for (const auto& [valor, constante] : tabela) {
        if (valor == baud)
            return constante;
    }
    return 0;
}

tcflag_t BitsDeDados(int data) {
    switch (data) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    // Any count other than 5, 6 or 7, such as 0 or 9, gets eight data bits.
    default:
        return CS8;
    }
}

// Only the uppercase letters set parity. CMSPAR makes the bit fixed, with PARODD choosing mark
// over space, and any other character means no parity.
tcflag_t BitsDeParidade(QChar paridade) {
    switch (paridade.unicode()) {
    case u'O':
        return PARENB | PARODD;
    case u'E':
        return PARENB;
    case u'M':
        return PARENB | PARODD | CMSPAR;
    case u'S':
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

// Opens a serial device without waiting for a carrier and without making it the process's
// controlling terminal. Never creates anything: a missing device stays missing.
int AbrirDispositivoSerial(const QString& caminho) {
    // O_NONBLOCK keeps open from hanging on the device, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    return ::open(QFile::encodeName(caminho).constData(),
                  O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// A port that opens as a terminal; a device without a UART behind it fails here.
bool PortaSerialAbre(const QString& caminho) {
    TKvDescritor porta(AbrirDispositivoSerial(caminho));
    termios atributos{};
    // tcgetattr fails on anything that is not a terminal, so a device node alone is not enough to
    // be listed.
    return porta.Aberto() && ::tcgetattr(porta.fd(), &atributos) == 0;
}

// The USB serial adapters present, /dev/ttyUSB0, /dev/ttyUSB1 ... then /dev/ttyACM0 ...,
// in the kernel's numbering (ttyUSB10 after ttyUSB9).
QStringList AdaptadoresSeriais() {
    QStringList caminhos;
    for (const QString& padrao : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}) {
        // Device nodes are not regular files, and without QDir::System entryList would return none
        // of them.
        QStringList nomes = QDir(QStringLiteral("/dev")).entryList({padrao}, QDir::System);
        std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
            // Shorter names come first: ttyUSB2 sorts before ttyUSB10, which a plain text sort
            // would put first.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString& nome : nomes)
            caminhos.append(QStringLiteral("/dev/") + nome);
    }
    return caminhos;
}

} // namespace

// CLOCAL ignores the carrier line and CREAD enables the receiver. Any nonzero stop value sets two
// stop bits.
unsigned int FlagsDeControleSerial(int data, QChar paridade, int stop, bool hardFlow) {
    tcflag_t flags = CLOCAL | CREAD | BitsDeDados(data) | BitsDeParidade(paridade);
    if (stop != 0)
        flags |= CSTOPB;
    if (hardFlow)
        flags |= CRTSCTS;
    return flags;
}

TKvDeviceSerial::TKvDeviceSerial(TKvDevice& AOwner) : TKvDeviceFluxo(AOwner) {}

TKvDeviceSerial::~TKvDeviceSerial() = default;

void TKvDeviceSerial::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Any port left open is closed first, and the handler hears smFechado before the new open.
    FecharAvisando();
    fsTimeOut = ATimeOutMilissegundos;
    fsDispositivo = CaminhoDispositivoSerial(APorta);
    GravaLog(QStringLiteral("  Dispositivo: ") + fsDispositivo);
    const int fd = AbrirDispositivoSerial(fsDispositivo);
    if (fd < 0) {
        // errno is saved at once, before any other call can overwrite it.
        const int erro = errno;
        if (erro == ENOENT)
            DoException(EKvDeviceException(
                TextoNativo(QStringLiteral("Porta %1 não encontrada").arg(APorta))));
        DoException(EKvDeviceException(TextoNativo(QStringLiteral("Erro ao abrir a porta %1: %2")
                                                       .arg(APorta, DescricaoErroSistema(erro)))));
    }
    // From here the descriptor belongs to the port, so each failure path below releases it with
    // Fechar.
    Associar(TKvDescritor(fd), APorta);
    if (::isatty(fd) != 1) {
        Fechar();
        DoException(EKvDeviceException(TextoNativo(
            QStringLiteral("A porta %1 (%2) não é uma porta serial").arg(APorta, fsDispositivo))));
    }
    // A port whose settings cannot be applied is closed before the error goes on, rather than left
    // half configured.
    try {
        ConfigurarSerial();
    } catch (...) {
        Fechar();
        throw;
    }
    ::tcflush(fd, TCIOFLUSH);
    // Connected is reported only after configuration and flush have succeeded.
    AvisarStatus(smConectado, APorta);
}

void TKvDeviceSerial::Desconectar(bool IgnorarErros) {
    // A port that is not open still runs the base disconnect, but no close is reported.
    if (!Aberto()) {
        TKvDeviceFluxo::Desconectar(IgnorarErros);
        return;
    }
    // Closed also when closing reports an error: the handler hears of it either way.
    try {
        TKvDeviceFluxo::Desconectar(IgnorarErros);
    } catch (...) {
        AvisarStatus(smFechado, Porta());
        throw;
    }
    AvisarStatus(smFechado, Porta());
}

void TKvDeviceSerial::FecharAvisando() {
    if (!Aberto())
        return;
    Fechar();
    AvisarStatus(smFechado, Porta());
}

void TKvDeviceSerial::AvisarStatus(TKvSerialStatusMotivo motivo, const QString& valor) const {
    if (fsOnStatus)
        fsOnStatus(motivo, valor);
}

// Zero counts are not reported, so a read that timed out with nothing adds no smLidos notice.
void TKvDeviceSerial::AvisarContagem(TKvSerialStatusMotivo motivo, qsizetype bytes) const {
    if (bytes > 0)
        AvisarStatus(motivo, QString::number(bytes));
}

// With no handshake an open port is always ready. Otherwise CTS or DSR is polled every
// kPausaEmLinha ms until it is high or the time is up. A failed ioctl counts as not ready.
bool TKvDeviceSerial::EmLinha(int ATimeOutMilissegundos) {
    if (!Aberto())
        return false;
    int linha = 0;
    if (fsHandShake == hsRTS_CTS)
        linha = TIOCM_CTS;
    else if (fsHandShake == hsDTR_DSR)
        linha = TIOCM_DSR;
    else
        return true;
    const QDeadlineTimer prazo(ATimeOutMilissegundos);
    for (;;) {
        int estado = 0;
        const bool pronta =
            ::ioctl(fsDescritor.fd(), TIOCMGET, &estado) == 0 && (estado & linha) != 0;
        if (pronta || prazo.hasExpired())
            return pronta;
        Pausar(kPausaEmLinha);
    }
}

void TKvDeviceSerial::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceSerial.EnviaString"));
    if (AString.isEmpty())
        return;
    ExigirAberto();
    // Each part reports its written count and is then paced by fsMaxBandwidth.
    const auto enviarParte = [this](QByteArrayView parte) {
        const qsizetype escritos =
            EscreverParte(fsDescritor.fd(), parte, fsTimeOut, TKvTipoDescritor::Arquivo, Porta());
        AvisarContagem(smEscritos, escritos);
        LimitarBanda(escritos, fsMaxBandwidth);
        return escritos;
    };
    if (!ComTrace([&] { return EnviarEmPartes(AString, enviarParte, kMaxFalhasEnvio); }))
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Erro ao enviar dados para a porta: %1").arg(Porta()))));
}

void TKvDeviceSerial::EnviaByte(quint8 AByte) {
    // If the base raises, the count below is never reported.
    TKvDeviceFluxo::EnviaByte(AByte);
    AvisarContagem(smEscritos, 1);
}

QByteArray TKvDeviceSerial::LeString(int ATimeOutMilissegundos, int NumBytes,
                                     const QByteArray& Terminador) {
    const QByteArray lido = TKvDeviceFluxo::LeString(ATimeOutMilissegundos, NumBytes, Terminador);
    AvisarContagem(smLidos, lido.size());
    return lido;
}

quint8 TKvDeviceSerial::LeByte(int ATimeOutMilissegundos) {
    const quint8 lido = TKvDeviceFluxo::LeByte(ATimeOutMilissegundos);
    AvisarContagem(smLidos, 1);
    return lido;
}

// Both the kernel queues and the bytes held in fsEntrada are dropped, so stale input cannot answer
// the next command.
void TKvDeviceSerial::Limpar() {
    if (!Aberto())
        return;
    ::tcflush(fsDescritor.fd(), TCIOFLUSH);
    fsEntrada.Descartar();
}

void TKvDeviceSerial::ConfigurarSerial() {
    if (!Aberto())
        return;
    GravaLog(QByteArrayLiteral("  ConfigurarSerial"));
    AplicarTermios();
    LigarLinhasDeControle();
}

void TKvDeviceSerial::AplicarTermios() {
    const int fd = fsDescritor.fd();
    const auto falha = [&](int erro) {
        DoException(
            EKvDeviceException(TextoNativo(QStringLiteral("Erro ao configurar a porta %1: %2")
                                               .arg(Porta(), DescricaoErroSistema(erro)))));
    };
    termios atributos{};
    if (::tcgetattr(fd, &atributos) != 0)
        falha(errno);
    ::cfmakeraw(&atributos);
    // cfmakeraw leaves stop-bit and hardware-flow bits as they were, so every framing bit is
    // cleared before the new ones are set.
    atributos.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    atributos.c_cflag |= FlagsDeControleSerial(fsData, fsParity, fsStop, fsHardFlow);
    atributos.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (fsSoftFlow)
        atributos.c_iflag |= IXON | IXOFF;
    // With VMIN and VTIME at 0, read returns at once with whatever has arrived. Waiting is left to
    // the caller's time-outs.
    atributos.c_cc[VMIN] = 0;
    atributos.c_cc[VTIME] = 0;
    const speed_t velocidade = ConstanteDaVelocidade(fsBaud);
    if (velocidade != 0) {
        // A free rate set earlier leaves its marker in the input-speed bits, which the kernel
        // would keep using for input: without them input follows the output speed.
        atributos.c_cflag &= ~CIBAUD;
        ::cfsetispeed(&atributos, velocidade);
        ::cfsetospeed(&atributos, velocidade);
    }
    if (::tcsetattr(fd, TCSANOW, &atributos) != 0)
        falha(errno);
    // An unlisted rate is set only after the rest of the settings are applied, and its failure is
    // reported with errno.
    if (velocidade == 0 && !DefinirVelocidadeLivre(fd, fsBaud))
        falha(errno);
}

void TKvDeviceSerial::LigarLinhasDeControle() {
    // A pseudo-terminal has no modem lines; a port that lacks them simply stays as it is.
    int linha = 0;
    if (fsHandShake == hsRTS_CTS) {
        GravaLog(QByteArrayLiteral("  Serial.RTS"));
        linha = TIOCM_RTS;
    } else if (fsHandShake == hsDTR_DSR) {
        GravaLog(QByteArrayLiteral("  Serial.DTR"));
        linha = TIOCM_DTR;
    }
    if (linha != 0)
        ::ioctl(fsDescritor.fd(), TIOCMBIS, &linha);
}

void TKvDeviceSerial::AcharPortasSeriais(QStringList& AStringList, int UltimaPorta) {
    GravaLog(QStringLiteral("AcharPortasSeriais(%1)").arg(UltimaPorta));
    // COM1 up to UltimaPorta are mapped to device paths. A value below 1 lists only the USB
    // adapters.
    for (int numero = 1; numero <= UltimaPorta; ++numero) {
        const QString nome = QStringLiteral("COM%1").arg(numero);
        if (PortaSerialAbre(CaminhoDispositivoSerial(nome)))
            AStringList.append(nome);
    }
    for (const QString& adaptador : AdaptadoresSeriais()) {
        if (PortaSerialAbre(adaptador))
            AStringList.append(adaptador);
    }
}
