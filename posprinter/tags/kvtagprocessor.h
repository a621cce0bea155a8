#pragma once
// The generic processor of the printer tag language: it scans a byte string for tags
// ("<n>", "</ce>", "<ce>...</ce>"), looks each one up in its list and asks its handlers for
// the bytes that replace it. It knows no tag by itself: the printer component registers the
// vocabulary and answers the translation events.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKvTags;

class TKvTag {
public:
    const QString& Ajuda() const { return ajuda_; }
    void SetAjuda(const QString& valor) { ajuda_ = valor; }
    bool EhBloco() const { return ehBloco_; }
    void SetEhBloco(bool valor) { ehBloco_ = valor; }
    // The tag as written, lower-case, from its "<" to its ">".
    const QByteArray& Nome() const { return nome_; }
    // Trims and lower-cases the value and adds the "<" and ">" it lacks.
    void SetNome(const QByteArray& valor);
    // The tag's 1-based position in its list.
    int Sequencia() const { return sequencia_; }
    void SetSequencia(int valor) { sequencia_ = valor; }
    int Tamanho() const { return static_cast<int>(nome_.size()); }

private:
    friend class TKvTags;
    QString ajuda_;
    bool ehBloco_ = false;
    QByteArray nome_;
    int sequencia_ = 0;
    TKvTags* dono_ = nullptr;
};

// An owning list of tags in insertion order.
class TKvTags {
public:
    TKvTags() = default;
    TKvTags(const TKvTags&) = delete;
    TKvTags& operator=(const TKvTags&) = delete;

    // A new empty tag, added to the list.
    TKvTag& New();
    // Takes the tag over; its Sequencia becomes the new count. Returns its 0-based index.
    int Add(std::unique_ptr<TKvTag> Obj);
    // The first tag whose name equals the lower-cased name, or none.
    TKvTag* AcharTag(const QByteArray& NomeTag) const;
    // The same for a name already lower-cased.
    TKvTag* AcharTagMinuscula(const QByteArray& nome) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    TKvTag& Items(int Index) const { return *itens_.at(static_cast<std::size_t>(Index)); }
    // Replaces (and frees) the tag at the index.
    void SetItems(int Index, std::unique_ptr<TKvTag> Obj);
    void Clear();

private:
    friend class TKvTag;
    void Adotar(TKvTag& tag);
    void InvalidarIndice() const { indiceValido_ = false; }

    std::vector<std::unique_ptr<TKvTag>> itens_;
    // Name to first index, rebuilt after any change: the lookup runs once per tag in a text.
    mutable QHash<QByteArray, int> indice_;
    mutable bool indiceValido_ = false;
};

// A piece of a decoded text: a command sequence (the translation of a tag, never to be cut)
// or printable text. Largura is the width of a character in the font the printer is in at the
// piece (after it, for a command), the normal font's being 1.
struct TKvTrecho {
    qsizetype Inicio = 0;
    qsizetype Tamanho = 0;
    bool Comando = false;
    double Largura = 1.0;
    bool operator==(const TKvTrecho&) const = default;
};
using TKvTrechos = std::vector<TKvTrecho>;

// True when the pieces cover a text of the given size exactly, in order, none empty.
bool TrechosCobrem(const TKvTrechos& trechos, qsizetype tamanho);
// One piece over the whole text; none for an empty text.
TKvTrechos TrechoUnico(qsizetype tamanho, bool comando, double largura = 1.0);

using TKvTagOnTraduzirTag = std::function<void(const QByteArray& ATag, QByteArray& TagTraduzida)>;
using TKvTagOnTraduzirTagBloco = std::function<void(
    const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido)>;
using TKvTagOnAdicionarBlocoResposta = std::function<void(const QByteArray& ConteudoBloco)>;
using TKvTagOnLarguraCaractere = std::function<double()>;

class TKvTagProcessor {
public:
    TKvTagProcessor() = default;
    TKvTagProcessor(const TKvTagProcessor&) = delete;
    TKvTagProcessor& operator=(const TKvTagProcessor&) = delete;

    TKvTags& Tags() { return tags_; }
    const TKvTags& Tags() const { return tags_; }
    // Known tags are removed instead of translated.
    bool IgnorarTags = false;
    // False returns every text unchanged.
    bool TraduzirTags = true;
    // Nesting depth of the decoding in progress; 0 between calls.
    int Chamada() const { return chamada_; }

    TKvTagOnTraduzirTag OnTraduzirTag;
    TKvTagOnTraduzirTagBloco OnTraduzirTagBloco;
    TKvTagOnAdicionarBlocoResposta OnAdicionarBlocoResposta;
    // The width of a character in the font the tags have set so far (1 when unassigned): each
    // piece of a decoded text records it.
    TKvTagOnLarguraCaractere OnLarguraCaractere;

    // Registers the tags in order, with the help text of the same index when there is one.
    void AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags,
                 bool TagEhBloco);
    QByteArray DecodificarTagsFormatacao(const QByteArray& ABinaryString);
    QByteArray TraduzirTag(const QByteArray& ATag);
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco);
    // The tag names; with help, also " - Bloco" for blocks and " - " and the help text.
    void RetornarTags(QStringList& AStringList, bool IncluiAjuda) const;

    // Each block the decoding of the text would translate, with the range [inicio, fim) of its
    // content in the text, in the order the decoding hands them to OnTraduzirTagBloco: a block
    // after the blocks its content holds. Nothing is translated; there is none when tags are not
    // translated or are ignored, and the content of "<ignorar_tags>", which is never decoded, is
    // not looked into.
    using TKvVisitaBloco =
        std::function<void(const TKvTag& ABloco, qsizetype AInicio, qsizetype AFim)>;
    void PercorrerBlocos(const QByteArray& ATexto, const TKvVisitaBloco& AVisitar) const;

    // While OnTraduzirTag runs: its translation prints as text (a rule of dashes), and is
    // measured as text by the blocks around it instead of taking no room as a command.
    void DefinirTagTraduzidaComoTexto() { tagTraduzidaTexto_ = true; }
    // While OnTraduzirTagBloco runs: the pieces of the decoded content it received, so a
    // handler that cuts the content can keep every command sequence whole.
    const TKvTrechos& TrechosConteudoBloco() const;
    // While OnTraduzirTagBloco runs: the character width in effect where the block began.
    double LarguraInicialBloco() const { return larguraInicial_; }
    // While OnTraduzirTagBloco runs: the pieces of the result the handler gives back. Without
    // this call a result equal to the content keeps the content's pieces, and any other
    // result is one command sequence.
    void DefinirTrechosBlocoTraduzido(TKvTrechos trechos);

private:
    struct Saida;
    QByteArray Decodificar(const QByteArray& texto, TKvTrechos& trechos);
    void PercorrerBlocosDe(const QByteArray& texto, qsizetype base,
                           const TKvVisitaBloco& visitar) const;
    QByteArray TraduzirBloco(const QByteArray& tag, const QByteArray& conteudo,
                             TKvTrechos& trechosResultado);
    void Emitir(Saida& saida, const QByteArray& pedaco, bool comando);
    // The text between two tags, [de, ate) of the text being decoded.
    void EmitirTexto(Saida& saida, const QByteArray& texto, qsizetype de, qsizetype ate);
    void EmitirComTrechos(Saida& saida, const QByteArray& pedaco, const TKvTrechos& trechos);
    double LarguraAtual() const { return OnLarguraCaractere ? OnLarguraCaractere() : 1.0; }

    TKvTags tags_;
    int chamada_ = 0;
    const TKvTrechos* trechosConteudo_ = nullptr;
    TKvTrechos* trechosResultado_ = nullptr;
    bool trechosResultadoDefinidos_ = false;
    bool tagTraduzidaTexto_ = false;
    double larguraInicial_ = 1.0;
};
