#include "nfe/reader/kvnfe_eventos.h"

#include "nfe/reader/kvleitor.h"
#include "posprinter/util/kvexception.h"

#include <QSet>

#include <optional>
#include <utility>

namespace {

const QString kCancelamento = QStringLiteral("110111");
constexpr QStringView kResposta = u"retEvento";
constexpr QStringView kPedido = u"evento";

bool CancelamentoRegistrado(QStringView cStat) {
    return cStat == u"135" || cStat == u"136" || cStat == u"155";
}

bool CaractereDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
}

bool EspacoXML(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// One element of the text: where it stands, start tag through end tag, and the namespace
// prefix its tags are written with ("nfe" for <nfe:retEvento>; empty without one).
struct Elemento {
    qsizetype inicio = -1;
    qsizetype fim = -1;
    QString prefixo;
};

// The element of that name at `p`, where the text holds the name: none when the name there
// is not the name of a start tag ("<nome" or "<prefixo:nome" followed by ">" or a blank), or
// the element is not closed.
std::optional<Elemento> ElementoEm(QStringView xml, qsizetype p, QStringView nome) {
    const qsizetype depois = p + nome.size();
    if (depois >= xml.size() || (xml[depois] != u'>' && !EspacoXML(xml[depois])))
        return std::nullopt;
    Elemento e;
    if (p > 0 && xml[p - 1] == u'<') {
        e.inicio = p - 1;
    } else if (p > 0 && xml[p - 1] == u':') {
        qsizetype q = p - 1;
        while (q > 0 && CaractereDeNome(xml[q - 1]))
            --q;
        if (q == p - 1 || q == 0 || xml[q - 1] != u'<')
            return std::nullopt;
        e.inicio = q - 1;
        e.prefixo = xml.mid(q, p - 1 - q).toString();
    } else {
        return std::nullopt;
    }
    const QString fecho = QStringLiteral("</") +
                          (e.prefixo.isEmpty() ? QString() : e.prefixo + u':') + nome.toString() +
                          u'>';
    const qsizetype f = ProcurarTexto(xml, fecho, depois);
    if (f < 0)
        return std::nullopt;
    e.fim = f + fecho.size();
    return e;
}

// Every element of the name in the text, in order; an element inside another of the same
// name is part of that one.
std::vector<Elemento> Elementos(QStringView xml, QStringView nome) {
    std::vector<Elemento> elementos;
    for (qsizetype p = ProcurarTexto(xml, nome); p >= 0; p = ProcurarTexto(xml, nome, p + 1)) {
        if (std::optional<Elemento> e = ElementoEm(xml, p, nome)) {
            elementos.push_back(*e);
            p = e->fim - 1;
        }
    }
    return elementos;
}

// The element's text as the tag reader reads it: its prefix taken out of its tags, so that
// "<nfe:cStat>" reads as "<cStat>".
QString SemPrefixo(QStringView xml, const Elemento& e) {
    QString texto = xml.mid(e.inicio, e.fim - e.inicio).toString();
    if (!e.prefixo.isEmpty()) {
        texto.replace(QStringLiteral("</") + e.prefixo + u':', QStringLiteral("</"));
        texto.replace(u'<' + e.prefixo + u':', QStringLiteral("<"));
    }
    return texto;
}

// A field of the current group as text, trimmed; never raises.
QString Campo(TLeitor& leitor, QStringView tag) {
    return leitor.rCampo(tcStr, tag).Texto().trimmed();
}

// The key and the cancellation an answer registers, when it registers one.
std::optional<std::pair<QString, TCancelamentoNFe>> LerResposta(const QString& resposta) {
    TLeitor leitor;
    leitor.SetArquivo(resposta);
    if (!leitor.Cortar(1, u"infEvento") || Campo(leitor, u"tpEvento") != kCancelamento)
        return std::nullopt;
    const QString cStat = Campo(leitor, u"cStat");
    const QString chNFe = Campo(leitor, u"chNFe");
    if (!CancelamentoRegistrado(cStat) || chNFe.isEmpty())
        return std::nullopt;
    TCancelamentoNFe c;
    c.cStat = cStat.toInt();
    c.nProt = Campo(leitor, u"nProt");
    // The time of the registration only informs: a malformed one leaves it unknown rather
    // than the cancellation unread.
    try {
        c.dhRegEvento = leitor.rCampo(tcDatHor, u"dhRegEvento").Numero();
    } catch (const Exception&) {
        c.dhRegEvento = 0;
    }
    return std::pair{chNFe, c};
}

// The reason of the first cancellation request (evento) in the text for each of the keys.
void LerJustificativas(QStringView xml, QHash<QString, TCancelamentoNFe>& cancelamentos) {
    QSet<QString> lidas;
    for (const Elemento& e : Elementos(xml, kPedido)) {
        TLeitor leitor;
        leitor.SetArquivo(SemPrefixo(xml, e));
        if (!leitor.Cortar(1, u"infEvento") || Campo(leitor, u"tpEvento") != kCancelamento)
            continue;
        const QString chNFe = Campo(leitor, u"chNFe");
        const auto c = cancelamentos.find(chNFe);
        if (c == cancelamentos.end() || lidas.contains(chNFe))
            continue;
        lidas.insert(chNFe);
        if (leitor.Cortar(2, u"detEvento"))
            c->xJust = Campo(leitor, u"xJust");
    }
}

} // namespace

QHash<QString, TCancelamentoNFe> CancelamentosRegistrados(QStringView xml) {
    QHash<QString, TCancelamentoNFe> cancelamentos;
    for (const Elemento& e : Elementos(xml, kResposta))
        if (const auto c = LerResposta(SemPrefixo(xml, e)); c && !cancelamentos.contains(c->first))
            cancelamentos.insert(c->first, c->second);
    // The request holds the reason: looked for only when a note was cancelled at all.
    if (!cancelamentos.isEmpty())
        LerJustificativas(xml, cancelamentos);
    return cancelamentos;
}

void AplicarCancelamento(TNFe& nfe, const QHash<QString, TCancelamentoNFe>& cancelamentos) {
    const QString prefixo = QStringLiteral("NFe");
    if (cancelamentos.isEmpty() || !nfe.infNFe.ID.startsWith(prefixo))
        return;
    const auto c = cancelamentos.constFind(nfe.infNFe.ID.mid(prefixo.size()));
    if (c == cancelamentos.constEnd())
        return;
    nfe.cancelamento = *c;
    nfe.procNFe.cStat = 101;
    nfe.procNFe.xMotivo = QStringLiteral("Cancelamento de NF-e homologado");
}
