#pragma once
// The NF-e document model, header and parties: the signed block's identification, the
// identification group with its referenced documents, issuer, tax-office issue, recipient,
// pick-up and delivery places and the parties authorised to obtain the XML.
//
// Every class of the model is plain data: groups are members created and freed with their
// parent, lists are owning object lists, and copying any class (its copy assignment is the
// Assign of the document model) copies every field, sub-group and list item, so copy and
// source share nothing afterwards. Nothing points back to its parent.
#include "nfe/model/kvcurrency.h"
#include "nfe/model/kvnfe_enumeracoes.h"
#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvdatetime.h"

#include <QString>

// The identification of the signed block (infNFe).
struct TInfNFe {
    QString ID; // the Id attribute: "NFe" followed by the 44-digit access key

    TInfNFe() = default;
    // A copy takes the version as read, so a stored 0 becomes 2.0 in the copy.
    TInfNFe(const TInfNFe& Source) : ID(Source.ID), versao_(Source.Versao()) {}
    TInfNFe& operator=(const TInfNFe& Source) {
        ID = Source.ID;
        versao_ = Source.Versao();
        return *this;
    }
    void Assign(const TInfNFe& Source) { *this = Source; }

    // The layout version: 2.0 while the stored value is 0 or less (layouts before the
    // version attribute was required).
    double Versao() const { return versao_ <= 0 ? 2.0 : versao_; }
    void SetVersao(double Versao) { versao_ = Versao; }
    // The version as an XML attribute, e.g. versao="4.00".
    QString VersaoStr() const;

    bool operator==(const TInfNFe& other) const {
        return ID == other.ID && Versao() == other.Versao();
    }

private:
    double versao_ = 0;
};

// A referenced paper invoice (model 1 or 1A).
struct TRefNF {
    int cUF{};
    QString AAMM; // year and month of issue
    QString CNPJ;
    int modelo{};
    int serie{};
    int nNF{};
    bool operator==(const TRefNF&) const = default;
};

// A referenced rural producer's invoice.
struct TRefNFP {
    int cUF{};
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString modelo;
    int serie{};
    int nNF{};
    bool operator==(const TRefNFP&) const = default;
};

// A referenced fiscal coupon.
struct TRefECF {
    TpcnECFModRef modelo{};
    QString nECF;
    QString nCOO;
    bool operator==(const TRefECF&) const = default;
};

struct TNFrefCollectionItem {
    QString refNFe; // access key of a referenced NF-e
    QString refCTe; // access key of a referenced CT-e
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
    bool operator==(const TNFrefCollectionItem&) const = default;
};
using TNFrefCollection = TKvObjectList<TNFrefCollectionItem>;

// Identification (ide).
struct TIde {
    int cUF{}; // IBGE code of the issuer's state
    int cNF{}; // numeric code inside the access key
    QString natOp;
    TpcnIndicadorPagamento indPag{}; // older layouts
    int modelo{};
    int serie{};
    int nNF{};
    TDateTime dEmi{};    // date (older layouts) or date and time of issue
    TDateTime dSaiEnt{}; // date (and time) of exit or entry
    TDateTime hSaiEnt{}; // time of exit or entry of the older layouts
    TpcnTipoNFe tpNF{};
    TpcnDestinoOperacao idDest{};
    int cMunFG{}; // municipality of the taxable event
    TNFrefCollection NFref;
    TpcnTipoImpressao tpImp{};
    TpcnTipoEmissao tpEmis{};
    int cDV{}; // check digit of the access key
    TpcnTipoAmbiente tpAmb{};
    TpcnFinalidadeNFe finNFe{};
    TpcnConsumidorFinal indFinal{};
    TpcnPresencaComprador indPres{};
    TindIntermed indIntermed{};
    TpcnProcessoEmissao procEmi{};
    QString verProc;
    TDateTime dhCont{}; // entry into contingency
    QString xJust;      // reason for the contingency
    bool operator==(const TIde&) const = default;
};

// The address fields shared by issuer and recipient.
struct TEnderecoNFe {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun{}; // IBGE municipality code
    QString xMun;
    QString UF;
    int CEP{};
    int cPais{};
    QString xPais;
    QString fone;
    bool operator==(const TEnderecoNFe&) const = default;
};

struct TenderEmit : TEnderecoNFe {
    bool operator==(const TenderEmit&) const = default;
};

struct TenderDest : TEnderecoNFe {
    bool operator==(const TenderDest&) const = default;
};

// Issuer (emit).
struct TEmit {
    QString CNPJCPF;
    QString xNome;
    QString xFant; // trade name
    TenderEmit EnderEmit;
    QString IE;   // state registration
    QString IEST; // state registration as tax substitute
    QString IM;   // municipal registration
    QString CNAE;
    TpcnCRT CRT = crtRegimeNormal;
    QString CRTEscrito; // the code as written when CRT is crtNaoListado
    bool operator==(const TEmit&) const = default;
};

// Issue by a tax office (avulsa).
struct TAvulsa {
    QString CNPJ;
    QString xOrgao;
    QString matr;    // registration of the agent
    QString xAgente; // agent's name
    QString fone;
    QString UF;
    QString nDAR; // number of the collection document
    TDateTime dEmi{};
    Currency vDAR;
    QString repEmi; // issuing department
    TDateTime dPag{};
    bool operator==(const TAvulsa&) const = default;
};

// Recipient (dest).
struct TDest {
    QString CNPJCPF;
    QString idEstrangeiro; // foreign identifier
    QString xNome;
    TenderDest EnderDest;
    TpcnindIEDest indIEDest{};
    QString IE;
    QString ISUF; // SUFRAMA registration
    QString IM;
    QString Email;
    bool operator==(const TDest&) const = default;
};

// The pick-up and the delivery place: an address with its party; their country has no
// default.
struct TLocalNFe : TEnderecoNFe {
    QString CNPJCPF;
    QString xNome;
    QString Email;
    QString IE;
    bool operator==(const TLocalNFe&) const = default;
};

struct TRetirada : TLocalNFe {
    bool operator==(const TRetirada&) const = default;
};

struct TEntrega : TLocalNFe {
    bool operator==(const TEntrega&) const = default;
};

// A party authorised to obtain the XML.
struct TautXMLCollectionItem {
    QString CNPJCPF;
    bool operator==(const TautXMLCollectionItem&) const = default;
};
using TautXMLCollection = TKvObjectList<TautXMLCollectionItem>;
