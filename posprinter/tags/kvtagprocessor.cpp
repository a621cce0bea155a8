#include "posprinter/tags/kvtagprocessor.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_tags.h"
#include "posprinter/util/kvutil_texto.h"

#include <QVarLengthArray>

#include <algorithm>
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
    return AcharTagMinuscula(NomeTag.toLower());
}

TKvTag* TKvTags::AcharTagMinuscula(const QByteArray& nome) const {
    if (!indiceValido_) {
        indice_.clear();
        for (int i = Count() - 1; i >= 0; --i) // backwards, so the first of equal names wins
            indice_.insert(itens_[static_cast<std::size_t>(i)]->Nome(), i);
        indiceValido_ = true;
    }
    const auto it = indice_.constFind(nome);
    return it == indice_.cend() ? nullptr : itens_[static_cast<std::size_t>(*it)].get();
}

// ---------------------------------------------------------------------------------------------
// TKvTagProcessor

namespace {

constexpr std::size_t kNenhuma = std::numeric_limits<std::size_t>::max();

char Minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// A tag found in the text: 0-based start, end just past its ">", and its registration (none
// for a tag the list does not hold). Its name is the text between, its ASCII letters
// lower-cased; nothing is copied for it.
struct TagAchada {
    qsizetype inicio;
    qsizetype fim;
    const TKvTag* definida;
};

// Every tag of the text in the order the scan meets them: each search starts right after the
// tag found before, so this is the chain both the main scan and the search for a closing tag
// walk along.
std::vector<TagAchada> CadeiaDeTags(const QByteArray& texto, const TKvTags& tags) {
    std::vector<TagAchada> cadeia;
    QVarLengthArray<char, 64> nome;
    for (TKvPosicaoTag p = AcharPosicaoProximaTag(texto, 0); p.inicio >= 0;
         p = AcharPosicaoProximaTag(texto, p.fim)) {
        nome.resize(p.fim - p.inicio);
        std::transform(texto.constData() + p.inicio, texto.constData() + p.fim, nome.data(),
                       Minuscula);
        const TKvTag* definida =
            tags.AcharTagMinuscula(QByteArray::fromRawData(nome.constData(), nome.size()));
        cadeia.push_back({p.inicio, p.fim, definida});
    }
    return cadeia;
}

// Whether the tag found is the closing tag of the block `aberta` opens: its "<" followed by "/"
// and the rest of the opening tag's name, letters in any case.
bool Fecha(const QByteArray& texto, const TagAchada& t, const TKvTag& aberta) {
    const QByteArray& nome = aberta.Nome();
    if (t.fim - t.inicio != nome.size() + 1 || texto.at(t.inicio) != '<' ||
        texto.at(t.inicio + 1) != '/')
        return false;
    for (qsizetype i = 1; i < nome.size(); ++i)
        if (Minuscula(texto.at(t.inicio + 1 + i)) != nome.at(i))
            return false;
    return true;
}

// The first closing tag after the opening at `aberta`. The answer of the last search for the
// same block tag is reused while it still lies ahead, so a text full of unclosed blocks is
// scanned once per block tag instead of once per block.
class BuscaFechamento {
public:
    BuscaFechamento(const QByteArray& texto, const std::vector<TagAchada>& cadeia)
        : texto_(texto), cadeia_(cadeia) {}

    std::size_t Achar(std::size_t aberta) {
        const TKvTag& tag = *cadeia_[aberta].definida;
        auto it = cache_.find(&tag);
        if (it != cache_.end() && it->desde <= aberta &&
            (it->achada == kNenhuma || it->achada > aberta))
            return it->achada;
        std::size_t achada = kNenhuma;
        for (std::size_t k = aberta + 1; k < cadeia_.size(); ++k) {
            if (Fecha(texto_, cadeia_[k], tag)) {
                achada = k;
                break;
            }
        }
        cache_.insert(&tag, {aberta, achada});
        return achada;
    }

private:
    struct Resultado {
        std::size_t desde;
        std::size_t achada;
    };
    const QByteArray& texto_;
    const std::vector<TagAchada>& cadeia_;
    QHash<const TKvTag*, Resultado> cache_;
};

// The decoding's reading of a text: the tags of its chain in order, each block tag with the
// closing tag that ends it, the tags in between skipped. A block without its closing tag is a
// step of its own, as an unknown or a simple tag is.
class LeituraDeTags {
public:
    struct Passo {
        const TagAchada* tag = nullptr;
        const TagAchada* fechamento = nullptr; // the block's closing tag, none without one
    };

    LeituraDeTags(const QByteArray& texto, const TKvTags& tags)
        : cadeia_(CadeiaDeTags(texto, tags)), busca_(texto, cadeia_) {}
    LeituraDeTags(const LeituraDeTags&) = delete;
    LeituraDeTags& operator=(const LeituraDeTags&) = delete;

    // The next step; false at the end of the text.
    bool Proximo(Passo& passo) {
        if (i_ >= cadeia_.size())
            return false;
        const TagAchada& t = cadeia_[i_];
        passo = {&t, nullptr};
        std::size_t proxima = i_ + 1;
        if (t.definida && t.definida->EhBloco()) {
            if (const std::size_t j = busca_.Achar(i_); j != kNenhuma) {
                passo.fechamento = &cadeia_[j];
                proxima = j + 1;
            }
        }
        i_ = proxima;
        return true;
    }

private:
    const std::vector<TagAchada> cadeia_;
    BuscaFechamento busca_;
    std::size_t i_ = 0;
};

// The bytes in storage of their own: a block's content is read where it lies in the text being
// decoded (QByteArray::fromRawData), and what is kept or handed on must not point there.
QByteArray Proprio(const QByteArray& b) {
    return b.isDetached() ? b : QByteArray(b.constData(), b.size());
}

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
    LeituraDeTags leitura(texto, tags_);
    qsizetype consumido = 0; // 0-based index of the first character not yet consumed
    for (LeituraDeTags::Passo passo; leitura.Proximo(passo);) {
        const TagAchada& t = *passo.tag;
        EmitirTexto(saida, texto, consumido, t.inicio);
        consumido = t.fim;
        if (!t.definida) {
            // An unknown tag prints as it was written.
            EmitirTexto(saida, texto, t.inicio, t.fim);
        } else if (!t.definida->EhBloco()) {
            tagTraduzidaTexto_ = false;
            const QByteArray traduzida = TraduzirTag(t.definida->Nome());
            Emitir(saida, traduzida, !tagTraduzidaTexto_);
        } else if (passo.fechamento) {
            // The content is read where it lies: nothing keeps it past the translation.
            const QByteArray conteudo = QByteArray::fromRawData(texto.constData() + t.fim,
                                                                passo.fechamento->inicio - t.fim);
            TKvTrechos trechosBloco;
            const QByteArray traduzido = TraduzirBloco(t.definida->Nome(), conteudo, trechosBloco);
            EmitirComTrechos(saida, traduzido, trechosBloco);
            consumido = passo.fechamento->fim;
        }
        // Without its closing tag the opening tag is dropped and its content read on as
        // ordinary text.
    }
    EmitirTexto(saida, texto, consumido, texto.size());
    return saida.texto;
}

void TKvTagProcessor::PercorrerBlocos(const QByteArray& ATexto,
                                      const TKvVisitaBloco& AVisitar) const {
    if (TraduzirTags && !IgnorarTags)
        PercorrerBlocosDe(ATexto, 0, AVisitar);
}

void TKvTagProcessor::PercorrerBlocosDe(const QByteArray& texto, qsizetype base,
                                        const TKvVisitaBloco& visitar) const {
    LeituraDeTags leitura(texto, tags_);
    for (LeituraDeTags::Passo passo; leitura.Proximo(passo);) {
        if (!passo.fechamento)
            continue;
        const TKvTag& bloco = *passo.tag->definida;
        const qsizetype inicio = passo.tag->fim;
        const qsizetype fim = passo.fechamento->inicio;
        if (!EhIgnorarTags(bloco.Nome()))
            PercorrerBlocosDe(QByteArray::fromRawData(texto.constData() + inicio, fim - inicio),
                              base + inicio, visitar);
        visitar(bloco, base + inicio, base + fim);
    }
}

void TKvTagProcessor::Emitir(Saida& saida, const QByteArray& pedaco, bool comando) {
    if (pedaco.isEmpty())
        return;
    EmitirComTrechos(saida, pedaco, TrechoUnico(pedaco.size(), comando, LarguraAtual()));
}

void TKvTagProcessor::EmitirTexto(Saida& saida, const QByteArray& texto, qsizetype de,
                                  qsizetype ate) {
    if (ate <= de)
        return;
    // Only the outermost pieces go to OnAdicionarBlocoResposta, which gets a copy of its own.
    if (chamada_ <= 1 && OnAdicionarBlocoResposta) {
        Emitir(saida, texto.mid(de, ate - de), false);
        return;
    }
    saida.trechos.push_back({saida.texto.size(), ate - de, false, LarguraAtual()});
    saida.texto.append(texto.constData() + de, ate - de);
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
        return Proprio(conteudo);
    }
    const double larguraInicial = LarguraAtual();
    TKvTrechos trechosConteudo;
    // Undecoded, it is the content itself: the handler may keep it.
    const QByteArray decodificado = Proprio(Decodificar(conteudo, trechosConteudo));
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
