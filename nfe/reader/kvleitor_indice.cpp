#include "nfe/reader/kvleitor_indice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr quint64 kSementeHash = 0xcbf29ce484222325ULL;

// FNV-1a over the 16-bit characters, ASCII letters folded to capitals.
quint64 Misturar(quint64 hash, char16_t c) {
    if (char16_t(c - u'a') < 26)
        c = char16_t(c - (u'a' - u'A'));
    return (hash ^ c) * 0x100000001b3ULL;
}

// Where a name stops for the index: a blank, ":", ">" or "<" (all of them up to ">", so
// letters and digits are passed with one comparison).
bool FimDoNome(char16_t c) {
    return c <= u'>' && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u':' ||
                         c == u'>' || c == u'<');
}

} // namespace

namespace {

// The first "<" at or after c, eight characters at a time (a document's values and blanks
// between its tags are passed over as the lanes of a vector).
const char16_t* ProximoMenor(const char16_t* c, const char16_t* fim) {
    using Bloco = char16_t __attribute__((vector_size(16)));
    constexpr std::ptrdiff_t Largura = sizeof(Bloco) / sizeof(char16_t);
    const Bloco menor = Bloco{} + u'<';
    for (; fim - c >= Largura; c += Largura) {
        Bloco x;
        std::memcpy(&x, c, sizeof x);
        const auto achou = x == menor;
        quint64 metades[2];
        std::memcpy(metades, &achou, sizeof metades);
        if (metades[0])
            return c + std::countr_zero(metades[0]) / 16;
        if (metades[1])
            return c + 4 + std::countr_zero(metades[1]) / 16;
    }
    return std::find(c, fim, u'<');
}

} // namespace

void TIndiceTags::Construir(QStringView t) {
    marcas_.clear();
    lembrados_.reset();
    tamanhoTexto_ = t.size();
    // The list of each mark, until the lists are laid out.
    std::vector<quint32> listaDaMarca;
    // A small text (one item of a document) has few names: a small table to start with.
    bitsTabela_ = t.size() < 4096 ? 6 : 9;
    tabela_.assign(std::size_t(1) << bitsTabela_, Entrada{});
    nomes_ = 0;
    // About one tag in twelve characters in NF-e documents (pages reserved and never used
    // cost nothing).
    marcas_.reserve(std::size_t(t.size() / 12));
    listaDaMarca.reserve(marcas_.capacity());
    const char16_t* const inicio = t.utf16();
    const char16_t* const fim = inicio + t.size();
    bool vazios = false;
    // An end tag nearly always follows the start tag of its name: the last name's number is
    // tried before the table.
    quint64 ultimoHash = 0;
    qsizetype ultimoNumero = -1;
    for (const char16_t* c = ProximoMenor(inicio, fim); c != fim;) {
        const char16_t* j = c + 1;
        const bool fecho = j != fim && *j == u'/';
        if (fecho)
            ++j;
        quint64 hash = kSementeHash;
        for (; j != fim && !FimDoNome(*j); ++j)
            hash = Misturar(hash, *j);
        while (j != fim && *j != u'>' && *j != u'<')
            ++j;
        const bool fechada = j != fim && *j == u'>';
        const qsizetype tamanhoNome = std::min<qsizetype>(j - c - 1, INT32_MAX);
        // A "<" or "</" with nothing after it is no tag any name can match: a text of nothing
        // but "<" must not take twenty bytes of marks for each of its characters.
        if (tamanhoNome > (fecho ? 1 : 0)) {
            vazios |= fechada && !fecho && j[-1] == u'/';
            if (hash != ultimoHash || ultimoNumero < 0) {
                ultimoHash = hash;
                ultimoNumero = Internar(hash);
            }
            marcas_.push_back({quint32(c - inicio), quint32(tamanhoNome), fechada});
            listaDaMarca.push_back(quint32(2 * ultimoNumero + (fecho ? 1 : 0)));
        }
        c = j != fim && *j == u'<' ? j : ProximoMenor(j, fim);
    }
    elementosVazios_ = vazios;
    MontarListas(listaDaMarca);
}

// The lists side by side in one array: count, sum up, then place each mark in text order.
void TIndiceTags::MontarListas(const std::vector<quint32>& listaDaMarca) {
    inicioLista_.assign(2 * nomes_ + 1, 0);
    for (quint32 l : listaDaMarca)
        ++inicioLista_[l + 1];
    for (qsizetype l = 0; l < 2 * nomes_; ++l)
        inicioLista_[l + 1] += inicioLista_[l];
    // Every place is written below: no need to clear them first.
    membros_ = std::make_unique_for_overwrite<Marca[]>(marcas_.size());
    cursores_.assign(inicioLista_.begin(), inicioLista_.end() - 1);
    for (qsizetype m = 0; m < qsizetype(marcas_.size()); ++m)
        membros_[cursores_[listaDaMarca[m]]++] = marcas_[m];
    cursores_.assign(inicioLista_.begin(), inicioLista_.end() - 1);
}

namespace {

// The hash of a name for the index, or none when the index cannot hold the name.
std::optional<quint64> HashDoNome(QStringView nome) {
    quint64 hash = kSementeHash;
    for (QChar c : nome) {
        if (FimDoNome(c.unicode()))
            return std::nullopt;
        hash = Misturar(hash, c.unicode());
    }
    return nome.isEmpty() ? std::nullopt : std::optional<quint64>(hash);
}

// The reader asks for the same few hundred tag names, written once in its code, again and
// again: their hashes are remembered by where the name lies, and the characters compared
// before a remembered hash is trusted.
struct HashLembrado {
    const char16_t* dados = nullptr;
    qsizetype tamanho = -1;
    std::optional<quint64> hash;
    char16_t copia[16];
};

// An open-addressed table by the name's address: the reader's names all fit, and a table
// that fills up (names made on the fly, as tests make them) starts afresh.
std::optional<quint64> HashLembradoDoNome(QStringView nome) {
    constexpr std::size_t Lugares = 2048;
    if (nome.size() > qsizetype(std::size(HashLembrado{}.copia)))
        return HashDoNome(nome);
    thread_local std::array<HashLembrado, Lugares> lembrados;
    thread_local std::size_t ocupados = 0;
    const auto endereco = reinterpret_cast<std::uintptr_t>(nome.utf16());
    const std::size_t bytes = std::size_t(nome.size()) * sizeof(char16_t);
    std::size_t lugar = std::size_t((endereco * 0x9E3779B97F4A7C15ULL) >> 53);
    for (;; lugar = (lugar + 1) % Lugares) {
        HashLembrado& l = lembrados[lugar];
        if (!l.dados)
            break;
        if (l.dados == nome.utf16() && l.tamanho == nome.size()) {
            if (std::equal(nome.utf16(), nome.utf16() + nome.size(), l.copia))
                return l.hash;
            break; // the same place holds another name now: it is written again
        }
    }
    if (2 * ++ocupados > Lugares) {
        lembrados.fill(HashLembrado{});
        ocupados = 1;
        lugar = std::size_t((endereco * 0x9E3779B97F4A7C15ULL) >> 53);
    }
    HashLembrado& l = lembrados[lugar];
    l.dados = nome.utf16();
    l.tamanho = nome.size();
    std::memcpy(l.copia, nome.utf16(), bytes);
    l.hash = HashDoNome(nome);
    return l.hash;
}

} // namespace

TIndiceTags::Nome TIndiceTags::ProcurarSemLembrar(QStringView nome) const {
    Nome r;
    r.texto = nome;
    const std::optional<quint64> hash = HashLembradoDoNome(nome);
    r.indexavel = hash.has_value();
    if (r.indexavel && !tabela_.empty())
        r.numero = NumeroDoHash(*hash);
    return r;
}

TIndiceTags::Nome TIndiceTags::Procurar(QStringView nome) const {
    constexpr qsizetype kTextoLongo = 4096;
    if (tamanhoTexto_ < kTextoLongo || nome.size() > qsizetype(std::size(NomeLembrado{}.copia)))
        return ProcurarSemLembrar(nome);
    if (!lembrados_)
        lembrados_ = std::make_unique<NomeLembrado[]>(kNomesLembrados);
    const auto endereco = reinterpret_cast<std::uintptr_t>(nome.utf16());
    static_assert(std::has_single_bit(kNomesLembrados));
    NomeLembrado& l = lembrados_[std::size_t((endereco * 0x9E3779B97F4A7C15ULL) >>
                                             (64 - std::countr_zero(kNomesLembrados)))];
    if (l.dados == nome.utf16() && l.tamanho == nome.size() &&
        std::equal(l.copia, l.copia + l.tamanho, nome.utf16()))
        return Nome{nome, l.indexavel, l.numero};
    const Nome r = ProcurarSemLembrar(nome);
    l.dados = nome.utf16();
    l.tamanho = nome.size();
    std::copy(nome.utf16(), nome.utf16() + nome.size(), l.copia);
    l.numero = r.numero;
    l.indexavel = r.indexavel;
    return r;
}

qsizetype TIndiceTags::PrimeiraMarca(qsizetype de) const {
    return std::lower_bound(marcas_.begin(), marcas_.end(), de,
                            [](const Marca& m, qsizetype p) { return m.posicao < p; }) -
           marcas_.begin();
}

// The first member of the list at or after `de`, searched outwards from where the last
// search of the list ended.
qsizetype TIndiceTags::PrimeiraDaLista(qsizetype lista, qsizetype de) const {
    const qsizetype a = inicioLista_[lista], b = inicioLista_[lista + 1];
    const auto antes = [&](qsizetype k) { return membros_[k].posicao < de; };
    // The first k in [inicio, fim) that is not before `de`; fim when there is none.
    const auto primeiraEntre = [&](qsizetype inicio, qsizetype fim) {
        while (inicio < fim) {
            const qsizetype meio = inicio + (fim - inicio) / 2;
            if (antes(meio))
                inicio = meio + 1;
            else
                fim = meio;
        }
        return inicio;
    };
    qsizetype k = std::clamp(cursores_[lista], a, b);
    if (k < b && antes(k)) {
        // Forward in doubling steps; the answer then lies within the last step.
        qsizetype inicio = k + 1, sonda = k + 1, passo = 1;
        while (sonda < b && antes(sonda)) {
            inicio = sonda + 1;
            sonda = inicio + passo;
            passo *= 2;
        }
        k = primeiraEntre(inicio, std::min(sonda, b));
    } else if (k > a && !antes(k - 1)) {
        k = primeiraEntre(a, k - 1);
    }
    cursores_[lista] = k;
    return k;
}

// The first place of a hash in the table: the top bits of a multiplicative hash.
std::size_t TIndiceTags::Lugar(quint64 hash) const {
    return std::size_t((hash * 0x9E3779B97F4A7C15ULL) >> (64 - bitsTabela_));
}

qsizetype TIndiceTags::NumeroDoHash(quint64 hash) const {
    const std::size_t mascara = tabela_.size() - 1;
    for (std::size_t s = Lugar(hash);; s = (s + 1) & mascara) {
        if (tabela_[s].numero < 0)
            return -1;
        if (tabela_[s].hash == hash)
            return tabela_[s].numero;
    }
}

qsizetype TIndiceTags::Internar(quint64 hash) {
    const std::size_t mascara = tabela_.size() - 1;
    std::size_t s = Lugar(hash);
    for (; tabela_[s].numero >= 0; s = (s + 1) & mascara) {
        if (tabela_[s].hash == hash)
            return tabela_[s].numero;
    }
    tabela_[s] = {hash, nomes_};
    // At most half full, so every probe meets an empty place soon.
    if (2 * ++nomes_ > qsizetype(tabela_.size()))
        Crescer();
    return nomes_ - 1;
}

void TIndiceTags::Crescer() {
    std::vector<Entrada> antiga(tabela_.size() * 2);
    antiga.swap(tabela_);
    ++bitsTabela_;
    const std::size_t mascara = tabela_.size() - 1;
    for (const Entrada& e : antiga) {
        if (e.numero < 0)
            continue;
        std::size_t s = Lugar(e.hash);
        while (tabela_[s].numero >= 0)
            s = (s + 1) & mascara;
        tabela_[s] = e;
    }
}

namespace {

// Where the search anchors on a pattern: its first and last letter or digit, which are far
// rarer in a document than the "<", "/", ">" and blanks around them (its first and last
// characters when it has fewer than two).
std::pair<qsizetype, qsizetype> Ancoras(QStringView padrao) {
    const auto alfanumerico = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    };
    qsizetype a = 0, b = padrao.size() - 1;
    while (a < padrao.size() && !alfanumerico(padrao[a]))
        ++a;
    while (b > a && !alfanumerico(padrao[b]))
        --b;
    if (a >= b)
        return {0, padrao.size() - 1};
    return {a, b};
}

} // namespace

// Eight places at a time are tested for the pattern's two anchor characters (as the lanes
// of a vector, which the compiler maps to the processor's own), and only where both match
// is the pattern compared. A general search stalls at every ">" of a document when the
// pattern ends in one; this passes over eight places in a few instructions.
qsizetype ProcurarTexto(QStringView texto, QStringView padrao, qsizetype de) {
    using Bloco = char16_t __attribute__((vector_size(16)));
    constexpr qsizetype Largura = sizeof(Bloco) / sizeof(char16_t);
    const qsizetype n = texto.size(), m = padrao.size();
    if (m < 2 || de < 0 || n - de < 4 * Largura)
        return texto.indexOf(padrao, de);
    const auto [a, b] = Ancoras(padrao);
    const char16_t* t = texto.utf16();
    const Bloco primeira = Bloco{} + padrao[a].unicode();
    const Bloco segunda = Bloco{} + padrao[b].unicode();
    qsizetype i = de;
    // Whole patterns at the eight places must fit: the rest is left to the plain search.
    for (; i + m - 1 + Largura <= n; i += Largura) {
        Bloco x, y;
        std::memcpy(&x, t + i + a, sizeof(Bloco));
        std::memcpy(&y, t + i + b, sizeof(Bloco));
        const auto ambas = (x == primeira) & (y == segunda);
        quint64 metades[2];
        std::memcpy(metades, &ambas, sizeof(metades));
        if ((metades[0] | metades[1]) == 0)
            continue;
        for (qsizetype k = 0; k < Largura; ++k) {
            if (ambas[k] && std::memcmp(t + i + k, padrao.utf16(), m * sizeof(char16_t)) == 0)
                return i + k;
        }
    }
    return texto.indexOf(padrao, i);
}
