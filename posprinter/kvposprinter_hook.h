#pragma once
// Vendor-library printing for hook ports ("DLL", "DLL:brand"): the base of the hook objects
// that drive a printer through its maker's library, and the registry the receipt-printer
// component chooses them from by brand. The hooks of the printer brands register themselves
// here; the component wires the port's four hook events to the chosen one.
#include "posprinter/kvexception.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class EKvPosPrinterHook : public Exception {
public:
    // The message passes through TextoNativo.
    explicit EKvPosPrinterHook(const QString& mensagem);
};

class TKvPosPrinterHook {
public:
    TKvPosPrinterHook();
    // Derived hooks shut their library down in their own destructor (Shutdown is virtual).
    virtual ~TKvPosPrinterHook();
    TKvPosPrinterHook(const TKvPosPrinterHook&) = delete;
    TKvPosPrinterHook& operator=(const TKvPosPrinterHook&) = delete;

    virtual bool Initialized() const { return fpInitialized; }
    virtual bool Connected() const { return fpConnected; }
    virtual void EnsureInitialized();
    virtual void EnsureConnected();
    virtual void BindFunctions();
    virtual void ReleaseLibrary();
    virtual void Init();
    virtual void Shutdown();
    virtual void Open(const QString& APort);
    virtual void Close();
    virtual void WriteData(const QByteArray& AData);
    virtual QByteArray ReadData(int NumBytes, int ATimeOut);

    // The printer model (a TKvPosPrinterModelo ordinal) the component switches to.
    int PosPrinterModel() const { return fpPosPrinterModel; }
    const QString& PrinterName() const { return fpPrinterName; }
    const QString& LibName() const { return fpLibName; }
    const QString& Port() const { return fpPort; }

protected:
    // Looks the function up in the library LibName; EKvPosPrinterHook when either is missing.
    void BindFunction(const QString& nome, void*& pontoDeEntrada);
    // The class name in the messages.
    virtual QString NomeClasse() const { return QStringLiteral("TKvPosPrinterHook"); }

    bool fpInitialized = false;
    bool fpConnected = false;
    QString fpPrinterName = QStringLiteral("NONE");
    QString fpLibName;
    int fpPosPrinterModel = 1; // ppEscPosEpson
    QString fpPort;
};

// A registered hook class: its brand, whether its library can be used here, and its maker.
struct TKvPosPrinterHookClasse {
    QString Brand;
    std::function<bool()> CanInitilize;
    std::function<std::unique_ptr<TKvPosPrinterHook>()> Criar;
};

// Adds a hook class at the end of the registry; a brand already there is not added again.
void RegistrarHook(const TKvPosPrinterHookClasse& classe);
// Removes a brand from the registry (nothing when it is not there).
void RemoverHook(const QString& brand);
const std::vector<TKvPosPrinterHookClasse>& HooksRegistrados();
