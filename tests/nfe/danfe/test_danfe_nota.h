#pragma once
// Notes built in code for the DANFE tests, and the road that prints them: the DANFE
// component's print operation with the modal preview, from which the job is saved as the user
// saves it (through the preview's PDF filter). The PDF is read back with poppler.
#include "danfe_verificacao.h"
#include "tests/platform/report/reporttestutil.h"

#include "nfe/danfe/frldanfe_retrato.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpfonts.h"
#include "platform/report/rppreview.h"
#include "posprinter/util/kvutil_data.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <functional>

inline TDateTime DataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                          int segundo = 0) {
    TPartesDataHora p;
    p.ano = ano;
    p.mes = mes;
    p.dia = dia;
    p.hora = hora;
    p.minuto = minuto;
    p.segundo = segundo;
    return CodificarDataHora(p);
}

inline Currency Moeda(const char* texto) {
    return Currency::fromText(QString::fromLatin1(texto));
}

inline const QString kChaveExemplo = QStringLiteral("31240112345678000195550010000012341000012345");

// An authorised layout 4.00 note of a store in Belo Horizonte to a consumer, with `itens`
// items of 21,00 each (2 x 10,50, ICMS 18 %).
inline TNFe NotaExemplo(int itens = 3) {
    TNFe n;
    n.infNFe.ID = QStringLiteral("NFe") + kChaveExemplo;
    n.infNFe.SetVersao(4.0);
    TIde& ide = n.Ide;
    ide.cUF = 31;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = DataHora(2024, 1, 15, 10, 30);
    ide.dSaiEnt = DataHora(2024, 1, 15, 14, 45, 10);
    ide.tpNF = tnSaida;
    ide.tpEmis = teNormal;
    ide.tpAmb = taProducao;
    ide.tpImp = tiRetrato;
    TEmit& emitente = n.Emit;
    emitente.CNPJCPF = QStringLiteral("12345678000195");
    emitente.xNome = QStringLiteral("LOJA EXEMPLO COMERCIO LTDA");
    emitente.xFant = QStringLiteral("LOJA EXEMPLO");
    emitente.IE = QStringLiteral("0012345670011");
    emitente.CRT = crtRegimeNormal;
    emitente.EnderEmit.xLgr = QStringLiteral("RUA DOS INCONFIDENTES");
    emitente.EnderEmit.nro = QStringLiteral("100");
    emitente.EnderEmit.xCpl = QStringLiteral("SALA 2");
    emitente.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emitente.EnderEmit.cMun = 3106200;
    emitente.EnderEmit.xMun = QStringLiteral("BELO HORIZONTE");
    emitente.EnderEmit.UF = QStringLiteral("MG");
    emitente.EnderEmit.CEP = 30140010;
    emitente.EnderEmit.fone = QStringLiteral("3133334444");
    TDest& dest = n.Dest;
    dest.CNPJCPF = QStringLiteral("12345678909");
    dest.xNome = QStringLiteral("MARIA DA SILVA");
    dest.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
    dest.EnderDest.nro = QStringLiteral("2000");
    dest.EnderDest.xBairro = QStringLiteral("FUNCIONARIOS");
    dest.EnderDest.cMun = 3106200;
    dest.EnderDest.xMun = QStringLiteral("BELO HORIZONTE");
    dest.EnderDest.UF = QStringLiteral("MG");
    dest.EnderDest.CEP = 30130001;
    dest.EnderDest.fone = QStringLiteral("31999998888");
    Currency vProd, vICMS;
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& det = n.Det.New();
        TProd& p = det.Prod;
        p.nItem = i;
        p.cProd = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        p.cEAN = QStringLiteral("SEM GTIN");
        p.xProd = QStringLiteral("PRODUTO DE TESTE %1").arg(i);
        p.NCM = QStringLiteral("61091000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = p.uTrib = QStringLiteral("UN");
        p.qCom = p.qTrib = Currency(2);
        p.vUnCom = p.vUnTrib = 10.5;
        p.vProd = Moeda("21");
        det.Imposto.ICMS.orig = oeNacional;
        det.Imposto.ICMS.CST = cst00;
        det.Imposto.ICMS.vBC = Moeda("21");
        det.Imposto.ICMS.pICMS = Moeda("18");
        det.Imposto.ICMS.vICMS = Moeda("3.78");
        vProd += p.vProd;
        vICMS += det.Imposto.ICMS.vICMS;
    }
    n.Total.ICMSTot.vBC = vProd;
    n.Total.ICMSTot.vICMS = vICMS;
    n.Total.ICMSTot.vProd = vProd;
    n.Total.ICMSTot.vNF = vProd;
    n.Transp.modFrete = mfSemFrete;
    n.procNFe.cStat = 100;
    n.procNFe.chNFe = kChaveExemplo;
    n.procNFe.nProt = QStringLiteral("131240000012345");
    n.procNFe.dhRecbto = DataHora(2024, 1, 15, 10, 31, 5);
    n.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    return n;
}

// Runs AImprimir (which must open the DANFE's modal preview) and saves the job from the
// preview into dir/name.pdf as a user would; returns the file, empty when no preview opened.
inline QString SalvarDaPrevia(const std::function<void()>& AImprimir, const QTemporaryDir& dir,
                              const QString& name) {
    registerReportFonts();
    const QString arquivo = dir.filePath(name + QStringLiteral(".pdf"));
    bool abriu = false;
    // A timer of this call only: one that found no preview must not answer a later dialog.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (!previa)
            return;
        abriu = true;
        previa->saveJobTo(arquivo);
        previa->accept();
    });
    timer.start(0);
    AImprimir();
    return abriu ? arquivo : QString();
}

// The DANFE of the notes, printed by the component and saved from the preview.
inline QString DanfePdf(TKvNFeDANFeRL& danfe, const QList<const TNFe*>& notas,
                        const QTemporaryDir& dir, const QString& name) {
    return SalvarDaPrevia(
        [&] {
            if (notas.size() == 1)
                danfe.ImprimirDANFE(notas.first());
            else
                TfrlDANFeRL::Imprimir(&danfe, notas, TfrlDANFeRLRetrato::Criar);
        },
        dir, name);
}

// A printed DANFE read back: its words with positions and each page's text. Reading it back
// checks what no DANFE may show (danfe_verificacao.h).
struct DanfeLido {
    QString pdf;
    QList<PdfWord> palavras;
    int paginas = 0;
    QString Texto(int pagina = 1) const { return pageText(palavras, pagina); }
    // How many times a word occurs on a page (0: every page).
    int Contar(const QString& palavra, int pagina = 0) const {
        int n = 0;
        for (const PdfWord& w : palavras)
            n += w.text == palavra && (pagina == 0 || w.page == pagina);
        return n;
    }
};

inline DanfeLido LerDanfe(const QString& pdf) {
    DanfeLido lido;
    lido.pdf = pdf;
    if (pdf.isEmpty())
        return lido;
    lido.palavras = pdfWords(pdf);
    lido.paginas = pdfPageCount(pdf);
    for (const QString& falta : FaltasDoDanfe(lido.palavras, lido.paginas))
        ADD_FAILURE() << pdf.toStdString() << ": " << falta.toStdString();
    return lido;
}

// Prints one note with the component's options changed by `opcoes` and reads it back.
inline DanfeLido ImprimirNota(const TNFe& nota,
                              const std::function<void(TKvNFeDANFeRL&)>& opcoes = {}) {
    static int contador = 0;
    static QTemporaryDir dir;
    TKvNFeDANFeRL danfe;
    if (opcoes)
        opcoes(danfe);
    return LerDanfe(DanfePdf(danfe, {&nota}, dir, QStringLiteral("danfe%1").arg(++contador)));
}

// The layout form of one note, prepared but not printed, to look at its controls.
inline std::unique_ptr<TfrlDANFeRLRetrato> FormularioPreparado(TKvNFeDANFeRL& danfe,
                                                               const TNFe& nota) {
    registerReportFonts();
    auto form = std::make_unique<TfrlDANFeRLRetrato>();
    form->fpNFe = &nota;
    form->fpDANFe = &danfe;
    form->RLNFe()->prepare();
    return form;
}

// The decoded barcodes of a page (zbar), one text a code; only those inside `regiao` (report
// pixels) when it is given.
inline QStringList CodigosDeBarras(const QString& pdf, int pagina = 1, QRect regiao = QRect()) {
    const QString png = pdf + QStringLiteral("-barras.png");
    QImage imagem = pdfPageImage(pdf, pagina, 300);
    if (regiao.isValid()) {
        const double k = 300.0 / 96.0;
        imagem = imagem.copy(
            QRectF(regiao.x() * k, regiao.y() * k, regiao.width() * k, regiao.height() * k)
                .toRect());
    }
    imagem.save(png);
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
