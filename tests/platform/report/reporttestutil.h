#pragma once
// Reading rendered reports back with poppler (and zbar for barcodes): words with positions in
// report pixels, document information, page pictures.
#include "platform/report/rpreport.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct PdfWord {
    int page;                        // from 1
    double left, top, width, height; // report pixels (1/96 inch)
    QString text;
};

// Runs a program and returns its standard output; fails the test (throws) when it fails.
QByteArray runTool(const QString& program, const QStringList& args);

// Prepares the report and writes its job to dir/name.pdf; returns the file name.
QString writeReportPdf(Report& report, const QTemporaryDir& dir, const QString& name);

QList<PdfWord> pdfWords(const QString& pdfFile);
// The words of one page joined by blanks, in reading order.
QString pageText(const QList<PdfWord>& words, int page);
int pdfPageCount(const QString& pdfFile);
QMap<QString, QString> pdfInfo(const QString& pdfFile);
QImage pdfPageImage(const QString& pdfFile, int page, int dpi);
// The first word whose text equals text (on the page, when page > 0); nullptr when none.
const PdfWord* findWord(const QList<PdfWord>& words, const QString& text, int page = 0);
