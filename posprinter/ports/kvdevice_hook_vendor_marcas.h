#pragma once
// The two vendor-library hooks of the program: ELGIN printers through libHprtPrinter.so and
// EPSON printers through libInterfaceEpsonNF.so.
#include "posprinter/ports/kvdevice_hook_vendor.h"

#include <QByteArrayView>

#include <cwchar>

class TElginUSBPrinter : public TKvPosPrinterHook {
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    QString ClassName() const override { return QStringLiteral("TElginUSBPrinter"); }
    // Initialised exactly while the library's printer object exists.
    bool Initialized() const override { return FPrinter != nullptr; }
    void BindFunctions() override;
    void ReleaseLibrary() override;
    // Creates the library's printer object for the model "i7".
    void Init() override;
    void Shutdown() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    // What the printer has sent, up to 1024 bytes; the count and time-out are not used.
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

    static QString Brand() { return QStringLiteral("ELGIN"); }
    static bool CanInitilize();

private:
    void* FPrinter = nullptr;
    int (*xPrtPrinterCreatorW)(void** printer, const wchar_t* model) = nullptr;
    int (*xPrtPortOpenW)(void* printer, const wchar_t* port) = nullptr;
    int (*xPrtPortClose)(void* printer) = nullptr;
    int (*xPrtDirectIO)(void* printer, const unsigned char* writeData, unsigned int writeSize,
                        unsigned char* readData, unsigned int readSize,
                        unsigned int* readCount) = nullptr;
};

class TEpsonUSBPrinter : public TKvPosPrinterHook {
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    QString ClassName() const override { return QStringLiteral("TEpsonUSBPrinter"); }
    void BindFunctions() override;
    void ReleaseLibrary() override;
    void Init() override;
    void Open(const QString& APort) override;
    void Close() override;
    // The ESC/POS status and information queries the printer models send (DLE EOT n, GS I n,
    // FS b) at the start of the data are answered by the library at the next ReadData instead
    // of being sent; whatever follows them is sent.
    void WriteData(const QByteArray& AData) override;
    // The answer to the pending query; empty when none is pending. The count and time-out
    // are not used.
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

    static QString Brand() { return QStringLiteral("EPSON"); }
    static bool CanInitilize();

private:
    // Notes the query the data begins with as pending; the query's length in bytes, 0 when the
    // data does not begin with one.
    qsizetype RegistrarConsulta(QByteArrayView dados);
    QByteArray RespostaStatus(int consulta);
    QByteArray RespostaInformacao(char consulta);
    // The model name, read from the library the first time it is needed.
    const QString& Modelo();
    // A text the library writes into a buffer of that size; false when it did not return 1.
    bool LerTexto(int (*funcao)(char*), int tamanho, QString& texto);

    int (*xEpsonIniciaPorta)(const char* porta) = nullptr;
    int (*xEpsonFechaPorta)() = nullptr;
    int (*xEpsonComandoTX)(const char* comando, int tamanho) = nullptr;
    int (*xEpsonLeStatus)() = nullptr;
    int (*xEpsonLeStatusGaveta)() = nullptr;
    int (*xEpsonLeStatusSlip)(char* status) = nullptr;
    int (*xEpsonLeModelo)(char* modelo) = nullptr;
    int (*xEpsonLeNumeroSerie)(char* numeroSerie) = nullptr;
    int (*xEpsonLeMICR)(char* micr) = nullptr;
    int FStatusToRead = 0;
    char FInfoToRead = ' ';
    QString FModelo;
};
