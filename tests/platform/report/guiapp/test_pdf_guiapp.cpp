// Writing a PDF needs no widgets: under a QGuiApplication the filter writes its pages, and
// the progress window, which is a widget, is simply not shown.
#include "tests/platform/report/reporttestutil.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

TEST(PdfSemWidgets, WritesWithItsProgressAskedFor) {
    registerReportFonts();
    Report r;
    r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 3; });
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 500);
    band->add<ReportLabel>(QStringLiteral("l"), QRectF(0, 0, 300, 16))->text =
        QStringLiteral("Linha de teste");
    r.prepare();
    ReportPdfFilter filtro;
    filtro.showProgress = true;
    filtro.title = QStringLiteral("Sem janelas");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    filtro.writePages(r.pages(), buffer);
    ASSERT_TRUE(buffer.data().startsWith("%PDF"));
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("sem.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    EXPECT_EQ(pdfPageCount(f.fileName()), 2);
    EXPECT_EQ(pdfInfo(f.fileName()).value(QStringLiteral("Title")), QStringLiteral("Sem janelas"));
}
