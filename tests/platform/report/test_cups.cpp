// The printer object against a real CUPS: a private cupsd with queues whose devices are
// loopback sockets this test listens on, so the printed job comes back as bytes to read.
#include "cupstestutil.h"
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rpprinter.h"
#include "posprinter/util/kvexception.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using CupsTest = TesteComCups;

} // namespace

TEST_F(CupsTest, SelectsTheQueueByNameAndPrintsTheJobToIt) {
    const QString kQueue = QString::fromLatin1(CupsDeTeste::kFilaCrua);
    ASSERT_TRUE(ReportPrinter::printerNames().contains(kQueue))
        << ReportPrinter::printerNames().join(QLatin1Char(',')).toStdString();
    ReportPrinter& printer = reportPrinter();
    printer.setPrinterName(kQueue);
    EXPECT_EQ(printer.printerName(), kQueue);
    EXPECT_FALSE(printer.duplexSupported()); // a raw queue offers no duplex
    printer.setCopies(1);

    Report r;
    r.title = QStringLiteral("Pedido 77");
    r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 2; });
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 700);
    auto* l = band->add<ReportSystemInfo>(QStringLiteral("p"), QRectF(0, 0, 300, 16));
    l->info = ReportSystemInfo::Info::PageOfLast;
    l->text = QStringLiteral("Impresso fl. ");
    ASSERT_TRUE(r.print());

    const QByteArray job = cups->ReceberTrabalho(CupsDeTeste::kFilaCrua);
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(64).toStdString();
    QTemporaryDir out;
    QFile f(out.filePath(QStringLiteral("job.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job);
    f.close();
    const QList<PdfWord> words = pdfWords(f.fileName());
    EXPECT_EQ(pdfPageCount(f.fileName()), 2);
    EXPECT_EQ(pageText(words, 2), QStringLiteral("Impresso fl. 2/2"));
}

// A printer cannot print on the edge of its paper: the margins it cannot print in come from
// the queue (its PPD's printable area), none from a queue that prints to the edges or from
// printing to a file.
TEST_F(CupsTest, MinimumMarginsComeFromThePrinter) {
    ReportPrinter& printer = reportPrinter();
    const QSizeF a4(mmToPx(210), mmToPx(297));
    printer.setPrinterName(QString::fromLatin1(CupsDeTeste::kFilaComMargens));
    const ReportMargins m = printer.minimumMargins(a4);
    for (double lado : {m.top, m.bottom, m.left, m.right})
        EXPECT_NEAR(lado, CupsDeTeste::kMargemMm, 0.1);
    // Asking changes nothing the printer was set to.
    EXPECT_EQ(printer.printerName(), QString::fromLatin1(CupsDeTeste::kFilaComMargens));

    printer.setPrinterName(QString::fromLatin1(CupsDeTeste::kFilaCrua));
    const ReportMargins crua = printer.minimumMargins(a4);
    EXPECT_EQ(crua.top + crua.bottom + crua.left + crua.right, 0);

    printer.setPrinterName(QString::fromLatin1(CupsDeTeste::kFilaComMargens));
    QTemporaryDir out;
    printer.setOutputFileName(out.filePath(QStringLiteral("arquivo.pdf")));
    const ReportMargins arquivo = printer.minimumMargins(a4);
    EXPECT_EQ(arquivo.top + arquivo.bottom + arquivo.left + arquivo.right, 0);
    printer.setOutputFileName(QString());
}

// A queue that takes no jobs: told to refuse them (cupsreject) or stopped (cupsdisable, where
// the job would wait and come out at some unknown time). Printing is an error naming the queue
// and the reason it was given, and no job reaches the queue.
TEST_F(CupsTest, AQueueThatTakesNoJobsIsAnErrorNamingItAndItsReason) {
    struct Caso {
        const char* nome;
        const char* recusa;
        const char* volta;
        QString erro; // how the message starts
    };
    const QString fila = QString::fromLatin1(CupsDeTeste::kFilaCrua);
    const Caso casos[] = {
        {"refuses jobs", "cupsreject", "cupsaccept",
         QStringLiteral("Erro ao enviar o trabalho para a impressora %1: ").arg(fila)},
        {"stopped", "cupsdisable", "cupsenable",
         QStringLiteral("Impressora %1 está parada").arg(fila)},
    };
    reportPrinter().setPrinterName(fila);
    reportPrinter().setCopies(1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int antes = cups->TrabalhosRecebidos(CupsDeTeste::kFilaCrua);
        cups->Comando(caso.recusa, {QStringLiteral("-r"), QStringLiteral("troca de toner"), fila});
        Report r;
        r.title = QStringLiteral("Pedido 78");
        r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 1; });
        r.addBand(BandType::Detail, QStringLiteral("b"), 100)
            ->add<ReportLabel>(QStringLiteral("l"), QRectF(0, 0, 300, 16))
            ->text = QStringLiteral("recusado");
        QString erro;
        try {
            r.print();
        } catch (const Exception& e) {
            erro = e.message();
        }
        cups->Comando(caso.volta, {fila});
        EXPECT_TRUE(erro.startsWith(caso.erro)) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("troca de toner"))) << erro.toStdString();
        EXPECT_EQ(cups->TrabalhosRecebidos(CupsDeTeste::kFilaCrua), antes);
    }
}
