// The NF-e component and its document collection: splitting, encodings, the stored XML,
// files, failures and the link with the DANFE component.
#include "nfe/reader/kvnfe_componente.h"

#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_xml.h"
#include "tests/nfe/nfe_fixtures.h"
#include "tests/nfe/nfe_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a 44-character key from the 25 fixed characters followed by n in base 10, zero-padded to
// 19 digits. For example, Chave(3) ends in eighteen zeros and a 3. Each n gives a distinct key,
// and the tests look for that key again in infNFe.ID and procNFe.chNFe.
QString Chave(int n) {
    return QStringLiteral("3523011234567800019555001%1").arg(n, 19, 10, QLatin1Char('0'));
}

// Generates a single-item document that carries Chave(n). With Nenhum it is the bare NFe element;
// NfeProc and ProcNFe wrap it in the two wrappers that the splitting cases mix together.
QString Documento(int n, Envelope envelope) {
    OpcoesNFe o;
    o.chave = Chave(n);
    o.envelope = envelope;
    o.itens = 1;
    return GerarNFe(o);
}

// The document's text as loaded: XMLOriginal without its declaration, its bytes decoded.
QString TextoCarregado(const NotaFiscal& nota) {
    const QString original = nota.XMLOriginal();
    // A failed EXPECT does not stop the function. The mid below always strips the declaration's
    // length, so a missing declaration shows up both as this failure and as a mismatched text.
    EXPECT_TRUE(original.startsWith(QLatin1String(kDeclaracaoXMLUTF8)));
    return UTF8ParaTexto(TextoParaAnsi(original.mid(int(strlen(kDeclaracaoXMLUTF8)))));
}

// A DANFE component that records what it is asked to print.
class DANFEDeTeste : public TKvVinculoDANFe {
public:
    // Counts the calls and keeps the pointer it received. Tests can then check how many print
    // requests reached the DANFE and which document was passed: nullptr stands for the whole
    // collection.
    void ImprimirDANFE(const TNFe* ANFe) override {
        ++impressoes;
        ultimo = ANFe;
    }
    // A fixed landscape answer. A document added after this DANFE is linked is expected to take it
    // as its tpImp.
    TpcnTipoImpressao TipoDANFE() const override { return tiPaisagem; }
    int impressoes = 0;
    // Starts as a non-null marker. A later nullptr check therefore proves that ImprimirDANFE
    // stored its argument, rather than the field having stayed at a default null.
    const TNFe* ultimo = reinterpret_cast<const TNFe*>(1);
};

TEST(NotasFiscais, SplitsATextIntoDocumentsEachCutAtItsOwnRoot) {
    const QString a = Documento(1, Envelope::NfeProc);
    const QString b = Documento(2, Envelope::NfeProc);
    const QString bare = Documento(3, Envelope::Nenhum);
    const QString antigo = Documento(4, Envelope::ProcNFe);
    // nome labels failures, texto is given to LoadFromString, and documentos lists, in order, the
    // exact text each loaded note must have after TextoCarregado.
    const struct {
        const char* nome;
        QString texto;
        QStringList documentos;
    } casos[] = {
        {"two wrapped with a line break", a + "\r\n" + b, {a, b}},
        {"two wrapped without separator", a + b, {a, b}},
        {"bare with a trailing line break", bare + "\r\n", {bare}},
        {"bare then wrapped", bare + "\n" + b, {bare, b}},
        {"wrapped then bare then old wrapper", a + bare + antigo, {a, bare, antigo}},
        {"declarations and blanks between",
         QStringLiteral("<?xml version=\"1.0\"?>\n") + a + "\n<?xml version=\"1.0\"?>\n  " + bare,
         {a, bare}},
        {"garbage around", "lixo " + a + " lixo <x>", {a}},
        {"truncated second",
         a + b.left(b.size() - 40),
         {a, b.left(b.indexOf(QStringLiteral("</NFe>")) + 6)}},
        {"end tag in another case",
         QString(bare).replace(QStringLiteral("</NFe>"), QStringLiteral("</nfe>")),
         {}},
        {"empty", QString(), {}},
    };
    // In the truncated case only the second document's text up to and including its </NFe> is
    // expected (indexOf plus the 6 characters of that tag), so the cut wrapper keeps its note. The
    // case with a lower-case end tag expects nothing, which means the end tag must match exactly.
    for (const auto& caso : casos) {
        TKvNFe kvnfe;
        TNotasFiscais& notas = kvnfe.NotasFiscais();
        // For these fresh collections the result is expected to be true exactly when at least one
        // document is expected; the empty text and the case-mismatched text both expect false.
        EXPECT_EQ(notas.LoadFromString(caso.texto), !caso.documentos.isEmpty()) << caso.nome;
        // ASSERT rather than EXPECT, so a wrong count stops this test before the loop indexes past
        // what was loaded.
        ASSERT_EQ(notas.Count(), caso.documentos.size()) << caso.nome;
        // Each piece must equal its generated document character for character. Declarations, line
        // breaks, blanks and garbage between documents belong to none of them.
        for (int i = 0; i < notas.Count(); ++i)
            EXPECT_EQ(TextoCarregado(notas.GetItem(i)), caso.documentos[i])
                << caso.nome << " " << i;
    }
}

// A bare note is followed by a wrapped one. The protocol after the second NFe must attach only to
// the second, so the first keeps an empty chNFe while its own Id still reads.
TEST(NotasFiscais, ABareDocumentNeverTakesTheNextDocumentsProtocol) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(Documento(1, Envelope::Nenhum) +
                                        Documento(2, Envelope::NfeProc));
    ASSERT_EQ(kvnfe.NotasFiscais().Count(), 2);
    EXPECT_EQ(kvnfe.NotasFiscais().GetItem(0).NFe().procNFe.chNFe, "");
    EXPECT_EQ(kvnfe.NotasFiscais().GetItem(0).NFe().infNFe.ID, "NFe" + Chave(1));
    EXPECT_EQ(kvnfe.NotasFiscais().GetItem(1).NFe().procNFe.chNFe, Chave(2));
}

TEST(NotasFiscais, TextEncodings) {
    const QString nome = QString::fromUtf8("José da Conceição Ñandú");
    OpcoesNFe o;
    o.xNomeDest = nome;
    const QString xml = GerarNFe(o);
    // The raw UTF-8 bytes that each case below presents in a different shape: declared,
    // undeclared, with a byte-order mark, as Windows-1252 or as already decoded text.
    const QByteArray utf8 = xml.toUtf8();
    const QString declUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QString declLatin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    const struct {
        const char* nome;
        QString texto;
    } casos[] = {
        {"UTF-8 declared, bytes one a character", AnsiParaTexto(declUtf8.toUtf8() + utf8)},
        {"UTF-8 undeclared", AnsiParaTexto(utf8)},
        {"UTF-8 with byte-order mark", AnsiParaTexto("\xEF\xBB\xBF" + declUtf8.toUtf8() + utf8)},
        {"UTF-8 with byte-order mark, undeclared", AnsiParaTexto("\xEF\xBB\xBF" + utf8)},
        {"Windows-1252 undeclared", AnsiParaTexto(TextoParaAnsi(xml))},
        {"ISO-8859-1 declared", AnsiParaTexto(TextoParaAnsi(declLatin1 + xml))},
        {"already text", xml},
        {"already text with UTF-8 declaration", declUtf8 + xml},
    };
    for (const auto& caso : casos) {
        TKvNFe kvnfe;
        ASSERT_TRUE(kvnfe.NotasFiscais().LoadFromString(caso.texto)) << caso.nome;
        const NotaFiscal& nota = kvnfe.NotasFiscais().GetItem(0);
        EXPECT_EQ(nota.NFe().Dest.xNome, nome) << caso.nome;
        // Whatever the input declared (ISO-8859-1 included) or left undeclared, the stored
        // original always begins with the UTF-8 declaration.
        EXPECT_TRUE(nota.XMLOriginal().startsWith(declUtf8)) << caso.nome;
    }
    // Characters outside Windows-1252 survive when the text is already decoded.
    TKvNFe kvnfe;
    // Reuses o, so only the name changes. The generated QString is loaded directly, with no
    // conversion to bytes on the way.
    o.xNomeDest = QString::fromUtf8("Łódź Żółć");
    kvnfe.NotasFiscais().LoadFromString(GerarNFe(o));
    EXPECT_EQ(kvnfe.NotasFiscais().GetItem(0).NFe().Dest.xNome, o.xNomeDest);
}

// One byte that is not UTF-8 costs only itself: the letters around it keep their accents,
// whatever the declaration says, and the byte reads as "?" (as the ANSI page writes a
// character it lacks). A text with no UTF-8 sequence at all is an ANSI text.
TEST(NotasFiscais, AnInvalidByteDoesNotSpoilTheRestOfTheText) {
    OpcoesNFe o;
    o.xNomeDest = QString::fromUtf8("São Paulo Comércio");
    const QByteArray utf8 = GerarNFe(o).toUtf8();
    const QByteArray declaracao = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    QByteArray estragado = utf8;
    // The lone byte E9 is followed by "r", which cannot continue a UTF-8 sequence, so only that
    // byte becomes "?". The ã earlier in the text is still read as UTF-8.
    estragado.replace("Comércio", "Com\xE9rcio"); // the ANSI byte of "é" inside UTF-8 text
    const QString esperado = QString::fromUtf8("São Paulo Com?rcio");
    const struct {
        const char* nome;
        QByteArray bytes;
        QString xNome;
    } casos[] = {
        {"declared", declaracao + estragado, esperado},
        {"undeclared", estragado, esperado},
        {"byte-order mark", "\xEF\xBB\xBF" + estragado, esperado},
        {"a stray continuation byte", QByteArray(utf8).replace("Paulo", "Pau\x80lo"),
         QString::fromUtf8("São Pau?lo Comércio")},
        {"a cut sequence", QByteArray(utf8).replace("Comércio", "Com\xC3rcio"), esperado},
        {"ANSI throughout", declaracao + TextoParaAnsi(GerarNFe(o)), o.xNomeDest},
    };
    // In "a cut sequence" the lead byte C3 loses its continuation byte and gives the same "?" as
    // the lone E9. In "a stray continuation byte" the 0x80 has no lead byte. In "ANSI throughout"
    // the text is read as ANSI despite declaring UTF-8, and the name is intact.
    QTemporaryDir pasta;
    for (const auto& caso : casos) {
        TKvNFe kvnfe;
        ASSERT_TRUE(kvnfe.NotasFiscais().LoadFromString(AnsiParaTexto(caso.bytes))) << caso.nome;
        EXPECT_EQ(kvnfe.NotasFiscais().GetItem(0).NFe().Dest.xNome, caso.xNome) << caso.nome;
        // A file's bytes read the same.
        const QString caminho = pasta.filePath(QStringLiteral("nota.xml"));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(caso.bytes);
        f.close();
        // A separate component, so the file load starts from an empty collection and index 0 is
        // the file's document.
        TKvNFe doArquivo;
        ASSERT_TRUE(doArquivo.NotasFiscais().LoadFromFile(caminho)) << caso.nome;
        EXPECT_EQ(doArquivo.NotasFiscais().GetItem(0).NFe().Dest.xNome, caso.xNome) << caso.nome;
    }
}

// Comments and processing instructions are no data wherever they stand, neither the tags
// nor the end tags written inside them; a CDATA section keeps them as its text.
TEST(NotasFiscais, CommentsAndInstructionsAreSkipped) {
    const QString xml = Documento(1, Envelope::NfeProc);
    const QString nome = QStringLiteral("<xNome>José da Conceição &amp; Filhos</xNome>");
    // Guards the replacements below: if the generated markup ever changed, com would replace
    // nothing and the cases would silently test the unchanged document.
    ASSERT_TRUE(xml.contains(nome));
    // Replaces every occurrence of de on a copy, leaving xml itself untouched for the next case.
    const auto com = [&](const QString& de, const QString& para) {
        return QString(xml).replace(de, para);
    };
    const struct {
        const char* nome;
        QString texto;
        QString xNome;
        int documentos;
    } casos[] = {
        {"an end tag inside a comment inside the value",
         com(nome, QStringLiteral("<xNome>ACME<!-- </xNome> --> LTDA</xNome>")),
         QStringLiteral("ACME LTDA"), 1},
        {"a commented-out element before the real one",
         com(nome, QStringLiteral("<!-- <xNome>X</xNome> -->") + nome),
         QString::fromUtf8("José da Conceição & Filhos"), 1},
        {"an instruction inside the group",
         com(nome, QStringLiteral("<?processo <xNome>Y</xNome> ?>") + nome),
         QString::fromUtf8("José da Conceição & Filhos"), 1},
        {"a commented-out end of document",
         com(QStringLiteral("</dest>"), QStringLiteral("</dest><!-- </NFe></nfeProc> -->")),
         QString::fromUtf8("José da Conceição & Filhos"), 1},
        {"a comment that never closes hides the rest", com(nome, QStringLiteral("<!-- ") + nome),
         QString(), 0},
        {"a comment inside a CDATA section is its text",
         com(nome, QStringLiteral("<xNome><![CDATA[A<!--B-->C]]></xNome>")),
         QStringLiteral("A<!--B-->C"), 1},
    };
    for (const auto& caso : casos) {
        TKvNFe kvnfe;
        TNotasFiscais& notas = kvnfe.NotasFiscais();
        // The return value is ignored here. What matters is how many documents survive: the
        // comment that never closes swallows the NFe's end tag, so no document is found.
        notas.LoadFromString(caso.texto);
        // The count is checked first, so GetItem is only called when the case expects a document.
        ASSERT_EQ(notas.Count(), caso.documentos) << caso.nome;
        if (caso.documentos) {
            EXPECT_EQ(notas.GetItem(0).NFe().Dest.xNome, caso.xNome) << caso.nome;
        }
    }
}

// Each document's model takes kilobytes: a text of more documents than anyone prints at once
// is refused before any of them is read.
TEST(NotasFiscais, TextsOfTooManyDocumentsAreRefused) {
    // A minimal NFe with only an infNFe and its attributes. It is enough to count as a document,
    // which keeps a text of many copies small.
    const QString pequeno =
        QStringLiteral(R"(<NFe><infNFe Id="NFe1" versao="4.00"></infNFe></NFe>)");
    TKvNFe kvnfe;
    TNotasFiscais& notas = kvnfe.NotasFiscais();
    // Exactly MaximoDocumentos copies load. One more copy throws, and after Clear the count stays
    // 0, so the refusal comes before any document is added.
    ASSERT_TRUE(notas.LoadFromString(pequeno.repeated(TNotasFiscais::MaximoDocumentos)));
    EXPECT_EQ(notas.Count(), TNotasFiscais::MaximoDocumentos);
    notas.Clear();
    try {
        notas.LoadFromString(pequeno.repeated(TNotasFiscais::MaximoDocumentos + 1));
        FAIL();
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("XML com mais de 10.000 documentos NF-e: carregue "
                                                 "no máximo 10.000 de cada vez"));
    }
    EXPECT_EQ(notas.Count(), 0);
}

TEST(NotasFiscais, SignedXmlIsKeptAsSigned) {
    OpcoesNFe o;
    o.assinatura = true;
    TKvNFe kvnfe;
    // The first document is generated with a signature and the second without. XMLAssinado is
    // expected to be the whole original for the signed one and empty for the other.
    kvnfe.NotasFiscais().LoadFromString(GerarNFe(o) + Documento(2, Envelope::Nenhum));
    const NotaFiscal& assinada = kvnfe.NotasFiscais().GetItem(0);
    EXPECT_EQ(assinada.XMLAssinado(), assinada.XMLOriginal());
    EXPECT_EQ(kvnfe.NotasFiscais().GetItem(1).XMLAssinado(), "");
    // The static check is given text directly. The first string passes and "<signed>" does not.
    EXPECT_TRUE(NotaFiscal::TemAssinaturaXML(QStringLiteral("<ds:x/><SIGNATURE>")));
    EXPECT_FALSE(NotaFiscal::TemAssinaturaXML(QStringLiteral("<signed>")));
}

TEST(NotasFiscais, LoadingAppendsAndAnEmptyTextAddsNothing) {
    TKvNFe kvnfe;
    TNotasFiscais& notas = kvnfe.NotasFiscais();
    // An empty text on an empty collection returns false.
    EXPECT_FALSE(notas.LoadFromString(QString()));
    EXPECT_TRUE(notas.LoadFromString(Documento(1, Envelope::NfeProc)));
    // A text holding no document still returns true here, with one note already loaded. It adds
    // nothing: the count ends at 2.
    EXPECT_TRUE(notas.LoadFromString(QStringLiteral("nada aqui")));
    EXPECT_TRUE(notas.LoadFromString(Documento(2, Envelope::NfeProc)));
    EXPECT_EQ(notas.Count(), 2);
    notas.Clear();
    EXPECT_EQ(notas.Count(), 0);
    // With true as the second argument, even a well-formed wrapped document raises EKvNFeException
    // and nothing is added.
    EXPECT_THROW(notas.LoadFromString(Documento(1, Envelope::NfeProc), true), EKvNFeException);
    EXPECT_EQ(notas.Count(), 0);
}

TEST(NotasFiscais, AFailingDocumentLeavesTheCollectionAndStopsTheLoad) {
    QString ruim = Documento(2, Envelope::NfeProc);
    // Strips the key from the middle document's Id, leaving the bare prefix.
    ruim.replace("Id=\"NFe" + Chave(2) + "\"", QStringLiteral("Id=\"NFe\""));
    const QString texto = Documento(1, Envelope::NfeProc) + ruim + Documento(3, Envelope::NfeProc);

    TKvNFe kvnfe;
    TNotasFiscais& notas = kvnfe.NotasFiscais();
    try {
        // Loading stops at the broken document. The first note stays in the collection and the
        // third is never read, so the count is 1 afterwards.
        notas.LoadFromString(texto);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Não encontrei o atributo: Id"));
    }
    ASSERT_EQ(notas.Count(), 1);
    EXPECT_EQ(notas.GetItem(0).NFe().procNFe.chNFe, Chave(1));

    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("tres.xml"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    f.close();
    notas.Clear();
    // Loaded from a file, the same text behaves the same way. The note that was kept carries the
    // file's path in NomeArq.
    EXPECT_THROW(notas.LoadFromFile(caminho), Exception);
    ASSERT_EQ(notas.Count(), 1);
    EXPECT_EQ(notas.GetItem(0).NomeArq(), caminho);
}

TEST(NotasFiscais, LoadFromFileNamesOnlyTheDocumentsItAdds) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("notas.xml"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (int n = 3; n <= 5; ++n)
        f.write((Documento(n, Envelope::NfeProc) + "\n").toUtf8());
    f.close();

    TKvNFe kvnfe;
    TNotasFiscais& notas = kvnfe.NotasFiscais();
    // Two bare notes from a string come first. Their NomeArq must stay empty after the file adds
    // three more.
    notas.LoadFromString(Documento(1, Envelope::Nenhum) + Documento(2, Envelope::Nenhum));
    EXPECT_TRUE(notas.LoadFromFile(caminho));
    ASSERT_EQ(notas.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        // Order is preserved across both loads, so index i holds the note with key i + 1.
        EXPECT_EQ(notas.GetItem(i).NomeArq(), i < 2 ? QString() : caminho) << i;
        EXPECT_EQ(notas.GetItem(i).NFe().infNFe.ID, "NFe" + Chave(i + 1));
    }

    // A missing file throws and leaves the five notes as they were.
    EXPECT_THROW(notas.LoadFromFile(pasta.filePath(QStringLiteral("falta.xml"))), Exception);
    EXPECT_EQ(notas.Count(), 5);

    const QString grande = pasta.filePath(QStringLiteral("grande.xml"));
    QFile g(grande);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // A file one byte over TamanhoMaximo. The refusal names the 64 MiB limit, and the unchanged
    // count shows that the size is checked before anything is added.
    ASSERT_TRUE(g.resize(TNotasFiscais::TamanhoMaximo + 1)); // sparse: nothing is written
    g.close();
    try {
        notas.LoadFromFile(grande);
        FAIL();
    } catch (const EKvNFeException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("64 MiB"))) << e.what();
    }
    EXPECT_EQ(notas.Count(), 5);
}

TEST(NotasFiscais, NewDocumentsTakeTheComponentsSettingsAndDANFE) {
    TKvNFe kvnfe;
    TConfiguracoesNFe& conf = kvnfe.Configuracoes();
    conf.Geral.ModeloDF = moNFCe;
    conf.Geral.VersaoDF = ve310;
    conf.Geral.FormaEmissao = teOffLine;
    conf.WebServices.Ambiente = taHomologacao;
    // The settings are changed before Add, and the new note takes model 65, version 3.10, the
    // emission form and the environment from them. The emitter's number defaults to "SEM NUMERO"
    // while the recipient's stays empty.
    const TNFe& sem = kvnfe.NotasFiscais().Add().NFe();
    EXPECT_EQ(sem.Ide.modelo, 65);
    EXPECT_DOUBLE_EQ(sem.infNFe.Versao(), 3.1);
    EXPECT_EQ(sem.Ide.tpNF, tnSaida);
    EXPECT_EQ(sem.Ide.indPag, ipVista);
    EXPECT_EQ(sem.Ide.verProc, "KvNFe");
    EXPECT_EQ(sem.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(sem.Ide.tpEmis, teOffLine);
    // With no DANFE linked, tpImp stays at TNFe's own default.
    EXPECT_EQ(sem.Ide.tpImp, TNFe().Ide.tpImp);
    EXPECT_EQ(sem.Emit.EnderEmit.nro, "SEM NUMERO");
    EXPECT_EQ(sem.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(sem.Dest.EnderDest.xPais, "BRASIL");
    EXPECT_EQ(sem.Dest.EnderDest.nro, "");
    EXPECT_EQ(kvnfe.GetNomeModeloDFe(), "NFCe");

    DANFEDeTeste danfe;
    kvnfe.SetDANFE(&danfe);
    EXPECT_EQ(kvnfe.NotasFiscais().Add().NFe().Ide.tpImp, tiPaisagem);
    conf.Geral.ModeloDF = moNFe;
    // GetNomeModeloDFe reads the current setting, so changing ModeloDF after the notes were added
    // switches the name.
    EXPECT_EQ(kvnfe.GetNomeModeloDFe(), "NFe");
    EXPECT_EQ(TKvNFe::GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
}

TEST(NotasFiscais, PrintingNeedsALinkedDANFE) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(Documento(1, Envelope::NfeProc));
    try {
        // Without a linked DANFE, Imprimir throws before printing anything.
        kvnfe.NotasFiscais().Imprimir();
        FAIL();
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Componente DANFE não associado."));
    }
    DANFEDeTeste danfe;
    kvnfe.SetDANFE(&danfe);
    // Once linked, the whole collection goes to a single ImprimirDANFE call.
    kvnfe.NotasFiscais().Imprimir();
    EXPECT_EQ(danfe.impressoes, 1);
    EXPECT_EQ(danfe.ultimo, nullptr); // every document of the collection
}

TEST(NotasFiscais, TheDANFELinkHoldsOnBothSides) {
    TKvNFe a, b;
    DANFEDeTeste d1;
    a.SetDANFE(&d1);
    // SetDANFE on the component also sets the DANFE's back pointer.
    EXPECT_EQ(d1.KvNFe(), &a);
    d1.SetKvNFe(&b); // moving the DANFE unlinks it from a
    EXPECT_EQ(a.DANFE(), nullptr);
    EXPECT_EQ(b.DANFE(), &d1);
    {
        DANFEDeTeste d2;
        // Linking d2 to b unlinks d1, which had been b's DANFE.
        b.SetDANFE(&d2);
        EXPECT_EQ(d1.KvNFe(), nullptr);
        EXPECT_EQ(d2.KvNFe(), &b);
    }
    EXPECT_EQ(b.DANFE(), nullptr); // a destroyed DANFE leaves no link behind
    // Destroying a component clears the back pointer of the DANFE it held.
    auto c = std::make_unique<TKvNFe>();
    c->SetDANFE(&d1);
    c.reset();
    EXPECT_EQ(d1.KvNFe(), nullptr);
    a.SetDANFE(&d1);
    // Setting nullptr clears the link on the DANFE side too.
    a.SetDANFE(nullptr);
    EXPECT_EQ(d1.KvNFe(), nullptr);
}

// A note inside its nfeProc with more after its protocol (the answer to an event, or the
// request and its answer), as the authority's systems and issuers write such files.
QString ComDentroDoProc(const QString& nota, const QString& dentro) {
    QString r = nota;
    // Inserts before the last </nfeProc>, that is, after the note's protocol and still inside the
    // wrapper.
    return r.insert(r.lastIndexOf(QStringLiteral("</nfeProc>")), dentro);
}

// The note with its complementary information holding `texto` as written.
QString ComInfCpl(const QString& nota, const QString& texto) {
    QString r = nota;
    // Inserts before the first </infNFe>, so the added infAdic becomes the last child of infNFe.
    return r.insert(r.indexOf(QStringLiteral("</infNFe>")),
                    QStringLiteral("<infAdic><infCpl>%1</infCpl></infAdic>").arg(texto));
}

// Wraps the text unchanged: markup inside it is character data, not elements.
QString CDATA(const QString& texto) {
    return QStringLiteral("<![CDATA[%1]]>").arg(texto);
}

// A file may carry the cancellation registered for its note wherever it stands: before,
// after or around the note, or beside the note's protocol inside its nfeProc, its tags with
// or without a namespace prefix. The note then reads as cancelled (its protocol's status
// 101, the event kept), and nothing else counts as a cancellation: neither an event written
// as text in a CDATA section nor one inside a comment.
TEST(NotasFiscais, ARegisteredCancellationInTheFileMarksItsNote) {
    const QString nota = Documento(1, Envelope::NfeProc);
    const QString resposta = GerarRespostaEvento(Chave(1));
    // resposta is the answer alone, and par is the request followed by its answer. Per the table,
    // only cases that include the request or the full event expect the justification; an answer
    // alone expects an empty xJust.
    const QString par = GerarPedidoEvento(Chave(1)) + resposta;
    const QString evento = GerarEvento(Chave(1));
    const struct {
        const char* nome;
        QString texto;
        bool cancelada;
        bool justificativa;
    } casos[] = {
        {"event after the note", nota + GerarEvento(Chave(1)), true, true},
        {"event before the note", GerarEvento(Chave(1), QStringLiteral("155")) + nota, true, true},
        {"event registered without a link (136)",
         nota + GerarEvento(Chave(1), QStringLiteral("136")), true, true},
        {"event around the note",
         QString(GerarEvento(Chave(1))).insert(GerarEvento(Chave(1)).indexOf(u'>') + 1, nota), true,
         true},
        {"answer inside the nfeProc", ComDentroDoProc(nota, resposta), true, false},
        {"request and answer inside the nfeProc", ComDentroDoProc(nota, par), true, true},
        {"prefixed answer inside the nfeProc",
         ComDentroDoProc(nota, ComPrefixo(resposta, QStringLiteral("nfe"))), true, false},
        {"prefixed request and answer inside the nfeProc",
         ComDentroDoProc(nota, ComPrefixo(par, QStringLiteral("nfe"))), true, true},
        {"prefixed event after the note",
         nota + ComPrefixo(GerarEvento(Chave(1)), QStringLiteral("nfe")), true, true},
        {"no event", nota, false, false},
        {"event refused", nota + GerarEvento(Chave(1), QStringLiteral("573")), false, false},
        {"answer inside the nfeProc refused",
         ComDentroDoProc(nota, GerarRespostaEvento(Chave(1), QStringLiteral("573"))), false, false},
        {"correction letter",
         nota + GerarEvento(Chave(1), QStringLiteral("135"), QStringLiteral("110110")), false,
         false},
        {"correction letter inside the nfeProc",
         ComDentroDoProc(nota, GerarPedidoEvento(Chave(1), QStringLiteral("110110")) +
                                   GerarRespostaEvento(Chave(1), QStringLiteral("135"),
                                                       QStringLiteral("110110"))),
         false, false},
        {"another note's cancellation", nota + GerarEvento(Chave(2)), false, false},
        {"another note's cancellation inside the nfeProc",
         ComDentroDoProc(nota, GerarRespostaEvento(Chave(2))), false, false},
        {"a request without its answer", ComDentroDoProc(nota, GerarPedidoEvento(Chave(1))), false,
         false},
        {"answer as text in a CDATA section of infCpl", ComInfCpl(nota, CDATA(resposta)), false,
         false},
        {"event as text in a CDATA section of infCpl", ComInfCpl(nota, CDATA(evento)), false,
         false},
        {"answer in a CDATA section inside the nfeProc", ComDentroDoProc(nota, CDATA(par)), false,
         false},
        {"answer in a CDATA section never closed",
         ComDentroDoProc(nota, QStringLiteral("<![CDATA[") + par), false, false},
        {"event in a comment", nota + QStringLiteral("<!-- %1 -->").arg(evento), false, false},
        {"answer in a comment inside the nfeProc",
         ComDentroDoProc(nota, QStringLiteral("<!--%1-->").arg(resposta)), false, false},
        {"event after a CDATA section that writes one",
         ComInfCpl(nota, CDATA(GerarEvento(Chave(2)))) + evento, true, true},
    };
    for (const auto& caso : casos) {
        // Labels every failure in this iteration with the case name.
        SCOPED_TRACE(caso.nome);
        TKvNFe kvnfe;
        kvnfe.NotasFiscais().LoadFromString(caso.texto);
        ASSERT_EQ(kvnfe.NotasFiscais().Count(), 1);
        const TNFe& nfe = kvnfe.NotasFiscais().GetItem(0).NFe();
        EXPECT_EQ(nfe.Cancelada(), caso.cancelada);
        // The status is 101 when cancelled and 100 otherwise. The note's own protocol number is
        // the same in both, while cancelamento.nProt is filled only when cancelled.
        EXPECT_EQ(nfe.procNFe.cStat, caso.cancelada ? 101 : 100);
        EXPECT_EQ(nfe.procNFe.nProt, QStringLiteral("135230000012345"));
        EXPECT_EQ(nfe.cancelamento.nProt,
                  caso.cancelada ? QStringLiteral("135230000099999") : QString());
        EXPECT_EQ(nfe.cancelamento.xJust,
                  caso.justificativa ? QStringLiteral("Pedido desfeito pelo cliente") : QString());
        // The note itself reads as it does alone.
        EXPECT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.procNFe.chNFe, Chave(1));
    }
    // In a text of two notes only the one named is cancelled.
    TKvNFe kvnfe;
    // Two notes followed by the cancellation for key 2 only: index 0 stays valid and index 1 is
    // cancelled.
    kvnfe.NotasFiscais().LoadFromString(nota + Documento(2, Envelope::NfeProc) +
                                        GerarEvento(Chave(2)));
    ASSERT_EQ(kvnfe.NotasFiscais().Count(), 2);
    EXPECT_FALSE(kvnfe.NotasFiscais().GetItem(0).NFe().Cancelada());
    EXPECT_TRUE(kvnfe.NotasFiscais().GetItem(1).NFe().Cancelada());
}

// A consumer invoice is refused before anything is printed, with what it is.
TEST(NotasFiscais, AnNFCeIsRefusedBeforePrinting) {
    TKvNFe kvnfe;
    DANFEDeTeste danfe;
    kvnfe.SetDANFE(&danfe);
    QString nfce = Documento(2, Envelope::NfeProc);
    // Turns the second note into model 65 while the first stays model 55.
    nfce.replace(QStringLiteral("<mod>55</mod>"), QStringLiteral("<mod>65</mod>"));
    kvnfe.NotasFiscais().LoadFromString(Documento(1, Envelope::NfeProc) + nfce);
    ASSERT_EQ(kvnfe.NotasFiscais().Count(), 2);
    try {
        // The whole collection is refused before the first note reaches the DANFE, so impressoes
        // stays 0. The message names the offending note's number and model.
        kvnfe.NotasFiscais().Imprimir();
        ADD_FAILURE();
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DANFE NFC-e não implementado: a nota 1234 é uma "
                                              "NFC-e (modelo 65) e não foi impressa."));
    }
    EXPECT_EQ(danfe.impressoes, 0);
}

TEST(NotasFiscais, OwnerIndexAndNames) {
    QObject outro;
    try {
        // The owner must be a TKvNFe: a plain QObject or nullptr throws EKvNFeException.
        TNotasFiscais notas(&outro);
        FAIL();
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), "AOwner deve ser do tipo TKvNFe");
    }
    EXPECT_THROW(TNotasFiscais(nullptr), EKvNFeException);
    TKvNFe kvnfe;
    TNotasFiscais notas(&kvnfe);
    EXPECT_EQ(&notas.KvNFe(), &kvnfe);
    EXPECT_EQ(notas.GetNamePath(), "NotaFiscal");
    // GetItem checks bounds on both sides and throws EListError for -1, and for 0 on an empty
    // list.
    EXPECT_THROW(notas.GetItem(0), EListError);
    notas.Add();
    EXPECT_NO_THROW(notas.GetItem(0));
    EXPECT_THROW(notas.GetItem(-1), EListError);
    EXPECT_THROW(notas.GetItem(1), EListError);
}

} // namespace
