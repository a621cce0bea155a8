// The portrait DANFE's header and receipt stub, read back from the PDF saved from the preview.
#include "test_danfe_nota.h"

#include <gtest/gtest.h>

TEST(DanfeCabecalho, Fumaca) {
    QTemporaryDir dir;
    TKvNFeDANFeRL danfe;
    const TNFe nota = NotaExemplo(3);
    const QString pdf = DanfePdf(danfe, {&nota}, dir, QStringLiteral("fumaca"));
    ASSERT_FALSE(pdf.isEmpty());
    const QList<PdfWord> words = pdfWords(pdf);
    qDebug().noquote() << pageText(words, 1);
    pdfPageImage(pdf, 1, 100).save(QStringLiteral("/tmp/danfe_fumaca.png"));
}
