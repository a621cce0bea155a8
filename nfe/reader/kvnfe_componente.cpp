/*
 * Keeps the two-way link between the NF-e component and its DANFE: each setter stores the new
 * partner, unlinks the old one if it still points back, and links the new one; both destructors
 * clear the link.
 */
#include "nfe/reader/kvnfe_componente.h"

TKvVinculoDANFe::~TKvVinculoDANFe() {
    SetKvNFe(nullptr);
}

void TKvVinculoDANFe::SetKvNFe(TKvNFe* valor) {
    // Returning when nothing changes ends the mutual calls, because the partner's setter calls
    // back here with the same value.
    if (valor == kvnfe_)
        return;
    TKvNFe* anterior = kvnfe_;
    kvnfe_ = valor;
    if (anterior && anterior->DANFE() == this)
        anterior->SetDANFE(nullptr);
    if (valor && valor->DANFE() != this)
        valor->SetDANFE(this);
}

TKvNFe::TKvNFe(QObject* AOwner)
    : QObject(AOwner), notasFiscais_(std::make_unique<TNotasFiscais>(this)) {}

TKvNFe::~TKvNFe() {
    SetDANFE(nullptr);
}

void TKvNFe::SetDANFE(TKvVinculoDANFe* valor) {
    if (valor == danfe_)
        return;
    TKvVinculoDANFe* anterior = danfe_;
    danfe_ = valor;
    if (anterior && anterior->KvNFe() == this)
        anterior->SetKvNFe(nullptr);
    if (valor)
        valor->SetKvNFe(this);
}

QString TKvNFe::GetNomeModeloDFe() const {
    return configuracoes_.Geral.ModeloDF == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString TKvNFe::GetNameSpaceURI() {
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}
