// The DANFE written as a PDF where a service or a command-line tool writes it: under a
// QGuiApplication, with the component's defaults (the progress window asked for).
#include "tests/nfe/danfe/test_danfe_nota.h"

#include <gtest/gtest.h>

#include <QBuffer>

TEST(DanfeSemWidgets, SalvarPDFToAFileAndToAStream) {
    registerReportFonts();
    const TNFe nota = NotaExemplo(2);
    TKvNFeDANFeRL danfe;
    ASSERT_TRUE(danfe.MostraStatus);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nota.pdf"));
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, arquivo, TfrlDANFeRLRetrato::Criar);
    EXPECT_TRUE(pageText(pdfWords(arquivo), 1).contains(QStringLiteral("PRODUTO DE TESTE 2")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, buffer, TfrlDANFeRLRetrato::Criar);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
}
