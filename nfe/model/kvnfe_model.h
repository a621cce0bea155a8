#pragma once
// The NF-e document: one electronic invoice in memory as a tree of plain data whose classes
// and fields follow the groups and tags of the NF-e XML layout 4.00 (earlier layouts fill
// the same fields). The model validates and computes nothing; every field holds what was
// read into it. Include this header for the whole model.
#include "nfe/model/kvnfe_det.h"
#include "nfe/model/kvnfe_ide.h"
#include "nfe/model/kvnfe_total.h"

struct TNFe {
    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;
    // Not part of the NF-e itself: the cancellation the file registered for it.
    TCancelamentoNFe cancelamento;

    // A new document: layout version unset (it reads as 2.0), and the issuer's and the
    // recipient's country Brazil.
    TNFe();

    // Makes this document a copy of Source, lists included; the two share nothing.
    void Assign(const TNFe& Source) { *this = Source; }

    // Whether the note stands cancelled: by a registered cancellation event, or by the
    // status of its protocol (the statuses the DANFE prints "NF-e CANCELADA" for).
    bool Cancelada() const;

    bool operator==(const TNFe&) const = default;
};
