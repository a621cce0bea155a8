// The portrait DANFE and its pages: the room a page offers, the parts an item or the
// continued additional data is printed in so that none is cut at a page's foot, and the
// margins a printer can print within.
#include "nfe/danfe/frldanfe_retrato.h"

#include "nfe/danfe/kvnfe_danferl.h"
#include "nfe/model/kvnfe_model.h"
#include "platform/report/rpmetrics.h"

namespace {

// Lines of a memo's text at its width and font.
QStringList Linhas(const ReportMemo& memo, const QString& texto) {
    return ReportMetrics::wrap(memo.font, texto, memo.rect.width(), memo.wordWrap);
}

// How many lines of the memo a band of this height holds, the memo standing where it does.
int LinhasQueCabem(const ReportMemo& memo, double altura) {
    return qMax(1, int((altura - memo.rect.top()) / ReportMetrics::lineHeight(memo.font)));
}

// Whether the text may need more lines than that: a cheap bound (each paragraph, and each
// line of a wrapped paragraph holds at least as many characters as the widest letters fit)
// spares the wrapping of the short texts nearly every item has.
bool PodePassarDe(const ReportMemo& memo, const QString& texto, int linhas) {
    const double larga = 2 * ReportMetrics::textWidth(memo.font, QStringLiteral("W"));
    const qsizetype porLinha = qMax<qsizetype>(1, qsizetype(memo.rect.width() / larga));
    return texto.count(u'\n') + texto.count(u'\r') + 1 + texto.size() / porLinha > linhas;
}

// The parts of a text of these lines: the first of at most `primeira` lines, the others of at
// most `cabem`.
std::vector<std::pair<int, int>> Partes(qsizetype linhas, int primeira, int cabem) {
    std::vector<std::pair<int, int>> partes;
    int tamanho = primeira;
    for (qsizetype de = 0; de < linhas; tamanho = cabem) {
        const qsizetype ate = qMin<qsizetype>(de + tamanho, linhas);
        partes.emplace_back(int(de), int(ate));
        de = ate;
    }
    return partes;
}

} // namespace

double TfrlDANFeRLRetrato::AlturaDePaginaSeguinte(bool comColunas) const {
    const Report& r = *RLNFe();
    // From page 2 on only the issuer's header heads the page, and no footer prints.
    const double altura = r.pageSize.height() - mmToPx(r.margins.top) - mmToPx(r.margins.bottom) -
                          B(QStringLiteral("rlbEmitente"))->height;
    // Some room for the rounding of the lines.
    return altura - (comColunas ? AlturaDasColunas() : 0) - 2;
}

double TfrlDANFeRLRetrato::AlturaDasColunas() const {
    double altura = 0;
    for (ReportBand* coluna : RLNFe()->bandsOfType(BandType::ColumnHeader)) {
        if (!coluna->visible ||
            (coluna->name == QLatin1String("rlbCabecalhoItens") && fpNFe->Det.Count() == 0))
            continue;
        double alturaColuna = coluna->height;
        for (const auto& c : coluna->controls())
            if (auto* memo = dynamic_cast<ReportMemo*>(c.get()); memo && memo->autoSize)
                alturaColuna = qMax(alturaColuna, memo->rect.top() + memo->requiredHeight());
        altura += alturaColuna;
    }
    return altura;
}

// Page 1's body: what its headers (stub, issuer) and footers (ISSQN, additional data, a stub
// at the foot) leave, less the rounding room.
double TfrlDANFeRLRetrato::AlturaDaPrimeiraPagina() const {
    const Report& r = *RLNFe();
    double altura = r.pageSize.height() - mmToPx(r.margins.top) - mmToPx(r.margins.bottom) - 2;
    for (const BandType tipo : {BandType::Header, BandType::Footer})
        for (ReportBand* banda : r.bandsOfType(tipo))
            if (banda->visible)
                altura -= banda->height;
    return altura;
}

double TfrlDANFeRLRetrato::AlturaDosTitulos(const ReportBand* exceto) const {
    double altura = 0;
    for (ReportBand* titulo : RLNFe()->bandsOfType(BandType::Title))
        if (titulo->visible && titulo != exceto)
            altura += titulo->height;
    return altura;
}

// What page 1 must keep under its boxes: the marks and the item table's header, and the
// first item's row (its first line, when the item is taller than what is left).
double TfrlDANFeRLRetrato::ReservaDosItens() const {
    double reserva = AlturaDasColunas();
    if (fpNFe->Det.Count() > 0) {
        const ReportMemo& descricao = *M(QStringLiteral("rlmDescricao"));
        reserva += qMax(B(QStringLiteral("rlbItens"))->height,
                        descricao.rect.top() + ReportMetrics::lineHeight(descricao.font));
    }
    return reserva;
}

// The room page 1 leaves a box (or the additional data's growth): what its headers, footers,
// the other boxes and the start of the items leave.
double TfrlDANFeRLRetrato::SobraDaPrimeiraPagina(const ReportBand* exceto) const {
    return AlturaDaPrimeiraPagina() - AlturaDosTitulos(exceto) - ReservaDosItens();
}

// Page 1 starts the item table under the note's marks whatever fills it: the boxes that leave
// no room for it go on after the items, in their order.
void TfrlDANFeRLRetrato::ReservarItensNaPrimeiraPagina() {
    QList<ReportBand*> titulos;
    for (ReportBand* titulo : RLNFe()->bandsOfType(BandType::Title))
        if (titulo->visible)
            titulos << titulo;
    while (!titulos.isEmpty() && SobraDaPrimeiraPagina() < 0)
        titulos.takeLast()->type = BandType::Summary;
    FSobraItensPrimeiraPagina = AlturaDaPrimeiraPagina() - AlturaDosTitulos() - AlturaDasColunas();
}

// An item is one part, its row, unless its description needs more lines than a page holds:
// then the row carries the first page's worth and the rest goes on in parts of a page each,
// without the values. Its additional information, printed under it, likewise.
void TfrlDANFeRLRetrato::PecasDoItem(int item) {
    FPecas.clear();
    FDescricao.clear();
    FInformacao.clear();
    const double altura = AlturaDePaginaSeguinte(true);
    const ReportMemo& descricao = *M(QStringLiteral("rlmDescricao"));
    const int cabem = LinhasQueCabem(descricao, altura);
    // The first item starts on page 1 with what is left there.
    const int primeira =
        item == 0 ? qMin(cabem, LinhasQueCabem(descricao, FSobraItensPrimeiraPagina)) : cabem;
    const QString texto = Opcoes().ManterXProd(*fpNFe, item);
    FDescricao =
        PodePassarDe(descricao, texto, primeira) ? Linhas(descricao, texto) : QStringList{texto};
    if (FDescricao.size() <= primeira)
        FDescricao = QStringList{texto};
    for (const auto& [de, ate] : Partes(FDescricao.size(), primeira, cabem))
        FPecas.push_back({de, ate, false});
    if (Opcoes().ExibeInforAdicProduto != infSeparadamente)
        return;
    const QString info =
        QString(fpNFe->Det.Items(item).infAdProd.trimmed()).replace(u';', QStringLiteral("\r\n"));
    if (info.isEmpty())
        return;
    const ReportMemo& memo = *M(QStringLiteral("RLMemoInfAd"));
    const int cabemInfo = LinhasQueCabem(memo, altura);
    FInformacao = PodePassarDe(memo, info, cabemInfo) ? Linhas(memo, info) : QStringList{info};
    for (const auto& [de, ate] : Partes(FInformacao.size(), cabemInfo, cabemInfo))
        FPecas.push_back({de, ate, true});
}

// The continued additional data in parts of a page each.
void TfrlDANFeRLRetrato::PartesDaContinuacao(const QString& texto) {
    FContinuacao.clear();
    const ReportMemo& memo = *M(QStringLiteral("rlmContinuacaoDadosAdicionais"));
    // The frame closes 3 pixels under the text.
    const int cabem = LinhasQueCabem(memo, AlturaDePaginaSeguinte(true) - 3);
    const QStringList linhas = Linhas(memo, texto);
    if (linhas.size() <= cabem) {
        FContinuacao << texto;
        return;
    }
    for (const auto& [de, ate] : Partes(linhas.size(), cabem, cabem))
        FContinuacao << linhas.mid(de, ate - de).join(u'\n');
}

void TfrlDANFeRLRetrato::subContinuacaoDataRecord(int RecNo, bool& Eof) {
    FParteContinuacao = RecNo - 1;
    Eof = !B(QStringLiteral("rlbContinuacaoInformacoesComplementares"))->visible ||
          RecNo > FContinuacao.size();
    if (!Eof)
        M(QStringLiteral("rlmContinuacaoDadosAdicionais"))->text = FContinuacao[FParteContinuacao];
}

// Paper has an edge the printer cannot print on: margins inside it move out to it.
void TfrlDANFeRLRetrato::LimitarMargens() {
    ReportMargins& m = RLNFe()->margins;
    m.top = qMax(m.top, fpMargensMinimas.top);
    m.bottom = qMax(m.bottom, fpMargensMinimas.bottom);
    m.left = qMax(m.left, fpMargensMinimas.left);
    m.right = qMax(m.right, fpMargensMinimas.right);
}
