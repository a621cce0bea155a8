/*
 * Tests the code tables that turn NF-e enumerations into their text codes and back. Most tables go
 * through ExpectTabela, which reads every listed code, writes every listed value back, and then
 * checks that codes outside the table read as the first entry of the reading table with ok
 * cleared. The remaining tests cover cases that cannot round trip: ICMS situations whose read code
 * differs from the written one, a tax regime with two codes for one value, values that stand for
 * unlisted codes, and enumerations that convert one way only, which concepts check at compile
 * time. The last test runs the generic lookups on a small local table to pin down how duplicates
 * and misses behave.
 */
#include "nfe/model/kvnfe_codigos.h"

#include "tests/nfe/nfe_test.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Rows pairing a code with the value it must read as. The list's order does not matter to
// ExpectTabela, because each row is checked on its own and the fallback comes from the library's
// own table, not from this list.
template <typename E> using Linhas = std::vector<std::pair<QString, E>>;

// Every code reads as its value and every value writes its code; a code outside the table
// and, when the table has no empty code, the empty text read as the first entry's value
// with ok false.
template <typename E> void ExpectTabela(const char* nome, const Linhas<E>& linhas) {
    // Names the table in every failure below, since one test body checks dozens of tables.
    SCOPED_TRACE(nome);
    // Set once any row has the empty code. In that case the empty text is a listed code and must
    // not also be checked as unknown.
    bool temVazio = false;
    for (const auto& [codigo, valor] : linhas) {
        // Starts false, so the EXPECT_TRUE that follows proves the reader set it rather than
        // leaving it untouched.
        bool ok = false;
        EXPECT_EQ(ValorDoCodigo<E>(codigo, &ok), valor) << codigo.toStdString();
        EXPECT_TRUE(ok) << codigo.toStdString();
        // Writing checks each row in the other direction. A table where two codes share one value,
        // like the tax regime, would fail here, which is why that table has its own test.
        EXPECT_EQ(CodigoDoValor(valor), codigo) << int(valor);
        temVazio = temVazio || codigo.isEmpty();
    }
    // E{} only selects the table by type. The front of the reading table, not the test's first
    // row, is what unknown codes fall back to.
    const E primeiro = TabelaDeLeitura(E{}).front().valor;
    // " 1" shows that a leading space is not trimmed, and "999" has the length of real three-digit
    // codes but is outside every table checked here.
    QStringList desconhecidos = {"ZZ", "999", " 1"};
    // Only added when the empty code is unlisted. For example, TipoImpressao has no empty code, so
    // "" must read as its first entry with ok false.
    if (!temVazio)
        desconhecidos << QString();
    for (const QString& codigo : desconhecidos) {
        // Starts true so that EXPECT_FALSE proves the reader cleared it on a miss.
        bool ok = true;
        EXPECT_EQ(ValorDoCodigo<E>(codigo, &ok), primeiro) << codigo.toStdString();
        EXPECT_FALSE(ok) << codigo.toStdString();
    }
}

TEST(CodeTables, SharedEnumerationsRoundTrip) {
    // This table lists the empty code, so the empty text reads as ipNenhum with ok true and is
    // left out of the unknown checks.
    ExpectTabela<TpcnIndicadorPagamento>(
        "IndicadorPagamento", {{"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum}});
    ExpectTabela<TpcnTipoImpressao>("TipoImpressao", {{"0", tiSemGeracao},
                                                      {"1", tiRetrato},
                                                      {"2", tiPaisagem},
                                                      {"3", tiSimplificado},
                                                      {"4", tiNFCe},
                                                      {"5", tiMsgEletronica}});
    // Codes run from 1 to 9 with no "0" and no empty code, so the empty text is checked as unknown
    // here.
    ExpectTabela<TpcnTipoEmissao>("TipoEmissao", {{"1", teNormal},
                                                  {"2", teContingencia},
                                                  {"3", teSCAN},
                                                  {"4", teDPEC},
                                                  {"5", teFSDA},
                                                  {"6", teSVCAN},
                                                  {"7", teSVCRS},
                                                  {"8", teSVCSP},
                                                  {"9", teOffLine}});
    ExpectTabela<TpcnTipoAmbiente>("TipoAmbiente", {{"1", taProducao}, {"2", taHomologacao}});
    ExpectTabela<TpcnProcessoEmissao>("ProcessoEmissao", {{"0", peAplicativoContribuinte},
                                                          {"1", peAvulsaFisco},
                                                          {"2", peAvulsaContribuinte},
                                                          {"3", peContribuinteAplicativoFisco}});
    // Ten single digits plus the empty code, which reads as oeVazio. "999" and "ZZ" still fall
    // back to the first entry of the reading table.
    ExpectTabela<TpcnOrigemMercadoria>("OrigemMercadoria",
                                       {{"0", oeNacional},
                                        {"1", oeEstrangeiraImportacaoDireta},
                                        {"2", oeEstrangeiraAdquiridaBrasil},
                                        {"3", oeNacionalConteudoImportacaoSuperior40},
                                        {"4", oeNacionalProcessosBasicos},
                                        {"5", oeNacionalConteudoImportacaoInferiorIgual40},
                                        {"6", oeEstrangeiraImportacaoDiretaSemSimilar},
                                        {"7", oeEstrangeiraAdquiridaBrasilSemSimilar},
                                        {"8", oeNacionalConteudoImportacaoSuperior70},
                                        {"9", oeReservadoParaUsoFuturo},
                                        {"", oeVazio}});
    // Three-digit codes with the empty code listed first here; the fallback for unknown codes is
    // still decided by the library's table.
    ExpectTabela<TpcnCSOSNIcms>("CSOSNIcms", {{"", csosnVazio},
                                              {"101", csosn101},
                                              {"102", csosn102},
                                              {"103", csosn103},
                                              {"201", csosn201},
                                              {"202", csosn202},
                                              {"203", csosn203},
                                              {"300", csosn300},
                                              {"400", csosn400},
                                              {"500", csosn500},
                                              {"900", csosn900}});
    ExpectTabela<TpcnDeterminacaoBaseIcms>("DeterminacaoBaseIcms", {{"0", dbiMargemValorAgregado},
                                                                    {"1", dbiPauta},
                                                                    {"2", dbiPrecoTabelado},
                                                                    {"3", dbiValorOperacao},
                                                                    {"", dbiNenhum}});
    ExpectTabela<TpcnDeterminacaoBaseIcmsST>("DeterminacaoBaseIcmsST",
                                             {{"0", dbisPrecoTabelado},
                                              {"1", dbisListaNegativa},
                                              {"2", dbisListaPositiva},
                                              {"3", dbisListaNeutra},
                                              {"4", dbisMargemValorAgregado},
                                              {"5", dbisPauta},
                                              {"6", dbisValordaOperacao}});
    // Codes are not zero-padded and skip 13 to 15, so "1" is mdiTaxi while "10" is a different
    // value.
    ExpectTabela<TpcnMotivoDesoneracaoICMS>("MotivoDesoneracaoICMS",
                                            {{"1", mdiTaxi},
                                             {"2", mdiDeficienteFisico},
                                             {"3", mdiProdutorAgropecuario},
                                             {"4", mdiFrotistaLocadora},
                                             {"5", mdiDiplomaticoConsular},
                                             {"6", mdiAmazoniaLivreComercio},
                                             {"7", mdiSuframa},
                                             {"8", mdiVendaOrgaosPublicos},
                                             {"9", mdiOutros},
                                             {"10", mdiDeficienteCondutor},
                                             {"11", mdiDeficienteNaoCondutor},
                                             {"12", mdiOrgaoFomento},
                                             {"16", mdiOlimpiadaRio2016},
                                             {"90", mdiSolicitadoFisco}});
    // Rows are out of numeric order on purpose of nothing: each row is checked alone, so adding a
    // code anywhere in this list is enough.
    ExpectTabela<TpcnCstIpi>("CstIpi", {{"00", ipi00},
                                        {"49", ipi49},
                                        {"50", ipi50},
                                        {"99", ipi99},
                                        {"01", ipi01},
                                        {"02", ipi02},
                                        {"03", ipi03},
                                        {"04", ipi04},
                                        {"05", ipi05},
                                        {"51", ipi51},
                                        {"52", ipi52},
                                        {"53", ipi53},
                                        {"54", ipi54},
                                        {"55", ipi55}});
    ExpectTabela<TpcnIndicadorProcesso>("IndicadorProcesso", {{"0", ipSEFAZ},
                                                              {"1", ipJusticaFederal},
                                                              {"2", ipJusticaEstadual},
                                                              {"3", ipSecexRFB},
                                                              {"9", ipOutros}});
    ExpectTabela<TpcnIndicadorTotal>("IndicadorTotal",
                                     {{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}});
    ExpectTabela<TpcnECFModRef>(
        "ECFModRef",
        {{"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D}});
    ExpectTabela<TpcnISSQNcSitTrib>("ISSQNcSitTrib", {{"", ISSQNcSitTribVazio},
                                                      {"N", ISSQNcSitTribNORMAL},
                                                      {"R", ISSQNcSitTribRETIDA},
                                                      {"S", ISSQNcSitTribSUBSTITUTA},
                                                      {"I", ISSQNcSitTribISENTA}});
    ExpectTabela<TpcnDestinoOperacao>(
        "DestinoOperacao", {{"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}});
    ExpectTabela<TpcnConsumidorFinal>("ConsumidorFinal", {{"0", cfNao}, {"1", cfConsumidorFinal}});
    ExpectTabela<TpcnPresencaComprador>("PresencaComprador",
                                        {{"0", pcNao},
                                         {"1", pcPresencial},
                                         {"2", pcInternet},
                                         {"3", pcTeleatendimento},
                                         {"4", pcEntregaDomicilio},
                                         {"5", pcPresencialForaEstabelecimento},
                                         {"9", pcOutros}});
    // Two-digit zero-padded codes, so "1" is not fpDinheiro and would read as the table's first
    // entry.
    ExpectTabela<TpcnFormaPagamento>("FormaPagamento", {{"01", fpDinheiro},
                                                        {"02", fpCheque},
                                                        {"03", fpCartaoCredito},
                                                        {"04", fpCartaoDebito},
                                                        {"05", fpCreditoLoja},
                                                        {"10", fpValeAlimentacao},
                                                        {"11", fpValeRefeicao},
                                                        {"12", fpValePresente},
                                                        {"13", fpValeCombustivel},
                                                        {"14", fpDuplicataMercantil},
                                                        {"15", fpBoletoBancario},
                                                        {"16", fpDepositoBancario},
                                                        {"17", fpPagamentoInstantaneo},
                                                        {"18", fpTransfBancario},
                                                        {"19", fpProgramaFidelidade},
                                                        {"90", fpSemPagamento},
                                                        {"98", fpRegimeEspecial},
                                                        {"99", fpOutro},
                                                        {"20", fpPagamentoInstantaneoEstatico},
                                                        {"21", fpCreditoEmLoja},
                                                        {"22", fpPagamentoEletronicoNaoInformado},
                                                        {"23", fpPagamentoInstantaneoAutomatico},
                                                        {"24", fpBookTransfer},
                                                        {"91", fpPagamentoPosterior}});
    // The empty code reads as bcNenhum; the test further down shows that the empty code reads as
    // 255, so bcNenhum must be 255.
    ExpectTabela<TpcnBandeiraCartao>(
        "BandeiraCartao", {{"01", bcVisa},        {"02", bcMasterCard}, {"03", bcAmericanExpress},
                           {"04", bcSorocred},    {"05", bcDinersClub}, {"06", bcElo},
                           {"07", bcHipercard},   {"08", bcAura},       {"09", bcCabal},
                           {"10", bcAlelo},       {"11", bcBanesCard},  {"12", bcCalCard},
                           {"13", bcCredz},       {"14", bcDiscover},   {"15", bcGoodCard},
                           {"16", bcGreenCard},   {"17", bcHiper},      {"18", bcJcB},
                           {"19", bcMais},        {"20", bcMaxVan},     {"21", bcPolicard},
                           {"22", bcRedeCompras}, {"23", bcSodexo},     {"24", bcValeCard},
                           {"25", bcVerocheque},  {"26", bcVR},         {"27", bcTicket},
                           {"99", bcOutros},      {"", bcNenhum}});
    ExpectTabela<TpcnRegTribISSQN>("RegTribISSQN", {{"0", RTISSNenhum},
                                                    {"1", RTISSMicroempresaMunicipal},
                                                    {"2", RTISSEstimativa},
                                                    {"3", RTISSSociedadeProfissionais},
                                                    {"4", RTISSCooperativa},
                                                    {"5", RTISSMEI},
                                                    {"6", RTISSMEEPP}});
    ExpectTabela<TpcnindIEDest>("indIEDest",
                                {{"1", inContribuinte}, {"2", inIsento}, {"9", inNaoContribuinte}});
    ExpectTabela<TpcnTipoViaTransp>("TipoViaTransp", {{"1", tvMaritima},
                                                      {"2", tvFluvial},
                                                      {"3", tvLacustre},
                                                      {"4", tvAerea},
                                                      {"5", tvPostal},
                                                      {"6", tvFerroviaria},
                                                      {"7", tvRodoviaria},
                                                      {"8", tvConduto},
                                                      {"9", tvMeiosProprios},
                                                      {"10", tvEntradaSaidaFicta},
                                                      {"11", tvCourier},
                                                      {"12", tvEmMaos},
                                                      {"13", tvPorReboque}});
    ExpectTabela<TpcnTipoIntermedio>(
        "TipoIntermedio", {{"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}});
    ExpectTabela<TpcnindISS>("indISS", {{"1", iiExigivel},
                                        {"2", iiNaoIncidencia},
                                        {"3", iiIsencao},
                                        {"4", iiExportacao},
                                        {"5", iiImunidade},
                                        {"6", iiExigSuspDecisaoJudicial},
                                        {"7", iiExigSuspProcessoAdm}});
    ExpectTabela<TpcnindIncentivo>("indIncentivo", {{"1", iiSim}, {"2", iiNao}});
    ExpectTabela<TpcnTipoAutor>("TipoAutor", {{"1", taEmpresaEmitente},
                                              {"2", taEmpresaDestinataria},
                                              {"3", taEmpresa},
                                              {"5", taFisco},
                                              {"6", taRFB},
                                              {"9", taOutros}});
    ExpectTabela<TpcnIndOperacao>("IndOperacao",
                                  {{"1", ioConsultaCSC}, {"2", ioNovoCSC}, {"3", ioRevogaCSC}});
    // Here the empty code has a value of its own, tiNaoInformado, next to the two numbered ones.
    ExpectTabela<TtpIntegra>(
        "tpIntegra", {{"", tiNaoInformado}, {"1", tiPagIntegrado}, {"2", tiPagNaoIntegrado}});
    ExpectTabela<TpcnTipoNFe>("TipoNFe", {{"0", tnEntrada}, {"1", tnSaida}});
    // PIS and COFINS ST indicators share one shape: the empty code, "0" and "1" each read as a
    // value of their own.
    ExpectTabela<TIndSomaPISST>("IndSomaPISST",
                                {{"", ispNenhum}, {"0", ispPISSTNaoCompoe}, {"1", ispPISSTCompoe}});
    ExpectTabela<TIndSomaCOFINSST>(
        "IndSomaCOFINSST",
        {{"", iscNenhum}, {"0", iscCOFINSSTNaoCompoe}, {"1", iscCOFINSSTCompoe}});
}

// PIS and COFINS situations are built from one list of codes rather than written out by name.
TEST(CodeTables, PisAndCofinsSituationsEndTheirNamesWithTheirCodes) {
    // 33 codes in declaration order of the enumerations; the position of each code is the numeric
    // value it must match.
    const char* codigos[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                             "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                             "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
    Linhas<TpcnCstPis> pis;
    Linhas<TpcnCstCofins> cofins;
    for (int i = 0; i < int(std::size(codigos)); ++i) {
        // The cast assumes value i is the i-th code. For example, index 9 is "49", so pis49 must
        // have the numeric value 9; the checks below confirm a few names against their codes.
        pis.emplace_back(codigos[i], static_cast<TpcnCstPis>(i));
        cofins.emplace_back(codigos[i], static_cast<TpcnCstCofins>(i));
    }
    ExpectTabela("CstPis", pis);
    ExpectTabela("CstCofins", cofins);
    EXPECT_EQ(CodigoDoValor(pis49), "49");
    EXPECT_EQ(CodigoDoValor(pis99), "99");
    EXPECT_EQ(CodigoDoValor(cof75), "75");
    // Reading "60" from a string view gives cof60, index 17 in the list above.
    EXPECT_EQ(ValorDoCodigo<TpcnCstCofins>(u"60"), cof60);
}

// Same round trip for the enumerations that belong to the NF-e itself.
TEST(CodeTables, NFeEnumerationsRoundTrip) {
    ExpectTabela<TpcnFinalidadeNFe>(
        "FinalidadeNFe",
        {{"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao}});
    ExpectTabela<TpcnModeloDF>("ModeloDF", {{"55", moNFe}, {"65", moNFCe}});
    // "0" is listed last but maps to toOutros; the test of unknown codes shows that the fallback
    // is toVendaConcessionaria, not this value.
    ExpectTabela<TpcnTipoOperacao>("TipoOperacao", {{"1", toVendaConcessionaria},
                                                    {"2", toFaturamentoDireto},
                                                    {"3", toVendaDireta},
                                                    {"0", toOutros}});
    ExpectTabela<TpcnCondicaoVeiculo>("CondicaoVeiculo",
                                      {{"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}});
    ExpectTabela<TpcnTipoArma>("TipoArma", {{"0", taUsoPermitido}, {"1", taUsoRestrito}});
    // Letter codes plus the empty code, so the empty text reads as ieNenhum with ok true.
    ExpectTabela<TpcnIndEscala>("IndEscala",
                                {{"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}});
    ExpectTabela<TpcnModalidadeFrete>("ModalidadeFrete", {{"0", mfContaEmitente},
                                                          {"1", mfContaDestinatario},
                                                          {"2", mfContaTerceiros},
                                                          {"3", mfProprioRemetente},
                                                          {"4", mfProprioDestinatario},
                                                          {"9", mfSemFrete}});
    ExpectTabela<TAutorizacao>("Autorizacao", {{"0", taNaoPermite}, {"1", taPermite}});
    ExpectTabela<TindIntermed>("indIntermed", {{"", iiSemOperacao},
                                               {"0", iiOperacaoSemIntermediador},
                                               {"1", iiOperacaoComIntermediador}});
}

// A miss returns the first entry of the reading table and clears ok when it is given.
TEST(CodeTables, CodesOutsideATableReadAsItsFirstEntry) {
    bool ok = true;
    // "56" lies between the two models' codes "55" and "65" and matches neither.
    EXPECT_EQ(ValorDoCodigo<TpcnModeloDF>(u"56", &ok), moNFe);
    EXPECT_FALSE(ok);
    // The first entry is not always the first declared value.
    EXPECT_EQ(ValorDoCodigo<TpcnIndicadorTotal>(u"2"), itNaoSomaTotalNFe);
    EXPECT_EQ(ValorDoCodigo<TpcnRegTribISSQN>(u"7"), RTISSNenhum);
    EXPECT_EQ(ValorDoCodigo<TpcnCSTIcms>(u"99"), cstVazio);
    // The fallback is the entry for "1", even though toOutros has the code "0".
    EXPECT_EQ(ValorDoCodigo<TpcnTipoOperacao>(u"4"), toVendaConcessionaria);
    EXPECT_EQ(ValorDoCodigo<TpcnIndEscala>(u"X"), ieRelevante);
    // The tax regime's first entry is the normal regime, which the empty code also reads as with
    // ok true.
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"5", &ok), crtRegimeNormal);
    EXPECT_FALSE(ok);
}

// Matching ignores case but not spaces, as the " 1" case in ExpectTabela shows.
TEST(CodeTables, CodesIgnoreLetterCase) {
    EXPECT_EQ(ValorDoCodigo<TpcnCSTIcms>(u"sn"), cstICMSSN);
    // Upper case matches the lower-case read code "10part" used in the ICMS test.
    EXPECT_EQ(ValorDoCodigo<TpcnCSTIcms>(u"10PART"), cstPart10);
    EXPECT_EQ(ValorDoCodigo<TpcnIndEscala>(u"n"), ieNaoRelevante);
    EXPECT_EQ(ValorDoCodigo<TpcnECFModRef>(u"2d"), ECFModRef2D);
    EXPECT_EQ(ValorDoCodigo<TpcnISSQNcSitTrib>(u"i"), ISSQNcSitTribISENTA);
}

// The ICMS situation cannot use ExpectTabela: some values write one code and are read from
// another.
TEST(CodeTables, IcmsSituationsReadAndWriteWithTheirOwnTables) {
    const struct {
        TpcnCSTIcms valor;
        const char* escrito;
        const char* lido; // the code that reads as the value
    } casos[] = {
        {cstVazio, "", ""},
        {cst00, "00", "00"},
        {cst10, "10", "10"},
        {cst20, "20", "20"},
        {cst30, "30", "30"},
        {cst40, "40", "40"},
        {cst41, "41", "41"},
        {cst45, "45", "45"},
        {cst50, "50", "50"},
        {cst51, "51", "51"},
        {cst60, "60", "60"},
        {cst70, "70", "70"},
        {cst80, "80", "80"},
        {cst81, "81", "81"},
        {cst90, "90", "90"},
        {cstICMSOutraUF, "90", "91"},
        {cstICMSSN, "SN", "SN"},
        {cstPart10, "10", "10part"},
        {cstPart90, "90", "90part"},
        {cstRep41, "41", "41rep"},
        {cstRep60, "60", "60rep"},
        // The monophasic taxation of fuels.
        {cst02, "02", "02"},
        {cst15, "15", "15"},
        {cst53, "53", "53"},
        {cst61, "61", "61"},
    };
    // Each value is checked in both directions, but with different codes, so no row needs writing
    // and reading to agree.
    for (const auto& caso : casos) {
        // cstICMSOutraUF writes "90", which reads back as cst90. The value is only reachable by
        // reading "91".
        EXPECT_EQ(CodigoDoValor(caso.valor), caso.escrito) << int(caso.valor);
        bool ok = false;
        // The read codes are plain Latin-1 text, so fromLatin1 gives the same string the reader
        // sees in a file.
        EXPECT_EQ(ValorDoCodigo<TpcnCSTIcms>(QString::fromLatin1(caso.lido), &ok), caso.valor)
            << caso.lido;
        // ok must be true even for the empty code, because cstVazio is a listed entry.
        EXPECT_TRUE(ok) << caso.lido;
    }
}

TEST(CodeTables, TaxRegimeHasTwoCodesForTheNormalRegime) {
    // The empty code and "3" both read as the normal regime, each with ok true; only "3" is
    // written back.
    bool ok = false;
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"", &ok), crtRegimeNormal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"3", &ok), crtRegimeNormal);
    EXPECT_TRUE(ok);
    // Without an ok pointer the call still returns the value; ok is optional.
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"1"), crtSimplesNacional);
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"2"), crtSimplesExcessoReceita);
    EXPECT_EQ(CodigoDoValor(crtRegimeNormal), "3"); // the later entry wins
    EXPECT_EQ(CodigoDoValor(crtSimplesNacional), "1");
    EXPECT_EQ(CodigoDoValor(crtSimplesExcessoReceita), "2");
    // The individual micro-entrepreneur has a code of its own.
    EXPECT_EQ(ValorDoCodigo<TpcnCRT>(u"4", &ok), crtMEI);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CodigoDoValor(crtMEI), "4");
}

// A value that stands for a code the table lacks has no code of its own: the reader keeps
// the code as written beside it, and that is the code to print.
TEST(CodeTables, ValuesOfCodesNotListedPrintTheCodeAsWritten) {
    // Each value for an unlisted code writes the empty text, because the table has no row for it.
    EXPECT_EQ(CodigoDoValor(fpNaoListado), "");
    EXPECT_EQ(CodigoDoValor(cstNaoListado), "");
    EXPECT_EQ(CodigoDoValor(csosnNaoListado), "");
    EXPECT_EQ(CodigoDoValor(oeNaoListado), "");
    EXPECT_EQ(CodigoDoValor(crtNaoListado), "");
    EXPECT_EQ(CodigoDoValor(bcNaoListada), "");
    // The code kept from the input wins over the empty text that the table would give.
    EXPECT_EQ(CodigoComoEscrito(bcNaoListada, QStringLiteral("28")), "28");
    // With a listed value and no kept code, the table's code comes back.
    EXPECT_EQ(CodigoComoEscrito(cst00, QString()), "00");
    // The test pins bcNaoListada at 254, one below the 255 given to no brand in the next test.
    EXPECT_EQ(static_cast<int>(bcNaoListada), 254);
}

TEST(CodeTables, NoCardBrandIs255WithTheEmptyCode) {
    // The empty code reads as 255, the largest value of a one-byte enumeration.
    EXPECT_EQ(static_cast<int>(ValorDoCodigo<TpcnBandeiraCartao>(u"")), 255);
    EXPECT_EQ(CodigoDoValor(static_cast<TpcnBandeiraCartao>(255)), "");
    // One byte wide, so 255 is the top of the range and no further value fits above it.
    EXPECT_EQ(sizeof(TpcnBandeiraCartao), 1u);
}

// True when the table can be read into E from a string view; a requires-expression only checks
// that the call compiles.
template <typename E>
concept Legivel = requires(QStringView c) {
    ValorDoCodigo<E>(c);
};
template <typename E>
concept Escrevivel = requires(E v) {
    CodigoDoValor(v);
};

TEST(CodeTables, SomeEnumerationsConvertOneWayOnly) {
    // These checks fail to compile if someone adds a writer for a read-only enumeration or a
    // reader for a write-only one.
    static_assert(Legivel<TSituacaoDFe> && !Escrevivel<TSituacaoDFe>);
    static_assert(Legivel<TpcteModal> && !Escrevivel<TpcteModal>);
    static_assert(Escrevivel<TpcnVersaoDF> && !Legivel<TpcnVersaoDF>);
    static_assert(Escrevivel<TpcnVersaoQrCode> && !Legivel<TpcnVersaoQrCode>);

    // Read-only situations are checked through reading alone, since no writer exists to round trip
    // with.
    const std::pair<const char*, TSituacaoDFe> situacoes[] = {
        {"1", snAutorizado}, {"2", snDenegado}, {"3", snCancelado}, {"4", snEncerrado}};
    for (const auto& [codigo, valor] : situacoes)
        EXPECT_EQ(ValorDoCodigo<TSituacaoDFe>(QString::fromLatin1(codigo)), valor) << codigo;
    const std::pair<const char*, TpcteModal> modais[] = {
        {"01", mdRodoviario},  {"02", mdAereo},      {"03", mdAquaviario},
        {"04", mdFerroviario}, {"05", mdDutoviario}, {"06", mdMultimodal}};
    for (const auto& [codigo, valor] : modais)
        EXPECT_EQ(ValorDoCodigo<TpcteModal>(QString::fromLatin1(codigo)), valor) << codigo;
    bool ok = true;
    // Modal codes are two digits, so "1" is not "01"; it falls back to the first entry with ok
    // cleared.
    EXPECT_EQ(ValorDoCodigo<TpcteModal>(u"1", &ok), mdRodoviario);
    EXPECT_FALSE(ok);

    // Version values write dotted text such as "3.10" and have no reader.
    EXPECT_EQ(CodigoDoValor(ve200), "2.00");
    EXPECT_EQ(CodigoDoValor(ve300), "3.00");
    EXPECT_EQ(CodigoDoValor(ve310), "3.10");
    EXPECT_EQ(CodigoDoValor(ve400), "4.00");
    EXPECT_EQ(CodigoDoValor(veqr000), "0");
    EXPECT_EQ(CodigoDoValor(veqr100), "1");
    EXPECT_EQ(CodigoDoValor(veqr200), "2");
}

TEST(CodeTables, GenericLookupsWalkTheWholeTable) {
    // Local table with two codes that differ only in case and two entries for tnEntrada, to show
    // how duplicates resolve.
    constexpr EntradaCodigo<TpcnTipoNFe> tabela[] = {
        {u"A", tnSaida}, {u"B", tnEntrada}, {u"a", tnEntrada}};
    bool ok = false;
    // "A" matches both "A" and "a" case-insensitively. The later match, tnEntrada, is returned, so
    // the lookup keeps walking after the first hit.
    EXPECT_EQ(TextoParaEnumerado(ok, u"A", TabelaCodigos<TpcnTipoNFe>(tabela)), tnEntrada);
    EXPECT_TRUE(ok);
    // "C" matches nothing, so the first entry, tnSaida, comes back and ok is cleared.
    EXPECT_EQ(TextoParaEnumerado(ok, u"C", TabelaCodigos<TpcnTipoNFe>(tabela)), tnSaida);
    EXPECT_FALSE(ok);
    // tnEntrada has two codes, and the later one, "a", is written.
    EXPECT_EQ(EnumeradoParaTexto(tnEntrada, TabelaCodigos<TpcnTipoNFe>(tabela)), "a");
    EXPECT_EQ(EnumeradoParaTexto(tnSaida, TabelaCodigos<TpcnTipoNFe>(tabela)), "A");
    constexpr EntradaCodigo<TpcnTipoNFe> soEntrada[] = {{u"0", tnEntrada}};
    // A value missing from the table writes the empty text.
    EXPECT_EQ(EnumeradoParaTexto(tnSaida, TabelaCodigos<TpcnTipoNFe>(soEntrada)), "");
}

} // namespace
