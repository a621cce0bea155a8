/*
 * Maps each enumeration of the NF-e model to its text code through one constant table of
 * code/value pairs per enumeration. Each table is a constexpr array in the unnamed namespace. T
 * wraps an array in a TabelaCodigos, and the TabelaDeCodigos overloads at the end return one table
 * each; the overload is chosen by the type of an argument whose value is never used. The ICMS tax
 * situation has two tables, one for writing and one for reading, because several of its values
 * share a written code. The PIS and COFINS tables are built at compile time from one shared list
 * of codes.
 */
#include "nfe/model/kvnfe_codigos.h"

#include <array>

// Entries are in table order, which is not always the declared order: a lookup keeps the
// last match, and a code outside the table reads as the first entry's value.

namespace {

// Deduces the enumeration E and the entry count N from the array reference and hands on a pointer
// to the first entry with that count. Every array here is a namespace-scope constant with static
// storage, so whatever TabelaCodigos keeps of t outlives the call. Only built-in arrays bind to
// this parameter.
template <typename E, std::size_t N> constexpr TabelaCodigos<E> T(const EntradaCodigo<E> (&t)[N]) {
    return TabelaCodigos<E>(t, N);
}

// The empty code comes last here, so an empty field matches ipNenhum, while by the rule above a
// code outside the table, such as "7", reads as ipVista.
constexpr EntradaCodigo<TpcnIndicadorPagamento> IndicadorPagamento[] = {
    {u"0", ipVista}, {u"1", ipPrazo}, {u"2", ipOutras}, {u"", ipNenhum}};

constexpr EntradaCodigo<TpcnTipoImpressao> TipoImpressao[] = {
    {u"0", tiSemGeracao},   {u"1", tiRetrato}, {u"2", tiPaisagem},
    {u"3", tiSimplificado}, {u"4", tiNFCe},    {u"5", tiMsgEletronica}};

constexpr EntradaCodigo<TpcnTipoEmissao> TipoEmissao[] = {
    {u"1", teNormal}, {u"2", teContingencia}, {u"3", teSCAN},  {u"4", teDPEC},   {u"5", teFSDA},
    {u"6", teSVCAN},  {u"7", teSVCRS},        {u"8", teSVCSP}, {u"9", teOffLine}};

// Only two codes: by the rule above, any other text, including an empty one, reads as taProducao.
constexpr EntradaCodigo<TpcnTipoAmbiente> TipoAmbiente[] = {{u"1", taProducao},
                                                            {u"2", taHomologacao}};

constexpr EntradaCodigo<TpcnProcessoEmissao> ProcessoEmissao[] = {
    {u"0", peAplicativoContribuinte},
    {u"1", peAvulsaFisco},
    {u"2", peAvulsaContribuinte},
    {u"3", peContribuinteAplicativoFisco}};

constexpr EntradaCodigo<TpcnOrigemMercadoria> OrigemMercadoria[] = {
    {u"0", oeNacional},
    {u"1", oeEstrangeiraImportacaoDireta},
    {u"2", oeEstrangeiraAdquiridaBrasil},
    {u"3", oeNacionalConteudoImportacaoSuperior40},
    {u"4", oeNacionalProcessosBasicos},
    {u"5", oeNacionalConteudoImportacaoInferiorIgual40},
    {u"6", oeEstrangeiraImportacaoDiretaSemSimilar},
    {u"7", oeEstrangeiraAdquiridaBrasilSemSimilar},
    {u"8", oeNacionalConteudoImportacaoSuperior70},
    {u"9", oeReservadoParaUsoFuturo},
    {u"", oeVazio}};

// The empty code comes first, so by the rule above both an empty field and an unknown code such as
// "104" read as csosnVazio.
constexpr EntradaCodigo<TpcnCSOSNIcms> CSOSNIcms[] = {
    {u"", csosnVazio},  {u"101", csosn101}, {u"102", csosn102}, {u"103", csosn103},
    {u"201", csosn201}, {u"202", csosn202}, {u"203", csosn203}, {u"300", csosn300},
    {u"400", csosn400}, {u"500", csosn500}, {u"900", csosn900}};

// The partition and substitution situations are written with the plain codes, after the
// codes of the plain situations, so each plain value keeps its own code.
constexpr EntradaCodigo<TpcnCSTIcms> CSTIcmsEscrita[] = {
    {u"", cstVazio},    {u"00", cst00},     {u"10", cst10},     {u"20", cst20},
    {u"30", cst30},     {u"40", cst40},     {u"41", cst41},     {u"45", cst45},
    {u"50", cst50},     {u"51", cst51},     {u"60", cst60},     {u"70", cst70},
    {u"80", cst80},     {u"81", cst81},     {u"90", cst90},     {u"90", cstICMSOutraUF},
    {u"SN", cstICMSSN}, {u"10", cstPart10}, {u"90", cstPart90}, {u"41", cstRep41},
    {u"60", cstRep60},  {u"02", cst02},     {u"15", cst15},     {u"53", cst53},
    {u"61", cst61}};

// Every code in this table is distinct, so each code read maps to exactly one value. The write
// table gives "10", "90", "41" and "60" to two values each and "90" to cstICMSOutraUF as well, so
// reading "90" with it would give cstPart90, its last match. The suffixed codes and "91" keep
// those values apart when reading.
constexpr EntradaCodigo<TpcnCSTIcms> CSTIcmsLeitura[] = {
    {u"", cstVazio},      {u"00", cst00},         {u"10", cst10},         {u"20", cst20},
    {u"30", cst30},       {u"40", cst40},         {u"41", cst41},         {u"45", cst45},
    {u"50", cst50},       {u"51", cst51},         {u"60", cst60},         {u"70", cst70},
    {u"80", cst80},       {u"81", cst81},         {u"90", cst90},         {u"91", cstICMSOutraUF},
    {u"SN", cstICMSSN},   {u"10part", cstPart10}, {u"90part", cstPart90}, {u"41rep", cstRep41},
    {u"60rep", cstRep60}, {u"02", cst02},         {u"15", cst15},         {u"53", cst53},
    {u"61", cst61}};

// With the empty code last, an unknown code reads as dbiMargemValorAgregado by the rule above, not
// as dbiNenhum.
constexpr EntradaCodigo<TpcnDeterminacaoBaseIcms> DeterminacaoBaseIcms[] = {
    {u"0", dbiMargemValorAgregado},
    {u"1", dbiPauta},
    {u"2", dbiPrecoTabelado},
    {u"3", dbiValorOperacao},
    {u"", dbiNenhum}};

constexpr EntradaCodigo<TpcnDeterminacaoBaseIcmsST> DeterminacaoBaseIcmsST[] = {
    {u"0", dbisPrecoTabelado},  {u"1", dbisListaNegativa},       {u"2", dbisListaPositiva},
    {u"3", dbisListaNeutra},    {u"4", dbisMargemValorAgregado}, {u"5", dbisPauta},
    {u"6", dbisValordaOperacao}};

// The codes skip 13 to 15 and everything between 16 and 90, so a field holding "13" reads as
// mdiTaxi by the rule above.
constexpr EntradaCodigo<TpcnMotivoDesoneracaoICMS> MotivoDesoneracaoICMS[] = {
    {u"1", mdiTaxi},
    {u"2", mdiDeficienteFisico},
    {u"3", mdiProdutorAgropecuario},
    {u"4", mdiFrotistaLocadora},
    {u"5", mdiDiplomaticoConsular},
    {u"6", mdiAmazoniaLivreComercio},
    {u"7", mdiSuframa},
    {u"8", mdiVendaOrgaosPublicos},
    {u"9", mdiOutros},
    {u"10", mdiDeficienteCondutor},
    {u"11", mdiDeficienteNaoCondutor},
    {u"12", mdiOrgaoFomento},
    {u"16", mdiOlimpiadaRio2016},
    {u"90", mdiSolicitadoFisco}};

// The table order is not numeric: "49", "50" and "99" come right after "00", ahead of "01" to
// "05".
constexpr EntradaCodigo<TpcnCstIpi> CstIpi[] = {
    {u"00", ipi00}, {u"49", ipi49}, {u"50", ipi50}, {u"99", ipi99}, {u"01", ipi01},
    {u"02", ipi02}, {u"03", ipi03}, {u"04", ipi04}, {u"05", ipi05}, {u"51", ipi51},
    {u"52", ipi52}, {u"53", ipi53}, {u"54", ipi54}, {u"55", ipi55}};

// PIS and COFINS share their situation codes: the value at position i has the i-th code.
constexpr QStringView CodigosPisCofins[] = {
    u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08", u"09", u"49", u"50",
    u"51", u"52", u"53", u"54", u"55", u"56", u"60", u"61", u"62", u"63", u"64",
    u"65", u"66", u"67", u"70", u"71", u"72", u"73", u"74", u"75", u"98", u"99"};

// Builds a table for any enumeration whose values are declared in the order of CodigosPisCofins,
// starting at zero with no gaps, because the value of entry i is simply static_cast<E>(i).
template <typename E> constexpr auto TabelaPisCofins() {
    // Value-initialising the array gives every entry a defined state, which the constant
    // evaluation needs before the loop overwrites each one.
    std::array<EntradaCodigo<E>, std::size(CodigosPisCofins)> tabela{};
    for (std::size_t i = 0; i < tabela.size(); ++i)
        tabela[i] = {CodigosPisCofins[i], static_cast<E>(i)};
    return tabela;
}
// Both tables are filled at compile time, so the lookups do no work at start-up.
constexpr auto CstPis = TabelaPisCofins<TpcnCstPis>();
constexpr auto CstCofins = TabelaPisCofins<TpcnCstCofins>();
// The shared list holds 33 codes: nine from "01" to "09", eight from "49" to "56", eight from "60"
// to "67", six from "70" to "75", then "98" and "99". The assertion therefore requires pis99 and
// cof99 to sit at index 32, so adding or removing an enumerator before them without changing the
// code list stops the build.
static_assert(CstPis.back().valor == pis99 && CstCofins.back().valor == cof99);

constexpr EntradaCodigo<TpcnIndicadorProcesso> IndicadorProcesso[] = {{u"0", ipSEFAZ},
                                                                      {u"1", ipJusticaFederal},
                                                                      {u"2", ipJusticaEstadual},
                                                                      {u"3", ipSecexRFB},
                                                                      {u"9", ipOutros}};

// Two codes, the empty one and "3", both give crtRegimeNormal. By the last-match rule a written
// crtRegimeNormal takes "3", and an unknown code reads as crtRegimeNormal because it is also the
// first entry.
constexpr EntradaCodigo<TpcnCRT> CRT[] = {{u"", crtRegimeNormal},
                                          {u"1", crtSimplesNacional},
                                          {u"2", crtSimplesExcessoReceita},
                                          {u"3", crtRegimeNormal},
                                          {u"4", crtMEI}};

constexpr EntradaCodigo<TpcnIndicadorTotal> IndicadorTotal[] = {{u"0", itNaoSomaTotalNFe},
                                                                {u"1", itSomaTotalNFe}};

constexpr EntradaCodigo<TpcnECFModRef> ECFModRef[] = {
    {u"", ECFModRefVazio}, {u"2B", ECFModRef2B}, {u"2C", ECFModRef2C}, {u"2D", ECFModRef2D}};

constexpr EntradaCodigo<TpcnISSQNcSitTrib> ISSQNcSitTrib[] = {{u"", ISSQNcSitTribVazio},
                                                              {u"N", ISSQNcSitTribNORMAL},
                                                              {u"R", ISSQNcSitTribRETIDA},
                                                              {u"S", ISSQNcSitTribSUBSTITUTA},
                                                              {u"I", ISSQNcSitTribISENTA}};

constexpr EntradaCodigo<TpcnDestinoOperacao> DestinoOperacao[] = {
    {u"1", doInterna}, {u"2", doInterestadual}, {u"3", doExterior}};

constexpr EntradaCodigo<TpcnConsumidorFinal> ConsumidorFinal[] = {{u"0", cfNao},
                                                                  {u"1", cfConsumidorFinal}};

constexpr EntradaCodigo<TpcnPresencaComprador> PresencaComprador[] = {
    {u"0", pcNao},
    {u"1", pcPresencial},
    {u"2", pcInternet},
    {u"3", pcTeleatendimento},
    {u"4", pcEntregaDomicilio},
    {u"5", pcPresencialForaEstabelecimento},
    {u"9", pcOutros}};

// The codes from "20" to "24" and "91" are listed after "99", so the table order does not follow
// the numbers.
constexpr EntradaCodigo<TpcnFormaPagamento> FormaPagamento[] = {
    {u"01", fpDinheiro},
    {u"02", fpCheque},
    {u"03", fpCartaoCredito},
    {u"04", fpCartaoDebito},
    {u"05", fpCreditoLoja},
    {u"10", fpValeAlimentacao},
    {u"11", fpValeRefeicao},
    {u"12", fpValePresente},
    {u"13", fpValeCombustivel},
    {u"14", fpDuplicataMercantil},
    {u"15", fpBoletoBancario},
    {u"16", fpDepositoBancario},
    {u"17", fpPagamentoInstantaneo},
    {u"18", fpTransfBancario},
    {u"19", fpProgramaFidelidade},
    {u"90", fpSemPagamento},
    {u"98", fpRegimeEspecial},
    {u"99", fpOutro},
    {u"20", fpPagamentoInstantaneoEstatico},
    {u"21", fpCreditoEmLoja},
    {u"22", fpPagamentoEletronicoNaoInformado},
    {u"23", fpPagamentoInstantaneoAutomatico},
    {u"24", fpBookTransfer},
    {u"91", fpPagamentoPosterior}};

// The empty code is last, so by the rule above an unknown brand code such as "50" reads as bcVisa,
// not as bcNenhum.
constexpr EntradaCodigo<TpcnBandeiraCartao> BandeiraCartao[] = {
    {u"01", bcVisa},        {u"02", bcMasterCard}, {u"03", bcAmericanExpress},
    {u"04", bcSorocred},    {u"05", bcDinersClub}, {u"06", bcElo},
    {u"07", bcHipercard},   {u"08", bcAura},       {u"09", bcCabal},
    {u"10", bcAlelo},       {u"11", bcBanesCard},  {u"12", bcCalCard},
    {u"13", bcCredz},       {u"14", bcDiscover},   {u"15", bcGoodCard},
    {u"16", bcGreenCard},   {u"17", bcHiper},      {u"18", bcJcB},
    {u"19", bcMais},        {u"20", bcMaxVan},     {u"21", bcPolicard},
    {u"22", bcRedeCompras}, {u"23", bcSodexo},     {u"24", bcValeCard},
    {u"25", bcVerocheque},  {u"26", bcVR},         {u"27", bcTicket},
    {u"99", bcOutros},      {u"", bcNenhum}};

constexpr EntradaCodigo<TpcnRegTribISSQN> RegTribISSQN[] = {
    {u"0", RTISSNenhum},      {u"1", RTISSMicroempresaMunicipal},
    {u"2", RTISSEstimativa},  {u"3", RTISSSociedadeProfissionais},
    {u"4", RTISSCooperativa}, {u"5", RTISSMEI},
    {u"6", RTISSMEEPP}};

constexpr EntradaCodigo<TpcnindIEDest> IndIEDest[] = {
    {u"1", inContribuinte}, {u"2", inIsento}, {u"9", inNaoContribuinte}};

constexpr EntradaCodigo<TpcnTipoViaTransp> TipoViaTransp[] = {
    {u"1", tvMaritima},      {u"2", tvFluvial},
    {u"3", tvLacustre},      {u"4", tvAerea},
    {u"5", tvPostal},        {u"6", tvFerroviaria},
    {u"7", tvRodoviaria},    {u"8", tvConduto},
    {u"9", tvMeiosProprios}, {u"10", tvEntradaSaidaFicta},
    {u"11", tvCourier},      {u"12", tvEmMaos},
    {u"13", tvPorReboque}};

constexpr EntradaCodigo<TpcnTipoIntermedio> TipoIntermedio[] = {
    {u"1", tiContaPropria}, {u"2", tiContaOrdem}, {u"3", tiEncomenda}};

constexpr EntradaCodigo<TpcnindISS> IndISS[] = {
    {u"1", iiExigivel},           {u"2", iiNaoIncidencia}, {u"3", iiIsencao},
    {u"4", iiExportacao},         {u"5", iiImunidade},     {u"6", iiExigSuspDecisaoJudicial},
    {u"7", iiExigSuspProcessoAdm}};

constexpr EntradaCodigo<TpcnindIncentivo> IndIncentivo[] = {{u"1", iiSim}, {u"2", iiNao}};

constexpr EntradaCodigo<TpcnTipoAutor> TipoAutor[] = {{u"1", taEmpresaEmitente},
                                                      {u"2", taEmpresaDestinataria},
                                                      {u"3", taEmpresa},
                                                      {u"5", taFisco},
                                                      {u"6", taRFB},
                                                      {u"9", taOutros}};

constexpr EntradaCodigo<TpcnIndOperacao> IndOperacao[] = {
    {u"1", ioConsultaCSC}, {u"2", ioNovoCSC}, {u"3", ioRevogaCSC}};

constexpr EntradaCodigo<TSituacaoDFe> SituacaoDFe[] = {
    {u"1", snAutorizado}, {u"2", snDenegado}, {u"3", snCancelado}, {u"4", snEncerrado}};

// Codes here have two digits: "1" is not "01", so by the rule above it reads as mdRodoviario only
// because that is the first entry.
constexpr EntradaCodigo<TpcteModal> Modal[] = {{u"01", mdRodoviario}, {u"02", mdAereo},
                                               {u"03", mdAquaviario}, {u"04", mdFerroviario},
                                               {u"05", mdDutoviario}, {u"06", mdMultimodal}};

constexpr EntradaCodigo<TtpIntegra> TpIntegra[] = {
    {u"", tiNaoInformado}, {u"1", tiPagIntegrado}, {u"2", tiPagNaoIntegrado}};

constexpr EntradaCodigo<TpcnTipoNFe> TipoNFe[] = {{u"0", tnEntrada}, {u"1", tnSaida}};

constexpr EntradaCodigo<TIndSomaPISST> IndSomaPISST[] = {
    {u"", ispNenhum}, {u"0", ispPISSTNaoCompoe}, {u"1", ispPISSTCompoe}};

constexpr EntradaCodigo<TIndSomaCOFINSST> IndSomaCOFINSST[] = {
    {u"", iscNenhum}, {u"0", iscCOFINSSTNaoCompoe}, {u"1", iscCOFINSSTCompoe}};

constexpr EntradaCodigo<TpcnFinalidadeNFe> FinalidadeNFe[] = {
    {u"1", fnNormal}, {u"2", fnComplementar}, {u"3", fnAjuste}, {u"4", fnDevolucao}};

constexpr EntradaCodigo<TpcnVersaoQrCode> VersaoQrCode[] = {
    {u"0", veqr000}, {u"1", veqr100}, {u"2", veqr200}};

// Only the two model numbers "55" and "65" are known; any other model reads as moNFe.
constexpr EntradaCodigo<TpcnModeloDF> ModeloDF[] = {{u"55", moNFe}, {u"65", moNFCe}};

// The codes carry two decimals with ".", the same form as the versao attribute that
// TInfNFe::VersaoStr writes, so a version of 3.1 shows as "3.10", the code of ve310.
constexpr EntradaCodigo<TpcnVersaoDF> VersaoDF[] = {
    {u"2.00", ve200}, {u"3.00", ve300}, {u"3.10", ve310}, {u"4.00", ve400}};

constexpr EntradaCodigo<TpcnTipoOperacao> TipoOperacao[] = {{u"1", toVendaConcessionaria},
                                                            {u"2", toFaturamentoDireto},
                                                            {u"3", toVendaDireta},
                                                            {u"0", toOutros}};

constexpr EntradaCodigo<TpcnCondicaoVeiculo> CondicaoVeiculo[] = {
    {u"1", cvAcabado}, {u"2", cvInacabado}, {u"3", cvSemiAcabado}};

constexpr EntradaCodigo<TpcnTipoArma> TipoArma[] = {{u"0", taUsoPermitido}, {u"1", taUsoRestrito}};

// Single letters in upper case: "s" is not "S", so by the rule above it reads as ieRelevante only
// because that is the first entry.
constexpr EntradaCodigo<TpcnIndEscala> IndEscala[] = {
    {u"S", ieRelevante}, {u"N", ieNaoRelevante}, {u"", ieNenhum}};

constexpr EntradaCodigo<TpcnModalidadeFrete> ModalidadeFrete[] = {
    {u"0", mfContaEmitente},    {u"1", mfContaDestinatario},   {u"2", mfContaTerceiros},
    {u"3", mfProprioRemetente}, {u"4", mfProprioDestinatario}, {u"9", mfSemFrete}};

constexpr EntradaCodigo<TAutorizacao> Autorizacao[] = {{u"0", taNaoPermite}, {u"1", taPermite}};

// The empty code is first, so an empty field and any unknown code both read as iiSemOperacao.
constexpr EntradaCodigo<TindIntermed> IndIntermed[] = {
    {u"", iiSemOperacao}, {u"0", iiOperacaoSemIntermediador}, {u"1", iiOperacaoComIntermediador}};

} // namespace

// One line per enumeration.
// clang-format off
TabelaCodigos<TpcnIndicadorPagamento> TabelaDeCodigos(TpcnIndicadorPagamento) { return T(IndicadorPagamento); }
TabelaCodigos<TpcnTipoImpressao> TabelaDeCodigos(TpcnTipoImpressao) { return T(TipoImpressao); }
TabelaCodigos<TpcnTipoEmissao> TabelaDeCodigos(TpcnTipoEmissao) { return T(TipoEmissao); }
TabelaCodigos<TpcnTipoAmbiente> TabelaDeCodigos(TpcnTipoAmbiente) { return T(TipoAmbiente); }
TabelaCodigos<TpcnProcessoEmissao> TabelaDeCodigos(TpcnProcessoEmissao) { return T(ProcessoEmissao); }
TabelaCodigos<TpcnOrigemMercadoria> TabelaDeCodigos(TpcnOrigemMercadoria) { return T(OrigemMercadoria); }
TabelaCodigos<TpcnCSOSNIcms> TabelaDeCodigos(TpcnCSOSNIcms) { return T(CSOSNIcms); }
// Writing the ICMS situation uses the table in which several values share a plain code.
TabelaCodigos<TpcnCSTIcms> TabelaDeCodigos(TpcnCSTIcms) { return T(CSTIcmsEscrita); }
// Reading the ICMS situation needs this separate function, because the write table cannot tell
// apart the values that share a code.
TabelaCodigos<TpcnCSTIcms> TabelaDeLeitura(TpcnCSTIcms) { return T(CSTIcmsLeitura); }
TabelaCodigos<TpcnDeterminacaoBaseIcms> TabelaDeCodigos(TpcnDeterminacaoBaseIcms) { return T(DeterminacaoBaseIcms); }
TabelaCodigos<TpcnDeterminacaoBaseIcmsST> TabelaDeCodigos(TpcnDeterminacaoBaseIcmsST) { return T(DeterminacaoBaseIcmsST); }
TabelaCodigos<TpcnMotivoDesoneracaoICMS> TabelaDeCodigos(TpcnMotivoDesoneracaoICMS) { return T(MotivoDesoneracaoICMS); }
TabelaCodigos<TpcnCstIpi> TabelaDeCodigos(TpcnCstIpi) { return T(CstIpi); }
// The PIS and COFINS tables are std::array objects built above, so they are returned without T,
// which accepts only built-in arrays.
TabelaCodigos<TpcnCstPis> TabelaDeCodigos(TpcnCstPis) { return CstPis; }
TabelaCodigos<TpcnCstCofins> TabelaDeCodigos(TpcnCstCofins) { return CstCofins; }
TabelaCodigos<TpcnIndicadorProcesso> TabelaDeCodigos(TpcnIndicadorProcesso) { return T(IndicadorProcesso); }
TabelaCodigos<TpcnCRT> TabelaDeCodigos(TpcnCRT) { return T(CRT); }
TabelaCodigos<TpcnIndicadorTotal> TabelaDeCodigos(TpcnIndicadorTotal) { return T(IndicadorTotal); }
TabelaCodigos<TpcnECFModRef> TabelaDeCodigos(TpcnECFModRef) { return T(ECFModRef); }
TabelaCodigos<TpcnISSQNcSitTrib> TabelaDeCodigos(TpcnISSQNcSitTrib) { return T(ISSQNcSitTrib); }
TabelaCodigos<TpcnDestinoOperacao> TabelaDeCodigos(TpcnDestinoOperacao) { return T(DestinoOperacao); }
TabelaCodigos<TpcnConsumidorFinal> TabelaDeCodigos(TpcnConsumidorFinal) { return T(ConsumidorFinal); }
TabelaCodigos<TpcnPresencaComprador> TabelaDeCodigos(TpcnPresencaComprador) { return T(PresencaComprador); }
TabelaCodigos<TpcnFormaPagamento> TabelaDeCodigos(TpcnFormaPagamento) { return T(FormaPagamento); }
TabelaCodigos<TpcnBandeiraCartao> TabelaDeCodigos(TpcnBandeiraCartao) { return T(BandeiraCartao); }
TabelaCodigos<TpcnRegTribISSQN> TabelaDeCodigos(TpcnRegTribISSQN) { return T(RegTribISSQN); }
TabelaCodigos<TpcnindIEDest> TabelaDeCodigos(TpcnindIEDest) { return T(IndIEDest); }
TabelaCodigos<TpcnTipoViaTransp> TabelaDeCodigos(TpcnTipoViaTransp) { return T(TipoViaTransp); }
TabelaCodigos<TpcnTipoIntermedio> TabelaDeCodigos(TpcnTipoIntermedio) { return T(TipoIntermedio); }
TabelaCodigos<TpcnindISS> TabelaDeCodigos(TpcnindISS) { return T(IndISS); }
TabelaCodigos<TpcnindIncentivo> TabelaDeCodigos(TpcnindIncentivo) { return T(IndIncentivo); }
TabelaCodigos<TpcnTipoAutor> TabelaDeCodigos(TpcnTipoAutor) { return T(TipoAutor); }
TabelaCodigos<TpcnIndOperacao> TabelaDeCodigos(TpcnIndOperacao) { return T(IndOperacao); }
TabelaCodigos<TSituacaoDFe> TabelaDeCodigos(TSituacaoDFe) { return T(SituacaoDFe); }
TabelaCodigos<TpcteModal> TabelaDeCodigos(TpcteModal) { return T(Modal); }
TabelaCodigos<TtpIntegra> TabelaDeCodigos(TtpIntegra) { return T(TpIntegra); }
TabelaCodigos<TpcnTipoNFe> TabelaDeCodigos(TpcnTipoNFe) { return T(TipoNFe); }
TabelaCodigos<TIndSomaPISST> TabelaDeCodigos(TIndSomaPISST) { return T(IndSomaPISST); }
TabelaCodigos<TIndSomaCOFINSST> TabelaDeCodigos(TIndSomaCOFINSST) { return T(IndSomaCOFINSST); }
TabelaCodigos<TpcnFinalidadeNFe> TabelaDeCodigos(TpcnFinalidadeNFe) { return T(FinalidadeNFe); }
TabelaCodigos<TpcnVersaoQrCode> TabelaDeCodigos(TpcnVersaoQrCode) { return T(VersaoQrCode); }
TabelaCodigos<TpcnModeloDF> TabelaDeCodigos(TpcnModeloDF) { return T(ModeloDF); }
TabelaCodigos<TpcnVersaoDF> TabelaDeCodigos(TpcnVersaoDF) { return T(VersaoDF); }
TabelaCodigos<TpcnTipoOperacao> TabelaDeCodigos(TpcnTipoOperacao) { return T(TipoOperacao); }
TabelaCodigos<TpcnCondicaoVeiculo> TabelaDeCodigos(TpcnCondicaoVeiculo) { return T(CondicaoVeiculo); }
TabelaCodigos<TpcnTipoArma> TabelaDeCodigos(TpcnTipoArma) { return T(TipoArma); }
TabelaCodigos<TpcnIndEscala> TabelaDeCodigos(TpcnIndEscala) { return T(IndEscala); }
TabelaCodigos<TpcnModalidadeFrete> TabelaDeCodigos(TpcnModalidadeFrete) { return T(ModalidadeFrete); }
TabelaCodigos<TAutorizacao> TabelaDeCodigos(TAutorizacao) { return T(Autorizacao); }
// Each overload builds a new TabelaCodigos on each call from a constant array, so callers can keep
// or copy the result freely without changing any table.
TabelaCodigos<TindIntermed> TabelaDeCodigos(TindIntermed) { return T(IndIntermed); }
// clang-format on
