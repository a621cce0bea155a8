// The NF-e reader over fixtures: every field compared with an independent reading of the
// same XML, and the reading rules the comparison cannot show.
#include "nfe/reader/kvnfe_componente.h"
#include "nfe/reader/kvnfe_leitura.h"

#include "nfe_json.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_erros.h"
#include "tests/nfe/nfe_fixtures.h"
#include "tests/nfe/nfe_oracle.h"
#include "tests/nfe/nfe_test.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Parses with TNFeR directly on its TLeitor, without the component. LerXml fills the local TNFe,
// which is returned by value.
TNFe Ler(const QString& xml) {
    TNFe nfe;
    TNFeR leitor(nfe);
    leitor.Leitor().SetArquivo(xml);
    leitor.LerXml();
    return nfe;
}

// Read through the component, as the program does.
TNFe Carregar(const QString& xml) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(xml);
    // Returns a copy of the first loaded note, so the local component can go away on return.
    return kvnfe.NotasFiscais().GetItem(0).NFe();
}

// Names one fixture configuration for the oracle comparison, with the name reported on failure.
struct CasoOraculo {
    const char* nome;
    OpcoesNFe opcoes;
};

// Turns on every optional group the generator offers, with nine items and two payments, so the
// comparison reaches each reading path. Only the version and the envelope vary.
OpcoesNFe Completa(const QString& versao, Envelope envelope) {
    OpcoesNFe o;
    o.versao = versao;
    o.envelope = envelope;
    o.itens = 9;
    o.todosImpostos = true;
    o.gruposProduto = true;
    o.transporte = true;
    o.cobranca = true;
    o.pagamentos = 2;
    o.cartao = true;
    o.infAdic = true;
    o.outrosGrupos = true;
    o.assinatura = true;
    return o;
}

// Each fixture is generated, loaded through the component and compared with the oracle's own
// reading. Any differing field fails, and so does any oracle leaf that no model field matched.
// More than 40 compared fields are required, so a comparison that barely ran also fails.
TEST(LeituraNFe, EveryFieldMatchesAnIndependentReading) {
    OpcoesNFe contingencia;
    // Contingency emission type 6 with its contingency date and time, to cover those header
    // fields.
    contingencia.tpEmis = QStringLiteral("6");
    contingencia.dhCont = QStringLiteral("2023-01-15T09:00:00-03:00");
    OpcoesNFe crlf = Completa(QStringLiteral("4.00"), Envelope::NfeProc);
    crlf.quebraLinha = QStringLiteral("\r\n");
    // The smallest fixture: no optional parts and no payment groups.
    OpcoesNFe minima;
    minima.partes = false;
    minima.pagamentos = 0;
    const CasoOraculo casos[] = {
        {"completa 4.00 nfeProc", Completa(QStringLiteral("4.00"), Envelope::NfeProc)},
        {"completa 4.00 bare", Completa(QStringLiteral("4.00"), Envelope::Nenhum)},
        {"completa 3.10 procNFe", Completa(QStringLiteral("3.10"), Envelope::ProcNFe)},
        {"completa 2.00", Completa(QStringLiteral("2.00"), Envelope::Nenhum)},
        {"linhas CR LF", crlf},
        {"contingencia", contingencia},
        {"minima", minima},
    };
    for (const CasoOraculo& caso : casos) {
        const QString xml = GerarNFe(caso.opcoes);
        const TNFe nfe = Carregar(xml);
        const ComparacaoNFe r = CompararComOraculo(NFeParaJson(nfe), OraculoNFe(xml), kNaoLidos);
        EXPECT_TRUE(r.diferencas.isEmpty()) << caso.nome << ":\n"
                                            << r.diferencas.join(u'\n').toStdString();
        EXPECT_TRUE(r.naoLidos.isEmpty()) << caso.nome << ":\n"
                                          << r.naoLidos.join(u'\n').toStdString();
        EXPECT_GT(r.comparados, 40) << caso.nome;
    }
}

// With every group on, more than 550 fields must be compared. The counts then check that the
// repeated groups really occur several times in the loaded note.
TEST(LeituraNFe, TheFullFixtureCoversEveryGroup) {
    const TNFe nfe = Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc)));
    const ComparacaoNFe r = CompararComOraculo(
        NFeParaJson(nfe), OraculoNFe(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc))),
        kNaoLidos);
    EXPECT_GT(r.comparados, 550);
    ASSERT_EQ(nfe.Det.Count(), 9);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 4);
    EXPECT_EQ(nfe.autXML.Count(), 2);
    EXPECT_EQ(nfe.Det.Items(0).Prod.DI.Items(0).adi.Count(), 2);
    EXPECT_EQ(nfe.Det.Items(0).Prod.detExport.Count(), 2);
    EXPECT_EQ(nfe.Det.Items(2).Prod.med.Count(), 1); // once an item from layout 4.00 on
    EXPECT_EQ(nfe.Transp.Vol.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol.Items(1).Lacres.Count(), 1);
    EXPECT_EQ(nfe.Transp.Reboque.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 3);
    EXPECT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag.vTroco, Currency::fromText(u"7.25"));
    EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 2);
    EXPECT_EQ(nfe.cana.fordia.Count(), 2);
}

// The ICMS subgroup an item carries decides the code. Simple-national items leave CST empty and
// fill CSOSN, while the other items leave CSOSN empty. Items 2 and 3 get the partition and repass
// variants.
TEST(LeituraNFe, SituationSubgroupsRefineTheIcmsCode) {
    const TNFe nfe = Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::Nenhum)));
    const struct {
        int item;
        TpcnCSTIcms cst;
        TpcnCSOSNIcms csosn;
    } casos[] = {{0, cst00, csosnVazio},    {1, cst10, csosnVazio},  {2, cstPart10, csosnVazio},
                 {3, cstRep60, csosnVazio}, {4, cstVazio, csosn101}, {5, cst20, csosnVazio},
                 {6, cst51, csosnVazio},    {7, cst60, csosnVazio},  {8, cstVazio, csosn900}};
    for (const auto& caso : casos) {
        const TICMS& icms = nfe.Det.Items(caso.item).Imposto.ICMS;
        EXPECT_EQ(icms.CST, caso.cst) << caso.item;
        EXPECT_EQ(icms.CSOSN, caso.csosn) << caso.item;
    }
    EXPECT_EQ(nfe.Det.Items(3).Imposto.ISSQN.cListServ, "14.01");

    // Changing the CST inside ICMSST from 60 to 41 turns item 3 into the 41 repass variant, so the
    // written CST refines the subgroup's code.
    const QString st60 = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::Nenhum))
                             .replace(QStringLiteral("<ICMSST><orig>0</orig><CST>60</CST>"),
                                      QStringLiteral("<ICMSST><orig>0</orig><CST>41</CST>"));
    EXPECT_EQ(Carregar(st60).Det.Items(3).Imposto.ICMS.CST, cstRep41);
}

TEST(LeituraNFe, IpiWithoutSituationGroupFollowsTheDocumentsDirection) {
    OpcoesNFe o;
    o.itens = 4;
    o.todosImpostos = true;
    // Four items with every tax group. The fixture's outgoing note has tpNF 1.
    const QString saida = GerarNFe(o);
    TNFe nfe = Carregar(saida);
    EXPECT_EQ(nfe.Det.Items(0).Imposto.IPI.CST, ipi50);
    EXPECT_EQ(nfe.Det.Items(1).Imposto.IPI.CST, ipi53);
    EXPECT_EQ(nfe.Det.Items(3).Imposto.IPI.CST, ipi53); // neither IPITrib nor IPINT
    QString entrada = saida;
    entrada.replace(QStringLiteral("<tpNF>1</tpNF>"), QStringLiteral("<tpNF>0</tpNF>"));
    // Only the direction changes: on an incoming note, item 3, with neither IPI subgroup, reads as
    // ipi03 instead of ipi53.
    EXPECT_EQ(Carregar(entrada).Det.Items(3).Imposto.IPI.CST, ipi03);
}

TEST(LeituraNFe, VersionDecidesWhichFieldsAreRead) {
    // A 3.10 document carrying 4.00-only tags still reads them as 3.10.
    OpcoesNFe o = Completa(QStringLiteral("4.00"), Envelope::Nenhum);
    QString xml =
        GerarNFe(o).replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\""));
    const TNFe v310 = Carregar(xml);
    // The version comes from the attribute, so "3.10" reads as the number 3.1.
    EXPECT_DOUBLE_EQ(v310.infNFe.Versao(), 3.1);
    EXPECT_EQ(v310.Det.Items(0).Prod.indEscala, ieNenhum);
    EXPECT_EQ(v310.Det.Items(0).Prod.CNPJFab, "");
    EXPECT_EQ(v310.Ide.indIntermed, TNFe().Ide.indIntermed);
    // Below 4 the repeated payment group is pag itself: the one wrapping pag of a 4.00 text.
    EXPECT_EQ(v310.pag.vTroco, Currency());

    // A 2.00 note reads the separate exit date and time fields. It reads no payment groups, and
    // the 4.00 and 3.10 fields keep their defaults.
    const TNFe v200 = Carregar(GerarNFe(Completa(QStringLiteral("2.00"), Envelope::Nenhum)));
    EXPECT_EQ(v200.Ide.dSaiEnt, CodificarData(2023, 1, 16));
    EXPECT_EQ(v200.Ide.hSaiEnt, CodificarHora(11, 22, 33));
    EXPECT_EQ(v200.Ide.idDest, TNFe().Ide.idDest);
    EXPECT_EQ(v200.pag.Count(), 0);
    EXPECT_EQ(v200.Dest.indIEDest, TNFe().Dest.indIEDest);
    EXPECT_EQ(v200.Dest.IM, "");
}

// A sparse note: some groups are present but nearly empty and the rest are absent. Absent groups
// keep their TNFe defaults, and missing fields read empty or zero.
TEST(LeituraNFe, MissingGroupsKeepDefaultsAndMissingFieldsReadEmpty) {
    const QString xml =
        QStringLiteral(R"(<NFe><infNFe Id="NFe123" versao="4.00"><ide><cNF>00000000</cNF></ide>)"
                       R"(<emit><enderEmit><xLgr>Rua</xLgr></enderEmit></emit>)"
                       R"(<retirada><xNome>R</xNome></retirada>)"
                       R"(<det nItem="1"><imposto><IPI><cEnq>999</cEnq></IPI></imposto></det>)"
                       R"(<total/><transp><modFrete>9</modFrete></transp></infNFe></NFe>)");
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(xml);
    const TNFe& nfe = kvnfe.NotasFiscais().GetItem(0).NFe();
    EXPECT_EQ(nfe.Ide.cNF, -2);
    EXPECT_EQ(nfe.Ide.tpNF, ValorDoCodigo<TpcnTipoNFe>(u"")); // present ide overwrites tnSaida
    EXPECT_EQ(nfe.Ide.verProc, "");
    // The emitter address, present without a country, reads the country code and name the test
    // expects. The pickup address stays at 0 and empty.
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Emit.EnderEmit.nro, "");
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Retirada.xPais, "");
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    ASSERT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.Det.Items(0).Prod.xProd, "");
    EXPECT_EQ(nfe.Det.Items(0).Prod.IndTot, ValorDoCodigo<TpcnIndicadorTotal>(u"0"));
    // With no IPI subgroup, the code follows the direction the note read, whatever tpNF turned out
    // to be.
    EXPECT_EQ(nfe.Det.Items(0).Imposto.IPI.CST, nfe.Ide.tpNF == tnEntrada ? ipi03 : ipi53);
    EXPECT_EQ(nfe.Det.Items(0).Imposto.IPI.cEnq, "999");
    EXPECT_EQ(nfe.Transp.Transporta, TTransporta());
    EXPECT_EQ(nfe.procNFe.chNFe, "");
    EXPECT_EQ(nfe.procNFe.cStat, 0);
}

// Item 2 has neither prod nor imposto. Its med list and ICMS code must be the fresh defaults, not
// copies of item 1's groups.
TEST(LeituraNFe, AnItemNeverInheritsThePreviousItemsGroups) {
    const QString xml =
        QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00">)"
                       R"(<det nItem="1"><prod><xProd>A</xProd><med><nLote>L1</nLote></med></prod>)"
                       R"(<imposto><ICMS><ICMS00><CST>00</CST></ICMS00></ICMS></imposto></det>)"
                       R"(<det nItem="2"><infAdProd>sem prod</infAdProd></det>)"
                       R"(<total/></infNFe></NFe>)");
    const TNFe nfe = Ler(xml);
    ASSERT_EQ(nfe.Det.Count(), 2);
    EXPECT_EQ(nfe.Det.Items(1).Prod.med.Count(), 0);
    EXPECT_EQ(nfe.Det.Items(1).Imposto.ICMS.CST, TICMS().CST);
    EXPECT_EQ(nfe.Det.Items(1).infAdProd, "sem prod");
}

// Start tags vary: extra blanks, single quotes, a leading zero ("03" reads as 3), another
// attribute before nItem, and blanks around "=". Two items with the same number stay two items. An
// escaped "<det" inside infAdProd is not taken for an item.
TEST(LeituraNFe, ItemsAreFoundWhateverTheirStartTagsLayout) {
    const QString xml = QStringLiteral(
        R"(<NFe><infNFe Id="NFe1" versao="4.00">)"
        R"(<det nItem="1"><prod><xProd>A</xProd></prod></det>)"
        "<det  nItem='03'\n><prod><xProd>B</xProd></prod></det>"
        R"(<det xmlns:x="y" nItem = "2"><prod><xProd>C</xProd></prod><infAdProd>&lt;det nItem="9"&gt;</infAdProd></det>)"
        R"(<det nItem="2"><prod><xProd>C</xProd></prod><infAdProd>&lt;det nItem="9"&gt;</infAdProd></det>)"
        R"(<total/></infNFe></NFe>)");
    const TNFe nfe = Ler(xml);
    ASSERT_EQ(nfe.Det.Count(), 4);
    const int numeros[] = {1, 3, 2, 2};
    const char* produtos[] = {"A", "B", "C", "C"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nfe.Det.Items(i).Prod.nItem, numeros[i]);
        EXPECT_EQ(nfe.Det.Items(i).Prod.xProd, QString::fromLatin1(produtos[i]));
    }
    EXPECT_EQ(nfe.Det.Items(2).infAdProd, "<det nItem=\"9\">");
}

// Items are read only when <total> follows them. A document with no total, or with the total
// before the item, reads zero items.
TEST(LeituraNFe, ItemsNeedTheTotalsAfterThem) {
    EXPECT_EQ(
        Ler(QStringLiteral(
                R"(<NFe><infNFe Id="NFe1" versao="4.00"><det nItem="1"></det></infNFe></NFe>)"))
            .Det.Count(),
        0);
    EXPECT_EQ(
        Ler(QStringLiteral(
                R"(<NFe><infNFe Id="NFe1" versao="4.00"><total/><det nItem="1"></det></infNFe></NFe>)"))
            .Det.Count(),
        0);
}

// Each reference fills only its own kind. The first, a key reference, leaves RefNF at its default
// and the RefECF model empty.
TEST(LeituraNFe, ReferencedDocumentsReadFromTheWholeOccurrence) {
    const TNFe nfe = Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::Nenhum)));
    const TNFrefCollection& refs = nfe.Ide.NFref;
    EXPECT_EQ(refs.Items(0).refNFe, "35221299888777000166550010000000011000000018");
    EXPECT_EQ(refs.Items(0).RefNF, TRefNF());
    EXPECT_EQ(refs.Items(0).RefECF.modelo, ECFModRefVazio);
    EXPECT_EQ(refs.Items(1).RefNF.modelo, 1);
    EXPECT_EQ(refs.Items(2).RefNFP.modelo, "4");
    EXPECT_EQ(refs.Items(2).RefNFP.CNPJCPF, "12312312387");
    EXPECT_EQ(refs.Items(3).RefECF.modelo, ECFModRef2D);
}

// The signature values, QR code and protocol come out as the fixture wrote them. Without an
// envelope there is no protocol, so chNFe is empty.
TEST(LeituraNFe, SignatureQrCodeAndProtocol) {
    const TNFe nfe = Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc)));
    EXPECT_EQ(nfe.signature.URI, "#NFe" + ChaveFixture());
    EXPECT_EQ(nfe.signature.DigestValue, "ZGlnZXN0");
    EXPECT_EQ(nfe.signature.SignatureValue, "c2lnbmF0dXJl");
    EXPECT_EQ(nfe.signature.X509Certificate, "Y2VydA==");
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "https://exemplo/qr?p=" + ChaveFixture() + "|2|1&x=1");
    EXPECT_EQ(nfe.procNFe.chNFe, ChaveFixture());
    EXPECT_EQ(nfe.procNFe.cStat, 100);
    EXPECT_EQ(nfe.procNFe.tpAmb, taProducao);
    EXPECT_EQ(Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::Nenhum))).procNFe.chNFe,
              "");
}

// Names holding accents, quotes, < > and & must come back as the unescaped text, decoded exactly
// once.
TEST(LeituraNFe, AccentedNamesAndEscapesComeOutAsWritten) {
    const TNFe nfe = Carregar(GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc)));
    EXPECT_EQ(nfe.Dest.xNome, QString::fromUtf8("José da Conceição & Filhos"));
    EXPECT_EQ(nfe.Det.Items(0).Prod.xProd, QString::fromUtf8("Produto 1 \"especial\" <A&B> ação"));
    EXPECT_EQ(nfe.InfAdic.infCpl,
              QString::fromUtf8("Pedido 42;Entregar das 8h às 18h;Obrigado pela preferência"));
}

// Codes of the current national layout read as themselves; a code still missing from a table
// is kept as written instead of reading as another code.
TEST(LeituraNFe, CodesOfTheCurrentLayoutAndUnlistedCodes) {
    const QString base = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    // Replaces only the first occurrence of each pattern, after asserting that the pattern is
    // present, then loads the result.
    const auto ler = [&](std::initializer_list<std::pair<QString, QString>> trocas) {
        QString xml = base;
        for (const auto& [de, para] : trocas) {
            EXPECT_TRUE(xml.contains(de)) << de.toStdString();
            xml.replace(xml.indexOf(de), de.size(), para);
        }
        return Carregar(xml);
    };
    // CRT 4, tPag 20 and CST 61 are codes the tables hold. They map to their values and leave the
    // written copy empty.
    TNFe nfe = ler({{QStringLiteral("<CRT>3</CRT>"), QStringLiteral("<CRT>4</CRT>")},
                    {QStringLiteral("<tPag>03</tPag>"), QStringLiteral("<tPag>20</tPag>")},
                    {QStringLiteral("<CST>60</CST>"), QStringLiteral("<CST>61</CST>")}});
    EXPECT_EQ(nfe.Emit.CRT, crtMEI);
    EXPECT_EQ(nfe.Emit.CRTEscrito, "");
    EXPECT_EQ(nfe.pag.Items(0).tPag, fpPagamentoInstantaneoEstatico);
    EXPECT_EQ(nfe.pag.Items(0).tPagEscrito, "");
    // Index of the first item whose ICMS code is cst, or -1 when there is none.
    const auto primeiroComCST = [](const TNFe& n, TpcnCSTIcms cst) {
        for (int i = 0; i < n.Det.Count(); ++i)
            if (n.Det.Items(i).Imposto.ICMS.CST == cst)
                return i;
        return -1;
    };
    EXPECT_GE(primeiroComCST(nfe, cst61), 0);

    // Codes the tables lack map to each table's not-listed value and keep the text as written,
    // checked for each field below.
    nfe = ler({{QStringLiteral("<CRT>3</CRT>"), QStringLiteral("<CRT>7</CRT>")},
               {QStringLiteral("<tPag>03</tPag>"), QStringLiteral("<tPag>77</tPag>")},
               {QStringLiteral("<tBand>02</tBand>"), QStringLiteral("<tBand>28</tBand>")},
               {QStringLiteral("<CST>60</CST>"), QStringLiteral("<CST>99</CST>")},
               {QStringLiteral("<CSOSN>101</CSOSN>"), QStringLiteral("<CSOSN>999</CSOSN>")},
               {QStringLiteral("<orig>2</orig>"), QStringLiteral("<orig>X</orig>")}});
    EXPECT_EQ(nfe.Emit.CRT, crtNaoListado);
    EXPECT_EQ(nfe.Emit.CRTEscrito, "7");
    EXPECT_EQ(nfe.pag.Items(0).tPag, fpNaoListado);
    EXPECT_EQ(nfe.pag.Items(0).tPagEscrito, "77");
    EXPECT_EQ(nfe.pag.Items(0).tBand, bcNaoListada);
    EXPECT_EQ(nfe.pag.Items(0).tBandEscrito, "28");
    const int naoListado = primeiroComCST(nfe, cstNaoListado);
    ASSERT_GE(naoListado, 0);
    EXPECT_EQ(nfe.Det.Items(naoListado).Imposto.ICMS.CSTEscrito, "99");
    bool csosn = false, origem = false;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TICMS& icms = nfe.Det.Items(i).Imposto.ICMS;
        csosn = csosn || (icms.CSOSN == csosnNaoListado && icms.CSOSNEscrito == "999");
        origem = origem || (icms.orig == oeNaoListado && icms.origEscrito == "X");
        // Codes the tables hold keep no written copy.
        if (icms.CST != cstNaoListado) {
            EXPECT_EQ(icms.CSTEscrito, "") << i;
        }
    }
    EXPECT_TRUE(csosn);
    EXPECT_TRUE(origem);
    // Codes left empty read as the table's empty code, as before.
    EXPECT_EQ(nfe.pag.Items(1).tBand, Carregar(base).pag.Items(1).tBand);
}

// Each header fault raises Exception with a message naming the attribute: a missing Id, an Id
// holding only the NFe prefix, a missing versao, and a versao that is not a number.
TEST(LeituraNFe, HeaderFailures) {
    const struct {
        const char* xml;
        const char* mensagem;
    } casos[] = {
        {R"(<NFe><infNFe versao="4.00"></infNFe></NFe>)", "Não encontrei o atributo: Id"},
        {R"(<NFe><infNFe Id="NFe" versao="4.00"></infNFe></NFe>)", "Não encontrei o atributo: Id"},
        {R"(<NFe><infNFe Id="NFe1"></infNFe></NFe>)", "Não encontrei o atributo: versao"},
        {R"(<NFe><infNFe Id="NFe1" versao="x"></infNFe></NFe>)",
         "Não encontrei o atributo: versao"},
    };
    for (const auto& caso : casos) {
        TNFe nfe;
        TNFeR leitor(nfe);
        leitor.Leitor().SetArquivo(QString::fromUtf8(caso.xml));
        try {
            leitor.LerXml();
            ADD_FAILURE() << caso.xml;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(caso.mensagem));
        }
    }
}

// Each swap puts a malformed value in a date, a number or an attribute. Loading must raise
// EConvertError instead of keeping a 0 or a default. The last swap gives dhRecbto a date with no
// time.
TEST(LeituraNFe, WrongValuesInDateAndNumberFields) {
    const QString base = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    const struct {
        const char* de;
        const char* para;
    } conversao[] = {
        {"<dhEmi>2023-01-15T10:20:30-03:00</dhEmi>", "<dhEmi>15 de janeiro</dhEmi>"},
        {"<dVenc>2023-02-15</dVenc>", "<dVenc>2023-02-30</dVenc>"},
        {"<cMunFG>3518800</cMunFG>", "<cMunFG>x</cMunFG>"},
        {"dia=\"11\"", "dia=\"onze\""},
        {"nItem=\"2\"", "nItem=\"dois\""},
        {"<dhRecbto>2023-01-15T10:25:01-03:00</dhRecbto>", "<dhRecbto>2023-01-15</dhRecbto>"},
    };
    for (const auto& caso : conversao) {
        QString xml = base;
        ASSERT_TRUE(xml.contains(QString::fromUtf8(caso.de))) << caso.de;
        xml.replace(QString::fromUtf8(caso.de), QString::fromUtf8(caso.para));
        EXPECT_THROW(Ler(xml), EConvertError) << caso.para;
    }
}

// A value that cannot be converted is reported with the tag (or attribute) that holds it and
// what it holds; inside an item, with the item's number too.
TEST(LeituraNFe, ConversionErrorsSayWhereTheValueStands) {
    const QString base = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    const QString primeiroLote = QStringLiteral("<dFab>2022-12-01</dFab>");
    // The item number is taken from the nearest "<det nItem=\"" before the first dFab, read up to
    // its closing quote.
    const qsizetype lote = base.indexOf(primeiroLote);
    ASSERT_GE(lote, 0);
    const QString inicioItem = QStringLiteral("<det nItem=\"");
    const qsizetype numero = base.lastIndexOf(inicioItem, lote) + inicioItem.size();
    const QString item = base.mid(numero, base.indexOf(u'"', numero) - numero);
    const struct {
        QString de;
        QString para;
        QString mensagem;
    } casos[] = {
        {QStringLiteral("<dVenc>2023-02-15</dVenc>"), QStringLiteral("<dVenc>2018-13-45</dVenc>"),
         QStringLiteral("Tag <dVenc> com conteúdo inválido: 2018-13-45 (")},
        {QStringLiteral("<dhEmi>2023-01-15T10:20:30-03:00</dhEmi>"),
         QStringLiteral("<dhEmi>15 de janeiro</dhEmi>"),
         QStringLiteral("Tag <dhEmi> com conteúdo inválido: 15 de janeiro (")},
        {QStringLiteral("<cMunFG>3518800</cMunFG>"), QStringLiteral("<cMunFG>x</cMunFG>"),
         QStringLiteral("Tag <cMunFG> com conteúdo inválido: x (")},
        {QStringLiteral("dia=\"11\""), QStringLiteral("dia=\"onze\""),
         QStringLiteral("Atributo dia de <forDia> com conteúdo inválido: onze (")},
        {QStringLiteral("nItem=\"2\""), QStringLiteral("nItem=\"dois\""),
         QStringLiteral("Atributo nItem de <det> com conteúdo inválido: dois (")},
        {primeiroLote, QStringLiteral("<dFab>2022-12-41</dFab>"),
         QStringLiteral("Item %1: Tag <dFab> com conteúdo inválido: 2022-12-41 (").arg(item)},
    };
    // Only the start of the message, up to the opening parenthesis, is compared.
    for (const auto& caso : casos) {
        QString xml = base;
        ASSERT_TRUE(xml.contains(caso.de)) << caso.de.toStdString();
        xml.replace(xml.indexOf(caso.de), caso.de.size(), caso.para);
        try {
            Carregar(xml);
            ADD_FAILURE() << caso.para.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().startsWith(caso.mensagem)) << e.message().toStdString() << "\n"
                                                               << caso.mensagem.toStdString();
        }
    }
}

// A number the layout writes is never empty where it is there and never negative: such a
// value is refused naming its tag (and its item), as a malformed number is, where a missing
// field reads as 0.
TEST(LeituraNFe, EmptyAndNegativeNumbersAreRefusedNamingTheTag) {
    // Each row replaces the first leaf element of that name in the full fixture.
    const QString base = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    const struct {
        const char* elemento; // the first element of that name is replaced
        const char* para;
        const char* mensagem;
    } casos[] = {
        {"vNF", "<vNF></vNF>", "Tag <vNF> com conteúdo inválido: (vazio)"},
        {"vNF", "<vNF> </vNF>", "Tag <vNF> com conteúdo inválido: (vazio)"},
        {"vNF", "<vNF/>", "Tag <vNF> com conteúdo inválido: (vazio)"},
        {"vNF", "<vNF />", "Tag <vNF> com conteúdo inválido: (vazio)"},
        {"vNF", "<vNF xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>",
         "Tag <vNF> com conteúdo inválido: (vazio)"},
        {"vNF", "<vNF>-2222.22</vNF>", "Tag <vNF> com conteúdo inválido: -2222.22"},
        {"vNF", "<vNF>&#45;1</vNF>", "Tag <vNF> com conteúdo inválido: -1"},
        {"nNF", "<nNF>-1234</nNF>", "Tag <nNF> com conteúdo inválido: -1234"},
        {"nNF", "<nNF></nNF>", "Tag <nNF> com conteúdo inválido: (vazio)"},
        {"vProd", "<vProd></vProd>", "Item 1: Tag <vProd> com conteúdo inválido: (vazio)"},
        {"vUnCom", "<vUnCom>-10.5</vUnCom>", "Item 1: Tag <vUnCom> com conteúdo inválido: -10.5"},
        {"qCom", "<qCom>-1</qCom>", "Item 1: Tag <qCom> com conteúdo inválido: -1"},
        {"qVol", "<qVol></qVol>", "Tag <qVol> com conteúdo inválido: (vazio)"},
        {"vDup", "<vDup>-96.61</vDup>", "Tag <vDup> com conteúdo inválido: -96.61"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.para);
        // "[^<]*" matches only a leaf element with text, so "<vNF>" up to "</vNF>" is taken whole.
        const QRegularExpression elemento(
            QStringLiteral("<%1>[^<]*</%1>").arg(QString::fromLatin1(caso.elemento)));
        const QRegularExpressionMatch m = elemento.match(base);
        ASSERT_TRUE(m.hasMatch());
        QString xml = base;
        xml.replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(caso.para));
        try {
            Carregar(xml);
            ADD_FAILURE() << "read";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(caso.mensagem));
        }
    }
    // The attributes the layout requires as whole numbers refuse a sign too.
    QString xml = base;
    // Every nItem of 1 becomes -1. The attribute's message adds the reason in parentheses.
    xml.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"-1\""));
    try {
        Carregar(xml);
        ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Atributo nItem de <det> com conteúdo inválido: -1 (número negativo)"));
    }
    // A missing amount still reads as 0.
    EXPECT_EQ(Carregar(QString(base).remove(QRegularExpression(QStringLiteral("<vNF>[^<]*</vNF>"))))
                  .Total.ICMSTot.vNF,
              Currency());
}

// The signature reads the same whether its elements carry a namespace prefix or not.
TEST(LeituraNFe, APrefixedSignatureReadsItsValues) {
    // A minimal fixture holding only the envelope and the signature.
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.assinatura = true;
    const QString base = GerarNFe(o);
    const qsizetype inicio = base.indexOf(QStringLiteral("<Signature"));
    const QString fimAssinatura = QStringLiteral("</Signature>");
    const qsizetype fim = base.indexOf(fimAssinatura) + fimAssinatura.size();
    ASSERT_GE(inicio, 0);
    for (const QString& prefixo : {QString(), QStringLiteral("ns1"), QStringLiteral("ds")}) {
        SCOPED_TRACE(prefixo.toStdString());
        QString assinatura = base.mid(inicio, fim - inicio);
        if (!prefixo.isEmpty()) {
            // Adds the prefix to every start and end tag name inside the signature.
            static const QRegularExpression tag(QStringLiteral("<(/?)(\\w+)"));
            assinatura.replace(tag, QStringLiteral("<\\1%1:\\2").arg(prefixo));
            // The default namespace declaration becomes a prefixed one, so the prefixed names stay
            // bound.
            assinatura.replace(QStringLiteral("xmlns="), QStringLiteral("xmlns:%1=").arg(prefixo));
        }
        const TNFe nfe = Carregar(base.left(inicio) + assinatura + base.mid(fim));
        EXPECT_EQ(nfe.signature.URI, QStringLiteral("#NFe") + ChaveFixture());
        EXPECT_EQ(nfe.signature.DigestValue, QStringLiteral("ZGlnZXN0"));
        EXPECT_EQ(nfe.signature.SignatureValue, QStringLiteral("c2lnbmF0dXJl"));
        EXPECT_EQ(nfe.signature.X509Certificate, QStringLiteral("Y2VydA=="));
    }
}

// A malformed number is refused as a malformed date is, never read as 0 or with its stray
// characters dropped; inside an item the message says which item.
TEST(LeituraNFe, MalformedNumbersAreRefusedWhereTheyStand) {
    const QString base = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    const QString inicioItem = QStringLiteral("<det nItem=\"");
    // Item number of the nearest item start tag before a position, read up to its closing quote.
    const auto itemDe = [&](qsizetype posicao) {
        const qsizetype numero = base.lastIndexOf(inicioItem, posicao) + inicioItem.size();
        return base.mid(numero, base.indexOf(u'"', numero) - numero);
    };
    const QRegularExpression qCom(QStringLiteral("<qCom>[^<]*</qCom>"));
    const qsizetype primeiroQCom = base.indexOf(qCom);
    ASSERT_GE(primeiroQCom, 0);
    // The first qCom exactly as written, so it can be replaced in place.
    const QString qComEscrito = qCom.match(base).captured();
    const struct {
        QString de;
        QString para;
        QString mensagem;
    } casos[] = {
        {QStringLiteral("<vNF>2222.22</vNF>"), QStringLiteral("<vNF>538.32x</vNF>"),
         QStringLiteral("Tag <vNF> com conteúdo inválido: 538.32x")},
        {QStringLiteral("<vNF>2222.22</vNF>"), QStringLiteral("<vNF>dois mil</vNF>"),
         QStringLiteral("Tag <vNF> com conteúdo inválido: dois mil")},
        {QStringLiteral("<cUF>35</cUF>"), QStringLiteral("<cUF>SP</cUF>"),
         QStringLiteral("Tag <cUF> com conteúdo inválido: SP")},
        {QStringLiteral("<nNF>1234</nNF>"), QStringLiteral("<nNF>3.5</nNF>"),
         QStringLiteral("Tag <nNF> com conteúdo inválido: 3.5")},
        {qComEscrito, QStringLiteral("<qCom>14.3000.1</qCom>"),
         QStringLiteral("Item %1: Tag <qCom> com conteúdo inválido: 14.3000.1")
             .arg(itemDe(primeiroQCom))},
    };
    for (const auto& caso : casos) {
        QString xml = base;
        ASSERT_TRUE(xml.contains(caso.de)) << caso.de.toStdString();
        xml.replace(xml.indexOf(caso.de), caso.de.size(), caso.para);
        try {
            Carregar(xml);
            ADD_FAILURE() << caso.para.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), caso.mensagem);
        }
    }
}

} // namespace

namespace {

// Three changes to the loaded model: item 1's insurance value, one seal of volume 0 deleted, and
// the issue date moved by 1/24 of a day, one hour. The test expects three differences and one
// oracle leaf left unmatched.
TEST(LeituraNFe, TheOracleSeesAWrongOrAMissingField) {
    const QString xml = GerarNFe(Completa(QStringLiteral("4.00"), Envelope::NfeProc));
    TNFe nfe = Carregar(xml);
    nfe.Det.Items(1).Prod.vSeg = Currency::fromText(u"0.21");
    nfe.Transp.Vol.Items(0).Lacres.Delete(1);
    nfe.Ide.dEmi += 1.0 / 24;
    const ComparacaoNFe r = CompararComOraculo(NFeParaJson(nfe), OraculoNFe(xml), kNaoLidos);
    EXPECT_EQ(r.diferencas.size(), 3) << r.diferencas.join(u'\n').toStdString();
    EXPECT_EQ(r.naoLidos.size(), 1) << r.naoLidos.join(u'\n').toStdString();
}

} // namespace
