#pragma once
// The PDF filter: writes prepared pages to a PDF file or to a byte stream, with the document's
// title, creator, subject, author and keywords in the document information.
#include "platform/report/rppage.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

class ReportPdfFilter {
public:
    QString displayName = QStringLiteral("Documento PDF");
    QString fileName;
    bool showProgress = false;
    QString title;
    QString creator;
    QString subject;
    QString author;
    QString keywords;

    QByteArray toPdf(const QList<PreparedPage>& pages) const;
    // Writes to the device; throws Exception when it cannot be written.
    void writePages(const QList<PreparedPage>& pages, QIODevice& device) const;
    // Writes to fileName; throws Exception when the file cannot be written.
    void writePages(const QList<PreparedPage>& pages) const;
};

// The filter the preview saves with; none set: a filter with no document information.
ReportPdfFilter* defaultReportFilter();
void setDefaultReportFilter(ReportPdfFilter* filter);
