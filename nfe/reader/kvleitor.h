#pragma once
// The tag reader: answers questions about an XML document by searching its text for tag
// strings, never by parsing it into a tree (no DTD, no entity expansion beyond the five XML
// entities, the accented-letter names and numeric references of one value). It cuts a group
// out of its parent group (rExtrai), reads one field of the current group converted by its
// kind (rCampo) and reads one attribute (rAtributo). Positions in the comments count from 1
// with 0 for "not found", as the callers' rules are written.
#include "nfe/model/kvcurrency.h"
#include "nfe/reader/kvleitor_indice.h"
#include "posprinter/util/kvdatetime.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The field kinds of rCampo.
enum TpcnTipoCampo {
    tcStr,
    tcInt,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBoolStr,
    tcStrOrig,
    tcNumStr,
    tcInt64
};

// What rCampo and rAtributo return: a text, a 32-bit or 64-bit integer, or a number (dates
// and times are TDateTime, a number). The accessors convert between them.
class TValorLeitor {
public:
    using Conteudo = std::variant<QString, int, qint64, double>;

    TValorLeitor() = default;
    TValorLeitor(Conteudo valor) : valor_(std::move(valor)) {}

    const Conteudo& Valor() const { return valor_; }
    // A text as it is; an integer in decimal; a number in its shortest form with ".".
    QString Texto() const;
    // A number is truncated; a text is read as a whole number (0 when it is not one).
    int Inteiro() const;
    qint64 Inteiro64() const;
    // A text is read as a number ("." or ","), 0 when it is not one.
    double Numero() const;

private:
    Conteudo valor_;
};

class TLeitor {
public:
    static constexpr int MaiorNivel = 10;

    TLeitor() = default;

    const QString& Arquivo() const;
    void SetArquivo(const QString& valor);
    // Makes the characters [inicio, fim) of Arquivo the text of level 0, read as a document
    // of its own in which each CR LF reads as LF (as XML reads line ends), until
    // SetArquivoInteiro or SetArquivo. A part without CR LF shares the tag index of the
    // document, so reading a long document part by part costs one index of it.
    void SetParteDoArquivo(qsizetype inicio, qsizetype fim);
    void SetArquivoInteiro();
    // The current group: where rCampo and rAtributo search.
    QString Grupo() const;
    void SetGrupo(const QString& valor);
    // The current group becomes the document (Arquivo) from the position on, without a copy.
    void SetGrupoDoArquivo(qsizetype inicio);
    // Decimal kinds read digits with implied decimals instead of a written number.
    bool FloatIsIntString() const { return floatIsIntString_; }
    void SetFloatIsIntString(bool valor) { floatIsIntString_ = valor; }
    // Number fields as the NF-e layout writes them: a field that is there holds a number (one
    // written empty, "<vNF></vNF>" or "<vNF/>", is refused as a malformed number is, where a
    // missing one reads as 0), and no number is negative. Off: an empty number reads as 0 and
    // a sign as it is written.
    bool NumerosDoLeiaute() const { return numerosDoLeiaute_; }
    void SetNumerosDoLeiaute(bool valor) { numerosDoLeiaute_ = valor; }
    // Level 0 is the document; level n (1 to 10) the group last cut at that level.
    QString TextoNivel(int nivel) const;

    // Cuts occurrence `item` of the group TagInicio ... </TagFim> (TagFim empty: TagInicio)
    // out of the text of level nivel - 1 and makes it the current group and the text of
    // level nivel; empty when not found. A failed cut empties the current group and the
    // levels from nivel down, so nothing deeper is read from an earlier group. A level
    // outside 1 to 10 raises EListError.
    QString rExtrai(int nivel, QStringView TagInicio, QStringView TagFim = {}, int item = 1);
    // rExtrai without handing the group out: true when it was found.
    bool Cortar(int nivel, QStringView TagInicio, QStringView TagFim = {}, int item = 1);
    // The field TAG of the current group (tag names compared without regard to ASCII case)
    // converted by its kind; a field behind the start tag of TAGparada reads empty. Dates
    // that do not match their pattern, and numbers that are not one number (a sign, digits
    // and, for decimal kinds, one "." or ","), raise EConvertError naming the tag and the
    // value; tcBoolStr, tcStrOrig and tcNumStr raise Exception.
    TValorLeitor rCampo(TpcnTipoCampo Tipo, QStringView TAG, QStringView TAGparada = {});
    // rCampo of kind tcStr as a view: the field's own characters when they need no decoding
    // (no entity, no CDATA section), else `decodificado`. For values read only to be looked
    // up, without a copy.
    QStringView rCampoTexto(QStringView TAG, QString& decodificado);
    // A decimal field straight into currency, from its digits: four places, a tie rounded to
    // the even last digit; 0 when empty; EConvertError as rCampo when it is not a number or
    // passes what currency holds.
    Currency rCampoMoeda(TpcnTipoCampo Tipo, QStringView TAG, QStringView TAGparada = {});
    // A decimal field as rCampo reads it, and its text as written (trimmed, entities decoded;
    // empty when the field is missing) in `escrito`: the digits a double may not hold.
    double rCampoDecimal(TpcnTipoCampo Tipo, QStringView TAG, QString& escrito);
    // The CNPJ field, or the CPF field when the CNPJ is empty.
    QString rCampoCNPJCPF(QStringView TAGparada = {});
    // The value of the attribute (after Tag when given), decoded; empty when absent.
    TValorLeitor rAtributo(QStringView Atributo, QStringView Tag = {});

    // In the whole document (Arquivo), found through its tag index: the first start tag of
    // the name at or after `de` ("<nome>", "<nome:" or "<nome" and a blank), and the first
    // "</nome>"; -1 when none.
    qsizetype InicioDeTagNoArquivo(QStringView nome, qsizetype de) const;
    qsizetype FimDeTagNoArquivo(QStringView nome, qsizetype de) const;

    // The last occurrence of SubStr in S; 0 when none.
    static qsizetype PosLast(const QString& SubStr, const QString& S);

    void GroupStore();
    void GroupRestore(bool ARemoveLast = true);

    // The document from a file or a stream: UTF-8 (a byte-order mark honoured), else ANSI.
    // A file that cannot be read raises Exception.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    bool CarregarArquivo(QIODevice& Stream);

private:
    // A text with the index of its tags, built when first searched. Levels and groups are
    // ranges of such texts, shared, so cutting a group copies nothing and every group cut
    // from one document is searched through that document's single index.
    struct TextoIndexado {
        explicit TextoIndexado(QString t) : texto(std::move(t)) {}
        const TIndiceTags& Indice() const {
            if (!indexado) {
                indice.Construir(texto);
                indexado = true;
            }
            return indice;
        }

        const QString texto;
        mutable TIndiceTags indice;
        mutable bool indexado = false;
    };
    // The characters [inicio, fim) of a text; no text for an empty level or group.
    struct Faixa {
        std::shared_ptr<const TextoIndexado> texto;
        qsizetype inicio = 0;
        qsizetype fim = 0;

        QStringView Vista() const;
        QString Copia() const;
    };
    struct CursorOcorrencia {
        quint64 geracaoPai = 0;
        QString nomeFim;
        int item = 0;
        qsizetype posicao = 0; // just past occurrence `item` - 1 in the parent text
    };

    // The first "</nome>" of the range's text starting at or after `de` and ending by
    // `limite` (with prefixado, when there is none, the first "</nome:"); -1 when none.
    static qsizetype ProximoFecho(const Faixa& faixa, const TIndiceTags::Nome& nome, qsizetype de,
                                  qsizetype limite, bool prefixado);
    // The first "<nome>", "<nome:" or "<nome" and a blank in [de, limite); -1 when none.
    static qsizetype ProximoInicio(const Faixa& faixa, const TIndiceTags::Nome& nome, qsizetype de,
                                   qsizetype limite);
    qsizetype PrimeiraTag(const TIndiceTags::Nome& nome, bool fim) const;
    void DefinirNivel(int nivel, Faixa faixa);
    void LimparNiveisDesde(int nivel);
    qsizetype PularOcorrencias(int nivel, const TIndiceTags::Nome& nomeFim, int item);
    // The trimmed text between the field's tags; none when the field is not there.
    std::optional<QStringView> ValorBruto(QStringView TAG, QStringView TAGparada) const;
    // Whether the current group holds the field written as an empty element ("<TAG/>").
    bool CampoVazioFechado(QStringView TAG) const;
    // The text of a number field, refused when the layout's numbers are asked for and the
    // field is there but empty; empty when it is missing.
    QStringView TextoDeNumero(QStringView TAG, QStringView TAGparada) const;
    // A decimal kind's number from the field's text.
    double NumeroDecimal(TpcnTipoCampo Tipo, QStringView TAG, QStringView bruto) const;
    static TValorLeitor ConverterDataHora(TpcnTipoCampo Tipo, const QString& valor);

    std::shared_ptr<const TextoIndexado> documento_;
    Faixa grupo_;
    bool floatIsIntString_ = false;
    bool numerosDoLeiaute_ = false;
    std::array<Faixa, MaiorNivel + 1> niveis_{};
    std::array<quint64, MaiorNivel + 1> geracoes_{};
    std::array<CursorOcorrencia, MaiorNivel + 1> cursores_{};
    quint64 proximaGeracao_ = 1;
    std::vector<Faixa> pilhaGrupos_;
};

// The value unescape of field and attribute values: a CDATA section loses its first
// "<![CDATA[" and "]]>" and is not decoded; any other value has every entity decoded once,
// left to right ("&amp;lt;" gives "&lt;"), and is trimmed.
QString DecodificarTextoXML(const QString& texto);

// The position of SubStr in S at or after Offset; 0 when none. SubStr must not be empty and
// Offset must be at least 1.
qsizetype PosicaoAPartir(const QString& SubStr, const QString& S, qsizetype Offset);

// The 0-based position of the earliest start tag of the name at or after `de`: "<name>",
// "<name:" or "<name" followed by a blank (a start tag with attributes, however they are
// laid out), and with vazio also "<name/>"; -1 when none.
qsizetype PosicaoDeInicioDeTag(QStringView texto, const QString& nome, qsizetype de = 0,
                               bool vazio = false);

// A whole number written with an optional sign, within 32 bits; anything else raises
// EConvertError with the value in its message.
int TextoParaInteiro(const QString& texto);
