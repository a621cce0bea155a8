#include "posprinter/models/kvtags_alinhamento.h"

#include <algorithm>
#include <cmath>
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

// The aligned text and its pieces; consecutive text in one width is one piece.
class Saida {
public:
    explicit Saida(const QByteArray& conteudo) : conteudo_(conteudo) {}

    void Brancos(qsizetype n, double largura) {
        if (n > 0)
            Acrescentar(QByteArray(n, ' '), false, largura);
    }
    void ItemDe(const Item& it) {
        Acrescentar(conteudo_.mid(it.inicio, it.tamanho), it.comando, it.largura);
    }
    void Texto(const QByteArray& bytes, double largura) { Acrescentar(bytes, false, largura); }

    QByteArray bytes;
    TKvTrechos trechos;

private:
    void Acrescentar(const QByteArray& b, bool comando, double largura) {
        if (b.isEmpty())
            return;
        if (!comando && !trechos.empty() && !trechos.back().Comando &&
            trechos.back().Largura == largura)
            trechos.back().Tamanho += b.size();
        else
            trechos.push_back({bytes.size(), b.size(), comando, largura});
        bytes += b;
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

} // namespace

QByteArray AlinharBloco(const QByteArray& conteudo, const TKvTrechos& trechos,
                        const TKvLinhaAlinhamento& linha, TKvPosTipoAlinhamento alinhamento,
                        bool utf8, TKvTrechos* trechosResultado) {
    const TKvTrechos pedacos = TrechosCobrem(trechos, conteudo.size())
                                   ? trechos
                                   : TrechoUnico(conteudo.size(), false, linha.LarguraInicial);
    const std::vector<Item> itens = Itens(conteudo, pedacos, utf8);
    const std::vector<Linha> linhas = Quebrador(itens, linha.Largura).Linhas();
    // The width before each item: a blank put in front of it prints in that font.
    const auto larguraAntes = [&](std::size_t i) {
        return i == 0 ? linha.LarguraInicial : itens[i - 1].largura;
    };

    Saida saida(conteudo);
    double corrente = linha.LarguraInicial;
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const Linha& l = linhas[n];
        const double inicio = l.empty() ? corrente : larguraAntes(l.front());
        const double fim = l.empty() ? inicio : itens[l.back()].largura;
        double texto = 0;
        for (std::size_t k : l)
            if (!itens[k].comando)
                texto += itens[k].largura;
        const double falta = std::max(0.0, linha.Largura - texto);
        qsizetype esquerda = 0;
        qsizetype direita = 0;
        switch (alinhamento) {
        case alDireita:
            esquerda = BrancosQueCabem(falta, inicio);
            break;
        case alEsquerda:
            direita = BrancosQueCabem(falta, fim);
            break;
        case alCentro:
            esquerda = BrancosMaisProximos(falta / 2, inicio);
            direita = BrancosQueCabem(falta - static_cast<double>(esquerda) * inicio, fim);
            break;
        }
        if (n > 0)
            saida.Texto(linha.Quebra, inicio);
        saida.Brancos(esquerda, inicio);
        for (std::size_t k : l)
            saida.ItemDe(itens[k]);
        saida.Brancos(direita, fim);
        corrente = fim;
    }
    if (trechosResultado)
        *trechosResultado = std::move(saida.trechos);
    return saida.bytes;
}
