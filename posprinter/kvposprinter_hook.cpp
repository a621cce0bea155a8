/*
 * Gives vendor-library hooks default behaviour and a registry of hook classes by brand. Each hook
 * keeps an initialized flag and a connected flag. Init binds functions and sets initialized, Open
 * needs that and sets connected, and Close and Shutdown undo them in reverse order. The base hook
 * binds nothing, writes nothing and reads an empty array, but still enforces the connection. The
 * registry is a single list shared by all callers, keyed by brand without regard to case.
 */
#include "posprinter/kvposprinter_hook.h"

#include "posprinter/kvutil_lib.h"
#include "posprinter/kvutil_texto.h"

#include <algorithm>

namespace {

// The function-local static is built on its first call, so registrations made during other files'
// static initialization find it ready.
std::vector<TKvPosPrinterHookClasse>& Registro() {
    static std::vector<TKvPosPrinterHookClasse> registro;
    return registro;
}

} // namespace

EKvPosPrinterHook::EKvPosPrinterHook(const QString& mensagem) : Exception(TextoNativo(mensagem)) {}

TKvPosPrinterHook::TKvPosPrinterHook() = default;

TKvPosPrinterHook::~TKvPosPrinterHook() {
    try {
        // In a destructor the call only reaches the base Shutdown: it closes and, if initialized,
        // releases the library.
        TKvPosPrinterHook::Shutdown();
    } catch (...) {
        // A library that fails to let go must not stop the destruction.
    }
}

void TKvPosPrinterHook::EnsureInitialized() {
    if (!Initialized())
        throw EKvPosPrinterHook(QStringLiteral("%1 não foi inicializada").arg(NomeClasse()));
}

void TKvPosPrinterHook::EnsureConnected() {
    if (!Connected())
        throw EKvPosPrinterHook(QStringLiteral("Não conectado a impressora %1").arg(fpPrinterName));
}

// Derived hooks override this and call BindFunction for each entry point.
void TKvPosPrinterHook::BindFunctions() {}

void TKvPosPrinterHook::ReleaseLibrary() {
    if (Initialized())
        DescarregarBiblioteca(fpLibName);
}

// A second Init does nothing. BindFunctions runs before the flag is set, so a bind that throws
// leaves the hook uninitialized.
void TKvPosPrinterHook::Init() {
    if (Initialized())
        return;
    BindFunctions();
    fpInitialized = true;
    fpConnected = false;
    fpPort.clear();
}

void TKvPosPrinterHook::Shutdown() {
    if (!Initialized())
        return;
    // The flag is cleared last because ReleaseLibrary only acts while Initialized is true.
    Close();
    ReleaseLibrary();
    fpInitialized = false;
}

void TKvPosPrinterHook::Open(const QString& APort) {
    if (Connected())
        return;
    // Any port beginning with USB or DLL, in any case, such as "dll:marca" or "usb1", is stored as
    // "USB". Other ports are kept as given.
    const QString prefixo = APort.left(3).toUpper();
    fpPort = (prefixo.size() == 3 && QStringLiteral("USB|DLL").contains(prefixo))
                 ? QStringLiteral("USB")
                 : APort;
    // Opening requires Init to have run first.
    EnsureInitialized();
    fpConnected = true;
}

void TKvPosPrinterHook::Close() {
    if (!Connected())
        return;
    fpPort.clear();
    fpConnected = false;
}

// The base hook sends nothing; it only raises when not connected.
void TKvPosPrinterHook::WriteData(const QByteArray&) {
    EnsureConnected();
}

QByteArray TKvPosPrinterHook::ReadData(int, int) {
    EnsureConnected();
    return {};
}

void TKvPosPrinterHook::BindFunction(const QString& nome, void*& pontoDeEntrada) {
    if (!CarregarFuncaoBiblioteca(fpLibName, nome, pontoDeEntrada)) {
        // Cleared so that no stale pointer remains when the lookup fails.
        pontoDeEntrada = nullptr;
        throw EKvPosPrinterHook(
            QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(nome, fpLibName));
    }
}

void RegistrarHook(const TKvPosPrinterHookClasse& classe) {
    auto& registro = Registro();
    // The first class registered for a brand is the one kept: "ABC" then "abc" keeps only "ABC".
    const bool existe = std::any_of(registro.begin(), registro.end(), [&](const auto& c) {
        return c.Brand.compare(classe.Brand, Qt::CaseInsensitive) == 0;
    });
    if (!existe)
        registro.push_back(classe);
}

void RemoverHook(const QString& brand) {
    auto& registro = Registro();
    // Removes every entry that matches without regard to case.
    registro.erase(std::remove_if(registro.begin(), registro.end(),
                                  [&](const auto& c) {
                                      return c.Brand.compare(brand, Qt::CaseInsensitive) == 0;
                                  }),
                   registro.end());
}

const std::vector<TKvPosPrinterHookClasse>& HooksRegistrados() {
    return Registro();
}
