// bench_danfe_pdf NOTA.xml [SAIDA.pdf] [NOTA2.xml [SAIDA2.pdf] ...] [--vezes N]
//                 [--fonte PONTOS] [--letra times|arial|courier] [--linha PIXELS]
//                 [--quadro-pagamentos]
// bench_danfe_pdf --realistas DIR
// bench_danfe_pdf [--rodadas N] [--pasta DIR]
//
// With files: loads each note file as the program loads a chosen file and writes its DANFE
// PDF through SalvarPDF (N times with --vezes), printing the time of every render. A file
// not followed by a PDF name writes beside itself (nota.xml -> nota.pdf); a file of several
// notes writes one PDF a note (nota.pdf, nota_2.pdf, ...). Any error prints its message and
// makes the exit status 1. --fonte and --letra set the size and the font of the boxes'
// values (the options' TamanhoFonteDemaisCampos and Nome), --linha the boxes' row height
// (AltLinhaComun), --quadro-pagamentos prints the payments box, so that one set of notes can
// be compared before and after a change at every size.
//
// --realistas writes the tests' realistic notes (realista_01.xml ...) into DIR.
//
// Without files: generates notes of 41 and 990 items from one builder (every group filled,
// other descriptions each round) and times their renders in alternating rounds, after a
// warm-up, against a yardstick that stands in for an independent DANFE generator: Qt's PDF
// writer alone writing as many pages of a plain table (see PaginasGenericas), whose time
// grows with the pages only. The goals hold each render to a multiple of the yardstick's
// time: 5.7 at 41 items and 5.0 at 990 (the renders once took 4.3 and 6.6 times it, the long
// note costing out of proportion; the goals give the short note a third more and take a
// quarter off the long one). A goal missed makes the exit status 1. --pasta keeps the notes
// and PDFs there.
#include "bench/common/benchfigures.h"
#include "nfe/danfe/frldanfe_retrato.h"
#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/reader/kvnfe_componente.h"
#include "nfe_fixtures.h"
#include "nfe_notas_realistas.h"
#include "platform/report/rpfonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kDpi = 1200;

// The notes generated for the goals, and the most each render may take in times the
// yardstick's time for as many pages.
constexpr std::pair<int, double> kMetas[] = {{41, 5.7}, {990, 5.0}};

// ---- one render ----

struct Render {
    double ms = 0;
    int paginas = 0;
};

// The pages of a PDF written by the report engine: its page objects.
int PaginasDoPdf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = f.readAll();
    int paginas = 0;
    for (qsizetype i = pdf.indexOf("/Type /Page"); i >= 0; i = pdf.indexOf("/Type /Page", i + 1))
        paginas += pdf.mid(i + 11, 1) != "s";
    return paginas;
}

Render Renderizar(TKvNFeDANFeRL& danfe, const TNFe& nota, const QString& pdf) {
    QElapsedTimer relogio;
    relogio.start();
    TfrlDANFeRL::SalvarPDF(&danfe, &nota, pdf, TfrlDANFeRLRetrato::Criar);
    Render r;
    r.ms = double(relogio.nsecsElapsed()) / 1e6;
    r.paginas = PaginasDoPdf(pdf);
    return r;
}

TKvNFeDANFeRL& Danfe() {
    static TKvNFeDANFeRL danfe;
    danfe.MostraStatus = false;
    return danfe;
}

// ---- the support tool ----

struct Trabalho {
    QString nota;
    QString pdf;
};

// The PDF of the file's note of that index, named in full: a bare name would go to the
// program's folder.
QString PdfDaNota(const Trabalho& t, int indice) {
    const QFileInfo nota(t.nota);
    const QString base = QFileInfo(t.pdf.isEmpty() ? nota.path() + u'/' + nota.completeBaseName() +
                                                         QStringLiteral(".pdf")
                                                   : t.pdf)
                             .absoluteFilePath();
    if (indice == 0)
        return base;
    const QFileInfo info(base);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral("_%1.").arg(indice + 1) +
           info.suffix();
}

void RenderizarArquivo(const Trabalho& t, int vezes) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromFile(t.nota);
    if (kvnfe.NotasFiscais().Count() == 0)
        throw std::runtime_error("nenhuma NF-e no arquivo");
    for (int i = 0; i < kvnfe.NotasFiscais().Count(); ++i) {
        const QString pdf = PdfDaNota(t, i);
        for (int v = 0; v < vezes; ++v) {
            const Render r = Renderizar(Danfe(), kvnfe.NotasFiscais().GetItem(i).NFe(), pdf);
            PrintFigure(QFileInfo(pdf).fileName(), "render_ms", r.ms);
            if (v == 0)
                PrintFigure(QFileInfo(pdf).fileName(), "pages", r.paginas, 0);
        }
    }
}

int Realistas(const QDir& pasta) {
    pasta.mkpath(QStringLiteral("."));
    for (int n = 0; n < kNotasRealistas; ++n) {
        QFile arquivo(
            pasta.filePath(QStringLiteral("realista_%1.xml").arg(n + 1, 2, 10, QLatin1Char('0'))));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(GerarNFeRealista(n).toUtf8()) < 0)
            return 2;
    }
    return 0;
}

int Arquivos(const std::vector<Trabalho>& trabalhos, int vezes) {
    int status = 0;
    for (const Trabalho& t : trabalhos) {
        try {
            RenderizarArquivo(t, vezes);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(t.nota), e.what());
            status = 1;
        }
    }
    PrintFigure(QStringLiteral("process"), "peak_memory_kb", double(PeakMemoryKB()), 0);
    return status;
}

// ---- the benchmark ----

// The yardstick, standing in for an independent DANFE generator: Qt's PDF writer alone
// drawing as many A4 pages as the DANFE took, each a table of 40 rows of 14 cells with its
// rules, about what a page of a DANFE's items holds, in the same font; no template, no data,
// no layout. Its time grows with the pages only, and its start costs little.
double PaginasGenericas(int paginas, const QString& pdf) {
    QElapsedTimer relogio;
    relogio.start();
    QPdfWriter writer(pdf);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter pintor(&writer);
    QFont fonte(reportFontFamily(QStringLiteral("Times New Roman")));
    fonte.setPointSizeF(7);
    pintor.setFont(fonte);
    const auto mm = [](double v) { return v * kDpi / 25.4; };
    for (int pagina = 0; pagina < paginas; ++pagina) {
        if (pagina > 0)
            writer.newPage();
        for (int linha = 0; linha < 40; ++linha) {
            const double y = mm(60 + linha * 5.5);
            pintor.drawLine(QPointF(mm(8), y), QPointF(mm(202), y));
            for (int celula = 0; celula < 14; ++celula)
                pintor.drawText(QPointF(mm(9 + celula * 13.8), y + mm(3.5)),
                                QStringLiteral("%1,%2").arg(pagina * 40 + linha).arg(celula * 37));
        }
        for (int celula = 0; celula <= 14; ++celula)
            pintor.drawLine(QPointF(mm(8 + celula * 13.8), mm(60)),
                            QPointF(mm(8 + celula * 13.8), mm(280)));
    }
    pintor.end();
    return double(relogio.nsecsElapsed()) / 1e6;
}

// Each round renders other descriptions, as the program prints note after note (and the
// engine keeps the widths it has measured).
QString Variante(const QString& xml, int rodada) {
    QString v = xml;
    return v.replace(QStringLiteral("<xProd>Produto "),
                     QStringLiteral("<xProd>R%1 Produto ").arg(rodada));
}

// One generated note: its renders and the yardstick's pages beside them, round by round.
struct Medicao {
    int itens = 0;
    double meta = 0;
    QString xml;
    QString pdf, pdfGenerico;
    BenchSamples ms, generico, razao;
    int paginas = 0;

    QString Nome() const { return QStringLiteral("nfeProc_%1.xml").arg(itens); }
    void Danfe(int rodada) {
        TKvNFe kvnfe;
        kvnfe.NotasFiscais().LoadFromString(Variante(xml, rodada));
        const Render r = Renderizar(::Danfe(), kvnfe.NotasFiscais().GetItem(0).NFe(), pdf);
        ms.add(r.ms);
        paginas = r.paginas;
    }
    void Generico() { generico.add(PaginasGenericas(paginas, pdfGenerico)); }
    void Rodada(int rodada) {
        if (rodada % 2) {
            Danfe(rodada);
            Generico();
        } else {
            Generico();
            Danfe(rodada);
        }
        razao.add(ms.values.back() / generico.values.back());
    }
    void Limpar() { ms = generico = razao = BenchSamples(); }
    bool Imprimir() const {
        PrintFigure(Nome(), "pages", paginas, 0);
        PrintFigures(Nome(), "render_ms", ms);
        PrintFigures(Nome(), "generic_pages_ms", generico);
        PrintFigures(Nome(), "render_to_generic_ratio", razao);
        return CheckGoal(qPrintable(QStringLiteral("render_to_generic_ratio_%1_items").arg(itens)),
                         razao.median(), meta);
    }
};

int Metas(const QDir& pasta, int rodadas) {
    std::vector<std::unique_ptr<Medicao>> medicoes;
    for (auto [itens, meta] : kMetas) {
        auto m = std::make_unique<Medicao>();
        m->itens = itens;
        m->meta = meta;
        m->xml = GerarNFeCompleta(itens);
        m->pdf = pasta.filePath(QStringLiteral("nfeProc_%1.pdf").arg(itens));
        m->pdfGenerico = pasta.filePath(QStringLiteral("generico_%1.pdf").arg(itens));
        QFile arquivo(pasta.filePath(m->Nome()));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(Variante(m->xml, 0).toUtf8()) < 0)
            return 2;
        medicoes.push_back(std::move(m));
    }
    for (auto& m : medicoes) { // warm-up: fonts, glyph caches, the layout's template
        m->Rodada(0);
        m->Limpar();
    }
    for (int r = 1; r <= rodadas; ++r)
        for (auto& m : medicoes)
            m->Rodada(r);
    bool ok = true;
    for (const auto& m : medicoes)
        ok = m->Imprimir() && ok;
    PrintFigure(QStringLiteral("process"), "peak_memory_kb", double(PeakMemoryKB()), 0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    registerReportFonts();

    int vezes = 1;
    int rodadas = 7;
    QString pastaGerados;
    std::vector<Trabalho> trabalhos;
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == u"--vezes" && i + 1 < argumentos.size())
            vezes = std::max(1, argumentos[++i].toInt());
        else if (a == u"--rodadas" && i + 1 < argumentos.size())
            rodadas = std::max(1, argumentos[++i].toInt());
        else if (a == u"--pasta" && i + 1 < argumentos.size())
            pastaGerados = argumentos[++i];
        else if (a == u"--realistas" && i + 1 < argumentos.size())
            return Realistas(QDir(argumentos[++i]));
        else if (a == u"--fonte" && i + 1 < argumentos.size())
            Danfe().Fonte()->TamanhoFonteDemaisCampos = argumentos[++i].toInt();
        else if (a == u"--letra" && i + 1 < argumentos.size())
            Danfe().Fonte()->Nome = argumentos[++i] == u"arial"   ? nfArial
                                    : argumentos[i] == u"courier" ? nfCourierNew
                                                                  : nfTimesNewRoman;
        else if (a == u"--linha" && i + 1 < argumentos.size())
            Danfe().AltLinhaComun = argumentos[++i].toInt();
        else if (a == u"--quadro-pagamentos")
            Danfe().ExibeCampoDePagamento = eipQuadro;
        else if (a.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && !trabalhos.empty() &&
                 trabalhos.back().pdf.isEmpty())
            trabalhos.back().pdf = a;
        else
            trabalhos.push_back({a, QString()});
    }
    if (!trabalhos.empty())
        return Arquivos(trabalhos, vezes);
    QTemporaryDir temporaria;
    const QDir pasta(pastaGerados.isEmpty() ? temporaria.path() : pastaGerados);
    pasta.mkpath(QStringLiteral("."));
    return Metas(pasta, rodadas);
}
