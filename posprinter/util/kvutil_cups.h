#pragma once
// The CUPS client library, loaded by name the first time a print-queue port or the report
// printer needs it. Nothing links against it: the printing library builds and runs where CUPS
// is absent (its sources are also compiled into programs with link lines of their own), and
// print-queue ports then say that CUPS is missing. It is the same library Qt's printing
// loads, so its last error also tells how Qt's own requests went on this thread.
#include <cups/cups.h>

#include <QByteArray>
#include <QString>

struct TKvFuncoesCups {
    decltype(&cupsGetDests2) GetDests2 = nullptr;
    decltype(&cupsFreeDests) FreeDests = nullptr;
    decltype(&cupsGetOption) GetOption = nullptr;
    decltype(&cupsLastError) LastError = nullptr;
    decltype(&cupsLastErrorString) LastErrorString = nullptr;
    decltype(&cupsCreateJob) CreateJob = nullptr;
    decltype(&cupsStartDocument) StartDocument = nullptr;
    decltype(&cupsWriteRequestData) WriteRequestData = nullptr;
    decltype(&cupsFinishDocument) FinishDocument = nullptr;
    decltype(&cupsCancelJob2) CancelJob2 = nullptr;
    // The server every later call talks to (a socket path or host); null for the default.
    decltype(&cupsSetServer) SetServer = nullptr;
    // IPP requests, to follow a job after it was queued.
    decltype(&ippNewRequest) NewRequest = nullptr;
    decltype(&ippAddString) AddString = nullptr;
    decltype(&cupsDoRequest) DoRequest = nullptr;
    decltype(&ippFindAttribute) FindAttribute = nullptr;
    decltype(&ippGetInteger) GetInteger = nullptr;
    decltype(&ippGetString) GetString = nullptr;
    decltype(&ippDelete) Delete = nullptr;
};

// The file the library is loaded from.
constexpr const char* kBibliotecaCups = "libcups.so.2";

// The library's functions; null when the library or one of them is missing.
const TKvFuncoesCups* FuncoesCups();

// What CUPS says of one of its objects (a queue or a job): its state enumeration (0 when it
// could not be read) and the message that goes with it.
struct TKvEstadoIpp {
    int estado = 0;
    QString mensagem;
};

// Reads an object's state with one IPP request: `operacao` on the object named by the URI
// attribute `atributoUri`, then the enumeration `atributoEstado` and the text
// `atributoMensagem` of the answer. Leaves the thread's last CUPS error at this request's status.
TKvEstadoIpp LerEstadoIpp(const TKvFuncoesCups& cups, ipp_op_t operacao, const char* atributoUri,
                          const QByteArray& uri, const char* atributoEstado,
                          const char* atributoMensagem);
