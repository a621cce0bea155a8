/*
 * Implements the port component as a front over a set of drivers. The constructor creates one
 * driver object per port kind and keeps a pointer to the active one; SetPorta derives the kind
 * from the name, and SetDeviceType swaps the active pointer to match it. Opening, closing,
 * sending, reading, time-out and bandwidth calls go to the active driver. Serial settings, hook
 * events, port lists and the USB and Bluetooth layers always go to their own driver, whatever the
 * kind. Each operation writes a trace line when ArqLOG is set, and the errors raised here are
 * written to the trace before they are thrown.
 */
#include "posprinter/ports/kvdevice.h"

#include "posprinter/ports/kvdevice_bluetooth.h"
#include "posprinter/ports/kvdevice_classe.h"
#include "posprinter/ports/kvdevice_hook.h"
#include "posprinter/ports/kvdevice_lpt.h"
#include "posprinter/ports/kvdevice_porta.h"
#include "posprinter/ports/kvdevice_raw.h"
#include "posprinter/ports/kvdevice_serial.h"
#include "posprinter/ports/kvdevice_tcp.h"
#include "posprinter/ports/kvdevice_usb.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_log.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <climits>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

// The form feed is what Eject sends. The line feed and the carriage return are the bytes
// ImprimePos uses to move from PosImp to the requested place.
constexpr char kFormFeed = 12;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

// The largest number of seconds whose milliseconds still fit the time-out.
constexpr int kMaxSegundos = INT_MAX / 1000;

int SegundosParaMilissegundos(int segundos) {
    // Clamps to 1..kMaxSegundos before multiplying, so the product never overflows int. For
    // example, 5 gives 5000, while 0 or a negative value gives 1000.
    return std::clamp(segundos, 1, kMaxSegundos) * 1000;
}

QString Logico(bool valor) {
    // The words used for boolean results in the trace.
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// The class name of an error as the trace shows it ("Exception", "EKvDeviceException").
QString NomeDaClasse(const std::exception& erro) {
    // name() gives the ABI's mangled name. __cxa_demangle returns a buffer from malloc, which
    // std::free releases when the unique_ptr goes out of scope. A non-zero estado or a null result
    // falls back to the raw name.
    const char* nome = typeid(erro).name();
    int estado = 0;
    const std::unique_ptr<char, decltype(&std::free)> legivel(
        abi::__cxa_demangle(nome, nullptr, nullptr, &estado), &std::free);
    return QString::fromLatin1(estado == 0 && legivel ? legivel.get() : nome);
}

} // namespace

// Each driver gets a reference to this component so it can read the shared settings. The active
// pointer starts at fsDeviceNenhum, the dtNenhum driver, so calls made before any kind is set
// still have a target.
TKvDevice::TKvDevice()
    : fsDeviceNenhum(std::make_unique<TKvDeviceClass>(*this)),
      fsDeviceSerial(std::make_unique<TKvDeviceSerial>(*this)),
      fsDeviceTCP(std::make_unique<TKvDeviceTCP>(*this)),
      fsDeviceLPT(std::make_unique<TKvDeviceLPT>(*this)),
      fsDeviceHook(std::make_unique<TKvDeviceHook>(*this)),
      fsDeviceRaw(std::make_unique<TKvDeviceRaw>(*this)),
      fsDeviceWinUSB(std::make_unique<TKvDeviceWinUSB>(*this)),
      fsDeviceBlueTooth(std::make_unique<TKvDeviceBlueTooth>(*this)),
      fsDeviceAtivo(fsDeviceNenhum.get()) {}

TKvDevice::~TKvDevice() {
    // Only writes the trace line; the drivers are destroyed by their unique_ptr members after this
    // body runs.
    GravaLog(QByteArrayLiteral("Destroy"));
}

TKvDeviceClass& TKvDevice::DriverDoTipo(TKvDeviceType tipo) const {
    // dtFile and dtParallel share the LPT driver. dtNenhum, and any value the switch does not
    // list, get fsDeviceNenhum.
    switch (tipo) {
    case dtFile:
    case dtParallel:
        return *fsDeviceLPT;
    case dtSerial:
        return *fsDeviceSerial;
    case dtTCP:
        return *fsDeviceTCP;
    case dtRawPrinter:
        return *fsDeviceRaw;
    case dtHook:
        return *fsDeviceHook;
    case dtUSB:
        return *fsDeviceWinUSB;
    case dtBlueTooth:
        return *fsDeviceBlueTooth;
    case dtNenhum:
        break;
    }
    return *fsDeviceNenhum;
}

void TKvDevice::Erro(const QString& mensagem) {
    // The message is converted with TextoNativo and wrapped as Exception. DoException writes it to
    // the trace, then throws it, so Erro never returns.
    DoException(Exception(TextoNativo(mensagem)));
}

// ---- Port and kind

void TKvDevice::SetPorta(const QString& Value) {
    // The raw value is compared before it is normalized. Repeating the same name does nothing,
    // even while the port is open.
    if (Value == fsPorta)
        return;
    GravaLog(QStringLiteral("SetPorta(%1)").arg(Value));
    // The check runs after the trace line but before anything changes, so a refused change leaves
    // the port and the kind as they were.
    if (fsAtivo)
        Erro(QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    fsPorta = NormalizarNomePorta(Value);
    // SetDeviceType derives the kind again from the new fsPorta to check the value, and returns
    // early when the kind is unchanged.
    SetDeviceType(DeduzirTipoPorta(fsPorta));
}

TKvDeviceType TKvDevice::DeduzirTipoPorta(const QString& APorta) {
    GravaLog(QStringLiteral("DeduzirTipoPorta(%1)").arg(APorta));
    // The callback tells TipoDoNomePorta whether a name is one of the raw driver's printers, which
    // is the case when GetLabelPrinterIndex gives 0 or more.
    const TKvDeviceType tipo = TipoDoNomePorta(APorta, [this](const QString& nome) {
        return fsDeviceRaw->GetLabelPrinterIndex(nome) >= 0;
    });
    GravaLog(QStringLiteral("  ") + NomeTipoDispositivo(tipo));
    return tipo;
}

void TKvDevice::SetDeviceType(TKvDeviceType Value) {
    if (Value == fsDeviceType)
        return;
    GravaLog(QStringLiteral("SetDeviceType(%1)").arg(NomeTipoDispositivo(Value)));
    bool aceito = true;
    // A kind from dtTCP upward must equal the kind derived from the port. dtFile and dtSerial are
    // accepted for each other; for example, a port that derives as dtFile may be set to dtSerial.
    // Any other kind below dtTCP is accepted without a check.
    if (Value >= dtTCP) {
        aceito = DeduzirTipoPorta(fsPorta) == Value;
    } else if (Value == dtFile || Value == dtSerial) {
        const TKvDeviceType deduzido = DeduzirTipoPorta(fsPorta);
        aceito = deduzido == dtFile || deduzido == dtSerial;
    }
    if (!aceito)
        Erro(QStringLiteral("Tipo de dispositivo informado não condiz com o valor da Porta"));
    // Reached only when the kind is accepted, because Erro throws.
    fsDeviceType = Value;
    fsDeviceAtivo = &DriverDoTipo(Value);
}

// ---- Open and close

void TKvDevice::SetAtivo(bool Value) {
    if (Value)
        Ativar();
    else
        Desativar();
}

void TKvDevice::Ativar() {
    if (fsAtivo)
        return;
    GravaLog(QStringLiteral("Ativar - Porta %1: %2")
                 .arg(NomeTipoDispositivo(fsDeviceType).mid(2), fsPorta));
    // A name starting with "NULL", in any case, may open with kind dtNenhum. An empty name is
    // refused whatever the kind.
    const bool nula = fsPorta.startsWith(QStringLiteral("NULL"), Qt::CaseInsensitive);
    if (fsPorta.isEmpty() || (fsDeviceType == dtNenhum && !nula))
        Erro(QStringLiteral("Porta não definida"));
    // Conectar runs before fsAtivo is set, so a connection that throws leaves the component closed
    // and a later Ativar tries again.
    fsDeviceAtivo->Conectar(fsPorta, fsTimeOutMilissegundos);
    fsAtivo = true;
}

void TKvDevice::Desativar() {
    if (!fsAtivo)
        return;
    GravaLog(QByteArrayLiteral("Desativar"));
    // fsAtivo is cleared before Desconectar, so a disconnect that throws still leaves the
    // component closed.
    fsAtivo = false;
    fsDeviceAtivo->Desconectar(true);
}

// ---- Time-outs and pacing

int TKvDevice::TimeOut() const {
    // Integer division keeps whole seconds, with a floor of 1. For example, 2500 ms reads as 2 and
    // 400 ms reads as 1.
    return std::max(fsTimeOutMilissegundos / 1000, 1);
}

void TKvDevice::SetTimeOut(int ASegundos) {
    // The comparison is made after clamping, so 0 and 1 both become 1000 ms and the second call
    // does nothing. Only the active driver is told; a driver made active later receives the value
    // through Conectar.
    const int milissegundos = SegundosParaMilissegundos(ASegundos);
    if (milissegundos == fsTimeOutMilissegundos)
        return;
    GravaLog(QStringLiteral("SetTimeOut(%1)").arg(ASegundos));
    fsTimeOutMilissegundos = milissegundos;
    fsDeviceAtivo->SetTimeOutMilissegundos(milissegundos);
}

void TKvDevice::SetTimeOutMilissegundos(int AValue) {
    // Unlike SetTimeOut, the value is stored exactly as given, with no clamping.
    if (AValue == fsTimeOutMilissegundos)
        return;
    GravaLog(QStringLiteral("SetTimeOutMilissegundos(%1)").arg(AValue));
    fsTimeOutMilissegundos = AValue;
    fsDeviceAtivo->SetTimeOutMilissegundos(AValue);
}

void TKvDevice::SetTimeOutFilaMilissegundos(int AValue) {
    // Values below 1 are ignored and the current wait is kept.
    if (AValue < 1 || AValue == fsTimeOutFilaMilissegundos)
        return;
    GravaLog(QStringLiteral("SetTimeOutFilaMilissegundos(%1)").arg(AValue));
    fsTimeOutFilaMilissegundos = AValue;
}

int TKvDevice::MaxBandwidth() const {
    // Reads from and writes to the active driver, so the value follows whichever kind is set at
    // the time.
    return fsDeviceAtivo->MaxSendBandwidth();
}

void TKvDevice::SetMaxBandwidth(int AValue) {
    GravaLog(QStringLiteral("SetMaxBandwidth(%1)").arg(AValue));
    fsDeviceAtivo->SetMaxSendBandwidth(AValue);
}

// ---- Serial line settings

int TKvDevice::Baud() const {
    // The serial settings live in the serial driver whatever the current kind, so they survive
    // changes of port and kind.
    return fsDeviceSerial->Baud();
}
void TKvDevice::SetBaud(int AValue) {
    fsDeviceSerial->SetBaud(AValue);
}
int TKvDevice::Data() const {
    return fsDeviceSerial->Data();
}
void TKvDevice::SetData(int AValue) {
    fsDeviceSerial->SetData(AValue);
}
TKvSerialParity TKvDevice::Parity() const {
    return fsDeviceSerial->Parity();
}
void TKvDevice::SetParity(TKvSerialParity AValue) {
    fsDeviceSerial->SetParity(AValue);
}
TKvSerialStop TKvDevice::Stop() const {
    return fsDeviceSerial->Stop();
}
void TKvDevice::SetStop(TKvSerialStop AValue) {
    fsDeviceSerial->SetStop(AValue);
}
TKvHandShake TKvDevice::HandShake() const {
    return fsDeviceSerial->HandShake();
}
void TKvDevice::SetHandShake(TKvHandShake AValue) {
    fsDeviceSerial->SetHandShake(AValue);
}
bool TKvDevice::SoftFlow() const {
    return fsDeviceSerial->SoftFlow();
}
void TKvDevice::SetSoftFlow(bool AValue) {
    fsDeviceSerial->SetSoftFlow(AValue);
}
bool TKvDevice::HardFlow() const {
    return fsDeviceSerial->HardFlow();
}
void TKvDevice::SetHardFlow(bool AValue) {
    fsDeviceSerial->SetHardFlow(AValue);
}

const TKvSerialOnStatus& TKvDevice::OnStatus() const {
    return fsDeviceSerial->OnStatus();
}
void TKvDevice::SetOnStatus(TKvSerialOnStatus AValue) {
    fsDeviceSerial->SetOnStatus(std::move(AValue));
}

QString TKvDevice::ParamsString() {
    return fsDeviceSerial->ParamsString();
}

void TKvDevice::SetParamsString(const QString& AValue) {
    fsDeviceSerial->SetParamsString(AValue);
}

QString TKvDevice::DeviceToString(bool OnlyException) {
    return fsDeviceSerial->ParametrosSerial(OnlyException);
}

void TKvDevice::SetDefaultValues() {
    GravaLog(QByteArrayLiteral("SetDefaultValues"));
    fsDeviceSerial->ValoresPadroes();
    fsPosImp = QPoint(0, 0);
}

// ---- Document name and hooks

QString TKvDevice::NomeDocumento() {
    // The default name is stored on the first read, which is why this getter is not const.
    if (fsNomeDocumento.isEmpty())
        fsNomeDocumento = QStringLiteral("TKvDevice");
    return fsNomeDocumento;
}

void TKvDevice::SetNomeDocumento(const QString& AValue) {
    GravaLog(QStringLiteral("SetNomeDocumento(%1)").arg(AValue));
    // The name is stored trimmed, so a name made only of blanks becomes empty and reads back as
    // "TKvDevice".
    fsNomeDocumento = AValue.trimmed();
}

const TKvDeviceHookAtivar& TKvDevice::HookAtivar() const {
    return fsDeviceHook->HookAtivar();
}
void TKvDevice::SetHookAtivar(TKvDeviceHookAtivar AValue) {
    fsDeviceHook->SetHookAtivar(std::move(AValue));
}
const TKvDeviceHookDesativar& TKvDevice::HookDesativar() const {
    return fsDeviceHook->HookDesativar();
}
void TKvDevice::SetHookDesativar(TKvDeviceHookDesativar AValue) {
    fsDeviceHook->SetHookDesativar(std::move(AValue));
}
const TKvDeviceHookEnviaString& TKvDevice::HookEnviaString() const {
    return fsDeviceHook->HookEnviaString();
}
void TKvDevice::SetHookEnviaString(TKvDeviceHookEnviaString AValue) {
    fsDeviceHook->SetHookEnviaString(std::move(AValue));
}
const TKvDeviceHookLeString& TKvDevice::HookLeString() const {
    return fsDeviceHook->HookLeString();
}
void TKvDevice::SetHookLeString(TKvDeviceHookLeString AValue) {
    fsDeviceHook->SetHookLeString(std::move(AValue));
}

// ---- Sending and reading

void TKvDevice::EnviaString(const QByteArray& AString) {
    // The copy for the trace only when there is a trace: a send may be a whole receipt.
    if (TemArqLog())
        GravaLog(QByteArrayLiteral("EnviaString(") + AString + ')', true);
    fsDeviceAtivo->EnviaString(AString);
}

void TKvDevice::EnviaByte(quint8 AByte) {
    GravaLog(QStringLiteral("EnviaByte(%1)").arg(AByte));
    fsDeviceAtivo->EnviaByte(AByte);
}

QByteArray TKvDevice::LeString(int ATimeOutMilissegundos, int NumBytes,
                               const QByteArray& Terminador) {
    // A time-out below 1 falls back to the component's own. NumBytes and Terminador are passed
    // through unchanged.
    const int espera = ATimeOutMilissegundos < 1 ? fsTimeOutMilissegundos : ATimeOutMilissegundos;
    // The trace line is written with Traduz set, so an unprintable terminator byte, such as a line
    // feed, shows as "[LF]".
    GravaLog(QStringLiteral("LeString(%1, %2, ").arg(espera).arg(NumBytes).toLatin1() + Terminador +
                 ')',
             true);
    const QByteArray lido = fsDeviceAtivo->LeString(espera, NumBytes, Terminador);
    // The bytes read are copied into the trace only when it is on, as in EnviaString.
    if (TemArqLog())
        GravaLog(QByteArrayLiteral("  ") + lido, true);
    return lido;
}

quint8 TKvDevice::LeByte(int ATimeOutMilissegundos) {
    const int espera = ATimeOutMilissegundos < 1 ? fsTimeOutMilissegundos : ATimeOutMilissegundos;
    GravaLog(QStringLiteral("LeByte(%1)").arg(espera));
    const quint8 lido = fsDeviceAtivo->LeByte(espera);
    GravaLog(QStringLiteral("  %1").arg(lido));
    return lido;
}

void TKvDevice::Limpar() {
    GravaLog(QByteArrayLiteral("Limpar"));
    fsDeviceAtivo->Limpar();
}

int TKvDevice::BytesParaLer() {
    const int quantidade = fsDeviceAtivo->BytesParaLer();
    GravaLog(QStringLiteral("BytesParaLer: %1").arg(quantidade));
    return quantidade;
}

bool TKvDevice::EmLinha(int ATimeOutSegundos) {
    GravaLog(QStringLiteral("EmLinha(%1)").arg(ATimeOutSegundos));
    // The seconds are clamped before the driver sees them. For example, 0 waits 1000 ms.
    const bool pronto = fsDeviceAtivo->EmLinha(SegundosParaMilissegundos(ATimeOutSegundos));
    GravaLog(QStringLiteral("  ") + Logico(pronto));
    return pronto;
}

// ---- Positioned printing

void TKvDevice::ImprimePos(int Linha, int Coluna, const QByteArray& AString) {
    // Empty text or a negative place prints nothing and leaves PosImp unchanged.
    if (AString.isEmpty() || Linha < 0 || Coluna < 0)
        return;
    QByteArray prefixo;
    // A line above the current one ejects the page first. Eject resets X to 0, so the line feeds
    // below count from the top of the page.
    if (Linha < fsPosImp.x())
        Eject();
    if (fsPosImp.x() < Linha) {
        // Sends Linha minus X line feeds. The column Y is kept as it was across them.
        prefixo.append(Linha - fsPosImp.x(), kLineFeed);
        fsPosImp.setX(Linha);
    }
    // A column left of the current one first returns the carriage, which sets Y to 0. The blanks
    // below then count from column 0.
    if (Coluna < fsPosImp.y()) {
        prefixo.append(kCarriageReturn);
        fsPosImp.setY(0);
    }
    if (fsPosImp.y() < Coluna) {
        prefixo.append(Coluna - fsPosImp.y(), ' ');
        fsPosImp.setY(Coluna);
    }
    EnviaString(prefixo + AString);
    // The prefix and the text go out in a single send. Y then advances by the text's byte count.
    // For example, at (5,10), "ABC" at (2,3) sends a form feed, then 2 line feeds, a carriage
    // return, 3 blanks and "ABC", leaving Y at 6.
    fsPosImp.setY(fsPosImp.y() + static_cast<int>(AString.size()));
}

void TKvDevice::Eject() {
    // Only X is reset; the column Y keeps its value.
    EnviaString(QByteArray(1, kFormFeed));
    fsPosImp.setX(0);
}

// ---- Port lists

void TKvDevice::AcharPortasSeriais(QStringList& AStringList, int UltimaPorta) {
    fsDeviceSerial->AcharPortasSeriais(AStringList, UltimaPorta);
}

void TKvDevice::AcharPortasRAW(QStringList& AStringList) {
    fsDeviceRaw->AcharPortasRAW(AStringList);
}

// ---- USB and Bluetooth

void TKvDevice::AcharPortasUSB(QStringList& AStringList) {
    fsDeviceWinUSB->AcharPortasUSB(AStringList);
}

void TKvDevice::AcharPortasBlueTooth(QStringList& AStringList, bool TodasPortas) {
    fsDeviceBlueTooth->AcharPortasBlueTooth(AStringList, TodasPortas);
}

void TKvDevice::DetectarTipoEProtocoloDispositivoUSB(TKvUSBHardwareType& TipoHardware,
                                                     int& ProtocoloKv) {
    // ProtocoloKv is zeroed first, so other kinds report 0. TipoHardware is left untouched for
    // them.
    ProtocoloKv = 0;
    if (fsDeviceType == dtSerial || fsDeviceType == dtUSB)
        fsDeviceWinUSB->DetectarTipoEProtocoloDispositivoUSB(fsPorta, TipoHardware, ProtocoloKv);
}

TKvUSBWinDeviceAPI& TKvDevice::WinUSB() const {
    return fsDeviceWinUSB->WinUSB();
}

TKvBluetooth& TKvDevice::BlueTooth() const {
    return fsDeviceBlueTooth->BlueTooth();
}

// ---- Copy

void TKvDevice::Assign(const TKvDevice& Source) {
    if (&Source == this)
        return;
    // Each value goes through its setter, so this object writes its own trace lines. MaxBandwidth
    // is read from the source's active driver and written to this object's active driver.
    SetBaud(Source.Baud());
    SetData(Source.Data());
    SetParity(Source.Parity());
    SetStop(Source.Stop());
    SetMaxBandwidth(Source.MaxBandwidth());
    SetSendBytesCount(Source.SendBytesCount());
    SetSendBytesInterval(Source.SendBytesInterval());
    SetHandShake(Source.HandShake());
    SetSoftFlow(Source.SoftFlow());
    SetHardFlow(Source.HardFlow());
    SetProcessMessages(Source.ProcessMessages());
    SetOnStatus(Source.OnStatus());
    SetHookEnviaString(Source.HookEnviaString());
    SetHookLeString(Source.HookLeString());
    SetHookAtivar(Source.HookAtivar());
    SetHookDesativar(Source.HookDesativar());
}

// ---- Trace

void TKvDevice::SetArqLOG(const QString& AValue) {
    if (AValue == fsArqLOG)
        return;
    fsArqLOG = AValue;
    // The USB device layer receives the same file name, including an empty one.
    fsDeviceWinUSB->WinUSB().SetLogFile(AValue);
}

void TKvDevice::GravaLog(const QByteArray& AString, bool Traduz) {
    // With no trace file set, nothing is formatted at all. With Traduz, unprintable bytes are
    // translated before the text is converted to ANSI.
    if (fsArqLOG.isEmpty())
        return;
    const QByteArray texto = Traduz ? TextoParaAnsi(TraduzirNaoImprimiveis(AString)) : AString;
    AnexarLinhaLog(fsArqLOG, LinhaLogDatada(texto, QByteArrayLiteral(" ")));
}

void TKvDevice::GravaLog(const QString& AString, bool Traduz) {
    // The check is made first so that nothing is converted when the trace is off. The text then
    // goes to ANSI bytes and through the byte overload.
    if (!fsArqLOG.isEmpty())
        GravaLog(TextoParaAnsi(AString), Traduz);
}

void TKvDevice::GravaLogExcecao(const std::exception& E_) {
    if (fsArqLOG.isEmpty())
        return;
    // An Exception contributes its own message. Any other std::exception gives what(), decoded as
    // local 8-bit text.
    const auto* erro = dynamic_cast<const Exception*>(&E_);
    const QString mensagem = erro != nullptr ? erro->message() : QString::fromLocal8Bit(E_.what());
    GravaLog(NomeDaClasse(E_) + QStringLiteral(": ") + mensagem);
}
