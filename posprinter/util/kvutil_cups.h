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
    // Subscriptions and their notices: what CUPS still tells of a job it keeps no record of.
    decltype(&ippAddInteger) AddInteger = nullptr;
    decltype(&ippFirstAttribute) FirstAttribute = nullptr;
    decltype(&ippNextAttribute) NextAttribute = nullptr;
    decltype(&ippGetName) GetName = nullptr;
    decltype(&ippGetGroupTag) GetGroupTag = nullptr;
    decltype(&cupsUser) User = nullptr;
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

// The URI of a queue for IPP requests.
QByteArray UriDaFila(const QString& fila);

// A daemon may keep no record of a job once it ends ("PreserveJobHistory No"); what it still
// tells is the notice of the job's end to a subscription made before. These open a
// subscription to the end of the queue's jobs (read by polling, lasting `segundos`), read the
// notice of one job from it, and close it.
// The subscription's number; 0 when CUPS refused it.
int AssinarConclusaoDosTrabalhos(const TKvFuncoesCups& cups, const QByteArray& uriFila,
                                 int segundos);
// The state the job ended in (ipp_jstate_t: completed, aborted or canceled) and the notice's
// text; state 0 while no notice of the job came.
TKvEstadoIpp LerConclusaoDoTrabalho(const TKvFuncoesCups& cups, const QByteArray& uriFila,
                                    int assinatura, int trabalho);
void CancelarAssinatura(const TKvFuncoesCups& cups, const QByteArray& uriFila, int assinatura);
