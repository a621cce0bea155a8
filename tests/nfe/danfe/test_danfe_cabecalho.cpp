// The portrait DANFE's header and receipt stub, read back from the PDF saved from the preview.
#include "test_danfe_nota.h"

#include "nfe/danfe/kvdanfe_chave.h"

#include <gtest/gtest.h>

// Prints example note 3 and reads its words and joined text back, then checks the stub and the
// issuer box against fixed strings of that note.
TEST(DanfeCabecalho, IdentificationKeyAndIssuer) {
    const TNFe nota = NotaExemplo(3);
    const DanfeLido d = ImprimirNota(nota);
    ASSERT_EQ(d.paginas, 1);
    const QString t = d.Texto();
    EXPECT_EQ(d.Contar(QStringLiteral("000001234")), 2); // the stub and the issuer box
    EXPECT_EQ(d.Contar(QStringLiteral("001")), 2);
    EXPECT_TRUE(
        t.contains(QStringLiteral("3124 0112 3456 7800 0195 5500 1000 0012 3410 0001 2345")));
    EXPECT_TRUE(t.contains(QStringLiteral("VENDA DE MERCADORIA")));
    // The protocol number, the date and the time must come out in that order as one run of the
    // text.
    EXPECT_TRUE(t.contains(QStringLiteral("131240000012345 15/01/2024 10:31:05")));
    EXPECT_TRUE(t.contains(QStringLiteral("12.345.678/0001-95")));
    EXPECT_TRUE(t.contains(QStringLiteral("0012345670011")));
    EXPECT_TRUE(t.contains(QStringLiteral("fl. 1/1")));
    EXPECT_TRUE(t.contains(QStringLiteral("RECEBEMOS DE LOJA EXEMPLO COMERCIO LTDA OS PRODUTOS")));
    EXPECT_TRUE(t.contains(QStringLiteral(
        "EMISSÃO: 15/01/2024 - DEST. / REM.: MARIA DA SILVA - VALOR TOTAL: R$ 63,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("RUA DOS INCONFIDENTES, 100 SALA 2 - CENTRO -")));
    EXPECT_TRUE(t.contains(QStringLiteral("TEL: (31)3333-4444")));
    EXPECT_TRUE(t.contains(QStringLiteral("Consulta de autenticidade no portal nacional da NF-e")));
    EXPECT_FALSE(t.contains(QStringLiteral("NÃO ENVIADA")));
    EXPECT_FALSE(t.contains(QStringLiteral("HOMOLOGAÇÃO")));
    // The exit code in its box, the exit date and time in the recipient box.
    EXPECT_TRUE(t.contains(QStringLiteral("14:45:10")));
    // The stub's number and the issuer box's number stand apart, the stub at the top.
    const PdfWord* recebemos = findWord(d.palavras, QStringLiteral("RECEBEMOS"));
    const PdfWord* danfe = findWord(d.palavras, QStringLiteral("DANFE"));
    ASSERT_TRUE(recebemos && danfe);
    // Word tops grow down the page, so a smaller top is higher up: the stub's "RECEBEMOS" must
    // stand above the issuer box's "DANFE".
    EXPECT_LT(recebemos->top, danfe->top);
}

TEST(DanfeCabecalho, KeyBarcodeDecodesToTheKey) {
    const TNFe nota = NotaExemplo(1);
    const DanfeLido d = ImprimirNota(nota);
    // Comparing against a one-item list also requires that the page carries no barcode besides the
    // key's.
    EXPECT_EQ(CodigosDeBarras(d.pdf), QStringList{kChaveExemplo});
}

TEST(DanfeCabecalho, NumbersArePaddedWithZeros) {
    TNFe nota = NotaExemplo(1);
    // 7 must come out padded to nine digits and series 12 to three ("012"), whatever their width
    // in the note.
    nota.Ide.nNF = 7;
    nota.Ide.serie = 12;
    const QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("Nº 000000007")));
    EXPECT_TRUE(t.contains(QStringLiteral("SÉRIE 012")));
}

// Each case edits the note and the DANFE options through its callback, then looks for the texts
// that must and must not print; faixas, when not zero, also counts the status words.
TEST(DanfeCabecalho, DocumentStatus) {
    struct Caso {
        const char* nome;
        std::function<void(TNFe&, TKvNFeDANFeRL&)> ajuste;
        QStringList presentes;
        QStringList ausentes;
        int faixas = 0; // status words printed, in the banner only
    };
    const QString protocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    const QString naoEnviada = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
    const QString cancelada = QStringLiteral("NF-e CANCELADA");
    const QString denegada = QStringLiteral("NF-e DENEGADA");
    const Caso casos[] = {
        {"authorised", [](TNFe&, TKvNFeDANFeRL&) {}, {protocolo}, {naoEnviada, cancelada}},
        {"authorised out of time is authorised",
         [](TNFe& n, TKvNFeDANFeRL&) {
             // Status 150 with an out-of-time reason must still print as authorised, with the
             // protocol and the portal line, and without the reason's text.
             n.procNFe.cStat = 150;
             n.procNFe.xMotivo =
                 QStringLiteral("Autorizado o uso da NF-e, autorizacao fora de prazo");
         },
         {protocolo, QStringLiteral("131240000012345 15/01/2024 10:31:05"),
          QStringLiteral("Consulta de autenticidade")},
         {QStringLiteral("fora de prazo")}},
        {"not sent",
         [](TNFe& n, TKvNFeDANFeRL&) { n.procNFe = TProcNFe(); },
         {naoEnviada},
         {protocolo, QStringLiteral("Consulta de autenticidade")}},
        {"cancelled by its status",
         [](TNFe& n, TKvNFeDANFeRL&) { n.procNFe.cStat = 135; },
         {cancelada},
         {denegada}},
        {"denied",
         [](TNFe& n, TKvNFeDANFeRL&) { n.procNFe.cStat = 302; },
         {denegada},
         {cancelada},
         1},
        {"printed as cancelled",
         [](TNFe&, TKvNFeDANFeRL& d) { d.Cancelada = true; },
         {cancelada},
         {},
         1},
        {"rejected",
         [](TNFe& n, TKvNFeDANFeRL&) {
             // Status 539 prints the rejection reason in place of the authorisation protocol
             // caption.
             n.procNFe.cStat = 539;
             n.procNFe.xMotivo = QStringLiteral("Rejeicao: Duplicidade");
         },
         {QStringLiteral("Rejeicao: Duplicidade")},
         {protocolo}},
        {"homologation",
         [](TNFe& n, TKvNFeDANFeRL&) { n.Ide.tpAmb = taHomologacao; },
         {QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL")},
         {}},
        {"user and credit line under the additional data",
         [](TNFe&, TKvNFeDANFeRL& d) {
             d.Usuario = QStringLiteral("ANA");
             d.Sistema = QStringLiteral("SISTEMA DE TESTE");
         },
         {QStringLiteral("DATA / HORA DA IMPRESSÃO:"), QStringLiteral("- ANA"),
          QStringLiteral("SISTEMA DE TESTE")},
         {}},
        {"no credit line when it is empty",
         [](TNFe&, TKvNFeDANFeRL& d) { d.Sistema.clear(); },
         {},
         {SistemaPadraoDANFE(), QStringLiteral("DATA / HORA DA IMPRESSÃO")}},
        {"a given protocol replaces the note's",
         [](TNFe&, TKvNFeDANFeRL& d) { d.Protocolo = QStringLiteral("999888777666555"); },
         {QStringLiteral("999888777666555")},
         {QStringLiteral("131240000012345")}},
        {"DPEC waiting for its protocol",
         [](TNFe& n, TKvNFeDANFeRL&) {
             // A DPEC note without a protocol gets the DPEC mark and the EPEC registration field,
             // never the not-sent mark that a note without a protocol gets in the "not sent" case.
             n.Ide.tpEmis = teDPEC;
             n.procNFe = TProcNFe();
         },
         {QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida pela "
                         "Receita Federal do Brasil"),
          QStringLiteral("NÚMERO DE REGISTRO DO EPEC")},
         {naoEnviada}},
        {"contingency entry and reason",
         [](TNFe& n, TKvNFeDANFeRL&) {
             // The entry time 09:00:00 and the reason must print together on one line after the
             // contingency mark.
             n.Ide.tpEmis = teSVCAN;
             n.Ide.dhCont = DataHora(2024, 1, 15, 9, 0, 0);
             n.Ide.xJust = QStringLiteral("SEFAZ FORA DO AR");
         },
         {QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"),
          QStringLiteral("Data / Hora da entrada em contingência: 15/01/2024 09:00:00 Motivo "
                         "contingência: SEFAZ FORA DO AR")},
         {}},
    };
    for (const Caso& c : casos) {
        TNFe nota = NotaExemplo(1);
        const DanfeLido d =
            ImprimirNota(nota, [&](TKvNFeDANFeRL& danfe) { c.ajuste(nota, danfe); });
        const QString t = d.Texto();
        for (const QString& p : c.presentes)
            EXPECT_TRUE(t.contains(p)) << c.nome << ": " << p.toStdString() << "\n"
                                       << t.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(t.contains(a)) << c.nome << ": " << a.toStdString();
        if (c.faixas) {
            // Both words are summed, so a case with faixas 1 fails whenever either word appears
            // twice or both appear.
            EXPECT_EQ(d.Contar(QStringLiteral("DENEGADA")) + d.Contar(QStringLiteral("CANCELADA")),
                      c.faixas)
                << c.nome;
        }
    }
}

TEST(DanfeCabecalho, ContingencyOnSecurityPaperPrintsItsDataUnderASecondBarcode) {
    TNFe nota = NotaExemplo(1);
    // The protocol is removed so the note prints under security-paper contingency; its second code
    // holds the data made by GerarChaveContingencia from this note.
    nota.procNFe = TProcNFe();
    nota.Ide.tpEmis = teContingencia;
    const QString dados = GerarChaveContingencia(nota);
    const DanfeLido d = ImprimirNota(nota);
    const QString t = d.Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("DADOS DA NF-E")));
    EXPECT_TRUE(t.contains(FormatarChaveAcesso(dados)));
    EXPECT_TRUE(t.contains(QStringLiteral("DANFE em Contingência")));
    EXPECT_FALSE(t.contains(QStringLiteral("NÃO ENVIADA")));
    QStringList codigos = CodigosDeBarras(d.pdf);
    // Both lists are sorted so that the order in which the page yields the two barcodes does not
    // matter.
    codigos.sort();
    QStringList esperados = {kChaveExemplo, dados};
    esperados.sort();
    EXPECT_EQ(codigos, esperados);
}

TEST(DanfeCabecalho, IssuerAddressLines) {
    TNFe nota = NotaExemplo(1);
    // A street number of "0" must be left out of the address, giving "INCONFIDENTES SALA 2" with
    // no number.
    nota.Emit.EnderEmit.nro = QStringLiteral("0");
    DanfeLido d = ImprimirNota(nota);
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("RUA DOS INCONFIDENTES SALA 2 - CENTRO")));
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("www.loja.com.br")));
    d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) {
        o.Site = QStringLiteral("www.loja.com.br");
        o.Email = QStringLiteral("contato@loja.com.br");
        o.Fax = QStringLiteral("3133335555");
    });
    // The fax "3133335555" prints as "(31)3333-5555": two digits in brackets, then four, a dash
    // and four.
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("TEL: (31)3333-4444 - FAX: (31)3333-5555")));
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("www.loja.com.br")));
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("contato@loja.com.br")));
    // The trade name in the issuer box; the stub keeps the corporate name.
    d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ImprimeNomeFantasia = true; });
    // With the trade name, COMERCIO occurs once (the stub) while EXEMPLO still occurs twice, so
    // the issuer box shows a name holding EXEMPLO without COMERCIO.
    EXPECT_EQ(d.Contar(QStringLiteral("COMERCIO")), 1);
    EXPECT_EQ(d.Contar(QStringLiteral("EXEMPLO")), 2);
}

TEST(DanfeCabecalho, StubSummaryAndItsLine) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    // With the summary shown, the stub's first line sits at 25 and the receipt date at 28.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliCanhoto1"))->rect.top(), 25);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rllDataRecebimento"))->rect.top(), 28);
    danfe.ExibeResumoCanhoto = false;
    form = FormularioPreparado(danfe, nota);
    // Hiding the summary moves both stub lines up to 15 and the identification to 18, and the
    // first page's texts lose the "EMISSÃO:" summary.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliCanhoto1"))->rect.top(), 15);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliCanhoto2"))->rect.top(), 15);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rllIdentificacao"))->rect.top(), 18);
    EXPECT_FALSE(
        form->RLNFe()->pages().first().texts().join(u' ').contains(QStringLiteral("EMISSÃO:")));
    const DanfeLido d = ImprimirNota(
        nota, [](TKvNFeDANFeRL& o) { o.TextoResumoCanhoto = QStringLiteral("RESUMO PROPRIO"); });
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("RESUMO PROPRIO")));
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("EMISSÃO:")));
}

TEST(DanfeCabecalho, StubAtThePageBottom) {
    const TNFe nota = NotaExemplo(2);
    const DanfeLido d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.PosCanhoto = prRodape; });
    const PdfWord* recebemos = findWord(d.palavras, QStringLiteral("RECEBEMOS"));
    const PdfWord* dados = findWord(d.palavras, QStringLiteral("ADICIONAIS"));
    const PdfWord* danfe = findWord(d.palavras, QStringLiteral("DANFE"));
    ASSERT_TRUE(recebemos && dados && danfe);
    EXPECT_GT(recebemos->top, dados->top);
    EXPECT_LT(danfe->top, 60); // the issuer box opens the page
    // At prRodape the stub falls below the additional data and more than 1000 down, while the
    // issuer box still opens the page.
    EXPECT_GT(recebemos->top, 1000);
}

TEST(DanfeCabecalho, StubWithBarcode) {
    const TNFe nota = NotaExemplo(1);
    const DanfeLido d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.PosCanhotoLayout = prlBarra; });
    // The stub's own barcode, above the cut line.
    EXPECT_EQ(CodigosDeBarras(d.pdf, 1, QRect(0, 0, 794, 118)), QStringList{kChaveExemplo});
    const QString t = d.Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("RECEBEMOS DE LOJA EXEMPLO COMERCIO LTDA")));
    EXPECT_TRUE(t.contains(QStringLiteral("NF-e Nº 000001234 SÉRIE 001")));
    TKvNFeDANFeRL danfe;
    danfe.PosCanhotoLayout = prlBarra;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    // The barcode layout has its own 85-high stub band; its barcode sits at (454, 39), right of
    // the third line at 447.
    EXPECT_EQ(m.Banda(QStringLiteral("rlbReciboHeaderBarra"))->height, 85);
    EXPECT_EQ(m.Controle(QStringLiteral("rlBarraiCanhoto1"))->rect.top(), 36);
    EXPECT_EQ(m.Controle(QStringLiteral("rllBarraNFe"))->rect.top(), 13);
    EXPECT_EQ(m.Controle(QStringLiteral("rlBarraiCanhoto3"))->rect.left(), 447);
    EXPECT_EQ(m.Controle(QStringLiteral("RLBarraBarcode"))->rect.topLeft(), QPointF(454, 39));
    // The plain stub band must be hidden so that only one stub prints.
    EXPECT_FALSE(m.Banda(QStringLiteral("rlbReciboHeader"))->visible);
}

TEST(DanfeCabecalho, RowHeightsFollowTheCommonRowHeight) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    // A common row height of 20 should give 41 (two rows plus one) for RLDraw6, 62 (three rows
    // plus two) for RLDraw15 and 160 for the issuer band.
    danfe.AltLinhaComun = 20;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    EXPECT_EQ(m.Controle(QStringLiteral("RLDraw6"))->rect.height(), 41);
    EXPECT_EQ(m.Controle(QStringLiteral("RLDraw15"))->rect.height(), 62);
    EXPECT_EQ(m.Banda(QStringLiteral("rlbEmitente"))->height, 160);
    // Captions 1 pixel under their row's line (2 in the recipient's first row), values on the
    // row's bottom line.
    const double topoDest = m.Controle(QStringLiteral("RLDraw15"))->rect.top();
    // In the recipient box the name caption sits 2 under the box top, the address caption 21 (one
    // row plus 1), and the address value ends 40 down, on its row's bottom line.
    EXPECT_EQ(m.Controle(QStringLiteral("lblDestNome"))->rect.top(), topoDest + 2);
    EXPECT_EQ(m.Controle(QStringLiteral("lblDestEndereco"))->rect.top(), topoDest + 21);
    EXPECT_EQ(m.Controle(QStringLiteral("rllDestEndereco"))->rect.bottom(), topoDest + 40);
    EXPECT_EQ(m.Controle(QStringLiteral("rliDestDiv2"))->rect.height(), 62);
}

TEST(DanfeCabecalho, Fonts) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    // With the default font, the DANFE title is Times New Roman while the item code column is
    // Arial.
    EXPECT_EQ(m.Controle(QStringLiteral("rllDANFE"))->font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(m.Controle(QStringLiteral("rllNatOperacao"))->font.size, 8);
    EXPECT_FALSE(m.Controle(QStringLiteral("rllNatOperacao"))->font.bold);
    EXPECT_EQ(m.Controle(QStringLiteral("rlmEndereco"))->font.size, 7);
    EXPECT_EQ(m.Controle(QStringLiteral("txtCodigo"))->font.name, QStringLiteral("Arial"));
    danfe.Fonte()->Nome = nfArial;
    danfe.Fonte()->Negrito = true;
    danfe.Fonte()->TamanhoFonteDemaisCampos = 9;
    danfe.Fonte()->TamanhoFonteEndereco = 6;
    form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& a = form->Modelo();
    // Switching the font name to Arial changes the title but leaves the additional data in Times
    // New Roman; bold and both sizes follow the settings.
    EXPECT_EQ(a.Controle(QStringLiteral("rllDANFE"))->font.name, QStringLiteral("Arial"));
    EXPECT_EQ(a.Controle(QStringLiteral("rlmDadosAdicionais"))->font.name,
              QStringLiteral("Times New Roman"));
    EXPECT_TRUE(a.Controle(QStringLiteral("rllNatOperacao"))->font.bold);
    EXPECT_EQ(a.Controle(QStringLiteral("rllNatOperacao"))->font.size, 9);
    EXPECT_EQ(a.Controle(QStringLiteral("rlmEndereco"))->font.size, 6);
    danfe.Fonte()->Nome = nfCourierNew;
    form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& c = form->Modelo();
    EXPECT_EQ(c.Controle(QStringLiteral("rlmDadosAdicionais"))->font.name,
              QStringLiteral("Courier New"));
    // After switching to Courier New the additional data follows it, and the operation nature is
    // expected at size 8 again even though TamanhoFonteDemaisCampos is still 9.
    EXPECT_EQ(c.Controle(QStringLiteral("rllNatOperacao"))->font.size, 8);
}

TEST(DanfeCabecalho, ContinuousFormPrintsOnlyTheValues) {
    const TNFe nota = NotaExemplo(1);
    const QString t =
        ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.FormularioContinuo = true; }).Texto();
    // The continuous form leaves out captions such as DANFE, RECEBEMOS and CHAVE DE ACESSO, yet
    // the number and the key still print.
    EXPECT_FALSE(t.contains(QStringLiteral("DANFE")));
    EXPECT_FALSE(t.contains(QStringLiteral("RECEBEMOS")));
    EXPECT_FALSE(t.contains(QStringLiteral("CHAVE DE ACESSO")));
    EXPECT_TRUE(t.contains(QStringLiteral("000001234")));
    EXPECT_TRUE(t.contains(QStringLiteral("3124 0112 3456")));
}

TEST(DanfeCabecalho, EnlargedLogoReplacesNameAndAddress) {
    QTemporaryDir dir;
    // A 200 by 100 blue PNG is written to a temporary folder to serve as the logo.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString arquivo = dir.filePath(QStringLiteral("logo.png"));
    logo.save(arquivo);
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    danfe.Logo = arquivo;
    danfe.ExpandeLogoMarca = true;
    danfe.ExpandeLogoMarcaConfig()->Topo = 20;
    danfe.ExpandeLogoMarcaConfig()->Largura = 100;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    EXPECT_FALSE(m.Controle(QStringLiteral("rlmEmitente"))->visible);
    EXPECT_FALSE(m.Controle(QStringLiteral("rlmEndereco"))->visible);
    // The enlarged logo hides the issuer's name and address and takes its top and width from the
    // config: 20 and 100, with height 0.
    EXPECT_EQ(m.Controle(QStringLiteral("rliLogo"))->rect, QRectF(0, 20, 100, 0));
    danfe.ExpandeLogoMarcaConfig()->Topo = 0;
    danfe.ExpandeLogoMarcaConfig()->Largura = 0;
    form = FormularioPreparado(danfe, nota);
    // With top and width at 0, the enlarged logo takes the box (2, 14, 268, 101).
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliLogo"))->rect, QRectF(2, 14, 268, 101));
    danfe.ExpandeLogoMarca = false;
    danfe.LogoemCima = true;
    form = FormularioPreparado(danfe, nota);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliLogo"))->rect, QRectF(8, 16, 258, 42));
    // Logo on top: the logo takes (8, 16, 258, 42) and the issuer's name starts at 58, which is 16
    // + 42, right under it.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rlmEmitente"))->rect, QRectF(8, 58, 255, 28));
    // The prepared report's title is the access key.
    EXPECT_EQ(form->RLNFe()->title, kChaveExemplo);
}
