/*
 * Pins down the XML text helpers. ConverterEntidadesXML decodes and encodes entities, and other
 * helpers detect and force a UTF-8 declaration, read UTF-8 XML back into text, find, remove or
 * insert the declaration, and pull an element's content by tag name. Decoding is a single pass, so
 * &amp;lt; becomes &lt; and not <, and it accepts only the five basic names, a fixed set of
 * accented letters and valid numeric references. The UTF-8 helpers carry raw bytes in a QString,
 * one per character, which is why ç appears as Ã§ after GarantirXMLUTF8. The last test uses a
 * 2.2-million-character document so that searches which rescan after every near miss stand out.
 */
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_xml.h"

#include <gtest/gtest.h>

namespace {

// Row type for the tables with one string in and one string out.
struct Case {
    const char* name;
    QString in;
    QString out;
};

TEST(EntidadesXML, DecodingReadsEachEntityOnce) {
    const Case cases[] = {
        {"amp_and_named_letter", QStringLiteral("a &amp; b &ccedil;"), QStringLiteral("a & b ç")},
        {"escaped_entity_stays_an_entity", QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
        {"double_escaped_amp", QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        {"five_basic", QStringLiteral("&lt;a b=&quot;1&quot;&gt;&#39;&apos;"),
         QStringLiteral("<a b=\"1\">''")},
        {"every_named_letter",
         QStringLiteral("&aacute;&Aacute;&acirc;&Acirc;&atilde;&Atilde;&agrave;&Agrave;&eacute;"
                        "&Eacute;&ecirc;&Ecirc;&iacute;&Iacute;&oacute;&Oacute;&otilde;&Otilde;"
                        "&ocirc;&Ocirc;&uacute;&Uacute;&uuml;&Uuml;&ccedil;&Ccedil;"),
         QStringLiteral("áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇ")},
        {"decimal_reference", QStringLiteral("caf&#233;"), QStringLiteral("café")},
        {"hex_reference_either_case", QStringLiteral("&#xE9;&#XC7;&#xe7;"), QStringLiteral("éÇç")},
        {"en_dash_off_the_ansi_page", QStringLiteral("1&#x2013;2"), QStringLiteral("1–2")},
        {"beyond_the_basic_plane", QStringLiteral("&#x1F600;"), QStringLiteral("😀")},
        {"leading_zeros", QStringLiteral("&#0000233;"), QStringLiteral("é")},
        {"names_are_case_sensitive", QStringLiteral("&AMP;&CCEDIL;"),
         QStringLiteral("&AMP;&CCEDIL;")},
        {"unknown_entity_stays", QStringLiteral("&nbsp;&copy;"), QStringLiteral("&nbsp;&copy;")},
        {"lone_ampersands", QStringLiteral("a & b && c &"), QStringLiteral("a & b && c &")},
        {"unterminated", QStringLiteral("&amp x &#233"), QStringLiteral("&amp x &#233")},
        {"ampersand_before_entity", QStringLiteral("&&amp;"), QStringLiteral("&&")},
        {"invalid_numbers_stay", QStringLiteral("&#;&#x;&#0;&#xD800;&#x110000;&#12a;"),
         QStringLiteral("&#;&#x;&#0;&#xD800;&#x110000;&#12a;")},
        {"empty", QString(), QString()},
    };
    // The second flag selects decoding and the third reads the bytes as UTF-8. A reference with no
    // digits, zero, a surrogate, a value above U+10FFFF or trailing non-digits is left as written.
    for (const Case& c : cases)
        EXPECT_EQ(ConverterEntidadesXML(c.in.toUtf8(), true, true), c.out) << c.name;
}

TEST(EntidadesXML, DecodingReadsTheBytesAsTheFlagSays) {
    EXPECT_EQ(ConverterEntidadesXML("\xC3\xA7&amp;", true, true), QStringLiteral("ç&"));
    // The lone E7 byte is not valid UTF-8, yet it is still read as ç, so decoding falls back to
    // ANSI for such input.
    EXPECT_EQ(ConverterEntidadesXML("\xE7&amp;", true, true), QStringLiteral("ç&")); // not UTF-8
    // With the UTF-8 flag off, the two UTF-8 bytes are read as two ANSI characters.
    EXPECT_EQ(ConverterEntidadesXML("\xC3\xA7&amp;", true, false), QStringLiteral("Ã§&"));
}

TEST(EntidadesXML, EncodingWritesTheFiveSpecials) {
    const Case cases[] = {
        {"less_than", QStringLiteral("x<y"), QStringLiteral("x&lt;y")},
        {"apostrophe", QStringLiteral("'"), QStringLiteral("&#39;")},
        {"all", QStringLiteral("&<>\"'"), QStringLiteral("&amp;&lt;&gt;&quot;&#39;")},
        {"entity_text_escaped_again", QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
        {"accents_untouched", QStringLiteral("ação"), QStringLiteral("ação")},
    };
    for (const Case& c : cases) {
        // Encoding reads the bytes as ANSI whatever the UTF-8 flag says.
        EXPECT_EQ(ConverterEntidadesXML(TextoParaAnsi(c.in), false, true), c.out) << c.name;
        // Encoding, turning the result into UTF-8 bytes and decoding again must restore the
        // original text, accents included.
        EXPECT_EQ(
            ConverterEntidadesXML(ConverterEntidadesXML(TextoParaAnsi(c.in), false, false).toUtf8(),
                                  true, true),
            c.in)
            << c.name << " round trip";
    }
}

TEST(DeclaracaoXMLUTF8, LooksOnlyAtTheFirstFiftyCharacters) {
    struct {
        const char* name;
        QString xml;
        bool declara;
    } cases[] = {
        {"standard", QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><a/>)"), true},
        {"lower_case_single_quotes", QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"),
         true},
        {"latin1", QStringLiteral(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"), false},
        {"no_declaration", QStringLiteral("<NFe><infNFe/></NFe>"), false},
        {"utf8_only_before_encoding", QStringLiteral("<!-- utf-8 --><?xml encoding=\"x\"?>"),
         false},
        {"utf8_before_and_after_encoding", QStringLiteral("<!--utf-8--><?xml encoding=\"utf-8\"?>"),
         false},
        {"declaration_after_fifty",
         QString(45, u' ') + QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"), false},
        {"utf8_cut_at_fifty", QString(36, u' ') + QStringLiteral(R"(encoding="UTF-8")"), false},
        {"empty", QString(), false},
    };
    // Only the first fifty characters are searched, without regard to case, and the first utf-8
    // found must follow "encoding": 36 spaces plus encoding="UTF-8" run to 52 characters, so the
    // value is cut off at 50.
    for (const auto& c : cases)
        EXPECT_EQ(XMLDeclaraUTF8(c.xml), c.declara) << c.name;
}

TEST(DeclaracaoXMLUTF8, GarantirPutsTheUtf8BytesBehindTheDeclaration) {
    const QString decl = QString::fromLatin1(kDeclaracaoXMLUTF8);
    EXPECT_EQ(decl, QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    // The text becomes UTF-8 bytes held one per character, and the declaration is put in front of
    // them.
    EXPECT_EQ(GarantirXMLUTF8(QStringLiteral("<a>ç</a>")), decl + QStringLiteral("<a>Ã§</a>"));
    const QString latin = QStringLiteral(R"(<?xml version="1.0" encoding="ISO-8859-1"?><a/>)");
    EXPECT_EQ(GarantirXMLUTF8(latin), decl + latin); // the old declaration stays behind
    const QString utf8 = decl + QStringLiteral("<a>Ã§</a>");
    // Text that already declares UTF-8 is returned untouched, so repeated calls never encode
    // twice.
    EXPECT_EQ(GarantirXMLUTF8(utf8), utf8);
    // An empty text yields the declaration alone.
    EXPECT_EQ(GarantirXMLUTF8(QString()), decl);
}

TEST(DeclaracaoXMLUTF8, XMLUTF8ParaTextoDecodesAndDropsTheDeclaration) {
    const QString decl = QString::fromLatin1(kDeclaracaoXMLUTF8);
    const Case cases[] = {
        {"back_from_garantir", GarantirXMLUTF8(QStringLiteral("<a>ação – ok</a>")),
         QStringLiteral("<a>ação – ok</a>")},
        {"ansi_bytes_under_a_utf8_declaration", decl + QStringLiteral("<a>ç</a>"),
         QStringLiteral("<a>ç</a>")},
        {"without_utf8_declaration_unchanged", QStringLiteral("<?xml version=\"1.0\"?><a>Ã§</a>"),
         QStringLiteral("<?xml version=\"1.0\"?><a>Ã§</a>")},
        // Text decoded already keeps what the ANSI page lacks.
        {"decoded_text_keeps_every_character", decl + QStringLiteral("<a>Őrs 😀 ç</a>"),
         QStringLiteral("<a>Őrs 😀 ç</a>")},
        {"undefined_ansi_bytes_survive", decl + AnsiParaTexto(QByteArray::fromHex("818D8F909D")),
         AnsiParaTexto(QByteArray::fromHex("818D8F909D"))},
    };
    // The text is decoded, and the declaration dropped, only when a UTF-8 declaration is present.
    // Characters that do not form valid UTF-8, such as ANSI ç, characters beyond the ANSI page and
    // undefined ANSI bytes, are kept as they are.
    for (const Case& c : cases)
        EXPECT_EQ(XMLUTF8ParaTexto(c.in), c.out) << c.name;
}

TEST(DeclaracaoXML, FindsRemovesAndInserts) {
    const QString decl = QStringLiteral("<?xml version=\"1.0\"?>");
    // Leading whitespace is skipped. A closing ?> with no opener, or an opener with no closer,
    // gives an empty result.
    EXPECT_EQ(DeclaracaoXML(QStringLiteral("  ") + decl + QStringLiteral("<a/>")), decl);
    EXPECT_EQ(DeclaracaoXML(QStringLiteral("<a/>?>")), QString());
    EXPECT_EQ(DeclaracaoXML(QStringLiteral("<?xml <a/>")), QString());
    // "<?>x?>" is returned whole, so the closer is searched for only after the two-character
    // opener.
    EXPECT_EQ(DeclaracaoXML(QStringLiteral("<?>x?>")), QStringLiteral("<?>x?>"));
    // Only the leading declaration is removed; a later one stays where it is.
    EXPECT_EQ(RemoverDeclaracaoXML(decl + QStringLiteral("<a/>") + decl),
              QStringLiteral("<a/>") + decl);
    EXPECT_EQ(RemoverDeclaracaoXML(QStringLiteral("<a/>")), QStringLiteral("<a/>"));
    EXPECT_EQ(InserirDeclaracaoXML(QStringLiteral("<a/>"), decl), decl + QStringLiteral("<a/>"));
    // An existing declaration blocks insertion of another one.
    EXPECT_EQ(InserirDeclaracaoXML(decl + QStringLiteral("<a/>"), QStringLiteral("<?other?>")),
              decl + QStringLiteral("<a/>"));
    // A declaration that does not start with <? is not inserted.
    EXPECT_EQ(InserirDeclaracaoXML(QStringLiteral("<a/>"), QStringLiteral("<xml>")),
              QStringLiteral("<a/>"));
}

TEST(ConteudoDaTag, FindsTheFirstElementOfTheName) {
    struct {
        const char* name;
        QString xml;
        QString tag;
        bool inteiro;
        bool prefixo;
        bool caixa;
        QString esperado;
    } cases[] = {
        {"content", QStringLiteral("<a><b>1</b></a>"), "b", false, false, false, "1"},
        {"whole_element", QStringLiteral("<a><b>1</b></a>"), "b", true, false, false, "<b>1</b>"},
        {"missing", QStringLiteral("<a><b>1</b></a>"), "x", false, false, false, ""},
        {"with_attributes", QStringLiteral("<a><b id=\"7\">1</b></a>"), "b", false, false, false,
         "1"},
        {"whole_with_attributes", QStringLiteral("<b id=\"7\">1</b >"), "b", true, false, false,
         "<b id=\"7\">1</b >"},
        {"longer_name_passed_over", QStringLiteral("<bc>2</bc><b>1</b>"), "b", false, false, false,
         "1"},
        {"closing_of_longer_name_passed_over", QStringLiteral("<b>1</bc></b>"), "b", false, false,
         false, "1</bc>"},
        // The closing tag is looked for only after the opening one.
        {"closing_before_opening", QStringLiteral("</b><b>1</b>"), "b", false, false, false, "1"},
        {"whole_closing_before_opening", QStringLiteral("</b><b>1</b>"), "b", true, false, false,
         "<b>1</b>"},
        {"no_closing", QStringLiteral("<b>1"), "b", false, false, false, ""},
        {"self_closing_not_an_opening", QStringLiteral("<b/>"), "b", false, false, false, ""},
        {"empty_content", QStringLiteral("<b></b>"), "b", false, false, false, ""},
        {"case_sensitive_by_default", QStringLiteral("<B>1</B>"), "b", false, false, false, ""},
        {"ignore_case", QStringLiteral("<B>1</B>"), "b", false, false, true, "1"},
        {"ignore_case_keeps_the_text", QStringLiteral("<Nome>Ção</NOME>"), "nome", false, false,
         true, "Ção"},
        {"ignore_case_after_sharp_s", QStringLiteral("ß<B>12</B>"), "b", false, false, true, "12"},
        {"prefix_retry", QStringLiteral("<ns:b>2</ns:b>"), "b", false, true, false, "2"},
        {"prefix_retry_whole", QStringLiteral("<x><ns:b>2</ns:b></x>"), "b", true, true, false,
         "<ns:b>2</ns:b>"},
        {"prefix_needs_the_flag", QStringLiteral("<ns:b>2</ns:b>"), "b", false, false, false, ""},
        {"prefix_at_first_character_ignored", QStringLiteral(":b>2</:b>"), "b", false, true, false,
         ""},
        {"unprefixed_wins", QStringLiteral("<ns:b>2</ns:b><b>3</b>"), "b", false, true, false, "3"},
        {"nested_content_cut_raw", QStringLiteral("<a><b><c>1</c></b></a>"), "b", false, false,
         false, "<c>1</c>"},
        {"empty_name", QStringLiteral("<b>1</b>"), "", false, true, false, ""},
    };
    // The flags are whole element, retry with a namespace prefix, and ignore case. The closing tag
    // must match the name exactly and is searched for only after the opening one, and the content
    // is cut raw, nesting included. The plain name is tried before any prefixed one. The ß case
    // checks that case-insensitive matching does not shift positions, since ß can grow to SS when
    // upper-cased.
    for (const auto& c : cases)
        EXPECT_EQ(ConteudoDaTag(c.xml, c.tag, c.inteiro, c.prefixo, c.caixa), c.esperado) << c.name;
}

TEST(ConteudoDaTag, CompanionsTryNamesAndPrefixes) {
    const QString xml = QStringLiteral("<a><x> </x><y> 2 </y><z>3</z><p:w>4</p:w></a>");
    // Names are tried in order and the content is trimmed; blank content counts as missing, so x
    // is passed over and y gives "2".
    EXPECT_EQ(ConteudoDaPrimeiraTag({"q", "x", "y", "z"}, xml), QStringLiteral("2"));
    EXPECT_EQ(ConteudoDaPrimeiraTag({"q", "X"}, xml), QString());
    // Here the fourth argument ignores case and, on the next calls, the fifth retries with a
    // prefix, which is a different order from ConteudoDaTag's.
    EXPECT_EQ(ConteudoDaPrimeiraTag({"X", "Z"}, xml, false, true), QStringLiteral("3")); // x blank
    EXPECT_EQ(ConteudoDaPrimeiraTag({"Y"}, xml, false, true), QStringLiteral("2"));
    EXPECT_EQ(ConteudoDaPrimeiraTag({"w"}, xml, true, false, true), QStringLiteral("<p:w>4</p:w>"));
    EXPECT_EQ(ConteudoDaPrimeiraTag({}, xml), QString());
    // ConteudoDaTagComPrefixo finds the element under its p: prefix.
    EXPECT_EQ(ConteudoDaTagComPrefixo(xml, QStringLiteral("w")), QStringLiteral("4"));
    EXPECT_EQ(ConteudoDaTagComPrefixo(xml, QStringLiteral("W"), true), QString()); // ":W" absent
}

TEST(ConteudoDaTag, StaysLinearOnLargeDocuments) {
    // Many near-misses ("<bc>", lone "&") must not make the searches quadratic.
    const QString ruido = QStringLiteral("<bc>&x</bc>").repeated(200000);
    const QString xml = ruido + QStringLiteral("<b>fim</b>");
    EXPECT_EQ(ConteudoDaTag(xml, QStringLiteral("b")), QStringLiteral("fim"));
    const QString decodificado = ConverterEntidadesXML(ruido.toUtf8(), true, true);
    // Lone & and unknown text are left as they are, so the decoded length equals the input's;
    // nothing here measures time, so a quadratic search would only show as a very slow test.
    EXPECT_EQ(decodificado.size(), ruido.size());
}

} // namespace
