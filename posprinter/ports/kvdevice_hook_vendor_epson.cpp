/*
 * Drives EPSON printers through libInterfaceEpsonNF.so, whose calls count 1 as success. WriteData
 * strips ESC/POS status and information queries from the front of the data and records which one
 * was asked. The next ReadData answers it by calling the matching library function and building
 * the reply byte or text. FStatusToRead and FInfoToRead carry the pending query between those two
 * calls. The model name is read once and cached in FModelo.
 */
#include "posprinter/ports/kvdevice_hook_vendor_marcas.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_texto.h"

#include <vector>

namespace {

constexpr char kDLE = 16;
constexpr char kEOT = 4;
constexpr char kGS = 29;
constexpr char kFS = 28;
// Le_Status_Slip gets this many characters plus one zero byte.
constexpr int kTamanhoStatusSlip = 4;
constexpr int kTamanhoTexto = 32;

constexpr quint8 Bit(int n) {
    return static_cast<quint8>(1u << n);
}

} // namespace

TEpsonUSBPrinter::TEpsonUSBPrinter() {
    fpPrinterName = QStringLiteral("EPSON");
    fpLibName = QStringLiteral("libInterfaceEpsonNF.so");
}

TEpsonUSBPrinter::~TEpsonUSBPrinter() {
    ShutdownSemErros();
}

bool TEpsonUSBPrinter::CanInitilize() {
    return BibliotecaPresente(QStringLiteral("libInterfaceEpsonNF.so"));
}

void TEpsonUSBPrinter::BindFunctions() {
    if (Initialized())
        return;
    BindFunction(QStringLiteral("IniciaPorta"), xEpsonIniciaPorta);
    BindFunction(QStringLiteral("FechaPorta"), xEpsonFechaPorta);
    BindFunction(QStringLiteral("ComandoTX"), xEpsonComandoTX);
    BindFunction(QStringLiteral("Le_Status"), xEpsonLeStatus);
    BindFunction(QStringLiteral("Le_Status_Slip"), xEpsonLeStatusSlip);
    BindFunction(QStringLiteral("Le_Status_Gaveta"), xEpsonLeStatusGaveta);
    BindFunction(QStringLiteral("LeModelo"), xEpsonLeModelo);
    BindFunction(QStringLiteral("LeNumeroSerie"), xEpsonLeNumeroSerie);
    BindFunction(QStringLiteral("LeMICR"), xEpsonLeMICR);
}

void TEpsonUSBPrinter::ReleaseLibrary() {
    TKvPosPrinterHook::ReleaseLibrary();
    xEpsonIniciaPorta = nullptr;
    xEpsonFechaPorta = nullptr;
    xEpsonComandoTX = nullptr;
    xEpsonLeStatus = nullptr;
    xEpsonLeStatusGaveta = nullptr;
    xEpsonLeStatusSlip = nullptr;
    xEpsonLeModelo = nullptr;
    xEpsonLeNumeroSerie = nullptr;
    xEpsonLeMICR = nullptr;
}

void TEpsonUSBPrinter::Init() {
    if (Initialized())
        return;
    TKvPosPrinterHook::Init();
    FStatusToRead = 0;
    // A space means no information query is pending, and 0 means no status query.
    FInfoToRead = ' ';
    FModelo.clear();
}

void TEpsonUSBPrinter::Open(const QString& APort) {
    AbrirNaBiblioteca(APort,
                      [this] { return xEpsonIniciaPorta(TextoParaAnsi(fpPort).constData()) == 1; });
}

void TEpsonUSBPrinter::Close() {
    FecharNaBiblioteca([this] { return xEpsonFechaPorta() == 1; });
}

void TEpsonUSBPrinter::WriteData(const QByteArray& AData) {
    EnsureConnected();
    QByteArrayView resto(AData);
    bool consulta = false;
    // Leading queries are all consumed, and each overwrites its field. For example, DLE EOT 1, GS
    // I 'B', "text" leaves status 1 and info 'B' pending and sends "text".
    while (const qsizetype tamanho = RegistrarConsulta(resto)) {
        resto = resto.sliced(tamanho);
        consulta = true;
    }
    // The queries alone: nothing goes to the printer.
    if (consulta && resto.isEmpty())
        return;
    // What follows the queries, or the whole data when no query leads, goes out in one call; a
    // result other than 1 raises.
    if (xEpsonComandoTX(resto.data(), static_cast<int>(resto.size())) != 1) {
        throw Exception(
            TextoNativo(QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2")
                            .arg(fpPort, PrinterName())));
    }
}

qsizetype TEpsonUSBPrinter::RegistrarConsulta(QByteArrayView dados) {
    if (dados.size() < 2)
        return 0;
    const char primeiro = dados.at(0);
    const char segundo = dados.at(1);
    const bool temTerceiro = dados.size() >= 3;
    if (primeiro == kDLE && segundo == kEOT) {
        // DLE EOT without a third byte records 0, which ReadData treats as nothing pending, though
        // the two bytes are still consumed.
        FStatusToRead = temTerceiro ? static_cast<quint8>(dados.at(2)) : 0;
        return temTerceiro ? 3 : 2;
    }
    if (primeiro == kGS && segundo == 'I') {
        FInfoToRead = temTerceiro ? dados.at(2) : ' ';
        return temTerceiro ? 3 : 2;
    }
    if (primeiro == kFS && segundo == 'b') {
        // RespostaInformacao has no case for 'b', so this query is answered with an empty reply.
        FInfoToRead = 'b';
        return 2;
    }
    return 0;
}

QByteArray TEpsonUSBPrinter::ReadData(int, int) {
    EnsureConnected();
    // Status is answered before information, and each is cleared as it is answered. With both
    // pending, a second ReadData returns the information.
    if (FStatusToRead > 0)
        return RespostaStatus(std::exchange(FStatusToRead, 0));
    if (FInfoToRead != ' ')
        return RespostaInformacao(std::exchange(FInfoToRead, ' '));
    return QByteArray();
}

QByteArray TEpsonUSBPrinter::RespostaStatus(int consulta) {
    quint8 status = 0;
    // Query 1 reports the drawer, 2 and 4 map a library status code to one bit, and 5 builds the
    // byte from the slip text; any other query gives 0.
    switch (consulta) {
    case 1:
        if (xEpsonLeStatusGaveta() == 2)
            status = Bit(2);
        break;
    case 2:
        // For example, Le_Status 9 gives 0x04 and 32 gives 0x20; codes not listed give 0.
        switch (xEpsonLeStatus()) {
        case 0:
            status = Bit(6);
            break;
        case 9:
            status = Bit(2);
            break;
        case 32:
            status = Bit(5);
            break;
        default:
            break;
        }
        break;
    case 4:
        switch (xEpsonLeStatus()) {
        case 5:
            status = Bit(2);
            break;
        case 32:
            status = Bit(6);
            break;
        default:
            break;
        }
        break;
    case 5: {
        std::vector<char> slip(kTamanhoStatusSlip + 1, '\0');
        xEpsonLeStatusSlip(slip.data());
        // Bits 1 and 2 are always set. For example, slip text "011" gives 0x06, and "100" gives
        // 0x06|0x08|0x20|0x40 = 0x6E.
        status = Bit(1) | Bit(2);
        if (slip[0] == '1')
            status |= Bit(3);
        if (slip[1] != '1')
            status |= Bit(5);
        if (slip[2] != '1')
            status |= Bit(6);
        break;
    }
    default:
        break;
    }
    return QByteArray(1, static_cast<char>(status));
}

QByteArray TEpsonUSBPrinter::RespostaInformacao(char consulta) {
    switch (consulta) {
    case '2':
        // An unreadable model is empty, and so gives 2.
        return QByteArray(1, Modelo().contains(QStringLiteral("H6000")) ? 10 : 2);
    case 'A':
        return QByteArrayLiteral("A");
    case 'B':
        return QByteArrayLiteral("_EPSON");
    case 'C':
        return TextoParaAnsi(Modelo());
    case 'D': {
        QString numeroSerie;
        // A failed serial-number read gives an empty reply, not an error.
        return LerTexto(xEpsonLeNumeroSerie, kTamanhoTexto, numeroSerie)
                   ? TextoParaAnsi(numeroSerie)
                   : QByteArray();
    }
    default:
        return QByteArray();
    }
}

bool TEpsonUSBPrinter::LerTexto(int (*funcao)(char*), int tamanho, QString& texto) {
    // One byte more than the library may fill, so the text always ends.
    std::vector<char> buffer(static_cast<size_t>(tamanho) + 1, '\0');
    if (funcao(buffer.data()) != 1)
        return false;
    // QByteArray(const char*) stops at the first zero byte, so the unused tail of the buffer is
    // dropped; the text is trimmed after conversion.
    buffer.back() = '\0';
    texto = AnsiParaTexto(QByteArray(buffer.data())).trimmed();
    return true;
}

const QString& TEpsonUSBPrinter::Modelo() {
    // An empty cache is read again on every call, so a failed read, or an empty model name, is
    // retried next time.
    if (FModelo.isEmpty() && !LerTexto(xEpsonLeModelo, kTamanhoTexto, FModelo))
        FModelo.clear();
    return FModelo;
}
