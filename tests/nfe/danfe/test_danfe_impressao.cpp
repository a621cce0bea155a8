// Printing DANFEs: several notes in one job, the preview and print-dialog rules, the printer
// settings, rescaling, the logo, the PDF helpers, and the road from loaded XML documents
// through the NF-e component.
#include "test_danfe_nota.h"

#include "nfe/danfe/kvdanfe_chave.h"
#include "nfe/reader/kvnfe_componente.h"
#include "platform/report/rpmetrics.h"
#include "platform/report/rpprinter.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_pasta.h"
#include "tests/nfe/nfe_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QScreen>

namespace {

// The key has 44 characters: a fixed 25-character prefix, the number padded to 9 digits, and a
// fixed 10-character tail. For example, Chave(2) holds 000000002, so each note's key can be told
// apart on the printed pages.
QString Chave(int numero) {
    return QStringLiteral("3124011234567800019555001%1%2")
        .arg(numero, 9, 10, QLatin1Char('0'))
        .arg(QStringLiteral("1000012345"));
}

// The note is wrapped in an nfeProc envelope, with the key for this number and the given count of
// items.
QString Xml(int numero, int itens) {
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.chave = Chave(numero);
    o.itens = itens;
    return GerarNFe(o);
}

// Runs `acao` while a modal dialog of type T is expected: `resposta` answers it. Returns
// whether one appeared.
template <typename T>
bool ComDialogo(const std::function<void()>& acao, const std::function<void(T&)>& resposta) {
    // The zero-delay single-shot timer only fires once an event loop runs, such as the loop of a
    // modal dialog opened inside acao. It then answers the active modal widget only if that widget
    // is a T.
    bool apareceu = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            apareceu = true;
            resposta(*d);
        }
    });
    // The timer is started before acao because acao blocks inside the dialog's loop until the
    // dialog is answered.
    timer.start(0);
    acao();
    // This is false if the timer found no modal T, or if acao returned before any event loop let
    // the timer fire.
    return apareceu;
}

} // namespace

TEST(DanfeImpressao, ThreeNotesOneJobEachNumberedFromOne) {
    TKvNFe kvnfe;
    TKvNFeDANFeRL danfe;
    danfe.SetKvNFe(&kvnfe);
    // There is a CRLF between the first two documents and nothing between the second and the
    // third, so loading must split both ways.
    ASSERT_TRUE(kvnfe.NotasFiscais().LoadFromString(Xml(1, 2) + QStringLiteral("\r\n") +
                                                    Xml(2, 110) + Xml(3, 1)));
    ASSERT_EQ(kvnfe.NotasFiscais().Count(), 3);
    QTemporaryDir dir;
    const DanfeLido d = LerDanfe(
        SalvarDaPrevia([&] { kvnfe.NotasFiscais().Imprimir(); }, dir, QStringLiteral("tres")));
    // The 110-item note needs at least two pages, and each of the other notes needs one.
    ASSERT_GE(d.paginas, 4);
    // The first and the third note take one page each, so every other page belongs to the second.
    const int paginasDaSegunda = d.paginas - 2;
    QStringList contadores;
    QStringList chaves;
    for (int p = 1; p <= d.paginas; ++p) {
        const QString t = d.Texto(p);
        const qsizetype fl = t.indexOf(QStringLiteral("fl. "));
        // The counter text runs from "fl. " to the next space after it, for example "fl. 2/3".
        contadores << t.mid(fl, t.indexOf(u' ', fl + 4) - fl);
        // Every key found on a page adds an entry, so a page that showed two keys would make the
        // lists differ.
        for (int n = 1; n <= 3; ++n)
            if (t.contains(FormatarChaveAcesso(Chave(n))))
                chaves << QString::number(n);
    }
    // The counter restarts for each note: "fl. 1/1", then 1 to N out of N for the second note,
    // then "fl. 1/1" again.
    QStringList esperados = {QStringLiteral("fl. 1/1")};
    QStringList chavesEsperadas = {QStringLiteral("1")};
    for (int p = 1; p <= paginasDaSegunda; ++p) {
        esperados << QStringLiteral("fl. %1/%2").arg(p).arg(paginasDaSegunda);
        chavesEsperadas << QStringLiteral("2");
    }
    esperados << QStringLiteral("fl. 1/1");
    chavesEsperadas << QStringLiteral("3");
    EXPECT_EQ(contadores, esperados);
    EXPECT_EQ(chaves, chavesEsperadas);
    // The recipient of the XML documents, accents and ampersand decoded.
    EXPECT_TRUE(d.Texto(1).contains(QStringLiteral("José da Conceição & Filhos")));
    // The preview's filter is the engine's default only while the preview is open.
    EXPECT_EQ(defaultReportFilter()->creator, QString());
}

TEST(DanfeImpressao, PrintingNeedsTheLink) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(Xml(1, 1));
    // Without SetKvNFe linking a DANFE, printing throws.
    EXPECT_THROW(kvnfe.NotasFiscais().Imprimir(), EKvNFeException);
}

TEST(DanfeImpressao, PreviewNeverShowsThePrintDialog) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    danfe.MostraSetup = true;
    QTemporaryDir dir;
    // MostraSetup is on, yet the run through the preview still completes and yields a non-empty
    // PDF.
    EXPECT_FALSE(DanfePdf(danfe, {&nota}, dir, QStringLiteral("previa")).isEmpty());
}

TEST(DanfeImpressao, PrinterSettings) {
    Report report;
    ReportPrinter& impressora = reportPrinter();
    // The printer starts at 4 copies, so a result of 4 proves that a copy count of 0 left it
    // untouched.
    impressora.setCopies(4);
    TKvNFeDANFeRL danfe;
    danfe.SetNumCopias(0);
    danfe.MostraStatus = false;
    TDFeReportFortes::AjustarReport(report, danfe);
    EXPECT_EQ(impressora.copies(), 4); // 0 copies: the printer as it is
    EXPECT_FALSE(report.showProgress);
    EXPECT_FALSE(report.printDialog);
    danfe.SetNumCopias(1);
    danfe.MostraPreview = false;
    danfe.MostraSetup = true;
    TDFeReportFortes::AjustarReport(report, danfe);
    EXPECT_EQ(impressora.copies(), 1);
    EXPECT_TRUE(report.printDialog);
    // A printer name that doesn't exist makes AjustarReport throw.
    danfe.Impressora = QStringLiteral("IMPRESSORA-QUE-NAO-EXISTE");
    EXPECT_THROW(TDFeReportFortes::AjustarReport(report, danfe), Exception);
    // The margins expected here (right 5.1, top 8) are what a default TKvNFeDANFeRL yields, set
    // even after the failed AjustarReport.
    TDFeReportFortes::AjustarMargem(report, danfe);
    EXPECT_DOUBLE_EQ(report.margins.right, 5.1);
    EXPECT_DOUBLE_EQ(report.margins.top, 8);
}

TEST(DanfeImpressao, RescaledForm) {
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    danfe.AlterarEscalaPadrao = true;
    // The expected width is 273 × 120 / logical dpi; at 96 dpi that is 32760 / 96 = 341.25.
    danfe.NovaEscala = 120;
    TfrlDANFeRLRetrato* criado = nullptr;
    double largura = 0;
    QTemporaryDir dir;
    // Looked at while the preview is open, before it is saved and closed.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The form exists only once the factory has run. If the timer fires before that, the width
        // stays 0 and the check fails.
        if (criado)
            largura = criado->Modelo().Controle(QStringLiteral("rliEmitente"))->rect.width();
    });
    timer.start(0);
    SalvarDaPrevia(
        [&] {
            TfrlDANFeRL::Imprimir(&danfe, {&nota}, [&] {
                auto form = std::make_unique<TfrlDANFeRLRetrato>();
                // A raw pointer is kept for the timer, while Imprimir owns the form through the
                // unique_ptr.
                criado = form.get();
                return form;
            });
        },
        dir, QStringLiteral("escala"));
    const double tela = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    EXPECT_NEAR(largura, 273 * 120 / tela, 0.01);
}

TEST(DanfeImpressao, LogoFromFileOrBitmapText) {
    QTemporaryDir dir;
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    const QString bmp = dir.filePath(QStringLiteral("logo.bmp"));
    const QString texto = dir.filePath(QStringLiteral("nao-e-imagem.png"));
    imagem.save(png);
    imagem.save(bmp);
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("texto");
    f.close();
    QFile b(bmp);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // The BMP's bytes are passed as text, so CarregarLogo must accept the image data itself and
    // not only a file path.
    const QString bitmapComoTexto = AnsiParaTexto(b.readAll());
    struct Caso {
        const char* nome;
        QString logo;
        bool carrega;
    } casos[] = {
        {"empty", QStringLiteral("  "), false},
        {"picture file", png, true},
        {"bitmap data as text", bitmapComoTexto, true},
        {"missing file", dir.filePath(QStringLiteral("sumiu.bmp")), false},
        {"file that is no picture", texto, false},
    };
    Report report;
    // One bare image control in a header band is reused across all cases.
    ReportImage* logo = report.addBand(BandType::Header, QStringLiteral("b"), 10)
                            ->add<ReportImage>(QStringLiteral("logo"), QRectF(0, 0, 10, 10));
    for (const Caso& c : casos) {
        EXPECT_EQ(TDFeReportFortes::CarregarLogo(*logo, c.logo), c.carrega) << c.nome;
        // The picture is null exactly when loading fails. After the bitmap data has loaded, the
        // missing file must leave it null again, so a failed load clears the previous picture.
        EXPECT_EQ(logo->picture.isNull(), !c.carrega) << c.nome;
    }
    // Without a logo the address takes the whole issuer box.
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    // Without a logo, the address starts at 8 with width 258. With the PNG logo below, it starts
    // at 80.
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rlmEndereco"))->rect.left(), 8);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rlmEndereco"))->rect.width(), 258);
    danfe.Logo = png;
    form = FormularioPreparado(danfe, nota);
    EXPECT_EQ(form->Modelo().Controle(QStringLiteral("rlmEndereco"))->rect.left(), 80);
}

TEST(DanfeImpressao, PdfFilterNeedsAFileAndItsFolder) {
    TKvNFeDANFeRL danfe;
    ReportPdfFilter filtro;
    try {
        // A file name of blanks only counts as missing.
        TDFeReportFortes::AjustarFiltroPDF(filtro, danfe, QStringLiteral("  "));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    }
    try {
        // The folder can't be created under /proc, and the message names the folder, not the file.
        TDFeReportFortes::AjustarFiltroPDF(filtro, danfe, QStringLiteral("/proc/nao/pode/a.pdf"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Erro ao gerar PDF. Diretório: /proc/nao/pode não pode ser criado"));
    }
    QTemporaryDir dir;
    DefinirPastaDoPrograma(dir.path());
    // A relative name is resolved against the program folder.
    TDFeReportFortes::AjustarFiltroPDF(filtro, danfe, QStringLiteral("nota.pdf"));
    EXPECT_EQ(filtro.fileName, PastaComBarra(dir.path()) + QStringLiteral("nota.pdf"));
    // Missing subfolders along the path are created.
    TDFeReportFortes::AjustarFiltroPDF(filtro, danfe, dir.filePath(QStringLiteral("a/b/nota.pdf")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b"))).exists());
    // The program folder is reset so later tests don't resolve against the temporary folder.
    DefinirPastaDoPrograma(QString());
}

TEST(DanfeImpressao, SavedPdfCarriesTheNotesInformation) {
    QTemporaryDir dir;
    const TNFe nota = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    danfe.MostraStatus = false;
    const QString arquivo = dir.filePath(QStringLiteral("salvo/nota.pdf"));
    // The "salvo" folder doesn't exist yet, so the save must create it for pdfInfo to read the
    // file.
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, arquivo, TfrlDANFeRLRetrato::Criar);
    const QMap<QString, QString> info = pdfInfo(arquivo);
    EXPECT_EQ(info.value(QStringLiteral("Title")),
              QStringLiteral("DANFE - Nota fiscal nº 000.001.234"));
    EXPECT_EQ(
        info.value(QStringLiteral("Keywords")),
        QStringLiteral("Número:000.001.234; Data de emissão: 15/01/2024; Destinatário: MARIA DA "
                       "SILVA; CNPJ: 12345678909; Valor total: 21,00"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Componente NF-e"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The same save can also write to any QIODevice; the data must start with the PDF header.
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, buffer, TfrlDANFeRLRetrato::Criar);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
}

TEST(DanfeImpressao, AFailingFormEndsThePrintAndFreesEveryForm) {
    const TNFe a = NotaExemplo(1);
    const TNFe b = NotaExemplo(1);
    TKvNFeDANFeRL danfe;
    int vivos = 0;
    // Contado counts the forms alive, so the test can tell whether each one was destroyed.
    struct Contado : TfrlDANFeRLRetrato {
        int& vivos;
        explicit Contado(int& v) : vivos(v) { ++vivos; }
        ~Contado() override { --vivos; }
    };
    int criados = 0;
    EXPECT_THROW(TfrlDANFeRL::Imprimir(&danfe, {&a, &b},
                                       [&]() -> std::unique_ptr<TfrlDANFeRL> {
                                           auto form = std::make_unique<Contado>(vivos);
                                           // Only the second form's beforePrint throws, so the
                                           // first form has already been created and printed when
                                           // the failure hits.
                                           if (++criados == 2)
                                               form->RLNFe()->beforePrint = [](Report&, bool&) {
                                                   throw Exception(QStringLiteral("falha"));
                                               };
                                           return form;
                                       }),
                 Exception);
    // The exception stops the job at the second form, and no third form is requested.
    EXPECT_EQ(criados, 2);
    // Both forms, the one that printed and the one that failed, must be freed.
    EXPECT_EQ(vivos, 0);
    // The default report filter's creator is empty again even after the failure.
    EXPECT_EQ(defaultReportFilter()->creator, QString());
}

namespace {

// A note whose values fill their boxes: the freight mode's long name, a total and weights
// with their decimals.
TNFe NotaDeValoresJustos() {
    TNFe nota = NotaExemplo(1);
    // The freight mode's long name and the decimals of the total and weights are the values these
    // tests need to see drawn whole.
    nota.Transp.modFrete = mfContaDestinatario;
    nota.Total.ICMSTot.vNF = Moeda("129.9");
    TVolCollectionItem& v = nota.Transp.Vol.New();
    v.qVol = 1;
    v.pesoB = Moeda("0.45");
    v.pesoL = Moeda("0.45");
    return nota;
}

// Whether the word's last letter is drawn: the right end of its box holds ink.
bool FimDesenhado(const QImage& pagina, const PdfWord& w, double dpi) {
    // k scales 96-dpi word coordinates to the rendered page's pixels (at 300 dpi, k is 3.125). The
    // box checked is the last 2 units of the word's width, inset 1 unit at the top and bottom.
    const double k = dpi / 96;
    const QRect fim =
        QRectF((w.left + w.width - 2) * k, (w.top + 1) * k, 2 * k, (w.height - 2) * k).toRect();
    for (int y = fim.top(); y <= fim.bottom(); ++y)
        for (int x = fim.left(); x <= fim.right(); ++x)
            if (qGray(pagina.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

// A saved PDF draws every value whole: no value box is narrowed for the PDF, so "1 -
// DESTINATARIO" keeps its last letter.
TEST(DanfeImpressao, SavedPdfDrawsEveryValueWhole) {
    registerReportFonts();
    const TNFe nota = NotaDeValoresJustos();
    TKvNFeDANFeRL danfe;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("valores.pdf"));
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, arquivo, TfrlDANFeRLRetrato::Criar);
    const QList<PdfWord> palavras = pdfWords(arquivo);
    // The page is rendered at 300 dpi, which matches the dpi passed to FimDesenhado.
    const QImage pagina = pdfPageImage(arquivo, 1, 300);
    for (const QString& valor :
         {QStringLiteral("DESTINATARIO"), QStringLiteral("129,90"), QStringLiteral("0,450"),
          QStringLiteral("SILVA"), QStringLiteral("12.345.678/0001-95")}) {
        const PdfWord* w = findWord(palavras, valor);
        // The test stops if a word is missing, because FimDesenhado needs its box.
        ASSERT_TRUE(w) << valor.toStdString();
        EXPECT_TRUE(FimDesenhado(pagina, *w, 300)) << valor.toStdString();
    }
}

// The preview draws the same pages: a text that fits its box by measure is never clipped to
// it, so where the screen draws the font a little wider than measured, the last digit still
// shows ("129,90", not "129,9(").
TEST(DanfeImpressao, TextsThatFitTheirBoxesAreNeverClipped) {
    // Values that fit their boxes must be drawn unclipped: a clip rect that
    // rounds a pixel short used to shave the descenders and the last digit.
    const TNFe nota = NotaDeValoresJustos();
    TKvNFeDANFeRL danfe;
    auto form = FormularioPreparado(danfe, nota);
    QStringList vistos;
    // Only the text items on the first page are checked.
    for (const PageItem& item : form->RLNFe()->pages().first().items) {
        if (item.kind != PageItem::Kind::Text)
            continue;
        if (item.text != QLatin1String("129,90") && item.text != QLatin1String("0,450"))
            continue;
        vistos << item.text;
        EXPECT_FALSE(item.clip) << item.text.toStdString();
        // The measured width fits the box, which makes these exactly the texts that must not be
        // clipped.
        EXPECT_LE(ReportMetrics::textWidth(item.font, item.text), item.rect.width())
            << item.text.toStdString();
    }
    EXPECT_EQ(vistos.size(), 3) << vistos.join(u' ').toStdString(); // total, two weights
}
