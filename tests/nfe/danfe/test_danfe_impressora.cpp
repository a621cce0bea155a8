// The DANFE printed straight to a printer (no preview) through a real print queue of a
// private cupsd: the print dialog, the copies, and margins kept inside the printable area.
#include "test_danfe_nota.h"
#include "tests/platform/report/cupstestutil.h"

#include "platform/report/rpprinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrintDialog>

namespace {

class DanfeImpressora : public TesteComCups {
protected:
    // The margins the program's settings give the DANFE (0.6 to 0.8 mm), to a queue.
    static void Configurar(TKvNFeDANFeRL& danfe, const char* fila) {
        danfe.MostraPreview = false;
        danfe.MostraStatus = false;
        danfe.Impressora = QString::fromLatin1(fila);
        danfe.MargemSuperior = 0.8;
        danfe.MargemInferior = 0.8;
        danfe.MargemEsquerda = 0.6;
        danfe.MargemDireita = 0.51;
    }

    // The PDF documents of a job, as the queue passed them on (one a copy).
    static QList<QByteArray> Copias(const QByteArray& trabalho) {
        QList<QByteArray> copias;
        for (qsizetype p = trabalho.indexOf("%PDF-"); p >= 0;) {
            const qsizetype proximo = trabalho.indexOf("%PDF-", p + 1);
            copias << trabalho.mid(p, proximo < 0 ? -1 : proximo - p);
            p = proximo;
        }
        return copias;
    }

    static QList<PdfWord> Palavras(const QByteArray& pdf, const QTemporaryDir& dir) {
        const QString arquivo = dir.filePath(QStringLiteral("copia.pdf"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
        f.close();
        return pdfWords(arquivo);
    }

    // The copies of the note as the queue received them.
    static QList<QByteArray> Imprimir(const TNFe& nota, const char* fila, int copias) {
        TKvNFeDANFeRL danfe;
        Configurar(danfe, fila);
        danfe.SetNumCopias(copias);
        danfe.ImprimirDANFE(&nota);
        return Copias(cups->ReceberTrabalho(fila));
    }
};

// Where the printed words reach on the page, report pixels from its edges.
struct Extremos {
    double esquerda = 1e9, topo = 1e9, direita = 1e9, fundo = 1e9;
};

Extremos ExtremosDasPalavras(const QList<PdfWord>& palavras) {
    Extremos e;
    for (const PdfWord& w : palavras) {
        e.esquerda = qMin(e.esquerda, w.left);
        e.topo = qMin(e.topo, w.top);
        e.direita = qMin(e.direita, 794 - (w.left + w.width));
        e.fundo = qMin(e.fundo, 1123 - (w.top + w.height));
    }
    return e;
}

} // namespace

TEST_F(DanfeImpressora, CopiesGoThroughTheQueueWithinItsPrintableArea) {
    const QList<QByteArray> copias = Imprimir(NotaExemplo(3), CupsDeTeste::kFilaComMargens, 2);
    ASSERT_EQ(copias.size(), 2);
    EXPECT_EQ(copias[0], copias[1]);
    QTemporaryDir dir;
    const QList<PdfWord> palavras = Palavras(copias[0], dir);
    EXPECT_TRUE(pageText(palavras, 1).contains(QStringLiteral("PRODUTO DE TESTE 3")));
    // Nothing prints in the 6 mm the printer cannot print in, although the settings ask for
    // less than a millimetre.
    const double margem = mmToPx(CupsDeTeste::kMargemMm);
    const Extremos e = ExtremosDasPalavras(palavras);
    EXPECT_GE(e.esquerda, margem);
    EXPECT_GE(e.topo, margem);
    EXPECT_GE(e.direita, margem);
    EXPECT_GE(e.fundo, margem);
    // The layout only moved inwards by what it had to: the stub starts at the printable edge.
    EXPECT_LT(e.topo, margem + mmToPx(2));
}

TEST_F(DanfeImpressora, APrinterThatPrintsToTheEdgesKeepsTheMarginsGiven) {
    const QList<QByteArray> copias = Imprimir(NotaExemplo(1), CupsDeTeste::kFilaCrua, 1);
    ASSERT_EQ(copias.size(), 1);
    QTemporaryDir dir;
    const Extremos e = ExtremosDasPalavras(Palavras(copias[0], dir));
    EXPECT_LT(e.topo, mmToPx(3));
    EXPECT_LT(e.esquerda, mmToPx(3));
}

TEST_F(DanfeImpressora, ThePrintDialogMayCancelThePrint) {
    const TNFe nota = NotaExemplo(2);
    TKvNFeDANFeRL danfe;
    Configurar(danfe, CupsDeTeste::kFilaCrua);
    danfe.MostraSetup = true;
    bool apareceu = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            apareceu = true;
            d->reject();
        }
    });
    timer.start(0);
    danfe.ImprimirDANFE(&nota);
    EXPECT_TRUE(apareceu);
    // Nothing reached the queue: the next job is the note printed without the dialog.
    const TNFe outra = NotaExemplo(4);
    danfe.MostraSetup = false;
    danfe.ImprimirDANFE(&outra);
    const QList<QByteArray> copias = Copias(cups->ReceberTrabalho(CupsDeTeste::kFilaCrua));
    ASSERT_EQ(copias.size(), 1);
    QTemporaryDir dir;
    EXPECT_TRUE(
        pageText(Palavras(copias[0], dir), 1).contains(QStringLiteral("PRODUTO DE TESTE 4")));
}
