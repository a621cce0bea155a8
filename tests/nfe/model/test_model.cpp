/*
 * Tests the NFe document model. It checks the defaults of a new TNFe and of items made by each
 * list's New, the version attribute text, list indexing and item replacement, and deep copying by
 * Assign and list assignment. A helper builds a document with content in every group and in nested
 * lists. The copy tests change and free that source afterwards to show the copy holds its own
 * data. Lists are read with Items, which throws EListError for an index outside 0 to Count() - 1.
 */
#include "nfe/model/kvnfe_model.h"

#include "tests/nfe/nfe_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(NFeModel, NewDocumentHeaderAndParties) {
    // A new document reports version 2.0, written as the attribute versao="2.00".
    const TNFe nfe;
    EXPECT_EQ(nfe.infNFe.ID, "");
    EXPECT_EQ(nfe.infNFe.Versao(), 2.0);
    EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"2.00\"");

    const TIde& ide = nfe.Ide;
    EXPECT_EQ(ide.cUF, 0);
    EXPECT_EQ(ide.cNF, 0);
    EXPECT_EQ(ide.natOp, "");
    EXPECT_EQ(ide.modelo, 0);
    EXPECT_EQ(ide.dEmi, 0.0);
    EXPECT_EQ(ide.dhCont, 0.0);
    EXPECT_EQ(ide.indPag, ipVista);
    EXPECT_EQ(ide.tpNF, tnEntrada);
    EXPECT_EQ(ide.idDest, doInterna);
    EXPECT_EQ(ide.tpImp, tiSemGeracao);
    EXPECT_EQ(ide.tpEmis, teNormal);
    EXPECT_EQ(ide.tpAmb, taProducao);
    EXPECT_EQ(ide.finNFe, fnNormal);
    EXPECT_EQ(ide.indFinal, cfNao);
    EXPECT_EQ(ide.indPres, pcNao);
    EXPECT_EQ(ide.indIntermed, iiSemOperacao);
    EXPECT_EQ(ide.procEmi, peAplicativoContribuinte);
    EXPECT_EQ(ide.NFref.Count(), 0);

    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.Emit.CNPJCPF, "");
    // Sender and recipient addresses share the TEnderecoNFe base and default to country 1058 named
    // BRASIL. The casts give the braced list one element type so the loop visits both.
    for (const TEnderecoNFe* endereco : {static_cast<const TEnderecoNFe*>(&nfe.Emit.EnderEmit),
                                         static_cast<const TEnderecoNFe*>(&nfe.Dest.EnderDest)}) {
        EXPECT_EQ(endereco->cPais, 1058);
        EXPECT_EQ(endereco->xPais, "BRASIL");
        EXPECT_EQ(endereco->nro, "");
        EXPECT_EQ(endereco->CEP, 0);
    }
    EXPECT_EQ(nfe.Avulsa.vDAR, Currency());
    EXPECT_EQ(nfe.Avulsa.dPag, 0.0);
    EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
    EXPECT_EQ(nfe.Dest.Email, "");
    // Retirada and Entrega share the TLocalNFe base, checked the same way.
    for (const TLocalNFe* local : {static_cast<const TLocalNFe*>(&nfe.Retirada),
                                   static_cast<const TLocalNFe*>(&nfe.Entrega)}) {
        EXPECT_EQ(local->cPais, 0); // places have no default country
        EXPECT_EQ(local->xPais, "");
    }
    EXPECT_EQ(nfe.autXML.Count(), 0);
    EXPECT_EQ(nfe.Det.Count(), 0);
}

TEST(NFeModel, NewDocumentTotalsTransportPaymentAndProtocol) {
    const TNFe nfe;
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Currency());
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);
    EXPECT_EQ(nfe.Total.ISSQNtot.dCompet, 0.0);
    EXPECT_EQ(nfe.Total.retTrib.vRetPrev, Currency());
    EXPECT_EQ(nfe.Transp.modFrete, mfContaEmitente);
    EXPECT_EQ(nfe.Transp.retTransp.cMunFG, 0);
    EXPECT_EQ(nfe.Transp.Vol.Count(), 0);
    EXPECT_EQ(nfe.Transp.Reboque.Count(), 0);
    EXPECT_EQ(nfe.Cobr.Fat.vLiq, Currency());
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.pag.vTroco, Currency());
    // The three counts are summed so one expectation checks that all three lists are empty.
    EXPECT_EQ(nfe.InfAdic.obsCont.Count() + nfe.InfAdic.obsFisco.Count() +
                  nfe.InfAdic.procRef.Count(),
              0);
    EXPECT_EQ(nfe.cana.fordia.Count() + nfe.cana.deduc.Count(), 0);
    EXPECT_EQ(nfe.cana.qTotGer, 0.0);
    EXPECT_EQ(nfe.infRespTec.idCSRT, 0);
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "");
    // The signature is compared as a whole with a default TSignature through its equality
    // operator.
    EXPECT_EQ(nfe.signature, TSignature());
    EXPECT_EQ(nfe.procNFe.chNFe, "");
    EXPECT_EQ(nfe.procNFe.nProt, "");
    EXPECT_EQ(nfe.procNFe.cStat, 0);
    EXPECT_EQ(nfe.procNFe.tpAmb, taProducao);
}

TEST(NFeModel, NewListItemsHaveTheirDefaults) {
    TNFe nfe;
    // New appends an item and returns a reference to it. That reference is used here to read the
    // payment defaults.
    const TpagCollectionItem& pagamento = nfe.pag.New();
    EXPECT_EQ(pagamento.indPag, ipNenhum);
    // tBand is cast to int so its default can be compared as the number 255.
    EXPECT_EQ(static_cast<int>(pagamento.tBand), 255);
    EXPECT_EQ(pagamento.tPag, fpDinheiro);
    EXPECT_EQ(pagamento.tpIntegra, tiNaoInformado);

    // New and Add both append, so two items follow. ref is read after Add grew the list, so the
    // first item must keep its address as the list grows.
    TNFrefCollectionItem& ref = nfe.Ide.NFref.New();
    nfe.Ide.NFref.Add();
    EXPECT_EQ(nfe.Ide.NFref.Count(), 2);
    EXPECT_EQ(ref.RefNF, TRefNF());
    EXPECT_EQ(ref.RefNFP.modelo, "");
    EXPECT_EQ(ref.RefECF.modelo, ECFModRefVazio);

    // New and Add return the new item, so chained calls check that nested lists in a fresh item
    // start empty.
    EXPECT_EQ(nfe.Transp.Vol.New().Lacres.Count(), 0);
    EXPECT_EQ(nfe.InfAdic.procRef.New().indProc, ipSEFAZ);
    EXPECT_EQ(nfe.Det.New().Prod.DI.Add().adi.Count(), 0);
}

TEST(NFeModel, NewItemHasEveryGroupWithZeroValues) {
    const TDetCollectionItem item;
    const TProd& prod = item.Prod;
    EXPECT_EQ(prod.indEscala, ieNenhum);
    EXPECT_EQ(prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(prod.vUnCom, 0.0);
    EXPECT_EQ(prod.qCom, Currency());
    // The six product lists are summed to check that all are empty in one expectation.
    EXPECT_EQ(prod.NVE.Count() + prod.DI.Count() + prod.detExport.Count() + prod.rastro.Count() +
                  prod.med.Count() + prod.arma.Count(),
              0);
    // veicProd is compared whole with a default TveicProd, then two of its enum defaults are
    // checked by value.
    EXPECT_EQ(prod.veicProd, TveicProd());
    EXPECT_EQ(prod.veicProd.tpOP, toVendaConcessionaria);
    EXPECT_EQ(prod.veicProd.condVeic, cvAcabado);
    EXPECT_EQ(prod.comb.cProdANP, 0);
    EXPECT_EQ(prod.comb.encerrante.vEncFin, Currency());
    EXPECT_EQ(prod.comb.ICMSCons.UFcons, "");

    const TImposto& imposto = item.Imposto;
    EXPECT_EQ(imposto.vTotTrib, Currency());
    EXPECT_EQ(imposto.ICMS.CST, cst00);
    EXPECT_EQ(imposto.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(imposto.ICMS.orig, oeNacional);
    EXPECT_EQ(imposto.ICMS.modBC, dbiMargemValorAgregado);
    EXPECT_EQ(imposto.ICMS.modBCST, dbisPrecoTabelado);
    EXPECT_EQ(imposto.ICMS.motDesICMS, mdiTaxi);
    EXPECT_EQ(imposto.ICMS.vICMS, Currency());
    EXPECT_EQ(imposto.IPI.CST, ipi00);
    EXPECT_EQ(imposto.IPI.qSelo, 0);
    EXPECT_EQ(imposto.II.vII, Currency());
    EXPECT_EQ(imposto.PIS.CST, pis01);
    EXPECT_EQ(imposto.PISST.indSomaPISST, ispNenhum);
    EXPECT_EQ(imposto.COFINS.CST, cof01);
    EXPECT_EQ(imposto.COFINSST.indSomaCOFINSST, iscNenhum);
    EXPECT_EQ(imposto.ISSQN.cSitTrib, ISSQNcSitTribVazio);
    EXPECT_EQ(imposto.ISSQN.indISSRet, iirSim);
    EXPECT_EQ(imposto.ISSQN.indISS, iiExigivel);
    EXPECT_EQ(imposto.ISSQN.indIncentivo, iiSim);
    EXPECT_EQ(imposto.ICMSUFDest.vICMSUFRemet, Currency());
    EXPECT_EQ(item.pDevol, Currency());
    EXPECT_EQ(item.infAdProd, "");
}

TEST(NFeModel, VersionAttributeText) {
    // For these cases, SetVersao stores 2.0 for zero or negative input and keeps other values,
    // including 1.5, as given. VersaoStr writes the stored number with two decimals, so 3.1 gives
    // versao="3.10".
    const struct {
        double versao;
        double lida;
        const char* atributo;
    } casos[] = {{0, 2.0, "versao=\"2.00\""}, {-1, 2.0, "versao=\"2.00\""},
                 {4, 4.0, "versao=\"4.00\""}, {3.1, 3.1, "versao=\"3.10\""},
                 {2, 2.0, "versao=\"2.00\""}, {1.5, 1.5, "versao=\"1.50\""}};
    for (const auto& caso : casos) {
        TInfNFe inf;
        inf.SetVersao(caso.versao);
        EXPECT_EQ(inf.Versao(), caso.lida) << caso.versao;
        EXPECT_EQ(inf.VersaoStr(), caso.atributo) << caso.versao;
    }
}

TEST(NFeModel, ReplacingAnItemFreesTheOldOneAndBadIndexesRaise) {
    // SetItem takes ownership of the unique_ptr and puts it at index 0 in place of the old item,
    // so the count stays 1. An index past a one-item list, any index on an empty list, or a
    // negative index must throw EListError.
    TNFe nfe;
    nfe.Ide.NFref.New().refNFe = "antiga";
    auto nova = std::make_unique<TNFrefCollectionItem>();
    nova->refNFe = "nova";
    nfe.Ide.NFref.SetItem(0, std::move(nova));
    EXPECT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.Ide.NFref.Items(0).refNFe, "nova");
    EXPECT_THROW(nfe.Ide.NFref.Items(1), EListError);
    EXPECT_THROW(nfe.Det.Items(0), EListError);
    EXPECT_THROW(nfe.pag.Items(-1), EListError);
}

// A document with something in every group and list.
std::unique_ptr<TNFe> DocumentoCompleto() {
    // The document is returned through unique_ptr so tests can free the source with reset. It
    // fills lists nested up to three deep (Det, DI, adi; Vol, Lacres), the largest document total,
    // and doubles with ten decimals. A copy that shares items, loses nesting or rounds would then
    // fail the comparisons.
    auto nfe = std::make_unique<TNFe>();
    nfe->infNFe.ID = "NFe3523";
    nfe->infNFe.SetVersao(4);
    nfe->Ide.nNF = 123;
    nfe->Ide.dEmi = 45000.5;
    nfe->Ide.tpNF = tnSaida;
    nfe->Ide.NFref.New().RefNFP.modelo = "4";
    nfe->Emit.xNome = "Loja";
    nfe->Emit.EnderEmit.xMun = "Campinas";
    nfe->Avulsa.vDAR = Currency::fromText(u"10.5");
    nfe->Dest.EnderDest.UF = "SP";
    nfe->Retirada.xNome = "Depósito";
    nfe->Entrega.CEP = 13000000;
    nfe->autXML.New().CNPJCPF = "111";
    TDetCollectionItem& item = nfe->Det.New();
    item.Prod.cProd = "P1";
    item.Prod.vUnCom = 1.2345678901;
    item.Prod.NVE.New().NVE = "AA0001";
    TDICollectionItem& di = item.Prod.DI.New();
    di.nDi = "DI1";
    di.adi.New().nAdicao = 3;
    item.Prod.detExport.New().qExport = Currency(2);
    item.Prod.rastro.New().nLote = "L1";
    item.Prod.med.New().vPMC = Currency(9);
    item.Prod.arma.New().tpArma = taUsoRestrito;
    item.Prod.veicProd.tpComb = "02";
    item.Prod.comb.encerrante.nBico = 4;
    item.Imposto.ICMS.CST = cstRep60;
    item.Imposto.ISSQN.cListServ = "14.01";
    // This is the largest total the currency tests treat as a document total (13 whole digits, 2
    // decimals). It must print back as 9999999999999.9900.
    nfe->Total.ICMSTot.vNF = Currency::fromText(u"9999999999999.99");
    nfe->Transp.modFrete = mfSemFrete;
    nfe->Transp.Reboque.New().placa = "ABC1D23";
    nfe->Transp.Vol.New().Lacres.New().nLacre = "S1";
    nfe->Cobr.Dup.New().dVenc = 45030;
    nfe->pag.vTroco = Currency::fromText(u"0.5");
    nfe->pag.New().tPag = fpPagamentoInstantaneo;
    nfe->infIntermed.CNPJ = "222";
    nfe->InfAdic.infCpl = "obs";
    nfe->InfAdic.obsCont.New().xCampo = "campo";
    nfe->InfAdic.obsFisco.New().xTexto = "texto";
    nfe->InfAdic.procRef.New().indProc = ipOutros;
    nfe->exporta.UFembarq = "SP";
    nfe->compra.xPed = "PED";
    nfe->cana.qTotGer = 1.0000000001;
    nfe->cana.fordia.New().dia = 7;
    nfe->cana.deduc.New().vDed = Currency(1);
    nfe->infNFeSupl.qrCode = "qr";
    nfe->signature.DigestValue = "digest";
    nfe->procNFe.chNFe = "35230000000000000000550010000001231000001230";
    nfe->infRespTec.hashCSRT = "hash";
    return nfe;
}

TEST(NFeModel, AssignedDocumentOwnsEverythingItCopied) {
    auto origem = DocumentoCompleto();
    // This snapshot is copy-constructed before the source is changed, so it is the reference for
    // what the assigned copy must still hold.
    const TNFe instantaneo = *origem;
    TNFe copia;
    copia.Det.New(); // replaced by the assignment
    copia.Assign(*origem);
    EXPECT_EQ(copia, *origem);
    // Equality compares values, so only the differing addresses show that Assign made new items
    // instead of sharing the source's.
    EXPECT_NE(&copia.Det.Items(0), &origem->Det.Items(0));

    // Changing and then freeing the source leaves the copy as it was.
    origem->Det.Items(0).Prod.DI.Items(0).adi.Items(0).nAdicao = 99;
    origem->Transp.Vol.Items(0).Lacres.Clear();
    origem->pag.vTroco = Currency();
    origem.reset();
    // The source was changed at three nesting levels and then freed, yet the copy must still equal
    // the snapshot.
    EXPECT_EQ(copia, instantaneo);
    EXPECT_EQ(copia.Det.Items(0).Prod.DI.Items(0).adi.Items(0).nAdicao, 3);
    EXPECT_EQ(copia.Transp.Vol.Items(0).Lacres.Items(0).nLacre, "S1");
    EXPECT_EQ(copia.pag.vTroco, Currency::fromText(u"0.5"));
    EXPECT_EQ(copia.Total.ICMSTot.vNF.toString(), "9999999999999.9900");
    EXPECT_EQ(copia.infNFe.VersaoStr(), "versao=\"4.00\"");
}

TEST(NFeModel, CopiedVersionIsTheVersionAsRead) {
    // Assign copies the version as well: the source's default 2.0 overwrites the 4 set on the
    // target.
    TNFe origem;
    TNFe copia;
    copia.infNFe.SetVersao(4);
    copia.Assign(origem);
    EXPECT_EQ(copia.infNFe.Versao(), 2.0);
    EXPECT_EQ(copia, origem);
}

TEST(NFeModel, WritingAListCopiesTheGivenItems) {
    auto outro = DocumentoCompleto();
    TNFe nfe;
    // The two items added here must be dropped by the list assignment, leaving only the source's
    // one.
    nfe.pag.New();
    nfe.pag.New();
    nfe.pag = outro->pag;
    EXPECT_EQ(nfe.pag.Count(), 1);
    // vTroco belongs to the list itself, not to an item, and is copied by the list assignment too.
    EXPECT_EQ(nfe.pag.vTroco, Currency::fromText(u"0.5"));
    EXPECT_EQ(nfe.pag.Items(0).tPag, fpPagamentoInstantaneo);
    outro->pag.Items(0).tPag = fpCheque; // the caller keeps its own list
    EXPECT_EQ(nfe.pag.Items(0).tPag, fpPagamentoInstantaneo);

    TDetCollectionItem item;
    // TDetCollectionItem::Assign copies nested lists and the double exactly. The values are read
    // after the source is freed to show nothing is shared.
    item.Assign(outro->Det.Items(0));
    outro.reset();
    EXPECT_EQ(item.Prod.arma.Items(0).tpArma, taUsoRestrito);
    EXPECT_EQ(item.Prod.vUnCom, 1.2345678901);
}

TEST(NFeModel, SignatureClearEmptiesItsTexts) {
    // Clear must empty all four texts so the signature equals a default one. The copy taken before
    // Clear keeps its certificate.
    TSignature assinatura;
    assinatura.URI = "#NFe1";
    assinatura.DigestValue = "d";
    assinatura.SignatureValue = "s";
    assinatura.X509Certificate = "c";
    TSignature copia;
    copia.Assign(assinatura);
    assinatura.Clear();
    EXPECT_EQ(assinatura, TSignature());
    EXPECT_EQ(assinatura.URI, "");
    EXPECT_EQ(copia.X509Certificate, "c");
}

TEST(NFeModel, FuelDescriptionOfAVehicle) {
    // CombDescricao pads the code to two digits and adds an unaccented description after " - ", so
    // "3" gives "03 - DIESEL". Codes such as 19, 0, GN and the empty text come back unchanged.
    // These texts differ from DescricaoCombustivel's, which use accents and no spaces around the
    // hyphen.
    const std::pair<const char*, const char*> casos[] = {
        {"01", "01 - ALCOOL"},
        {"02", "02 - GASOLINA"},
        {"3", "03 - DIESEL"},
        {"4", "04 - GASOGENIO"},
        {"5", "05 - GAS METANO"},
        {"6", "06 - ELETRICO/FONTE INTERNA"},
        {"7", "07 - ELETRICO/FONTE EXTERNA"},
        {"8", "08 - GASOL/GAS NATURAL COMBUSTIVEL"},
        {"9", "09 - ALCOOL/GAS NATURAL COMBUSTIVEL"},
        {"10", "10 - DIESEL/GAS NATURAL COMBUSTIVEL"},
        {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
        {"12", "12 - ALCOOL/GAS NATURAL VEICULAR"},
        {"13", "13 - GASOLINA/GAS NATURAL VEICULAR"},
        {"14", "14 - DIESEL/GAS NATURAL VEICULAR"},
        {"15", "15 - GAS NATURAL VEICULAR"},
        {"16", "16 - ALCOOL/GASOLINA"},
        {"17", "17 - GASOLINA/ALCOOL/GAS NATURAL"},
        {"18", "18 - GASOLINA/ELETRICO"},
        {"19", "19"},
        {"0", "0"},
        {"GN", "GN"},
        {"", ""},
    };
    // One vehicle is reused for every case, so each result depends only on the tpComb just
    // written.
    TveicProd veiculo;
    for (const auto& [codigo, texto] : casos) {
        veiculo.tpComb = codigo;
        EXPECT_EQ(veiculo.CombDescricao(), texto) << codigo;
    }
}

} // namespace
