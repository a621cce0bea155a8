#pragma once
// The NF-e document model after the items: totals, transport, billing, payments,
// intermediary, additional data, export, purchase, sugar cane, technical contact,
// supplementary data, signature and authorisation protocol. Copying follows the rule of
// kvnfe_ide.h.
#include "nfe/model/kvcurrency.h"
#include "nfe/model/kvnfe_enumeracoes.h"
#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvdatetime.h"

#include <QString>

// Document totals.
struct TICMSTot {
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    Currency vFCP;
    Currency vBCST;
    Currency vST;
    Currency vFCPST;
    Currency vFCPSTRet;
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    Currency vNF;
    Currency vTotTrib;
    bool operator==(const TICMSTot&) const = default;
};

// Service totals.
struct TISSQNtot {
    Currency vServ;
    Currency vBC;
    Currency vISS;
    Currency vPIS;
    Currency vCOFINS;
    TDateTime dCompet{}; // date of the service
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    TpcnRegTribISSQN cRegTrib{};
    bool operator==(const TISSQNtot&) const = default;
};

// Withheld taxes.
struct TretTrib {
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;
    Currency vBCRetPrev;
    Currency vRetPrev;
    bool operator==(const TretTrib&) const = default;
};

struct TTotal {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    bool operator==(const TTotal&) const = default;
};

// The carrier.
struct TTransporta {
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
    bool operator==(const TTransporta&) const = default;
};

// ICMS withheld on transport.
struct TretTransp {
    Currency vServ;
    Currency vBCRet;
    Currency pICMSRet;
    Currency vICMSRet;
    QString CFOP;
    int cMunFG{};
    bool operator==(const TretTransp&) const = default;
};

// The fields shared by the vehicle and each trailer.
struct TVeiculoNFe {
    QString placa;
    QString UF;
    QString RNTC;
    bool operator==(const TVeiculoNFe&) const = default;
};

struct TveicTransp : TVeiculoNFe {
    bool operator==(const TveicTransp&) const = default;
};

struct TreboqueCollectionItem : TVeiculoNFe {
    bool operator==(const TreboqueCollectionItem&) const = default;
};
using TreboqueCollection = TKvObjectList<TreboqueCollectionItem>;

// A seal.
struct TLacresCollectionItem {
    QString nLacre;
    bool operator==(const TLacresCollectionItem&) const = default;
};
using TLacresCollection = TKvObjectList<TLacresCollectionItem>;

// One kind of volume.
struct TVolCollectionItem {
    int qVol{};
    QString esp;
    QString marca;
    QString nVol;
    Currency pesoL;
    Currency pesoB;
    TLacresCollection Lacres;
    bool operator==(const TVolCollectionItem&) const = default;
};
using TVolCollection = TKvObjectList<TVolCollectionItem>;

struct TTransp {
    TpcnModalidadeFrete modFrete{};
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TreboqueCollection Reboque;
    QString vagao; // wagon
    QString balsa; // ferry
    bool operator==(const TTransp&) const = default;
};

// The invoice of the billing group.
struct TFat {
    QString nFat;
    Currency vOrig;
    Currency vDesc;
    Currency vLiq;
    bool operator==(const TFat&) const = default;
};

// An instalment.
struct TDupCollectionItem {
    QString nDup;
    TDateTime dVenc{};
    Currency vDup;
    bool operator==(const TDupCollectionItem&) const = default;
};
using TDupCollection = TKvObjectList<TDupCollectionItem>;

struct TCobr {
    TFat Fat;
    TDupCollection Dup;
    bool operator==(const TCobr&) const = default;
};

// A payment; a new one has no payment indicator and no card brand.
struct TpagCollectionItem {
    TpcnIndicadorPagamento indPag = ipNenhum;
    TpcnFormaPagamento tPag{};
    QString tPagEscrito; // the code as written when tPag is fpNaoListado
    QString xPag;        // description of another means
    Currency vPag;
    TtpIntegra tpIntegra{};
    QString CNPJ; // card processor
    TpcnBandeiraCartao tBand = bcNenhum;
    QString tBandEscrito; // the code as written when tBand is bcNaoListada
    QString cAut;         // authorisation code of the card payment
    bool operator==(const TpagCollectionItem&) const = default;
};

// The payments, with the change given.
class TpagCollection : public TKvObjectList<TpagCollectionItem> {
public:
    Currency vTroco;
    void Assign(const TpagCollection& Source) { *this = Source; }
    bool operator==(const TpagCollection&) const = default;
};

// The intermediary platform of the sale.
struct TinfIntermed {
    QString CNPJ;
    QString idCadIntTran;
    bool operator==(const TinfIntermed&) const = default;
};

// The fields of an observation for the taxpayer or for the tax authority.
struct TObservacaoNFe {
    QString xCampo;
    QString xTexto;
    bool operator==(const TObservacaoNFe&) const = default;
};

struct TobsContCollectionItem : TObservacaoNFe {
    bool operator==(const TobsContCollectionItem&) const = default;
};
using TobsContCollection = TKvObjectList<TobsContCollectionItem>;

struct TobsFiscoCollectionItem : TObservacaoNFe {
    bool operator==(const TobsFiscoCollectionItem&) const = default;
};
using TobsFiscoCollection = TKvObjectList<TobsFiscoCollectionItem>;

// A referenced process.
struct TprocRefCollectionItem {
    QString nProc;
    TpcnIndicadorProcesso indProc{};
    bool operator==(const TprocRefCollectionItem&) const = default;
};
using TprocRefCollection = TKvObjectList<TprocRefCollectionItem>;

// Additional information.
struct TInfAdic {
    QString infAdFisco; // for the tax authority
    QString infCpl;     // complementary information
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
    bool operator==(const TInfAdic&) const = default;
};

struct TExporta {
    QString UFembarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
    bool operator==(const TExporta&) const = default;
};

struct TCompra {
    QString xNEmp; // commitment note
    QString xPed;  // order
    QString xCont; // contract
    bool operator==(const TCompra&) const = default;
};

// A daily sugar-cane supply.
struct TForDiaCollectionItem {
    int dia{};
    Currency qtde;
    bool operator==(const TForDiaCollectionItem&) const = default;
};
using TForDiaCollection = TKvObjectList<TForDiaCollectionItem>;

// A deduction.
struct TDeducCollectionItem {
    QString xDed;
    Currency vDed;
    bool operator==(const TDeducCollectionItem&) const = default;
};
using TDeducCollection = TKvObjectList<TDeducCollectionItem>;

// Sugar-cane supply.
struct TCana {
    QString safra; // harvest
    QString ref;   // reference month
    TForDiaCollection fordia;
    double qTotMes{}; // totals of the month, the previous months and overall
    double qTotAnt{};
    double qTotGer{};
    TDeducCollection deduc;
    Currency vFor;
    Currency vTotDed;
    Currency vLiqFor;
    bool operator==(const TCana&) const = default;
};

// The technical contact of the issuing software.
struct TinfRespTec {
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT{};
    QString hashCSRT;
    bool operator==(const TinfRespTec&) const = default;
};

// Supplementary data of the consumer invoice.
struct TinfNFeSupl {
    QString qrCode;   // QR-code content
    QString urlChave; // address for looking up the access key
    bool operator==(const TinfNFeSupl&) const = default;
};

// The values of the XML signature.
struct TSignature {
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;
    void Assign(const TSignature& Source) { *this = Source; }
    // Empties the four texts.
    void Clear() { *this = TSignature(); }
    bool operator==(const TSignature&) const = default;
};

// The authorisation protocol.
struct TProcNFe {
    TpcnTipoAmbiente tpAmb{};
    QString verAplic;
    QString chNFe; // access key (44 digits)
    TDateTime dhRecbto{};
    QString nProt;
    QString digVal;
    int cStat{};
    QString xMotivo;
    QString Versao;
    int cMsg{};
    QString xMsg;
    void Assign(const TProcNFe& Source) { *this = Source; }
    bool operator==(const TProcNFe&) const = default;
};

// The registered cancellation event (procEventoNFe of type 110111) that came with the
// document, when one did; its status is 0 otherwise.
struct TCancelamentoNFe {
    int cStat{}; // 135, 136 or 155: the registration of the event
    QString nProt;
    TDateTime dhRegEvento{};
    QString xJust;
    bool Registrado() const { return cStat != 0; }
    bool operator==(const TCancelamentoNFe&) const = default;
};
