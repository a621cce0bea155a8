/*
 * Drives ELGIN printers through libHprtPrinter.so. Init binds four entry points and then creates
 * the library's printer object. Its handle, FPrinter, is what Initialized tests and what each
 * later library call receives. Open and Close go through the base wrappers, counting 0 from the
 * library as success. Writes and reads both use PrtDirectIO, once with only a write buffer and
 * once with only a read buffer. Model and port names are passed as wide strings.
 */
#include "posprinter/ports/kvdevice_hook_vendor_marcas.h"
#include "posprinter/util/kvutil_texto.h"

#include <string>

namespace {

// The most ReadData takes from the library at once.
constexpr unsigned int kTamanhoLeitura = 1024;

std::wstring TextoLargo(const QString& texto) {
    return texto.toStdWString();
}

} // namespace

TElginUSBPrinter::TElginUSBPrinter() {
    fpPrinterName = QStringLiteral("ELGIN");
    fpLibName = QStringLiteral("libHprtPrinter.so");
}

TElginUSBPrinter::~TElginUSBPrinter() {
    // Called here, Shutdown still dispatches to the ELGIN overrides; in the base destructor they
    // would no longer run.
    ShutdownSemErros();
}

bool TElginUSBPrinter::CanInitilize() {
    return BibliotecaPresente(QStringLiteral("libHprtPrinter.so"));
}

void TElginUSBPrinter::BindFunctions() {
    if (Initialized())
        return;
    BindFunction(QStringLiteral("PrtPrinterCreatorW"), xPrtPrinterCreatorW);
    BindFunction(QStringLiteral("PrtPortOpenW"), xPrtPortOpenW);
    BindFunction(QStringLiteral("PrtPortClose"), xPrtPortClose);
    BindFunction(QStringLiteral("PrtDirectIO"), xPrtDirectIO);
}

void TElginUSBPrinter::ReleaseLibrary() {
    TKvPosPrinterHook::ReleaseLibrary();
    xPrtPrinterCreatorW = nullptr;
    xPrtPortOpenW = nullptr;
    xPrtPortClose = nullptr;
    xPrtDirectIO = nullptr;
}

void TElginUSBPrinter::Init() {
    if (Initialized())
        return;
    try {
        // The base Init binds the functions and sets fpInitialized. Initialized is overridden to
        // test FPrinter, so the hook counts as initialised only once the creator succeeds.
        TKvPosPrinterHook::Init();
        const std::wstring modelo = TextoLargo(QStringLiteral("i7"));
        void* impressora = nullptr;
        const int resultado = xPrtPrinterCreatorW(&impressora, modelo.c_str());
        if (resultado != 0)
            throw EKvPosPrinterHook(
                QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: %1")
                    .arg(resultado));
        FPrinter = impressora;
    } catch (...) {
        // On any failure fpInitialized is reset too, so the base flag agrees with the null handle.
        fpInitialized = false;
        FPrinter = nullptr;
        throw;
    }
}

void TElginUSBPrinter::Shutdown() {
    TKvPosPrinterHook::Shutdown();
    // The base Shutdown closes and lets the library go while FPrinter still holds the handle,
    // since Initialized depends on it; only afterwards is it nulled.
    FPrinter = nullptr;
}

void TElginUSBPrinter::Open(const QString& APort) {
    AbrirNaBiblioteca(APort, [this] {
        const std::wstring porta = TextoLargo(fpPort);
        return xPrtPortOpenW(FPrinter, porta.c_str()) == 0;
    });
}

void TElginUSBPrinter::Close() {
    FecharNaBiblioteca([this] { return xPrtPortClose(FPrinter) == 0; });
}

void TElginUSBPrinter::WriteData(const QByteArray& AData) {
    EnsureConnected();
    unsigned int lidos = 0;
    // This is a write-only call: there is no read buffer and the read size is 0.
    xPrtDirectIO(FPrinter, reinterpret_cast<const unsigned char*>(AData.constData()),
                 static_cast<unsigned int>(AData.size()), nullptr, 0, &lidos);
}

QByteArray TElginUSBPrinter::ReadData(int, int) {
    EnsureConnected();
    // The buffer is zero-filled, and the library reports in lidos how many of its 1024 bytes it
    // filled.
    unsigned char bloco[kTamanhoLeitura] = {};
    unsigned int lidos = 0;
    xPrtDirectIO(FPrinter, nullptr, 0, bloco, kTamanhoLeitura, &lidos);
    // A count beyond the buffer is the library's mistake: no more than the buffer is read.
    return QByteArray(reinterpret_cast<const char*>(bloco),
                      static_cast<qsizetype>(std::min(lidos, kTamanhoLeitura)));
}
