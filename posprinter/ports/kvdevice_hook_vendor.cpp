/*
 * Gives the vendor hooks their shared state and the registry that picks one by brand. A hook
 * becomes initialised through Init, which binds the library's entry points, and connected through
 * Open. Close undoes the connection, and Shutdown also lets the library go. AbrirNaBiblioteca and
 * FecharNaBiblioteca wrap a brand's own open or close call around this bookkeeping, so the flags
 * follow what the library did. The registry is a mutex-guarded list built on first use; lookups
 * copy it and then call each class's functions outside the lock.
 */
#include "posprinter/ports/kvdevice_hook_vendor.h"

#include "posprinter/ports/kvdevice_hook_vendor_marcas.h"
#include "posprinter/util/kvutil_lib.h"
#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_texto.h"

#include <QFileInfo>
#include <QMutex>

EKvPosPrinterHook::EKvPosPrinterHook(const QString& message) : Exception(TextoNativo(message)) {}

TKvPosPrinterHook::TKvPosPrinterHook() = default;

TKvPosPrinterHook::~TKvPosPrinterHook() {
    // The derived hooks have shut down in their own destructors; this closes the base state.
    ShutdownSemErros();
}

void TKvPosPrinterHook::ShutdownSemErros() noexcept {
    try {
        // Errors are dropped here so that destructors can call this.
        Shutdown();
    } catch (const std::exception&) {
    }
}

bool TKvPosPrinterHook::BibliotecaPresente(const QString& ALibName) {
    return QFileInfo::exists(PastaDoPrograma() + ALibName);
}

void TKvPosPrinterHook::AbrirNaBiblioteca(const QString& APort,
                                          const std::function<bool()>& abrir) {
    // Opening a hook that is already connected does nothing, and abrir is not called again.
    if (Connected())
        return;
    try {
        // The base Open is called non-virtually, so a brand's Open override, which calls this
        // wrapper, does not recurse. It sets fpPort, which abrir then reads.
        TKvPosPrinterHook::Open(APort);
        if (!abrir())
            throw Exception(TextoNativo(QStringLiteral("Erro ao Abrir porta %1 da impressora %2")
                                            .arg(fpPort, PrinterName())));
    } catch (...) {
        // The base Open sets fpPort before EnsureInitialized can raise, so every failure path
        // clears the port as well as the flag before rethrowing.
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TKvPosPrinterHook::FecharNaBiblioteca(const std::function<bool()>& fechar) {
    if (!Connected())
        return;
    if (!fechar())
        throw Exception(TextoNativo(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2")
                                        .arg(fpPort, PrinterName())));
    // Called non-virtually, like the base Open; the state is cleared only once the library has
    // agreed to close.
    TKvPosPrinterHook::Close();
}

void TKvPosPrinterHook::EnsureInitialized() {
    if (!Initialized())
        throw EKvPosPrinterHook(QStringLiteral("%1 não foi inicializada").arg(ClassName()));
}

void TKvPosPrinterHook::EnsureConnected() {
    if (!Connected())
        throw EKvPosPrinterHook(QStringLiteral("Não conectado a impressora %1").arg(PrinterName()));
}

QString TKvPosPrinterHook::CaminhoBiblioteca() const {
    // An empty library name gives an empty path rather than just the program folder.
    return fpLibName.isEmpty() ? QString() : PastaDoPrograma() + fpLibName;
}

void TKvPosPrinterHook::BindFunctionAddress(const QString& AName, void*& AEntryPoint) {
    if (!CarregarFuncaoBiblioteca(CaminhoBiblioteca(), AName, AEntryPoint)) {
        AEntryPoint = nullptr;
        throw EKvPosPrinterHook(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2")
                                    .arg(AName, fpLibName));
    }
}

void TKvPosPrinterHook::ReleaseLibrary() {
    if (Initialized())
        DescarregarBiblioteca(CaminhoBiblioteca());
}

void TKvPosPrinterHook::Init() {
    if (Initialized())
        return;
    // Binding comes before the flag is set, so a missing entry point raises and leaves the hook
    // uninitialised.
    BindFunctions();
    fpInitialized = true;
    fpConnected = false;
    fpPort.clear();
}

void TKvPosPrinterHook::Shutdown() {
    if (!Initialized())
        return;
    // Close is virtual here, so a brand's library close runs before the library is released.
    Close();
    ReleaseLibrary();
    fpInitialized = false;
}

void TKvPosPrinterHook::Open(const QString& APort) {
    if (Connected())
        return;
    const QString inicio = APort.left(3).toUpper();
    // Only the first three characters, upper-cased, are looked up in "USB|DLL". For example,
    // "dll:EPSON" gives "DLL", which is found, so the library gets "USB"; "COM1" gives "COM" and
    // is kept as it is. The isEmpty test stops an empty port, whose empty prefix contains() would
    // match, from becoming "USB".
    fpPort = !inicio.isEmpty() && QStringLiteral("USB|DLL").contains(inicio) ? QStringLiteral("USB")
                                                                             : APort;
    EnsureInitialized();
    fpConnected = true;
}

void TKvPosPrinterHook::Close() {
    if (!Connected())
        return;
    fpPort.clear();
    fpConnected = false;
}

// The base only checks the connection; the brands override this to do the transfer.
void TKvPosPrinterHook::WriteData(const QByteArray&) {
    EnsureConnected();
}

QByteArray TKvPosPrinterHook::ReadData(int, int) {
    EnsureConnected();
    return QByteArray();
}

// ---- Registry

namespace {

template <class T> TKvPosPrinterHookClass ClasseDe() {
    // Brand and CanInitilize are static members, so plain function pointers hold them. The lambda
    // captures nothing, so it converts to the Create pointer.
    return {&T::Brand, &T::CanInitilize,
            []() -> std::unique_ptr<TKvPosPrinterHook> { return std::make_unique<T>(); }};
}

struct Registro {
    QMutex lock;
    QList<TKvPosPrinterHookClass> classes{ClasseDe<TElginUSBPrinter>(),
                                          ClasseDe<TEpsonUSBPrinter>()};
};

// Filled with the program's two hooks on first use, so their order never depends on the
// order in which the linker starts the units.
Registro& registro() {
    static Registro instancia;
    return instancia;
}

} // namespace

QList<TKvPosPrinterHookClass> HooksRegistrados() {
    Registro& r = registro();
    QMutexLocker lock(&r.lock);
    // A copy is returned so callers can iterate and call hook functions without holding the lock.
    return r.classes;
}

void RegistrarHook(const TKvPosPrinterHookClass& AClass) {
    Registro& r = registro();
    QMutexLocker lock(&r.lock);
    for (const TKvPosPrinterHookClass& classe : std::as_const(r.classes)) {
        // Duplicates are recognised only by their Create pointer. A class with a different Create
        // but the same brand is still added, and CriarHookDaMarca finds the earlier one first.
        if (classe.Create == AClass.Create)
            return;
    }
    r.classes.append(AClass);
}

QString MarcaHookDisponivel() {
    for (const TKvPosPrinterHookClass& classe : HooksRegistrados()) {
        // The first match wins, so with both libraries present ELGIN is chosen, because it is
        // registered first.
        if (classe.CanInitilize())
            return classe.Brand();
    }
    return QString();
}

std::unique_ptr<TKvPosPrinterHook> CriarHookDaMarca(const QString& ABrand) {
    for (const TKvPosPrinterHookClass& classe : HooksRegistrados()) {
        if (classe.Brand() == ABrand)
            return classe.Create();
    }
    return nullptr;
}
