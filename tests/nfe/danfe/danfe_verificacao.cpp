#include "danfe_verificacao.h"

#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

QList<PdfWord> DaPagina(const QList<PdfWord>& palavras, int pagina) {
    QList<PdfWord> out;
    for (const PdfWord& w : palavras)
        if (w.page == pagina)
            out << w;
    return out;
}

const QStringList& Marcas() {
    static const QStringList marcas = {
        QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ"),
        QStringLiteral("NF-e CANCELADA"),
        QStringLiteral("NF-e DENEGADA"),
        QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"),
        QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"),
        QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida"),
    };
    return marcas;
}

const QString kTabela = QStringLiteral("DADOS DO PRODUTO / SERVIÇOS");

// The words the repeated bands print whatever the note holds: the item table's captions, the
// marks and the continued additional data's title.
const QSet<QString>& PalavrasDosCabecalhos() {
    static const QSet<QString> palavras = [] {
        QStringList frases = Marcas();
        frases << kTabela << QStringLiteral("CONTINUAÇÃO DOS")
               << QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")
               << QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO CÓDIGO DO PROD. / SERV.")
               << QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO DESCR. PROD. / SERV.")
               << QStringLiteral("NCM / SH CST CSOSN CFOP UNID. QUANT. QUANTIDADE")
               << QStringLiteral("VALOR UNITÁRIO TOTAL DESCONTO LÍQUIDO PERC.(%)")
               << QStringLiteral("BASE CÁLC. ICMS I.C.M.S. I.P.I. ALÍQUOTAS IPI");
        QSet<QString> s;
        for (const QString& f : frases)
            for (const QString& p : f.split(u' '))
                s.insert(p);
        return s;
    }();
    return palavras;
}

// The top of the issuer box's lower rows, which every page repeats.
const PdfWord* Ancora(const QList<PdfWord>& pagina) {
    for (const PdfWord& w : pagina)
        if (w.text == QLatin1String("NATUREZA"))
            return &w;
    return nullptr;
}

// The page counter's "n/m" right after "fl.".
std::pair<int, int> Contador(const QList<PdfWord>& pagina) {
    static const QRegularExpression fracao(QStringLiteral("^(\\d+)/(\\d+)$"));
    for (qsizetype i = 0; i + 1 < pagina.size(); ++i) {
        if (pagina[i].text != QLatin1String("fl."))
            continue;
        const QRegularExpressionMatch m = fracao.match(pagina[i + 1].text);
        if (m.hasMatch())
            return {m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return {0, 0};
}

bool MesmaPalavra(const PdfWord& a, const PdfWord& b, double dy) {
    return a.text == b.text && std::abs(a.left - b.left) < 1 && std::abs(a.top - dy - b.top) < 1;
}

} // namespace

QStringList PalavrasSobrepostas(const QList<PdfWord>& palavras, int pagina) {
    // The glyphs' box less the font's leading above and below, and a hair at the sides, so
    // that neighbours on one line and lines set close together do not count.
    QList<QRectF> caixas;
    QStringList textos;
    for (const PdfWord& w : DaPagina(palavras, pagina)) {
        caixas << QRectF(w.left + 0.5, w.top + w.height * 0.12, w.width - 1, w.height * 0.76);
        textos << w.text;
    }
    QStringList sobrepostas;
    for (qsizetype i = 0; i < caixas.size(); ++i)
        for (qsizetype j = i + 1; j < caixas.size(); ++j)
            if (caixas[i].intersects(caixas[j]))
                sobrepostas << QStringLiteral("%1 x %2 (page %3)")
                                   .arg(textos[i], textos[j], QString::number(pagina));
    return sobrepostas;
}

QList<QList<int>> PaginasPorNota(const QList<PdfWord>& palavras, int paginas) {
    QList<QList<int>> notas;
    for (int p = 1; p <= paginas; ++p) {
        const int n = Contador(DaPagina(palavras, p)).first;
        if (notas.isEmpty() || n == 1)
            notas.append(QList<int>());
        notas.last() << p;
    }
    return notas;
}

QStringList MarcasDaPagina(const QList<PdfWord>& palavras, int pagina) {
    const QString texto = pageText(palavras, pagina);
    QStringList marcas;
    for (const QString& m : Marcas())
        if (texto.contains(m))
            marcas << m;
    return marcas;
}

bool PaginaTemConteudo(const QList<PdfWord>& palavras, int primeira, int pagina) {
    const QList<PdfWord> modelo = DaPagina(palavras, primeira);
    const QList<PdfWord> esta = DaPagina(palavras, pagina);
    const PdfWord* a = Ancora(modelo);
    const PdfWord* b = Ancora(esta);
    const double dy = a && b ? b->top - a->top : 0;
    for (qsizetype i = 0; i < esta.size(); ++i) {
        const PdfWord& w = esta[i];
        if (PalavrasDosCabecalhos().contains(w.text))
            continue;
        if (i > 0 && esta[i - 1].text == QLatin1String("fl."))
            continue; // the page counter
        bool repetida = false;
        for (const PdfWord& m : modelo)
            repetida = repetida || MesmaPalavra(w, m, dy);
        if (!repetida)
            return true;
    }
    return false;
}

QStringList FaltasDoDanfe(const QList<PdfWord>& palavras, int paginas) {
    QStringList faltas;
    for (int p = 1; p <= paginas; ++p)
        faltas << PalavrasSobrepostas(palavras, p);
    for (const QList<int>& nota : PaginasPorNota(palavras, paginas)) {
        const int primeira = nota.first();
        QStringList todas;
        bool tabela = false;
        for (int p : nota) {
            for (const QString& m : MarcasDaPagina(palavras, p))
                if (!todas.contains(m))
                    todas << m;
            tabela = tabela || pageText(palavras, p).contains(kTabela);
        }
        for (int p : nota) {
            const QStringList marcas = MarcasDaPagina(palavras, p);
            for (const QString& m : todas)
                if (!marcas.contains(m))
                    faltas << QStringLiteral("page %1 lacks the mark \"%2\"")
                                  .arg(QString::number(p), m);
            if (p != primeira && !PaginaTemConteudo(palavras, primeira, p))
                faltas << QStringLiteral("page %1 holds nothing but headers").arg(p);
        }
        if (tabela && !pageText(palavras, primeira).contains(kTabela))
            faltas << QStringLiteral("page %1 does not start the products box").arg(primeira);
    }
    return faltas;
}
