// What keeps a receipt sound whatever text reaches it: alignment blocks that never cut a
// command sequence or a UTF-8 character, data values that can never become tags, and
// malformed tagged text that prints as the language says without crashing or hanging.
#include "posprinter/models/kvescpos.h"
#include "posprinter/models/kvtags_alinhamento.h"
#include "posprinter/tags/kvtags_vocabulario.h"

#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// ESC ! n sets the ESC/POS print mode; bit 3 (0x08) is emphasized, and 0 clears every mode bit.
const QByteArray kNegrito = Hex("1B 21 08");
const QByteArray kNormal = Hex("1B 21 00");

// What a cut tag feeds first: 21 lines, a blank and LF each.
QByteArray Feeds() {
    return QByteArray(" \n").repeated(21);
}

// The same reference is returned so callers can chain straight into Decodificar, Imprimir or a
// further assignment such as PaginaDeCodigo.
ImpressoraDeTeste& EscPos(ImpressoraDeTeste& i, int colunas) {
    i.UsarModelo<TKvEscPosEpson>();
    i.ColunasFonteNormal = colunas;
    return i;
}

// On a 10-column line the first case puts nine digits, the 3-byte bold command and "A" on line
// one, because commands take no width, and then right-aligns "BC" with 8 blanks; kNormal follows
// with no padding after it.
TEST(AlinhamentoBloco, WrapKeepsCommandsWhole) {
    struct Case {
        const char* shows;
        QByteArray texto;
        QByteArray bytes;
    } cases[] = {
        {"a word longer than the line breaks where the line is full, never inside a command",
         "<ad>123456789<n>ABC</n></ad>", "123456789" + kNegrito + "A\n        BC" + kNormal},
        {"commands take no room", "<ce><n>AB</n>CDEFGH</ce>",
         " " + kNegrito + "AB" + kNormal + "CDEFGH "},
        {"words wrap at the blank, which goes", "<ae>um dois tres</ae>", "um dois   \ntres      "},
        {"a barcode inside a block takes no room and is never cut",
         "<ad>x<code128>123456</code128>y</ad>",
         "        x" + Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 08") + "{B123456y"},
        {"text only: every character printed, on as many lines as it needs",
         "<ad>abcdefghijklm</ad>", "abcdefghij\n       klm"},
        {"the content's own line breaks start aligned lines", "<ce>ab\ncdef</ce>",
         "    ab    \n   cdef   "},
    };
    // A new printer for each case keeps one case's bold or alignment state out of the next.
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        EXPECT_EQ(EscPos(impressora, 10).Decodificar(k.texto), k.bytes) << k.shows;
    }
}

// These cases use a 5-column line in UTF-8: "Ação" is 6 bytes but 4 characters, so right alignment
// adds exactly one blank.
TEST(AlinhamentoBloco, Utf8CharactersCountOnceAndNeverSplit) {
    struct Case {
        const char* shows;
        QString texto;
        QByteArray bytes;
    } cases[] = {
        {"two-byte characters count once", QString::fromUtf8("<ad>Ação</ad>"),
         " A\xC3\xA7\xC3\xA3o"},
        {"a line full of multi-byte characters", QString::fromUtf8("<ae>abcdé</ae>"),
         "abcd\xC3\xA9"},
        {"four-byte character", QString::fromUtf8("<ce>ab😀</ce>"), " ab\xF0\x9F\x98\x80 "},
        {"a character past the line goes whole to the next", QString::fromUtf8("<ae>abcdeé</ae>"),
         "abcde\n\xC3\xA9    "},
    };
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        EscPos(impressora, 5).PaginaDeCodigo = pcUTF8;
        EXPECT_EQ(impressora.Imprimir(k.texto), k.bytes) << k.shows;
    }
    // In a one-byte code page every byte is a character.
    ImpressoraDeTeste impressora;
    EscPos(impressora, 5);
    // "ã" and "é" become one byte each (C6 and 82), so "ã" fills the fifth column and "é" starts
    // the second line, followed by four blanks.
    EXPECT_EQ(impressora.Imprimir(QString::fromUtf8("<ae>abcdãé</ae>")), "abcd\xC6\n\x82    ");
}

// Each trecho is start, length and a command flag; here the flag marks the 3-byte bold sequence at
// offset 2.
TEST(AlinhamentoBloco, PiecesOfTheResult) {
    const QByteArray conteudo = "ab" + kNegrito + "cdef";
    const TKvTrechos trechos = {{0, 2, false}, {2, 3, true}, {5, 4, false}};
    const auto linha = [](double largura) { return TKvLinhaAlinhamento{largura, 1.0, "\n"}; };
    TKvTrechos r;
    // Six text characters centred in 12 leave 3 blanks on each side, so the returned pieces shift:
    // the first text piece grows to 5 bytes, the command moves to offset 5, and the last piece is
    // "cdef" plus 3 blanks, 7 bytes.
    EXPECT_EQ(AlinharBloco(conteudo, trechos, linha(12), alCentro, false, &r),
              "   ab" + kNegrito + "cdef   ");
    EXPECT_EQ(r, (TKvTrechos{{0, 5, false}, {5, 3, true}, {8, 7, false}}));
    // At width 6 the text fits exactly, so no padding is added and the pieces come back as given.
    EXPECT_EQ(AlinharBloco(conteudo, trechos, linha(6), alDireita, false, &r),
              "ab" + kNegrito + "cdef");
    EXPECT_EQ(r, (TKvTrechos{{0, 2, false}, {2, 3, true}, {5, 4, false}}));
    // Pieces that do not describe the content: all of it is text.
    EXPECT_EQ(AlinharBloco(conteudo, {{0, 1, true}}, linha(4), alEsquerda, false, &r),
              "ab\x1B!\n\x08"
              "cde\nf   ");
    // Pieces that fail to cover the content make every byte count as a column, so ESC and 08 are
    // wrapped like letters; empty content still gives one line padded to the full width.
    EXPECT_EQ(AlinharBloco("", {}, linha(3), alDireita, false, &r), "   ");
    // A line too narrow for any character still prints each one, one a line.
    EXPECT_EQ(AlinharBloco("abc", {}, linha(0), alDireita, false, &r), "a\nb\nc");
}

// Each value is expected to print byte for byte as written; toLatin1 gives those bytes because
// every value here is ASCII.
TEST(ProtegerTagsValor, ValuesPrintAsWritten) {
    const QString perigosos[] = {
        QStringLiteral("<n>"),
        QStringLiteral("</abre_gaveta>"),
        QStringLiteral("</corte_total>"),
        QStringLiteral("<bmp>/etc/passwd</bmp>"),
        QStringLiteral("<ignorar_tags></ignorar_tags>"),
        QStringLiteral("a < b > c"),
        QStringLiteral("<<>>"),
        QStringLiteral("<"),
        QStringLiteral(">"),
        QStringLiteral("Loja <Centro> & Cia"),
    };
    for (const QString& valor : perigosos) {
        ImpressoraDeTeste impressora;
        EscPos(impressora, 48);
        EXPECT_EQ(impressora.Imprimir(ProtegerTags(valor)), valor.toLatin1())
            << valor.toStdString();
        EXPECT_EQ(impressora.Imprimir(QStringLiteral("<n>") + ProtegerTags(valor) +
                                      QStringLiteral("</n>")),
                  kNegrito + valor.toLatin1() + kNormal)
            << valor.toStdString();
        // No drawer entry in the log shows that a drawer tag inside a value was never acted on.
        EXPECT_TRUE(impressora.log.filter(QStringLiteral("gaveta")).isEmpty())
            << valor.toStdString();
    }
    // A value with no angle brackets comes back unchanged, accents included.
    EXPECT_EQ(ProtegerTags(QStringLiteral("Maria José")), QStringLiteral("Maria José"));
}

// At 12 columns the escaped "x</ce>y" counts its 7 characters, leaving 5 blanks: 2 before and 3
// after.
TEST(ProtegerTagsValor, ValuesCannotEndTheBlockAroundThem) {
    ImpressoraDeTeste impressora;
    EscPos(impressora, 12);
    // A note holding a closing tag stays inside the centred block, and counts as its length.
    EXPECT_EQ(impressora.Imprimir("<ce>" + ProtegerTags(QStringLiteral("x</ce>y")) + "</ce>"),
              "  x</ce>y   ");
    // "<a>" takes 3 columns, so right alignment puts 9 blanks before it.
    EXPECT_EQ(impressora.Imprimir("<ad>" + ProtegerTags(QStringLiteral("<a>")) + "</ad>"),
              "         <a>");
    // A lone "<" of the template before the value cannot join it into a tag.
    EXPECT_EQ(impressora.Imprimir("1 <" + ProtegerTags(QStringLiteral("n>"))), "1 <n>");
    // Known tags ignored: the value still prints as written.
    impressora.TagProcessor().IgnorarTags = true;
    // With tag processing switched off, the escaped value must still print as its original text.
    EXPECT_EQ(impressora.Imprimir(ProtegerTags(QStringLiteral("<e>x</e>"))), "<e>x</e>");
}

// Each control character becomes one blank, so a value keeps its width: the five-character drawer
// sequence prints as five blanks.
TEST(ProtegerTagsValor, ControlCharactersNeverReachThePrinter) {
    const QString nul(1, QChar(0));
    struct Case {
        const char* shows;
        QString valor;
        bool quebras;
        QByteArray bytes; // what the value prints as, between bold on and off
    } cases[] = {
        {"ESC @ would reset the printer", QStringLiteral("Jo\x1B@ao"), false, "Jo @ao"},
        {"GS V would cut the paper", QStringLiteral("a\x1DV\x01z"), false, "a V z"},
        {"DLE DC4 would open the drawer", QStringLiteral("\x10\x14\x01") + nul + u'\x05', false,
         "     "},
        {"BEL, DEL and a C1 control", QStringLiteral("\x07x\x7Fy") + QChar(0x9B) + u'z', false,
         " x y z"},
        {"a one-line field loses its breaks and tabs", QStringLiteral("a\r\nb\tc"), false,
         "a  b c"},
        {"a field of several lines keeps them", QStringLiteral("a\r\nb\tc"), true, "a\nb\tc"},
        {"and still loses the other controls", QStringLiteral("a\x1B\nb\x1D"), true, "a \nb "},
        {"text with accents and tags untouched", QStringLiteral("Ação <n>"), false,
         "A\x87\xC6o <n>"},
    };
    // The one-line case turns CR, LF and the tab into blanks, giving "a  b c"; with quebras on, CR
    // LF becomes LF and the tab stays.
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        EscPos(impressora, 48);
        const QByteArray impresso = impressora.Imprimir(
            QStringLiteral("<n>") + ProtegerTags(k.valor, k.quebras) + QStringLiteral("</n>"));
        EXPECT_EQ(impresso, kNegrito + k.bytes + kNormal) << k.shows;
    }
    // The default is a one-line field.
    EXPECT_EQ(ProtegerTags(QStringLiteral("a\nb")), QStringLiteral("a b"));
}

// Every case runs on a fresh 48-column printer.
TEST(TextoMalFormado, PrintsAsTheLanguageSays) {
    struct Case {
        const char* shows;
        QByteArray texto;
        QByteArray bytes;
    } cases[] = {
        {"empty text", "", ""},
        {"a lone <", "<", "<"},
        {"a lone < in text", "a <= b", "a <= b"},
        {"a tag at the very end", "Total</corte_total>", "Total" + Feeds() + Hex("1D 56 00")},
        {"an unclosed centred block: text uncentred, no command", "<ce>abc", "abc"},
        {"an unclosed block before a good one", "<ad>x<ce>y</ce>",
         "x" + QByteArray(23, ' ') + "y" + QByteArray(24, ' ')},
        {"nested blocks of the same kind", "<ce>a<ce>b</ce>c</ce>",
         QByteArray(23, ' ') + "ab" + QByteArray(23, ' ') + "c" + Hex("1B 61 01")},
        {"unknown tag keeps its case", "<Obs>Nota</OBS>", "<Obs>Nota</OBS>"},
        {"a closing tag without its block", "</code128>", "</code128>"},
        {"an unclosed barcode prints its code as text", "<code128>123", "123"},
        {"a tag split by a line break is unknown, printed as written", "<n\n>", "<n\n>"},
    };
    for (const Case& k : cases) {
        ImpressoraDeTeste impressora;
        EXPECT_EQ(EscPos(impressora, 48).Decodificar(k.texto), k.bytes) << k.shows;
        EXPECT_EQ(impressora.TagProcessor().Chamada(), 0) << k.shows;
    }
}

TEST(TextoMalFormado, AMegabyteOfTaggedText) {
    // About 1 MB of receipt lines with every kind of trouble mixed in.
    const QByteArray linha = "<n>Item</n> <ce>12,00 <e>x</ce><ad>9<<ad>< <zz></ce>\n";
    // The line is 53 bytes, so n is 1048576 / 53 = 19784 lines.
    const qsizetype n = (1 << 20) / linha.size();
    ImpressoraDeTeste impressora;
    EscPos(impressora, 48);
    const QByteArray saida = impressora.Decodificar(linha.repeated(n));
    EXPECT_GT(saida.size(), n * 24);
    EXPECT_EQ(impressora.TagProcessor().Chamada(), 0);
    // Exactly one LF per input line shows that no block wrapped or swallowed a line, whatever the
    // unbalanced tags.
    EXPECT_EQ(saida.count('\n'), n);
}

} // namespace
