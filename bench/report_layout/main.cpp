// Times the layout of a 1,000-line A4 report (a master band, 1,000 detail lines with a memo,
// group footers with counts and sums, page X/Y footers) and its writing to PDF. One line per
// figure. An optional argument names a file to keep the PDF in.
#include "platform/report/rpdatasource.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"
#include "platform/report/rpreport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// The number of data rows; each row becomes one detail line.
constexpr int kLines = 1000;

void build(Report& r, MemoryDataSource& items) {
    r.margins = {4, 10, 4, 4};
    // This label goes on the page band, not in the section. Its text comes from pageTextFunc
    // below, not from a data field.
    auto* footer =
        r.pageBand()->add<ReportLabel>(QStringLiteral("rodape"), QRectF(0, 1090, 794, 16));
    footer->alignment = Qt::AlignHCenter;
    footer->font.size = 8;
    // Called with the page's number and the last page's number; page 3 of 20 prints "Página 3/20".
    footer->pageTextFunc = [](int page, int last) {
        return QStringLiteral("Sistema  -  Página %1/%2  -  Impresso por : Ana")
            .arg(page)
            .arg(last);
    };
    ReportSection* body = r.addSubDetail(QStringLiteral("itens"));
    body->setDataSource(&items);
    // Each title is placed at x = 10 + i * 120 with width 110, which leaves a 10-unit gap. The
    // sixth title, i = 5, spans 610 to 720. The detail labels use the same grid.
    auto* head = body->addBand(BandType::ColumnHeader, QStringLiteral("titulos"), 16);
    const QStringList titles{"SEQ", "CODIGO", "DESCRIÇÃO", "QTE", "PÇO VENDA", "VL LIQUIDO"};
    for (int i = 0; i < titles.size(); ++i) {
        auto* t = head->add<ReportLabel>(titles[i], QRectF(10 + i * 120, 0, 110, 14));
        t->text = titles[i];
        t->font.name = QStringLiteral("Arial Narrow");
        t->font.size = 8;
    }
    // Groups the section's rows on the GRUPO field; the footer added below carries the count and
    // the sum.
    ReportGroup* group = body->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    auto* line = body->addBand(BandType::Detail, QStringLiteral("linha"), 13);
    // In the same order as titles, so each field's label lands in its title's column.
    const QStringList fields{"SEQ", "COD", "DESCRICAO", "QTDE", "PRECO", "TOTAL"};
    for (int i = 0; i < fields.size(); ++i) {
        auto* v = line->add<ReportLabel>(fields[i], QRectF(10 + i * 120, 0, 110, 13));
        v->dataSource = &items;
        v->dataField = fields[i];
        v->font.size = 8;
        // Fields 3 to 5 (QTDE, PRECO, TOTAL) are numbers: they are right-aligned and shown with
        // two decimals.
        if (i >= 3) {
            v->alignment = Qt::AlignRight | Qt::AlignTop;
            v->displayFormat = QStringLiteral("##,##0.00");
        }
    }
    // x = 250 is where the third column starts (10 + 2 * 120), and y = 12 sits inside the line's
    // height of 13. The height of 0 leaves the memo's size to autoSize.
    auto* memo = line->add<ReportMemo>(QStringLiteral("obs"), QRectF(250, 12, 110, 0));
    memo->autoSize = true; // under the description: the line grows when there is a remark
    memo->font.size = 7;
    memo->dataSource = &items;
    memo->dataField = QStringLiteral("OBS");
    auto* gf = group->addFooter(QStringLiteral("rodapeGrupo"), 18);
    auto* count = gf->add<ReportCalc>(QStringLiteral("n"), QRectF(10, 2, 200, 14));
    count->operation = ReportCalc::Operation::Count;
    count->setSource(body, QString());
    count->displayFormat = QStringLiteral("##,##0");
    auto* sum = gf->add<ReportCalc>(QStringLiteral("s"), QRectF(610, 2, 110, 14));
    sum->setSource(body, QStringLiteral("TOTAL"));
    sum->displayFormat = QStringLiteral("##,##0.00");
    sum->alignment = Qt::AlignRight | Qt::AlignTop;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when no platform is set, so the bench runs without a
    // display but still follows a platform that was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerReportFonts();
    MemoryDataSource items({"GRUPO", "SEQ", "COD", "DESCRICAO", "QTDE", "PRECO", "TOTAL", "OBS"});
    // GRUPO is i / 50 in integer division: rows 1 to 49 share 0, each following 50 rows share one
    // value, and row 1000 alone gets 20. TOTAL is QTDE * PRECO; i = 3 gives 4 * 3.75 = 15. Every
    // tenth row has an OBS remark and the rest have an empty string.
    for (int i = 1; i <= kLines; ++i)
        items.append({i / 50, i, QStringLiteral("P%1").arg(i * 7),
                      QStringLiteral("Produto número %1").arg(i), i % 7 + 1.0, i * 1.25,
                      (i % 7 + 1) * i * 1.25,
                      i % 10 == 0 ? QStringLiteral("observação longa que quebra em duas linhas")
                                  : QString()});
    Report report;
    build(report, items);

    QElapsedTimer timer;
    timer.start();
    // The first prepare is timed apart from the second: the first figure includes any one-time
    // cost, and the second is a repeat layout of the same report.
    report.prepare();
    // nsecsElapsed keeps sub-millisecond precision for the %.1f figures.
    const double layoutMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    report.prepare();
    const double layoutAgainMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // Writes out the pages left by the second prepare. Only the conversion to PDF bytes is timed.
    const QByteArray pdf = ReportPdfFilter().toPdf(report.pages());
    const double pdfMs = timer.nsecsElapsed() / 1e6;

    std::printf("report_layout_1000_lines_first_ms %.1f\n", layoutMs);
    std::printf("report_layout_1000_lines_ms %.1f\n", layoutAgainMs);
    // The page count is cast to long long to match %lld.
    std::printf("report_layout_pages %lld\n", static_cast<long long>(report.pages().size()));
    std::printf("report_pdf_write_ms %.1f\n", pdfMs);
    std::printf("report_pdf_bytes %lld\n", static_cast<long long>(pdf.size()));
    // A file name argument keeps the PDF for a look.
    if (argc > 1) {
        QFile out(QString::fromLocal8Bit(argv[1]));
        // A file that cannot be opened is skipped without a message, and the exit code stays 0.
        if (out.open(QIODevice::WriteOnly))
            out.write(pdf);
    }
    return 0;
}
