#pragma once
// The NF-e component's settings and exceptions. Of the component's settings this program
// reads four: the model, the layout version and the emission type of new documents, and the
// environment (production or homologation) they are written for.
#include "nfe/model/kvnfe_enumeracoes.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_texto.h"

struct TConfiguracoesNFe {
    struct TGeral {
        TpcnModeloDF ModeloDF = moNFe;
        TpcnVersaoDF VersaoDF = ve400;
        TpcnTipoEmissao FormaEmissao = teNormal;
    };
    struct TWebServices {
        TpcnTipoAmbiente Ambiente = taProducao;
    };

    TGeral Geral;
    TWebServices WebServices;
};

// Failures of the document components.
class EKvDFeException : public Exception {
public:
    explicit EKvDFeException(const QString& Msg) : Exception(TextoNativo(Msg)) {}
};

// Failures of the NF-e component and its document collection.
class EKvNFeException : public EKvDFeException {
public:
    using EKvDFeException::EKvDFeException;
};
