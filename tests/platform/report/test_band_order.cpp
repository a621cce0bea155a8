// Moving a band after another changes where it prints among the bands of its type.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"

#include <gtest/gtest.h>

// The header is retyped as a footer and moved after the existing footer, so both print at the page
// bottom below the detail, in the order footer, header.
TEST(BandOrder, AMovedFooterPrintsAfterTheOtherFooters) {
    registerReportFonts();
    Report report;
    report.margins = {10, 10, 10, 10};
    ReportBand* header = report.addBand(BandType::Header, QStringLiteral("cabecalho"), 20);
    header->add<ReportLabel>(QStringLiteral("a"), QRectF(0, 0, 200, 15))->text =
        QStringLiteral("PRIMEIRO");
    ReportBand* footer = report.addBand(BandType::Footer, QStringLiteral("rodape"), 20);
    footer->alignToBottom = true;
    footer->add<ReportLabel>(QStringLiteral("b"), QRectF(0, 0, 200, 15))->text =
        QStringLiteral("SEGUNDO");
    report.addBand(BandType::Detail, QStringLiteral("detalhe"), 20)
        ->add<ReportLabel>(QStringLiteral("c"), QRectF(0, 0, 200, 15))
        ->text = QStringLiteral("CORPO");
    // The header becomes a footer that must follow the existing one.
    header->type = BandType::Footer;
    // With both footers bottom-aligned, the test expects the later one in the list to end at the
    // bottom margin and the other to stack above it.
    header->alignToBottom = true;
    report.moveBandAfter(header, footer);
    EXPECT_EQ(report.bandsOfType(BandType::Footer), (QList<ReportBand*>{footer, header}));
    QTemporaryDir dir;
    const QList<PdfWord> words = pdfWords(writeReportPdf(report, dir, QStringLiteral("ordem")));
    const PdfWord* corpo = findWord(words, QStringLiteral("CORPO"));
    const PdfWord* primeiro = findWord(words, QStringLiteral("PRIMEIRO"));
    const PdfWord* segundo = findWord(words, QStringLiteral("SEGUNDO"));
    ASSERT_TRUE(corpo && primeiro && segundo);
    EXPECT_LT(corpo->top, segundo->top);
    EXPECT_LT(segundo->top, primeiro->top);
    // 1123 minus the bottom margin and the 20 px band height is where the last band starts, and
    // its label sits at the band's top.
    EXPECT_NEAR(primeiro->top, 1123 - mmToPx(10) - 20, 3); // the last band at the page bottom
    // Moving a band after itself or after a band of another section changes nothing.
    Report outro;
    // alheia belongs to another report, so it is not among this report's footers and the move is
    // refused.
    ReportBand* alheia = outro.addBand(BandType::Footer, QStringLiteral("x"), 5);
    report.moveBandAfter(header, header);
    report.moveBandAfter(footer, alheia);
    EXPECT_EQ(report.bandsOfType(BandType::Footer), (QList<ReportBand*>{footer, header}));
}

// The 900 px title, 100 px footer and 60 px detail add up to 1060 px, which the test expects not
// to fit one page: the detail goes to page 2 and starts right at the top margin, with no title
// above it.
TEST(BandOrder, ABodyBandThatNoLongerFitsUnderTheTitlesGoesToTheNextPage) {
    registerReportFonts();
    Report report;
    report.margins = {10, 10, 10, 10};
    ReportBand* title = report.addBand(BandType::Title, QStringLiteral("titulo"), 900);
    title->add<ReportLabel>(QStringLiteral("t"), QRectF(0, 0, 200, 15))->text =
        QStringLiteral("TITULO");
    ReportBand* footer = report.addBand(BandType::Footer, QStringLiteral("rodape"), 100);
    footer->alignToBottom = true;
    footer->add<ReportLabel>(QStringLiteral("r"), QRectF(0, 0, 200, 15))->text =
        QStringLiteral("RODAPE");
    report.addBand(BandType::Detail, QStringLiteral("detalhe"), 60)
        ->add<ReportLabel>(QStringLiteral("d"), QRectF(0, 0, 200, 15))
        ->text = QStringLiteral("DETALHE");
    QTemporaryDir dir;
    const QString pdf = writeReportPdf(report, dir, QStringLiteral("titulos"));
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const PdfWord* detalhe = findWord(words, QStringLiteral("DETALHE"));
    ASSERT_TRUE(detalhe);
    EXPECT_EQ(detalhe->page, 2);
    EXPECT_NEAR(detalhe->top, mmToPx(10), 3);
}
