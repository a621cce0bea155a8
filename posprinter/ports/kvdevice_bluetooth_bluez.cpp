/*
 * Connects to BlueZ and opens the RFCOMM sockets. PairedDevices asks BlueZ's object manager over
 * D-Bus for the paired devices. ConectarRfcomm looks up the Serial Port channel by SDP and opens a
 * non-blocking RFCOMM socket whose connect is bounded by a wait on the descriptor.
 * TKvBluetoothSocket sends and receives on that descriptor and turns link failures into
 * EKvBluetoothIO. State shared by the whole process sits in the anonymous namespace: the atomic
 * socket time-out, the bus address guarded by a mutex, and the SDP function table loaded once.
 * Each socket copies its connector from TKvBluetooth when it is created.
 */
#include "posprinter/ports/kvdevice_bluetooth_bluez.h"

#include "posprinter/util/kvutil_lib.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QMap>
#include <QMutex>
#include <QVariantMap>

#include <atomic>
#include <cerrno>

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// It is atomic because every socket reads it at each connect and send, while SetSocketTimeout may
// change it from any thread.
std::atomic<int> tempoSocket{5000};

// This lock guards enderecoBarramento, which DefinirBarramentoBluetooth may set while another
// thread lists devices.
QMutex barramentoLock;
QString enderecoBarramento;

// This limits the GetManagedObjects call, a read takes at most 4096 bytes at a time, and channel 1
// is the fallback for SDP.
constexpr int kTempoDBus = 5000;
constexpr int kTamanhoLeitura = 4096;
constexpr quint8 kCanalPadrao = 1;

QDBusConnection Barramento() {
    QMutexLocker lock(&barramentoLock);
    // An empty address means the system bus. Otherwise the connection is named after the address,
    // so Qt can reuse the same named connection on later calls.
    if (enderecoBarramento.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(enderecoBarramento,
                                         QStringLiteral("zz_bluetooth ") + enderecoBarramento);
}

using TInterfacesDBus = QMap<QString, QVariantMap>;
using TObjetosDBus = QMap<QDBusObjectPath, TInterfacesDBus>;

// ---- SDP, from libbluetooth loaded by name

constexpr const char* kBibliotecaBluetooth = "libbluetooth.so.3";

// Each pointer takes the exact type of its libbluetooth function from the SDP headers, so the
// calls are type-checked without linking the library.
struct TFuncoesSdp {
    decltype(&sdp_connect) Connect = nullptr;
    decltype(&sdp_close) Close = nullptr;
    decltype(&sdp_uuid16_create) Uuid16 = nullptr;
    decltype(&sdp_list_append) Append = nullptr;
    decltype(&sdp_list_free) ListFree = nullptr;
    decltype(&sdp_service_search_attr_req) Search = nullptr;
    decltype(&sdp_get_access_protos) AccessProtos = nullptr;
    decltype(&sdp_get_proto_port) ProtoPort = nullptr;
    decltype(&sdp_record_free) RecordFree = nullptr;
};

template <class F> bool Carregar(const char* nome, F& funcao) {
    return CarregarFuncaoBiblioteca(kBibliotecaBluetooth, nome, funcao);
}

const TFuncoesSdp* FuncoesSdp() {
    // This function-local static is set up once, even across threads. A library or symbol that is
    // missing at that moment stays missing for the rest of the process.
    static const TFuncoesSdp* const funcoes = []() -> const TFuncoesSdp* {
        static TFuncoesSdp f;
        // The && chain stops at the first symbol that does not load, and any missing symbol makes
        // the whole table nullptr, so callers fall back to channel 1.
        const bool completa =
            Carregar("sdp_connect", f.Connect) && Carregar("sdp_close", f.Close) &&
            Carregar("sdp_uuid16_create", f.Uuid16) && Carregar("sdp_list_append", f.Append) &&
            Carregar("sdp_list_free", f.ListFree) &&
            Carregar("sdp_service_search_attr_req", f.Search) &&
            Carregar("sdp_get_access_protos", f.AccessProtos) &&
            Carregar("sdp_get_proto_port", f.ProtoPort) &&
            Carregar("sdp_record_free", f.RecordFree);
        return completa ? &f : nullptr;
    }();
    return funcoes;
}

// The RFCOMM channel of the first Serial Port record of the device, 0 when there is none.
int CanalDosRegistros(const TFuncoesSdp& f, sdp_list_t* registros) {
    // Once a channel is found, later records are no longer queried, but the loop still runs to
    // free every record.
    int canal = 0;
    for (sdp_list_t* item = registros; item != nullptr; item = item->next) {
        auto* registro = static_cast<sdp_record_t*>(item->data);
        sdp_list_t* protocolos = nullptr;
        // If ProtoPort finds no RFCOMM port, canal stays at 0 or below and the next record is
        // tried.
        if (canal == 0 && f.AccessProtos(registro, &protocolos) == 0) {
            canal = f.ProtoPort(protocolos, RFCOMM_UUID);
            // The access-protocol list is a list of lists, so each inner list is freed before the
            // outer one.
            for (sdp_list_t* p = protocolos; p != nullptr; p = p->next)
                f.ListFree(static_cast<sdp_list_t*>(p->data), nullptr);
            f.ListFree(protocolos, nullptr);
        }
        f.RecordFree(registro);
    }
    f.ListFree(registros, nullptr);
    return canal;
}

// The channel the device's SDP record gives for the Serial Port Profile; channel 1, where
// the printers put it, when the record cannot be read.
quint8 CanalSerialPort(const bdaddr_t& destino) {
    const TFuncoesSdp* f = FuncoesSdp();
    if (f == nullptr)
        return kCanalPadrao;
    // The local side is a zero-initialised address. The SDP query does not use the caller's
    // milliseconds, so its time is not bounded by the socket time-out.
    const bdaddr_t local{};
    sdp_session_t* sessao = f->Connect(&local, &destino, SDP_RETRY_IF_BUSY);
    if (sessao == nullptr)
        return kCanalPadrao;
    uuid_t servico;
    f->Uuid16(&servico, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* busca = f->Append(nullptr, &servico);
    // Paired with SDP_ATTR_REQ_RANGE, this asks for every attribute from 0x0000 to 0xffff.
    uint32_t faixa = 0x0000ffff;
    sdp_list_t* atributos = f->Append(nullptr, &faixa);
    sdp_list_t* registros = nullptr;
    int canal = 0;
    if (f->Search(sessao, busca, SDP_ATTR_REQ_RANGE, atributos, &registros) == 0)
        canal = CanalDosRegistros(*f, registros);
    f->ListFree(busca, nullptr);
    f->ListFree(atributos, nullptr);
    f->Close(sessao);
    // Only channels 1 to 30 are accepted. For example, a record giving 3 returns 3, while no
    // record (0) or a negative result returns channel 1.
    return canal > 0 && canal <= 30 ? static_cast<quint8>(canal) : kCanalPadrao;
}

} // namespace

// ---- Addresses

bool LerEnderecoBluetooth(const QString& texto, TKvEnderecoBluetooth& endereco) {
    const QStringList partes = texto.split(u':');
    // Text such as "0:11:22:AA:BB:CC" fails, because each of the six parts must be exactly two hex
    // digits.
    if (partes.size() != 6)
        return false;
    TKvEnderecoBluetooth lido{};
    for (int i = 0; i < 6; ++i) {
        const QString& parte = partes.at(i);
        if (parte.size() != 2 || !EhHexa(parte))
            return false;
        lido[static_cast<size_t>(i)] = static_cast<quint8>(parte.toUInt(nullptr, 16));
    }
    // The result is written only on success, so a failed parse leaves the caller's value
    // untouched.
    endereco = lido;
    return true;
}

QString TextoEnderecoBluetooth(const TKvEnderecoBluetooth& endereco) {
    QStringList partes;
    for (const quint8 byte : endereco)
        partes.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    return partes.join(u':');
}

// ---- RFCOMM

TKvDescritor ConectarRfcomm(const TKvBluetoothDevice& ADevice, int milissegundos) {
    TKvEnderecoBluetooth endereco;
    if (!LerEnderecoBluetooth(ADevice.Address, endereco))
        return TKvDescritor();
    bdaddr_t destino;
    // bdaddr_t holds the address from its last byte to its first.
    for (size_t i = 0; i < endereco.size(); ++i)
        destino.b[i] = endereco[endereco.size() - 1 - i];
    const quint8 canal = CanalSerialPort(destino);
    TKvDescritor socket(
        ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, BTPROTO_RFCOMM));
    if (!socket.Aberto())
        return TKvDescritor();
    sockaddr_rc alvo{};
    alvo.rc_family = AF_BLUETOOTH;
    alvo.rc_bdaddr = destino;
    alvo.rc_channel = canal;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&alvo), sizeof alvo) == 0)
        return socket;
    // For a non-blocking connect, EINPROGRESS is the normal case. The socket is then waited on for
    // writability for at least 1 ms, and any other errno fails at once.
    if (errno != EINPROGRESS ||
        !AguardarDescritor(socket.fd(), POLLOUT, QDeadlineTimer(std::max(milissegundos, 1))))
        return TKvDescritor();
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    // Writability only says the connect ended. SO_ERROR tells whether it succeeded, and any
    // nonzero error means no connection.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0 || erro != 0)
        return TKvDescritor();
    return socket;
}

// ---- Socket

void TKvBluetoothSocket::Connect() {
    // With no connector the descriptor stays closed, so Connected() is false and AbrirSocket
    // raises its connect error.
    fDescritor = fConector ? fConector(fDevice, TKvBluetooth::SocketTimeout()) : TKvDescritor();
}

void TKvBluetoothSocket::SendData(const QByteArray& AData) {
    try {
        EscreverTudo(fDescritor.fd(), AData, TKvBluetooth::SocketTimeout(),
                     TKvTipoDescritor::Socket, Nome());
    } catch (const EKvDeviceException& erro) {
        // EscreverTudo's device error is rethrown as EKvBluetoothIO because the driver's retry
        // loop in EnviaString catches only that type.
        throw EKvBluetoothIO(erro.message());
    }
}

QByteArray TKvBluetoothSocket::ReceiveData(int milissegundos) {
    if (!Connected() ||
        !AguardarDescritor(fDescritor.fd(), POLLIN, QDeadlineTimer(std::max(milissegundos, 0))))
        return QByteArray();
    char bloco[kTamanhoLeitura];
    // A single non-blocking recv returns what is already there, up to 4096 bytes. Anything beyond
    // that waits for the next call.
    const ssize_t lidos = ::recv(fDescritor.fd(), bloco, sizeof bloco, MSG_DONTWAIT);
    if (lidos > 0)
        return QByteArray(bloco, lidos);
    // A return of 0 means the device closed the link, which is raised so the caller stops waiting
    // instead of reading empty packets.
    if (lidos == 0)
        throw EKvBluetoothIO(
            TextoNativo(QStringLiteral("A porta %1 foi fechada pelo dispositivo").arg(Nome())));
    const int erro = errno;
    // Transient errors return empty, the same as a time-out, so LerPacote's loop retries within
    // its deadline.
    if (erro == EAGAIN || erro == EWOULDBLOCK || erro == EINTR)
        return QByteArray();
    throw EKvBluetoothIO(TextoNativo(
        QStringLiteral("Erro ao ler da porta %1: %2").arg(Nome(), DescricaoErroSistema(erro))));
}

// ---- Component

TKvBluetooth::TKvBluetooth() : fConector(ConectarRfcomm) {}

QList<TKvBluetoothDevice> TKvBluetooth::PairedDevices() const {
    QList<TKvBluetoothDevice> pareados;
    QDBusConnection barramento = Barramento();
    if (!barramento.isConnected())
        return pareados;
    const QDBusMessage resposta = barramento.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                       QStringLiteral("GetManagedObjects")),
        QDBus::Block, kTempoDBus);
    // An error reply, a missing argument or an argument that is not D-Bus data all give an empty
    // list, the same as an unreachable bus.
    if (resposta.type() != QDBusMessage::ReplyMessage || resposta.arguments().isEmpty() ||
        !resposta.arguments().constFirst().canConvert<QDBusArgument>())
        return pareados;
    TObjetosDBus objetos;
    resposta.arguments().constFirst().value<QDBusArgument>() >> objetos;
    // The map iterates in the order of the object paths. Objects without org.bluez.Device1, such
    // as adapters, yield an empty property map and fail the Paired test.
    for (const TInterfacesDBus& interfaces : std::as_const(objetos)) {
        const QVariantMap propriedades = interfaces.value(QStringLiteral("org.bluez.Device1"));
        if (!propriedades.value(QStringLiteral("Paired")).toBool())
            continue;
        TKvBluetoothDevice dispositivo;
        dispositivo.DeviceName = propriedades.value(QStringLiteral("Name")).toString();
        // When the device reports no Name, its Alias is used instead.
        if (dispositivo.DeviceName.isEmpty())
            dispositivo.DeviceName = propriedades.value(QStringLiteral("Alias")).toString();
        dispositivo.Address = propriedades.value(QStringLiteral("Address")).toString();
        // When Class is absent the value is 0, which IsPrinterDevice rejects.
        dispositivo.ClassDevice = propriedades.value(QStringLiteral("Class")).toUInt();
        pareados.append(dispositivo);
    }
    return pareados;
}

std::unique_ptr<TKvBluetoothSocket>
TKvBluetooth::CreateClientSocket(const TKvBluetoothDevice& ADevice) const {
    // The socket gets its own copy of fConector, so a later SetConector does not change sockets
    // that already exist.
    return std::make_unique<TKvBluetoothSocket>(ADevice, fConector);
}

int TKvBluetooth::SocketTimeout() {
    return tempoSocket.load();
}

// The new value takes effect at the next connect or send of every socket, because each one reads
// it at call time.
void TKvBluetooth::SetSocketTimeout(int AValue) {
    tempoSocket.store(AValue);
}

void DefinirBarramentoBluetooth(const QString& endereco) {
    QMutexLocker lock(&barramentoLock);
    // The bus is looked up again on each Barramento call, so the change applies from the next
    // PairedDevices.
    enderecoBarramento = endereco;
}
