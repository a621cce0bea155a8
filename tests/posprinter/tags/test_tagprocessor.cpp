// The tag processor on its own: the tag list, the scan of a text for tags and blocks, and
// what it makes of malformed text. Its handlers here are simple recorders, so what is
// tested is the scanning, not any printer.
#include "posprinter/tags/kvtagprocessor.h"

#include "posprinter/util/kvexception.h"

#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

namespace {

// A processor with a few plain tags and blocks; plain tags become "{tag}", blocks
// "[tag|decoded content]".
class TagProcessorScan : public ::testing::Test {
protected:
    // Plain tags pass false and blocks pass true. "</ce>" is also registered as a plain tag, so a
    // stray one translates, while "</ad>" is not registered and stays text.
    TagProcessorScan() {
        p.AddTags({"<n>", "</n>", "</ce>", "</corte>"}, {}, false);
        p.AddTags({"<ce>", "<ad>", "<ignorar_tags>"}, {}, true);
        p.OnTraduzirTag = [this](const QByteArray& tag, QByteArray& r) {
            r = "{" + tag + "}";
            chamadasTag.append(tag);
        };
        p.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& c, QByteArray& r) {
            r = "[" + tag + "|" + c + "]";
            // Chamada() inside the block handler gives the nesting depth of the decode call.
            profundidades.append(p.Chamada());
        };
        // Collects each top-level piece of the answer as it is produced.
        p.OnAdicionarBlocoResposta = [this](const QByteArray& pedaco) { pedacos.append(pedaco); };
    }
    QByteArray D(const QByteArray& texto) { return p.DecodificarTagsFormatacao(texto); }

    TKvTagProcessor p;
    QList<QByteArray> chamadasTag;
    QList<QByteArray> pedacos;
    QList<int> profundidades;
};

// SetNome trims the blanks, lower-cases the name and adds any missing '<' or '>', so an empty name
// becomes "<>". Tamanho is the length of the normalised name, and the help text is kept exactly as
// written, blanks included.
TEST(TagProcessorLista, NamesAreNormalised) {
    struct Case {
        QByteArray escrito;
        QByteArray nome;
    } cases[] = {
        {"<N>", "<n>"}, {"  <Corte_Total>  ", "<corte_total>"},
        {"ce", "<ce>"}, {"</ad", "</ad>"},
        {"e>", "<e>"},  {"", "<>"},
    };
    for (const Case& k : cases) {
        TKvTag tag;
        tag.SetNome(k.escrito);
        EXPECT_EQ(tag.Nome(), k.nome) << k.escrito.constData();
        EXPECT_EQ(tag.Tamanho(), k.nome.size());
    }
    TKvTag tag;
    EXPECT_FALSE(tag.EhBloco());
    EXPECT_EQ(tag.Sequencia(), 0);
    tag.SetAjuda(QStringLiteral("  Texto  "));
    EXPECT_EQ(tag.Ajuda(), QStringLiteral("  Texto  "));
}

// Sequencia counts from 1 in the order of insertion, whether a tag came from New or from Add, and
// Add returns the index. AcharTag ignores case and returns the first match, so "<QRCODE>" is
// hidden until the earlier tag is renamed.
TEST(TagProcessorLista, ListKeepsOrderAndFindsTheFirst) {
    TKvTags tags;
    TKvTag& a = tags.New();
    a.SetNome("<qrcode>");
    a.SetAjuda(QStringLiteral("primeira"));
    auto b = std::make_unique<TKvTag>();
    b->SetNome("<n>");
    EXPECT_EQ(tags.Add(std::move(b)), 1);
    TKvTag& c = tags.New();
    c.SetNome("<QRCODE>");
    c.SetAjuda(QStringLiteral("segunda"));
    EXPECT_EQ(tags.Count(), 3);
    EXPECT_EQ(tags.Items(0).Sequencia(), 1);
    EXPECT_EQ(tags.Items(1).Sequencia(), 2);
    EXPECT_EQ(tags.Items(2).Sequencia(), 3);
    ASSERT_NE(tags.AcharTag("<QrCode>"), nullptr);
    EXPECT_EQ(tags.AcharTag("<QrCode>")->Ajuda(), QStringLiteral("primeira"));
    EXPECT_EQ(tags.AcharTag("<x>"), nullptr);
    // Renaming and replacing are seen by the next lookup.
    a.SetNome("<outra>");
    EXPECT_EQ(tags.AcharTag("<qrcode>")->Ajuda(), QStringLiteral("segunda"));
    auto d = std::make_unique<TKvTag>();
    d->SetNome("<novo>");
    tags.SetItems(1, std::move(d));
    EXPECT_EQ(tags.AcharTag("<n>"), nullptr);
    EXPECT_NE(tags.AcharTag("<novo>"), nullptr);
    tags.Clear();
    EXPECT_EQ(tags.Count(), 0);
    EXPECT_EQ(tags.AcharTag("<novo>"), nullptr);
}

// RetornarTags replaces the list's contents rather than appending to it. With help requested, a
// block tag gets " - Bloco", and a tag with no help text gets an empty one after " - ".
TEST(TagProcessorLista, AddTagsAndRetornarTags) {
    TKvTagProcessor p;
    EXPECT_TRUE(p.TraduzirTags);
    EXPECT_FALSE(p.IgnorarTags);
    EXPECT_EQ(p.Chamada(), 0);
    p.AddTags({"<a>", "<b>"}, {QStringLiteral("Um")}, false);
    p.AddTags({"<ce>"}, {QStringLiteral("Texto Centralizado")}, true);
    QStringList lista{QStringLiteral("velha")};
    p.RetornarTags(lista, false);
    EXPECT_EQ(lista, QStringList({"<a>", "<b>", "<ce>"}));
    p.RetornarTags(lista, true);
    EXPECT_EQ(lista, QStringList({"<a> - Um", "<b> - ", "<ce> - Bloco - Texto Centralizado"}));
}

// In the nested-<ce> case the outer <ce> closes at the first </ce>. The inner <ce> then has no
// closing tag, so it loses its opening tag, and the second </ce> is left over as a plain tag.
TEST_F(TagProcessorScan, ScansTagsAndBlocks) {
    struct Case {
        const char* shows;
        QByteArray texto;
        QByteArray saida;
    } cases[] = {
        {"plain tags in text", "a<n>b</n>c", "a{<n>}b{</n>}c"},
        {"tags match without regard to case", "<N>x</N>", "{<n>}x{</n>}"},
        {"unknown tag prints as written", "<Foo>x<BAR baz>", "<Foo>x<BAR baz>"},
        {"a lone < before a tag is text", "a < b<n>", "a < b{<n>}"},
        {"a < followed by another <", "1<2<n>", "1<2{<n>}"},
        {"a < with no > after it", "x<y", "x<y"},
        {"a lone >", "a>b", "a>b"},
        {"a block", "<ce>ab</ce>", "[<ce>|ab]"},
        {"tags inside a block are decoded first", "<ce><n>a</n></ce>", "[<ce>|{<n>}a{</n>}]"},
        {"a closing tag in other case", "<CE>ab</Ce>", "[<ce>|ab]"},
        {"a block without its closing tag loses only its opening tag", "<ce>a<n>b", "a{<n>}b"},
        {"two blocks in a row", "<ce>a</ce><ce>b</ce>", "[<ce>|a][<ce>|b]"},
        {"a block inside the same block ends at the inner closing tag", "<ce>a<ce>b</ce>c</ce>",
         "[<ce>|ab]c{</ce>}"},
        {"different blocks nest", "<ad>x<ce>y</ce>z</ad>", "[<ad>|x[<ce>|y]z]"},
        {"a closing tag without opening tag is a plain tag or text", "</ad>a</zz>", "</ad>a</zz>"},
        {"a tag at the very end", "abc<n>", "abc{<n>}"},
        {"a lone < at the very end", "abc<", "abc<"},
        {"an empty block", "<ce></ce>", "[<ce>|]"},
        {"empty text", "", ""},
        {"only text", "texto", "texto"},
        {"ignore block keeps its inner tags", "<ignorar_tags><n>x</ignorar_tags>", "<n>x"},
        {"angle brackets without a name", "<>x", "<>x"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(D(k.texto), k.saida) << k.shows;
        // Depth returns to 0 after every decode.
        EXPECT_EQ(p.Chamada(), 0) << k.shows;
    }
}

// While tags are ignored, no handler runs. Once TraduzirTags is off, decoding returns the text
// unchanged, yet a direct block call still reaches the handler with the content undecoded.
TEST_F(TagProcessorScan, IgnoringAndNotTranslating) {
    p.IgnorarTags = true;
    // Known tags vanish, a block keeps its content as it was, unknown tags stay.
    EXPECT_EQ(D("a<n>b</n><ce>c<n></ce><x>"), "abc<n><x>");
    EXPECT_TRUE(chamadasTag.isEmpty());
    p.IgnorarTags = false;
    p.TraduzirTags = false;
    EXPECT_EQ(D("a<n>b<ce>c</ce>"), "a<n>b<ce>c</ce>");
    EXPECT_EQ(p.TraduzirTagBloco("<ce>", "<n>x"), "[<ce>|<n>x]");
}

TEST_F(TagProcessorScan, DirectTranslationCalls) {
    EXPECT_EQ(p.TraduzirTag("<n>"), "{<n>}");
    EXPECT_EQ(p.TraduzirTag(""), "");
    EXPECT_EQ(p.TraduzirTagBloco("<ce>", "a<n>"), "[<ce>|a{<n>}]");
    // An empty block name, or <ignorar_tags> in any case, returns the content as written, without
    // decoding its tags.
    EXPECT_EQ(p.TraduzirTagBloco("", "a<n>"), "a<n>");
    EXPECT_EQ(p.TraduzirTagBloco("<IGNORAR_TAGS>", "a<n>"), "a<n>");
    // With no handlers set, a plain tag translates to nothing. The block case gives "c", the
    // content with its <n> removed.
    p.OnTraduzirTag = nullptr;
    p.OnTraduzirTagBloco = nullptr;
    EXPECT_EQ(p.TraduzirTag("<n>"), "");
    EXPECT_EQ(D("a<n>b<ce>c<n></ce>"), "abc");
}

// The {<n>} inside the block reaches the answer event only as part of the block's result, and the
// block handler runs at depth 1.
TEST_F(TagProcessorScan, OnlyTheOutermostPiecesReachTheAnswerEvent) {
    EXPECT_EQ(D("a<n>b<ce>c<n>d</ce>e"), "a{<n>}b[<ce>|c{<n>}d]e");
    EXPECT_EQ(pedacos, QList<QByteArray>({"a", "{<n>}", "b", "[<ce>|c{<n>}d]", "e"}));
    EXPECT_EQ(profundidades, QList<int>({1})) << "the block event runs in the outer call";
}

// The handler's exception propagates, yet the depth returns to 0 and the block's piece list is
// left empty.
TEST_F(TagProcessorScan, DepthIsRestoredAfterAFailingHandler) {
    p.OnTraduzirTagBloco = [](const QByteArray&, const QByteArray&, QByteArray&) {
        throw Exception(QStringLiteral("falhou"));
    };
    EXPECT_THROW(D("<ad>x<ce>y</ce></ad>"), Exception);
    EXPECT_EQ(p.Chamada(), 0);
    EXPECT_TRUE(p.TrechosConteudoBloco().empty());
}

// Each piece is {start, length, is-command} within the decoded content "ab{<n>}c<x>d". The unknown
// <x> at offset 8 counts as text, and the pieces end at 11+1 = 12.
TEST_F(TagProcessorScan, PiecesTellCommandsFromText) {
    TKvTrechos vistos;
    p.OnTraduzirTagBloco = [&](const QByteArray&, const QByteArray& c, QByteArray& r) {
        vistos = p.TrechosConteudoBloco();
        r = c;
    };
    EXPECT_EQ(D("<ce>ab<n>c<x>d</ce>"), "ab{<n>}c<x>d");
    const TKvTrechos esperados = {
        {0, 2, false}, {2, 5, true}, {7, 1, false}, {8, 3, false}, {11, 1, false}};
    EXPECT_EQ(vistos, esperados);
    // TrechosCobrem holds only when the pieces run back to back from 0 to exactly that length. It
    // fails for 11, and for a gap at offset 2.
    EXPECT_TRUE(TrechosCobrem(vistos, 12));
    EXPECT_FALSE(TrechosCobrem(vistos, 11));
    EXPECT_FALSE(TrechosCobrem({{0, 2, false}, {3, 1, false}}, 4));
}

// Each piece carries the character width the tags had set where it was emitted (after it, for
// a command), and a block handler knows the width where its block began.
TEST_F(TagProcessorScan, PiecesRecordTheFontWidth) {
    // <n> sets the width to 2 before the block opens, so the block starts at 2.0 and "a" is
    // recorded at 2.0. The </n> command sets the width back to 1, so the command and the "b" after
    // it are both recorded at 1.0.
    double largura = 1.0;
    p.OnLarguraCaractere = [&] { return largura; };
    p.OnTraduzirTag = [&](const QByteArray& tag, QByteArray& r) {
        largura = tag == "<n>" ? 2.0 : 1.0;
        r = "{" + tag + "}";
    };
    TKvTrechos vistos;
    double inicial = 0;
    p.OnTraduzirTagBloco = [&](const QByteArray&, const QByteArray& c, QByteArray& r) {
        vistos = p.TrechosConteudoBloco();
        inicial = p.LarguraInicialBloco();
        r = c;
    };
    EXPECT_EQ(D("<n><ce>a</n>b</ce>"), "{<n>}a{</n>}b");
    EXPECT_EQ(inicial, 2.0);
    EXPECT_EQ(vistos, (TKvTrechos{{0, 1, false, 2.0}, {1, 6, true, 1.0}, {7, 1, false, 1.0}}));
}

TEST_F(TagProcessorScan, MalformedTextNeverHangs) {
    // Each text is about 1 MB; a scan that went back to the start for every tag or every
    // unclosed block would not finish.
    const qsizetype mega = 1 << 20;
    struct Case {
        const char* shows;
        QByteArray unidade;
        QByteArray saida; // of each unit
    } cases[] = {
        {"unclosed blocks", "<ce>x", "x"},
        {"unclosed blocks of two kinds", "<ce><ad>", ""},
        {"closing tags alone", "</ce>", "{</ce>}"},
        {"lone <", "<", "<"},
        {"lone >", ">", ">"},
        {"unknown tags", "<zz>", "<zz>"},
        {"plain tags", "<n>a", "{<n>}a"},
        {"blocks inside unclosed blocks", "<ce><ad>y</ad>", "[<ad>|y]"},
    };
    for (const Case& k : cases) {
        // For "<ce>x", which is 5 bytes, n = 1048576 / 5 = 209715 units.
        const qsizetype n = mega / k.unidade.size();
        EXPECT_EQ(D(k.unidade.repeated(n)), k.saida.repeated(n)) << k.shows;
        EXPECT_EQ(p.Chamada(), 0);
        pedacos.clear();
        chamadasTag.clear();
    }
    // One block around 1 MB of text with tags.
    const QByteArray corpo = QByteArray("a<n>b").repeated(mega / 5);
    EXPECT_EQ(D("<ce>" + corpo + "</ce>").size(),
              QByteArray("[<ce>|" + QByteArray("a{<n>}b").repeated(mega / 5) + "]").size());
    // Unclosed blocks lose their opening tags and keep their text.
    EXPECT_EQ(D(QByteArray("<ce>x").repeated(1000)), QByteArray("x").repeated(1000));
    EXPECT_EQ(D(QByteArray("<").repeated(1000)), QByteArray("<").repeated(1000));
}

} // namespace
