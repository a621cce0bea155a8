/*
 * Implements the device layer over Linux device nodes: discovery fills the device list from the
 * kernel's USB devices, Connect opens a node by list name or by path, and the send and receive
 * calls work on that open descriptor. Reads go through FInternalBuffer, which asks
 * LerDoDispositivo for packets and keeps any bytes beyond what a call returns. The open calls, the
 * searches and the read and write calls all raise Exception through Erro. Connect fills the list
 * on first use, so the searches need not be run before it.
 */
#include "posprinter/ports/kvdevice_usb_api.h"

#include "posprinter/ports/kvdevice_usb_sistema.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_lib.h"
#include "posprinter/util/kvutil_log.h"
#include "posprinter/util/kvutil_texto.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

const QString kGuidInterfaceImpressoraUSB =
    QStringLiteral("{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}");
const QString kGuidClassePortas = QStringLiteral("{4D36E978-E325-11CE-BFC1-08002BE10318}");
const QString kGuidClasseImpressoras = QStringLiteral("{4D36E979-E325-11CE-BFC1-08002BE10318}");
const QString kGuidInterfaceEpsonTM = QStringLiteral("{5DD901C0-BCF4-11D1-9738-008029E6A5B3}");
const QString kGuidInterfaceDispositivoUSB =
    QStringLiteral("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");

namespace {

// The most one read takes from the device.
constexpr int kTamanhoPacote = 1024;
// Pause after a read that gave nothing although the node said it was readable (a hang-up
// the driver keeps reporting), so the wait does not spin.
constexpr int kPausaLeituraVazia = 10;

[[noreturn]] void Erro(const QString& mensagem) {
    throw Exception(TextoNativo(mensagem));
}

// The kernel's devices behind a class identifier; false for a class Linux has no devices for.
bool ClasseDoGuid(const QString& guid, TKvClasseUSB& classe) {
    // Identifiers are matched ignoring case, so a lower-case GUID from a device's ClassGUID maps
    // the same as the constants.
    const auto igual = [&](const QString& outro) {
        return guid.compare(outro, Qt::CaseInsensitive) == 0;
    };
    if (igual(kGuidInterfaceImpressoraUSB))
        classe = TKvClasseUSB::Impressora;
    else if (igual(kGuidClassePortas))
        classe = TKvClasseUSB::Portas;
    else if (igual(kGuidInterfaceDispositivoUSB))
        classe = TKvClasseUSB::Todos;
    else
        return false;
    return true;
}

// A node whose device went away (a hung-up terminal) reads nothing and reports hang-up.
bool Desligado(int fd) {
    // A zero time-out makes poll only sample the current state; it never waits.
    pollfd estado{fd, POLLIN, 0};
    return ::poll(&estado, 1, 0) > 0 && (estado.revents & POLLHUP) != 0;
}

QByteArray Numero(qint64 valor) {
    return QByteArray::number(valor);
}

} // namespace

TKvUSBWinDeviceAPI::TKvUSBWinDeviceAPI() = default;

// Closes the descriptor directly rather than through Close, which raises on a failed close; here
// the error code is dropped.
TKvUSBWinDeviceAPI::~TKvUSBWinDeviceAPI() {
    FUSBHandle.Fechar();
    UnLoadAPI();
}

void TKvUSBWinDeviceAPI::SetDeviceIndex(int AValue) {
    if (AValue == FDeviceIndex)
        return;
    // Only the upper bound is checked; any negative index becomes -1, meaning no device.
    if (AValue >= FDeviceList.Count())
        Erro(QStringLiteral("Dispositivo USB num: %1 não existe").arg(AValue));
    Close();
    FDeviceIndex = AValue < 0 ? -1 : AValue;
}

// ---- Discovery

int TKvUSBWinDeviceAPI::FindUSBDevicesByGUID(const QString& AGUID, TKvUSBWinDeviceList* AList,
                                             const QString& DeviceSufix) {
    // Searches load the layer on demand, so a caller never has to call LoadAPI first.
    if (!FLoaded)
        LoadAPI();
    TKvUSBWinDeviceList& lista = ListaOuPropria(AList);
    TKvClasseUSB classe;
    // The printer class and Epson TM identifiers have no kernel class, so those searches add
    // nothing and return 0 rather than -1.
    if (!ClasseDoGuid(AGUID, classe))
        return 0;
    QList<TKvDispositivoUSBSistema> encontrados;
    if (ListarDispositivosUSB(classe, encontrados) < 0)
        return -1;
    for (const TKvDispositivoUSBSistema& encontrado : encontrados) {
        TKvUSBWinDevice& dispositivo = lista.New(encontrado.vendorID, encontrado.productID);
        dispositivo.SetClassGUID(AGUID);
        // The suffix is appended only to a real path; a device with no node keeps an empty
        // DeviceInterface, which Connect would then try to open as an empty path.
        dispositivo.SetDeviceInterface(
            encontrado.caminho.isEmpty() ? QString() : encontrado.caminho + DeviceSufix);
        dispositivo.SetUSBPort(encontrado.nomeSysfs);
        // The sysfs name serves as both port and GUID, which is what lets FindUSBKnownDevices spot
        // the same physical device found by an earlier search.
        dispositivo.SetGUID(encontrado.nomeSysfs);
        dispositivo.SetFrendlyName(encontrado.nomeAmigavel);
        dispositivo.SetHardwareID(encontrado.idHardware);
    }
    return static_cast<int>(encontrados.size());
}

int TKvUSBWinDeviceAPI::FindUSBKnownDevices(TKvUSBWinDeviceList* AList) {
    TKvUSBWinDeviceList& lista = ListaOuPropria(AList);
    // Only entries this search appends are filtered; entries already in the list before it are
    // never removed.
    const int inicio = lista.Count();
    FindUSBDevicesByGUID(kGuidInterfaceDispositivoUSB, &lista);
    int mantidos = 0;
    // i advances only when an entry is kept, because Delete shifts the next entry into position i.
    for (int i = inicio; i < lista.Count();) {
        TKvUSBWinDevice& dispositivo = lista[i];
        // The first entry with this GUID anywhere in the list; if it is not this one, an earlier
        // search already holds the device. Example: a printer at index 0 with GUID "1-1.2" and the
        // same device appended at index 3 gives 0, so index 3 is deleted.
        const int mesmoGuid = lista.FindDeviceByGUID(dispositivo.GUID());
        // VendorName and DeviceKind trigger the database lookup; a device the database does not
        // name has an empty vendor and is dropped.
        const bool manter =
            (FHardwareType == htUnknown || dispositivo.DeviceKind() == FHardwareType) &&
            !dispositivo.VendorName().isEmpty() && !dispositivo.GUID().trimmed().isEmpty() &&
            mesmoGuid == i;
        if (manter) {
            ++mantidos;
            ++i;
        } else {
            lista.Delete(i);
        }
    }
    // A -1 from the search above is not passed on: with no bus nothing is appended and 0 is
    // returned.
    return mantidos;
}

int TKvUSBWinDeviceAPI::FindUSBPrinters(TKvUSBWinDeviceList* AList) {
    TKvUSBWinDeviceList& lista = ListaOuPropria(AList);
    lista.Clear();
    // A class the system cannot search (-1) adds nothing to the count.
    const auto contar = [](int encontrados) { return std::max(encontrados, 0); };
    int total = contar(FindUSBDevicesByGUID(kGuidInterfaceImpressoraUSB, &lista));
    total += contar(FindUSBDevicesByGUID(kGuidClassePortas, &lista));
    total += contar(FindUSBDevicesByGUID(kGuidClasseImpressoras, &lista));
    // The suffix reaches only devices of this class.
    total += contar(FindUSBDevicesByGUID(kGuidInterfaceEpsonTM, &lista, QStringLiteral("\\TM")));
    total += contar(FindUSBKnownDevices(&lista));
    return total;
}

// ---- Open and close

void TKvUSBWinDeviceAPI::Connect(const QString& AInterfaceName) {
    Close();
    QString nome = AInterfaceName.trimmed();
    // Drops four characters, the "USB:" prefix; plain "USB" leaves an empty name, which selects
    // the first device.
    if (nome.startsWith(QStringLiteral("USB"), Qt::CaseInsensitive))
        nome = nome.mid(4);
    // The list is searched only when empty, so devices plugged in later are not seen until it is
    // cleared.
    if (FDeviceList.Count() == 0)
        FindUSBPrinters();
    const bool caminho = nome.startsWith(u'/') || nome.startsWith(QStringLiteral("\\\\"));
    int indice = -1;
    if (caminho) {
        // A path bypasses the list entirely, so DeviceIndex stays -1 even if that node is also
        // listed.
        indice = -1;
    } else if (!nome.isEmpty()) {
        indice = FDeviceList.FindDeviceByDescription(nome);
        if (indice < 0)
            Erro(QStringLiteral("Erro, dispositivo [%1] não encontrado").arg(AInterfaceName));
    } else {
        if (FDeviceList.Count() == 0)
            Erro(QStringLiteral("Nenhum dispositivo USB encontrado"));
        indice = 0;
    }
    FDeviceIndex = indice;
    const QString no = indice >= 0 ? FDeviceList[indice].DeviceInterface() : nome;
    // Never created: a missing device is an error, not a new file named like it.
    const int fd =
        ::open(QFile::encodeName(no).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Erro(QStringLiteral("Erro %1 ao abrir o Porta USB %2")
                 .arg(UltimoErroHexa(static_cast<std::uint32_t>(errno)), AInterfaceName));
    FUSBHandle = TKvDescritor(fd);
    // Bytes left from a previous device must not be returned as if this device sent them.
    FInternalBuffer.Limpar();
    FInterfaceName = AInterfaceName;
}

void TKvUSBWinDeviceAPI::Close() {
    if (!FUSBHandle.Aberto())
        return;
    // The name and the buffer are reset before the close, so they are cleared even when the close
    // raises.
    const QString nome = std::exchange(FInterfaceName, QString());
    FInternalBuffer.Limpar();
    if (const int erro = FUSBHandle.Fechar(); erro != 0)
        Erro(QStringLiteral("Erro %1 ao fechar a Porta USB %2")
                 .arg(UltimoErroHexa(static_cast<std::uint32_t>(erro)), nome));
}

void TKvUSBWinDeviceAPI::ExigirAberto() const {
    if (!Active())
        Erro(QStringLiteral("Dispositivo USB não está aberto"));
}

// ---- Send and receive

int TKvUSBWinDeviceAPI::SendData(const QByteArray& AData, int ATimeout) {
    ExigirAberto();
    // A time-out of 0 or less falls back to FTimeOut, 1000 ms unless changed.
    const int espera = TempoOuPadrao(ATimeout);
    const int fd = FUSBHandle.fd();
    qsizetype enviados = 0;
    while (enviados < AData.size()) {
        // The wait starts again whenever the device takes some bytes: only a device that
        // takes nothing for the whole time-out fails.
        const qsizetype parte = EscreverParte(fd, QByteArrayView(AData).sliced(enviados), espera,
                                              TKvTipoDescritor::Arquivo, FInterfaceName);
        // A zero-length part means the wait expired with nothing accepted.
        if (parte == 0) {
            // On a serial node the untransmitted output is discarded before raising, so stale
            // bytes are not sent after the error.
            if (::isatty(fd) == 1)
                ::tcflush(fd, TCOFLUSH);
            Erro(QStringLiteral("Erro %1, ao enviar %2 bytes para USB")
                     .arg(QStringLiteral("TimeOut"))
                     .arg(AData.size()));
        }
        enviados += parte;
    }
    return static_cast<int>(enviados);
}

QByteArray TKvUSBWinDeviceAPI::LerDoDispositivo(int ATimeOut) {
    const int espera = TempoOuPadrao(ATimeOut);
    DoLog("ReceivePacket: TimeOut: " + Numero(espera));
    // One deadline covers every pass of the loop, so retries after interrupted or empty reads
    // never extend the total wait.
    const QDeadlineTimer prazo(espera);
    for (;;) {
        if (!AguardarDescritor(FUSBHandle.fd(), POLLIN, prazo)) {
            DoLog("  ReadFile: TimeOut");
            return QByteArray();
        }
        char bloco[kTamanhoPacote];
        const ssize_t lidos = ::read(FUSBHandle.fd(), bloco, sizeof bloco);
        const int erro = lidos < 0 ? errno : 0;
        DoLog("  Err: " + Numero(erro) + ", BytesReaded: " + Numero(std::max<ssize_t>(lidos, 0)));
        if (lidos > 0) {
            const QByteArray recebido(bloco, lidos);
            DoLog("  Buffer Lido: " + recebido, true);
            // Returns on the first read that gives data, at most kTamanhoPacote bytes; assembling
            // longer replies is left to FInternalBuffer.
            return recebido;
        }
        // Interrupted or would-block reads are retried until the deadline; any other error raises
        // with its code in hexadecimal.
        if (lidos < 0 && erro != EAGAIN && erro != EWOULDBLOCK && erro != EINTR)
            Erro(QStringLiteral("Erro %1 ao ler a Porta USB %2")
                     .arg(UltimoErroHexa(static_cast<std::uint32_t>(erro)), FInterfaceName));
        if (lidos == 0 && Desligado(FUSBHandle.fd()))
            Erro(QStringLiteral("A porta %1 foi fechada pelo dispositivo").arg(FInterfaceName));
        if (prazo.hasExpired())
            return QByteArray();
        if (lidos == 0)
            Pausar(kPausaLeituraVazia);
    }
}

TKvRecepcao::TLerPacote TKvUSBWinDeviceAPI::LeitorDePacotes() {
    // The reader captures this, so it is only valid while the layer lives; the buffer calls it
    // with the time left.
    return [this](int milissegundos) { return LerDoDispositivo(milissegundos); };
}

QByteArray TKvUSBWinDeviceAPI::ReceivePacket(int ATimeOut) {
    ExigirAberto();
    return FInternalBuffer.LerPacote(TempoOuPadrao(ATimeOut), LeitorDePacotes());
}

QByteArray TKvUSBWinDeviceAPI::ReceiveNumBytes(int BytesToRead, int ATimeout) {
    // A non-positive count returns empty before the open check, so it does not raise on a closed
    // device.
    if (BytesToRead < 1)
        return QByteArray();
    ExigirAberto();
    const int espera = TempoOuPadrao(ATimeout);
    DoLog("ReceiveNumBytes: BytesToRead: " + Numero(BytesToRead) + ", TimeOut: " + Numero(espera));
    return FInternalBuffer.LerQuantidade(BytesToRead, espera, LeitorDePacotes());
}

QByteArray TKvUSBWinDeviceAPI::ReceiveTerminated(const QByteArray& ATerminator, int ATimeOut) {
    // An empty terminator returns empty without checking that the device is open.
    if (ATerminator.isEmpty())
        return QByteArray();
    ExigirAberto();
    const int espera = TempoOuPadrao(ATimeOut);
    DoLog("ReceiveTerminated: Terminator: " + ATerminator + ", TimeOut: " + Numero(espera), true);
    return FInternalBuffer.LerAte(ATerminator, espera, LeitorDePacotes());
}

// ---- Log

void TKvUSBWinDeviceAPI::DoLog(const QByteArray& AMessage, bool Translate, bool AddTimeStamp) {
    // Translated messages have non-printable bytes made readable before conversion; the callback
    // receives the text converted back from ANSI.
    const QByteArray texto = Translate ? TextoParaAnsi(TraduzirNaoImprimiveis(AMessage)) : AMessage;
    bool tratado = false;
    if (FOnLog)
        FOnLog(AnsiParaTexto(texto), tratado);
    // The file is skipped when the callback set tratado or when no log file is set.
    if (tratado || FLogFile.isEmpty())
        return;
    AnexarLinhaLog(FLogFile,
                   AddTimeStamp ? LinhaLogDatada(texto, QByteArrayLiteral(" - ")) : texto);
}
