// Page breaks read back from real PDF output: titles and column headers that no longer fit
// above the footers go on to the next page instead of running into them, a column header
// goes with the first band under it, and a repeated group header prints once.
#include "reporttestutil.h"

#include "platform/report/rpfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A band whose name is written at its top and at its bottom, so that its words span it.
ReportBand* marked(ReportSection* section, BandType type, const QString& name, double height) {
    ReportBand* band = section->addBand(type, name, height);
    for (const double top : {0.0, height - 12}) {
        auto* label = band->add<ReportLabel>(name + QString::number(top), QRectF(0, top, 300, 12));
        label->font.size = 9;
        label->text = name;
    }
    return band;
}

// One detail band of `rows` records, each written "L" + its number at its top and bottom.
ReportSection* rows(ReportSection* parent, int count, double height) {
    ReportSection* section = parent->addSubDetail(QStringLiteral("linhas"));
    section->setRecordEvent([count](int recNo, bool& eof) { eof = recNo > count; });
    ReportBand* band = section->addBand(BandType::Detail, QStringLiteral("linha"), height);
    for (const double top : {0.0, height - 12}) {
        auto* label =
            band->add<ReportLabel>(QStringLiteral("l%1").arg(top), QRectF(0, top, 300, 12));
        label->font.size = 9;
        label->textFunc = [section] { return QStringLiteral("L%1").arg(section->recNo()); };
    }
    return section;
}

struct Span {
    QString name;
    double top, bottom;
};

// The bands of a page from the top, each from its first word to its last.
QList<Span> spans(const QList<PdfWord>& words, int page) {
    QList<Span> out;
    for (const PdfWord& w : words) {
        if (w.page != page)
            continue;
        auto it =
            std::find_if(out.begin(), out.end(), [&](const Span& s) { return s.name == w.text; });
        if (it == out.end())
            out.append(Span{w.text, w.top, w.top + w.height});
        else
            it->bottom = qMax(it->bottom, w.top + w.height);
    }
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.top < b.top; });
    return out;
}

QStringList names(const QList<Span>& spans) {
    QStringList out;
    for (const Span& s : spans)
        out << s.name;
    return out;
}

// Bands of the page that share a height (words of bands that touch may meet by a pixel), and
// bands that leave the page.
QStringList overlaps(const QList<Span>& spans, double pageHeight) {
    QStringList out;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (spans[i].bottom > pageHeight)
            out << spans[i].name + QStringLiteral(" off the page");
        for (qsizetype j = i + 1; j < spans.size(); ++j)
            if (spans[i].top < spans[j].bottom - 2 && spans[j].top < spans[i].bottom - 2)
                out << spans[i].name + QStringLiteral(" x ") + spans[j].name;
    }
    return out;
}

class PageBreaks : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        ASSERT_TRUE(dir.isValid());
        r = newReport();
    }
    // A page header and two footers, one aligned to the bottom: with the margins of 37.8 px
    // the body runs from 77.8 to 955.2.
    static std::unique_ptr<Report> newReport() {
        auto report = std::make_unique<Report>();
        report->margins = {10, 10, 10, 10};
        marked(report.get(), BandType::Header, QStringLiteral("CAB"), 40);
        marked(report.get(), BandType::Footer, QStringLiteral("RODAPE"), 30);
        marked(report.get(), BandType::Footer, QStringLiteral("FIM"), 100)->alignToBottom = true;
        return report;
    }
    QList<PdfWord> layout(const QString& name) {
        const QString pdf = writeReportPdf(*r, dir, name);
        pages = pdfPageCount(pdf);
        return pdfWords(pdf);
    }
    QTemporaryDir dir;
    std::unique_ptr<Report> r;
    int pages = 0;
};

} // namespace

TEST_F(PageBreaks, TitlesAndColumnHeadersNeverRunIntoTheFooters) {
    struct Case {
        double lastTitle;
        const char* page1;
        const char* page2;
    };
    const Case cases[] = {
        // The last title does not fit: it opens page 2.
        {300, "CAB T1 T2 RODAPE FIM", "CAB T3 COLUNAS L1 L2 L3 RODAPE FIM"},
        // The titles fit, the column header does not.
        {270, "CAB T1 T2 T3 RODAPE FIM", "CAB COLUNAS L1 L2 L3 RODAPE FIM"},
        // The column header fits, its first row does not: it goes with the row.
        {250, "CAB T1 T2 T3 RODAPE FIM", "CAB COLUNAS L1 L2 L3 RODAPE FIM"},
        // Room for the header and one row.
        {230, "CAB T1 T2 T3 COLUNAS L1 RODAPE FIM", "CAB COLUNAS L2 L3 RODAPE FIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastTitle);
        r = newReport();
        marked(r.get(), BandType::Title, QStringLiteral("T1"), 300);
        marked(r.get(), BandType::Title, QStringLiteral("T2"), 300);
        marked(r.get(), BandType::Title, QStringLiteral("T3"), c.lastTitle);
        marked(r.get(), BandType::ColumnHeader, QStringLiteral("COLUNAS"), 20);
        rows(r.get(), 3, 20);
        const QList<PdfWord> words = layout(QStringLiteral("titulos%1").arg(c.lastTitle));
        ASSERT_EQ(pages, 2);
        for (int p = 1; p <= pages; ++p)
            EXPECT_EQ(overlaps(spans(words, p), r->pageSize.height()), QStringList()) << p;
        EXPECT_EQ(names(spans(words, 1)).join(u' '), QLatin1String(c.page1));
        EXPECT_EQ(names(spans(words, 2)).join(u' '), QLatin1String(c.page2));
        // The aligned footer ends at the bottom margin on both pages.
        EXPECT_NEAR(spans(words, 1).last().bottom, r->pageSize.height() - mmToPx(10), 3);
    }
}

TEST_F(PageBreaks, ASectionsColumnHeaderGoesWithItsFirstRow) {
    marked(r.get(), BandType::Title, QStringLiteral("TITULO"), 830);
    ReportSection* section = rows(r.get(), 3, 20);
    marked(section, BandType::ColumnHeader, QStringLiteral("SUBCOL"), 20);
    marked(section, BandType::Header, QStringLiteral("SECAO"), 20);
    const QList<PdfWord> words = layout(QStringLiteral("secao"));
    ASSERT_EQ(pages, 2);
    // The section's own header fits under the title; its column header waits for a row.
    EXPECT_EQ(names(spans(words, 1)),
              (QStringList{QStringLiteral("CAB"), QStringLiteral("TITULO"), QStringLiteral("SECAO"),
                           QStringLiteral("RODAPE"), QStringLiteral("FIM")}));
    EXPECT_EQ(names(spans(words, 2)),
              (QStringList{QStringLiteral("CAB"), QStringLiteral("SUBCOL"), QStringLiteral("L1"),
                           QStringLiteral("L2"), QStringLiteral("L3"), QStringLiteral("RODAPE"),
                           QStringLiteral("FIM")}));
    for (int p = 1; p <= pages; ++p)
        EXPECT_EQ(overlaps(spans(words, p), r->pageSize.height()), QStringList()) << p;
}

TEST_F(PageBreaks, AGroupHeaderThatMovesToTheNextPagePrintsOnce) {
    marked(r.get(), BandType::Title, QStringLiteral("TITULO"), 880);
    ReportSection* section = rows(r.get(), 2, 20);
    ReportGroup* group = section->addGroup(QStringLiteral("g"), [] { return QVariant(1); });
    ReportBand* header = group->addHeader(QStringLiteral("grupo"), 40);
    header->repeatOnNewPage = true;
    header->add<ReportLabel>(QStringLiteral("g"), QRectF(0, 0, 300, 12))->text =
        QStringLiteral("GRUPO");
    const QList<PdfWord> words = layout(QStringLiteral("grupo"));
    ASSERT_EQ(pages, 2);
    int onPage2 = 0;
    for (const PdfWord& w : words)
        onPage2 += w.text == QLatin1String("GRUPO") && w.page == 2;
    EXPECT_EQ(onPage2, 1);
    EXPECT_FALSE(pageText(words, 1).contains(QStringLiteral("GRUPO")));
}

// A column header with no row under it stays where the page ends for another reason: a new
// page asked for, or the end of the report.
TEST_F(PageBreaks, ColumnHeadersOfAPageWithoutRowsStillPrint) {
    marked(r.get(), BandType::ColumnHeader, QStringLiteral("COLUNAS"), 20);
    rows(r.get(), 0, 20);
    ReportBand* summary = marked(r.get(), BandType::Summary, QStringLiteral("RESUMO"), 30);
    summary->beforePrint = [](ReportBand& b, bool&) {
        if (b.report()->pageNumber() == 1)
            b.report()->newPageNeeded();
    };
    marked(r.get(), BandType::Title, QStringLiteral("TITULO"), 100);
    const QList<PdfWord> words = layout(QStringLiteral("semlinhas"));
    ASSERT_EQ(pages, 2);
    EXPECT_EQ(
        names(spans(words, 1)),
        (QStringList{QStringLiteral("CAB"), QStringLiteral("TITULO"), QStringLiteral("COLUNAS"),
                     QStringLiteral("RODAPE"), QStringLiteral("FIM")}));
    EXPECT_EQ(
        names(spans(words, 2)),
        (QStringList{QStringLiteral("CAB"), QStringLiteral("COLUNAS"), QStringLiteral("RESUMO"),
                     QStringLiteral("RODAPE"), QStringLiteral("FIM")}));

    // Without the summary the only page still shows them.
    summary->visible = false;
    const QList<PdfWord> one = layout(QStringLiteral("sempagina"));
    ASSERT_EQ(pages, 1);
    EXPECT_EQ(names(spans(one, 1)), (QStringList{QStringLiteral("CAB"), QStringLiteral("TITULO"),
                                                 QStringLiteral("COLUNAS"),
                                                 QStringLiteral("RODAPE"), QStringLiteral("FIM")}));
}

TEST_F(PageBreaks, WhereBandsPrintedIsToldForTheLastPreparationOnly) {
    ReportBand* band = marked(r.get(), BandType::Title, QStringLiteral("TITULO"), 100);
    r->prepare();
    EXPECT_EQ(band->printedPage(), 0);
    band->visible = false;
    r->prepare();
    EXPECT_EQ(band->printedPage(), -1);
    EXPECT_EQ(band->printedTop(), -1);
}
