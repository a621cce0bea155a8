// The texts the DANFE builds for item rows and for the additional data.
#include "test_danfe_nota.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/model/kvnfe_descricoes.h"

#include <gtest/gtest.h>

namespace {
// Every expected multi-line text joins its lines with this carriage-return/line-feed pair. The
// semicolons inside the note's fields come out as this pair in the assembled texts.
const QString CRLF = QStringLiteral("\r\n");
}

// Each helper trims its inputs. A second unit, quantity or price gets its own CRLF line only when
// it is non-blank or non-zero, so a single-unit item prints one line per column.
TEST(DanfeTextos, ItemCodeNameUnitsQuantitiesAndPrices) {
    TKvNFeDANFeRL d;
    // By default the code column shows the product code, trimmed, and ignores the barcode.
    EXPECT_EQ(d.ManterCodigo(QStringLiteral("7891234567895"), QStringLiteral(" P1 ")),
              QStringLiteral("P1"));
    // With EAN printing on, the trimmed barcode wins. The code still falls back to the product
    // code when the barcode is the literal "SEM GTIN" or only spaces, as the next two checks show.
    d.ImprimeCodigoEan = true;
    EXPECT_EQ(d.ManterCodigo(QStringLiteral(" 7891234567895 "), QStringLiteral("P1")),
              QStringLiteral("7891234567895"));
    EXPECT_EQ(d.ManterCodigo(QStringLiteral("SEM GTIN"), QStringLiteral("P1")),
              QStringLiteral("P1"));
    EXPECT_EQ(d.ManterCodigo(QStringLiteral("  "), QStringLiteral("P1")), QStringLiteral("P1"));

    // The trade name replaces the company name only when the option is on and a trade name exists.
    // An empty one keeps the company name.
    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")),
              QStringLiteral("RAZAO"));
    d.ImprimeNomeFantasia = true;
    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")),
              QStringLiteral("FANTASIA"));
    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZAO"), QString()), QStringLiteral("RAZAO"));

    EXPECT_EQ(d.ManterUnidades(QStringLiteral(" UN "), QStringLiteral(" CX ")),
              QStringLiteral("UN") + CRLF + QStringLiteral("CX"));
    EXPECT_EQ(d.ManterUnidades(QStringLiteral("UN"), QStringLiteral(" ")), QStringLiteral("UN"));
    // A zero second quantity is dropped rather than printed as "0,00".
    EXPECT_EQ(d.ManterQuantidades(5, 0), QStringLiteral("5,00"));
    EXPECT_EQ(d.ManterQuantidades(5, 60), QStringLiteral("5,00") + CRLF + QStringLiteral("60,00"));
    EXPECT_EQ(d.ManterValoresUnitarios(12, 1),
              QStringLiteral("12,00") + CRLF + QStringLiteral("1,00"));
    EXPECT_EQ(d.ManterValoresUnitarios(12, 0), QStringLiteral("12,00"));
}

// The document formatter picks its mask from the digit count: 14 digits gives the CNPJ mask and 11
// gives the CPF mask. Each result carries a leading space, and an empty document yields an empty
// string.
TEST(DanfeTextos, OtherLayoutsHelpers) {
    TKvNFeDANFeRL d;
    EXPECT_EQ(d.TrataDocumento(QString()), QString());
    EXPECT_EQ(d.TrataDocumento(QStringLiteral("12345678000195")),
              QStringLiteral(" CNPJ: 12.345.678/0001-95"));
    EXPECT_EQ(d.TrataDocumento(QStringLiteral("12345678909")),
              QStringLiteral(" CPF: 123.456.789-09"));
    // The net total is on by default, so the value column shows 100 minus the discount of 10,
    // which is 90,00. Turning the option off prints the gross 100,00.
    EXPECT_EQ(d.ManterVprod(100, 10), QStringLiteral("90,00"));
    d.ImprimeTotalLiquido = false;
    EXPECT_EQ(d.ManterVprod(100, 10), QStringLiteral("100,00"));
    // Simples Nacional prints the CSOSN code and the normal regime prints the CST. The other code
    // passed in is ignored in each case.
    EXPECT_EQ(d.ManterCst(crtSimplesNacional, csosn102, cst00), QStringLiteral("102"));
    EXPECT_EQ(d.ManterCst(crtRegimeNormal, csosn102, cst60), QStringLiteral("60"));
    // The item's tax total reads 0,00 until ExibeTotalTributosItem is set, whatever value is
    // passed.
    EXPECT_EQ(d.ManterdvTotTrib(5), QStringLiteral("0,00"));
    d.ExibeTotalTributosItem = true;
    EXPECT_EQ(d.ManterdvTotTrib(5), QStringLiteral("5,00"));
}

// The item's additional text is split on ';' and each piece is trimmed. With line breaks on, every
// piece follows the product name on its own CRLF line.
TEST(DanfeTextos, ItemDescriptionWithAdditionalInformation) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    n.Det.Items(0).infAdProd = QStringLiteral(" LOTE A;VALIDADE 2025 ");
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("PRODUTO DE TESTE 1") + CRLF +
                                       QStringLiteral("LOTE A") + CRLF +
                                       QStringLiteral("VALIDADE 2025"));
    // Without line breaks the same pieces are joined to the name with " - ".
    d.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("PRODUTO DE TESTE 1 - LOTE A - VALIDADE 2025"));
    // Printing the additional text separately removes it from the description entirely.
    d.ExibeInforAdicProduto = infSeparadamente;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("PRODUTO DE TESTE 1"));
    // Index 1 is past the single item and -1 is negative, and both give an empty string rather
    // than failing.
    EXPECT_EQ(d.ManterXProd(n, 1), QString()); // outside the items
    EXPECT_EQ(d.ManterXProd(n, -1), QString());
}

TEST(DanfeTextos, VehicleDetailsWithTheDefaultSet) {
    TKvNFeDANFeRL d;
    d.QuebraLinhaEmDetalhamentos = false;
    TNFe n = NotaExemplo(1);
    TveicProd& v = n.Det.Items(0).Prod.veicProd;
    // Without a chassis number the vehicle block prints nothing, even though the item carries a
    // vehicle structure.
    EXPECT_EQ(d.ManterVeiculos(n, 0), QString()); // no chassis, no details
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.xCor = QStringLiteral("PRATA");
    v.nSerie = QStringLiteral("S1");
    v.tpComb = QStringLiteral("02");
    v.nMotor = QStringLiteral("M1");
    v.anoMod = 2024;
    v.anoFab = 2023;
    v.pot = QStringLiteral("100");
    // The default set lists its fields in a fixed order, each preceded by " - ", with a trailing "
    // - ". Power is set above but is missing from this text, so it is not in the default set. The
    // fuel code is shown through its description.
    const QString esperado = QStringLiteral(" - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: PRATA - "
                                            "NÚMERO DE SÉRIE: S1 - COMBUSTÍVEL: ") +
                             DescricaoCombustivel(u"02") +
                             QStringLiteral(" - NÚMERO DO MOTOR: M1 - ANO DO MODELO: 2024 - "
                                            "ANO DE FABRICAÇÃO: 2023 - ");
    EXPECT_EQ(d.ManterVeiculos(n, 0), esperado);
    // Narrowing the set to power alone leaves only that field.
    d.DetVeiculos = TDetVeiculos{dv_pot};
    EXPECT_EQ(d.ManterVeiculos(n, 0), QStringLiteral(" - POTÊNCIA DO MOTOR: 100 - "));
    // The details follow the description when the option says so.
    EXPECT_TRUE(d.ManterXProd(n, 0).endsWith(QStringLiteral("POTÊNCIA DO MOTOR: 100 - ")));
    // Once the specific details are turned off, ManterXProd no longer appends them to the
    // description.
    d.ImprimeDetalhamentoEspecifico = false;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("PRODUTO DE TESTE 1"));
}

TEST(DanfeTextos, MedicineBatchWeaponAndFuel) {
    TKvNFeDANFeRL d;
    d.QuebraLinhaEmDetalhamentos = false;
    TNFe n = NotaExemplo(1);
    TProd& p = n.Det.Items(0).Prod;
    TmedCollectionItem& med = p.med.New();
    med.cProdANVISA = QStringLiteral("1234567890123");
    med.nLote = QStringLiteral("L9");
    med.qLote = Moeda("2.5");
    med.dFab = DataHora(2023, 5, 1);
    med.dVal = DataHora(2025, 5, 1);
    med.vPMC = Moeda("19.9");
    // Under the note's default version the medicine text carries the ANVISA code and the maximum
    // consumer price. The lot data stays out.
    EXPECT_EQ(d.ManterMedicamentos(n, 0),
              QStringLiteral(" - C.P. ANVISA 1234567890123 - PMC: R$19,90 - "));
    // After switching to version 3.10 the ANVISA code disappears. The lot, quantity to three
    // decimals, both dates as dd/MM/yyyy and the price appear instead.
    n.infNFe.SetVersao(3.10);
    EXPECT_EQ(d.ManterMedicamentos(n, 0),
              QStringLiteral(" - LOTE: L9 - QTD: 2,500 - FAB: 01/05/2023 - VAL: 01/05/2025 - "
                             "PMC: R$19,90 - "));

    TRastroCollectionItem& r = p.rastro.New();
    r.nLote = QStringLiteral("R1");
    r.qLote = Moeda("3");
    r.dFab = DataHora(2024, 1, 2);
    r.dVal = DataHora(2024, 12, 31);
    // A traceability lot prints its quantity with two decimals, where the medicine lot above used
    // three.
    EXPECT_EQ(d.ManterRastro(n, 0), QStringLiteral(" - LOTE: R1 - QTD: 3,00 - FAB: 02/01/2024 - "
                                                   "VAL: 31/12/2024 - "));
    // The aggregation code is appended last, and only once it is filled.
    r.cAgreg = QStringLiteral("AG");
    EXPECT_TRUE(d.ManterRastro(n, 0).endsWith(QStringLiteral("C.AGREGAÇÃO: AG - ")));
    // An empty detail set silences the traceability text even though a lot exists.
    d.DetRastros = TDetRastros{};
    EXPECT_EQ(d.ManterRastro(n, 0), QString());

    TarmaCollectionItem& a = p.arma.New();
    a.tpArma = taUsoPermitido;
    a.nSerie = QStringLiteral("A1");
    a.nCano = QStringLiteral("C1");
    a.descr = QStringLiteral("PISTOLA");
    // The weapon type is printed through its description, followed by the serial, barrel and
    // description in that order.
    EXPECT_EQ(d.ManterArma(n, 0), QStringLiteral(" - TIPO DE ARMA: ") +
                                      DescricaoTipoArma(taUsoPermitido) +
                                      QStringLiteral(" - No. SÉRIE ARMA: A1 - No. SÉRIE CANO: C1 - "
                                                     "DESCRIÇÃO ARMA: PISTOLA - "));

    TComb& c = p.comb;
    // A fuel structure left at its defaults produces no text.
    EXPECT_EQ(d.ManterCombustivel(n, 0), QString());
    c.cProdANP = 210203001;
    c.UFcons = QStringLiteral("MG");
    c.qTemp = Moeda("1000.5");
    c.CIDE.qBCProd = Moeda("10");
    c.CIDE.vAliqProd = Moeda("0.1");
    c.CIDE.vCIDE = Moeda("1");
    c.encerrante.nBico = 2;
    c.encerrante.nTanque = 1;
    c.encerrante.vEncIni = Moeda("100");
    c.encerrante.vEncFin = Moeda("150.25");
    // Decimal places differ by field: the ambient-temperature quantity and the CIDE base and rate
    // use four, the CIDE value uses two, and the pump readings use three. The encerrante section
    // follows the CIDE data.
    EXPECT_EQ(d.ManterCombustivel(n, 0),
              QStringLiteral(" - CÓD. PRODUTO ANP: 210203001 - QTD. FATURADA TEMP. AMBIENTE: "
                             "1.000,5000 - UF DE CONSUMO: MG - BASE DE CÁLCULO CIDE: 10,0000 - "
                             "ALÍQUOTA CIDE: 0,1000 - VALOR CIDE: 1,00 - ENCERRANTE - BICO: 2 - "
                             "TANQUE: 1 - NO INÍCIO: 100,000 - NO FINAL: 150,250 - "));
}

TEST(DanfeTextos, ApproximateTaxesOfTheItem) {
    TKvNFeDANFeRL d;
    d.QuebraLinhaEmDetalhamentos = false;
    TNFe n = NotaExemplo(1);
    TDetCollectionItem& det = n.Det.Items(0);
    det.Imposto.vTotTrib = Moeda("4.2");
    // The item's approximate taxes stay hidden until ExibeTotalTributosItem is set.
    EXPECT_EQ(d.ManterValAprox(n, 0), QString());
    d.ExibeTotalTributosItem = true;
    // The expected 20,00% puts the item's product base at 21,00, since 4,20 / 21,00 = 0,20.
    EXPECT_EQ(d.ManterValAprox(n, 0), QStringLiteral(" - Val Aprox Tributos: 4,20 (20,00%)"));
    // Under ptValorNF the 9,00 freight joins the base, giving 30,00. Then 4,20 / 30,00 yields the
    // 14,00% expected below.
    d.SetTributosPercentual(ptValorNF);
    det.Prod.vFrete = Moeda("9");
    EXPECT_EQ(d.ManterValAprox(n, 0), QStringLiteral(" - Val Aprox Tributos: 4,20 (14,00%)"));
    d.SetTributosPercentual(ptValorProdutos);
    det.Prod.vProd = Currency();
    // Without a base the percentage is left out rather than divided by zero.
    EXPECT_EQ(d.ManterValAprox(n, 0), QStringLiteral(" - Val Aprox Tributos: 4,20"));
}

TEST(DanfeTextos, DiscountAndDiscountColumn) {
    TKvNFeDANFeRL d;
    // In these cases the returned discount equals the amount given. It is 0 when the second
    // argument is 0 or the discount itself is empty.
    EXPECT_EQ(d.ManterVDesc(Moeda("10"), 50, 2), 10);
    d.ImprimeDescPorPercentual = true;
    EXPECT_EQ(d.ManterVDesc(Moeda("10"), 50, 2), 10);
    EXPECT_EQ(d.ManterVDesc(Moeda("25"), 50, 2), 25);
    EXPECT_EQ(d.ManterVDesc(Moeda("10"), 0, 2), 0);
    EXPECT_EQ(d.ManterVDesc(Currency(), 50, 2), 0);
    // By default the discount column shows even for a zero value. idaiNunca hides it even for 5,
    // and idaiComValor shows it only for a non-zero amount, where 0,01 already counts.
    EXPECT_TRUE(d.ManterColunaDesconto(0));
    d.ImprimeDescAcrescItem = idaiNunca;
    EXPECT_FALSE(d.ManterColunaDesconto(5));
    d.ImprimeDescAcrescItem = idaiComValor;
    EXPECT_FALSE(d.ManterColunaDesconto(0));
    EXPECT_TRUE(d.ManterColunaDesconto(0.01));
}

TEST(DanfeTextos, ReferencedDocuments) {
    TKvNFeDANFeRL d;
    d.QuebraLinhaEmDetalhamentos = false;
    TNFe n = NotaExemplo(1);
    const QString chave1 = QStringLiteral("31240112345678000195550010000000011000000019");
    const QString chave2 = QStringLiteral("31240112345678000195650010000000021000000028");
    const QString cte = QStringLiteral("31240112345678000195570010000000031000000037");
    // A repeated key is printed twice. Consecutive references of one kind share a single label
    // with "), (" between them, and a change of kind opens a new label. The last key is labelled
    // NFCe from its own content, and the whole list ends with " - ".
    n.Ide.NFref.New().refNFe = chave1;
    n.Ide.NFref.New().refNFe = chave1;
    n.Ide.NFref.New().refCTe = cte;
    n.Ide.NFref.New().refNFe = chave2;
    EXPECT_EQ(d.ManterDocreferenciados(n),
              QStringLiteral("NFe Ref.:(") + FormatarChaveAcesso(chave1) + QStringLiteral("), (") +
                  FormatarChaveAcesso(chave1) + QStringLiteral("), CTe Ref.:(") +
                  FormatarChaveAcesso(cte) + QStringLiteral("), NFCe Ref.:(") +
                  FormatarChaveAcesso(chave2) + QStringLiteral(") - "));
    // With the option off, the referenced documents vanish from the text even though they are
    // still on the note.
    d.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(d.ManterDocreferenciados(n), QString());

    TNFe m = NotaExemplo(1);
    TNFrefCollectionItem& ecf = m.Ide.NFref.New();
    ecf.RefECF.modelo = ECFModRef2D;
    ecf.RefECF.nECF = QStringLiteral("001");
    ecf.RefECF.nCOO = QStringLiteral("000123");
    TNFrefCollectionItem& nf = m.Ide.NFref.New();
    nf.RefNF.CNPJ = QStringLiteral("12345678000195");
    nf.RefNF.serie = 1;
    nf.RefNF.nNF = 55;
    nf.RefNF.modelo = 1;
    TNFrefCollectionItem& nfp = m.Ide.NFref.New();
    nfp.RefNFP.nNF = 7;
    nfp.RefNFP.serie = 2;
    nfp.RefNFP.modelo = QStringLiteral("04");
    nfp.RefNFP.CNPJCPF = QStringLiteral("12345678909");
    nfp.RefNFP.IE = QStringLiteral("ISENTO");
    nfp.RefNFP.cUF = 31;
    d.ExibeDadosDocReferenciados = true;
    // The NF issuer's CNPJ and the producer note's CPF are masked. The numeric state code 31
    // prints as its abbreviation MG.
    EXPECT_EQ(d.ManterDocreferenciados(m),
              QStringLiteral("ECF Ref.:(modelo: 2D ECF: 001 COO: 000123), NF Ref.:(série: 1 "
                             "número: 55 emit: 12.345.678/0001-95 modelo: 1), NFP Ref.:(série: 2 "
                             "número: 7 modelo: 04 emit: 123.456.789-09 IE: ISENTO UF: MG) - "));
    // The label depends only on the key's content: a key this helper does not recognise falls back
    // to the NFe label.
    EXPECT_EQ(DescricaoModeloReferenciado(QStringLiteral("3124011234567800019559")),
              QStringLiteral("CFe-SAT Ref.:"));
    EXPECT_EQ(DescricaoModeloReferenciado(QStringLiteral("31240112345678000195XX")),
              QStringLiteral("NFe Ref.:"));
}

// The parts appear in a fixed order: protocol, SUFRAMA, payments, fiscal text, fiscal
// observations, processes, taxpayer observations, complementary text and the contingency notice.
// Within the fiscal observations, processes, taxpayer observations and complementary text, the
// first entry begins with a space and later ones do not.
TEST(DanfeTextos, AdditionalDataInItsOrderWithLineEnds) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    n.Ide.tpEmis = teFSDA;
    n.Dest.ISUF = QStringLiteral("123456789");
    n.pag.New().tPag = fpDinheiro;
    n.pag.Items(0).vPag = Moeda("10");
    n.pag.New().tPag = fpCartaoCredito;
    n.pag.Items(1).vPag = Moeda("11");
    n.InfAdic.infAdFisco = QStringLiteral("FISCO");
    TobsFiscoCollectionItem& of = n.InfAdic.obsFisco.New();
    of.xCampo = QStringLiteral("F1");
    of.xTexto = QStringLiteral("T1");
    TprocRefCollectionItem& p1 = n.InfAdic.procRef.New();
    p1.nProc = QStringLiteral("P1");
    TprocRefCollectionItem& p2 = n.InfAdic.procRef.New();
    p2.nProc = QStringLiteral("P2");
    TobsContCollectionItem& o1 = n.InfAdic.obsCont.New();
    o1.xCampo = QStringLiteral("C1");
    o1.xTexto = QStringLiteral("X1");
    TobsContCollectionItem& o2 = n.InfAdic.obsCont.New();
    o2.xCampo = QStringLiteral("C2");
    o2.xTexto = QStringLiteral("X2");
    n.InfAdic.infCpl = QStringLiteral("PEDIDO 77;ENTREGAR NA PORTARIA");
    // Payments go into the additional data only under eipAdicionais, listed as description plus
    // amount inside one pair of parentheses.
    d.ExibeCampoDePagamento = eipAdicionais;
    const QString origem = DescricaoOrigemProcesso(p1.indProc);
    const QString esperado =
        QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 131240000012345 15/01/2024 10:31:05") +
        CRLF + QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789") + CRLF +
        QStringLiteral("Pagamento(s): (") + DescricaoFormaPagamento(fpDinheiro, QString()) +
        QStringLiteral(" R$10,00, ") + DescricaoFormaPagamento(fpCartaoCredito, QString()) +
        QStringLiteral(" R$11,00)") + CRLF + QStringLiteral("FISCO") + CRLF +
        QStringLiteral(" F1: T1") + CRLF +
        QStringLiteral(" PROCESSO OU ATO CONCESSÓRIO Nº: P1 - ORIGEM: ") + origem + CRLF +
        QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: P2 - ORIGEM: ") + origem + CRLF +
        QStringLiteral(" C1: X1") + CRLF + QStringLiteral("C2: X2") + CRLF +
        QStringLiteral(" PEDIDO 77") + CRLF + QStringLiteral("ENTREGAR NA PORTARIA") + CRLF +
        QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") +
        CRLF;
    EXPECT_EQ(d.ManterInformacoesDadosAdicionais(n), esperado);
    // The protocol line only for a note issued in contingency.
    n.Ide.tpEmis = teNormal;
    EXPECT_FALSE(d.ManterInformacoesDadosAdicionais(n).startsWith(QStringLiteral("PROTOCOLO")));
    // Turning off ImprimeInfContr removes the taxpayer observations from the text.
    d.ImprimeInfContr = false;
    EXPECT_FALSE(d.ManterInformacoesDadosAdicionais(n).contains(QStringLiteral("C1: X1")));
}

// An authorisation out of time (150) is an authorisation: the contingency note prints its
// protocol as one authorised in time (100) does.
TEST(DanfeTextos, ContingencyProtocolForEveryAuthorisation) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    n.Ide.tpEmis = teContingencia;
    // Status 100 and status 150 both print the protocol. It ends in ';', which becomes a line end
    // in the assembled text.
    for (const int cStat : {100, 150}) {
        n.procNFe.cStat = cStat;
        EXPECT_EQ(d.ManterProtocolo(n),
                  QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 131240000012345 "
                                 "15/01/2024 10:31:05;"))
            << cStat;
    }
    // Any other status, such as 110, prints no protocol.
    n.procNFe.cStat = 110;
    EXPECT_EQ(d.ManterProtocolo(n), QString());
}

// No two parts run together: a part that does not end its own line (the complementary
// information, the fiscal text without a complement) is ended before the next one.
TEST(DanfeTextos, AdditionalDataPartsNeverRunTogether) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    n.InfAdic.infCpl = QStringLiteral("ENTREGA EM 05-05-2017");
    // The complementary text has no ';' of its own, so a CRLF is inserted before the contingency
    // notice.
    n.Ide.tpEmis = teSVCAN;
    EXPECT_EQ(
        d.ManterInformacoesDadosAdicionais(n),
        QStringLiteral("ENTREGA EM 05-05-2017") + CRLF +
            QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") +
            CRLF);
    n.InfAdic.infCpl.clear();
    n.InfAdic.infAdFisco = QStringLiteral("FISCO");
    TobsFiscoCollectionItem& of = n.InfAdic.obsFisco.New();
    of.xCampo = QStringLiteral("F1");
    of.xTexto = QStringLiteral("T1");
    n.Ide.tpEmis = teNormal;
    // The fiscal text and its observation each end with CRLF. The result finishes with a single
    // trailing space.
    EXPECT_EQ(d.ManterInformacoesDadosAdicionais(n),
              QStringLiteral("FISCO") + CRLF + QStringLiteral("F1: T1") + CRLF + u' ');
    // Parts that end their lines get nothing more.
    n.InfAdic.infCpl = QStringLiteral("UM;");
    // Text that already ends in ';' gets no extra break, so no empty line appears.
    EXPECT_FALSE(d.ManterInformacoesDadosAdicionais(n).contains(CRLF + CRLF));
}

TEST(DanfeTextos, FiscoTextEndsBeforeTheComplementaryText) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    const struct {
        const char* fisco;
        const char* cpl;
        const char* esperado;
    } casos[] = {{"X;", "C", "X;"}, {"X", "C", "X; "}, {"X", "", "X"}, {"", "C", ""}};
    for (const auto& c : casos) {
        n.InfAdic.infAdFisco = QString::fromLatin1(c.fisco);
        n.InfAdic.infCpl = QString::fromLatin1(c.cpl);
        EXPECT_EQ(d.ManterInfAdFisco(n), QString::fromLatin1(c.esperado)) << c.fisco << c.cpl;
    }
}

TEST(DanfeTextos, ContingencyNotice) {
    TKvNFeDANFeRL d;
    TNFe n = NotaExemplo(1);
    // A normal emission yields no notice.
    EXPECT_EQ(d.ManterContingencia(n), QString());
    n.Ide.tpEmis = teSVCAN;
    EXPECT_EQ(
        d.ManterContingencia(n),
        QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;"));
    n.Ide.tpEmis = teDPEC;
    // Before the start time and reason are set, each DPEC placeholder is left with two blank
    // spaces.
    EXPECT_EQ(
        d.ManterContingencia(n),
        QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                       "RECEITA FEDERAL DO BRASIL;DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;"));
    n.Ide.dhCont = DataHora(2024, 1, 15, 9, 5, 7);
    n.Ide.xJust = QStringLiteral("SEFAZ FORA DO AR");
    // Once set, the start time is printed as dd/MM/yyyy HH:mm:ss and the reason verbatim, each
    // field closed by ';'.
    EXPECT_EQ(d.ManterContingencia(n),
              QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                             "RECEITA FEDERAL DO BRASIL;DATA/HORA INÍCIO: 15/01/2024 09:05:07;"
                             "MOTIVO CONTINGÊNCIA: SEFAZ FORA DO AR;"));
}
