// The check every printed DANFE passes through, on pages of words made up for each fault:
// it must see the fault, and leave a sound page alone.
#include "danfe_verificacao.h"

#include <gtest/gtest.h>

namespace {

// Words of one line, from the left, each as wide as its text at 5 pixels a character.
QList<PdfWord> Linha(int pagina, double esquerda, double topo, const QString& texto) {
    QList<PdfWord> palavras;
    for (const QString& t : texto.split(u' ')) {
        palavras << PdfWord{pagina, esquerda, topo, 5.0 * t.size(), 10, t};
        esquerda += 5.0 * t.size() + 3;
    }
    return palavras;
}

// A page's issuer header with its note's page counter ("fl. n/de"; n is the page unless
// given), as every page repeats it.
QList<PdfWord> Cabecalho(int pagina, int de, int n = 0) {
    return Linha(pagina, 10, 20,
                 QStringLiteral("IDENTIFICAÇAO DO EMITENTE DANFE fl. %1/%2")
                     .arg(n > 0 ? n : pagina)
                     .arg(de)) +
           Linha(pagina, 10, 60, QStringLiteral("NATUREZA DE OPERAÇÃO VENDA"));
}

QList<PdfWord> Tabela(int pagina, double topo, bool continuacao) {
    return Linha(pagina, 10, topo,
                 (continuacao ? QStringLiteral("CONTINUAÇÃO DOS ") : QString()) +
                     QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")) +
           Linha(pagina, 10, topo + 12, QStringLiteral("NCM / SH CST CFOP ALÍQUOTAS ICMS IPI"));
}

const QString kMarca = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL");

} // namespace

TEST(DanfeVerificacao, SeesEachFaultAndLeavesASoundDanfeAlone) {
    const QList<PdfWord> sa = Cabecalho(1, 2) + Tabela(1, 200, false) + Linha(1, 10, 180, kMarca) +
                              Linha(1, 10, 230, QStringLiteral("P0001 UM")) + Cabecalho(2, 2) +
                              Linha(2, 10, 100, kMarca) + Tabela(2, 120, true) +
                              Linha(2, 10, 150, QStringLiteral("P0002 DOIS"));
    EXPECT_EQ(FaltasDoDanfe(sa, 2), QStringList());

    // Words of one line that only touch are no overlap; a word drawn over another is.
    const QList<PdfWord> encostadas = {PdfWord{1, 10, 10, 20, 10, QStringLiteral("RUA")},
                                       PdfWord{1, 30, 10, 20, 10, QStringLiteral("DOS")}};
    EXPECT_EQ(PalavrasSobrepostas(encostadas, 1), QStringList());
    const QList<PdfWord> sobre = {PdfWord{1, 10, 10, 60, 10, QStringLiteral("Combustíve")},
                                  PdfWord{1, 50, 12, 30, 8, QStringLiteral("BAIRRO")}};
    EXPECT_EQ(PalavrasSobrepostas(sobre, 1),
              QStringList{QStringLiteral("Combustíve x BAIRRO (page 1)")});

    // Page 1 without the mark and the table that page 2 carries.
    const QList<PdfWord> semMarca = Cabecalho(1, 2) + Linha(1, 10, 230, QStringLiteral("CAIXAS")) +
                                    Cabecalho(2, 2) + Linha(2, 10, 100, kMarca) +
                                    Tabela(2, 120, false) +
                                    Linha(2, 10, 150, QStringLiteral("P0001 UM"));
    EXPECT_EQ(FaltasDoDanfe(semMarca, 2),
              (QStringList{QStringLiteral("page 1 lacks the mark \"%1\"").arg(kMarca),
                           QStringLiteral("page 1 does not start the products box")}));

    // A page 2 of the issuer header, the mark and the table's captions only.
    const QList<PdfWord> vazia = Cabecalho(1, 2) + Linha(1, 10, 180, kMarca) +
                                 Tabela(1, 200, false) +
                                 Linha(1, 10, 230, QStringLiteral("P0001 UM")) + Cabecalho(2, 2) +
                                 Linha(2, 10, 100, kMarca) + Tabela(2, 120, true);
    EXPECT_EQ(FaltasDoDanfe(vazia, 2),
              QStringList{QStringLiteral("page 2 holds nothing but headers")});

    // A number wrapped onto the next line of its column, or cut with "…", is a fault; numbers
    // of two rows of one column (a unit price over the taxable one, volumes) are not.
    const struct {
        const char* nome;
        QList<PdfWord> palavras;
        QStringList faltas;
    } numeros[] = {
        {"digits wrapped",
         {PdfWord{1, 400, 100, 48, 9, QStringLiteral("0,123456789")},
          PdfWord{1, 440, 109, 4, 9, QStringLiteral("1")}},
         {QStringLiteral("number split or cut: 0,123456789 / 1 (page 1)")}},
        {"cut at a separator",
         {PdfWord{1, 400, 100, 40, 9, QStringLiteral("370.370.")},
          PdfWord{1, 410, 109, 30, 9, QStringLiteral("367,00")}},
         {QStringLiteral("number split or cut: 370.370. / 367,00 (page 1)")}},
        {"cut with an ellipsis",
         {PdfWord{1, 400, 100, 50, 9, QStringLiteral("9.999.999.999.999…")}},
         {QStringLiteral("number split or cut: 9.999.999.999.999… (page 1)")}},
        {"a description's number over the words of its next line",
         {PdfWord{1, 100, 100, 40, 9, QStringLiteral("NOTEBOOK")},
          PdfWord{1, 143, 100, 16, 9, QStringLiteral("15,6")},
          PdfWord{1, 100, 109, 30, 9, QStringLiteral("MONITOR")},
          PdfWord{1, 133, 109, 12, 9, QStringLiteral("LED")},
          PdfWord{1, 148, 109, 9, 9, QStringLiteral("27")}},
         {}},
        {"two numbers of one column",
         {PdfWord{1, 400, 100, 20, 9, QStringLiteral("10,50")},
          PdfWord{1, 400, 109, 24, 9, QStringLiteral("3,3333")},
          PdfWord{1, 10, 100, 10, 9, QStringLiteral("10")},
          PdfWord{1, 10, 109, 10, 9, QStringLiteral("11")}},
         {}},
        // Rows of one column set closer than three quarters of their height, where their
        // inked parts do not meet (they share less than a pixel of their width); rows of
        // other columns, or a line's height apart, are sound.
        {"rows too close",
         {PdfWord{1, 10, 100, 20, 20, QStringLiteral("CAIXA")},
          PdfWord{1, 29.5, 113, 20, 20, QStringLiteral("ACME")}},
         {QStringLiteral("rows too close: CAIXA / ACME (page 1)")}},
        {"rows a line apart",
         {PdfWord{1, 10, 100, 20, 20, QStringLiteral("CAIXA")},
          PdfWord{1, 12, 116, 20, 20, QStringLiteral("CAIXA")},
          PdfWord{1, 40, 110, 20, 20, QStringLiteral("ACME")}},
         {}},
        // A large amount reaching into the small caption under it by more than a quarter of
        // the caption's height covers its letters, though by less than a quarter of its own;
        // only touching it is sound.
        {"an amount over the caption under it",
         {PdfWord{1, 400, 100, 60, 20, QStringLiteral("1.234.567,89")},
          PdfWord{1, 420, 117, 40, 8, QStringLiteral("DESCONTO")}},
         {QStringLiteral("rows too close: 1.234.567,89 / DESCONTO (page 1)")}},
        {"an amount touching the caption under it",
         {PdfWord{1, 400, 100, 60, 20, QStringLiteral("1.234.567,89")},
          PdfWord{1, 420, 119, 40, 8, QStringLiteral("DESCONTO")}},
         {}},
    };
    for (const auto& caso : numeros) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(FaltasDoDanfe(caso.palavras, 1), caso.faltas);
    }

    // Two notes in one job are checked apart: the second's mark is not the first's.
    const QList<PdfWord> duas = Cabecalho(1, 1) + Linha(1, 10, 230, QStringLiteral("P0001 UM")) +
                                Cabecalho(2, 1, 1) + Linha(2, 10, 100, kMarca) +
                                Linha(2, 10, 230, QStringLiteral("P0001 UM"));
    EXPECT_EQ(PaginasPorNota(duas, 2), (QList<QList<int>>{{1}, {2}}));
    EXPECT_EQ(FaltasDoDanfe(duas, 2), QStringList());
}
