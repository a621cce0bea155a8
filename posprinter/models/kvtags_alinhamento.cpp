#include "posprinter/models/kvtags_alinhamento.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Widths are sums of font ratios: a line of 64 characters of 0.75 must fill 48 exactly.
constexpr double kFolga = 1e-9;

bool EhContinuacaoUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One thing of the content: a printed character (one byte, or one UTF-8 sequence) or a
// command sequence.
struct Item {
    qsizetype inicio;
    qsizetype tamanho;
    double largura; // the character's width; for a command, the width in effect after it
    bool comando;
    bool branco; // a blank, where a wrapped line may break
    bool quebra; // a line feed of the content itself
};

std::vector<Item> Itens(const QByteArray& conteudo, const TKvTrechos& trechos, bool utf8) {
    std::vector<Item> itens;
    itens.reserve(static_cast<std::size_t>(conteudo.size()));
    for (const TKvTrecho& t : trechos) {
        if (t.Comando) {
            itens.push_back({t.Inicio, t.Tamanho, t.Largura, true, false, false});
            continue;
        }
        const qsizetype fim = t.Inicio + t.Tamanho;
        for (qsizetype i = t.Inicio; i < fim;) {
            qsizetype n = 1;
            while (utf8 && i + n < fim && EhContinuacaoUtf8(conteudo.at(i + n)))
                ++n;
            const char c = conteudo.at(i);
            itens.push_back({i, n, t.Largura, false, c == ' ', c == '\n'});
            i += n;
        }
    }
    return itens;
}

using Linha = std::vector<std::size_t>; // indexes of the items on one printed line

class Quebrador {
public:
    Quebrador(const std::vector<Item>& itens, double largura) : itens_(itens), largura_(largura) {}

    // The items on lines no wider than the width: a new line at each line feed of the content,
    // and where the next character would not fit, after the last blank of the line when it
    // has one (the blanks at a wrap go).
    std::vector<Linha> Linhas() {
        linhas_.assign(1, Linha());
        for (std::size_t i = 0; i < itens_.size(); ++i) {
            const Item& it = itens_[i];
            if (it.comando) {
                linhas_.back().push_back(i);
            } else if (it.quebra) {
                NovaLinha({}, false);
            } else if (it.branco && aposQuebra_) {
                continue;
            } else if (usada_ + it.largura > largura_ + kFolga && TemTexto(linhas_.back())) {
                Quebrar(it.branco);
                if (!it.branco)
                    Acrescentar(i);
            } else {
                Acrescentar(i);
            }
        }
        return std::move(linhas_);
    }

private:
    bool TemTexto(const Linha& l) const {
        return std::any_of(l.begin(), l.end(), [&](std::size_t k) { return !itens_[k].comando; });
    }
    bool EhBranco(std::size_t k) const { return !itens_[k].comando && itens_[k].branco; }

    void Acrescentar(std::size_t i) {
        linhas_.back().push_back(i);
        usada_ += itens_[i].largura;
        aposQuebra_ = false;
    }

    void NovaLinha(Linha inicio, bool quebrada) {
        usada_ = 0;
        for (std::size_t k : inicio)
            if (!itens_[k].comando)
                usada_ += itens_[k].largura;
        aposQuebra_ = quebrada && !TemTexto(inicio);
        linhas_.push_back(std::move(inicio));
    }

    // The line is full: its words after the last blank go on to the next line, unless the
    // line is one word (cut where it is full) or the character that did not fit is a blank.
    void Quebrar(bool emBranco) {
        Linha& atual = linhas_.back();
        Linha resto;
        if (!emBranco) {
            for (std::size_t p = atual.size(); p-- > 1;) {
                if (!EhBranco(atual[p]))
                    continue;
                const auto antes = atual.begin() + static_cast<std::ptrdiff_t>(p);
                const bool textoAntes = std::any_of(atual.begin(), antes, [&](std::size_t k) {
                    return !itens_[k].comando && !itens_[k].branco;
                });
                if (!textoAntes)
                    break;
                for (auto k = antes + 1; k != atual.end(); ++k)
                    if (!EhBranco(*k) || TemTexto(resto))
                        resto.push_back(*k);
                atual.erase(antes, atual.end());
                break;
            }
        }
        while (!atual.empty() && EhBranco(atual.back()))
            atual.pop_back();
        NovaLinha(std::move(resto), true);
    }

    const std::vector<Item>& itens_;
    const double largura_;
    std::vector<Linha> linhas_;
    double usada_ = 0;
    bool aposQuebra_ = false;
};

// The aligned text and its pieces; consecutive text in one width is one piece. The content's
// bytes are copied a run at a time, never one character at a time.
class Saida {
public:
    explicit Saida(const QByteArray& conteudo) : conteudo_(conteudo) {}

    void Reservar(qsizetype bytes, std::size_t trechos) {
        this->bytes.reserve(bytes);
        this->trechos.reserve(trechos);
    }
    void Brancos(qsizetype n, double largura) {
        if (n > 0)
            Acrescentar(n, false, largura, [&] { this->bytes.append(n, ' '); });
    }
    void Texto(const QByteArray& b, double largura) {
        Acrescentar(b.size(), false, largura, [&] { bytes.append(b); });
    }
    // A piece of the content as it is.
    void Pedaco(const TKvTrecho& t) { Conteudo(t.Inicio, t.Tamanho, t.Comando, t.Largura); }
    // The line's items in order: each command on its own, and every run of text items that
    // follow one another in the content in one width as one copy.
    void Itens(const Linha& l, const std::vector<Item>& itens) {
        for (std::size_t p = 0; p < l.size();) {
            const Item& primeiro = itens[l[p]];
            std::size_t q = p + 1;
            if (!primeiro.comando) {
                while (q < l.size() && l[q] == l[q - 1] + 1 && !itens[l[q]].comando &&
                       itens[l[q]].largura == primeiro.largura)
                    ++q;
            }
            const Item& ultimo = itens[l[q - 1]];
            Conteudo(primeiro.inicio, ultimo.inicio + ultimo.tamanho - primeiro.inicio,
                     primeiro.comando, primeiro.largura);
            p = q;
        }
    }

    QByteArray bytes;
    TKvTrechos trechos;

private:
    void Conteudo(qsizetype inicio, qsizetype tamanho, bool comando, double largura) {
        Acrescentar(tamanho, comando, largura,
                    [&] { bytes.append(conteudo_.constData() + inicio, tamanho); });
    }

    template <class Copiar>
    void Acrescentar(qsizetype tamanho, bool comando, double largura, Copiar copiar) {
        if (tamanho <= 0)
            return;
        if (!comando && !trechos.empty() && !trechos.back().Comando &&
            trechos.back().Largura == largura)
            trechos.back().Tamanho += tamanho;
        else
            trechos.push_back({bytes.size(), tamanho, comando, largura});
        copiar();
    }

    const QByteArray& conteudo_;
};

// Whole blanks of the width that fit in the room left.
qsizetype BrancosQueCabem(double falta, double largura) {
    return std::max<qsizetype>(0, static_cast<qsizetype>(std::floor(falta / largura + kFolga)));
}

// The blanks of the width nearest to the room, a half rounded down (an odd remainder of whole
// columns goes to the right, as it always has): a centred line's left side.
qsizetype BrancosMaisProximos(double espaco, double largura) {
    return std::max<qsizetype>(0,
                               static_cast<qsizetype>(std::ceil(espaco / largura - 0.5 - kFolga)));
}

// One printed line of the block: the width of its text, the width before its first item and
// after its last, in which the blanks on each side print.
struct MedidaLinha {
    double texto;
    double inicio;
    double fim;
};

// The blanks on the left and on the right of a line.
std::pair<qsizetype, qsizetype> Margens(TKvPosTipoAlinhamento alinhamento, double largura,
                                        const MedidaLinha& m) {
    const double falta = std::max(0.0, largura - m.texto);
    switch (alinhamento) {
    case alDireita:
        return {BrancosQueCabem(falta, m.inicio), 0};
    case alEsquerda:
        return {0, BrancosQueCabem(falta, m.fim)};
    case alCentro: {
        const qsizetype esquerda = BrancosMaisProximos(falta / 2, m.inicio);
        return {esquerda, BrancosQueCabem(falta - static_cast<double>(esquerda) * m.inicio, m.fim)};
    }
    }
    return {0, 0};
}

// The printed characters of a text piece, counted as the items are cut.
qsizetype Caracteres(const QByteArray& conteudo, const TKvTrecho& t, bool utf8) {
    if (!utf8)
        return t.Tamanho;
    qsizetype n = 1;
    for (qsizetype i = t.Inicio + 1; i < t.Inicio + t.Tamanho; ++i)
        n += EhContinuacaoUtf8(conteudo.at(i)) ? 0 : 1;
    return n;
}

// The width of the text of a content that holds no line feed of its own and never outgrows
// the line, summed character by character in the order the wrapping sums it (so the sums are
// the same to the last bit); none when the content would not stay on one line.
std::optional<double> LarguraEmUmaLinha(const QByteArray& conteudo, const TKvTrechos& pedacos,
                                        bool utf8, double largura) {
    double usada = 0;
    for (const TKvTrecho& t : pedacos) {
        if (t.Comando)
            continue;
        if (std::memchr(conteudo.constData() + t.Inicio, '\n', static_cast<size_t>(t.Tamanho)))
            return std::nullopt;
        for (qsizetype n = Caracteres(conteudo, t, utf8); n > 0; --n)
            usada += t.Largura;
        if (usada > largura + kFolga)
            return std::nullopt;
    }
    return usada;
}

// A content that stays on one line, between its blanks.
void AlinharEmUmaLinha(Saida& saida, const TKvTrechos& pedacos, const TKvLinhaAlinhamento& linha,
                       TKvPosTipoAlinhamento alinhamento, double texto) {
    const double inicio = linha.LarguraInicial;
    const double fim = pedacos.empty() ? inicio : pedacos.back().Largura;
    const auto [esquerda, direita] = Margens(alinhamento, linha.Largura, {texto, inicio, fim});
    saida.Brancos(esquerda, inicio);
    for (const TKvTrecho& t : pedacos)
        saida.Pedaco(t);
    saida.Brancos(direita, fim);
}

// A content cut into items and wrapped onto as many lines as it needs.
void AlinharQuebrando(Saida& saida, const QByteArray& conteudo, const TKvTrechos& pedacos,
                      const TKvLinhaAlinhamento& linha, TKvPosTipoAlinhamento alinhamento,
                      bool utf8) {
    const std::vector<Item> itens = Itens(conteudo, pedacos, utf8);
    const std::vector<Linha> linhas = Quebrador(itens, linha.Largura).Linhas();
    // The width before each item: a blank put in front of it prints in that font.
    const auto larguraAntes = [&](std::size_t i) {
        return i == 0 ? linha.LarguraInicial : itens[i - 1].largura;
    };
    double corrente = linha.LarguraInicial;
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const Linha& l = linhas[n];
        MedidaLinha m{0, l.empty() ? corrente : larguraAntes(l.front()), 0};
        m.fim = l.empty() ? m.inicio : itens[l.back()].largura;
        for (std::size_t k : l)
            if (!itens[k].comando)
                m.texto += itens[k].largura;
        const auto [esquerda, direita] = Margens(alinhamento, linha.Largura, m);
        if (n > 0)
            saida.Texto(linha.Quebra, m.inicio);
        saida.Brancos(esquerda, m.inicio);
        saida.Itens(l, itens);
        saida.Brancos(direita, m.fim);
        corrente = m.fim;
    }
}

} // namespace

QByteArray AlinharBloco(const QByteArray& conteudo, const TKvTrechos& trechos,
                        const TKvLinhaAlinhamento& linha, TKvPosTipoAlinhamento alinhamento,
                        bool utf8, TKvTrechos* trechosResultado) {
    TKvTrechos unico;
    const bool cobrem = TrechosCobrem(trechos, conteudo.size());
    if (!cobrem)
        unico = TrechoUnico(conteudo.size(), false, linha.LarguraInicial);
    const TKvTrechos& pedacos = cobrem ? trechos : unico;

    Saida saida(conteudo);
    // Room for the content and a line of blanks (a guess only; a wrapped block grows).
    const qsizetype margem = static_cast<qsizetype>(std::clamp(linha.Largura, 0.0, 256.0)) + 2;
    saida.Reservar(conteudo.size() + margem, pedacos.size() + 2);
    // Most blocks fit their line: they are laid out from their pieces, without cutting them into
    // characters.
    if (const std::optional<double> texto =
            LarguraEmUmaLinha(conteudo, pedacos, utf8, linha.Largura))
        AlinharEmUmaLinha(saida, pedacos, linha, alinhamento, *texto);
    else
        AlinharQuebrando(saida, conteudo, pedacos, linha, alinhamento, utf8);
    if (trechosResultado)
        *trechosResultado = std::move(saida.trechos);
    return saida.bytes;
}
