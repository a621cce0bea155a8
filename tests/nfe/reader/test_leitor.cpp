/*
 * Unit tests of the tag reader TLeitor and its free helpers. Each test builds a small XML text,
 * loads it with SetArquivo, cuts nested levels with rExtrai (levels 1 to 10, each successful cut
 * becoming the current group), and reads from that group with rCampo, rCampoMoeda or rAtributo.
 * The tests pin down the rules callers depend on: cuts compare case but fields do not, entities
 * are decoded once, and numbers and dates are parsed strictly, with EConvertError naming the tag.
 * They also check that a failed cut clears its level and every deeper one, so stale text never
 * leaks into the next read.
 */
#include "nfe/reader/kvleitor.h"

#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_erros.h"
#include "tests/nfe/nfe_test.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets both the document and the current group to the same text, so rCampo, rAtributo and
// rCampoCNPJCPF can be called at once without cutting a level first.
TLeitor LeitorCom(const QString& grupo) {
    TLeitor l;
    l.SetArquivo(grupo);
    l.SetGrupo(grupo);
    return l;
}

// One-shot field read on a fresh reader: returns the field's text for the given kind, tag and
// optional stop tag. For example, Campo("<IEST>1</IEST><IE>2</IE>", "IE") gives "2".
QString Campo(const QString& grupo, const QString& tag, TpcnTipoCampo tipo = tcStr,
              const QString& parada = QString()) {
    TLeitor l = LeitorCom(grupo);
    return l.rCampo(tipo, tag, parada).Texto();
}

// A level 1 cut returns the whole r element. A level 2 cut returns the chosen <a> and also becomes
// the current group, as Grupo() then shows.
TEST(Leitor, CutsOccurrencesByLevelAndKeepsTheLevelTextWhenMissing) {
    TLeitor l;
    l.SetArquivo(QStringLiteral("<r><a>1</a><a>2</a></r>"));
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("r")), "<r><a>1</a><a>2</a></r>");
    // The last argument is the occurrence, counted from 1: 2 picks the second <a>, and 1
    // afterwards goes back to the first.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("a"), QString(), 2), "<a>2</a>");
    EXPECT_EQ(l.Grupo(), "<a>2</a>");
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("a"), QString(), 1), "<a>1</a>");
    // Occurrence 3 of only two <a> elements fails with an empty text, and Grupo() becomes empty
    // instead of keeping the previous cut.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("a"), QString(), 3), "");
    EXPECT_EQ(l.Grupo(), "");
}

// Three levels are filled from the first document, then a second document lacks p.
TEST(Leitor, FailedCutClearsItsLevelAndTheDeeperOnes) {
    TLeitor l;
    l.SetArquivo(QStringLiteral("<r><p><x><y>1</y></x></p><q>2</q></r>"));
    l.rExtrai(1, QStringLiteral("r"));
    l.rExtrai(2, QStringLiteral("p"));
    l.rExtrai(3, QStringLiteral("x"));
    ASSERT_EQ(l.TextoNivel(3), "<x><y>1</y></x>");
    // The next item has no p: nothing deeper may come from the previous one.
    l.SetArquivo(QStringLiteral("<r><q>3</q></r>"));
    l.rExtrai(1, QStringLiteral("r"));
    // The failed level 2 cut must blank levels 2 and 3. The level 3 cut that follows then finds
    // nothing, instead of finding the x held over from the first document's p.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("p")), "");
    EXPECT_EQ(l.TextoNivel(2), "");
    EXPECT_EQ(l.TextoNivel(3), "");
    EXPECT_EQ(l.rExtrai(3, QStringLiteral("x")), "");
}

// Each row gives the tag, the document and the expected cut. A start tag is found whether
// attributes follow it or a line break splits it. A longer name sharing the prefix, such as
// <detPag> for det, is skipped. Blanks and CR LF after the end tag are not part of the cut.
TEST(Leitor, FindsStartTagsWithAttributesHoweverTheyAreLaidOut) {
    const struct {
        const char* tag;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"infNFe", R"(<infNFe Id="NFe1" versao="4.00"><a/></infNFe>)",
         R"(<infNFe Id="NFe1" versao="4.00"><a/></infNFe>)"},
        {"det", "<det\n  nItem=\"1\">x</det>", "<det\n  nItem=\"1\">x</det>"},
        {"det", "<detPag>x</detPag><det>y</det>", "<det>y</det>"},
        {"ide", "<ide>1</ide>   \r\n", "<ide>1</ide>"},
    };
    for (const auto& caso : casos) {
        TLeitor l;
        l.SetArquivo(QString::fromUtf8(caso.texto));
        EXPECT_EQ(l.rExtrai(1, QString::fromUtf8(caso.tag)), QString::fromUtf8(caso.esperado))
            << caso.texto;
    }
}

// Only levels 1 to 10 exist. Level 0 and level 11 raise EListError instead of returning an empty
// text.
TEST(Leitor, LevelOutsideOneToTenRaisesTheListError) {
    TLeitor l;
    EXPECT_THROW(l.rExtrai(0, QStringLiteral("a")), EListError);
    EXPECT_THROW(l.rExtrai(11, QStringLiteral("a")), EListError);
}

// Builds 20000 <dup> elements numbered 0 to 19999, each holding <n> with its own index.
TEST(Leitor, LongRepeatedListsResumeWhereThePreviousOccurrenceEnded) {
    QString texto = QStringLiteral("<r>");
    for (int i = 0; i < 20000; ++i)
        texto += QStringLiteral("<dup><n>%1</n></dup>").arg(i);
    texto += QStringLiteral("</r>");
    TLeitor l;
    l.SetArquivo(texto);
    int n = 0;
    // The loop stops at the first empty cut, so n ends as the number of <dup> elements. Each cut
    // is the group that n is read from, so the value read must equal the zero-based index.
    while (!l.rExtrai(1, QStringLiteral("dup"), QString(), n + 1).isEmpty()) {
        ASSERT_EQ(l.rCampo(tcInt, QStringLiteral("n")).Inteiro(), n);
        ++n;
    }
    EXPECT_EQ(n, 20000);
    // Asking again from the start still works.
    l.rExtrai(1, QStringLiteral("dup"), QString(), 2);
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("n")).Texto(), "1");
}

// Field reads ignore case, so <XNOME> matches xNome. They still need the whole name: IE is not
// matched by <IEST>.
TEST(Leitor, FieldsMatchTagsWithoutRegardToCaseButNotPrefixes) {
    EXPECT_EQ(Campo(QStringLiteral("<XNOME>Ana</XNOME>"), QStringLiteral("xNome")), "Ana");
    EXPECT_EQ(Campo(QStringLiteral("<IEST>1</IEST><IE>2</IE>"), QStringLiteral("IE")), "2");
    EXPECT_EQ(Campo(QStringLiteral("<IEST>1</IEST>"), QStringLiteral("IE")), "");
    // An attribute on the start tag does not stop the match. tcDe2 turns 10.50 into the text 10.5.
    EXPECT_EQ(Campo(QStringLiteral("<v a=\"1\">10.50</v>"), QStringLiteral("v"), tcDe2), "10.5");
    // The stop tag ends the search. A b inside detExport is not found, while a b placed before an
    // empty <detExport/> is read.
    EXPECT_EQ(Campo(QStringLiteral("<a>1</a><detExport><b>2</b></detExport>"), QStringLiteral("b"),
                    tcStr, QStringLiteral("detExport")),
              "");
    EXPECT_EQ(Campo(QStringLiteral("<b>2</b><detExport/>"), QStringLiteral("b"), tcStr,
                    QStringLiteral("detExport")),
              "2");
    // Blanks around the value are trimmed, and the blank between x and y is kept.
    EXPECT_EQ(Campo(QStringLiteral("<a>  x y  </a>"), QStringLiteral("a")), "x y");
}

// A value is read as the number it is, or refused naming its tag: a malformed number read
// with its stray characters dropped ("3.5" as 35) or as 0 would print a wrong note.
TEST(Leitor, WholeNumberKindsReadTheNumberOrRefuseIt) {
    // Accepted forms: leading zeros, a sign, surrounding blanks, and a character reference that is
    // decoded before parsing ("&#x34;2" reads as 42). An empty element reads as 0.
    const struct {
        const char* valor;
        qint64 esperado;
    } lidos[] = {{"-15", -15}, {"015", 15}, {"+7", 7}, {"", 0}, {" 42 ", 42}, {"&#x34;2", 42}};
    for (const auto& caso : lidos) {
        TLeitor l = LeitorCom(QStringLiteral("<n>%1</n>").arg(QString::fromUtf8(caso.valor)));
        EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("n")).Inteiro(), caso.esperado) << caso.valor;
    }
    // Refused forms: a fraction, stray letters, an inner blank, a bare sign, and 99999999999,
    // which is past the 32-bit range. The message names the tag and repeats the value as written.
    for (const char* ruim : {"3.5", "1.234", "abc", "12a", "1 2", "-", "99999999999"}) {
        TLeitor l = LeitorCom(QStringLiteral("<nNF>%1</nNF>").arg(QString::fromUtf8(ruim)));
        try {
            l.rCampo(tcInt, QStringLiteral("nNF"));
            ADD_FAILURE() << ruim;
        } catch (const EConvertError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("Tag <nNF> com conteúdo inválido: %1").arg(QString::fromUtf8(ruim)));
        }
    }
    // tcInt64 takes 99999999999. The value 9999999999999999999 is past the signed 64-bit maximum
    // of about 9.22e18, so it is refused too.
    TLeitor l = LeitorCom(QStringLiteral("<n>99999999999</n><m>9999999999999999999</m>"));
    EXPECT_EQ(l.rCampo(tcInt64, QStringLiteral("n")).Inteiro64(), 99999999999);
    EXPECT_THROW(l.rCampo(tcInt64, QStringLiteral("m")), EConvertError);
}

TEST(Leitor, DecimalKindsAcceptPointOrCommaAndCurrencyKeepsFourPlaces) {
    // Either a comma or a point is taken as the decimal separator.
    TLeitor l = LeitorCom(QStringLiteral("<a>1,5</a><b>0.12345</b><d>0.12355</d>"));
    EXPECT_EQ(l.rCampo(tcDe2, QStringLiteral("a")).Numero(), 1.5);
    // Currency counts ten-thousandths. 0.12345 lies exactly between raw 1234 and 1235, and the
    // even 1234 wins. 0.12355 lies between 1235 and 1236, and the even 1236 wins.
    EXPECT_EQ(l.rCampoMoeda(tcDe4, QStringLiteral("b")), Currency::fromRaw(1234)); // tie to even
    EXPECT_EQ(l.rCampoMoeda(tcDe4, QStringLiteral("d")), Currency::fromRaw(1236));
    // A missing tag gives a zero Currency and the number 0.0, not an error.
    EXPECT_EQ(l.rCampoMoeda(tcDe2, QStringLiteral("falta")), Currency());
    EXPECT_EQ(l.rCampo(tcDe2, QStringLiteral("falta")).Numero(), 0.0);
    // With implied decimals, the kind says how many digits are fractional: 1234 read as tcDe2 is
    // 12.34, and read as tcDe3 currency it is 1.234, raw 12340. SetGrupo swaps only the group, not
    // the document.
    l.SetFloatIsIntString(true);
    l.SetGrupo(QStringLiteral("<v>1234</v><w>12.34</w>"));
    EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, QStringLiteral("v")).Numero(), 12.34);
    EXPECT_EQ(l.rCampoMoeda(tcDe3, QStringLiteral("v")), Currency::fromRaw(12340));
    // Implied decimals are digits only.
    EXPECT_THROW(l.rCampo(tcDe2, QStringLiteral("w")), EConvertError);
    EXPECT_THROW(l.rCampoMoeda(tcDe2, QStringLiteral("w")), EConvertError);
}

// Both decimal readings (a number and currency) refuse what is not one number.
TEST(Leitor, MalformedDecimalsAreRefusedNamingTheTag) {
    // The list includes a 400-digit run of nines, a thousands separator, an exponent and a lone
    // point. Each value is tried with three decimal kinds and with both readings, and the message
    // must be identical every time.
    const QString muitosDigitos(400, u'9');
    for (const QString& valor :
         {QStringLiteral("538.32x"), QStringLiteral("14.3000.1"), QStringLiteral("1.234,56"),
          QStringLiteral("x"), QStringLiteral("1e3"), QStringLiteral("."), QStringLiteral("1..2"),
          QStringLiteral("--1"), QStringLiteral("1 000"), QStringLiteral("12a"), muitosDigitos}) {
        const std::string ruim = valor.toStdString();
        const QString mensagem = QStringLiteral("Tag <vNF> com conteúdo inválido: %1").arg(valor);
        TLeitor l = LeitorCom(QStringLiteral("<vNF>%1</vNF>").arg(valor));
        for (const TpcnTipoCampo tipo : {tcDe2, tcDe4, tcDe10}) {
            try {
                l.rCampo(tipo, QStringLiteral("vNF"));
                ADD_FAILURE() << ruim;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.message(), mensagem);
            }
            try {
                l.rCampoMoeda(tipo, QStringLiteral("vNF"));
                ADD_FAILURE() << ruim;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.message(), mensagem);
            }
        }
    }
}

// Each date kind has its own pattern. The -03:00 offset is dropped, not applied. The day-first
// form takes a T, a blank or nothing between date and time. Time-only kinds decode on the
// encoding's zero day, as the expected rows show.
TEST(Leitor, DatesAndTimesByKind) {
    const struct {
        TpcnTipoCampo tipo;
        const char* valor;
        TPartesDataHora esperado;
    } casos[] = {
        {tcDat, "2023-01-15", {2023, 1, 15, 0, 0, 0, 0}},
        {tcDatHor, "2023-01-15T10:20:30-03:00", {2023, 1, 15, 10, 20, 30, 0}},
        {tcDatHor, "2023-01-15T10:20", {2023, 1, 15, 10, 20, 0, 0}},
        {tcDatHor, "15/01/2023T10:20:30", {2023, 1, 15, 10, 20, 30, 0}},
        {tcDatHor, "15/01/2023 10:20:30", {2023, 1, 15, 10, 20, 30, 0}},
        {tcDatHor, "15/01/202310:20:30", {2023, 1, 15, 10, 20, 30, 0}},
        {tcHor, "11:22:33", {1899, 12, 30, 11, 22, 33, 0}},
        {tcDatCFe, "20230115", {2023, 1, 15, 0, 0, 0, 0}},
        {tcHorCFe, "112233", {1899, 12, 30, 11, 22, 33, 0}},
        {tcDatVcto, "15/01/2023", {2023, 1, 15, 0, 0, 0, 0}},
        {tcDatHorCFe, "20230115112233", {2023, 1, 15, 11, 22, 33, 0}},
    };
    for (const auto& caso : casos) {
        TLeitor l = LeitorCom(QStringLiteral("<d>%1</d>").arg(QString::fromUtf8(caso.valor)));
        const TPartesDataHora p =
            DecodificarDataHora(l.rCampo(caso.tipo, QStringLiteral("d")).Numero());
        EXPECT_EQ(std::tie(p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo),
                  std::tie(caso.esperado.ano, caso.esperado.mes, caso.esperado.dia,
                           caso.esperado.hora, caso.esperado.minuto, caso.esperado.segundo))
            << caso.valor;
    }
    // An empty element of a date kind reads as 0.0 instead of raising.
    TLeitor vazio = LeitorCom(QStringLiteral("<d></d>"));
    EXPECT_EQ(vazio.rCampo(tcDatHor, QStringLiteral("d")).Numero(), 0.0);
}

// Each row is refused: an impossible month, the wrong field order for the kind, unpadded month and
// day, a date with no time for tcDatHor, a day past the month's end, hour 25, and the ISO form for
// tcDatVcto.
TEST(Leitor, DatesThatDoNotMatchTheirPatternRaiseTheConversionError) {
    const struct {
        TpcnTipoCampo tipo;
        const char* valor;
    } casos[] = {{tcDat, "2023-13-01"},
                 {tcDat, "15/01/2023"},
                 {tcDat, "2023-1-5"},
                 {tcDatHor, "2023-01-15"},
                 {tcDatHor, "2023-02-30T10:00:00"},
                 {tcHor, "25:00:00"},
                 {tcDatVcto, "2023-01-15"}};
    for (const auto& caso : casos) {
        TLeitor l = LeitorCom(QStringLiteral("<d>%1</d>").arg(QString::fromUtf8(caso.valor)));
        EXPECT_THROW(l.rCampo(caso.tipo, QStringLiteral("d")), EConvertError) << caso.valor;
    }
}

// rCampo does not read these three kinds. It raises Exception, trimming the tag's blanks and
// upper-casing it, so " flag " appears as <FLAG>. This message puts a period before the value,
// where conversion errors use a colon.
TEST(Leitor, KindsThatCannotBeReadRaiseWithTheTagAndValue) {
    TLeitor l = LeitorCom(QStringLiteral("<flag>S</flag>"));
    for (TpcnTipoCampo tipo : {tcBoolStr, tcStrOrig, tcNumStr}) {
        try {
            l.rCampo(tipo, QStringLiteral(" flag "));
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Tag <FLAG> com conteúdo inválido. S"));
        }
    }
}

// Decoding runs exactly once, so "&amp;amp;" becomes "&amp;" and not "&". Decimal, hex and named
// references are decoded. An unknown entity or a lone & stays as written, and CDATA content comes
// back verbatim. rCampo and DecodificarTextoXML must agree on every row.
TEST(Leitor, ValuesAreUnescapedOnceAndCDATAIsLeftAsWritten) {
    const struct {
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"a &amp;amp; b", "a &amp; b"},
        {"&amp;lt;det&amp;gt;", "&lt;det&gt;"},
        {"&lt;det nItem=&quot;2&quot;&gt;", "<det nItem=\"2\">"},
        {"Jo&#227;o &#xE9; &apos;x&apos; &#39;y&#39; &eacute;", "João é 'x' 'y' é"},
        {"<![CDATA[a&amp;b]]>", "a&amp;b"},
        {"&desconhecida; & solto", "&desconhecida; & solto"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(Campo(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(caso.valor)),
                        QStringLiteral("t")),
                  QString::fromUtf8(caso.esperado))
            << caso.valor;
        EXPECT_EQ(DecodificarTextoXML(QString::fromUtf8(caso.valor)),
                  QString::fromUtf8(caso.esperado));
    }
    // tcEsp decodes the entities once too but keeps a CDATA section as written.
    EXPECT_EQ(Campo(QStringLiteral("<t>A&amp;B</t>"), QStringLiteral("t"), tcEsp), "A&B");
}

TEST(Leitor, AttributesAfterTheirTagEitherQuoteDecoded) {
    TLeitor l = LeitorCom(QStringLiteral(
        R"(<nfeProc versao="9.99"><NFe><infNFe Id='NFe3523' versao = "4.00" x="a&amp;b">)"));
    // With a tag, the attribute is taken from that tag's start tag. Without one, the first versao
    // in the text wins, here on nfeProc.
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao"), QStringLiteral("infNFe")).Texto(), "4.00");
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")).Texto(), "9.99");
    // The name may end in "=". Single quotes and blanks around "=" are accepted, and values are
    // entity-decoded.
    EXPECT_EQ(l.rAtributo(QStringLiteral("Id="), QStringLiteral("infNFe")).Texto(), "NFe3523");
    EXPECT_EQ(l.rAtributo(QStringLiteral("x"), QStringLiteral("infNFe")).Texto(), "a&b");
    EXPECT_EQ(l.rAtributo(QStringLiteral("falta"), QStringLiteral("infNFe")).Texto(), "");
    // A missing name, or a name of only a blank, gives an empty text. So does an attribute written
    // empty.
    EXPECT_EQ(l.rAtributo(QStringLiteral(" "), QStringLiteral("infNFe")).Texto(), "");
    TLeitor vazio = LeitorCom(QStringLiteral(R"(<infNFe Id="" versao="4.00">)"));
    EXPECT_EQ(vazio.rAtributo(QStringLiteral("Id="), QStringLiteral("infNFe")).Texto(), "");
}

// CNPJ wins when its text is not blank. A blank CNPJ falls back to CPF, and a group with neither
// gives an empty text.
TEST(Leitor, CnpjOrCpf) {
    EXPECT_EQ(LeitorCom(QStringLiteral("<CNPJ>1</CNPJ><CPF>2</CPF>")).rCampoCNPJCPF(), "1");
    EXPECT_EQ(LeitorCom(QStringLiteral("<CNPJ> </CNPJ><CPF>2</CPF>")).rCampoCNPJCPF(), "2");
    EXPECT_EQ(LeitorCom(QStringLiteral("<x/>")).rCampoCNPJCPF(), "");
}

TEST(Leitor, SearchHelpers) {
    // These helpers count from 1, and 0 means not found. The last ">" of "<a><b>" is at 6.
    // PosicaoAPartir("a", "banana", 3) starts at the third character and finds 4. An empty pattern
    // gives 0.
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral(">"), QStringLiteral("<a><b>")), 6);
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral(">"), QStringLiteral("ab")), 0);
    EXPECT_EQ(PosicaoAPartir(QStringLiteral("a"), QStringLiteral("banana"), 3), 4);
    EXPECT_EQ(PosicaoAPartir(QStringLiteral("a"), QStringLiteral("banana"), 1), 2);
    EXPECT_EQ(PosicaoAPartir(QStringLiteral("x"), QStringLiteral("banana"), 1), 0);
    EXPECT_EQ(PosicaoAPartir(QString(), QStringLiteral("banana"), 1), 0);
}

TEST(Leitor, GroupStackAndLoadingFromFilesAndStreams) {
    TLeitor l;
    l.SetArquivo(QStringLiteral("<doc/>"));
    l.SetGrupo(QStringLiteral("g1"));
    // GroupStore saves g1. GroupRestore(false) and then GroupRestore(true) both give g1, and the
    // restore without an argument then gives the document text.
    l.GroupStore();
    l.SetGrupo(QStringLiteral("g2"));
    l.GroupRestore(false);
    EXPECT_EQ(l.Grupo(), "g1");
    l.GroupRestore(true);
    EXPECT_EQ(l.Grupo(), "g1");
    l.GroupRestore();
    EXPECT_EQ(l.Grupo(), "<doc/>");

    // The UTF-8 byte order mark is dropped and the two-byte sequence decodes as ã.
    QByteArray bytes = "\xEF\xBB\xBF<a>Jo\xC3\xA3o</a>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(l.CarregarArquivo(buffer));
    EXPECT_EQ(l.Arquivo(), QString::fromUtf8("<a>João</a>"));

    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("a.xml"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<a>Jo\xE3o</a>"); // not UTF-8: read as Windows-1252
    f.close();
    EXPECT_TRUE(l.CarregarArquivo(caminho));
    EXPECT_EQ(l.Arquivo(), QString::fromUtf8("<a>João</a>"));
    // A missing file raises Exception instead of returning false.
    EXPECT_THROW(l.CarregarArquivo(pasta.filePath(QStringLiteral("falta.xml"))), Exception);
}

TEST(Leitor, LongTextSearchAgreesWithThePlainSearch) {
    // A long text with near misses of every pattern, matches at its very end and characters
    // beyond Latin-1, searched from every kind of position.
    QString texto;
    for (int i = 0; i < 300; ++i)
        texto +=
            QStringLiteral("<det nItem=\"%1\"><vBC>1</vBC></de><dEt/>\u20ACx</det>\r\n").arg(i);
    texto += QStringLiteral("</NFe></nfeProc>");
    const char* padroes[] = {"</det>", "<det",          "</NFe>", "</nfeProc>", "\r\n",    "\"><",
                             "</",     "nItem=\"299\"", "falta",  "c>",         "\u20ACx<"};
    for (const char* p : padroes) {
        const QString padrao = QString::fromUtf8(p);
        // Start positions cover the start, points near it, the middle, the tail and exactly the
        // end, where indexOf gives -1.
        for (qsizetype de : {qsizetype(0), qsizetype(1), qsizetype(17), texto.size() / 2,
                             texto.size() - 30, texto.size() - 6, texto.size()}) {
            // ProcurarTexto counts from 0 and gives -1 when not found, like QString::indexOf. This
            // differs from the 1-based PosicaoAPartir.
            EXPECT_EQ(ProcurarTexto(texto, padrao, de), texto.indexOf(padrao, de))
                << p << " from " << de;
        }
    }
    EXPECT_EQ(ProcurarTexto(texto, u"<det nItem=\"7\">"),
              texto.indexOf(QStringLiteral("<det nItem=\"7\">")));
}

TEST(Leitor, NamesAreFoundHoweverTheIndexFilesThem) {
    // Cuts compare case; fields do not; names with blanks or colons are found all the same.
    TLeitor l;
    l.SetArquivo(QStringLiteral("<Det>1</Det><det>2</det><a b>3</a b><p:x>4</p:x>"));
    // The lower-case cut skips <Det> and takes <det>. The field read at 469 ignores case and finds
    // <Det> first, giving "1".
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("det")), "<det>2</det>");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("Det")), "<Det>1</Det>");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("a b")), "<a b>3</a b>");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("p:x")), "<p:x>4</p:x>");
    l.SetGrupo(l.Arquivo());
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("DET")).Texto(), "1");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("a b")).Texto(), "3");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("p:x")).Texto(), "4");
}

TEST(Leitor, APartOfTheDocumentIsReadAsADocumentOfItsOwn) {
    const QString texto = QStringLiteral("<r><v>0</v><det><v>a\r\nb</v></det><det><v>c</v></det>"
                                         "<w>x\r\ny</w></r>");
    TLeitor l;
    l.SetArquivo(texto);
    const qsizetype segundo = texto.indexOf(QStringLiteral("<det><v>c"));
    // The part runs from segundo to segundo + 19, the 19 characters of "<det><v>c</v></det>", and
    // becomes level 0.
    l.SetParteDoArquivo(segundo, segundo + 19);
    EXPECT_EQ(l.TextoNivel(0), "<det><v>c</v></det>");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("v")), "<v>c</v>");
    // w lies outside the part, so it is not found.
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("w")), "");
    // A part holding CR LF reads it as LF; the document itself keeps it.
    const qsizetype primeiro = texto.indexOf(QStringLiteral("<det>"));
    l.SetParteDoArquivo(primeiro, segundo);
    l.rExtrai(1, QStringLiteral("det"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("v")).Texto(), "a\nb");
    // SetArquivoInteiro goes back to the whole text, where the CR LF inside w is kept.
    l.SetArquivoInteiro();
    EXPECT_EQ(l.TextoNivel(0), texto);
    l.rExtrai(1, QStringLiteral("w"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("w")).Texto(), "x\r\ny");
}

// rCampoMoeda must agree with Currency::fromText on the decoded text for every form. These include
// a leading or trailing point, signs, a comma, blanks, extra places, and 922337203685477.5807, the
// largest signed 64-bit count of ten-thousandths.
TEST(Leitor, CurrencyReadsAsTheGeneralConversionDoes) {
    const char* valores[] = {
        "10.50", "0010.5000", ".5", "12.", "7",        "1.23455", "0.00005", "922337203685477.5807",
        "1,5",   "-2.5",      "+3", " 4 ", "&#x31;0.5"};
    for (const char* v : valores) {
        TLeitor l = LeitorCom(QStringLiteral("<v>%1</v>").arg(QString::fromUtf8(v)));
        const QString decodificado = DecodificarTextoXML(QString::fromUtf8(v));
        EXPECT_EQ(l.rCampoMoeda(tcDe2, QStringLiteral("v")), Currency::fromText(decodificado)) << v;
    }
    // Past what currency holds is no amount either.
    TLeitor l = LeitorCom(QStringLiteral("<v>922337203685477.5808</v>"));
    EXPECT_THROW(l.rCampoMoeda(tcDe2, QStringLiteral("v")), EConvertError);
}

// TextoParaInteiro is stricter than an rCampo read: an empty text, a leading blank or a bare sign
// is refused, where rCampo trims the value and reads empty as 0.
TEST(Leitor, TextToWholeNumber) {
    EXPECT_EQ(TextoParaInteiro(QStringLiteral("01")), 1);
    EXPECT_EQ(TextoParaInteiro(QStringLiteral("-7")), -7);
    for (const char* ruim : {"", "1a", " 1", "+", "99999999999"})
        EXPECT_THROW(TextoParaInteiro(QString::fromUtf8(ruim)), EConvertError) << ruim;
}

} // namespace
