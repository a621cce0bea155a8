/*
 * Tests the functions that turn model enums and codes into printed descriptions and identifiers.
 * These cover payment means, process origin, freight modality by layout, vehicle and weapon
 * fields, ICMS group and field ids, layout and QR code version numbers, model prefixes and state
 * abbreviations. Most tables go through one generic helper that applies a description function to
 * each input and compares the result with a UTF-8 text. Unknown vehicle codes are expected to
 * print the code followed directly by a not-defined text, with no hyphen, rather than fail.
 */
#include "nfe/model/kvnfe_descricoes.h"

#include "tests/nfe/nfe_test.h"

#include <gtest/gtest.h>

namespace {

// Holds one case: the input passed to the description function and the expected text as UTF-8.
template <typename T> struct Caso {
    T entrada;
    const char* texto;
};

// The cases come as an initializer_list so each call lists them inline. T must be given
// explicitly, because the nested braces of each Caso cannot deduce it. F is any callable from T to
// something comparable with QString, so lambdas can fill in extra parameters.
template <typename T, typename F> void ExpectTextos(std::initializer_list<Caso<T>> casos, F f) {
    for (const Caso<T>& caso : casos)
        EXPECT_EQ(f(caso.entrada), QString::fromUtf8(caso.texto)) << caso.texto;
}

TEST(Descriptions, ProcessOriginAndPaymentMeans) {
    ExpectTextos<TpcnIndicadorProcesso>({{ipSEFAZ, "SEFAZ"},
                                         {ipJusticaFederal, "JUSTIÇA FEDERAL"},
                                         {ipJusticaEstadual, "JUSTIÇA ESTADUAL"},
                                         {ipSecexRFB, "SECEX / RFB"},
                                         {ipOutros, "OUTROS"}},
                                        DescricaoOrigemProcesso);
    // Every means is described with an empty custom description, which the lambda supplies.
    ExpectTextos<TpcnFormaPagamento>(
        {{fpDinheiro, "Dinheiro"},
         {fpCheque, "Cheque"},
         {fpCartaoCredito, "Cartão de Crédito"},
         {fpCartaoDebito, "Cartão de Débito"},
         {fpCreditoLoja, "Crédito Loja"},
         {fpValeAlimentacao, "Vale Alimentação"},
         {fpValeRefeicao, "Vale Refeição"},
         {fpValePresente, "Vale Presente"},
         {fpValeCombustivel, "Vale Combustível"},
         {fpDuplicataMercantil, "Duplicata Mercantil"},
         {fpBoletoBancario, "Boleto Bancário"},
         {fpDepositoBancario, "Deposito Bancário"},
         {fpPagamentoInstantaneo, "Pagamento Instantâneo (PIX) – Dinâmico"},
         {fpTransfBancario, "Transferência Bancária"},
         {fpProgramaFidelidade, "Programa Fidelidade"},
         {fpSemPagamento, "Sem Pagamento"},
         {fpRegimeEspecial, "Regime Especial NFF"},
         {fpOutro, "Outro"},
         {fpPagamentoInstantaneoEstatico, "Pagamento Instantâneo (PIX) – Estático"},
         {fpCreditoEmLoja, "Crédito em Loja"},
         {fpPagamentoEletronicoNaoInformado,
          "Pagamento Eletrônico não Informado – falha de hardware do sistema emissor"},
         {fpPagamentoInstantaneoAutomatico, "Pagamento Instantâneo (PIX) – Automático"},
         {fpBookTransfer, "TEF \"Book Transfer\""},
         {fpPagamentoPosterior, "Pagamento Posterior"}},
        [](TpcnFormaPagamento f) { return DescricaoFormaPagamento(f, QString()); });
    // Only "another means" prints its own description.
    EXPECT_EQ(DescricaoFormaPagamento(fpOutro, "Vale Cultura"), "Vale Cultura");
    EXPECT_EQ(DescricaoFormaPagamento(fpCheque, "Vale Cultura"), "Cheque");
    // A means of a later layout than the table's prints as its code, never as another means.
    EXPECT_EQ(DescricaoFormaPagamento(fpNaoListado, QString(), "25"), "25");
    // The third argument is the code text. For fpNaoListado it is printed alone when the
    // description is empty and joined to the description by " - " otherwise.
    EXPECT_EQ(DescricaoFormaPagamento(fpNaoListado, "Pix por aproximação", "25"),
              "25 - Pix por aproximação");
}

TEST(Descriptions, FreightNamesChangedWithLayout4) {
    // Freight descriptions depend on the layout version. For 2.00, 3.00 and 3.10, codes 0 and 1
    // read EMITENTE and DEST/REM. Layout 4.00 prints REMETENTE and DESTINATARIO instead. The other
    // modalities read the same in every version.
    const struct {
        TpcnModalidadeFrete modalidade;
        const char* antes;
        const char* layout4;
    } casos[] = {
        {mfContaEmitente, "0 - EMITENTE", "0 - REMETENTE"},
        {mfContaDestinatario, "1 - DEST/REM", "1 - DESTINATARIO"},
        {mfContaTerceiros, "2 - TERCEIROS", "2 - TERCEIROS"},
        {mfProprioRemetente, "3 - PROP/REMT", "3 - PROP/REMT"},
        {mfProprioDestinatario, "4 - PROP/DEST", "4 - PROP/DEST"},
        {mfSemFrete, "9 - SEM FRETE", "9 - SEM FRETE"},
    };
    for (const auto& caso : casos) {
        for (TpcnVersaoDF versao : {ve200, ve300, ve310})
            EXPECT_EQ(DescricaoModalidadeFrete(caso.modalidade, versao), caso.antes) << versao;
        EXPECT_EQ(DescricaoModalidadeFrete(caso.modalidade, ve400), caso.layout4);
    }
}

TEST(Descriptions, VehicleCodesByNumber) {
    // Defined restriction codes print as number, hyphen and name. Any other number, such as 5 or
    // -1, prints the number joined directly to NÃO DEFINIDO.
    ExpectTextos<int>({{0, "0-NÃO HÁ"},
                       {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
                       {2, "2-RESERVA DE DOMICÍLIO"},
                       {3, "3-RESERVA DE DOMÍNIO"},
                       {4, "4-PENHOR DE VEÍCULOS"},
                       {9, "9-OUTRAS"},
                       {5, "5NÃO DEFINIDO"},
                       {-1, "-1NÃO DEFINIDO"}},
                      DescricaoRestricaoVeiculo);
    // Defined species are zero-padded to two digits (1 gives 01-PASSAGEIRO). The undefined 0 and 8
    // are not padded.
    ExpectTextos<int>({{1, "01-PASSAGEIRO"},
                       {2, "02-CARGA"},
                       {3, "03-MISTO"},
                       {4, "04-CORRIDA"},
                       {5, "05-TRAÇÃO"},
                       {6, "06-ESPECIAL"},
                       {7, "07-COLEÇÃO"},
                       {0, "0NÃO DEFINIDA"},
                       {8, "8NÃO DEFINIDA"}},
                      DescricaoEspecieVeiculo);
    // Types 1 to 26 are padded to two digits. 27 and 0 fall outside the table and take the
    // not-defined form.
    ExpectTextos<int>({{1, "01-BICICLETA"},
                       {2, "02-CICLOMOTOR"},
                       {3, "03-MOTONETA"},
                       {4, "04-MOTOCICLETA"},
                       {5, "05-TRICICLO"},
                       {6, "06-AUTOMÓVEL"},
                       {7, "07-MICROONIBUS"},
                       {8, "08-ONIBUS"},
                       {9, "09-BONDE"},
                       {10, "10-REBOQUE"},
                       {11, "11-SEMI-REBOQUE"},
                       {12, "12-CHARRETE"},
                       {13, "13-CAMIONETA"},
                       {14, "14-CAMINHÃO"},
                       {15, "15-CARROÇA"},
                       {16, "16-CARRO DE MÃO"},
                       {17, "17-CAMINHÃO TRATOR"},
                       {18, "18-TRATOR DE RODAS"},
                       {19, "19-TRATOR DE ESTEIRAS"},
                       {20, "20-TRATOR MISTO"},
                       {21, "21-QUADRICICLO"},
                       {22, "22-CHASSI/PLATAFORMA"},
                       {23, "23-CAMINHONETE"},
                       {24, "24-SIDE-CAR"},
                       {25, "25-UTILITÁRIO"},
                       {26, "26-MOTOR-CASA"},
                       {27, "27NÃO DEFINIDO"},
                       {0, "0NÃO DEFINIDO"}},
                      DescricaoTipoVeiculo);
}

TEST(Descriptions, VehicleCodesByText) {
    // Colour codes are text, and a leading zero is optional: 1 gives 01-AMARELO and 02 gives
    // 02-AZUL. 17 and AB take the not-defined suffix. An empty code leaves only the suffix. The
    // lambda wraps each char16_t literal in a QStringView.
    ExpectTextos<const char16_t*>(
        {{u"1", "01-AMARELO"},
         {u"02", "02-AZUL"},
         {u"3", "03-BEGE"},
         {u"4", "04-BRANCA"},
         {u"5", "05-CINZA"},
         {u"6", "06-DOURADA"},
         {u"7", "07-GRENÁ"},
         {u"8", "08-LARANJA"},
         {u"9", "09-MARROM"},
         {u"10", "10-PRATA"},
         {u"11", "11-PRETA"},
         {u"12", "12-ROSA"},
         {u"13", "13-ROXA"},
         {u"14", "14-VERDE"},
         {u"15", "15-VERMELHA"},
         {u"16", "16-FANTASIA"},
         {u"17", "17NÃO DEFINIDA"},
         {u"AB", "ABNÃO DEFINIDA"},
         {u"", "NÃO DEFINIDA"}},
        [](const char16_t* c) { return DescricaoCorVeiculo(QStringView(c)); });
    ExpectTextos<const char16_t*>(
        {{u"01", "01-ÁLCOOL"},
         {u"2", "02-GASOLINA"},
         {u"3", "03-DIESEL"},
         {u"4", "04-GASOGÊNIO"},
         {u"5", "05-GÁS METANO"},
         {u"6", "06-ELETRICO/F INTERNA"},
         {u"7", "07-ELETRICO/F EXTERNA"},
         {u"8", "08-GASOLINA/GNC"},
         {u"9", "09-ÁLCOOL/GNC"},
         {u"10", "10-DIESEL / GNC"},
         {u"11", "11-VIDE CAMPO OBSERVAÇÃO"},
         {u"12", "12-ÁLCOOL/GNV"},
         {u"13", "13-GASOLINA/GNV"},
         {u"14", "14-DIESEL/GNV"},
         {u"15", "15-GÁS NATURAL VEICULAR"},
         {u"16", "16-ÁLCOOL/GASOLINA"},
         {u"17", "17-GASOLINA/ÁLCOOL/GNV"},
         {u"18", "18-GASOLINA/ELÉTRICO"},
         {u"19", "19NÃO DEFINIDO"},
         {u"GN", "GNNÃO DEFINIDO"}},
        [](const char16_t* c) { return DescricaoCombustivel(QStringView(c)); });
    ExpectTextos<const char16_t*>(
        {{u"R", "R-REMARCADO"}, {u"N", "N-NORMAL"}, {u"r", "NÃO DEFINIDA"}, {u"", "NÃO DEFINIDA"}},
        [](const char16_t* c) { return DescricaoVIN(QStringView(c)); });
}

TEST(Descriptions, VehicleAndWeaponValues) {
    // Operation type toOutros prints with code 0, after the three numbered operations.
    ExpectTextos<TpcnCondicaoVeiculo>(
        {{cvAcabado, "1-ACABADO"}, {cvInacabado, "2-INACABADO"}, {cvSemiAcabado, "3-SEMI-ACABADO"}},
        DescricaoCondicaoVeiculo);
    ExpectTextos<TpcnTipoOperacao>({{toVendaConcessionaria, "1-VENDA CONCESSIONÁRIA"},
                                    {toFaturamentoDireto, "2-FAT. DIRETO CONS. FINAL"},
                                    {toVendaDireta, "3-VENDA DIRETA"},
                                    {toOutros, "0-OUTROS"}},
                                   DescricaoTipoOperacao);
    ExpectTextos<TpcnTipoArma>(
        {{taUsoPermitido, "0-USO PERMITIDO"}, {taUsoRestrito, "1-USO RESTRITO"}},
        DescricaoTipoArma);
}

TEST(Descriptions, IcmsGroupIdentifiers) {
    const struct {
        TpcnCSOSNIcms valor;
        const char* grupo;
        const char* campo;
    } csosn[] = {{csosnVazio, "", ""},     {csosn101, "101", "10c"}, {csosn102, "102", "10d"},
                 {csosn103, "102", "10d"}, {csosn201, "201", "10e"}, {csosn202, "202", "10f"},
                 {csosn203, "202", "10f"}, {csosn300, "102", "10d"}, {csosn400, "102", "10d"},
                 {csosn500, "500", "10g"}, {csosn900, "900", "10h"}};
    for (const auto& caso : csosn) {
        // The enum is cast to int so the failure message shows its number.
        EXPECT_EQ(GrupoCSOSN(caso.valor), caso.grupo) << int(caso.valor);
        EXPECT_EQ(IdCampoCSOSN(caso.valor), caso.campo) << int(caso.valor);
    }
    // CSTs 40, 41 and 50 share group 06, cstPart10 and cstPart90 share 10a, and cstRep41 and
    // cstRep60 share 10b. cst45, cstVazio, cstICMSOutraUF and cstICMSSN have no group and give an
    // empty text.
    ExpectTextos<TpcnCSTIcms>({{cst00, "02"},        {cst10, "03"},     {cst20, "04"},
                               {cst30, "05"},        {cst40, "06"},     {cst41, "06"},
                               {cst45, ""},          {cst50, "06"},     {cst51, "07"},
                               {cst60, "08"},        {cst70, "09"},     {cst80, "10"},
                               {cst81, "11"},        {cst90, "12"},     {cstPart10, "10a"},
                               {cstPart90, "10a"},   {cstRep41, "10b"}, {cstVazio, ""},
                               {cstICMSOutraUF, ""}, {cstICMSSN, ""},   {cstRep60, "10b"}},
                              IdGrupoCST);
}

TEST(Descriptions, LayoutVersionsAndModels) {
    EXPECT_EQ(VersaoDFParaNumero(ve200), 2.0);
    EXPECT_EQ(VersaoDFParaNumero(ve300), 3.0);
    EXPECT_EQ(VersaoDFParaNumero(ve310), 3.1);
    EXPECT_EQ(VersaoDFParaNumero(ve400), 4.0);
    const struct {
        // The cases place numbers below 3.0, including 0 and -1, at ve200, from 3.0 up to 3.09 at
        // ve300, from 3.1 up to 3.99 at ve310, and 4.0 or more at ve400. ok is set even for -1 and
        // 5.
        double numero;
        TpcnVersaoDF versao;
    } casos[] = {{0, ve200},    {-1, ve200},   {2.0, ve200},  {2.99, ve200},
                 {3.0, ve300},  {3.09, ve300}, {3.10, ve310}, {3.1, ve310},
                 {3.99, ve310}, {4.0, ve400},  {5.0, ve400}};
    for (const auto& caso : casos) {
        bool ok = false;
        EXPECT_EQ(NumeroParaVersaoDF(caso.numero, &ok), caso.versao) << caso.numero;
        EXPECT_TRUE(ok);
    }
    // Every version read back from its number.
    for (TpcnVersaoDF versao : {ve200, ve300, ve310, ve400})
        EXPECT_EQ(NumeroParaVersaoDF(VersaoDFParaNumero(versao)), versao);
    EXPECT_EQ(VersaoQrCodeParaNumero(veqr000), 0);
    EXPECT_EQ(VersaoQrCodeParaNumero(veqr100), 1);
    EXPECT_EQ(VersaoQrCodeParaNumero(veqr200), 2);
    EXPECT_EQ(PrefixoModeloDF(moNFe), "NFe");
    EXPECT_EQ(PrefixoModeloDF(moNFCe), "NFCe");
}

TEST(Descriptions, StateAbbreviations) {
    // Each numeric state code must map to its two-letter abbreviation.
    const std::pair<int, const char*> estados[] = {
        {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"},
        {32, "ES"}, {52, "GO"}, {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"},
        {25, "PB"}, {41, "PR"}, {26, "PE"}, {22, "PI"}, {33, "RJ"}, {24, "RN"}, {43, "RS"},
        {11, "RO"}, {14, "RR"}, {42, "SC"}, {35, "SP"}, {28, "SE"}, {17, "TO"}};
    for (const auto& [codigo, sigla] : estados)
        EXPECT_EQ(SiglaDaUF(codigo), sigla) << codigo;
    // Codes not in the table, whether zero, negative, in a gap such as 18 or beyond the last, give
    // an empty text.
    for (int desconhecido : {0, -35, 10, 18, 54, 99})
        EXPECT_EQ(SiglaDaUF(desconhecido), "") << desconhecido;
}

} // namespace
