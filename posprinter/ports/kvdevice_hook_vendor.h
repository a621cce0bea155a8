#pragma once
// Vendor-library hooks: printers driven through their maker's own library instead of a
// device node. A hook port ("DLL", "DLL:brand") makes the receipt printer pick the hook of the
// brand from the registry below and wire the port's four hook events to its Open, Close,
// WriteData and ReadData.
//
// The libraries are looked for beside the program (PastaDoPrograma), under their Linux names:
//   ELGIN  libHprtPrinter.so       (HprtPrinter.dll on Windows)
//   EPSON  libInterfaceEpsonNF.so  (InterfaceEpsonNF.dll on Windows)
// with C entry points of the same names as on Windows (docs/ports.md gives their signatures).
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The hooks' own errors; the message passes through TextoNativo.
class EKvPosPrinterHook : public Exception {
public:
    explicit EKvPosPrinterHook(const QString& message);
};

class TKvPosPrinterHook {
public:
    TKvPosPrinterHook();
    // Shuts the hook down; a library that refuses to close is let go without an error.
    virtual ~TKvPosPrinterHook();
    TKvPosPrinterHook(const TKvPosPrinterHook&) = delete;
    TKvPosPrinterHook& operator=(const TKvPosPrinterHook&) = delete;

    virtual bool Initialized() const { return fpInitialized; }
    virtual bool Connected() const { return fpConnected; }
    // Raise "<class> não foi inicializada" / "Não conectado a impressora <name>".
    virtual void EnsureInitialized();
    virtual void EnsureConnected();
    // Looks the library's entry points up.
    virtual void BindFunctions() {}
    // Lets the library go (when initialised).
    virtual void ReleaseLibrary();
    // Binds the library; the hook is then initialised and not connected.
    virtual void Init();
    // Closes and lets the library go.
    virtual void Shutdown();
    // A port starting with "USB" or "DLL" (any case) is given to the library as "USB", any
    // other as it is.
    virtual void Open(const QString& APort);
    virtual void Close();
    virtual void WriteData(const QByteArray& AData);
    virtual QByteArray ReadData(int NumBytes, int ATimeOut);

    // The printer model (TKvPosPrinterModelo ordinal) the receipt printer switches to.
    int PosPrinterModel() const { return fpPosPrinterModel; }
    const QString& PrinterName() const { return fpPrinterName; }
    // The library's file name, looked for beside the program.
    const QString& LibName() const { return fpLibName; }
    // The port given to the library while connected.
    const QString& Port() const { return fpPort; }
    // The class name the messages show ("TEpsonUSBPrinter").
    virtual QString ClassName() const { return QStringLiteral("TKvPosPrinterHook"); }

protected:
    // Shuts down for a destructor: a library that refuses to close is let go silently.
    void ShutdownSemErros() noexcept;
    // Open for a library: the base Open, then abrir, which tells whether the library opened
    // the port; a refusal raises "Erro ao Abrir porta ..." and, like any error here, leaves the
    // hook not connected.
    void AbrirNaBiblioteca(const QString& APort, const std::function<bool()>& abrir);
    // Close for a library: fechar tells whether it closed the port; a refusal raises "Erro ao
    // Fechar a porta ..." and the hook stays connected.
    void FecharNaBiblioteca(const std::function<bool()>& fechar);
    // Whether the file is beside the program.
    static bool BibliotecaPresente(const QString& ALibName);
    // The entry point of that name in the library; raises "Erro ao carregar a função: x na
    // Biblioteca: y" when the library or the name is missing (the entry point is then null).
    template <class F> void BindFunction(const QString& AName, F& AEntryPoint) {
        void* endereco = nullptr;
        BindFunctionAddress(AName, endereco);
        AEntryPoint = reinterpret_cast<F>(endereco);
    }
    void BindFunctionAddress(const QString& AName, void*& AEntryPoint);
    // The file the library is loaded from.
    QString CaminhoBiblioteca() const;

    bool fpInitialized = false;
    bool fpConnected = false;
    QString fpPrinterName = QStringLiteral("NONE");
    QString fpLibName;
    int fpPosPrinterModel = 1;
    QString fpPort;
};

// A hook class as the registry holds it: what it answers without an object, and how to make
// one.
struct TKvPosPrinterHookClass {
    QString (*Brand)();
    // Whether its library is beside the program.
    bool (*CanInitilize)();
    std::unique_ptr<TKvPosPrinterHook> (*Create)();
};

// The registered hook classes in order: ELGIN first, then EPSON, then any registered later.
QList<TKvPosPrinterHookClass> HooksRegistrados();
// Adds a class; one already registered (same Create) is not added again.
void RegistrarHook(const TKvPosPrinterHookClass& AClass);
// The brand of the first registered class whose library is there; empty when none is.
QString MarcaHookDisponivel();
// A new hook of the brand (the brand as the port gives it, compared as it is); null when no
// registered class serves it.
std::unique_ptr<TKvPosPrinterHook> CriarHookDaMarca(const QString& ABrand);
