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
