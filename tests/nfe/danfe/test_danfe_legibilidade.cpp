// What a DANFE must print for a tax accountant to accept it: every text whole and apart from
// its neighbours, documents and keys as written (the alphanumeric CNPJ among them), payment
// descriptions told apart, and unit values with every decimal the note has. Reading each PDF
// back (LerDanfe) also checks that no two words overlap.
#include "test_danfe_nota.h"

#include "nfe/danfe/kvdanfe_chave.h"

#include <gtest/gtest.h>

namespace {

// An access key holding the issuer's alphanumeric CNPJ, with its check digit.
const QString kChaveAlfanumerica = QStringLiteral("312607XT9CDVWJ000172550010000012341000012348");

// The words of a printed text joined as the page reads, without the ellipsis of a cut.
QString TodoOTexto(const DanfeLido& d) {
    QString todo;
    for (int p = 1; p <= d.paginas; ++p)
        todo += d.Texto(p) + u' ';
    return todo;
}

} // namespace

TEST(DanfeLegibilidade, AlphanumericCnpjAndKeyPrintAndEncodeWhole) {
    TNFe nota = NotaExemplo(1);
    nota.infNFe.ID = QStringLiteral("NFe") + kChaveAlfanumerica;
    nota.procNFe.chNFe = kChaveAlfanumerica;
    nota.Emit.CNPJCPF = QStringLiteral("XT9CDVWJ000172");
    nota.Dest.CNPJCPF = QStringLiteral("123456789012"); // a CPF of 12 digits, as written
    const DanfeLido d = ImprimirNota(nota);
    const QString t = d.Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("XT.9CD.VWJ/0001-72"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("123456789012"))) << t.toStdString();
    EXPECT_TRUE(
        t.contains(QStringLiteral("3126 07XT 9CDV WJ00 0172 5500 1000 0012 3410 0001 2348")))
        << t.toStdString();
    // The key's barcode (in the key box) decodes to the 44 characters.
    EXPECT_EQ(CodigosDeBarras(d.pdf, 1, QRect(430, 60, 360, 80)), QStringList{kChaveAlfanumerica});
}

TEST(DanfeLegibilidade, StubBarcodeEncodesAnAlphanumericKey) {
    TNFe nota = NotaExemplo(1);
    nota.infNFe.ID = QStringLiteral("NFe") + kChaveAlfanumerica;
    const DanfeLido d = ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.PosCanhotoLayout = prlBarra; });
    EXPECT_EQ(CodigosDeBarras(d.pdf, 1, QRect(0, 0, 794, 110)), QStringList{kChaveAlfanumerica});
}

// Two payment codes whose descriptions begin alike print apart, each whole in its cell.
TEST(DanfeLegibilidade, PaymentDescriptionsPrintWhole) {
    TNFe nota = NotaExemplo(1);
    const struct {
        TpcnFormaPagamento tPag;
        const char* xPag;
    } pagamentos[] = {
        {fpPagamentoInstantaneo, ""},
        {fpPagamentoInstantaneoEstatico, ""},
        {fpPagamentoInstantaneoAutomatico, ""},
        {fpOutro, "CARTAO PRESENTE DA LOJA PARCEIRA"},
        {fpDinheiro, ""},
    };
    for (const auto& p : pagamentos) {
        TpagCollectionItem& pag = nota.pag.New();
        pag.tPag = p.tPag;
        pag.xPag = QString::fromUtf8(p.xPag);
        pag.vPag = Moeda("1");
    }
    const DanfeLido d =
        ImprimirNota(nota, [](TKvNFeDANFeRL& o) { o.ExibeCampoDePagamento = eipQuadro; });
    // Wrapped in their cells, the descriptions read line by line across the box: each word
    // counted once for each description that has it.
    const struct {
        const char* palavra;
        int vezes;
    } palavras[] = {{"Instantâneo", 3}, {"(PIX)", 3},    {"Estático", 1}, {"Automático", 1},
                    {"PRESENTE", 1},    {"PARCEIRA", 1}, {"Dinheiro", 1}};
    for (const auto& p : palavras)
        EXPECT_EQ(d.Contar(QString::fromUtf8(p.palavra)), p.vezes) << p.palavra;
    EXPECT_FALSE(d.Texto().contains(QChar(0x2026))) << d.Texto().toStdString();
}

// A unit value with more decimals than the setting prints them all, so quantity times unit
// value gives the printed total.
TEST(DanfeLegibilidade, UnitValuesKeepTheirDecimals) {
    TNFe nota = NotaExemplo(1);
    TProd& p = nota.Det.Items(0).Prod;
    p.qCom = p.qTrib = Currency(700);
    p.vUnCom = p.vUnTrib = 55.7455;
    p.vProd = Moeda("39021.85");
    const QString t = ImprimirNota(nota).Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("UN 700,00 55,7455"))) << t.toStdString();
}

// Texts longer than their boxes: smaller, wrapped where the cell has room, cut at a word
// with an ellipsis at last; never drawn over a neighbour (LerDanfe checks every word).
TEST(DanfeLegibilidade, LongTextsKeepToTheirBoxes) {
    TNFe nota = NotaExemplo(1);
    nota.Dest.EnderDest.xLgr =
        QStringLiteral("Rodovia Governador Mario Covas Km 282 Pista Sul Ao Lado Do Posto De "
                       "Combustiveis Irmaos Silva");
    nota.Dest.EnderDest.xCpl = QStringLiteral("Galpao 3 Modulo B Entrada Pelos Fundos");
    nota.Dest.EnderDest.xBairro = QStringLiteral("Distrito Industrial Doutor Waldemar Fortunato");
    nota.Dest.xNome = QStringLiteral("COMERCIAL DE FERRAGENS E MATERIAIS DE CONSTRUCAO "
                                     "IRMAOS SILVA E FILHOS LIMITADA EPP FILIAL NORTE");
    nota.Emit.xNome = QStringLiteral("DISTRIBUIDORA DE PRODUTOS ALIMENTICIOS E BEBIDAS DO "
                                     "TRIANGULO MINEIRO E ALTO PARANAIBA LIMITADA");
    nota.Ide.natOp = QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM "
                                    "OPERACAO COM MERCADORIA SUJEITA AO REGIME DE SUBSTITUICAO");
    nota.Transp.Transporta.xNome =
        QStringLiteral("TRANSPORTADORA RODOVIARIA DE CARGAS FRACIONADAS DO SUL DE MINAS LTDA");
    for (const char* numero : {"000007638-001/012", "000007638-002/012"}) {
        TDupCollectionItem& dup = nota.Cobr.Dup.New();
        dup.nDup = QString::fromLatin1(numero);
        dup.dVenc = DataHora(2024, 2, 10);
        dup.vDup = Moeda("1234.56");
    }
    const DanfeLido d = ImprimirNota(nota);
    // Shrunk or wrapped in its cell, each of these prints whole.
    const TenderDest& e = nota.Dest.EnderDest;
    for (const QString& inteiro : {e.xLgr + QStringLiteral(", ") + e.nro + u' ' + e.xCpl, e.xBairro,
                                   QStringLiteral("000007638-001/012 10/02/2024 1.234,56")})
        for (const QString& palavra : inteiro.split(u' '))
            EXPECT_GE(d.Contar(palavra), 1) << palavra.toStdString();
    // Nothing cut inside a word: a cut text ends after a whole word with the ellipsis.
    const QString t = TodoOTexto(d);
    for (const PdfWord& w : d.palavras) {
        if (w.text.endsWith(QChar(0x2026))) {
            EXPECT_TRUE(t.contains(w.text.chopped(1) + u' ')) << w.text.toStdString();
        }
    }
}
