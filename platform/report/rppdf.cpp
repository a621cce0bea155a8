/*
 * Turns prepared pages into PDF bytes and writes them to a device or a file. toPdf renders every
 * page through the shared page painter into a QPdfWriter on an in-memory buffer, and it switches
 * the page layout before each new page so that mixed page sizes survive. withDocumentInfo then
 * appends an incremental update carrying the subject, author and keywords that the Qt writer
 * cannot set. The writePages overloads only move those bytes out, and they throw Exception on
 * failure. A process-wide default filter can be replaced through setDefaultReportFilter; when none
 * is set, a static filter with empty document information is used.
 */
#include "platform/report/rppdf.h"

#include "platform/report/rpstatus.h"
#include "posprinter/util/kvexception.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <memory>

namespace {

// Fine enough that positions rounded to device units stay far below a report pixel.
constexpr int kPdfResolution = 1200;

// The filter is not owned: setDefaultReportFilter stores the pointer as given, so that filter must
// outlive its use here. Null selects the fallback.
ReportPdfFilter* g_defaultFilter = nullptr;

QPageLayout layoutFor(const PreparedPage& page) {
    // Report pixels become PDF points at 72 per inch. ExactMatch keeps the custom size instead of
    // snapping it to a standard paper size.
    const QSizeF points = page.size * 72.0 / kReportDpi;
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

// A PDF text string: UTF-16BE with its byte-order mark, hex-encoded.
QByteArray pdfString(const QString& text) {
    // The bytes start with the big-endian byte-order mark FE FF, and each UTF-16 code unit then
    // adds its high byte and its low byte, so "A" becomes <FEFF0041>.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray lastMatch(const QByteArray& pdf, const char* pattern) {
    // Latin-1 maps each byte to exactly one character, so binary PDF bytes pass through the regex
    // and back unchanged.
    const QString text = QString::fromLatin1(pdf);
    QRegularExpressionMatchIterator it =
        QRegularExpression(QLatin1String(pattern)).globalMatch(text);
    QString found;
    // The last match is kept because, after any earlier update, the newest trailer values come
    // last in the file.
    while (it.hasNext())
        found = it.next().captured(1);
    return found.toLatin1();
}

// Qt's writer has no keywords, subject or author: an incremental update appends a new
// document-information dictionary with all of them (the original objects stay untouched).
QByteArray withDocumentInfo(const QByteArray& pdf, const ReportPdfFilter& f) {
    // The previous xref offset, the object count, the catalog reference and the creation date are
    // read from the writer's own output. Without the first three the update cannot be chained to
    // the file, hence the exception.
    const QByteArray prevXref = lastMatch(pdf, "startxref\\s+(\\d+)");
    const QByteArray size = lastMatch(pdf, "/Size\\s+(\\d+)");
    const QByteArray root = lastMatch(pdf, "/Root\\s+(\\d+\\s+\\d+\\s+R)");
    const QByteArray created = lastMatch(pdf, "/CreationDate\\s*(\\([^)]*\\))");
    if (prevXref.isEmpty() || size.isEmpty() || root.isEmpty())
        throw Exception(QStringLiteral("Erro ao gerar PDF: estrutura inesperada"));

    QByteArray out = pdf;
    // The new object must start on a line of its own.
    if (!out.endsWith('\n'))
        out.append('\n');
    // This is the byte offset of the new object, which goes into the xref entry below.
    const qsizetype objOffset = out.size();
    // The old /Size is the first unused object number, so the info dictionary takes a fresh slot
    // without renumbering anything: /Size 12 gives object 12 and a new /Size of 13.
    out += size + " 0 obj\n<<";
    auto entry = [&out](const char* key, const QString& value) {
        if (!value.isEmpty())
            out += QByteArray(" /") + key + ' ' + pdfString(value);
    };
    entry("Title", f.title);
    entry("Creator", f.creator);
    entry("Subject", f.subject);
    entry("Author", f.author);
    entry("Keywords", f.keywords);
    // The writer's creation date is copied so the new dictionary keeps it.
    if (!created.isEmpty())
        out += " /CreationDate " + created;
    out += " >>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    // This xref subsection holds one entry, for the new object only. Its offset is padded to ten
    // digits, as xref entries require.
    out += "xref\n" + size + " 1\n" + QByteArray::number(objOffset).rightJustified(10, '0') +
           " 00000 n \n";
    // /Prev points back to the earlier xref, so readers still find every original object.
    out += "trailer\n<< /Size " + QByteArray::number(size.toLongLong() + 1) + " /Root " + root +
           " /Info " + size + " 0 R /Prev " + prevXref + " >>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray ReportPdfFilter::toPdf(const QList<PreparedPage>& pages) const {
    QByteArray bytes;
    {
        // The enclosing braces destroy the writer and the buffer before the bytes are
        // post-processed, so that the PDF is complete first.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(creator);
        const PreparedPage blank;
        // The first page's layout has to be in place before the painter begins on the writer. With
        // no pages, a default-sized blank page is used.
        writer.setPageLayout(layoutFor(pages.isEmpty() ? blank : pages.first()));
        QPainter painter(&writer);
        // A service or a command-line tool writes PDFs without widgets: the window shows
        // only where a widget application runs.
        std::unique_ptr<ReportStatusWindow> status;
        // The progress window appears only when it is asked for and the application object is a
        // QApplication.
        if (showProgress && qobject_cast<QApplication*>(QCoreApplication::instance()))
            status = std::make_unique<ReportStatusWindow>(displayName);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The layout is set before newPage, so the next page takes its own size.
                writer.setPageLayout(layoutFor(pages[i]));
                writer.newPage();
            }
            if (status)
                status->showPage(QStringLiteral("Generating page %p"), int(i) + 1);
            renderReportPage(painter, pages[i]);
        }
        painter.end();
    }
    return withDocumentInfo(bytes, *this);
}

void ReportPdfFilter::writePages(const QList<PreparedPage>& pages, QIODevice& device) const {
    const QByteArray pdf = toPdf(pages);
    // A short write counts as a failure, just like an error return.
    if (device.write(pdf) != pdf.size())
        throw Exception(QStringLiteral("Erro ao gravar PDF: ") + device.errorString());
}

void ReportPdfFilter::writePages(const QList<PreparedPage>& pages) const {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Erro ao gravar PDF ") + fileName + QStringLiteral(": ") +
                        file.errorString());
    writePages(pages, file);
}

ReportPdfFilter* defaultReportFilter() {
    static ReportPdfFilter fallback;
    return g_defaultFilter ? g_defaultFilter : &fallback;
}

void setDefaultReportFilter(ReportPdfFilter* filter) {
    g_defaultFilter = filter;
}
