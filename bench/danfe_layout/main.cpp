// Times the portrait DANFE of a 990-item note: the layout form's filling and the layout of
// its pages, then the writing of the pages to PDF; also a note whose additional data (5,000
// characters, the most the layout allows) runs over to a continuation page. One line per
// figure. An optional argument names a file to keep the 990-item PDF in.
#include "nfe/danfe/frldanfe_retrato.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rppdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int kItens = 990;

// Builds a note of the given number of items with fixed keys and protocol. Each item is 2 units at
// 10.50, for 21, so 990 items total 20,790.
TNFe Nota(int itens) {
    TNFe n;
    n.infNFe.ID = QStringLiteral("NFe31240112345678000195550010000012341000012345");
    n.infNFe.SetVersao(4.0);
    n.Ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    n.Ide.nNF = 1234;
    n.Ide.serie = 1;
    n.Ide.tpNF = tnSaida;
    n.Emit.CNPJCPF = QStringLiteral("12345678000195");
    n.Emit.xNome = QStringLiteral("LOJA EXEMPLO COMERCIO LTDA");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA DOS INCONFIDENTES");
    n.Emit.EnderEmit.nro = QStringLiteral("100");
    n.Dest.CNPJCPF = QStringLiteral("12345678909");
    n.Dest.xNome = QStringLiteral("MARIA DA SILVA");
    Currency total;
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& det = n.Det.New();
        // Item 7 gets code "P00007".
        det.Prod.cProd = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        det.Prod.xProd =
            QStringLiteral("PRODUTO DE TESTE NUMERO %1 COM UMA DESCRICAO LONGA").arg(i);
        det.Prod.NCM = QStringLiteral("61091000");
        det.Prod.CFOP = QStringLiteral("5102");
        det.Prod.uCom = det.Prod.uTrib = QStringLiteral("UN");
        det.Prod.qCom = det.Prod.qTrib = Currency(2);
        det.Prod.vUnCom = det.Prod.vUnTrib = 10.5;
        det.Prod.vProd = Currency(21);
        // Every tenth item carries additional product data, so 99 of the 990 items do.
        det.infAdProd = i % 10 == 0 ? QStringLiteral("LOTE %1;VALIDADE 12/2026").arg(i) : QString();
        total += det.Prod.vProd;
    }
    n.Total.ICMSTot.vProd = n.Total.ICMSTot.vNF = total;
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("131240000012345");
    return n;
}

// Layout and PDF times in milliseconds, the page count, and the PDF bytes kept for saving.
struct Tempos {
    qint64 layoutMs;
    qint64 pdfMs;
    int paginas;
    QByteArray pdf;
};

Tempos Medir(const TNFe& nota) {
    TKvNFeDANFeRL danfe;
    TfrlDANFeRLRetrato form;
    // The form holds only pointers, so nota and danfe must outlive it. Here danfe is declared
    // before form and nota belongs to the caller.
    form.fpNFe = &nota;
    form.fpDANFe = &danfe;
    QElapsedTimer t;
    t.start();
    // prepare() fills the form and lays out its pages. The PDF filter then writes those pages, so
    // the second timing leaves layout out.
    form.RLNFe()->prepare();
    const qint64 layout = t.elapsed();
    t.restart();
    ReportPdfFilter filtro;
    QByteArray pdf = filtro.toPdf(form.RLNFe()->pages());
    return {layout, t.elapsed(), int(form.RLNFe()->pages().size()), pdf};
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is made, so it runs without a display. Fonts are registered
    // before any layout measures text.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    registerReportFonts();

    const Tempos itens = Medir(Nota(kItens));
    std::printf("danfe_990_items_layout_ms %lld\n", static_cast<long long>(itens.layoutMs));
    std::printf("danfe_990_items_pdf_ms %lld\n", static_cast<long long>(itens.pdfMs));
    std::printf("danfe_990_items_pages %d\n", itens.paginas);
    std::printf("danfe_990_items_pdf_bytes %lld\n", static_cast<long long>(itens.pdf.size()));

    // Three items keep the item pages short, so any continuation page comes from the additional
    // data. The words "OBSERVACAO0" to "OBSERVACAO419" joined by spaces make 5,769 characters.
    TNFe longa = Nota(3);
    QStringList palavras;
    for (int i = 0; i < 420; ++i)
        palavras << QStringLiteral("OBSERVACAO%1").arg(i);
    longa.InfAdic.infCpl = palavras.join(u' ');
    const Tempos dados = Medir(longa);
    std::printf("danfe_long_additional_data_layout_ms %lld\n",
                static_cast<long long>(dados.layoutMs));
    std::printf("danfe_long_additional_data_pages %d\n", dados.paginas);

    // The 990-item PDF is saved only if the file opens; otherwise nothing is written and the
    // status is still 0.
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (f.open(QIODevice::WriteOnly))
            f.write(itens.pdf);
    }
    return 0;
}
