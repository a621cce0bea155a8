/*
 * Resolves the CUPS functions at run time from the shared library and uses them for IPP requests
 * on a local queue. The requests read a printer or job state, subscribe to job completion, poll
 * the subscription's notices and cancel it. FuncoesCups loads the table once and yields null
 * unless every symbol was found, so callers check it before passing it on. The subscription id
 * from AssinarConclusaoDosTrabalhos is what LerConclusaoDoTrabalho and CancelarAssinatura take.
 * Each request relies on cupsDoRequest freeing the request it sends.
 */
#include "posprinter/util/kvutil_cups.h"

#include "posprinter/util/kvutil_lib.h"

#include <QString>

namespace {

template <class F> bool Carregar(const char* nome, F& funcao) {
    return CarregarFuncaoBiblioteca(kBibliotecaCups, nome, funcao);
}

TKvFuncoesCups* CarregarCups() {
    static TKvFuncoesCups funcoes;
    // The && chain stops at the first symbol the library lacks, and any gap makes the whole table
    // count as unavailable.
    const bool completa =
        Carregar("cupsGetDests2", funcoes.GetDests2) &&
        Carregar("cupsFreeDests", funcoes.FreeDests) &&
        Carregar("cupsGetOption", funcoes.GetOption) &&
        Carregar("cupsLastError", funcoes.LastError) &&
        Carregar("cupsLastErrorString", funcoes.LastErrorString) &&
        Carregar("cupsCreateJob", funcoes.CreateJob) &&
        Carregar("cupsStartDocument", funcoes.StartDocument) &&
        Carregar("cupsWriteRequestData", funcoes.WriteRequestData) &&
        Carregar("cupsFinishDocument", funcoes.FinishDocument) &&
        Carregar("cupsCancelJob2", funcoes.CancelJob2) &&
        Carregar("cupsSetServer", funcoes.SetServer) &&
        Carregar("ippNewRequest", funcoes.NewRequest) &&
        Carregar("ippAddString", funcoes.AddString) &&
        Carregar("cupsDoRequest", funcoes.DoRequest) &&
        Carregar("ippFindAttribute", funcoes.FindAttribute) &&
        Carregar("ippGetInteger", funcoes.GetInteger) &&
        Carregar("ippGetString", funcoes.GetString) && Carregar("ippDelete", funcoes.Delete) &&
        Carregar("ippAddInteger", funcoes.AddInteger) &&
        Carregar("ippFirstAttribute", funcoes.FirstAttribute) &&
        Carregar("ippNextAttribute", funcoes.NextAttribute) &&
        Carregar("ippGetName", funcoes.GetName) &&
        Carregar("ippGetGroupTag", funcoes.GetGroupTag) && Carregar("cupsUser", funcoes.User);
    return completa ? &funcoes : nullptr;
}

} // namespace

const TKvFuncoesCups* FuncoesCups() {
    // A function-local static, so the library is searched only on the first call and that outcome,
    // even a null one, is reused afterwards.
    static const TKvFuncoesCups* const funcoes = CarregarCups();
    return funcoes;
}

TKvEstadoIpp LerEstadoIpp(const TKvFuncoesCups& cups, ipp_op_t operacao, const char* atributoUri,
                          const QByteArray& uri, const char* atributoEstado,
                          const char* atributoMensagem) {
    ipp_t* pedido = cups.NewRequest(operacao);
    cups.AddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, atributoUri, nullptr, uri.constData());
    TKvEstadoIpp lido;
    ipp_t* resposta = cups.DoRequest(CUPS_HTTP_DEFAULT, pedido, "/"); // frees the request
    // Each field is filled only from an attribute with the named tag. No answer, or a missing
    // attribute, leaves the default value.
    if (resposta == nullptr)
        return lido;
    if (ipp_attribute_t* estado = cups.FindAttribute(resposta, atributoEstado, IPP_TAG_ENUM))
        lido.estado = cups.GetInteger(estado, 0);
    if (ipp_attribute_t* mensagem = cups.FindAttribute(resposta, atributoMensagem, IPP_TAG_TEXT))
        lido.mensagem = QString::fromUtf8(cups.GetString(mensagem, 0, nullptr));
    cups.Delete(resposta);
    return lido;
}

QByteArray UriDaFila(const QString& fila) {
    return "ipp://localhost/printers/" + fila.toUtf8();
}

namespace {

// A request on the queue on behalf of this process's user, who then owns what it makes.
ipp_t* PedidoNaFila(const TKvFuncoesCups& cups, ipp_op_t operacao, const QByteArray& uriFila) {
    ipp_t* pedido = cups.NewRequest(operacao);
    cups.AddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   uriFila.constData());
    cups.AddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   cups.User());
    return pedido;
}

// One notice of a Get-Notifications answer.
struct Aviso {
    int trabalho = 0;
    TKvEstadoIpp estado;
};

} // namespace

int AssinarConclusaoDosTrabalhos(const TKvFuncoesCups& cups, const QByteArray& uriFila,
                                 int segundos) {
    ipp_t* pedido = PedidoNaFila(cups, IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, uriFila);
    // Pull delivery with ippget keeps the notices on the server until asked for, and only
    // job-completed events are recorded. The subscription lasts the given number of seconds.
    cups.AddString(pedido, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr,
                   "ippget");
    cups.AddString(pedido, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr,
                   "job-completed");
    cups.AddInteger(pedido, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                    segundos);
    ipp_t* resposta = cups.DoRequest(CUPS_HTTP_DEFAULT, pedido, "/"); // frees the request
    // 0 means no subscription, both when the server does not answer and when the answer carries no
    // id.
    if (resposta == nullptr)
        return 0;
    int assinatura = 0;
    if (ipp_attribute_t* id =
            cups.FindAttribute(resposta, "notify-subscription-id", IPP_TAG_INTEGER))
        assinatura = cups.GetInteger(id, 0);
    cups.Delete(resposta);
    return assinatura;
}

TKvEstadoIpp LerConclusaoDoTrabalho(const TKvFuncoesCups& cups, const QByteArray& uriFila,
                                    int assinatura, int trabalho) {
    ipp_t* pedido = PedidoNaFila(cups, IPP_OP_GET_NOTIFICATIONS, uriFila);
    cups.AddInteger(pedido, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                    assinatura);
    ipp_t* resposta = cups.DoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    if (resposta == nullptr)
        return {};
    // Each notice is a group of its own; a group ends at another group or at a separator (an
    // attribute without a name).
    TKvEstadoIpp conclusao;
    Aviso aviso;
    // Closes the notice gathered so far. It counts only for the requested job with a nonzero
    // job-state, and a later matching notice replaces an earlier one, so the last completion read
    // wins.
    const auto encerrarAviso = [&] {
        if (aviso.trabalho == trabalho && aviso.estado.estado != 0)
            conclusao = aviso.estado;
        aviso = {};
    };
    for (ipp_attribute_t* a = cups.FirstAttribute(resposta); a != nullptr;
         a = cups.NextAttribute(resposta)) {
        const char* nome = cups.GetName(a);
        // A nameless separator, or an attribute of another group such as the operation attributes
        // heading the answer, ends the current notice.
        if (nome == nullptr || cups.GetGroupTag(a) != IPP_TAG_EVENT_NOTIFICATION) {
            encerrarAviso();
            continue;
        }
        const QByteArray atributo(nome);
        if (atributo == "notify-job-id")
            aviso.trabalho = cups.GetInteger(a, 0);
        else if (atributo == "job-state")
            aviso.estado.estado = cups.GetInteger(a, 0);
        else if (atributo == "notify-text")
            aviso.estado.mensagem = QString::fromUtf8(cups.GetString(a, 0, nullptr)).trimmed();
    }
    // The last notice has no separator after it, so it is closed here; without this call a
    // completion reported last would be lost.
    encerrarAviso();
    cups.Delete(resposta);
    return conclusao;
}

void CancelarAssinatura(const TKvFuncoesCups& cups, const QByteArray& uriFila, int assinatura) {
    ipp_t* pedido = PedidoNaFila(cups, IPP_OP_CANCEL_SUBSCRIPTION, uriFila);
    cups.AddInteger(pedido, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                    assinatura);
    // Nothing in the answer is needed, so it is only freed, and a failed cancellation is not
    // reported.
    if (ipp_t* resposta = cups.DoRequest(CUPS_HTTP_DEFAULT, pedido, "/"))
        cups.Delete(resposta);
}
