// The portrait DANFE's amounts: each prints whole on one line, never wrapped or cut. One too
// wide for its box is printed smaller, down to kMenorFonteNumero; an item column whose values
// do not fit even then is widened, taking the room from the description; a value that still
// does not fit refuses the print, naming its field.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_configuracoes.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpmetrics.h"

#include <cmath>

namespace {

// An amount's control, the field it prints as the user finds it on the DANFE, and, for an
// item column, the line of the row that opens the column.
struct TCampoNumerico {
    QString controle;
    QString campo;
    QString divisor;
};

const QList<TCampoNumerico>& ColunasNumericas() {
    static const QList<TCampoNumerico> colunas = {
        {QStringLiteral("txtQuantidade"), QStringLiteral("QUANTIDADE"),
         QStringLiteral("LinhaQuantidade")},
        {QStringLiteral("txtValorUnitario"), QStringLiteral("VALOR UNITÁRIO"),
         QStringLiteral("LinhaValorUnitario")},
        {QStringLiteral("txtValorTotal"), QStringLiteral("VALOR TOTAL"),
         QStringLiteral("LinhaValorTotal")},
        {QStringLiteral("txtValorDesconto"), QStringLiteral("VALOR DO DESCONTO"),
         QStringLiteral("LinhaDesconto")},
        {QStringLiteral("txtBaseICMS"), QStringLiteral("BASE DE CÁLCULO DO ICMS"),
         QStringLiteral("LinhaBaseICMS")},
        {QStringLiteral("txtValorICMS"), QStringLiteral("VALOR DO ICMS"),
         QStringLiteral("LinhaValorICMS")},
        {QStringLiteral("txtValorIPI"), QStringLiteral("VALOR DO IPI"),
         QStringLiteral("LinhaValorIPI")},
        {QStringLiteral("txtAliqICMS"), QStringLiteral("ALÍQUOTA DO ICMS"),
         QStringLiteral("LinhaAliqICMS")},
        {QStringLiteral("txtAliqIPI"), QStringLiteral("ALÍQUOTA DO IPI"),
         QStringLiteral("LinhaAliqIPI")},
    };
    return colunas;
}

const QList<TCampoNumerico>& NumerosDosQuadros() {
    static const QList<TCampoNumerico> numeros = [] {
        QList<TCampoNumerico> n = {
            {QStringLiteral("rllBaseICMS"), QStringLiteral("BASE DE CÁLCULO DO ICMS"), {}},
            {QStringLiteral("rllValorICMS"), QStringLiteral("VALOR DO ICMS"), {}},
            {QStringLiteral("rllBaseICMSST"), QStringLiteral("BASE DE CÁLCULO DO ICMS ST"), {}},
            {QStringLiteral("rllValorICMSST"), QStringLiteral("VALOR DO ICMS ST"), {}},
            {QStringLiteral("rllTotalTributos"), QStringLiteral("VALOR APROX. DOS TRIBUTOS"), {}},
            {QStringLiteral("rllTotalProdutos"), QStringLiteral("VALOR TOTAL DOS PRODUTOS"), {}},
            {QStringLiteral("rllValorFrete"), QStringLiteral("VALOR DO FRETE"), {}},
            {QStringLiteral("rllValorSeguro"), QStringLiteral("VALOR DO SEGURO"), {}},
            {QStringLiteral("rllDescontos"), QStringLiteral("DESCONTO"), {}},
            {QStringLiteral("rllAcessorias"), QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS"), {}},
            {QStringLiteral("rllValorIPI"), QStringLiteral("VALOR DO IPI"), {}},
            {QStringLiteral("rllTotalNF"), QStringLiteral("VALOR TOTAL DA NOTA"), {}},
            {QStringLiteral("rllISSQNValorServicos"),
             QStringLiteral("VALOR TOTAL DOS SERVIÇOS"),
             {}},
            {QStringLiteral("rllISSQNBaseCalculo"), QStringLiteral("BASE DE CÁLCULO DO ISSQN"), {}},
            {QStringLiteral("rllISSQNValorISSQN"), QStringLiteral("VALOR DO ISSQN"), {}},
            {QStringLiteral("RlbDadoValorOriginal"),
             QStringLiteral("VALOR ORIGINAL DA FATURA"),
             {}},
            {QStringLiteral("RlbDadoValorDesconto"),
             QStringLiteral("VALOR DESCONTO DA FATURA"),
             {}},
            {QStringLiteral("RlbDadoValorLiquido"), QStringLiteral("VALOR LÍQUIDO DA FATURA"), {}},
            {QStringLiteral("rllTransQTDE"), QStringLiteral("QUANTIDADE DE VOLUMES"), {}},
            {QStringLiteral("rllTransPesoLiq"), QStringLiteral("PESO LÍQUIDO"), {}},
            {QStringLiteral("rllTransPesoBruto"), QStringLiteral("PESO BRUTO"), {}},
        };
        for (int i = 1; i <= 60; ++i)
            n.append({QStringLiteral("rllFatValor%1").arg(i),
                      QStringLiteral("VALOR DA DUPLICATA %1").arg(i),
                      {}});
        for (int i = 0; i < 16; ++i)
            n.append({QStringLiteral("RLPagValor%1").arg(i),
                      QStringLiteral("VALOR DO PAGAMENTO %1").arg(i + 1),
                      {}});
        return n;
    }();
    return numeros;
}

// The lines a control prints, one number each.
QStringList LinhasDoNumero(const ReportControl* c) {
    QString texto;
    if (const auto* memo = dynamic_cast<const ReportMemo*>(c))
        texto = memo->text;
    else if (const auto* label = dynamic_cast<const ReportLabel*>(c))
        texto = label->text;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.isEmpty() ? QStringList() : texto.split(u'\n');
}

// The widest character an amount is written with, at the font.
double LarguraDoMaiorCaractere(const ReportFont& fonte) {
    double maior = 0;
    for (const QChar c : QStringLiteral("0123456789.,-+"))
        maior = qMax(maior, ReportMetrics::textWidth(fonte, QString(c)));
    return maior;
}

double LarguraDasLinhas(const ReportFont& fonte, const QStringList& linhas) {
    double largura = 0;
    for (const QString& linha : linhas)
        largura = qMax(largura, ReportMetrics::textWidth(fonte, linha));
    return largura;
}

// Whether the lines fit the box at the font: each within the width, and, in a box of fixed
// height, all of them within its height (the last line's leading may overhang, as a label's
// text does).
bool Cabem(const ReportFont& fonte, const QStringList& linhas, const QRectF& caixa,
           bool alturaFixa) {
    if (LarguraDasLinhas(fonte, linhas) > caixa.width() + 0.01)
        return false;
    const double lh = ReportMetrics::lineHeight(fonte);
    return !alturaFixa ||
           linhas.size() * lh <= caixa.height() + ReportMetrics::kLeadingOverhang * lh + 0.01;
}

} // namespace

void TfrlDANFeRLRetrato::GuardarFontesDosNumeros() {
    FFontesDosNumeros.clear();
    for (const QList<TCampoNumerico>* lista : {&ColunasNumericas(), &NumerosDosQuadros()})
        for (const TCampoNumerico& n : *lista) {
            ReportControl* c = C(n.controle);
            FFontesDosNumeros.insert(c, c->font.size);
            // A number is never wrapped: it fits its width on one line or refuses the print.
            if (auto* memo = dynamic_cast<ReportMemo*>(c))
                memo->wordWrap = false;
            else if (auto* label = dynamic_cast<ReportLabel*>(c))
                label->minimumFontSize = kMenorFonteNumero;
        }
}

bool TfrlDANFeRLRetrato::AjustarNumero(ReportControl* c, double tamanho, double menor) const {
    const QStringList linhas = LinhasDoNumero(c);
    const bool alturaFixa = dynamic_cast<const ReportLabel*>(c) != nullptr;
    ReportFont fonte = c->font;
    menor = qMin(menor, tamanho);
    for (fonte.size = tamanho;; fonte.size = qMax(menor, fonte.size - 0.5)) {
        if (Cabem(fonte, linhas, c->rect, alturaFixa)) {
            c->font.size = fonte.size;
            return true;
        }
        if (fonte.size <= menor)
            return false;
    }
}

void TfrlDANFeRLRetrato::RecusarNumero(const QString& valor, const QString& campo, int item) {
    const QString doItem = item > 0 ? QStringLiteral(" do item %1").arg(item) : QString();
    throw EKvNFeException(QStringLiteral("O valor %1 de %2%3 não cabe no DANFE, nem na menor "
                                         "letra: o DANFE não foi impresso.")
                              .arg(valor.simplified(), campo, doItem));
}

void TfrlDANFeRLRetrato::AjustarNumerosDosQuadros() {
    for (const TCampoNumerico& n : NumerosDosQuadros()) {
        ReportControl* c = C(n.controle);
        const double tamanho = FFontesDosNumeros.value(c, c->font.size);
        // An invoice value too wide for its place takes its whole cell, up to the next
        // caption, before it is made smaller.
        if (n.controle.startsWith(QLatin1String("RlbDado")) && !AjustarNumero(c, tamanho, tamanho))
            AlargarValorDaFatura(c);
        if (!AjustarNumero(c, tamanho))
            RecusarNumero(LinhasDoNumero(c).join(u' '), n.campo);
    }
}

void TfrlDANFeRLRetrato::AlargarValorDaFatura(ReportControl* valor) const {
    const double direita = C(QStringLiteral("RLDraw12"))->rect.right() - 3;
    double limite = direita;
    for (const QString& legenda : {QStringLiteral("RLLabelValor"), QStringLiteral("RLLabelDupl"),
                                   QStringLiteral("RLLabelLIQ")}) {
        const double esquerda = C(legenda)->rect.left();
        if (esquerda > valor->rect.left() + 1)
            limite = qMin(limite, esquerda - 3);
    }
    if (limite > valor->rect.right())
        valor->rect.setRight(limite);
}

void TfrlDANFeRLRetrato::AjustarNumerosDoItem(int item) {
    for (const TCampoNumerico& n : ColunasNumericas()) {
        ReportControl* c = C(n.controle);
        if (!AjustarNumero(c, FFontesDosNumeros.value(c, c->font.size)))
            RecusarNumero(LinhasDoNumero(c).join(u' '), CampoDaColuna(n.controle, n.campo), item);
    }
}

// With the net value the total column holds the discount and the discount column the net
// value (LegendasItens).
QString TfrlDANFeRLRetrato::CampoDaColuna(const QString& controle, const QString& campo) const {
    if (!FTotalLiquido || !C(QStringLiteral("txtValorDesconto"))->visible)
        return campo;
    if (controle == QLatin1String("txtValorTotal"))
        return QStringLiteral("VALOR DO DESCONTO");
    if (controle == QLatin1String("txtValorDesconto"))
        return QStringLiteral("VALOR LÍQUIDO");
    return campo;
}

// Each item column as wide as its widest value needs at the column's own size, as far as the
// description has room beyond what its longest word needs; a value still too wide is printed
// smaller (AjustarNumerosDoItem). A column whose widest value would not fit even at the
// smallest letter takes what it needs for that from the description down to
// kMenorLarguraDescricao, and refuses the print when that is not enough.
void TfrlDANFeRLRetrato::AlargarColunasDosItens() {
    const int itens = fpNFe->Det.Count();
    FValoresDosItens.clear();
    if (itens == 0)
        return;
    // The rows' texts are made once, here, and printed from here.
    FValoresDosItens.reserve(std::size_t(itens));
    for (int i = 0; i < itens; ++i)
        FValoresDosItens.push_back(ValoresDoItem(fpNFe->Det.Items(i)));
    // Every row holds its texts in one order: each place's control, looked up once, its
    // amounts' fonts at its own size and at the smallest letter, and the widest character
    // they are written with at its own size.
    struct Lugar {
        const ReportControl* controle = nullptr;
        ReportFont propria, menor;
        double caractere = 0;
    };
    std::vector<Lugar> lugares;
    for (const auto& [nome, texto] : FValoresDosItens.front()) {
        Lugar l;
        l.controle = C(nome);
        if (FFontesDosNumeros.contains(l.controle)) {
            l.propria = l.menor = l.controle->font;
            l.menor.size = kMenorFonteNumero;
            l.caractere = LarguraDoMaiorCaractere(l.propria);
        }
        lugares.push_back(l);
    }
    // What each column's widest value needs, at its own size and at the smallest letter.
    QHash<QString, double> necessaria, necessariaMenor;
    QHash<QString, std::pair<QString, int>> maisLargo; // the widest value and its item
    for (int i = 0; i < itens; ++i) {
        const QList<std::pair<QString, QString>>& valores = FValoresDosItens[std::size_t(i)];
        for (qsizetype k = 0; k < valores.size(); ++k) {
            const Lugar& l = lugares[std::size_t(k)];
            const QString& texto = valores[k].second;
            // Nearly every value is shorter than its column holds of the widest characters:
            // only a longer one, of an amount, is measured.
            if (l.caractere == 0 || texto.size() * l.caractere <= l.controle->rect.width())
                continue;
            QString linhas = texto;
            linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            const QStringList partes = linhas.split(u'\n');
            const QString& nome = valores[k].first;
            necessaria.insert(nome,
                              qMax(necessaria.value(nome, 0), LarguraDasLinhas(l.propria, partes)));
            const double menor = LarguraDasLinhas(l.menor, partes);
            if (menor > necessariaMenor.value(nome, 0)) {
                necessariaMenor.insert(nome, menor);
                maisLargo.insert(nome, {texto, fpNFe->Det.Items(i).Prod.nItem});
            }
        }
    }
    if (necessaria.isEmpty())
        return;
    // What each column lacks at its own size and at the smallest letter.
    struct Falta {
        const TCampoNumerico* coluna = nullptr;
        double propria = 0, menor = 0;
    };
    std::vector<Falta> faltas;
    double obrigatoria = 0, desejada = 0;
    const double descricao = C(QStringLiteral("rlmDescricao"))->rect.width();
    for (const TCampoNumerico& n : ColunasNumericas()) {
        const double largura = C(n.controle)->rect.width();
        Falta f{&n, std::ceil(necessaria.value(n.controle, 0) - largura),
                std::ceil(necessariaMenor.value(n.controle, 0) - largura)};
        if (f.propria <= 0)
            continue;
        f.menor = qMax(0.0, f.menor);
        obrigatoria += f.menor;
        // The description keeps at least kMenorLarguraDescricao: past that, an amount that
        // cannot print at all refuses the print.
        if (descricao - obrigatoria < kMenorLarguraDescricao) {
            const auto& [texto, item] = maisLargo.value(n.controle);
            RecusarNumero(texto, CampoDaColuna(n.controle, n.campo), item);
        }
        desejada += f.propria - f.menor;
        faltas.push_back(f);
    }
    if (faltas.empty())
        return;
    // The room the description gives beyond what the amounts must have: what it does not
    // need for its longest word, shared among the columns by what each lacks.
    const double livre =
        qMax(0.0, descricao - qMax(kMenorLarguraDescricao, LarguraDaDescricao()) - obrigatoria);
    const double parte = desejada > livre ? livre / desejada : 1;
    for (const Falta& f : faltas)
        AlargarColuna(C(f.coluna->divisor)->rect.left(),
                      f.menor + std::floor((f.propria - f.menor) * parte));
    LegendasDasColunas();
}

// The widest word of the items' descriptions at their font: narrower, the description column
// would cut one.
double TfrlDANFeRLRetrato::LarguraDaDescricao() const {
    const ReportFont& fonte = C(QStringLiteral("rlmDescricao"))->font;
    double maior = 0;
    for (int i = 0; i < fpNFe->Det.Count(); ++i) {
        const QString texto = Opcoes().ManterXProd(*fpNFe, i);
        for (const QString& palavra : texto.simplified().split(u' ', Qt::SkipEmptyParts))
            maior = qMax(maior, ReportMetrics::textWidth(fonte, palavra));
    }
    return std::ceil(maior);
}

// The columns between the description and the one that opens at `inicio` move left by
// `quanto`, that column grows by as much, and the description narrows by as much.
void TfrlDANFeRLRetrato::AlargarColuna(double inicio, double quanto) {
    const double descricao = C(QStringLiteral("LinhaNCM"))->rect.left();
    const auto mover = [&](double x) {
        return x >= descricao - 0.5 && x <= inicio + 1.5 ? x - quanto : x;
    };
    for (const QString& banda : {QStringLiteral("rlbCabecalhoItens"), QStringLiteral("rlbItens")})
        for (const auto& c : B(banda)->controls()) {
            QRectF& r = c->rect;
            if (r.left() < descricao - 0.5 || r.left() > inicio + 1.5)
                continue;
            const double direita = mover(r.right());
            r.setLeft(mover(r.left()));
            r.setRight(direita);
        }
    for (const QString& nome :
         {QStringLiteral("rlmDescricao"), QStringLiteral("rlmDescricaoProduto")}) {
        QRectF& r = C(nome)->rect;
        r.setWidth(r.width() - quanto);
    }
}
