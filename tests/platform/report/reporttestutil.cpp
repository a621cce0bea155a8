/*
 * Wraps the poppler command-line tools pdftotext, pdfinfo and pdftoppm so tests can read a written
 * report back. Each tool runs through runTool, which turns any failed run into an exception, and
 * its output is then parsed. Word positions arrive in points and are scaled to report pixels, so
 * they compare directly with band and control rectangles. pageText and findWord only filter the
 * parsed words, and pdfPageCount reads one field of pdfInfo. writeReportPdf prepares a report and
 * writes the PDF file that the other helpers read.
 */
#include "reporttestutil.h"

#include "platform/report/rppdf.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A start failure, a run longer than 60 seconds, a crash or a nonzero exit all throw, with the
    // command line and the tool's standard error in the message; gtest reports an uncaught
    // exception as a failed test.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) +
                                  QStringLiteral(" failed: ") +
                                  QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    return p.readAllStandardOutput();
}

QString writeReportPdf(Report& report, const QTemporaryDir& dir, const QString& name) {
    report.prepare();
    ReportPdfFilter filter;
    filter.fileName = dir.filePath(name + QStringLiteral(".pdf"));
    filter.title = report.title;
    filter.writePages(report.pages());
    return filter.fileName;
}

QList<PdfWord> pdfWords(const QString& pdfFile) {
    const QString tsv = QString::fromUtf8(runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-tsv"), pdfFile, QStringLiteral("-")}));
    QList<PdfWord> words;
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].split(QLatin1Char('\t'));
        // The header row is skipped by starting at 1; rows for larger units and short rows are
        // dropped, and only level 5 rows, the words, are kept.
        if (c.size() < 12 || c[0] != QLatin1String("5"))
            continue;
        // pdftotext gives points (1/72 inch), and 96/72 turns them into report pixels, so 72 pt
        // becomes 96 px.
        const double k = 96.0 / 72.0;
        words << PdfWord{c[1].toInt(),        c[6].toDouble() * k, c[7].toDouble() * k,
                         c[8].toDouble() * k, c[9].toDouble() * k, c[11]};
    }
    return words;
}

QString pageText(const QList<PdfWord>& words, int page) {
    QList<PdfWord> onPage;
    for (const PdfWord& w : words)
        if (w.page == page)
            onPage << w;
    // Reading order: lines from the top (words within 3 px are one line), then from the left.
    std::stable_sort(onPage.begin(), onPage.end(), [](const PdfWord& a, const PdfWord& b) {
        if (std::abs(a.top - b.top) > 3)
            return a.top < b.top;
        return a.left < b.left;
    });
    QStringList out;
    for (const PdfWord& w : onPage)
        out << w.text;
    return out.join(QLatin1Char(' '));
}

int pdfPageCount(const QString& pdfFile) {
    // A missing Pages field gives 0 through toInt.
    return pdfInfo(pdfFile).value(QStringLiteral("Pages")).toInt();
}

QMap<QString, QString> pdfInfo(const QString& pdfFile) {
    const QString out = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdfFile}));
    QMap<QString, QString> info;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // Splitting at the first colon keeps any colons inside the value; a line with no colon, or
        // with one at its start, is dropped, and a repeated key keeps its last value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

QImage pdfPageImage(const QString& pdfFile, int page, int dpi) {
    const QString prefix = pdfFile + QStringLiteral("-p") + QString::number(page);
    // -singlefile makes pdftoppm write prefix.png with no page suffix beside the PDF, so the name
    // can be rebuilt below; rendering the same page again overwrites it.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfFile, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The result points into words and is valid only while that list lives unchanged.
const PdfWord* findWord(const QList<PdfWord>& words, const QString& text, int page) {
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}
