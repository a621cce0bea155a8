#pragma once
// The NF-e document model, items and taxes: one TDetCollectionItem per invoice item with its
// product (and the product's import, export, batch, vehicle, medicine, weapon and fuel
// groups) and its taxes. Every tax group exists whether or not the document has it; an
// absent group keeps its zero defaults. Copying follows the rule of kvnfe_ide.h.
#include "nfe/model/kvcurrency.h"
#include "nfe/model/kvnfe_enumeracoes.h"
#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvdatetime.h"

#include <QString>

// A nomenclature of value and origin.
struct TNVECollectionItem {
    QString NVE;
    bool operator==(const TNVECollectionItem&) const = default;
};
using TNVECollection = TKvObjectList<TNVECollectionItem>;

// An addition of an import declaration.
struct TAdiCollectionItem {
    int nAdicao{};
    int nSeqAdi{};
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
    bool operator==(const TAdiCollectionItem&) const = default;
};
using TAdiCollection = TKvObjectList<TAdiCollectionItem>;

// An import declaration.
struct TDICollectionItem {
    QString nDi;
    TDateTime dDi{};
    QString xLocDesemb; // place of clearance
    QString UFDesemb;
    TDateTime dDesemb{};
    TpcnTipoViaTransp tpViaTransp{};
    Currency vAFRMM;
    TpcnTipoIntermedio tpIntermedio{};
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
    bool operator==(const TDICollectionItem&) const = default;
};
using TDICollection = TKvObjectList<TDICollectionItem>;

struct TdetExportCollectionItem {
    QString nDraw;
    QString nRE;
    QString chNFe;
    Currency qExport;
    bool operator==(const TdetExportCollectionItem&) const = default;
};
using TdetExportCollection = TKvObjectList<TdetExportCollectionItem>;

// A batch.
struct TRastroCollectionItem {
    QString nLote;
    Currency qLote;
    TDateTime dFab{};
    TDateTime dVal{};
    QString cAgreg;
    bool operator==(const TRastroCollectionItem&) const = default;
};
using TRastroCollection = TKvObjectList<TRastroCollectionItem>;

// A medicine.
struct TmedCollectionItem {
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Currency qLote;
    TDateTime dFab{};
    TDateTime dVal{};
    Currency vPMC; // maximum consumer price
    bool operator==(const TmedCollectionItem&) const = default;
};
using TmedCollection = TKvObjectList<TmedCollectionItem>;

// A weapon.
struct TarmaCollectionItem {
    TpcnTipoArma tpArma{};
    QString nSerie;
    QString nCano;
    QString descr;
    bool operator==(const TarmaCollectionItem&) const = default;
};
using TarmaCollection = TKvObjectList<TarmaCollectionItem>;

// A new vehicle.
struct TveicProd {
    TpcnTipoOperacao tpOP{};
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString Cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb; // fuel code
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod{};
    int anoFab{};
    QString tpPint;
    int tpVeic{};
    int espVeic{};
    QString VIN;
    TpcnCondicaoVeiculo condVeic{};
    QString cMod;
    QString cCorDENATRAN;
    int lota{};
    int tpRest{};

    // The fuel's description, unaccented with " - " ("02 - GASOLINA"); a code outside the
    // list gives tpComb unchanged. The DANFE's accented texts are DescricaoCombustivel's.
    QString CombDescricao() const;

    bool operator==(const TveicProd&) const = default;
};

struct TCIDE {
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCIDE;
    bool operator==(const TCIDE&) const = default;
};

struct TICMSComb {
    Currency vBCICMS;
    Currency vICMS;
    Currency vBCICMSST;
    Currency vICMSST;
    bool operator==(const TICMSComb&) const = default;
};

struct TICMSInter {
    Currency vBCICMSSTDest;
    Currency vICMSSTDest;
    bool operator==(const TICMSInter&) const = default;
};

struct TICMSCons {
    Currency vBCICMSSTCons;
    Currency vICMSSTCons;
    QString UFcons;
    bool operator==(const TICMSCons&) const = default;
};

// The pump totaliser.
struct Tencerrante {
    int nBico{};
    int nBomba{};
    int nTanque{};
    Currency vEncIni;
    Currency vEncFin;
    bool operator==(const Tencerrante&) const = default;
};

// Fuel.
struct TComb {
    int cProdANP{};
    Currency pMixGN;
    QString descANP;
    Currency pGLP;
    Currency pGNn;
    Currency pGNi;
    Currency vPart;
    QString CODIF;
    Currency qTemp;
    QString UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    bool operator==(const TComb&) const = default;
};

// The product of an item.
struct TProd {
    QString cProd;
    int nItem{}; // the nItem attribute of the item
    QString cEAN;
    QString cBarra;
    QString xProd;
    QString NCM;
    TNVECollection NVE;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Currency qCom;
    double vUnCom{};
    // The unit prices as the XML writes them, every digit of up to 21 (a double holds 15);
    // empty for a price set in code, which prints from its number.
    QString vUnComEscrito;
    Currency vProd;
    QString cEANTrib;
    QString cBarraTrib;
    QString uTrib;
    Currency qTrib;
    double vUnTrib{};
    QString vUnTribEscrito;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    TpcnIndicadorTotal IndTot{};
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    QString CEST;
    TpcnIndEscala indEscala = ieNenhum;
    QString CNPJFab;
    QString cBenef;
    bool operator==(const TProd&) const = default;
};

// One flat record for every ICMS group of the layout; CST or CSOSN tells which group the
// values came from.
struct TICMS {
    TpcnOrigemMercadoria orig{};
    TpcnCSTIcms CST{};
    TpcnCSOSNIcms CSOSN{};
    // The codes as written, each when its value is the NaoListado one.
    QString origEscrito;
    QString CSTEscrito;
    QString CSOSNEscrito;
    TpcnDeterminacaoBaseIcms modBC{};
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    TpcnDeterminacaoBaseIcmsST modBCST{};
    Currency pMVAST;
    Currency pRedBCST;
    Currency vBCST;
    Currency pICMSST;
    Currency vICMSST;
    QString UFST;
    Currency pBCOp;
    Currency vBCSTRet;
    Currency vICMSSTRet;
    TpcnMotivoDesoneracaoICMS motDesICMS{};
    Currency pCredSN;
    Currency vCredICMSSN;
    Currency vBCSTDest;
    Currency vICMSSTDest;
    Currency vICMSDeson;
    Currency vICMSOp;
    Currency pDif;
    Currency vICMSDif;
    Currency vBCFCP;
    Currency pFCP;
    Currency vFCP;
    Currency vBCFCPST;
    Currency pFCPST;
    Currency vFCPST;
    Currency vBCFCPSTRet;
    Currency pFCPSTRet;
    Currency vFCPSTRet;
    Currency pST;
    Currency pRedBCEfet;
    Currency vBCEfet;
    Currency pICMSEfet;
    Currency vICMSEfet;
    Currency vICMSSubstituto;
    Currency vICMSSTDeson;
    TpcnMotivoDesoneracaoICMS motDesICMSST{};
    Currency pFCPDif;
    Currency vFCPDif;
    Currency vFCPEfet;
    bool operator==(const TICMS&) const = default;
};

// Interstate sale to a final consumer.
struct TICMSUFDest {
    Currency vBCUFDest;
    Currency vBCFCPUFDest;
    Currency pFCPUFDest;
    Currency pICMSUFDest;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    bool operator==(const TICMSUFDest&) const = default;
};

struct TIPI {
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo{};
    QString cEnq;
    TpcnCstIpi CST{};
    Currency vBC;
    Currency qUnid;
    Currency vUnid;
    Currency pIPI;
    Currency vIPI;
    bool operator==(const TIPI&) const = default;
};

// Import tax.
struct TII {
    Currency vBc;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;
    bool operator==(const TII&) const = default;
};

struct TPIS {
    TpcnCstPis CST{};
    Currency vBC;
    Currency pPIS;
    Currency vPIS;
    Currency qBCProd;
    Currency vAliqProd;
    bool operator==(const TPIS&) const = default;
};

struct TPISST {
    Currency vBc;
    Currency pPis;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vPIS;
    TIndSomaPISST indSomaPISST{};
    bool operator==(const TPISST&) const = default;
};

struct TCOFINS {
    TpcnCstCofins CST{};
    Currency vBC;
    Currency pCOFINS;
    Currency vCOFINS;
    Currency vBCProd; // a further quantity field the reader leaves at 0
    Currency vAliqProd;
    Currency qBCProd;
    bool operator==(const TCOFINS&) const = default;
};

struct TCOFINSST {
    Currency vBC;
    Currency pCOFINS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST{};
    bool operator==(const TCOFINSST&) const = default;
};

// Service tax.
struct TISSQN {
    Currency vBC;
    Currency vAliq;
    Currency vISSQN;
    int cMunFG{};
    QString cListServ;
    TpcnISSQNcSitTrib cSitTrib{};
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    TpcnindISSRet indISSRet{};
    Currency vISSRet;
    TpcnindISS indISS{};
    QString cServico;
    int cMun{};
    int cPais{};
    QString nProcesso;
    TpcnindIncentivo indIncentivo{};
    bool operator==(const TISSQN&) const = default;
};

// The taxes of an item.
struct TImposto {
    Currency vTotTrib; // approximate total of taxes
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    bool operator==(const TImposto&) const = default;
};

// One item of the invoice.
struct TDetCollectionItem {
    TProd Prod;
    TImposto Imposto;
    Currency pDevol;    // percentage of goods returned
    Currency vIPIDevol; // IPI value returned
    QString infAdProd;  // additional information of the item
    void Assign(const TDetCollectionItem& Source) { *this = Source; }
    bool operator==(const TDetCollectionItem&) const = default;
};
using TDetCollection = TKvObjectList<TDetCollectionItem>;
