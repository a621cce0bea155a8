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

class TNFeR {
public:
    // Reads into AOwner, which the reader does not own.
    // Number fields are read as the layout writes them (TLeitor::NumerosDoLeiaute).
    explicit TNFeR(TNFe& AOwner) : nfe_(AOwner) { leitor_.SetNumerosDoLeiaute(true); }

    TLeitor& Leitor() { return leitor_; }
    TNFe& NFe() { return nfe_; }

    // Reads Leitor().Arquivo() into NFe(); true when it returns.
    bool LerXml();

    // The most items one note may hold, as the layout allows. A note with more is refused
    // (Exception) when the item past the limit comes, so no more items ever take memory: each
    // takes some kilobytes, and a note of many tiny items would take a hundred times its size.
    // Every other repeated group is held to the layout's most occurrences the same way.
    static constexpr int MaximoItens = 990;
    // The layout's most occurrences of the other repeated groups: of a note (NFref, autXML,
    // reboque, vol, dup, pag or detPag, obsCont, obsFisco, procRef, forDia, deduc), of an
    // item (NVE, DI, detExport, rastro, med, arma), of a DI (adi) and of a vol (lacres).
    struct Maximo {
        static constexpr int NFref = 500, autXML = 10, NVE = 8, DI = 100, adi = 999,
                             detExport = 500, rastro = 500, med = 500, arma = 500, reboque = 5,
                             vol = 5000, lacres = 5000, dup = 120, pag = 100, obsCont = 10,
                             obsFisco = 10, procRef = 100, forDia = 31, deduc = 10;
    };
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
    // occurrences than the layout's `maximo` are refused.
    template <typename Lista, typename Preencher>
    void LerRepetido(int nivel, QStringView tag, int maximo, Lista& lista, Preencher preencher) {
        lista.Clear();
        for (int n = 1; Extrai(nivel, tag, n); ++n) {
            if (n > maximo)
                RecusarRepeticoes(tag, maximo);
            Reservar(TMemoriaDaLeitura::Custo(sizeof(typename Lista::value_type)), tag);
            preencher(lista.New());
        }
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
