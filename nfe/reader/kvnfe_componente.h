#pragma once
// The NF-e component: owns the settings, the document collection and the link with one
// DANFE component, which prints the loaded documents. Include this header for the whole
// component (collection and documents included).
#include "nfe/model/kvnfe_configuracoes.h"
#include "nfe/reader/kvnfe_notas.h"

#include <QObject>
#include <QString>

#include <memory>

// The side of the DANFE component that the NF-e component talks to; the DANFE component
// derives from it. The link holds on both sides: linking either side links the other,
// linking elsewhere unlinks the previous partner, and destroying either side unlinks both.
class TKvVinculoDANFe {
public:
    virtual ~TKvVinculoDANFe();

    TKvNFe* KvNFe() const { return kvnfe_; }
    void SetKvNFe(TKvNFe* valor);

    // Prints ANFe alone or, when it is null, every document of the linked component.
    virtual void ImprimirDANFE(const TNFe* ANFe = nullptr) = 0;
    // The layout kind each new document takes as its tpImp.
    virtual TpcnTipoImpressao TipoDANFE() const = 0;

protected:
    TKvVinculoDANFe() = default;
    TKvVinculoDANFe(const TKvVinculoDANFe&) = delete;
    TKvVinculoDANFe& operator=(const TKvVinculoDANFe&) = delete;

private:
    TKvNFe* kvnfe_ = nullptr;
};

class TKvNFe : public QObject {
public:
    explicit TKvNFe(QObject* AOwner = nullptr);
    ~TKvNFe() override;

    TConfiguracoesNFe& Configuracoes() { return configuracoes_; }
    const TConfiguracoesNFe& Configuracoes() const { return configuracoes_; }
    TNotasFiscais& NotasFiscais() { return *notasFiscais_; }

    TKvVinculoDANFe* DANFE() const { return danfe_; }
    void SetDANFE(TKvVinculoDANFe* valor);

    // "NFCe" for the consumer invoice model, else "NFe".
    QString GetNomeModeloDFe() const;
    // The namespace of the NF-e layout's documents.
    static QString GetNameSpaceURI();

private:
    TConfiguracoesNFe configuracoes_;
    std::unique_ptr<TNotasFiscais> notasFiscais_;
    TKvVinculoDANFe* danfe_ = nullptr;
};
