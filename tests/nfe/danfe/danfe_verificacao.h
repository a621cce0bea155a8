#pragma once
// What no printed DANFE may show, checked on the words poppler reads back from its PDF: two
// words drawn over each other, rows of text set so close that they overlap, a number split
// over two lines or cut with "…", a page of a note without the status marks its other pages
// carry, a first page without the products box while a later one has it, and a page after
// the first that holds nothing but the repeated headers. Every DANFE the tests print passes
// through it (LerDanfe).
#include "tests/platform/report/reporttestutil.h"

#include <QList>
#include <QStringList>

// "A x B (page N)" for every two words of a page whose glyphs meet; words of one line that
// merely touch do not.
QStringList PalavrasSobrepostas(const QList<PdfWord>& palavras, int pagina);

// "A / B (page N)" for every two words of one column on two rows that share more than a
// quarter of the smaller one's height (the pairs drawn over each other aside).
QStringList LinhasProximas(const QList<PdfWord>& palavras, int pagina);

// "A / B (page N)" for a number whose line goes on right under it, in its column, with more of
// its digits (a number wrapped), and "A (page N)" for a number cut with "…".
QStringList NumerosPartidos(const QList<PdfWord>& palavras, int pagina);

// The pages of each note of a job, from the page counter of the issuer box ("fl. 1/3").
QList<QList<int>> PaginasPorNota(const QList<PdfWord>& palavras, int paginas);

// The status marks (not sent, cancelled, denied, homologation, contingency) a page carries.
QStringList MarcasDaPagina(const QList<PdfWord>& palavras, int pagina);

// Whether a page after a note's first carries anything besides the issuer header, the item
// table's header and the marks: a printed item, a box, a continued text.
bool PaginaTemConteudo(const QList<PdfWord>& palavras, int primeira, int pagina);

// Every fault above, one text each; empty for a sound DANFE.
QStringList FaltasDoDanfe(const QList<PdfWord>& palavras, int paginas);
