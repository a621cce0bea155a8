#include "posprinter/util/kvutil_cups.h"

#include "posprinter/util/kvutil_lib.h"

#include <QString>

namespace {

template <class F> bool Carregar(const char* nome, F& funcao) {
    return CarregarFuncaoBiblioteca(kBibliotecaCups, nome, funcao);
}

TKvFuncoesCups* CarregarCups() {
    static TKvFuncoesCups funcoes;
    const bool completa = Carregar("cupsGetDests2", funcoes.GetDests2) &&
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
                          Carregar("ippGetString", funcoes.GetString) &&
                          Carregar("ippDelete", funcoes.Delete);
    return completa ? &funcoes : nullptr;
}

} // namespace

const TKvFuncoesCups* FuncoesCups() {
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
    if (resposta == nullptr)
        return lido;
    if (ipp_attribute_t* estado = cups.FindAttribute(resposta, atributoEstado, IPP_TAG_ENUM))
        lido.estado = cups.GetInteger(estado, 0);
    if (ipp_attribute_t* mensagem = cups.FindAttribute(resposta, atributoMensagem, IPP_TAG_TEXT))
        lido.mensagem = QString::fromUtf8(cups.GetString(mensagem, 0, nullptr));
    cups.Delete(resposta);
    return lido;
}
