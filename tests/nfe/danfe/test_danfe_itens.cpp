// The portrait DANFE's item table over several pages, its columns and captions, the
// additional data with its continuation, and the ISSQN box.
#include "test_danfe_nota.h"

#include <gtest/gtest.h>

namespace {

// The additional text of n numbered words.
QString Palavras(int n, const QString& prefixo = QStringLiteral("PALAVRA")) {
    // Builds "PALAVRA1 PALAVRA2 … PALAVRAn" joined by single spaces, so each word is distinct and
    // the tests can count it once; n = 3 gives "PALAVRA1 PALAVRA2 PALAVRA3", and n = 0 gives an
    // empty string.
    QStringList p;
    for (int i = 1; i <= n; ++i)
        p << prefixo + QString::number(i);
    return p.join(u' ');
}

// Counts the rectangles filled with grey 0xE5E5E5 over every prepared page. Any rectangle of that
// exact grey counts, so the zero expected without the option also shows that the base form draws
// none.
int ItensComFundo(const TfrlDANFeRLRetrato& form) {
    int n = 0;
    for (const PreparedPage& page : form.RLNFe()->pages())
        for (const PageItem& item : page.items)
            n += item.kind == PageItem::Kind::Rect && item.fill == QColor(0xE5, 0xE5, 0xE5);
    return n;
}

} // namespace

TEST(DanfeItens, ItemsContinueOverPagesWithTheIssuerHeader) {
    // 120 items must spill onto at least three pages. Each code is zero-padded to four digits (i =
    // 7 gives "P0007"), and each must appear exactly once, so no row repeats or drops at a break.
    const TNFe nota = NotaExemplo(120);
    const DanfeLido d = ImprimirNota(nota);
    ASSERT_GE(d.paginas, 3);
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(d.Contar(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))), 1) << i;
    // Every page carries the folio "fl. p/n" and the header with the grouped key. The stub,
    // recipient, tax and additional-data boxes are only on page 1; the continuation caption of the
    // items is on every later page.
    for (int p = 1; p <= d.paginas; ++p) {
        const QString t = d.Texto(p);
        EXPECT_TRUE(t.contains(QStringLiteral("fl. %1/%2").arg(p).arg(d.paginas))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("DANFE"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("3124 0112 3456 7800"))) << p;
        const bool primeira = p == 1;
        EXPECT_EQ(t.contains(QStringLiteral("RECEBEMOS")), primeira) << p;
        EXPECT_EQ(t.contains(QStringLiteral("DESTINATÁRIO / REMETENTE")), primeira) << p;
        EXPECT_EQ(t.contains(QStringLiteral("CÁLCULO DO IMPOSTO")), primeira) << p;
        EXPECT_EQ(t.contains(QStringLiteral("DADOS ADICIONAIS")), primeira) << p;
        EXPECT_EQ(t.contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")),
                  !primeira)
            << p;
    }
    EXPECT_TRUE(d.Texto(1).contains(QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")));
    // Items keep their order across the page break.
    const PdfWord* ultimaDa1 = nullptr;
    // Keeps the last page-1 word shaped like an item code: 'P' plus four characters, so "PRODUTO"
    // is skipped.
    for (const PdfWord& w : d.palavras)
        if (w.page == 1 && w.text.startsWith(u'P') && w.text.size() == 5)
            ultimaDa1 = &w;
    ASSERT_TRUE(ultimaDa1);
    // "P0042" gives 42, then 43, so "P0043" must be the first code found on page 2.
    const int seguinte = ultimaDa1->text.mid(1).toInt() + 1;
    const PdfWord* primeiraDa2 =
        findWord(d.palavras, QStringLiteral("P%1").arg(seguinte, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(primeiraDa2);
    EXPECT_EQ(primeiraDa2->page, 2);
    // The page-2 header also carries the key's barcode, and it decodes to the same key.
    EXPECT_EQ(CodigosDeBarras(d.pdf, 2), QStringList{kChaveExemplo});
}

TEST(DanfeItens, RowHeight) {
    const TNFe nota = NotaExemplo(2);
    // Spacings below the 12-pixel row keep the row at 12 (7 gives 12), while 20 widens it to 20,
    // each within 0.3 px.
    for (const auto& [espaco, altura] : {std::pair{7, 12.0}, {12, 12.0}, {20, 20.0}}) {
        const DanfeLido d =
            ImprimirNota(nota, [e = espaco](TKvNFeDANFeRL& o) { o.EspacoEntreProdutos = e; });
        const PdfWord* a = findWord(d.palavras, QStringLiteral("P0001"));
        const PdfWord* b = findWord(d.palavras, QStringLiteral("P0002"));
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(b->top - a->top, altura, 0.3) << espaco;
    }
}

TEST(DanfeItens, DiscountColumnAndNetValue) {
    // 2 × 50,00 = 100,00 less 10,00 of discount gives the net 90,00. By default the row shows
    // quantity, unit value, discount and net value under stacked "VALOR" captions.
    TNFe nota = NotaExemplo(1);
    TProd& p = nota.Det.Items(0).Prod;
    p.qCom = Currency(2);
    p.vUnCom = 50;
    p.vProd = Moeda("100");
    p.vDesc = Moeda("10");
    nota.Total.ICMSTot.vDesc = Moeda("10");
    QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR VALOR VALOR")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCONTO LÍQUIDO")));
    EXPECT_TRUE(t.contains(QStringLiteral("2,00 50,00 10,00 90,00")));

    TKvNFeDANFeRL percentual;
    percentual.ImprimeDescPorPercentual = true;
    QTemporaryDir dir;
    // With percentages the row shows the gross 100,00 and then 10,00: 10 of 100 is 10 %, so the
    // figure matches the discount value.
    const DanfeLido pd = LerDanfe(DanfePdf(percentual, {&nota}, dir, QStringLiteral("perc")));
    EXPECT_TRUE(pd.Texto().contains(QStringLiteral("PERC.(%)")));
    EXPECT_TRUE(pd.Texto().contains(QStringLiteral("2,00 50,00 100,00 10,00")));
    // The percentage switched the net value off for that print only: the option is the
    // component's own again, and the next print without percentages shows the net value.
    EXPECT_TRUE(percentual.ImprimeTotalLiquido);
    percentual.ImprimeDescPorPercentual = false;
    const DanfeLido depois = LerDanfe(DanfePdf(percentual, {&nota}, dir, QStringLiteral("depois")));
    EXPECT_TRUE(depois.Texto().contains(QStringLiteral("2,00 50,00 10,00 90,00")));

    // With the net value off, the gross 100,00 and the discount 10,00 print under "TOTAL
    // DESCONTO".
    t = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ImprimeTotalLiquido = false; }).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("2,00 50,00 100,00 10,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL DESCONTO")));
}

TEST(DanfeItens, WithoutDiscountTheColumnsShareItsRoom) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    // Discounts by value are asked for, but the note has none, so the discount column hides. The
    // unit column then spans 423 to 483, 2 px before the divider at 485, and the total text starts
    // 2 px after it, at 487.
    danfe.ImprimeDescAcrescItem = idaiComValor;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    EXPECT_FALSE(m.Controle(QStringLiteral("txtValorDesconto"))->visible);
    EXPECT_EQ(m.Controle(QStringLiteral("txtQuantidade"))->rect.width(), 60);
    EXPECT_EQ(m.Controle(QStringLiteral("txtValorUnitario"))->rect.left(), 423);
    EXPECT_EQ(m.Controle(QStringLiteral("txtValorUnitario"))->rect.width(), 60);
    EXPECT_EQ(m.Controle(QStringLiteral("LinhaValorTotal"))->rect.left(), 485);
    EXPECT_EQ(m.Controle(QStringLiteral("txtValorTotal"))->rect.left(), 487);
    EXPECT_EQ(m.Controle(QStringLiteral("txtValorTotal"))->rect.width(), 66);
    QTemporaryDir dir;
    const QString t = LerDanfe(DanfePdf(danfe, {&nota}, dir, QStringLiteral("sem"))).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("QUANTIDADE")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR TOTAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("UNITÁRIO")));
    EXPECT_FALSE(t.contains(QStringLiteral("DESCONTO LÍQUIDO")));
    // The item's value stays in the total column (no net value column to carry it).
    EXPECT_TRUE(t.contains(QStringLiteral("2,00 10,50 21,00 21,00 3,78")));
}

TEST(DanfeItens, CodeAndDescriptionCaptionsFollowTheirWidths) {
    // At the default code width the code caption wraps as "CÓDIGO DO" / "PROD. / SERV.". A 120 px
    // code column fits its whole caption and pushes the description caption onto two lines.
    const TNFe nota = NotaExemplo(1);
    QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("CÓDIGO DO")));
    EXPECT_TRUE(t.contains(QStringLiteral("PROD. / SERV.")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO")));
    t = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.LarguraCodProd = 120; }).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCRIÇÃO DO PRODUTO"))); // on two lines now
    EXPECT_FALSE(t.contains(QStringLiteral("DESCR.")));
    TKvNFeDANFeRL danfe;
    // At 180 px the description column shrinks to 58 px. Its caption must read "DESCR. PROD.",
    // whether it prints as one text or split over several texts.
    danfe.LarguraCodProd = 180;
    auto form = FormularioPreparado(danfe, nota);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rlmDescricaoProduto"))->rect.width(), 58);
    EXPECT_EQ(
        form->RLNFe()->pages().first().texts().contains(QStringLiteral("DESCR. PROD. / SERV.")) ||
            form->RLNFe()->pages().first().texts().join(u' ').contains(
                QStringLiteral("DESCR. PROD.")),
        true);
}

TEST(DanfeItens, TaxSituationColumn) {
    TNFe nota = NotaExemplo(2);
    // In the simple regime the column is titled CSOSN, and CSOSN 102 prints behind origin 0 as
    // "0102". The second item carries a service-list code and prints nothing between NCM and CFOP.
    nota.Emit.CRT = crtSimplesNacional;
    for (int i = 0; i < 2; ++i)
        nota.Det.Items(i).Imposto.ICMS.CSOSN = csosn102;
    nota.Det.Items(1).Imposto.ISSQN.cListServ = QStringLiteral("14.01");
    const QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("CSOSN")));
    EXPECT_TRUE(t.contains(QStringLiteral("P0001 PRODUTO DE TESTE 1 61091000 0102 5102")));
    EXPECT_TRUE(t.contains(QStringLiteral("P0002 PRODUTO DE TESTE 2 61091000 5102")));

    // The individual micro-entrepreneur's items carry a CSOSN as in the simple regime.
    nota.Emit.CRT = crtMEI;
    const QString mei = ImprimirNota(nota).Texto();
    EXPECT_TRUE(mei.contains(QStringLiteral("CSOSN")));
    EXPECT_TRUE(mei.contains(QStringLiteral("P0001 PRODUTO DE TESTE 1 61091000 0102 5102")));
}

// A code its table lacks prints as written, never as another code; with a regime code the
// table lacks, the column shows what the items carry.
TEST(DanfeItens, CodesNotListedPrintAsWritten) {
    TNFe nota = NotaExemplo(2);
    // A CST missing from its table prints its written text behind the origin ("0" + "99" gives
    // "099"). An unlisted origin prints as written too, giving "X" + "61" = "X61".
    TICMS& primeiro = nota.Det.Items(0).Imposto.ICMS;
    primeiro.CST = cstNaoListado;
    primeiro.CSTEscrito = QStringLiteral("99");
    TICMS& segundo = nota.Det.Items(1).Imposto.ICMS;
    segundo.orig = oeNaoListado;
    segundo.origEscrito = QStringLiteral("X");
    segundo.CST = cst61;
    QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("P0001 PRODUTO DE TESTE 1 61091000 099 5102")));
    EXPECT_TRUE(t.contains(QStringLiteral("P0002 PRODUTO DE TESTE 2 61091000 X61 5102")));

    // With an unlisted regime code, the column follows the items: each is reset to an empty CST
    // with CSOSN 102, so the title is CSOSN and the code prints "0102".
    nota.Emit.CRT = crtNaoListado;
    nota.Emit.CRTEscrito = QStringLiteral("7");
    for (int i = 0; i < 2; ++i) {
        TICMS& icms = nota.Det.Items(i).Imposto.ICMS;
        icms = TICMS();
        icms.CST = cstVazio;
        icms.CSOSN = csosn102;
    }
    t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("CSOSN")));
    EXPECT_TRUE(t.contains(QStringLiteral("P0002 PRODUTO DE TESTE 2 61091000 0102 5102")));
}

TEST(DanfeItens, UnitsQuantitiesAndPricesByOption) {
    // The commercial unit is CX, 2 × 120,00; the taxable unit is UN, 24 × 10,00. Both make 240,00,
    // so only the option decides which pair prints.
    TNFe nota = NotaExemplo(1);
    TProd& p = nota.Det.Items(0).Prod;
    p.uCom = QStringLiteral("CX");
    p.qCom = Currency(2);
    p.vUnCom = 120;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = Currency(24);
    p.vUnTrib = 10;
    EXPECT_TRUE(ImprimirNota(nota).Texto().contains(QStringLiteral("CX 2,00 120,00")));
    EXPECT_TRUE(ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ImprimeValor = iuTributavel; })
                    .Texto()
                    .contains(QStringLiteral("UN 24,00 10,00")));
    const DanfeLido d =
        ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ImprimeValor = iuComercialETributavel; });
    const PdfWord* cx = findWord(d.palavras, QStringLiteral("CX"));
    const PdfWord* un = findWord(d.palavras, QStringLiteral("UN"));
    const PdfWord* q24 = findWord(d.palavras, QStringLiteral("24,00"));
    ASSERT_TRUE(cx && un && q24);
    // Printing both puts the taxable unit more than 5 px below the commercial one, with its
    // quantity on the same line within 0.5 px.
    EXPECT_GT(un->top, cx->top + 5); // the taxable unit on the row's second line
    EXPECT_NEAR(q24->top, un->top, 0.5);
}

TEST(DanfeItens, ItemInformationInItsOwnBand) {
    TNFe nota = NotaExemplo(2);
    // The ';' splits the item information into lines, so VALIDADE sits under LOTE.
    nota.Det.Items(0).infAdProd = QStringLiteral("LOTE 42;VALIDADE 12/2025");
    DanfeLido d = ImprimirNota(nota);
    const PdfWord* lote = findWord(d.palavras, QStringLiteral("LOTE"));
    const PdfWord* validade = findWord(d.palavras, QStringLiteral("VALIDADE"));
    const PdfWord* produto = findWord(d.palavras, QStringLiteral("P0001"));
    ASSERT_TRUE(lote && validade && produto);
    EXPECT_GT(lote->top, produto->top); // in the description, under the name
    EXPECT_GT(validade->top, lote->top);
    // Printed separately, the information starts left of the description column and ends before
    // the next item's row.
    d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ExibeInforAdicProduto = infSeparadamente; });
    lote = findWord(d.palavras, QStringLiteral("LOTE"));
    validade = findWord(d.palavras, QStringLiteral("VALIDADE"));
    const PdfWord* seguinte = findWord(d.palavras, QStringLiteral("P0002"));
    const PdfWord* descricao = findWord(d.palavras, QStringLiteral("PRODUTO"));
    ASSERT_TRUE(lote && validade && seguinte && descricao);
    EXPECT_LT(lote->left, descricao->left); // across the whole row, not in the description
    EXPECT_GT(validade->top, lote->top);
    EXPECT_LT(validade->top, seguinte->top); // before the next item
}

TEST(DanfeItens, AlternateRowShade) {
    const TNFe nota = NotaExemplo(5);
    TKvNFeDANFeRL danfe;
    EXPECT_EQ(ItensComFundo(*FormularioPreparado(danfe, nota)), 0);
    danfe.AlternaCoresProdutos = true;
    // Of 5 items, only the even rows are shaded: 2 rectangles.
    EXPECT_EQ(ItensComFundo(*FormularioPreparado(danfe, nota)), 2); // the 2nd and the 4th
}

TEST(DanfeItens, AdditionalDataLinesAndFisco) {
    TNFe nota = NotaExemplo(1);
    // The ';' in the complementary data breaks the line: both lines share a left edge, and the
    // second sits over 5 px lower. Short text needs no continuation box.
    nota.InfAdic.infCpl = QStringLiteral("PRIMEIRA LINHA;SEGUNDA LINHA");
    nota.procNFe.xMsg = QStringLiteral("MENSAGEM DO FISCO");
    const DanfeLido d = ImprimirNota(nota);
    const PdfWord* um = findWord(d.palavras, QStringLiteral("PRIMEIRA"));
    const PdfWord* dois = findWord(d.palavras, QStringLiteral("SEGUNDA"));
    ASSERT_TRUE(um && dois);
    EXPECT_NEAR(um->left, dois->left, 0.5);
    EXPECT_GT(dois->top, um->top + 5);
    EXPECT_TRUE(d.Texto().contains(QStringLiteral("MENSAGEM DO FISCO")));
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES")));
}

TEST(DanfeItens, LongAdditionalDataContinuesOnANewPage) {
    TNFe nota = NotaExemplo(2);
    nota.InfAdic.infCpl = Palavras(400);
    const DanfeLido d = ImprimirNota(nota);
    // 400 words overflow the box onto exactly one extra page. Each word appears once, the first on
    // page 1 and the last on page 2.
    ASSERT_EQ(d.paginas, 2);
    // Every word once, cut after the last whole word that fits.
    for (int i = 1; i <= 400; ++i)
        EXPECT_EQ(d.Contar(QStringLiteral("PALAVRA%1").arg(i)), 1) << i;
    EXPECT_EQ(d.Contar(QStringLiteral("PALAVRA1"), 1), 1);
    EXPECT_EQ(d.Contar(QStringLiteral("PALAVRA400"), 2), 1);
    EXPECT_TRUE(d.Texto(2).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
    EXPECT_FALSE(d.Texto(2).contains(QStringLiteral("DADOS ADICIONAIS")));

    // The box holds the longest run of whole words that fits: one word more would not.
    TKvNFeDANFeRL danfe;
    // Prepared without printing, the box and the continuation memo, joined by one space, rebuild
    // the original text. So the cut falls at a space and loses nothing.
    auto form = FormularioPreparado(danfe, nota);
    auto* caixa =
        static_cast<ReportMemo*>(form->Modelo().Controle(QStringLiteral("rlmDadosAdicionais")));
    const QString cabe = caixa->text;
    const QString resto =
        static_cast<ReportMemo*>(
            form->Modelo().Controle(QStringLiteral("rlmContinuacaoDadosAdicionais")))
            ->text;
    EXPECT_EQ(cabe + u' ' + resto, nota.InfAdic.infCpl);
    // A probe memo with the box's rect and font checks the cut is greedy: the kept text needs at
    // most 120 px, and adding the first remaining word needs more.
    ReportMemo prova(nullptr, QStringLiteral("prova"));
    prova.rect = caixa->rect;
    prova.font = caixa->font;
    prova.text = cabe;
    EXPECT_LE(prova.requiredHeight(), 120);
    prova.text = cabe + u' ' + resto.section(u' ', 0, 0);
    EXPECT_GT(prova.requiredHeight(), 120);

    // With the option, the continuation may start on page 1 when there is room.
    nota.InfAdic.infCpl = Palavras(150);
    const DanfeLido p = ImprimirNota(
        nota, [](TKvNFeDANFeRL& o) { o.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true; });
    EXPECT_TRUE(p.Texto(1).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));

    // A single word too long for the box moves whole to the continuation.
    nota.InfAdic.infCpl = QString(3000, u'X');
    const DanfeLido u = ImprimirNota(nota);
    ASSERT_EQ(u.paginas, 2);
    int xs1 = 0;
    for (const PdfWord& w : u.palavras)
        if (w.text.startsWith(QStringLiteral("XXXX")))
            xs1 += w.page == 1;
    EXPECT_EQ(xs1, 0);
}

TEST(DanfeItens, AutomaticGrowthKeepsTheTextOnPageOne) {
    TNFe nota = NotaExemplo(2);
    nota.InfAdic.infCpl = Palavras(150);
    // Growing the box automatically keeps all 150 words on one page, with no continuation. The
    // page text is printed when it fails.
    const DanfeLido d =
        ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ExpandirDadosAdicionaisAuto = true; });
    EXPECT_EQ(d.paginas, 1);
    EXPECT_EQ(d.Contar(QStringLiteral("PALAVRA150"), 1), 1) << d.Texto().toStdString();
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES")));
}

TEST(DanfeItens, IssqnBox) {
    TNFe nota = NotaExemplo(1);
    EXPECT_FALSE(ImprimirNota(nota).Texto().contains(QStringLiteral("CÁLCULO DO ISSQN")));
    // ISSQN totals alone don't show the box; the issuer's municipal registration (IM) must be set
    // too. Then the box prints IM, service value, base and tax in that order. The display option
    // forces the box even with no ISSQN values.
    nota.Total.ISSQNtot.vServ = Moeda("500");
    nota.Total.ISSQNtot.vBC = Moeda("500");
    nota.Total.ISSQNtot.vISS = Moeda("25");
    EXPECT_FALSE(ImprimirNota(nota).Texto().contains(QStringLiteral("CÁLCULO DO ISSQN")));
    nota.Emit.IM = QStringLiteral("1234567");
    const QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("CÁLCULO DO ISSQN")));
    EXPECT_TRUE(t.contains(QStringLiteral("1234567 500,00 500,00 25,00")));
    TNFe vazia = NotaExemplo(1);
    EXPECT_TRUE(ImprimirNota(vazia, [](TKvNFeDANFeRL& o) { o.ExibeDadosISSQN = true; })
                    .Texto()
                    .contains(QStringLiteral("CÁLCULO DO ISSQN")));
}

TEST(DanfeItens, WatermarkCentredOverTheItems) {
    QTemporaryDir dir;
    // A solid 327 × 234 image saved as PNG serves as the watermark file; the test takes the last
    // image item on page 1.
    QImage marca(327, 234, QImage::Format_RGB32);
    marca.fill(QColor(200, 200, 255));
    const QString arquivo = dir.filePath(QStringLiteral("marca.png"));
    marca.save(arquivo);
    const TNFe nota = NotaExemplo(3);
    TKvNFeDANFeRL danfe;
    danfe.MarcadAgua = arquivo;
    auto form = FormularioPreparado(danfe, nota);
    const PreparedPage& pagina = form->RLNFe()->pages().first();
    const PageItem* imagem = nullptr;
    for (const PageItem& item : pagina.items)
        if (item.kind == PageItem::Kind::Image)
            imagem = &item;
    ASSERT_TRUE(imagem);
    const ReportBand* cabecalho = form->Modelo().Banda(QStringLiteral("rlbCabecalhoItens"));
    const ReportBand* dados = form->Modelo().Banda(QStringLiteral("rlbDadosAdicionais"));
    // Vertically it is centred between the tops of the item-header band and the additional-data
    // band. Horizontally it sits at 397, half of 794, which is 210 mm at 96 px per inch (210 /
    // 25.4 × 96 ≈ 793.7), within 2 px each way.
    const double meio = (cabecalho->printedTop() + dados->printedTop()) / 2;
    EXPECT_NEAR(imagem->rect.center().y(), meio, 2);
    EXPECT_NEAR(imagem->rect.center().x(), 794 / 2.0, 2);
}

TEST(DanfeItens, ItemsNeverRunIntoTheAdditionalData) {
    TNFe nota = NotaExemplo(3);
    // Forty duplicates, a delivery address, a pickup address and an invoice number all add height
    // to the boxes above the items.
    for (int i = 1; i <= 40; ++i)
        nota.Cobr.Dup.New().nDup = QStringLiteral("D%1").arg(i);
    nota.Entrega.xLgr = QStringLiteral("RUA DA ENTREGA");
    nota.Retirada.xLgr = QStringLiteral("RUA DA RETIRADA");
    nota.Cobr.Fat.nFat = QStringLiteral("FAT-1");
    const DanfeLido d = ImprimirNota(nota);
    const PdfWord* dados = findWord(d.palavras, QStringLiteral("ADICIONAIS"), 1);
    ASSERT_TRUE(dados);
    for (const PdfWord& w : d.palavras) {
        // "P000" matches the codes of items 1 to 9. Every such code on page 1 must lie above the
        // additional-data caption, and each of the three items must still print once.
        if (w.text.startsWith(QStringLiteral("P000")) && w.page == 1) {
            EXPECT_LT(w.top, dados->top) << w.text.toStdString();
        }
    }
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(d.Contar(QStringLiteral("P000%1").arg(i)), 1);
}
