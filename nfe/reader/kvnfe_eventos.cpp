#include "nfe/reader/kvnfe_eventos.h"

#include "nfe/reader/kvleitor.h"

#include <optional>

namespace {

const QString kFimEvento = QStringLiteral("</procEventoNFe>");
const QString kCancelamento = QStringLiteral("110111");

bool CancelamentoRegistrado(int cStat) {
    return cStat == 135 || cStat == 136 || cStat == 155;
}

// The cancellation of one procEventoNFe element, when it is a registered one.
std::optional<TCancelamentoRegistrado> LerCancelamento(const QString& evento) {
    TLeitor leitor;
    leitor.SetArquivo(evento);
    // The answer to the request says whether it was registered, and for which note.
    if (!leitor.Cortar(1, u"retEvento") || !leitor.Cortar(2, u"infEvento"))
        return std::nullopt;
    if (leitor.rCampo(tcStr, u"tpEvento").Texto() != kCancelamento)
        return std::nullopt;
    TCancelamentoRegistrado r;
    r.cancelamento.cStat = leitor.rCampo(tcInt, u"cStat").Inteiro();
    if (!CancelamentoRegistrado(r.cancelamento.cStat))
        return std::nullopt;
    r.chNFe = leitor.rCampo(tcStr, u"chNFe").Texto();
    r.cancelamento.nProt = leitor.rCampo(tcStr, u"nProt").Texto();
    r.cancelamento.dhRegEvento = leitor.rCampo(tcDatHor, u"dhRegEvento").Numero();
    // The request itself holds the reason.
    if (leitor.Cortar(1, u"evento") && leitor.Cortar(2, u"detEvento"))
        r.cancelamento.xJust = leitor.rCampo(tcStr, u"xJust").Texto();
    return r;
}

} // namespace

std::vector<TCancelamentoRegistrado> CancelamentosRegistrados(QStringView xml) {
    std::vector<TCancelamentoRegistrado> cancelamentos;
    for (qsizetype p = PosicaoDeInicioDeTag(xml, QStringLiteral("procEventoNFe")); p >= 0;) {
        const qsizetype fim = ProcurarTexto(xml, kFimEvento, p);
        if (fim < 0)
            break;
        const qsizetype depois = fim + kFimEvento.size();
        if (std::optional<TCancelamentoRegistrado> c =
                LerCancelamento(xml.mid(p, depois - p).toString()))
            cancelamentos.push_back(std::move(*c));
        p = PosicaoDeInicioDeTag(xml, QStringLiteral("procEventoNFe"), depois);
    }
    return cancelamentos;
}

void AplicarCancelamento(TNFe& nfe, const std::vector<TCancelamentoRegistrado>& cancelamentos) {
    for (const TCancelamentoRegistrado& c : cancelamentos) {
        if (c.chNFe.isEmpty() || nfe.infNFe.ID != QStringLiteral("NFe") + c.chNFe)
            continue;
        nfe.cancelamento = c.cancelamento;
        nfe.procNFe.cStat = 101;
        nfe.procNFe.xMotivo = QStringLiteral("Cancelamento de NF-e homologado");
        return;
    }
}
