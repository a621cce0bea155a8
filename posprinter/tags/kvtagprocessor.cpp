#include "posprinter/tags/kvtagprocessor.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_tags.h"
#include "posprinter/util/kvutil_texto.h"

#include <limits>

// ---------------------------------------------------------------------------------------------
// TKvTag and TKvTags

void TKvTag::SetNome(const QByteArray& valor) {
    QByteArray nome = TextoParaAnsi(Aparar(AnsiParaTexto(valor))).toLower();
    if (!nome.startsWith('<'))
        nome.prepend('<');
    if (!nome.endsWith('>'))
        nome.append('>');
    nome_ = nome;
    if (dono_)
        dono_->InvalidarIndice();
}

TKvTag& TKvTags::New() {
    auto tag = std::make_unique<TKvTag>();
    TKvTag& ref = *tag;
    Add(std::move(tag));
    return ref;
}

int TKvTags::Add(std::unique_ptr<TKvTag> Obj) {
    Adotar(*Obj);
    itens_.push_back(std::move(Obj));
    itens_.back()->SetSequencia(Count());
    return Count() - 1;
}

void TKvTags::SetItems(int Index, std::unique_ptr<TKvTag> Obj) {
    auto& lugar = itens_.at(static_cast<std::size_t>(Index));
    Adotar(*Obj);
    lugar = std::move(Obj);
}

void TKvTags::Clear() {
    itens_.clear();
    InvalidarIndice();
}

void TKvTags::Adotar(TKvTag& tag) {
    tag.dono_ = this;
    InvalidarIndice();
}

TKvTag* TKvTags::AcharTag(const QByteArray& NomeTag) const {
    if (!indiceValido_) {
        indice_.clear();
        for (int i = Count() - 1; i >= 0; --i) // backwards, so the first of equal names wins
            indice_.insert(itens_[static_cast<std::size_t>(i)]->Nome(), i);
        indiceValido_ = true;
    }
    const auto it = indice_.constFind(NomeTag.toLower());
    return it == indice_.cend() ? nullptr : itens_[static_cast<std::size_t>(*it)].get();
}

// ---------------------------------------------------------------------------------------------
// TKvTagProcessor

namespace {

constexpr std::size_t kNenhuma = std::numeric_limits<std::size_t>::max();

// A tag found in the text: 0-based start, end just past its ">", lower-cased name.
struct TagAchada {
    qsizetype inicio;
    qsizetype fim;
    QByteArray nome;
};

// Every tag of the text in the order the scan meets them: each search starts right after the
// tag found before, so this is the chain both the main scan and the search for a closing tag
// walk along.
std::vector<TagAchada> CadeiaDeTags(const QByteArray& texto) {
    std::vector<TagAchada> cadeia;
    QByteArray tag;
    for (qsizetype p = AcharProximaTag(texto, 1, tag); p > 0;
         p = AcharProximaTag(texto, p + tag.size(), tag))
        cadeia.push_back({p - 1, p - 1 + tag.size(), tag});
    return cadeia;
}

// The first closing tag after the opening at `aberta`. The answer of the last search for the
// same closing tag is reused while it still lies ahead, so a text full of unclosed blocks is
// scanned once per closing name instead of once per block.
class BuscaFechamento {
public:
    explicit BuscaFechamento(const std::vector<TagAchada>& cadeia) : cadeia_(cadeia) {}

    std::size_t Achar(std::size_t aberta, const QByteArray& fechamento) {
        auto it = cache_.find(fechamento);
        if (it != cache_.end() && it->desde <= aberta &&
            (it->achada == kNenhuma || it->achada > aberta))
            return it->achada;
        std::size_t achada = kNenhuma;
        for (std::size_t k = aberta + 1; k < cadeia_.size(); ++k) {
            if (cadeia_[k].nome == fechamento) {
                achada = k;
                break;
            }
        }
        cache_.insert(fechamento, {aberta, achada});
        return achada;
    }

private:
    struct Resultado {
        std::size_t desde;
        std::size_t achada;
    };
    const std::vector<TagAchada>& cadeia_;
    QHash<QByteArray, Resultado> cache_;
};

bool EhIgnorarTags(const QByteArray& tag) {
    return tag.toLower() == "<ignorar_tags>";
}

} // namespace

bool TrechosCobrem(const TKvTrechos& trechos, qsizetype tamanho) {
    qsizetype pos = 0;
    for (const TKvTrecho& t : trechos) {
        if (t.Inicio != pos || t.Tamanho <= 0)
            return false;
        pos += t.Tamanho;
    }
    return pos == tamanho;
}

TKvTrechos TrechoUnico(qsizetype tamanho, bool comando, double largura) {
    if (tamanho <= 0)
        return {};
    return {{0, tamanho, comando, largura}};
}

struct TKvTagProcessor::Saida {
    QByteArray texto;
    TKvTrechos& trechos;
};

void TKvTagProcessor::AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags,
                              bool TagEhBloco) {
    for (qsizetype i = 0; i < ArrayTags.size(); ++i) {
        TKvTag& tag = tags_.New();
        tag.SetNome(ArrayTags[i]);
        if (i < ArrayHelpTags.size())
            tag.SetAjuda(ArrayHelpTags[i]);
        tag.SetEhBloco(TagEhBloco);
    }
}

QByteArray TKvTagProcessor::DecodificarTagsFormatacao(const QByteArray& ABinaryString) {
    TKvTrechos trechos;
    return Decodificar(ABinaryString, trechos);
}

QByteArray TKvTagProcessor::Decodificar(const QByteArray& texto, TKvTrechos& trechos) {
    trechos.clear();
    if (!TraduzirTags) {
        trechos = TrechoUnico(texto.size(), false, LarguraAtual());
        return texto;
    }
    struct Profundidade {
        int& n;
        explicit Profundidade(int& c) : n(c) { ++n; }
        ~Profundidade() { --n; }
    } profundidade(chamada_);

    Saida saida{QByteArray(), trechos};
    saida.texto.reserve(texto.size());
    const std::vector<TagAchada> cadeia = CadeiaDeTags(texto);
    BuscaFechamento busca(cadeia);
    qsizetype consumido = 0; // 0-based index of the first character not yet consumed
    std::size_t i = 0;
    while (i < cadeia.size()) {
        const TagAchada& t = cadeia[i];
        Emitir(saida, texto.mid(consumido, t.inicio - consumido), false);
        const TKvTag* definida = tags_.AcharTag(t.nome);
        std::size_t proxima = i + 1;
        consumido = t.fim;
        if (!definida) {
            // An unknown tag prints as it was written.
            Emitir(saida, texto.mid(t.inicio, t.fim - t.inicio), false);
        } else if (!definida->EhBloco()) {
            Emitir(saida, TraduzirTag(t.nome), true);
        } else {
            const std::size_t j = busca.Achar(i, "</" + t.nome.mid(1));
            // Without its closing tag the opening tag is dropped and its content read on as
            // ordinary text.
            if (j != kNenhuma) {
                const QByteArray conteudo = texto.mid(t.fim, cadeia[j].inicio - t.fim);
                TKvTrechos trechosBloco;
                const QByteArray traduzido = TraduzirBloco(t.nome, conteudo, trechosBloco);
                EmitirComTrechos(saida, traduzido, trechosBloco);
                consumido = cadeia[j].fim;
                proxima = j + 1;
            }
        }
        i = proxima;
    }
    Emitir(saida, texto.mid(consumido), false);
    return saida.texto;
}

void TKvTagProcessor::Emitir(Saida& saida, const QByteArray& pedaco, bool comando) {
    if (pedaco.isEmpty())
        return;
    EmitirComTrechos(saida, pedaco, TrechoUnico(pedaco.size(), comando, LarguraAtual()));
}

void TKvTagProcessor::EmitirComTrechos(Saida& saida, const QByteArray& pedaco,
                                       const TKvTrechos& trechos) {
    if (pedaco.isEmpty())
        return;
    const qsizetype base = saida.texto.size();
    saida.texto.append(pedaco);
    if (TrechosCobrem(trechos, pedaco.size())) {
        for (TKvTrecho t : trechos) {
            t.Inicio += base;
            saida.trechos.push_back(t);
        }
    } else {
        saida.trechos.push_back({base, pedaco.size(), true, LarguraAtual()});
    }
    if (chamada_ <= 1 && OnAdicionarBlocoResposta)
        OnAdicionarBlocoResposta(pedaco);
}

QByteArray TKvTagProcessor::TraduzirTag(const QByteArray& ATag) {
    QByteArray traduzida;
    if (!ATag.isEmpty() && !IgnorarTags && OnTraduzirTag)
        OnTraduzirTag(ATag, traduzida);
    return traduzida;
}

QByteArray TKvTagProcessor::TraduzirTagBloco(const QByteArray& ATag,
                                             const QByteArray& ConteudoBloco) {
    TKvTrechos trechos;
    return TraduzirBloco(ATag, ConteudoBloco, trechos);
}

QByteArray TKvTagProcessor::TraduzirBloco(const QByteArray& tag, const QByteArray& conteudo,
                                          TKvTrechos& trechosResultado) {
    if (tag.isEmpty() || IgnorarTags || EhIgnorarTags(tag)) {
        trechosResultado = TrechoUnico(conteudo.size(), false, LarguraAtual());
        return conteudo;
    }
    const double larguraInicial = LarguraAtual();
    TKvTrechos trechosConteudo;
    const QByteArray decodificado = Decodificar(conteudo, trechosConteudo);
    QByteArray resultado = decodificado;
    trechosResultado.clear();
    bool definidos = false;
    if (OnTraduzirTagBloco) {
        // The handler may translate a nested block of its own: keep the outer pointers.
        struct Contexto {
            TKvTagProcessor& p;
            const TKvTrechos* conteudo;
            TKvTrechos* resultado;
            bool definidos;
            double larguraInicial;
            ~Contexto() {
                p.trechosConteudo_ = conteudo;
                p.trechosResultado_ = resultado;
                p.trechosResultadoDefinidos_ = definidos;
                p.larguraInicial_ = larguraInicial;
            }
        } anterior{*this, trechosConteudo_, trechosResultado_, trechosResultadoDefinidos_,
                   larguraInicial_};
        larguraInicial_ = larguraInicial;
        trechosConteudo_ = &trechosConteudo;
        trechosResultado_ = &trechosResultado;
        trechosResultadoDefinidos_ = false;
        OnTraduzirTagBloco(tag, decodificado, resultado);
        definidos = trechosResultadoDefinidos_ && TrechosCobrem(trechosResultado, resultado.size());
    }
    if (!definidos)
        trechosResultado = resultado == decodificado
                               ? trechosConteudo
                               : TrechoUnico(resultado.size(), true, LarguraAtual());
    return resultado;
}

const TKvTrechos& TKvTagProcessor::TrechosConteudoBloco() const {
    static const TKvTrechos nenhum;
    return trechosConteudo_ ? *trechosConteudo_ : nenhum;
}

void TKvTagProcessor::DefinirTrechosBlocoTraduzido(TKvTrechos trechos) {
    if (!trechosResultado_)
        return;
    *trechosResultado_ = std::move(trechos);
    trechosResultadoDefinidos_ = true;
}

void TKvTagProcessor::RetornarTags(QStringList& AStringList, bool IncluiAjuda) const {
    AStringList.clear();
    for (int i = 0; i < tags_.Count(); ++i) {
        const TKvTag& tag = tags_.Items(i);
        QString linha = AnsiParaTexto(tag.Nome());
        if (IncluiAjuda) {
            if (tag.EhBloco())
                linha += QStringLiteral(" - Bloco");
            linha += QStringLiteral(" - ") + tag.Ajuda();
        }
        AStringList.append(linha);
    }
}
