// The boxes' values at every size the options offer: each prints inside its cell, under its
// caption and above the row's line, at the size asked for where the cell holds it and at the
// largest size it holds otherwise, never over a neighbour. Checked over notes like real ones
// (many items, long descriptions, amounts up to a billion, every box filled) at 10 to 16 pt
// in the three fonts; reading each PDF back (LerDanfe) checks that no two words overlap.
#include "test_danfe_nota.h"

#include "nfe/reader/kvnfe_componente.h"
#include "platform/report/rpmetrics.h"
#include "posprinter/util/kvutil_numero.h"
#include "tests/nfe/nfe_notas_realistas.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The words of one line of one label: what pdftotext splits a caption into.
struct Frase {
    QString texto;
    double left = 0, top = 0, right = 0, bottom = 0;
};

QList<Frase> Frases(const QList<PdfWord>& palavras, int pagina) {
    QList<Frase> frases;
    for (const PdfWord& w : palavras) {
        if (w.page != pagina)
            continue;
        if (!frases.isEmpty() && std::abs(frases.last().top - w.top) < 0.5 &&
            w.left - frases.last().right < 5 && w.left > frases.last().left) {
            Frase& f = frases.last();
            f.texto += u' ' + w.text;
            f.right = w.left + w.width;
            f.bottom = qMax(f.bottom, w.top + w.height);
            continue;
        }
        frases << Frase{w.text, w.left, w.top, w.left + w.width, w.top + w.height};
    }
    return frases;
}

// The tax box's cells: caption and the total it prints.
QList<std::pair<QString, QString>> CelulasDoImposto(const TNFe& nota) {
    const TICMSTot& t = nota.Total.ICMSTot;
    const auto v = [](const Currency& c) { return FormatarNumeroBrasil(c.toDouble()); };
    QList<std::pair<QString, QString>> celulas = {
        {QStringLiteral("BASE DE CÁLCULO DO ICMS"), v(t.vBC)},
        {QStringLiteral("VALOR DO ICMS"), v(t.vICMS)},
        {QStringLiteral("BASE CÁLC. ICMS SUBST."), v(t.vBCST)},
        {QStringLiteral("VALOR DO ICMS SUBST."), v(t.vST)},
        {QStringLiteral("VALOR TOTAL DOS PRODUTOS"), v(t.vProd)},
        {QStringLiteral("VALOR DO FRETE"), v(t.vFrete)},
        {QStringLiteral("VALOR DO SEGURO"), v(t.vSeg)},
        {QStringLiteral("DESCONTO"), v(t.vDesc)},
        {QStringLiteral("OUTRAS DESP. ACESS."), v(t.vOutro)},
        {QStringLiteral("VALOR DO IPI"), v(t.vIPI)},
        {QStringLiteral("VALOR TOTAL DA NOTA"), v(t.vNF)}};
    if (t.vTotTrib > Currency())
        celulas << std::pair{QStringLiteral("VALOR APROX. DOS TRIBUTOS"), v(t.vTotTrib)};
    return celulas;
}

// Where a cell's value prints: the value word right under its caption, before the next
// caption of the row; with the caption, whose top is a pixel under the row's top line.
struct ValorNaCelula {
    Frase legenda;
    PdfWord valor;
};

std::optional<ValorNaCelula> Achar(const QList<PdfWord>& palavras, int pagina,
                                   const QString& legenda, const QString& valor, double linha) {
    const QList<Frase> frases = Frases(palavras, pagina);
    for (const Frase& f : frases) {
        if (f.texto != legenda)
            continue;
        double fim = 1e9; // the next caption of the row
        for (const Frase& outra : frases)
            if (std::abs(outra.top - f.top) < 0.5 && outra.left > f.right)
                fim = qMin(fim, outra.left);
        std::optional<ValorNaCelula> achado;
        for (const PdfWord& w : palavras)
            if (w.page == pagina && w.text == valor && w.top > f.top && w.top < f.top + linha &&
                w.left + w.width > f.left && w.left < fim &&
                (!achado || w.left < achado->valor.left))
                achado = ValorNaCelula{f, w};
        if (achado)
            return achado;
    }
    return std::nullopt;
}

// The page that prints the tax box.
int PaginaDoImposto(const DanfeLido& d) {
    for (int p = 1; p <= d.paginas; ++p)
        if (d.Texto(p).contains(QStringLiteral("CÁLCULO DO IMPOSTO")))
            return p;
    return 0;
}

// Every total of the tax box inside its cell: under its caption, above the row's line (a
// row, `linha` high, below its caption's top line); the words, one for each cell.
QList<PdfWord> ValoresDentroDasCelulas(const DanfeLido& d, const TNFe& nota, double linha = 30) {
    QList<PdfWord> valores;
    const int pagina = PaginaDoImposto(d);
    EXPECT_GT(pagina, 0);
    for (const auto& [legenda, valor] : CelulasDoImposto(nota)) {
        const std::optional<ValorNaCelula> c = Achar(d.palavras, pagina, legenda, valor, linha);
        if (!c) {
            ADD_FAILURE() << legenda.toStdString() << ": no " << valor.toStdString();
            continue;
        }
        const double fundo = c->legenda.top - 1 + linha;
        EXPECT_GE(c->valor.top, c->legenda.bottom - 0.25)
            << valor.toStdString() << " over its caption " << legenda.toStdString();
        EXPECT_LE(c->valor.top + c->valor.height, fundo + 0.25)
            << valor.toStdString() << " on the line under " << legenda.toStdString();
        valores << c->valor;
    }
    return valores;
}

TNFe Carregar(const QString& xml) {
    TKvNFe kvnfe;
    kvnfe.NotasFiscais().LoadFromString(xml);
    return kvnfe.NotasFiscais().GetItem(0).NFe();
}

struct Letra {
    TNomeFonte nome;
    const char* texto;
};

} // namespace

// Every realistic note, at every size in each font: nothing over anything (LerDanfe), and the
// tax box's totals inside their cells.
class DanfeTamanhos : public testing::TestWithParam<std::tuple<Letra, int>> {};

TEST_P(DanfeTamanhos, RealisticNotesKeepEveryValueInsideItsCell) {
    const auto& [letra, tamanho] = GetParam();
    for (int n = 0; n < kNotasRealistas; ++n) {
        SCOPED_TRACE(DescricaoNFeRealista(n).toStdString());
        const TNFe nota = Carregar(GerarNFeRealista(n));
        const DanfeLido d = ImprimirNota(nota, [&, tamanho = tamanho](TKvNFeDANFeRL& o) {
            o.Fonte()->Nome = letra.nome;
            o.Fonte()->TamanhoFonteDemaisCampos = tamanho;
            o.ExibeCampoDePagamento = eipQuadro;
        });
        ASSERT_GE(d.paginas, 1);
        ValoresDentroDasCelulas(d, nota);
    }
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, DanfeTamanhos,
                         testing::Combine(testing::Values(Letra{nfTimesNewRoman, "Times"},
                                                          Letra{nfArial, "Arial"},
                                                          Letra{nfCourierNew, "Courier"}),
                                          testing::Values(10, 12, 14, 16)),
                         [](const testing::TestParamInfo<std::tuple<Letra, int>>& i) {
                             return std::string(std::get<0>(i.param).texto) +
                                    std::to_string(std::get<1>(i.param));
                         });

// Rows lower and higher than the template's: the values keep inside their cells, and a text
// wrapped under its caption does not reach into it.
TEST(DanfeTamanhosLinhas, RealisticNotesKeepEveryValueInsideRowsOfEveryHeight) {
    for (const int linha : {20, 40}) {
        for (int n = 0; n < kNotasRealistas; ++n) {
            SCOPED_TRACE(QStringLiteral("%1 in rows of %2 pixels")
                             .arg(DescricaoNFeRealista(n))
                             .arg(linha)
                             .toStdString());
            const TNFe nota = Carregar(GerarNFeRealista(n));
            const DanfeLido d = ImprimirNota(nota, [&](TKvNFeDANFeRL& o) {
                o.Fonte()->TamanhoFonteDemaisCampos = 12;
                o.AltLinhaComun = linha;
                o.ExibeCampoDePagamento = eipQuadro;
            });
            ValoresDentroDasCelulas(d, nota, linha);
        }
    }
}

// At 12 and 14 pt the tax box's totals print at the size asked for, inside their cells (they
// sat on the rows' lines, over the captions of the row below); at 16 pt, which a cell does
// not hold, at the largest size it holds, no smaller than at 14 pt.
TEST(DanfeTamanhosImposto, TotalsPrintAtTheSizeAskedOrTheLargestTheirCellHolds) {
    TNFe nota = NotaExemplo(2);
    TICMSTot& t = nota.Total.ICMSTot;
    t.vBC = Moeda("1234.56");
    t.vICMS = Moeda("222.22");
    t.vBCST = Moeda("345.67");
    t.vST = Moeda("33.33");
    t.vProd = Moeda("1234.56");
    t.vFrete = Moeda("45.90");
    t.vSeg = Moeda("12.34");
    t.vDesc = Moeda("10.00");
    t.vOutro = Moeda("7.77");
    t.vIPI = Moeda("61.73");
    t.vNF = Moeda("1351.96");
    t.vTotTrib = Moeda("388.21");
    double altura14 = 0;
    for (const int tamanho : {10, 12, 14, 16}) {
        SCOPED_TRACE(tamanho);
        const DanfeLido d = ImprimirNota(
            nota, [&](TKvNFeDANFeRL& o) { o.Fonte()->TamanhoFonteDemaisCampos = tamanho; });
        const QList<PdfWord> valores = ValoresDentroDasCelulas(d, nota);
        ASSERT_EQ(valores.size(), 12);
        const double pedida = ReportMetrics::lineHeight(
            ReportFont{QStringLiteral("Times New Roman"), double(tamanho)});
        for (const PdfWord& v : valores) {
            if (tamanho < 16) {
                EXPECT_NEAR(v.height, pedida, 0.3) << v.text.toStdString();
            } else {
                EXPECT_LT(v.height, pedida) << v.text.toStdString();
                EXPECT_GE(v.height, altura14 - 0.01) << v.text.toStdString();
            }
        }
        if (tamanho == 14)
            altura14 = valores.first().height;
    }
}

namespace {

// Across where a label's text is drawn: its width at its font, placed by its alignment; a text
// wider than its label (made smaller or wrapped as it prints) fills it.
std::pair<double, double> Tinta(const ReportLabel& l) {
    const double largura = ReportMetrics::textWidth(l.font, l.text);
    if (largura >= l.rect.width())
        return {l.rect.left(), l.rect.right()};
    if (l.alignment & Qt::AlignRight)
        return {l.rect.right() - largura, l.rect.right()};
    if (l.alignment & Qt::AlignHCenter)
        return {l.rect.center().x() - largura / 2, l.rect.center().x() + largura / 2};
    return {l.rect.left(), l.rect.left() + largura};
}

// The side lines of the boxes beside a value's row: dividers, and a frame's sides (drawn inside
// its rectangle, a pixel wide).
QList<std::pair<double, double>> LinhasAoLado(const ReportLabel& valor) {
    QList<std::pair<double, double>> linhas;
    for (const auto& c : valor.band()->controls()) {
        const auto* d = dynamic_cast<const ReportDraw*>(c.get());
        if (!d || !d->visible ||
            qMin(d->rect.bottom(), valor.rect.bottom()) - qMax(d->rect.top(), valor.rect.top()) <=
                0.5)
            continue;
        if (d->shape == ReportDraw::Shape::VerticalLine)
            linhas << std::pair{d->rect.left(), d->rect.right()};
        else if (d->shape == ReportDraw::Shape::Rectangle)
            linhas << std::pair{d->rect.left(), d->rect.left() + 1}
                   << std::pair{d->rect.right() - 1, d->rect.right()};
    }
    return linhas;
}

} // namespace

// The boxes' values keep at least a pixel off their cells' side lines at every size: a cell a
// value fills (a CNPJ at 12 pt) printed its digits on the dividers, which some of the
// template's labels reach or lie under.
TEST(DanfeTamanhosLinhas, BoxValuesKeepOffTheirCellsSideLines) {
    for (const Letra letra :
         {Letra{nfTimesNewRoman, "Times"}, Letra{nfArial, "Arial"}, Letra{nfCourierNew, "Courier"}})
        for (const int tamanho : {8, 12, 14, 16})
            for (int n = 0; n < kNotasRealistas; ++n) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 pt in %3")
                                 .arg(DescricaoNFeRealista(n))
                                 .arg(tamanho)
                                 .arg(QLatin1String(letra.texto))
                                 .toStdString());
                const TNFe nota = Carregar(GerarNFeRealista(n));
                TKvNFeDANFeRL danfe;
                danfe.Fonte()->Nome = letra.nome;
                danfe.Fonte()->TamanhoFonteDemaisCampos = tamanho;
                auto form = FormularioPreparado(danfe, nota);
                for (ReportControl* c : form->Modelo().Controles()) {
                    const auto* valor = dynamic_cast<const ReportLabel*>(c);
                    if (!valor || valor->tag != 703 || !valor->visible || !valor->band()->visible ||
                        valor->text.trimmed().isEmpty())
                        continue;
                    const auto [esquerda, direita] = Tinta(*valor);
                    for (const auto& [a, b] : LinhasAoLado(*valor))
                        EXPECT_TRUE(b <= esquerda - 1 || a >= direita + 1)
                            << valor->text.toStdString() << " (" << esquerda << " to " << direita
                            << ") on the line at " << a;
                }
            }
}
