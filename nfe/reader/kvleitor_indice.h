#pragma once
// The searches under the tag reader, for whole documents. The tag index of one text: where
// each "<" of the text starts a tag and, for each tag name, which of those tags carry it.
// The reader still answers every question by comparing the text at these places; the index
// only spares it the walk over the tags in front of the answer, so a group near the end of a
// long document or a field of a small group costs a look-up instead of a pass. Built once
// per text, in one pass over it. And a plain text search for long texts. Positions count
// from 0.
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <vector>

class TIndiceTags {
public:
    // A "<" of the text that something follows (a "<" or "</" directly followed by "<", ">" or
    // the end has no mark): its name runs to the next ">" (then closed) or to the next "<" or
    // the end of the text (a length beyond 31 bits is kept as the largest 31-bit one: it is
    // only ever compared with the length of a name looked for). Eight bytes, as the texts
    // indexed are far shorter than 4 G characters, so the marks of a long document take
    // half the memory.
    struct Marca {
        quint32 posicao;
        quint32 tamanhoNome : 31;
        quint32 fechada : 1;
    };

    // A tag name looked up once for the searches of one question.
    struct Nome {
        QStringView texto;
        // False when the name holds a blank, ":", ">" or "<" or is empty: the index does not
        // know such names, so every mark is a candidate.
        bool indexavel = false;
        qsizetype numero = -1; // -1: no tag of the text has the name
    };

    void Construir(QStringView texto);
    Nome Procurar(QStringView nome) const;
    // Whether any tag of the text is an empty element ("<nome/>").
    bool TemElementosVazios() const { return elementosVazios_; }

    // Calls visitar(marca), in text order from the first mark at or after `de`, for every
    // mark that may be "<" + nome (with fecho, "</" + nome) followed by a blank, ":", ">" or
    // "<", the name compared without regard to ASCII case, until visitar returns true. The
    // visitor compares the text in any case: a candidate is only a place worth comparing.
    template <typename Visitar>
    void Candidatas(const Nome& nome, bool fecho, qsizetype de, Visitar visitar) const {
        // Start tags are indexed by the name after "<", so a name that starts with "/" can
        // only be found as a start tag by visiting every mark.
        if (!nome.indexavel || (!fecho && nome.texto[0] == u'/')) {
            for (qsizetype m = PrimeiraMarca(de); m < qsizetype(marcas_.size()); ++m) {
                if (visitar(marcas_[m]))
                    return;
            }
            return;
        }
        if (nome.numero < 0)
            return;
        const qsizetype lista = 2 * nome.numero + (fecho ? 1 : 0);
        const qsizetype fim = inicioLista_[lista + 1];
        for (qsizetype k = PrimeiraDaLista(lista, de); k < fim; ++k) {
            if (visitar(membros_[k]))
                return;
        }
    }

private:
    qsizetype PrimeiraMarca(qsizetype de) const;
    qsizetype PrimeiraDaLista(qsizetype lista, qsizetype de) const;
    std::size_t Lugar(quint64 hash) const;
    qsizetype NumeroDoHash(quint64 hash) const;
    qsizetype Internar(quint64 hash);
    void Crescer();
    void MontarListas(const std::vector<quint32>& listaDaMarca);

    std::vector<Marca> marcas_;
    bool elementosVazios_ = false;
    // The names as numbers: an open-addressing table from the hash of a name (ASCII letters
    // folded to capitals) to its number. Two names with one hash share a list, which only
    // adds candidates that the visitor turns down.
    struct Entrada {
        quint64 hash = 0;
        qsizetype numero = -1;
    };
    std::vector<Entrada> tabela_;
    int bitsTabela_ = 0;
    qsizetype nomes_ = 0;
    // The list of name n's start tags is list 2n, of its closing tags 2n + 1: the marks of
    // list l are membros_[inicioLista_[l]] up to membros_[inicioLista_[l + 1]], in text
    // order, copied so that a search walks one list without reaching into the others.
    std::vector<qsizetype> inicioLista_;
    std::unique_ptr<Marca[]> membros_;
    // Where the last search of each list ended: reads move forward through a document, so
    // the next answer is usually there or just after it.
    mutable std::vector<qsizetype> cursores_;
    // The names asked for and their numbers, by where the name lies (its characters compared
    // before an answer is trusted): a document's reading asks the same few hundred names of
    // one index thousands of times. Made for long texts only, when first asked.
    struct NomeLembrado {
        const char16_t* dados = nullptr;
        qsizetype tamanho = -1;
        char16_t copia[16];
        qsizetype numero = -1;
        bool indexavel = false;
    };
    static constexpr std::size_t kNomesLembrados = 1024;
    mutable std::unique_ptr<NomeLembrado[]> lembrados_;
    qsizetype tamanhoTexto_ = 0;
    Nome ProcurarSemLembrar(QStringView nome) const;
};

// The first occurrence of padrao in texto at or after `de` (0 or more); -1 when none. The
// answer of QStringView::indexOf, found faster in the long texts of whole documents.
qsizetype ProcurarTexto(QStringView texto, QStringView padrao, qsizetype de = 0);
