/*
 * Drives a receipt printer over Bluetooth. Conectar finds the paired device through TKvBluetooth,
 * opens a socket with AbrirSocket and keeps it in fsBlueToothSocket until FecharSocket drops it.
 * EnviaString writes through that socket and pauses after each send. When the link fails, it
 * closes the socket, reopens it and sends again. LeString gets bytes through LerPacote and hands
 * them to fsInternalBuffer, which returns a count of bytes, a terminated piece or one packet. The
 * socket time-out is one value for the whole process, and each Conectar sets it before the socket
 * opens.
 */
#include "posprinter/ports/kvdevice_bluetooth.h"

#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

constexpr int kBytesPorSegundo = 9600;
constexpr int kPausaMinima = 100;
constexpr int kPausaReconexao = 100;
constexpr int kMaxReconexoes = 5;
constexpr int kTempoLeituraPadrao = 5000;
// The major device class of the class of device (bits 8 to 12), its imaging value, and the
// printer bit of the imaging minor class: an imaging device may be a camera, a scanner or a
// display, and only a printer can take a receipt.
constexpr quint32 kMascaraClasseMaior = 0x1F00;
constexpr quint32 kClasseImagem = 0x0600;
constexpr quint32 kImagemImpressora = 0x80;

} // namespace

int PausaAposEnvioBluetooth(qsizetype bytes) {
    // The cast to 64 bits keeps bytes * 1000 from overflowing. For example, 4800 bytes give 4800 *
    // 1000 / 9600 = 500 ms, while 100 bytes give 10 ms, which is raised to the 100 ms floor.
    const qint64 tempo = static_cast<qint64>(bytes) * 1000 / kBytesPorSegundo;
    return static_cast<int>(std::clamp<qint64>(tempo, kPausaMinima, INT32_MAX));
}

TKvDeviceBlueTooth::TKvDeviceBlueTooth(TKvDevice& AOwner) : TKvDeviceClass(AOwner) {}

TKvDeviceBlueTooth::~TKvDeviceBlueTooth() {
    FecharSocket();
}

bool TKvDeviceBlueTooth::IsPrinterDevice(const TKvBluetoothDevice& ABluetoothDevice) {
    const quint32 classe = ABluetoothDevice.ClassDevice;
    // A class of 0x040680 gives 0x0680 & 0x1F00 = 0x0600 and has bit 0x80 set, so it counts as a
    // printer. A class of 0x000620 is imaging but lacks the printer bit, so it does not.
    return (classe & kMascaraClasseMaior) == kClasseImagem && (classe & kImagemImpressora) != 0;
}

std::optional<TKvBluetoothDevice> TKvDeviceBlueTooth::GetBluetoothDevice(const QString& AName) {
    const QList<TKvBluetoothDevice> pareados = fsBluetooth.PairedDevices();
    // Names are tried before addresses, so a device whose name starts with the given text wins
    // even when that text is another device's address. An empty AName matches the first paired
    // device, because left(0) is empty too.
    for (const TKvBluetoothDevice& dispositivo : pareados) {
        if (dispositivo.DeviceName.left(AName.size()).compare(AName, Qt::CaseInsensitive) == 0)
            return dispositivo;
    }
    // Both addresses are parsed to bytes before they are compared, so an address matches in any
    // letter case.
    TKvEnderecoBluetooth procurado;
    if (!LerEnderecoBluetooth(AName, procurado))
        return std::nullopt;
    for (const TKvBluetoothDevice& dispositivo : pareados) {
        TKvEnderecoBluetooth endereco;
        if (LerEnderecoBluetooth(dispositivo.Address, endereco) && endereco == procurado)
            return dispositivo;
    }
    return std::nullopt;
}

void TKvDeviceBlueTooth::AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas) {
    GravaLog(QByteArrayLiteral("AcharPortasBlueTooth"));
    for (const TKvBluetoothDevice& dispositivo : fsBluetooth.PairedDevices()) {
        if (TodasPortas || IsPrinterDevice(dispositivo))
            AStringList.append(QStringLiteral("BTH:") + dispositivo.DeviceName);
    }
}

void TKvDeviceBlueTooth::Conectar(const QString& APorta, int ATimeOutMilissegundos) {
    TKvDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Any socket from an earlier connection is closed and buffered bytes are dropped, so a second
    // Conectar never reads leftovers from the first.
    FecharSocket();
    fsInternalBuffer.Limpar();
    const QString nome = SemPrefixo(APorta, QStringLiteral("BTH:")).trimmed();
    fsBlueToothDevice = GetBluetoothDevice(nome);
    if (!fsBlueToothDevice)
        DoException(Exception(TextoNativo(
            QStringLiteral("Dispositivo [%1] não encontrado ou não pareado").arg(APorta))));
    // This is set before AbrirSocket because the socket's Connect reads the shared time-out as its
    // connect limit.
    SetTimeOutMilissegundos(ATimeOutMilissegundos);
    AbrirSocket();
}

void TKvDeviceBlueTooth::AbrirSocket() {
    auto socket = fsBluetooth.CreateClientSocket(*fsBlueToothDevice);
    if (socket)
        socket->Connect();
    if (!socket || !socket->Connected())
        DoException(Exception(TextoNativo(QStringLiteral("Erro ao conectar com Dispositivo [%1]")
                                              .arg(fsBlueToothDevice->DeviceName))));
    // Only a connected socket is stored. On failure DoException raises first, so fsBlueToothSocket
    // stays empty, as FecharSocket left it, and later sends raise "não está aberta".
    fsBlueToothSocket = std::move(socket);
}

void TKvDeviceBlueTooth::FecharSocket() {
    if (fsBlueToothSocket)
        fsBlueToothSocket->Close();
    fsBlueToothSocket.reset();
}

void TKvDeviceBlueTooth::Desconectar(bool) {
    FecharSocket();
    fsInternalBuffer.Limpar();
}

void TKvDeviceBlueTooth::EnviaString(const QByteArray& AString) {
    GravaLog(QByteArrayLiteral("  TKvDeviceBlueTooth.EnviaString"));
    // Bytes that nobody can send must not vanish as if printed.
    if (!fsBlueToothSocket)
        DoException(EKvDeviceException(
            TextoNativo(QStringLiteral("Porta %1 não está aberta").arg(Porta()))));
    // The bytes go as they are: through the ANSI page to text and back is no change.
    for (int reconexoes = 0;; ++reconexoes) {
        try {
            fsBlueToothSocket->SendData(AString);
            Pausar(PausaAposEnvioBluetooth(AString.size()));
            return;
        } catch (const EKvBluetoothIO& erro) {
            if (reconexoes >= kMaxReconexoes)
                DoException(erro);
            GravaLog(QStringLiteral("  Reconectando: ") + erro.message());
            FecharSocket();
            Pausar(kPausaReconexao);
            AbrirSocket();
        }
    }
}

QByteArray TKvDeviceBlueTooth::LerPacote(int milissegundos) {
    // A time-out of 0 becomes 1 ms, so the deadline has not passed on entry. ReceiveData returns
    // empty on a transient error, so the loop keeps asking until data arrives or the deadline
    // passes. A closed link raises out through LeString.
    const QDeadlineTimer prazo(std::max(milissegundos, 1));
    QByteArray recebido;
    while (recebido.isEmpty() && !prazo.hasExpired())
        recebido = fsBlueToothSocket->ReceiveData(static_cast<int>(prazo.remainingTime()));
    return recebido;
}

QByteArray TKvDeviceBlueTooth::LeString(int ATimeOutMilissegundos, int NumBytes,
                                        const QByteArray& Terminador) {
    if (!fsBlueToothSocket)
        return QByteArray();
    const int espera = ATimeOutMilissegundos > 0 ? ATimeOutMilissegundos : kTempoLeituraPadrao;
    const auto lerPacote = [this](int milissegundos) { return LerPacote(milissegundos); };
    // NumBytes takes precedence over Terminador. In every mode the buffer is handed lerPacote as
    // its only way to fetch more bytes from the socket.
    if (NumBytes > 0)
        return fsInternalBuffer.LerQuantidade(NumBytes, espera, lerPacote);
    if (!Terminador.isEmpty())
        return fsInternalBuffer.LerAte(Terminador, espera, lerPacote);
    return fsInternalBuffer.LerPacote(espera, lerPacote);
}
