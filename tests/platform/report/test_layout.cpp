// Band layout read back from real PDF output: master-detail over pages, page numbers, groups,
// computed values, hooks, chained reports, page-level bands.
#include "reporttestutil.h"

#include "platform/report/rpdatasource.h"
#include "platform/report/rpfonts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerReportFonts();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// The helper adds a label to the band at rect, gives it the text and a 9 pt font, and returns it
// so that callers can go on to set textFunc, dataSource or beforePrint. The default empty text
// suits labels whose text comes from a function or a field.
ReportLabel* label(ReportBand* band, const QString& name, const QRectF& rect,
                   const QString& text = QString()) {
    auto* l = band->add<ReportLabel>(name, rect);
    l->text = text;
    l->font.size = 9;
    return l;
}

// "Página X/Y" on the page itself, under the body.
void addPageFooter(Report& r) {
    // The footer sits in the page band 30 px above the bottom edge of the paper and spans the full
    // width. pageTextFunc gets both the page number and the last page, so page 2 of 5 reads
    // "Página 2/5". The total must therefore be known when each page is drawn, which the first
    // test checks on every page.
    auto* footer = label(r.pageBand(), QStringLiteral("rodape"),
                         QRectF(0, r.pageSize.height() - 30, r.pageSize.width(), 16));
    footer->alignment = Qt::AlignHCenter | Qt::AlignTop;
    footer->pageTextFunc = [](int page, int last) {
        return QStringLiteral("Página %1/%2").arg(page).arg(last);
    };
}

// Collects, in word order, the integer after the prefix of every word that starts with it. For
// example "it42" with prefix "it" gives 42. A suffix that is not a number gives 0, as
// QString::toInt returns on failure.
QList<int> numbersAfter(const QList<PdfWord>& words, const QString& prefix) {
    QList<int> out;
    for (const PdfWord& w : words)
        if (w.text.startsWith(prefix))
            out << w.text.mid(prefix.size()).toInt();
    return out;
}

} // namespace

TEST_F(LayoutTest, MasterDetailContinuesOverPagesWithPageNumbersAndRepeatedHeadings) {
    MemoryDataSource orders({QStringLiteral("ID"), QStringLiteral("CLIENTE")});
    orders.append({1, QStringLiteral("Ana")});
    orders.append({2, QStringLiteral("Bruno")});
    orders.append({3, QStringLiteral("Carla")});
    MemoryDataSource items(
        {QStringLiteral("PEDIDO"), QStringLiteral("SEQ"), QStringLiteral("VALOR")});
    // counts[order - 1] is the number of items for each order. Order 3 has none, so its detail
    // section runs with no records. It still has to print its header, column heading and totals
    // (see the check at the end).
    const int counts[] = {3, 200, 0};
    for (int order = 1; order <= 3; ++order)
        for (int seq = 1; seq <= counts[order - 1]; ++seq)
            items.append({order, seq, seq * 1.5});

    Report r(QStringLiteral("relTeste"));
    // Margins are in millimetres. The body checks below read the first value as the top margin (10
    // mm) and the second as the bottom margin (15 mm).
    r.margins = {10, 15, 10, 10};
    addPageFooter(r);
    ReportSection* master = r.addSubDetail(QStringLiteral("pedidos"));
    master->setDataSource(&orders);
    auto* head = master->addBand(BandType::Detail, QStringLiteral("cab"), 24);
    auto* id = label(head, QStringLiteral("id"), QRectF(0, 4, 200, 16));
    // The lambda captures orders by reference, so it reads the ID of whatever record is current
    // when the band prints, not when the lambda is set.
    id->textFunc = [&] { return QStringLiteral("Pedido%1").arg(orders.value("ID").toInt()); };
    ReportSection* detail = master->addSubDetail(QStringLiteral("itens"));
    detail->setDataSource(&items);
    // Links items.PEDIDO to orders.ID. For each order, the detail section then walks only the
    // items whose PEDIDO matches that order's ID. The expected list built below depends on this,
    // with each item appearing once and under its own order.
    detail->setMasterKey(QStringLiteral("PEDIDO"), &orders, QStringLiteral("ID"));
    // A column header inside the detail section. The test expects it before the first item of each
    // order and again at the top of each page the items continue onto.
    label(detail->addBand(BandType::ColumnHeader, QStringLiteral("titulos"), 16),
          QStringLiteral("t"), QRectF(0, 0, 200, 16), QStringLiteral("SEQ VALOR"));
    auto* line = detail->addBand(BandType::Detail, QStringLiteral("linha"), 14);
    auto* seq = label(line, QStringLiteral("seq"), QRectF(0, 0, 200, 14));
    seq->textFunc = [&] {
        return QStringLiteral("Item%1-%2")
            .arg(items.value("PEDIDO").toInt())
            .arg(items.value("SEQ").toInt());
    };
    auto* foot = detail->addBand(BandType::Summary, QStringLiteral("total"), 18);
    auto* sum = foot->add<ReportCalc>(QStringLiteral("soma"), QRectF(0, 2, 300, 14));
    // Sums VALOR over the detail section. The totals checked below are per order, so the sum
    // starts again for each master record. With "##,##0.00" the output uses dot grouping and a
    // decimal comma, as in "30.150,00".
    sum->setSource(detail, QStringLiteral("VALOR"));
    sum->displayFormat = QStringLiteral("##,##0.00");
    auto* count = foot->add<ReportCalc>(QStringLiteral("conta"), QRectF(300, 2, 200, 14));
    count->operation = ReportCalc::Operation::Count;
    // Count with an empty field counts the records themselves, so order 2 shows 200 and the empty
    // order shows 0.
    count->setSource(detail, QString());
    count->displayFormat = QStringLiteral("##,##0");

    const QString pdf = writeReportPdf(r, dir, QStringLiteral("md"));
    const QList<PdfWord> words = pdfWords(pdf);
    const int pages = pdfPageCount(pdf);
    // 200 rows of 14 px (2800 px) plus headings cannot fit in the body of two pages, so at least
    // three are expected.
    ASSERT_GE(pages, 3);

    // Every page says which it is and how many there are.
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(pageText(words, p).contains(QStringLiteral("Página %1/%2").arg(p).arg(pages)))
            << p;

    // Every item once, in order, inside the body area of its page.
    QStringList seen;
    // The body lies between the top margin and the page height less the bottom margin. The 1 px
    // tolerance on each side allows for rounding in the PDF text positions.
    const double bodyTop = mmToPx(10), bodyBottom = r.pageSize.height() - mmToPx(15);
    for (const PdfWord& w : words)
        if (w.text.startsWith(QStringLiteral("Item"))) {
            seen << w.text;
            EXPECT_GE(w.top, bodyTop - 1) << w.text.toStdString();
            EXPECT_LE(w.top + w.height, bodyBottom + 1) << w.text.toStdString();
        }
    QStringList expected;
    for (int order = 1; order <= 3; ++order)
        for (int s = 1; s <= counts[order - 1]; ++s)
            expected << QStringLiteral("Item%1-%2").arg(order).arg(s);
    EXPECT_EQ(seen, expected);

    // The headings repeat at the top of each page the items continue on, and the heading
    // precedes the first item of each order.
    for (int p = 2; p < pages; ++p) {
        // Only the pages from 2 up to the one before the last are checked. On those the items of
        // order 2 run on, so the repeated heading must sit within 6 px of the body top.
        const PdfWord* heading = findWord(words, QStringLiteral("SEQ"), p);
        ASSERT_NE(heading, nullptr) << p;
        EXPECT_NEAR(heading->top, bodyTop, 6) << p;
    }
    // Per-order totals: 1,5+3+4,5 = 9,00; 1,5 x (1+..+200) = 30.150,00; the empty order 0,00.
    const QString all = [&] {
        // All pages are joined into one string, so a total is found even when a page break falls
        // just before it.
        QStringList t;
        for (int p = 1; p <= pages; ++p)
            t << pageText(words, p);
        return t.join(QLatin1Char(' '));
    }();
    EXPECT_TRUE(all.contains(QStringLiteral("9,00 3")));
    EXPECT_TRUE(all.contains(QStringLiteral("30.150,00 200")));
    // The empty order still prints its header band, its column heading and a summary with a zero
    // sum and a zero count.
    EXPECT_TRUE(all.contains(QStringLiteral("Pedido3 SEQ VALOR 0,00 0")));
}

TEST_F(LayoutTest, GroupsCountTheirRecordsAndTheFooterCountsAll) {
    MemoryDataSource crm({QStringLiteral("VENDEDOR"), QStringLiteral("IDCRM")});
    for (int i = 1; i <= 3; ++i)
        crm.append({QStringLiteral("Joana"), i});
    for (int i = 4; i <= 8; ++i)
        crm.append({QStringLiteral("Pedro"), i});
    // A null IDCRM: Count over the field "IDCRM" skips this record, so Pedro's group counts 5 and
    // not 6, and the total is 8. Its detail line prints an empty text and adds no word to the
    // page.
    crm.append({QStringLiteral("Pedro"), QVariant()}); // no key: not counted

    Report r;
    // Landscape turns the default A4 page, and pdfinfo then reports 842 x 596 pts. The check keeps
    // only the first 13 characters to drop any paper name that follows.
    r.setLandscape(true);
    ReportSection* body = r.addSubDetail(QStringLiteral("Detail"));
    body->setDataSource(&crm);
    // Groups on VENDEDOR. The header prints when the value changes and the footer prints after the
    // last record with that value, giving "Joana … Registros : 3 Pedro …".
    ReportGroup* group = body->addGroup(QStringLiteral("g"), QStringLiteral("VENDEDOR"));
    auto* gh = group->addHeader(QStringLiteral("GroupHeader"), 20);
    auto* name = label(gh, QStringLiteral("nome"), QRectF(0, 2, 300, 16));
    name->dataSource = &crm;
    // The field is named in lower case while the column is "VENDEDOR". The expected output still
    // shows the names, so field lookup matches the column regardless of case.
    name->dataField = QStringLiteral("vendedor");
    name->textFunc = nullptr;
    name->text = QString();
    auto* detail = body->addBand(BandType::Detail, QStringLiteral("linha"), 14);
    auto* idl = label(detail, QStringLiteral("id"), QRectF(0, 0, 100, 14));
    idl->dataSource = &crm;
    idl->dataField = QStringLiteral("IDCRM");
    auto* gf = group->addFooter(QStringLiteral("GroupFooter"), 18);
    label(gf, QStringLiteral("rot"), QRectF(0, 2, 80, 14), QStringLiteral("Registros :"));
    auto* gcount = gf->add<ReportCalc>(QStringLiteral("cnt"), QRectF(80, 2, 80, 14));
    gcount->operation = ReportCalc::Operation::Count;
    // Both counts read IDCRM from the same section. The group's count starts again for each seller
    // (3, then 5), while the summary's count runs over all records (8).
    gcount->setSource(body, QStringLiteral("IDCRM"));
    gcount->displayFormat = QStringLiteral("##,##0");
    auto* total = body->addBand(BandType::Summary, QStringLiteral("ReportFooter"), 18);
    label(total, QStringLiteral("rot2"), QRectF(0, 2, 80, 14), QStringLiteral("Total :"));
    auto* tcount = total->add<ReportCalc>(QStringLiteral("cnt2"), QRectF(80, 2, 80, 14));
    tcount->operation = ReportCalc::Operation::Count;
    tcount->setSource(body, QStringLiteral("IDCRM"));

    const QString pdf = writeReportPdf(r, dir, QStringLiteral("groups"));
    EXPECT_EQ(pdfInfo(pdf).value(QStringLiteral("Page size")).left(13),
              QStringLiteral("842 x 596 pts"));
    EXPECT_EQ(pageText(pdfWords(pdf), 1),
              QStringLiteral("Joana 1 2 3 Registros : 3 Pedro 4 5 6 7 8 Registros : 5 Total : 8"));
}

TEST_F(LayoutTest, HooksHideControlsAndBandsAndChangeTexts) {
    Report r;
    // The parameter is stored as "ExibirCusto" but read as "EXIBIRCUSTO" in the hook. The lookup
    // ignores case (tested below), so the hook sees "N" and hides the control.
    r.setParam(QStringLiteral("ExibirCusto"), QStringLiteral("N"));
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 20);
    auto* cost =
        label(band, QStringLiteral("custo"), QRectF(0, 0, 100, 16), QStringLiteral("Custo"));
    cost->beforePrint = [](ReportControl& c, bool& printIt) {
        printIt = c.report()->param(QStringLiteral("EXIBIRCUSTO")) != QStringLiteral("N");
    };
    auto* changed =
        label(band, QStringLiteral("muda"), QRectF(120, 0, 200, 16), QStringLiteral("antes"));
    // The hook changes the text before the control is drawn, so "antes" never reaches the page and
    // "depois" does.
    changed->beforePrint = [](ReportControl& c, bool&) {
        static_cast<ReportLabel&>(c).text = QStringLiteral("depois");
    };
    auto* hidden = r.addBand(BandType::Detail, QStringLiteral("oculta"), 20);
    label(hidden, QStringLiteral("x"), QRectF(0, 0, 100, 16), QStringLiteral("Oculta"));
    // Setting printIt to false in a band's hook drops the whole band, including its height, as the
    // 20 px gap between "depois" and "Seguinte" shows.
    hidden->beforePrint = [](ReportBand&, bool& printIt) { printIt = false; };
    auto* after = r.addBand(BandType::Detail, QStringLiteral("depois"), 20);
    label(after, QStringLiteral("y"), QRectF(0, 0, 100, 16), QStringLiteral("Seguinte"));

    const QList<PdfWord> words = pdfWords(writeReportPdf(r, dir, QStringLiteral("hooks")));
    EXPECT_EQ(pageText(words, 1), QStringLiteral("depois Seguinte"));
    // The hidden band takes no room: the next band sits right under the first.
    EXPECT_NEAR(findWord(words, QStringLiteral("Seguinte"))->top -
                    findWord(words, QStringLiteral("depois"))->top,
                20, 0.5);
}

TEST_F(LayoutTest, ChainedReportsRestartPageNumbersAndCountTheirOwnPages) {
    // build gives each report a header showing "<tag> fl. X/Y" and a 250 px detail band. Its
    // record event ends after `lines` records, so the report prints exactly `lines` detail bands.
    auto build = [](Report& r, int lines, const QString& tag) {
        r.compositeOptions.resetPageNumber = true;
        auto* header = r.addBand(BandType::Header, QStringLiteral("h"), 20);
        auto* fl = header->add<ReportSystemInfo>(QStringLiteral("fl"), QRectF(0, 0, 300, 16));
        fl->info = ReportSystemInfo::Info::PageOfLast;
        fl->text = tag + QStringLiteral(" fl. ");
        r.setRecordEvent([lines](int recNo, bool& eof) { eof = recNo > lines; });
        auto* line = r.addBand(BandType::Detail, QStringLiteral("d"), 250);
        line->add<ReportLabel>(QStringLiteral("l"), QRectF(0, 0, 100, 16))->text = tag;
    };
    Report a, b, c;
    // A's 7 lines take 4 + 3 = 2 pages, B's 2 lines take 1 page, and C's 5 lines take 4 + 1 = 2
    // pages, for 5 pages in all.
    build(a, 7, QStringLiteral("A")); // 250 px lines: 4 a page
    build(b, 2, QStringLiteral("B"));
    build(c, 5, QStringLiteral("C"));
    // Chained through nextReport, writing A writes B and C after it into the same PDF, each with
    // its own header and page count when resetPageNumber is set.
    a.nextReport = &b;
    b.nextReport = &c;
    const QString pdf = writeReportPdf(a, dir, QStringLiteral("chain"));
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_EQ(pdfPageCount(pdf), 5);
    const QStringList expected{"A fl. 1/2", "A fl. 2/2", "B fl. 1/1", "C fl. 1/2", "C fl. 2/2"};
    for (int p = 1; p <= 5; ++p)
        EXPECT_TRUE(pageText(words, p).startsWith(expected[p - 1]))
            << pageText(words, p).toStdString();

    // Without the reset the numbering runs on through the whole job.
    b.compositeOptions.resetPageNumber = false;
    c.compositeOptions.resetPageNumber = false;
    // A keeps its reset, but B and C no longer have one. B's only page is then the third of five
    // in the job, so its header reads "3/5".
    const QList<PdfWord> joined = pdfWords(writeReportPdf(a, dir, QStringLiteral("chain2")));
    EXPECT_TRUE(pageText(joined, 3).startsWith(QStringLiteral("B fl. 3/5")));
}

TEST_F(LayoutTest, PageBandsHeadersTitlesColumnHeadersSummaryAndFooters) {
    Report r;
    r.margins = {10, 10, 10, 10};
    int records = 0;
    r.setRecordEvent([](int, bool&) {});
    ReportSection* items = r.addSubDetail(QStringLiteral("subItens"));
    // The sub-detail's record event stores recNo in `records` for the row's textFunc and stops
    // after 90 records, so the rows read it1 to it90.
    items->setRecordEvent([&records](int recNo, bool& eof) {
        records = recNo;
        eof = recNo > 90;
    });
    // The main report runs a single record, so its body prints once and the 90 items run under it.
    // This event replaces the one set above.
    r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 1; });
    label(r.addBand(BandType::Header, QStringLiteral("emitente"), 40), QStringLiteral("e"),
          QRectF(0, 0, 200, 16), QStringLiteral("EMITENTE"));
    label(r.addBand(BandType::Title, QStringLiteral("dest"), 40), QStringLiteral("d"),
          QRectF(0, 0, 200, 16), QStringLiteral("DESTINATARIO"));
    auto* colHeader = r.addBand(BandType::ColumnHeader, QStringLiteral("cab"), 20);
    auto* colTitle =
        label(colHeader, QStringLiteral("c"), QRectF(0, 0, 400, 16), QStringLiteral("PRODUTOS"));
    auto* row = items->addBand(BandType::Detail, QStringLiteral("rlbItens"), 12);
    auto* rowText = label(row, QStringLiteral("i"), QRectF(0, 0, 100, 12));
    rowText->textFunc = [&records] { return QStringLiteral("it%1").arg(records); };
    auto* summary = r.addBand(BandType::Summary, QStringLiteral("continuacao"), 30);
    label(summary, QStringLiteral("s"), QRectF(0, 0, 200, 16), QStringLiteral("CONTINUACAO"));
    // On page 1 the summary asks for a new page, so "CONTINUACAO" never appears on page 1 and ends
    // the last page, as both checks below expect.
    summary->beforePrint = [](ReportBand& b, bool&) {
        if (b.report()->pageNumber() == 1)
            b.report()->newPageNeeded();
    };
    auto* issqn = r.addBand(BandType::Footer, QStringLiteral("issqn"), 30);
    label(issqn, QStringLiteral("q"), QRectF(0, 0, 200, 16), QStringLiteral("ISSQN"));
    auto* dados = r.addBand(BandType::Footer, QStringLiteral("dados"), 100);
    // alignToBottom places the band so that its bottom meets the bottom margin. The label at y 80
    // in this 100 px band then starts at page height − 10 mm − 100 + 80.
    dados->alignToBottom = true;
    label(dados, QStringLiteral("a"), QRectF(0, 80, 200, 16), QStringLiteral("ADICIONAIS"));
    // From page 2 on the header hides the footers and renames the column heading.
    r.findBand(QStringLiteral("emitente"))->beforePrint = [&](ReportBand& b, bool&) {
        // The header's hook runs on every page before the other bands. The visibility it sets for
        // the footers stays in effect until it runs again, so the footers show on page 1 only, and
        // the column heading prints with the text chosen here.
        const bool later = b.report()->pageNumber() > 1;
        issqn->visible = dados->visible = !later;
        colTitle->text =
            later ? QStringLiteral("CONTINUACAO PRODUTOS") : QStringLiteral("PRODUTOS");
    };

    const QString pdf = writeReportPdf(r, dir, QStringLiteral("danfelike"));
    const QList<PdfWord> words = pdfWords(pdf);
    const int pages = pdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    // Page 1 runs from the header, title and column heading to the first rows, and ends with both
    // footers. The title band prints on page 1 only.
    const QString p1 = pageText(words, 1);
    EXPECT_TRUE(p1.startsWith(QStringLiteral("EMITENTE DESTINATARIO PRODUTOS it1 it2")));
    EXPECT_TRUE(p1.endsWith(QStringLiteral("ISSQN ADICIONAIS")));
    EXPECT_FALSE(p1.contains(QStringLiteral("CONTINUACAO")));
    // The aligned footer ends at the bottom margin; the other follows the last row.
    const PdfWord* adicionais = findWord(words, QStringLiteral("ADICIONAIS"), 1);
    EXPECT_NEAR(adicionais->top, r.pageSize.height() - mmToPx(10) - 100 + 80, 2);
    const QString p2 = pageText(words, 2);
    EXPECT_TRUE(p2.startsWith(QStringLiteral("EMITENTE CONTINUACAO PRODUTOS"))) << p2.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("DESTINATARIO")));
    // The footers are hidden from page 2 on, so the last page has no ISSQN and ends with the
    // summary's text.
    EXPECT_FALSE(pageText(words, pages).contains(QStringLiteral("ISSQN")));
    EXPECT_TRUE(pageText(words, pages).endsWith(QStringLiteral("CONTINUACAO")));
    // Exactly 90 rows across all pages, the last numbered 90.
    const QList<int> rows = numbersAfter(words, QStringLiteral("it"));
    EXPECT_EQ(rows.size(), 90);
    EXPECT_EQ(rows.last(), 90);
}

TEST_F(LayoutTest, ParametersIgnoreCaseAndLayoutIsRepeatable) {
    Report r;
    r.setParam(QStringLiteral("Empresa"), QStringLiteral("Loja Um"));
    EXPECT_EQ(r.param(QStringLiteral("EMPRESA")), QStringLiteral("Loja Um"));
    r.setParam(QStringLiteral("EMPRESA"), QStringLiteral("Loja Dois"));
    EXPECT_EQ(r.param(QStringLiteral("empresa")), QStringLiteral("Loja Dois"));
    // A parameter that was never set reads as an empty string.
    EXPECT_EQ(r.param(QStringLiteral("Filtro")), QString());

    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 60);
    auto* memo = band->add<ReportMemo>(QStringLiteral("m"), QRectF(0, 0, 150, 60));
    memo->text = QStringLiteral("um texto que quebra em varias linhas dentro da largura");
    r.prepare();
    // first is a copy of the pages. After the second prepare, the same number of pages and the
    // same texts and origins show that preparing again lays the memo's wrapped lines out the same
    // way and does not add to the earlier pages.
    const QList<PreparedPage> first = r.pages();
    r.prepare();
    ASSERT_EQ(first.size(), r.pages().size());
    for (qsizetype i = 0; i < first[0].items.size(); ++i) {
        EXPECT_EQ(first[0].items[i].text, r.pages()[0].items[i].text);
        EXPECT_EQ(first[0].items[i].origin, r.pages()[0].items[i].origin);
    }
}
