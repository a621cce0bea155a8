// What the ESC/POS models lay out, replayed by a small ESC/POS printer: where each character
// lands on the paper for every model of the family and the usual column counts. Alignment
// blocks and rules follow the font that prints them, command bytes take no room, and nothing
// is dropped or runs past the paper.
#include "test_escpos_interprete.h"
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace escpos_teste;

// Pairs the name shown in each failure trace with the function that sets an ImpressoraModelo up as
// that model; EmCadaModelo calls it on a fresh printer for every run.
struct ModeloEscPos {
    const char* nome;
    UsarModeloFn usar;
};

// Every layout test runs against all seven of these models, so a model that pads or encodes
// differently fails under its own name.
const ModeloEscPos kModelos[] = {
    {"EscPosEpson", Usar<TKvEscPosEpson>}, {"Diebold", Usar<TKvEscDiebold>},
    {"CustomPos", Usar<TKvEscCustomPos>},  {"PosStar", Usar<TKvEscPosStar>},
    {"ZJiang", Usar<TKvEscZJiang>},        {"GPrinter", Usar<TKvEscGPrinter>},
    {"Datecs", Usar<TKvEscDatecs>},
};
// The interpreter's paper is columns times font A's 12 dots, so these give papers of 384, 504 and
// 576 dots.
constexpr int kColunas[] = {32, 42, 48};

// Runs the check for every model and column count, the printed text laid out by the printer.
template <typename Verificar>
void EmCadaModelo(const QString& texto, TKvPosPaginaCodigo pagina, Verificar verificar) {
    for (const ModeloEscPos& m : kModelos) {
        for (int colunas : kColunas) {
            SCOPED_TRACE(std::string(m.nome) + ", " + std::to_string(colunas) + " columns");
            // A new ImpressoraModelo for each model and column count, so font or alignment state
            // left by one run never reaches the next.
            ImpressoraModelo impressora;
            m.usar(impressora);
            // The component's column count and the interpreter's paper come from the same number,
            // so a full line of font A characters fills the paper exactly.
            impressora.ColunasFonteNormal = colunas;
            impressora.PaginaDeCodigo = pagina;
            // Only with the UTF-8 code page does the interpreter read a multibyte sequence as one
            // character; otherwise every byte takes a column.
            Interprete printer(colunas, pagina == pcUTF8);
            const Impressao r = printer.Imprimir(impressora.Imprimir(texto));
            // A failed ASSERT here returns from EmCadaModelo, so after an unknown command or a
            // character past the paper the remaining models and column counts are not run.
            ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
            verificar(r, printer.Papel(), impressora);
        }
    }
}

// The first and last characters that are not blanks.
std::pair<const Glifo*, const Glifo*> Conteudo(const Linha& l) {
    // Blanks are skipped because alignment pads with spaces; only the characters the text itself
    // prints count as content.
    const Glifo* primeiro = nullptr;
    const Glifo* ultimo = nullptr;
    for (const Glifo& g : l.glifos) {
        if (g.bytes == " ")
            continue;
        if (!primeiro)
            primeiro = &g;
        ultimo = &g;
    }
    // Both pointers are null on an empty or all-blank line; they point into the line's vector and
    // are valid only while that line lives.
    return {primeiro, ultimo};
}

void EsperarCentrada(const Linha& l, int papel) {
    const auto [primeiro, ultimo] = Conteudo(l);
    ASSERT_NE(primeiro, nullptr);
    // Comparing twice the centre with the paper's width avoids halving odd sums: "TOTAL" in font A
    // from dot 162 to 222 gives 384, exactly a 384-dot paper.
    const int centro2 = primeiro->x0 + ultimo->x1; // twice the centre
    const int largura = primeiro->x1 - primeiro->x0;
    // The tolerance is one character, because centring in whole columns can leave half a column
    // over: 5 characters in 32 columns start at column 13, dots 156 to 216, sum 372, off by 12,
    // which is one font A character. The width is the first content character's, so in mixed-font
    // lines it is that font's.
    EXPECT_LE(std::abs(centro2 - papel), largura)
        << "centre at dot " << centro2 / 2.0 << " of " << papel << ": " << l.Texto().constData();
}

TEST(LayoutEscPos, RightAlignedBlocksEndAtThePaperEdge) {
    const struct {
        const char* texto;
        bool exato; // false: within one character of the edge (font B's 9 dots do not divide
                    // every paper)
    } cases[] = {
        {"<ad>R$ 10,00</ad>", true},
        {"<ad><n>R$ 10,00</n></ad>", true},
        {"<ad><e>R$ 10,00</e></ad>", true},
        {"<e><ad>R$ 10,00</ad></e>", true},
        {"<ad></fb>R$ 10,00</fa></ad>", true},
        {"</fb><ad>R$ 10,00</ad>", false},
        {"<ad><c>Total</c> <e>R$ 10,00</e></ad>", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.texto);
        EmCadaModelo(QString::fromLatin1(k.texto), pc850,
                     [&](const Impressao& r, int papel, ImpressoraModelo&) {
                         ASSERT_EQ(r.linhas.size(), 1u);
                         const Linha& l = r.linhas[0];
                         // The last non-blank character must be the final '0' of "10,00": nothing
                         // was cut off and no padding was put after the text.
                         EXPECT_EQ(Conteudo(l).second->bytes, "0") << l.Texto().constData();
                         // Font B's 9 dots do not divide every paper: on 384 dots, 42 characters
                         // end at 378, so those cases only require ending past 372.
                         if (k.exato)
                             EXPECT_EQ(l.Fim(), papel);
                         else
                             EXPECT_GT(l.Fim(), papel - kPontosFonteA);
                     });
    }
}

TEST(LayoutEscPos, CentredBlocksAreCentredInTheirFont) {
    for (const char* texto :
         {"<ce>TOTAL</ce>", "<ce><n>TOTAL</n></ce>", "<ce><e>TOTAL</e></ce>", "</fb><ce>TOTAL</ce>",
          "<ce></fb>TOTAL</fa></ce>", "</fb><e><ce>TOTAL A PAGAR</ce>",
          "<ce><c>TOTAL</c> <e>9,99</e></ce>"}) {
        // Each text prints as one line whose content is centred in the dots its own font takes,
        // not in counted columns.
        SCOPED_TRACE(texto);
        EmCadaModelo(QString::fromLatin1(texto), pc850,
                     [&](const Impressao& r, int papel, ImpressoraModelo&) {
                         ASSERT_EQ(r.linhas.size(), 1u);
                         EsperarCentrada(r.linhas[0], papel);
                     });
    }
}

// The text prints as one rule from the paper's left edge to within a character of its right.
void EsperarUmaRegraInteira(const char* texto) {
    SCOPED_TRACE(texto);
    EmCadaModelo(QString::fromLatin1(texto), pc850,
                 [&](const Impressao& r, int papel, ImpressoraModelo&) {
                     ASSERT_EQ(r.linhas.size(), 1u);
                     const Linha& l = r.linhas[0];
                     // The width of the rule's first character is the active font's, e.g. 9 dots
                     // in font B or 24 in double-width font A.
                     const int caractere = l.glifos.at(0).x1 - l.glifos.at(0).x0;
                     EXPECT_EQ(l.Inicio(), 0);
                     // Passing this means no further character fits: font B on 384 dots gives 42
                     // characters ending at 378, which is past 375.
                     EXPECT_GT(l.Fim(), papel - caractere) << "a character more would fit";
                     // No blanks means the rule was not shifted or padded by any alignment.
                     EXPECT_EQ(l.Texto().count(' '), 0);
                 });
}

TEST(LayoutEscPos, RulesFillTheLineInTheActiveFont) {
    for (const char* texto : {"</linha_simples>", "</fb></linha_simples>", "<e></linha_dupla>",
                              "</fb><e></linha_dupla>", "<c></linha_simples>",
                              "<c><e></linha_simples>", "</fb><c></linha_dupla>"})
        EsperarUmaRegraInteira(texto);
}

// A rule in an aligned block is text of the line's width: it stays one line, never padded
// into two half rules; with text before it, it wraps within the paper.
TEST(LayoutEscPos, RuleInAnAlignedBlockIsOneLineAtMost) {
    for (const char* texto : {"<ce></linha_simples></ce>", "<ad></linha_dupla></ad>",
                              "<ae></linha_simples></ae>", "<ce><e></linha_dupla></e></ce>",
                              "</fb><ce></linha_simples></ce>", "<ad><c></linha_dupla></c></ad>"})
        EsperarUmaRegraInteira(texto);
    // With text before it in a centred block, the rule wraps onto a second line, and its dashes
    // across both lines add up to exactly one font A line's columns, neither cut nor lengthened.
    EmCadaModelo(QStringLiteral("<ce>Total</linha_simples></ce>"), pc850,
                 [&](const Impressao& r, int, ImpressoraModelo& impressora) {
                     ASSERT_EQ(r.linhas.size(), 2u);
                     EXPECT_EQ(r.linhas[0].Texto().count('-') + r.linhas[1].Texto().count('-'),
                               impressora.ColunasFonteNormal);
                 });
}

// Every tag that sends ESC ! keeps font B on; the component's font state says what prints.
TEST(LayoutEscPos, FontBSurvivesThePrintModeTags) {
    // Each tag here sends ESC !, whose font bit would drop font B if the component left it clear;
    // every glyph must still be font B and the column count must stay the condensed one.
    EmCadaModelo(QStringLiteral("</fb>a<n>b</n>c<e>d</e>e<s>f</s>g<a>h</a>i<c>j</c>k"), pc850,
                 [&](const Impressao& r, int, ImpressoraModelo& impressora) {
                     ASSERT_EQ(r.linhas.size(), 1u);
                     for (const Glifo& g : r.linhas[0].glifos)
                         EXPECT_TRUE(g.fonteB) << g.bytes.constData() << " printed in font A";
                     EXPECT_TRUE(impressora.FonteStatus.Contem(ftFonteB));
                     EXPECT_EQ(impressora.Colunas(), impressora.ColunasFonteCondensada());
                 });
    // After </fa> and the </zera> reset, the later <n> must not bring font B back: of the five
    // characters only 'a' is font B.
    EmCadaModelo(QStringLiteral("</fb>a</fa>b<n>c</zera>d<n>e"), pc850,
                 [&](const Impressao& r, int, ImpressoraModelo& impressora) {
                     const std::vector<Glifo>& g = r.linhas.at(0).glifos;
                     ASSERT_EQ(g.size(), 5u);
                     EXPECT_TRUE(g[0].fonteB);
                     for (std::size_t i = 1; i < g.size(); ++i)
                         EXPECT_FALSE(g[i].fonteB) << g[i].bytes.constData();
                     EXPECT_FALSE(impressora.FonteStatus.Contem(ftFonteB))
                         << "the reset put the printer back in font A";
                 });
    // Condensed print is font B on these printers: font A ends it.
    EmCadaModelo(QStringLiteral("<c>a</fa>b<n>c"), pc850,
                 [&](const Impressao& r, int, ImpressoraModelo& impressora) {
                     const std::vector<Glifo>& g = r.linhas.at(0).glifos;
                     ASSERT_EQ(g.size(), 3u);
                     EXPECT_TRUE(g[0].fonteB);
                     EXPECT_FALSE(g[1].fonteB);
                     EXPECT_FALSE(g[2].fonteB);
                     // <n> is still open at the end, so the component's font state is normal plus
                     // bold and no longer condensed.
                     EXPECT_EQ(impressora.FonteStatus, (TKvPosFonte{ftNormal, ftNegrito}));
                 });
}

TEST(LayoutEscPos, LongAlignedTextWrapsOntoAlignedLines) {
    const QString descricao = QStringLiteral(
        "Sofa retratil e reclinavel 3 lugares tecido suede marrom com almofadas soltas 2,30m");
    for (const char* bloco : {"ce", "ad", "ae"}) {
        for (const char* fonte : {"", "<e>", "</fb>", "<n>"}) {
            // Builds texts such as "<e><ce>...</ce>", each alignment crossed with each starting
            // font.
            const QString texto = QStringLiteral("%1<%2>%3</%2>")
                                      .arg(QLatin1String(fonte), QLatin1String(bloco), descricao);
            SCOPED_TRACE(texto.toStdString());
            EmCadaModelo(texto, pc850, [&](const Impressao& r, int papel, ImpressoraModelo&) {
                ASSERT_GT(r.linhas.size(), 1u);
                QStringList palavras;
                for (const Linha& l : r.linhas) {
                    // simplified drops the padding blanks; joining the lines with single spaces
                    // must give back the description, which fails if any word was split across
                    // lines, dropped or reordered.
                    palavras.append(QString::fromLatin1(l.Texto()).simplified());
                    const auto [primeiro, ultimo] = Conteudo(l);
                    ASSERT_NE(primeiro, nullptr);
                    if (QByteArray(bloco) == "ce") {
                        EsperarCentrada(l, papel);
                    } else if (QByteArray(bloco) == "ad") {
                        // A right-aligned line may fall short of the edge only by less than its
                        // last character's width.
                        EXPECT_GT(ultimo->x1, papel - (ultimo->x1 - ultimo->x0))
                            << l.Texto().constData();
                    } else {
                        EXPECT_EQ(primeiro->x0, 0) << l.Texto().constData();
                    }
                }
                EXPECT_EQ(palavras.join(u' '), descricao) << "every word printed, in order";
            });
        }
    }
}

TEST(LayoutEscPos, Utf8CharactersTakeOneColumn) {
    EmCadaModelo(QStringLiteral("<ad>Ação Çé</ad>"), pcUTF8,
                 [&](const Impressao& r, int papel, ImpressoraModelo&) {
                     ASSERT_EQ(r.linhas.size(), 1u);
                     // Ending exactly at the paper's edge shows the padding counted the accented
                     // letters as one column each; counting their UTF-8 bytes would leave the line
                     // short.
                     EXPECT_EQ(r.linhas[0].Fim(), papel);
                 });
    EmCadaModelo(QStringLiteral("<ce><n>Conceição</n></ce>"), pcUTF8,
                 [&](const Impressao& r, int papel, ImpressoraModelo&) {
                     ASSERT_EQ(r.linhas.size(), 1u);
                     // Bold in a centred block with multibyte letters must still be centred within
                     // one character.
                     EsperarCentrada(r.linhas[0], papel);
                 });
}

} // namespace
