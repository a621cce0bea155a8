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

namespace {

// The glyphs' box less the font's leading above and below, and a hair at the sides, so that
// neighbours on one line and lines set close together do not count.
QRectF Tinta(const PdfWord& w) {
    return QRectF(w.left + 0.5, w.top + w.height * 0.12, w.width - 1, w.height * 0.76);
}

bool Sobrepostas(const PdfWord& a, const PdfWord& b) {
    return Tinta(a).intersects(Tinta(b));
}

// Whether the two words share some of their width: they stand in one column.
bool MesmaColuna(const PdfWord& a, const PdfWord& b) {
    return qMin(a.left + a.width, b.left + b.width) - qMax(a.left, b.left) > 0;
}

// How much of the two words' heights they share.
double SobreposicaoVertical(const PdfWord& a, const PdfWord& b) {
    return qMin(a.top + a.height, b.top + b.height) - qMax(a.top, b.top);
}

QString Par(const PdfWord& a, const PdfWord& b, const char* entre, int pagina) {
    return QStringLiteral("%1 %2 %3 (page %4)")
        .arg(a.text, QString::fromLatin1(entre), b.text, QString::number(pagina));
}

const QRegularExpression& Numero() {
    static const QRegularExpression numero(QStringLiteral("^[-+]?[\\d.,]*\\d[\\d.,]*$"));
    return numero;
}

// More digits of a number wrapped: the number ends at a separator, its rest starts with
// one, or the rest is bare digits under a number that has its decimal comma already.
bool ContinuaONumero(const QString& acima, const QString& abaixo) {
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    if (!Numero().match(acima).hasMatch() || !Numero().match(abaixo).hasMatch())
        return false;
    return acima.endsWith(u'.') || acima.endsWith(u',') || abaixo.startsWith(u'.') ||
           abaixo.startsWith(u',') || (acima.contains(u',') && digitos.match(abaixo).hasMatch());
}

} // namespace

QStringList PalavrasSobrepostas(const QList<PdfWord>& palavras, int pagina) {
    const QList<PdfWord> p = DaPagina(palavras, pagina);
    QStringList sobrepostas;
    for (qsizetype i = 0; i < p.size(); ++i)
        for (qsizetype j = i + 1; j < p.size(); ++j)
            if (Sobrepostas(p[i], p[j]))
                sobrepostas << Par(p[i], p[j], "x", pagina);
    return sobrepostas;
}

QStringList LinhasProximas(const QList<PdfWord>& palavras, int pagina) {
    const QList<PdfWord> p = DaPagina(palavras, pagina);
    QStringList proximas;
    for (qsizetype i = 0; i < p.size(); ++i)
        for (qsizetype j = i + 1; j < p.size(); ++j) {
            const PdfWord& a = p[i].top <= p[j].top ? p[i] : p[j];
            const PdfWord& b = p[i].top <= p[j].top ? p[j] : p[i];
            // Two rows of one column (the lower starts more than a quarter of a line under the
            // upper) sharing more than a quarter of the smaller one's height: less than that is
            // the fonts' own room above and below their letters, while a large amount reaching
            // that far into a small caption covers the caption's letters.
            const double quarto = qMin(a.height, b.height) / 4;
            if (b.top - a.top <= quarto || !MesmaColuna(a, b) || Sobrepostas(a, b))
                continue;
            if (SobreposicaoVertical(a, b) > quarto)
                proximas << Par(a, b, "/", pagina);
        }
    return proximas;
}

// Whether the word opens its line: no word of its line ends a blank or less before it.
bool AbreALinha(const QList<PdfWord>& pagina, const PdfWord& w) {
    for (const PdfWord& o : pagina) {
        const double fim = o.left + o.width;
        if (std::abs(o.top - w.top) < 1 && o.left < w.left && fim > w.left - 0.6 * w.height)
            return false;
    }
    return true;
}

// Whether the lower word goes on with the upper one's number as a wrapped number would: its
// digits after the upper one's, opening its line or lined up with the upper word on one side
// (a text's number over a word of the next line of that text is no wrap).
bool NumeroQuebrado(const QList<PdfWord>& pagina, const PdfWord& a, const PdfWord& b) {
    const bool alinhadas =
        std::abs(a.left - b.left) < 1 || std::abs(a.left + a.width - (b.left + b.width)) < 1;
    return ContinuaONumero(a.text, b.text) && (alinhadas || AbreALinha(pagina, b));
}

QStringList NumerosPartidos(const QList<PdfWord>& palavras, int pagina) {
    static const QRegularExpression cortado(QStringLiteral("^[-+]?[\\d.,]*\\d[\\d.,]*\u2026$"));
    const QList<PdfWord> p = DaPagina(palavras, pagina);
    QStringList partidos;
    for (const PdfWord& a : p) {
        if (cortado.match(a.text).hasMatch())
            partidos << QStringLiteral("%1 (page %2)").arg(a.text, QString::number(pagina));
        // The next line of its column, under it by about one line, going on with the number
        // where that line opens (a text's number over another line's number is no wrap).
        for (const PdfWord& b : p)
            if (b.top - a.top > a.height / 2 && b.top - a.top < a.height * 1.5 &&
                MesmaColuna(a, b) && NumeroQuebrado(p, a, b))
                partidos << Par(a, b, "/", pagina);
    }
    return partidos;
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
    for (int p = 1; p <= paginas; ++p) {
        faltas << PalavrasSobrepostas(palavras, p);
        for (const QString& par : LinhasProximas(palavras, p))
            faltas << QStringLiteral("rows too close: ") + par;
        for (const QString& numero : NumerosPartidos(palavras, p))
            faltas << QStringLiteral("number split or cut: ") + numero;
    }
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
