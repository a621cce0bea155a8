// The DANFE component's options: decimal places and number formats, copies, PDF naming, the
// layout type, the tax percentage, the detail sets, the link with the NF-e component and the
// print operations it does not provide.
#include "test_danfe_nota.h"

#include "nfe/reader/kvnfe_componente.h"
#include "posprinter/util/kvutil_pasta.h"

#include <gtest/gtest.h>

#include <QBuffer>

// The sub-components are QObjects parented to the DANFE, so Qt deletes them with it and they can
// be found by these object names.
TEST(DanfeOpcoes, SubComponentsBelongToTheirOwner) {
    TKvNFeDANFeRL danfe;
    EXPECT_EQ(danfe.CasasDecimais()->parent(), &danfe);
    EXPECT_EQ(danfe.CasasDecimais()->objectName(), QStringLiteral("CasasDecimais"));
    EXPECT_EQ(danfe.ExpandeLogoMarcaConfig()->objectName(),
              QStringLiteral("ExpandeLogoMarcaConfig"));
    EXPECT_EQ(danfe.Fonte()->objectName(), QStringLiteral("Fonte"));
    EXPECT_EQ(danfe.Fonte()->parent(), &danfe);
}

TEST(DanfeOpcoes, Defaults) {
    TKvNFeDANFeRL d;
    EXPECT_EQ(d.NumCopias(), 1);
    EXPECT_TRUE(d.MostraPreview);
    EXPECT_FALSE(d.MostraSetup);
    EXPECT_DOUBLE_EQ(d.MargemInferior, 8);
    EXPECT_DOUBLE_EQ(d.MargemSuperior, 8);
    EXPECT_DOUBLE_EQ(d.MargemEsquerda, 6);
    EXPECT_DOUBLE_EQ(d.MargemDireita, 5.1);
    EXPECT_EQ(d.TipoDANFE(), tiRetrato);
    EXPECT_FALSE(d.FormularioContinuo);
    // Each detail set is compared by its whole bit value, so adding or dropping any default member
    // changes the expected number.
    EXPECT_EQ(d.DetVeiculos.Bits(), 26378u);
    EXPECT_EQ(d.DetMedicamentos.Bits(), 31u);
    EXPECT_EQ(d.DetArmamentos.Bits(), 15u);
    EXPECT_EQ(d.DetCombustiveis.Bits(), 255u);
    EXPECT_EQ(d.DetRastros.Bits(), 31u);
    EXPECT_EQ(d.LarguraCodProd, 54);
    EXPECT_EQ(d.AltLinhaComun, 30);
    EXPECT_EQ(d.Fonte()->Nome, nfTimesNewRoman);
    // Sistema starts with a non-empty default text, which prints in the additional data box.
    EXPECT_FALSE(d.Sistema.isEmpty());
}

// Each row sends the same value to both setters and shows the two limits. 7 gives quantity 4 and
// unit 7, so quantities stop at four places. 12 gives 4 and 10, so unit prices stop at ten. -1
// gives 0 for both.
TEST(DanfeOpcoes, DecimalPlacesAreClamped) {
    TKvNFeDANFeRL d;
    const struct {
        int valor, qCom, vUnCom;
    } casos[] = {{7, 4, 7}, {-1, 0, 0}, {12, 4, 10}, {3, 3, 3}};
    for (const auto& c : casos) {
        d.CasasDecimais()->SetqCom(c.valor);
        d.CasasDecimais()->SetvUnCom(c.valor);
        EXPECT_EQ(d.CasasDecimais()->qCom(), c.qCom) << c.valor;
        EXPECT_EQ(d.CasasDecimais()->vUnCom(), c.vUnCom) << c.valor;
    }
}

// In this table, casas is only the smallest number of places. A value with more decimals keeps
// them: 55.7455 at 2 places prints "55,7455". Quantities are still rounded at four, so
// 0.1234567891 becomes "0,1235". The unit price keeps all ten places.
TEST(DanfeOpcoes, QuantitiesAndUnitPrices) {
    struct Caso {
        const char* nome;
        TDetFormato formato;
        int casas;
        const char* mascara;
        double valor;
        const char* quantidade;
        const char* unitario;
    } casos[] = {
        {"defaults, whole", tdetInteger, 2, ",0.00", 3, "3,00", "3,00"},
        {"defaults, thousands", tdetInteger, 2, ",0.00", 1234.5, "1.234,50", "1.234,50"},
        {"mask", tdetMascara, 2, ",0.000", 1234.5, "1.234,500", "1.234,500"},
        {"four places", tdetInteger, 4, ",0.00", 0.1, "0,1000", "0,1000"},
        // Never fewer decimals than the value has: 55,7455 x 700 must give the item's total.
        {"no places keeps the value's", tdetInteger, 0, ",0.00", 2.6, "2,6", "2,6"},
        {"more places than the setting", tdetInteger, 2, ",0.00", 55.7455, "55,7455", "55,7455"},
        {"three places", tdetInteger, 2, ",0.00", 1.005, "1,005", "1,005"},
        {"mask completed", tdetMascara, 2, ",0.00", 1234.125, "1.234,125", "1.234,125"},
        {"mask without decimals", tdetMascara, 2, "0", 2.5, "2,5", "2,5"},
        {"quantity up to four", tdetInteger, 2, ",0.00", 0.1234567891, "0,1235", "0,1234567891"},
        {"beyond ten rounded", tdetInteger, 2, ",0.00", 1.00000000004, "1,00", "1,00"},
        {"negative", tdetInteger, 2, ",0.00", -3.125, "-3,125", "-3,125"},
    };
    for (const Caso& c : casos) {
        TKvNFeDANFeRL d;
        // With tdetMascara the mask sets the minimum places: ",0.000" pads 1234.5 to "1.234,500".
        // A mask with no decimals still shows the value's own, as "2,5".
        d.CasasDecimais()->Formato = c.formato;
        d.CasasDecimais()->SetqCom(c.casas);
        d.CasasDecimais()->SetvUnCom(c.casas);
        d.CasasDecimais()->MaskqCom = d.CasasDecimais()->MaskvUnCom =
            QString::fromLatin1(c.mascara);
        // The second argument true selects the configured formatting. The false call below uses
        // another path.
        EXPECT_EQ(d.FormatarQuantidade(c.valor, true), QString::fromUtf8(c.quantidade)) << c.nome;
        EXPECT_EQ(d.FormatarValorUnitario(c.valor), QString::fromUtf8(c.unitario)) << c.nome;
    }
    // A fresh component with the flag off prints a whole quantity bare ("3"). A fractional one
    // gets two places ("2,50").
    TKvNFeDANFeRL d;
    EXPECT_EQ(d.FormatarQuantidade(3, false), QStringLiteral("3"));
    EXPECT_EQ(d.FormatarQuantidade(2.5, false), QStringLiteral("2,50"));
}

// A negative count is ignored and the previous 3 stays, while zero is accepted as a count.
TEST(DanfeOpcoes, CopiesIgnoreNegativeValues) {
    TKvNFeDANFeRL d;
    d.SetNumCopias(3);
    d.SetNumCopias(-2);
    EXPECT_EQ(d.NumCopias(), 3);
    d.SetNumCopias(0);
    EXPECT_EQ(d.NumCopias(), 0);
}

// PathPDF defaults to the program folder plus "pdf/". SetNomeDocumento splits a full name into
// folder and file. It accepts either separator, trims the spaces around the name and adds ".pdf"
// only when no extension is given. An existing extension keeps its case.
TEST(DanfeOpcoes, DocumentNameAndPdfFolder) {
    QTemporaryDir programa;
    DefinirPastaDoPrograma(programa.path());
    TKvNFeDANFeRL d;
    EXPECT_EQ(d.PathPDF(), PastaComBarra(programa.path()) + QStringLiteral("pdf/"));
    d.SetNomeDocumento(QStringLiteral("C:\\notas\\danfe1"));
    EXPECT_EQ(d.PathPDF(), QStringLiteral("C:\\notas\\"));
    EXPECT_EQ(d.NomeDocumento(), QStringLiteral("danfe1.pdf"));
    d.SetNomeDocumento(QStringLiteral(" /srv/danfes/nota.PDF "));
    EXPECT_EQ(d.PathPDF(), QStringLiteral("/srv/danfes/"));
    EXPECT_EQ(d.NomeDocumento(), QStringLiteral("nota.PDF"));
    d.SetNomeDocumento(QString());
    EXPECT_EQ(d.NomeDocumento(), QStringLiteral("nota.PDF")); // an empty name changes nothing
    // SetPathPDF also splits off a file name when one is given. A bare folder only gains a
    // trailing slash.
    d.SetPathPDF(QStringLiteral("/tmp/saida/arquivo.pdf"));
    EXPECT_EQ(d.PathPDF(), QStringLiteral("/tmp/saida/"));
    EXPECT_EQ(d.NomeDocumento(), QStringLiteral("arquivo.pdf"));
    d.SetPathPDF(QStringLiteral("/tmp/outra"));
    EXPECT_EQ(d.PathPDF(), QStringLiteral("/tmp/outra/"));
    // Resets the program folder so later tests don't resolve paths into this temporary folder,
    // which is removed when the test ends.
    DefinirPastaDoPrograma(QString());
}

// With UsaSeparadorPathPDF, subfolders taken from the first note of the linked component are
// appended to the base folder.
TEST(DanfeOpcoes, PdfFolderSeparatedByTheFirstNote) {
    TKvNFe kvnfe;
    TKvNFeDANFeRL d;
    d.SetKvNFe(&kvnfe);
    d.SetPathPDF(QStringLiteral("/tmp/pdf"));
    d.UsaSeparadorPathPDF = true;
    // With no notes there is nothing to build subfolders from, so the base folder is returned.
    EXPECT_EQ(d.PathPDF(), QStringLiteral("/tmp/pdf/")); // no notes: unchanged
    NotaFiscal& nota = kvnfe.NotasFiscais().Add();
    // PathPDF is worked out on each read, so a note added after the option was set changes the
    // result.
    nota.NFe() = NotaExemplo(1);
    EXPECT_EQ(d.PathPDF(), QStringLiteral("/tmp/pdf/12345678000195/NFe/202401/"));
}

// In portrait, SetExibeEAN(true) is refused. Switching back to portrait turns an enabled EAN off
// again.
TEST(DanfeOpcoes, PortraitNeverShowsEan) {
    TKvNFeDANFeRL d;
    d.SetExibeEAN(true);
    EXPECT_FALSE(d.ExibeEAN());
    d.SetTipoDANFE(tiPaisagem);
    d.SetExibeEAN(true);
    EXPECT_TRUE(d.ExibeEAN());
    d.SetTipoDANFE(tiRetrato);
    EXPECT_FALSE(d.ExibeEAN());
}

// A custom percentage is kept only while the base is ptPersonalizado, and leaving that base resets
// it to 0. With 10 of tax, 100 of products and 200 of note total, ptValorNF gives 10/200×100 = 5
// and ptValorProdutos gives 10/100×100 = 10. A zero base returns 0 instead of dividing by it.
TEST(DanfeOpcoes, CustomTaxPercentageOnlyWithItsBase) {
    TKvNFeDANFeRL d;
    d.SetTributosPercentualPersonalizado(12.5);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    d.SetTributosPercentual(ptPersonalizado);
    d.SetTributosPercentualPersonalizado(12.5);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 12.5);
    EXPECT_EQ(d.ManterVTribPerc(10, 100, 200), 12.5);
    d.SetTributosPercentual(ptValorNF);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    EXPECT_EQ(d.ManterVTribPerc(10, 100, 200), 5);
    d.SetTributosPercentual(ptValorProdutos);
    EXPECT_EQ(d.ManterVTribPerc(10, 100, 200), 10);
    EXPECT_EQ(d.ManterVTribPerc(10, 0, 200), 0);
}

// The link is kept on both sides. Linking the DANFE to another component clears the old
// component's side, and destroying either end or linking nullptr leaves no dangling pointer.
TEST(DanfeVinculo, LinksBothWaysAndRefusesOtherComponents) {
    TKvNFe a, b;
    TKvNFeDANFeRL d;
    d.SetKvNFe(&a);
    EXPECT_EQ(d.KvNFe(), &a);
    EXPECT_EQ(a.DANFE(), &d);
    QObject outro;
    try {
        // Any QObject that is not a TKvNFe raises EKvNFeException and leaves the existing link
        // untouched, as the check after the catch shows.
        d.SetKvNFe(&outro);
        FAIL() << "a component that is not an NF-e component was linked";
    } catch (const EKvNFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("KvDANFE.NFE deve ser do tipo TKvNFe"));
    }
    EXPECT_EQ(d.KvNFe(), &a);
    d.SetKvNFe(&b);
    EXPECT_EQ(a.DANFE(), nullptr);
    EXPECT_EQ(b.DANFE(), &d);
    {
        TKvNFeDANFeRL temporario;
        a.SetDANFE(&temporario);
        EXPECT_EQ(temporario.KvNFe(), &a);
    }
    EXPECT_EQ(a.DANFE(), nullptr); // a destroyed DANFE leaves no link behind
    d.SetKvNFe(nullptr);
    EXPECT_EQ(b.DANFE(), nullptr);
}

// A note added to the linked component takes its tpImp from the DANFE's layout type, which is
// portrait by default.
TEST(DanfeVinculo, NewNotesTakeTheDanfeType) {
    TKvNFe kvnfe;
    TKvNFeDANFeRL d;
    d.SetKvNFe(&kvnfe);
    EXPECT_EQ(kvnfe.NotasFiscais().Add().NFe().Ide.tpImp, tiRetrato);
}

// Each operation this component lacks throws EKvNFeException with its own name in the message. The
// two ImprimirDANFEPDF overloads share one name.
TEST(DanfeOperacoes, NotProvidedOperationsNameThemselves) {
    TKvNFeDANFeRL d;
    const TNFe nota = NotaExemplo(1);
    QBuffer buffer;
    const QList<std::pair<const char*, std::function<void()>>> casos = {
        {"ImprimirDANFEResumido", [&] { d.ImprimirDANFEResumido(&nota); }},
        {"ImprimirDANFEPDF", [&] { d.ImprimirDANFEPDF(&nota); }},
        {"ImprimirDANFEPDF", [&] { d.ImprimirDANFEPDF(buffer, &nota); }},
        {"ImprimirDANFEResumidoPDF", [&] { d.ImprimirDANFEResumidoPDF(&nota); }},
        {"ImprimirEVENTO", [&] { d.ImprimirEVENTO(&nota); }},
        {"ImprimirEVENTOPDF", [&] { d.ImprimirEVENTOPDF(buffer, &nota); }},
        {"ImprimirINUTILIZACAO", [&] { d.ImprimirINUTILIZACAO(&nota); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDF(&nota); }},
    };
    for (const auto& [nome, chamada] : casos) {
        try {
            chamada();
            ADD_FAILURE() << nome << " did not fail";
        } catch (const EKvNFeException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(nome) +
                                       QStringLiteral(" não implementado em: TKvNFeDANFeRL"));
        }
    }
}

// A component whose print fails, to see the cancelled flag come back.
class DanfeQueFalha : public TKvNFeDANFeRL {
public:
    // Records the Cancelada flag at the moment printing starts. The throw then lets the test check
    // that the flag is put back even when printing fails.
    bool canceladaAoImprimir = false;
    void ImprimirDANFE(const TNFe*) override {
        canceladaAoImprimir = Cancelada;
        throw Exception(QStringLiteral("falhou"));
    }
};

// The component's own prints refuse a consumer invoice (NFC-e) as the collection's print
// does, with the same message, before anything is printed or written: its DANFE has a layout
// of its own.
TEST(DanfeOperacoes, AnNFCeIsRefusedByEveryPrint) {
    TNFe nfce = NotaExemplo(1);
    // Model 65 marks the example note as a consumer invoice (NFC-e).
    nfce.Ide.modelo = 65;
    const QString mensagem = QStringLiteral("DANFE NFC-e não implementado: a nota 1234 é uma "
                                            "NFC-e (modelo 65) e não foi impressa.");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nfce.pdf"));
    // The report fonts are registered before any report is built, so a refusal cannot be blamed on
    // missing fonts.
    registerReportFonts();
    TKvNFeDANFeRL danfe;
    const TNFe nfe = NotaExemplo(1);
    const QList<std::pair<const char*, std::function<void()>>> impressoes = {
        {"ImprimirDANFE", [&] { danfe.ImprimirDANFE(&nfce); }},
        {"SalvarPDF",
         [&] { TfrlDANFeRL::SalvarPDF(&danfe, &nfce, arquivo, TfrlDANFeRLRetrato::Criar); }},
        {"SalvarPDF into a stream",
         [&] {
             QBuffer buffer;
             buffer.open(QIODevice::WriteOnly);
             TfrlDANFeRL::SalvarPDF(&danfe, &nfce, buffer, TfrlDANFeRLRetrato::Criar);
             // The stream is still empty, so the refusal comes before any byte is written.
             EXPECT_EQ(buffer.size(), 0);
         }},
        {"a job with an NF-e before the NFC-e",
         [&] {
             // The NF-e ahead of the NFC-e in the same job is not printed either: the whole job is
             // refused before a preview opens.
             TfrlDANFeRL::Imprimir(&danfe, {&nfe, &nfce}, TfrlDANFeRLRetrato::Criar);
         }},
    };
    for (const auto& [nome, imprimir] : impressoes) {
        SCOPED_TRACE(nome);
        bool previa = false;
        // A zero-delay single-shot timer fires once the event loop runs. If a modal preview has
        // opened, the timer closes it so the test cannot hang, and records that it opened.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* aberta = QApplication::activeModalWidget()) {
                previa = true;
                aberta->close();
            }
        });
        timer.start(0);
        try {
            imprimir();
            ADD_FAILURE() << "printed";
        } catch (const EKvNFeException& e) {
            EXPECT_EQ(e.message(), mensagem);
        }
        // Runs pending events so the timer fires even when the print call never entered an event
        // loop.
        QApplication::processEvents();
        EXPECT_FALSE(previa);
    }
    // None of the file-saving paths left a PDF behind.
    EXPECT_FALSE(QFile::exists(arquivo));
}

// ImprimirDANFECancelado sets Cancelada only for the duration of the print call. It restores false
// even when ImprimirDANFE throws.
TEST(DanfeOperacoes, CancelledFlagOnlyWhilePrinting) {
    DanfeQueFalha d;
    const TNFe nota = NotaExemplo(1);
    EXPECT_THROW(d.ImprimirDANFECancelado(&nota), Exception);
    EXPECT_TRUE(d.canceladaAoImprimir);
    EXPECT_FALSE(d.Cancelada);
}

TEST(DanfeOperacoes, EmptyCollectionPrintsNothing) {
    TKvNFe kvnfe;
    TKvNFeDANFeRL d;
    d.SetKvNFe(&kvnfe);
    // SalvarDaPrevia returns an empty result when no preview window appeared to save from.
    QTemporaryDir dir;
    // No preview opens: nothing to print.
    EXPECT_TRUE(
        SalvarDaPrevia([&] { kvnfe.NotasFiscais().Imprimir(); }, dir, QStringLiteral("vazio"))
            .isEmpty());
}
