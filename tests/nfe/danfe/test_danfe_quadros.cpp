// The portrait DANFE's title boxes: recipient, pickup and delivery places, invoice,
// duplicates, payments, tax totals and carrier with its volumes.
#include "test_danfe_nota.h"

#include "nfe/model/kvnfe_descricoes.h"
#include "platform/report/rpmetrics.h"

#include <gtest/gtest.h>

// The recipient box prints the 14-digit CNPJ masked as 12.345.678/0001-95 and the state
// registration as given, unmasked. The complement follows the street number after a single space.
TEST(DanfeQuadros, RecipientWithMasks) {
    TNFe nota = NotaExemplo(1);
    nota.Dest.CNPJCPF = QStringLiteral("12345678000195");
    nota.Dest.IE = QStringLiteral("0629876540011");
    nota.Dest.EnderDest.xCpl = QStringLiteral("APTO 301");
    const QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("MARIA DA SILVA 12.345.678/0001-95 15/01/2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("AVENIDA BRASIL, 2000 APTO 301 FUNCIONARIOS 30130-001")));
    EXPECT_TRUE(
        t.contains(QStringLiteral("BELO HORIZONTE (31)99999-8888 MG 0629876540011 14:45:10")));
    // With a foreign id set, the id prints right after the name, where the masked CNPJ stood.
    nota.Dest.idEstrangeiro = QStringLiteral("AB123456");
    // Number "0" prints no ", 0" after the street, and the cleared complement leaves only a space
    // between street and district.
    nota.Dest.EnderDest.nro = QStringLiteral("0");
    nota.Dest.EnderDest.xCpl.clear();
    const QString e = ImprimirNota(nota).Texto();
    EXPECT_TRUE(e.contains(QStringLiteral("MARIA DA SILVA AB123456")));
    EXPECT_TRUE(e.contains(QStringLiteral("AVENIDA BRASIL FUNCIONARIOS")));
}

// The example note fills neither box, so neither caption may appear until the note sets these
// fields.
TEST(DanfeQuadros, PickupAndDeliveryPlacesOnlyWhenGiven) {
    TNFe nota = NotaExemplo(1);
    DanfeLido d = ImprimirNota(nota);
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("LOCAL DE ENTREGA")));
    EXPECT_FALSE(d.Texto().contains(QStringLiteral("LOCAL DE RETIRADA")));
    TEntrega& e = nota.Entrega;
    e.xNome = QStringLiteral("DEPOSITO CENTRAL");
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.IE = QStringLiteral("ISENTO");
    e.xLgr = QStringLiteral("RUA DA ENTREGA");
    e.nro = QStringLiteral("10");
    e.xCpl = QStringLiteral("GALPAO 3");
    e.xBairro = QStringLiteral("INDUSTRIAL");
    // The CEP is held as an integer but prints masked as 32000-000: five digits, a dash, three
    // digits.
    e.CEP = 32000000;
    e.xMun = QStringLiteral("CONTAGEM");
    e.UF = QStringLiteral("MG");
    // A 10-digit phone prints as (31)3000-1000: the two-digit area code in parentheses, then four
    // digits, a dash and four digits.
    e.fone = QStringLiteral("3130001000");
    // A street and the number "0" are enough to bring up the pickup box. The check for "RUA DA
    // RETIRADA," shows that the zero number is left out here too.
    nota.Retirada.xLgr = QStringLiteral("RUA DA RETIRADA");
    nota.Retirada.nro = QStringLiteral("0");
    d = ImprimirNota(nota);
    const QString t = d.Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA")));
    EXPECT_TRUE(t.contains(QStringLiteral("DEPOSITO CENTRAL 12.345.678/0001-95 ISENTO")));
    // In this box the complement follows " - ", not the single space used on the recipient's
    // address line.
    EXPECT_TRUE(t.contains(QStringLiteral("RUA DA ENTREGA, 10 - GALPAO 3 INDUSTRIAL 32000-000")));
    EXPECT_TRUE(t.contains(QStringLiteral("CONTAGEM MG (31)3000-1000")));
    EXPECT_TRUE(t.contains(QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA")));
    EXPECT_TRUE(t.contains(QStringLiteral("RUA DA RETIRADA")));
    EXPECT_FALSE(t.contains(QStringLiteral("RUA DA RETIRADA,")));
    // Template order: the pickup box above the delivery box.
    EXPECT_LT(findWord(d.palavras, QStringLiteral("RETIRADA"))->top,
              findWord(d.palavras, QStringLiteral("ENTREGA"))->top);
}

// The values are checked in the cells' order: ICMS base, ICMS, ST base, ST value and products
// total on the first row. Freight, insurance, discount, other expenses, IPI and note total fill
// the second row.
TEST(DanfeQuadros, TaxTotalsInFourOrFiveCells) {
    TNFe nota = NotaExemplo(2);
    TICMSTot& t = nota.Total.ICMSTot;
    t.vBCST = Moeda("100");
    t.vST = Moeda("12.5");
    t.vFrete = Moeda("7");
    t.vSeg = Moeda("3");
    t.vDesc = Moeda("1.5");
    t.vOutro = Moeda("2");
    t.vIPI = Moeda("4.2");
    t.vNF = Moeda("1234567.89");
    const QString texto = ImprimirNota(nota).Texto();
    EXPECT_TRUE(texto.contains(QStringLiteral("42,00 7,56 100,00 12,50 42,00")));
    // Amounts take thousand dots and a decimal comma, so 1234567.89 prints as 1.234.567,89.
    EXPECT_TRUE(texto.contains(QStringLiteral("7,00 3,00 1,50 2,00 4,20 1.234.567,89")));
    // vTotTrib is left at zero here, and a zero total leaves out the approximate-taxes cell
    // altogether.
    EXPECT_FALSE(texto.contains(QStringLiteral("VALOR APROX. DOS TRIBUTOS")));

    TKvNFeDANFeRL danfe;
    // The prepared form exposes the controls' positions after the layout has placed them for this
    // note.
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    // Without the extra cell the dividers step by 144 (141, 285, 429).
    EXPECT_EQ(m.Controle(QStringLiteral("rliDivImposto3"))->rect.left(), 429);
    EXPECT_EQ(m.Controle(QStringLiteral("rliDivImposto2"))->rect.left(), 285);
    EXPECT_EQ(m.Controle(QStringLiteral("rliDivImposto1"))->rect.left(), 141);
    EXPECT_EQ(m.Controle(QStringLiteral("rllBaseICMS"))->rect.width(), 131);
    // The ST value label starts 7 pixels right of its divider (429 + 7 = 436), and it is 13 high.
    EXPECT_EQ(m.Controle(QStringLiteral("rllValorICMSST"))->rect,
              QRectF(436, m.Controle(QStringLiteral("rllValorICMSST"))->rect.top(), 134, 13));

    nota.Total.ICMSTot.vTotTrib = Moeda("9.87");
    const QString com = ImprimirNota(nota).Texto();
    EXPECT_TRUE(com.contains(QStringLiteral("VALOR APROX. DOS TRIBUTOS")));
    // The approximate-taxes value sits between the ST value and the products total.
    EXPECT_TRUE(com.contains(QStringLiteral("12,50 9,87 42,00")));
    form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& c = form->Modelo();
    // With the extra cell the step shrinks to 116: 341 - 109 = 2 × 116 and 457 - 341 = 116.
    EXPECT_EQ(c.Controle(QStringLiteral("rliDivImposto4"))->rect.left(), 457);
    EXPECT_EQ(c.Controle(QStringLiteral("rliDivImposto3"))->rect.left(), 341);
    EXPECT_EQ(c.Controle(QStringLiteral("rliDivImposto1"))->rect.left(), 109);
    EXPECT_EQ(c.Controle(QStringLiteral("rllTotalTributos"))->rect.width(), 106);
}

TEST(DanfeQuadros, CarrierAndVolumes) {
    TNFe nota = NotaExemplo(1);
    TTransp& tr = nota.Transp;
    // The freight-mode text is built by DescricaoModalidadeFrete for layout ve400. The expected
    // line calls the same function instead of fixing the wording.
    tr.modFrete = mfContaEmitente;
    tr.Transporta.CNPJCPF = QStringLiteral("11222333000181");
    tr.Transporta.xNome = QStringLiteral("TRANSPORTES RAPIDOS LTDA");
    tr.Transporta.IE = QStringLiteral("7654321");
    tr.Transporta.xEnder = QStringLiteral("RODOVIA BR 040 KM 10");
    tr.Transporta.xMun = QStringLiteral("SETE LAGOAS");
    tr.Transporta.UF = QStringLiteral("MG");
    tr.veicTransp.placa = QStringLiteral("ABC1D23");
    tr.veicTransp.UF = QStringLiteral("SP");
    tr.veicTransp.RNTC = QStringLiteral("12345678");
    TVolCollectionItem& v1 = tr.Vol.New();
    v1.qVol = 3;
    v1.esp = QStringLiteral("CAIXA");
    v1.marca = QStringLiteral("LOJA");
    v1.nVol = QStringLiteral("1-3");
    v1.pesoL = Moeda("1234.5");
    v1.pesoB = Moeda("1300.25");
    TVolCollectionItem& v2 = tr.Vol.New();
    v2.qVol = 1;
    v2.esp = QStringLiteral("PALETE");
    const DanfeLido d = ImprimirNota(nota);
    const QString t = d.Texto();
    // Expected order on the line: carrier name, freight mode, RNTC, plate, vehicle UF, then the
    // masked CNPJ.
    EXPECT_TRUE(t.contains(QStringLiteral("TRANSPORTES RAPIDOS LTDA ") +
                           DescricaoModalidadeFrete(mfContaEmitente, ve400) +
                           QStringLiteral(" 12345678 ABC1D23 SP 11.222.333/0001-81")));
    EXPECT_TRUE(t.contains(QStringLiteral("RODOVIA BR 040 KM 10 SETE LAGOAS MG 7654321")));
    // The weights print with three decimals, gross (1.300,250) before net (1.234,500), although
    // pesoL is set first.
    EXPECT_TRUE(t.contains(QStringLiteral("3 CAIXA LOJA 1-3 1.300,250 1.234,500")));
    const PdfWord* caixa = findWord(d.palavras, QStringLiteral("CAIXA"));
    const PdfWord* palete = findWord(d.palavras, QStringLiteral("PALETE"));
    ASSERT_TRUE(caixa && palete);
    // The second volume's species sits in the same column one row down. Its top is between 8 and
    // 16 pixels lower, consistent with a 13-pixel row.
    EXPECT_NEAR(palete->left, caixa->left, 0.5);
    EXPECT_GT(palete->top, caixa->top + 8);
    EXPECT_LT(palete->top, caixa->top + 16);

    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    // Three rows of 30, one more value row for the second volume.
    EXPECT_EQ(m.Controle(QStringLiteral("rliTransp"))->rect.height(), 91 + 13);
    // As the frame grows for the extra row, this divider is stretched to keep its bottom on the
    // frame's bottom.
    EXPECT_EQ(m.Controle(QStringLiteral("rliTranspDiv91"))->rect.bottom(),
              m.Controle(QStringLiteral("rliTransp"))->rect.bottom());
    // The band ends 2 pixels below the frame, so it grows together with the frame.
    EXPECT_EQ(m.Banda(QStringLiteral("rlbTransp"))->height,
              m.Controle(QStringLiteral("rliTransp"))->rect.bottom() + 2);
}

namespace {

// A control of the band by name, also one the layout added as it filled the form.
const ReportControl* DaBanda(const TModeloRelatorio& m, const QString& banda, const QString& nome) {
    // The loop searches the band's own control list rather than the model's lookup, and it returns
    // the first match. It returns nullptr when there is no match, which the caller turns into an
    // assertion failure.
    for (const auto& c : m.Banda(banda)->controls())
        if (c->name == nome)
            return c.get();
    return nullptr;
}

} // namespace

// The volumes' rows are as tall as their text at any font the options allow: no row reaches
// into the next or out of the box (LerDanfe sees words drawn over each other and rows set
// too close), and a font taller than the row its cell leaves is made smaller.
TEST(DanfeQuadros, VolumeRowsFollowTheFont) {
    // Four volumes give every column the template's row plus three added rows, named with the
    // suffixes 1 to 3.
    TNFe nota = NotaExemplo(1);
    for (int i = 1; i <= 4; ++i) {
        TVolCollectionItem& v = nota.Transp.Vol.New();
        v.qVol = 10 + i;
        v.esp = QStringLiteral("CAIXA");
        v.marca = QStringLiteral("ACME");
        v.nVol = QStringLiteral("V%1").arg(i);
        v.pesoL = Moeda("10.5");
        v.pesoB = Moeda("11.5");
    }
    const QStringList colunas = {
        QStringLiteral("rllTransQTDE"),    QStringLiteral("rllTransEspecie"),
        QStringLiteral("rllTransMarca"),   QStringLiteral("rllTransNumeracao"),
        QStringLiteral("rllTransPesoLiq"), QStringLiteral("rllTransPesoBruto")};
    for (const int tamanho : {8, 10, 12, 14, 16}) {
        SCOPED_TRACE(tamanho);
        // The same option lambda drives both the printed PDF and the prepared form, so both are
        // laid out at the same size.
        const auto fonte = [tamanho](TKvNFeDANFeRL& o) {
            o.Fonte()->TamanhoFonteDemaisCampos = tamanho;
        };
        const DanfeLido d = ImprimirNota(nota, fonte);
        // All four volumes must print their species whatever the font size.
        EXPECT_EQ(d.Contar(QStringLiteral("CAIXA"), 1), 4);

        TKvNFeDANFeRL danfe;
        fonte(danfe);
        auto form = FormularioPreparado(danfe, nota);
        const TModeloRelatorio& m = form->Modelo();
        const QRectF quadro = m.Controle(QStringLiteral("rliTransp"))->rect;
        for (const QString& coluna : colunas) {
            // Starting at -1 lets the first row pass the order check. Each later row must not
            // start above the previous row's bottom, within 0.01.
            double fundoAnterior = -1;
            for (int i = 0; i < 4; ++i) {
                const ReportControl* c = DaBanda(m, QStringLiteral("rlbTransp"),
                                                 i == 0 ? coluna : coluna + QString::number(i));
                ASSERT_TRUE(c) << coluna.toStdString() << i;
                // Where the cell cannot hold the requested font, the font must have been made
                // smaller, so its line height still fits the row.
                const double linha = ReportMetrics::lineHeight(c->font);
                // The text's line within its row, the row within the box, rows one after
                // the other.
                EXPECT_LE(linha, c->rect.height() + 0.01) << coluna.toStdString() << i;
                EXPECT_LE(c->rect.bottom(), quadro.bottom()) << coluna.toStdString() << i;
                EXPECT_GE(c->rect.top(), fundoAnterior - 0.01) << coluna.toStdString() << i;
                fundoAnterior = c->rect.bottom();
            }
        }
        // At the default size the rows keep the template's height.
        if (tamanho == 8) {
            // At 8 pt the second row starts exactly 13 pixels below the first.
            EXPECT_EQ(DaBanda(m, QStringLiteral("rlbTransp"), QStringLiteral("rllTransQTDE1"))
                              ->rect.top() -
                          m.Controle(QStringLiteral("rllTransQTDE"))->rect.top(),
                      13);
        }
    }
}

TEST(DanfeQuadros, InvoiceBox) {
    TNFe nota = NotaExemplo(1);
    // Layout 4.00 without an invoice number: no invoice box.
    EXPECT_FALSE(ImprimirNota(nota).Texto().contains(QStringLiteral("FATURA")));
    // Setting an invoice number is what brings up the box in layout 4.00.
    nota.Cobr.Fat.nFat = QStringLiteral("FAT-77");
    nota.Cobr.Fat.vOrig = Moeda("100");
    nota.Cobr.Fat.vDesc = Moeda("10");
    nota.Cobr.Fat.vLiq = Moeda("90");
    QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("FATURA")));
    EXPECT_TRUE(t.contains(QStringLiteral("NÚMERO VALOR ORIGINAL VALOR DESCONTO VALOR LÍQUIDO")));
    EXPECT_TRUE(t.contains(QStringLiteral("DADOS DA FATURA FAT-77 100,00 10,00 90,00")));
    // In this layout the box shows the invoice's values and no payment wording.
    EXPECT_FALSE(t.contains(QStringLiteral("PAGAMENTO FAT")));
    // Turning ExibeCampoFatura off hides the box even when an invoice number is set.
    EXPECT_FALSE(ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ExibeCampoFatura = false; })
                     .Texto()
                     .contains(QStringLiteral("FATURA")));
    // An older layout names the payment and keeps the box without an invoice number.
    TNFe antiga = NotaExemplo(1);
    // Under layout 3.10, indPag ipVista prints PAGAMENTO A VISTA without the invoice value
    // columns.
    antiga.infNFe.SetVersao(3.10);
    antiga.Ide.indPag = ipVista;
    t = ImprimirNota(antiga).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("PAGAMENTO A VISTA")));
    EXPECT_FALSE(t.contains(QStringLiteral("VALOR ORIGINAL")));
    // With ipOutras and no invoice number, nothing is left to show and the box disappears.
    antiga.Ide.indPag = ipOutras;
    EXPECT_FALSE(ImprimirNota(antiga).Texto().contains(QStringLiteral("FATURA")));
    // The values follow their captions.
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    const TModeloRelatorio& m = form->Modelo();
    // The liquid value starts at its caption's left edge, 652.
    EXPECT_EQ(m.Controle(QStringLiteral("RLLabelLIQ"))->rect.left(), 652);
    EXPECT_EQ(m.Controle(QStringLiteral("RlbDadoValorLiquido"))->rect.left(), 652);
}

TEST(DanfeQuadros, DuplicatesFillSlotsRowByRow) {
    TNFe nota = NotaExemplo(1);
    for (int i = 1; i <= 5; ++i) {
        TDupCollectionItem& dup = nota.Cobr.Dup.New();
        dup.nDup = QStringLiteral("DUP%1").arg(i);
        // The month is 1 + i, so DUP1 falls due on 10/02/2024 and DUP5 in June.
        dup.dVenc = DataHora(2024, 1 + i, 10);
        dup.vDup = Moeda("12.6");
    }
    const DanfeLido d = ImprimirNota(nota);
    const QString t = d.Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("DUPLICATAS")));
    EXPECT_TRUE(t.contains(QStringLiteral("DUP1 10/02/2024 12,60 DUP2 10/03/2024 12,60")));
    const PdfWord* d1 = findWord(d.palavras, QStringLiteral("DUP1"));
    const PdfWord* d5 = findWord(d.palavras, QStringLiteral("DUP5"));
    ASSERT_TRUE(d1 && d5);
    EXPECT_NEAR(d5->left, d1->left, 0.5); // slot 5 opens the second row
    // Slot 5 opens the second row, so a row holds four slots, and rows step by 13 pixels.
    EXPECT_NEAR(d5->top - d1->top, 13, 0.5);
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    // Five duplicates take two rows: 27 for the first and 13 more for the second, giving 40.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliFatura"))->rect.height(), 40);
    EXPECT_EQ(form->Modelo().Banda(QStringLiteral("rlbFatura"))->height, 57);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliFatura2"))->rect.height(), 40);

    // Past the 60 slots the duplicates go on in the additional data, none left out.
    for (int i = 6; i <= 62; ++i) {
        TDupCollectionItem& dup = nota.Cobr.Dup.New();
        dup.nDup = QStringLiteral("D%1").arg(i);
        dup.dVenc = DataHora(2025, 1, 10);
        dup.vDup = Moeda("1.5");
    }
    const DanfeLido muitas = ImprimirNota(nota);
    // D60 fills the last slot. It prints exactly once, so it is not repeated in the continuation.
    EXPECT_EQ(muitas.Contar(QStringLiteral("D60")), 1);
    EXPECT_TRUE(muitas.Texto().contains(QStringLiteral(
        "CONTINUAÇÃO DAS DUPLICATAS: Nº D61 VENC. 10/01/2025 VALOR 1,50; Nº D62 VENC. 10/01/2025 "
        "VALOR 1,50")));
    const PdfWord* d61 = findWord(muitas.palavras, QStringLiteral("D61"));
    const PdfWord* adicionais = findWord(muitas.palavras, QStringLiteral("COMPLEMENTARES"));
    ASSERT_TRUE(d61 && adicionais);
    // The continuation prints inside the additional data, below that box's caption.
    EXPECT_GT(d61->top, adicionais->top);
    form = FormularioPreparado(danfe, nota);
    // All 60 slots make 15 rows of four, so the frame is 27 + 13 × 14 = 209.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rliFatura"))->rect.height(), 27 + 13 * 14);
}

TEST(DanfeQuadros, PaymentsBox) {
    TNFe nota = NotaExemplo(1);
    TpagCollectionItem& p1 = nota.pag.New();
    p1.tPag = fpOutro;
    p1.xPag = QStringLiteral("CREDIARIO PROPRIO DA LOJA EM 10 VEZES");
    p1.vPag = Moeda("15");
    TpagCollectionItem& p2 = nota.pag.New();
    p2.tPag = fpDinheiro;
    p2.vPag = Moeda("6");
    // By default the payments box is not shown, so the description never prints.
    EXPECT_FALSE(ImprimirNota(nota).Texto().contains(QStringLiteral("CREDIARIO")));
    const QString t =
        ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ExibeCampoDePagamento = eipQuadro; }).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("DESCRIÇÃO VALOR")));
    // The whole description, wrapped in its cell: the row takes two lines.
    for (const QString& palavra : p1.xPag.split(u' '))
        EXPECT_TRUE(t.contains(palavra)) << palavra.toStdString();
    // A payment without xPag prints its type's name, here "Dinheiro", followed by the value.
    EXPECT_TRUE(t.contains(QStringLiteral("Dinheiro 6,00")));
    TKvNFeDANFeRL danfe;
    danfe.ExibeCampoDePagamento = eipQuadro;
    auto form = FormularioPreparado(danfe, nota);
    // The wrapped description makes its row two lines tall, so the band grows past the one-line
    // height of 27 + 17.
    EXPECT_GT(form->Modelo().Banda(QStringLiteral("rlbPagamentoReal"))->height, 27 + 17);
    // Descriptions that fit keep the rows of one line.
    p1.xPag = QStringLiteral("CREDIARIO");
    form = FormularioPreparado(danfe, nota);
    // With short descriptions the band keeps exactly 27 + 17 = 44.
    EXPECT_EQ(form->Modelo().Banda(QStringLiteral("rlbPagamentoReal"))->height, 27 + 17);
}
