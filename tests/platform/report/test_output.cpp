// Where a prepared job goes: PDF files and streams with document information, RTF, the
// printer object, the output-options dialog and the preview.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"
#include "platform/report/rppreview.h"
#include "platform/report/rpprinter.h"
#include "platform/report/rprtf.h"
#include "platform/report/rpsystem.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_ansi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTimer>

namespace {

// The fixture's report has three records, each with a 600 px detail band. Two such bands do not
// fit one page body, so the job has three pages. The PageOfLast label prints "Página X/3" on each
// page.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        ASSERT_TRUE(dir.isValid());
        r.title = QStringLiteral("Pedido 12");
        r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 3; });
        auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 600);
        auto* l = band->add<ReportSystemInfo>(QStringLiteral("p"), QRectF(0, 0, 300, 16));
        l->info = ReportSystemInfo::Info::PageOfLast;
        l->text = QStringLiteral("Página ");
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    Report r; // three pages
};

// A ReportSystem whose window titles are the ones the dialog tests expect. It offers PDF and RTF
// as file formats, each with a description and a file pattern.
ReportSystem deskSystem() {
    ReportSystem system;
    system.titleSetup = QStringLiteral("Opções de Saida");
    system.titlePreview = QStringLiteral("Visualizar Relatorio");
    system.renderers = {
        {ReportFileFormat::Pdf, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf")},
        {ReportFileFormat::Rtf, QStringLiteral("Rich Text Format (RTF)"), QStringLiteral("*.rtf")}};
    return system;
}

} // namespace

TEST_F(OutputTest, PdfCarriesTheDocumentInformationToFilesAndStreams) {
    // The filter writes from r.pages(), so the report must be prepared first.
    r.prepare();
    ReportPdfFilter filter;
    filter.title = QStringLiteral("DANFE - Nota fiscal nº 000.001.234");
    filter.creator = QStringLiteral("Componente NF-e");
    filter.keywords =
        QStringLiteral("Número: 000.001.234; Data de emissão: 05/03/2024; Valor total: 1.234,50");
    filter.subject = QStringLiteral("Assunto");
    filter.author = QStringLiteral("Autor");

    QByteArray bytes;
    // The stream overload writes into memory. The bytes are then saved to a file only so that
    // pdfinfo and the text reader can open them.
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    filter.writePages(r.pages(), stream);
    QFile out(file(QStringLiteral("stream.pdf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QMap<QString, QString> info = pdfInfo(out.fileName());
    EXPECT_EQ(info.value(QStringLiteral("Title")), filter.title);
    EXPECT_EQ(info.value(QStringLiteral("Creator")), filter.creator);
    EXPECT_EQ(info.value(QStringLiteral("Keywords")), filter.keywords);
    EXPECT_EQ(info.value(QStringLiteral("Subject")), filter.subject);
    EXPECT_EQ(info.value(QStringLiteral("Author")), filter.author);
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("3"));
    // The creation date is filled in even though the filter was never given one.
    EXPECT_FALSE(info.value(QStringLiteral("CreationDate")).isEmpty());
    EXPECT_EQ(pageText(pdfWords(out.fileName()), 3), QStringLiteral("Página 3/3"));

    // The "missing" directory is never created, so writing to this file name throws.
    filter.fileName = file(QStringLiteral("missing/x.pdf"));
    EXPECT_THROW(filter.writePages(r.pages()), Exception);
}

TEST_F(OutputTest, RtfReadsBackWithItsTextsAndPages) {
    r.prepare();
    const QString name = file(QStringLiteral("job.rtf"));
    writeRtfFile(r.pages(), name);
    // unrtf writes the document's characters in its code page (1252).
    const QString text =
        AnsiParaTexto(runTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), name}));
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1/3").arg(p))) << text.toStdString();
    // Three pages become three RTF sections with two section breaks between them.
    EXPECT_EQ(renderRtf(r.pages()).count("\\sect\\sectd"), 2);
}

TEST_F(OutputTest, OutputOptionsSendTheJobToTheChosenFileFormat) {
    ReportSystem system = deskSystem();
    QString seenTitle;
    for (ReportFileFormat format : {ReportFileFormat::Pdf, ReportFileFormat::Rtf}) {
        const QString name = file(format == ReportFileFormat::Pdf ? "o.pdf" : "o.rtf");
        // The setup hook runs in place of the output-options dialog. It checks the dialog's
        // default choice, sets a file destination in this loop's format and returns true for OK.
        // The hook is replaced on each pass so that it captures that pass's format and name.
        system.setupHook = [&](ReportOutputDialog& dialog) {
            seenTitle = dialog.windowTitle();
            EXPECT_EQ(dialog.choice().destination, ReportDestination::Preview); // the default
            dialog.setChoice({ReportDestination::File, 1, format, name});
            return true;
        };
        // The report was not prepared in this test, yet the PDF has three pages.
        ASSERT_TRUE(system.execute(r));
        EXPECT_EQ(seenTitle, QStringLiteral("Opções de Saida"));
        ASSERT_TRUE(QFile::exists(name));
    }
    EXPECT_EQ(pdfPageCount(file(QStringLiteral("o.pdf"))), 3);
    EXPECT_TRUE(QFile(file(QStringLiteral("o.rtf"))).open(QIODevice::ReadOnly));

    // A hook that returns false acts as Cancel: execute returns false and writes nothing.
    system.setupHook = [](ReportOutputDialog&) { return false; }; // Cancel
    EXPECT_FALSE(system.execute(r));
    // A file destination with no file name makes execute throw.
    system.setupHook = [](ReportOutputDialog& d) {
        d.setChoice({ReportDestination::File, 1, ReportFileFormat::Pdf, QString()});
        return true;
    };
    EXPECT_THROW(system.execute(r), Exception);
}

TEST_F(OutputTest, PreviewShowsTheJobAndSavesItThroughTheDefaultFilter) {
    ReportSystem system = deskSystem();
    system.previewMaximized = true;
    system.setupHook = [](ReportOutputDialog&) { return true; };
    ReportPdfFilter defaults;
    defaults.creator = QStringLiteral("Componente NF-e");
    // The default filter is a pointer to this local, so it is cleared right after execute. Its
    // creator reaches the saved PDF, while the title comes from the report's title.
    setDefaultReportFilter(&defaults);
    int pages = 0, shown = 0;
    QString title;
    const QString saved = file(QStringLiteral("preview.pdf"));
    // The preview hook drives the preview in place of a user. goToPage(99) stays at the last page,
    // 3. The job is saved through the default filter and the window is then closed with reject.
    system.previewHook = [&](ReportPreview& preview) {
        title = preview.windowTitle();
        pages = preview.pageCount();
        preview.goToPage(3);
        shown = preview.currentPage();
        preview.goToPage(99); // clamps
        EXPECT_EQ(preview.currentPage(), 3);
        EXPECT_FALSE(preview.pagePixmap().isNull());
        EXPECT_TRUE(preview.isModal());
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        preview.saveJobTo(saved);
        preview.reject();
    };
    // Rejecting the preview still makes execute return true.
    ASSERT_TRUE(system.execute(r));
    setDefaultReportFilter(nullptr);
    EXPECT_EQ(title, QStringLiteral("Visualizar Relatorio"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(shown, 3);
    const QMap<QString, QString> info = pdfInfo(saved);
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Componente NF-e"));
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Pedido 12"));
}

TEST_F(OutputTest, DialogRunnerRunsTheOutputOptionsAndThePreviewInTurn) {
    ReportSystem system = deskSystem();
    system.previewMaximized = true;
    QStringList seen;
    const QString saved = file(QStringLiteral("runner.pdf"));
    // No event loop runs: the runner answers each window as a scripted user would.
    system.execDialog = [&](QDialog& dialog) {
        seen << QString::fromLatin1(dialog.metaObject()->className()) + QLatin1Char('/') +
                    dialog.windowTitle();
        if (auto* options = qobject_cast<ReportOutputDialog*>(&dialog)) {
            EXPECT_EQ(options->choice().destination, ReportDestination::Preview);
            options->accept();
        } else if (auto* preview = qobject_cast<ReportPreview*>(&dialog)) {
            EXPECT_EQ(preview->pageCount(), 3);
            EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
            preview->saveJobTo(saved);
            preview->reject();
        }
        return dialog.result();
    };
    ASSERT_TRUE(system.execute(r));
    EXPECT_EQ(seen, QStringList({QStringLiteral("ReportOutputDialog/Opções de Saida"),
                                 QStringLiteral("ReportPreview/Visualizar Relatorio")}));
    EXPECT_EQ(pdfPageCount(saved), 3);

    // Cancelled through the runner: nothing else is shown.
    seen.clear();
    // Rejecting the first window, the output options, makes execute return false, and the preview
    // is never shown.
    system.execDialog = [&](QDialog& dialog) {
        seen << dialog.windowTitle();
        dialog.reject();
        return dialog.result();
    };
    EXPECT_FALSE(system.execute(r));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Opções de Saida")});

    // A setup hook still answers the options; the runner then shows only the preview.
    seen.clear();
    // With a setup hook, the options dialog never reaches the runner. The runner still rejects
    // whatever it gets, so the preview closes at once, and execute returns true as with any closed
    // preview.
    system.setupHook = [](ReportOutputDialog&) { return true; };
    ASSERT_TRUE(system.execute(r));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Visualizar Relatorio")});
}

TEST_F(OutputTest, ModalPreviewHasTheReportsCaption) {
    r.previewCaption = QStringLiteral("DANFe");
    QString caption;
    // A zero-time single shot fires only once the modal preview's event loop is running. It reads
    // that window's title and closes it so that previewModal returns.
    QTimer::singleShot(0, [&caption] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        caption = modal->windowTitle();
        modal->close();
    });
    r.previewModal();
    EXPECT_EQ(caption, QStringLiteral("DANFe"));
}

TEST_F(OutputTest, PrinterObjectPrintsTheJobAndRefusesUnknownPrinters) {
    // reportPrinter() returns one shared object, so this test restores copies to 1 and clears the
    // output file name before it ends. An unknown printer name is refused with an exception.
    ReportPrinter& printer = reportPrinter();
    EXPECT_THROW(printer.setPrinterName(QStringLiteral("impressora-que-nao-existe")), Exception);
    printer.setCopies(2);
    EXPECT_EQ(printer.copies(), 2);
    printer.setCopies(1);
    const QString name = file(QStringLiteral("printed.pdf"));
    // With an output file name set, print writes the job to that PDF rather than to a queue.
    printer.setOutputFileName(name);
    r.printDialog = false;
    QList<int> progress;
    // progress is called once for each page printed, in order.
    r.progress = [&progress](int page) { progress << page; };
    EXPECT_TRUE(r.print());
    printer.setOutputFileName(QString());
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    const QList<PdfWord> words = pdfWords(name);
    EXPECT_EQ(pdfPageCount(name), 3);
    EXPECT_EQ(pageText(words, 2), QStringLiteral("Página 2/3"));
    // The printed page keeps the layout's positions.
    EXPECT_NEAR(findWord(words, QStringLiteral("Página"), 1)->left, mmToPx(10), 0.6);
}

TEST_F(OutputTest, CancellingThePrintDialogPrintsNothing) {
    const QString name = file(QStringLiteral("never.pdf"));
    reportPrinter().setOutputFileName(name);
    r.printDialog = true;
    QString dialogClass;
    // The single shot finds the modal window that print opens, records its class and closes it.
    // Closing counts as cancelling, so print returns false and the file is never created.
    QTimer::singleShot(0, [&dialogClass] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        dialogClass = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    EXPECT_FALSE(r.print());
    // The printer object is shared, so its output file name is cleared again for later tests.
    reportPrinter().setOutputFileName(QString());
    EXPECT_TRUE(dialogClass.contains(QStringLiteral("PrintDialog"))) << dialogClass.toStdString();
    EXPECT_FALSE(QFile::exists(name));
}
