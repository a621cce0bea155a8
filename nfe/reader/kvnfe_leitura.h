#pragma once
// The NF-e XML reader: fills one TNFe from the text of one NF-e document in a single pass
// over its groups in document order (layout 4.00; older layouts by the version attribute of
// infNFe, each with the groups and fields it has). Every group is cut and every field read
// with the tag reader; a missing group, field or attribute reads as empty, zero or the code
// table's value for an empty code. Failures: a plain Exception when infNFe has no usable Id
// or versao, or a note holds more items than allowed; EConvertError when a date, an item number
// or another number does not match its pattern (the model keeps what was read before it).
#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_model.h"
#include "nfe/reader/kvleitor.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <string_view>

// A currency field of a model group and the kind it is read with.
template <typename T> struct CampoMoeda {
    QStringView tag;
    Currency T::*membro;
    TpcnTipoCampo tipo = tcDe2;
};

// The memory the models read from one text may take, shared by its documents: each document,
// item and occurrence of a repeated group takes its part as it is read, and the one that finds
// no room left is refused (Exception), so a text of many nearly empty groups never takes
// memory out of proportion to its size.
class TMemoriaDaLeitura {
public:
    explicit TMemoriaDaLeitura(qint64 limite) : limite_(limite) {}

    // What an object of that size takes in memory, with the heap's bookkeeping and its place
    // in a list.
    static constexpr qint64 Custo(std::size_t tamanho) { return qint64(tamanho) + 64; }
    // Takes the bytes for one more `grupo` (a tag name), or refuses it.
    void Reservar(qint64 bytes, QStringView grupo);
    qint64 Usada() const { return usada_; }

private:
    qint64 limite_;
    qint64 usada_ = 0;
};

// The groups a note may repeat, by their path under infNFe, with the most occurrences the
// layout's schema admits of each (NF-e 4.00). A note holding more is refused (Exception)
// when the occurrence past the figure comes, so no more of them ever take memory: an item
// takes some kilobytes, and a note of many tiny groups would take a hundred times its size.
// Older layouts are held to the same figures but where they admitted more (`antes4`).
struct TGrupoRepetido {
    std::u16string_view caminho;
    int maximo = 0;
    int antes4 = 0; // before layout 4.00, when it differs from `maximo`

    // Its tag: the last name of its path.
    QStringView Nome() const {
        const std::u16string_view nome = caminho.substr(caminho.rfind(u'/') + 1);
        return QStringView(nome.data(), qsizetype(nome.size()));
    }
};
inline constexpr TGrupoRepetido GruposRepetidos[] = {
    {u"ide/NFref", 999},
    {u"autXML", 10},
    {u"det", 990},
    {u"det/prod/NVE", 8},
    {u"det/prod/DI", 100},
    {u"det/prod/DI/adi", 999},
    {u"det/prod/detExport", 500},
    {u"det/prod/rastro", 500},
    // Once per item from 4.00 on (its batch went to rastro); the older layouts repeated it
    // and keep the figure the reader always held them to.
    {u"det/prod/med", 1, 500},
    {u"det/prod/arma", 500},
    {u"transp/reboque", 5},
    {u"transp/vol", 5000},
    {u"transp/vol/lacres", 5000},
    {u"cobr/dup", 120},
    // detPag inside pag from 4.00 on; before it, pag itself repeated.
    {u"pag/detPag", 100},
    {u"infAdic/obsCont", 10},
    {u"infAdic/obsFisco", 10},
    {u"infAdic/procRef", 100},
    {u"cana/forDia", 31},
    {u"cana/deduc", 10},
};
// The group of that path; a path the table lacks does not compile.
consteval const TGrupoRepetido& GrupoRepetido(std::u16string_view caminho) {
    for (const TGrupoRepetido& g : GruposRepetidos)
        if (g.caminho == caminho)
            return g;
    throw "grupo repetido fora da tabela";
}

class TNFeR {
public:
    // Reads into AOwner, which the reader does not own.
    // Number fields are read as the layout writes them (TLeitor::NumerosDoLeiaute).
    explicit TNFeR(TNFe& AOwner) : nfe_(AOwner) { leitor_.SetNumerosDoLeiaute(true); }

    TLeitor& Leitor() { return leitor_; }
    TNFe& NFe() { return nfe_; }

    // Reads Leitor().Arquivo() into NFe(); true when it returns.
    bool LerXml();

    // The most items one note may hold.
    static constexpr int MaximoItens = GrupoRepetido(u"det").maximo;

    // Charges what the model takes to `memoria` as it is read (not owned; none: no limit).
    void LimitarMemoria(TMemoriaDaLeitura* memoria) { memoria_ = memoria; }

private:
    // The header and the parties.
    void LerInfNFe();
    void LerIde();
    void LerNFref();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(const QString& tag, TLocalNFe& local);
    void LerAutXML();
    void LerEndereco(TEnderecoNFe& endereco);

    // The items.
    void LerItens();
    qsizetype InicioDosTotais() const;
    void LerItem(TDetCollectionItem& item);
    void LerProd(TProd& prod);
    void LerDI(TProd& prod);
    void LerDetExport(TProd& prod);
    void LerRastroMedArma(TProd& prod);
    void LerVeicProd(TveicProd& veic);
    void LerComb(TComb& comb);
    void LerImposto(TImposto& imposto);
    void LerICMS(TICMS& icms);
    void LerIPI(TIPI& ipi);
    void LerPisCofins(TImposto& imposto);
    void LerISSQN(TISSQN& issqn);
    void LerImpostoDevol(TDetCollectionItem& item);

    // Totals, transport, payments, additional data, protocol.
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfIntermed();
    void LerInfAdic();
    void LerExporta();
    void LerCompra();
    void LerCana();
    void LerInfRespTec();
    void LerAssinatura();
    void LerInfNFeSupl();
    void LerProtNFe();

    // Field reads from the current group, one per kind the tables use.
    QString Str(QStringView tag) { return leitor_.rCampo(tcStr, tag).Texto(); }
    QString Esp(QStringView tag) { return leitor_.rCampo(tcEsp, tag).Texto(); }
    int Int(QStringView tag) { return leitor_.rCampo(tcInt, tag).Inteiro(); }
    Currency Moeda(QStringView tag, TpcnTipoCampo tipo = tcDe2) {
        return leitor_.rCampoMoeda(tipo, tag);
    }
    // Several currency fields of one group.
    template <typename T> void Moedas(T& alvo, std::initializer_list<CampoMoeda<T>> campos) {
        for (const CampoMoeda<T>& c : campos)
            alvo.*c.membro = Moeda(c.tag, c.tipo);
    }
    double Numero(QStringView tag, TpcnTipoCampo tipo) {
        return leitor_.rCampo(tipo, tag).Numero();
    }
    TDateTime Data(QStringView tag, TpcnTipoCampo tipo = tcDat) {
        return leitor_.rCampo(tipo, tag).Numero();
    }
    QString CNPJCPF() { return leitor_.rCampoCNPJCPF(); }
    // A whole number the layout requires (a tag or an attribute, named by `onde`): a text
    // that is not one, or is negative, raises EConvertError naming where it stands and what
    // it holds.
    static int InteiroExigido(const QString& onde, const QString& texto);
    // A code read as text and looked up in its table.
    template <typename E> E Codigo(QStringView tag) {
        QString decodificado;
        return ValorDoCodigo<E>(leitor_.rCampoTexto(tag, decodificado));
    }
    // A code read as a whole number whose decimal text is looked up.
    template <typename E> E CodigoInteiro(QStringView tag) {
        return ValorDoCodigo<E>(QString::number(Int(tag)));
    }
    // A code whose table may lack a code of a newer layout: such a code gives naoListado and
    // is kept as written in `escrito` (emptied otherwise), instead of reading as another one.
    // With inteiro the code is read as a whole number, as CodigoInteiro reads it.
    template <typename E>
    E CodigoOuEscrito(QStringView tag, QString& escrito, E naoListado, bool inteiro = false) {
        QString decodificado;
        const QStringView texto = leitor_.rCampoTexto(tag, decodificado);
        bool ok = false;
        const E valor = inteiro ? ValorDoCodigo<E>(QString::number(Int(tag)), &ok)
                                : ValorDoCodigo<E>(texto, &ok);
        if (ok || texto.isEmpty()) {
            escrito.clear();
            return valor;
        }
        escrito = texto.toString();
        return naoListado;
    }

    // The group cut, true when found.
    bool Extrai(int nivel, QStringView tag, int item = 1) {
        return leitor_.Cortar(nivel, tag, {}, item);
    }
    // Cuts occurrences 1, 2, 3 ... of a repeated group until one is missing, adding one item
    // to the list for each and filling it while the occurrence is the current group. More
    // occurrences than the layout admits of `grupo` are refused. The group's tag is the last
    // name of its path, or `tag` where the layout's version names it otherwise.
    template <typename Lista, typename Preencher>
    void LerRepetido(int nivel, const TGrupoRepetido& grupo, Lista& lista, Preencher preencher,
                     QStringView tag = {}) {
        if (tag.isEmpty())
            tag = grupo.Nome();
        const int maximo = Maximo(grupo);
        lista.Clear();
        for (int n = 1; Extrai(nivel, tag, n); ++n) {
            if (n > maximo)
                RecusarRepeticoes(tag, maximo);
            Reservar(TMemoriaDaLeitura::Custo(sizeof(typename Lista::value_type)), tag);
            preencher(lista.New());
        }
    }
    // The group's figure for the note's layout.
    int Maximo(const TGrupoRepetido& grupo) const {
        return grupo.antes4 > 0 && !VersaoMinima(4) ? grupo.antes4 : grupo.maximo;
    }
    [[noreturn]] void RecusarRepeticoes(QStringView tag, int maximo) const;
    void Reservar(qint64 bytes, QStringView grupo) {
        if (memoria_)
            memoria_->Reservar(bytes, grupo);
    }

    bool VersaoMinima(double versao) const { return nfe_.infNFe.Versao() >= versao; }

    TLeitor leitor_;
    TNFe& nfe_;
    TMemoriaDaLeitura* memoria_ = nullptr;
    int itemAtual_ = 0; // the number of the item being read; 0 outside the items
};
