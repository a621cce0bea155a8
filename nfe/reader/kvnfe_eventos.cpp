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

// A tag of the name, where the text holds the name at `p`: a start tag ("<nome" or
// "<prefixo:nome" followed by ">" or a blank) or an end tag ("</nome>" or "</prefixo:nome>").
struct Tag {
    qsizetype inicio = -1; // its "<"
    qsizetype depois = -1; // past the name (past the ">" of an end tag)
    QString prefixo;
    bool fecho = false;
};

std::optional<Tag> TagEm(QStringView xml, qsizetype p, QStringView nome) {
    Tag t;
    t.depois = p + nome.size();
    qsizetype q = p; // where the name, or its prefix, starts
    if (p > 0 && xml[p - 1] == u':') {
        q = p - 1;
        while (q > 0 && CaractereDeNome(xml[q - 1]))
            --q;
        if (q == p - 1)
            return std::nullopt;
        t.prefixo = xml.mid(q, p - 1 - q).toString();
    }
    if (q >= 2 && xml[q - 1] == u'/' && xml[q - 2] == u'<') {
        if (t.depois >= xml.size() || xml[t.depois] != u'>')
            return std::nullopt;
        t.fecho = true;
        t.inicio = q - 2;
        ++t.depois;
        return t;
    }
    if (q < 1 || xml[q - 1] != u'<' || t.depois >= xml.size() ||
        (xml[t.depois] != u'>' && !EspacoXML(xml[t.depois])))
        return std::nullopt;
    t.inicio = q - 1;
    return t;
}

// The CDATA sections of the text, in order, each from its "<![CDATA[" to past its "]]>" (one
// never closed runs to the end): what they hold is text, never an element.
std::vector<std::pair<qsizetype, qsizetype>> SecoesCDATA(QStringView xml) {
    constexpr QStringView inicio = u"<![CDATA[", fim = u"]]>";
    std::vector<std::pair<qsizetype, qsizetype>> secoes;
    for (qsizetype p = ProcurarTexto(xml, inicio); p >= 0;) {
        const qsizetype f = ProcurarTexto(xml, fim, p + inicio.size());
        const qsizetype depois = f < 0 ? xml.size() : f + fim.size();
        secoes.emplace_back(p, depois);
        p = ProcurarTexto(xml, inicio, depois);
    }
    return secoes;
}

// Every element of the name in the text, in order: each start tag with the first end tag of
// its prefix after it; an element inside another of the same name is part of that one, and a
// start tag never closed is no element. Tags written inside CDATA sections are text (the
// comments are out of the text already). One pass over the name's places, however many tags
// are left open.
std::vector<Elemento> Elementos(QStringView xml, QStringView nome) {
    std::vector<Tag> inicios;
    QHash<QString, std::vector<qsizetype>> fechos; // where each prefix's end tags end
    const std::vector<std::pair<qsizetype, qsizetype>> cdata = SecoesCDATA(xml);
    std::size_t secao = 0; // the first section not ended before the place looked at
    for (qsizetype p = ProcurarTexto(xml, nome); p >= 0; p = ProcurarTexto(xml, nome, p + 1)) {
        while (secao < cdata.size() && cdata[secao].second <= p)
            ++secao;
        if (secao < cdata.size() && cdata[secao].first < p)
            continue;
        if (std::optional<Tag> t = TagEm(xml, p, nome)) {
            if (t->fecho)
                fechos[t->prefixo].push_back(t->depois);
            else
                inicios.push_back(std::move(*t));
        }
    }
    std::vector<Elemento> elementos;
    QHash<QString, std::size_t> proximo; // the first end tag of each prefix not yet passed
    for (Tag& t : inicios) {
        if (!elementos.empty() && t.inicio < elementos.back().fim)
            continue;
        const auto f = fechos.constFind(t.prefixo);
        if (f == fechos.cend())
            continue;
        std::size_t& i = proximo[t.prefixo];
        while (i < f->size() && (*f)[i] <= t.depois)
            ++i;
        if (i < f->size())
            elementos.push_back({t.inicio, (*f)[i], std::move(t.prefixo)});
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
