// The data module's NF-e components and the DANFE of an order's stored XML, against the real
// server and the demo database.
#include "test_nfe_apoio.h"

#include "nfe/danfe/kvnfe_danferl.h"

namespace {

// Adds nothing to NFeTest, so each test here starts with the server, the demo database, a
// logged-in user and the data module that NFeTest's SetUp creates.
class NFeImpressao : public NFeTest {};

} // namespace

TEST_F(NFeImpressao, ComponentsAreLinkedAndConfiguredAtStart) {
    ASSERT_NE(DM->KvNFe, nullptr);
    ASSERT_NE(DM->DANFE, nullptr);
    // The two components point at each other both ways and are both children of the data module,
    // before any order is selected or printed.
    EXPECT_EQ(DM->KvNFe->DANFE(), DM->DANFE);
    EXPECT_EQ(DM->DANFE->KvNFe(), DM->KvNFe);
    EXPECT_EQ(DM->KvNFe->parent(), DM);
    EXPECT_EQ(DM->DANFE->parent(), DM);

    // The stored model (consumer invoice) is replaced at start: documents are NF-e 4.00,
    // normal emission, production.
    const TConfiguracoesNFe& c = DM->KvNFe->Configuracoes();
    EXPECT_EQ(c.Geral.ModeloDF, moNFe);
    EXPECT_EQ(c.Geral.VersaoDF, ve400);
    EXPECT_EQ(c.Geral.FormaEmissao, teNormal);
    EXPECT_EQ(c.WebServices.Ambiente, taProducao);
    EXPECT_EQ(DM->KvNFe->GetNomeModeloDFe(), "NFe");
    // A note added to the empty list shows that the configuration reaches new documents as model
    // 55, version 4.00, normal emission and production. Clear afterwards, so the list is not left
    // holding this blank note.
    const NotaFiscal& nova = DM->KvNFe->NotasFiscais().Add();
    EXPECT_EQ(nova.NFe().Ide.modelo, 55);
    EXPECT_DOUBLE_EQ(nova.NFe().infNFe.Versao(), 4.0);
    EXPECT_EQ(nova.NFe().Ide.tpEmis, teNormal);
    EXPECT_EQ(nova.NFe().Ide.tpAmb, taProducao);
    DM->KvNFe->NotasFiscais().Clear();

    // The data module sets the DANFE's margins, the logo stretching, quantities and unit prices
    // with two decimal places under ",0.00" masks, a portrait layout and the preview.
    const TKvNFeDANFeRL& d = *DM->DANFE;
    EXPECT_DOUBLE_EQ(d.MargemInferior, 0.8);
    EXPECT_DOUBLE_EQ(d.MargemSuperior, 0.8);
    EXPECT_DOUBLE_EQ(d.MargemEsquerda, 0.6);
    EXPECT_DOUBLE_EQ(d.MargemDireita, 0.51);
    EXPECT_EQ(d.ExpandeLogoMarcaConfig()->Altura, 0);
    EXPECT_EQ(d.ExpandeLogoMarcaConfig()->Largura, 0);
    EXPECT_FALSE(d.ExpandeLogoMarcaConfig()->Dimensionar);
    EXPECT_TRUE(d.ExpandeLogoMarcaConfig()->Esticar);
    EXPECT_EQ(d.CasasDecimais()->Formato, tdetInteger);
    EXPECT_EQ(d.CasasDecimais()->qCom(), 2);
    EXPECT_EQ(d.CasasDecimais()->vUnCom(), 2);
    EXPECT_EQ(d.CasasDecimais()->MaskqCom, ",0.00");
    EXPECT_EQ(d.CasasDecimais()->MaskvUnCom, ",0.00");
    EXPECT_FALSE(d.Sistema.isEmpty());
    EXPECT_TRUE(d.MostraPreview);
    EXPECT_EQ(d.TipoDANFE(), tiRetrato);
}

TEST_F(NFeImpressao, StoredXmlIsShownAsItsDanfe) {
    // Both queries take invoiced orders whose client exists, ordered by store and number. So this
    // note and the order chosen below are the same row, and the PDF must carry this key and
    // recipient.
    const NotaDemo nota = notaDemo();
    const PedidoTeste p = pedido("o.kv_status >= 3 and o.kv_xml is not null");
    selecionaPedido(p);
    const QString pdf = caminho("danfe.pdf");
    Previa previa;
    // Registered before ImprimeXML, because the preview opens during that call and is answered
    // there by saving its job to danfe.pdf.
    respondePrevia(pdf, &previa);
    DM->ImprimeXML();

    // The preview is the only interaction recorded: no message and no file dialog.
    EXPECT_EQ(tiposRegistrados(), QStringList{"janela:ReportPreview"});
    EXPECT_EQ(previa.titulo, "DANFe");
    EXPECT_GE(previa.paginas, 1);
    const QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(nota.chave)) << nota.chave.toStdString();
    // The recipient is compared without blanks because textoPdf strips them, so a name broken
    // across lines in its box still matches.
    EXPECT_TRUE(texto.contains(semBrancos(nota.destinatario))) << nota.destinatario.toStdString();
    EXPECT_TRUE(texto.contains("DANFE"));
    // The order's document stays loaded until the next print or attachment.
    ASSERT_EQ(DM->KvNFe->NotasFiscais().Count(), 1);
    EXPECT_EQ(DM->KvNFe->NotasFiscais().GetItem(0).NFe().procNFe.chNFe, nota.chave);
    EXPECT_TRUE(alertas().isEmpty());
}

TEST_F(NFeImpressao, OrderWithoutXmlPrintsNothing) {
    const PedidoTeste p = pedido("o.kv_xml is null");
    selecionaPedido(p);
    // Whatever an earlier print left is gone.
    DM->KvNFe->NotasFiscais().LoadFromString(AnsiParaTexto(notaDemo().xml));
    DM->ImprimeXML();
    EXPECT_TRUE(script.records().isEmpty()); // no preview
    EXPECT_EQ(DM->KvNFe->NotasFiscais().Count(), 0);
    EXPECT_EQ(alertas(), QStringList{"Erro / Pedido sem NF-e"});
}

TEST_F(NFeImpressao, NoCurrentOrderDoesNothing) {
    // With qryCADORC closed there is no current order, so ImprimeXML leaves qryXML_CADORC closed,
    // shows nothing and raises no alert.
    DM->qryCADORC.close();
    DM->ImprimeXML();
    EXPECT_TRUE(script.records().isEmpty());
    EXPECT_FALSE(DM->qryXML_CADORC.active());
    EXPECT_TRUE(alertas().isEmpty());
}
