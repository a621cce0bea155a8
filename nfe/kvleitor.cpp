/*
 * Reads values out of NF-e XML text by text search rather than a parser. The loaded file is level
 * 0; rExtrai cuts the item-th occurrence of a group from level n-1 into level n and makes it the
 * current group, from which rCampo, rCampoMoeda and rAtributo read fields and attributes. Each
 * level and the group keep a tag index built on first use, and each level a generation number, so
 * cached indexes and occurrence cursors are dropped whenever a level's text is replaced.
 * GroupStore and GroupRestore save and bring back the current group around nested reads.
 */
#include "nfe/kvleitor.h"

#include "nfe/kvobjectlist.h"
#include "posprinter/kvexception.h"
#include "posprinter/kvutil_codepage.h"
#include "posprinter/kvutil_data.h"
#include "posprinter/kvutil_erros.h"
#include "posprinter/kvutil_numero.h"
#include "posprinter/kvutil_testes.h"
#include "posprinter/kvutil_texto.h"
#include "posprinter/kvutil_xml.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The CDATA markers DecodificarTextoXML strips around text that keeps its entities as written.
const QString kInicioCDATA = QStringLiteral("<![CDATA[");
const QString kFimCDATA = QStringLiteral("]]>");

// Tag names are ASCII: only a-z change case.
char16_t MaiusculaAscii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

QString MaiusculasAscii(QStringView texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        r.append(QChar(MaiusculaAscii(c)));
    return r;
}

// Leading and trailing blanks and control characters removed, without a copy.
QStringView ApararVista(QStringView texto) {
    qsizetype i = 0, f = texto.size();
    while (i < f && texto[i].unicode() <= 0x20)
        ++i;
    while (f > i && texto[f - 1].unicode() <= 0x20)
        --f;
    return texto.mid(i, f - i);
}

bool EspacoXML(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Trailing blanks and control characters removed.
QStringView SemFinalEmBranco(QStringView texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.left(fim);
}

// Entities decoded once, left to right, by the library's XML text routine.
QString DecodificarEntidades(const QString& texto) {
    // Text without '&' holds no entity and is returned as it is, sparing the UTF-8 round trip.
    if (!texto.contains(u'&'))
        return texto;
    return ConverterEntidadesXML(TextoParaUTF8(texto), true, true);
}

// Delphi's Copy: characters from the 1-based position, as many as there are.
QString Copiar(const QString& texto, qsizetype posicao, qsizetype quantos) {
    // Copiar("abcdef", 2, 3) gives "bcd"; a position past the end gives an empty string.
    return texto.mid(posicao - 1, quantos);
}

int Parte(const QString& valor, qsizetype posicao, qsizetype quantos) {
    // An empty or non-numeric slice throws EConvertError through TextoParaInteiro rather than
    // reading as 0.
    return TextoParaInteiro(Copiar(valor, posicao, quantos));
}

// Positions are 1-based: LerData(v, 1, 6, 9) reads the year from characters 1-4, the month from
// 6-7 and the day from 9-10 of a text shaped YYYY-MM-DD.
TDateTime LerData(const QString& v, int pAno, int pMes, int pDia, int tamanhoAno = 4) {
    return CodificarData(Parte(v, pAno, tamanhoAno), Parte(v, pMes, 2), Parte(v, pDia, 2));
}

// A negative day number takes the time by subtraction, so the fraction's magnitude still gives the
// time of day.
TDateTime ComHora(TDateTime data, TDateTime hora) {
    return data >= 0 ? data + hora : data - hora;
}

TDateTime LerDataHora(const QString& v) {
    const bool comBarra = v.contains(u'/');
    const bool separado = v.size() >= 11 && (v[10] == u'T' || v[10] == u' ');
    // Defaults fit YYYY-MM-DDTHH:MM:SS; a "/" switches to DD/MM/YYYY, with the hour at 12 when a
    // 'T' or space follows the date and at 11 when the hour follows it directly.
    int pDia = 9, pMes = 6, pAno = 1, pHora = 12;
    if (comBarra) {
        pDia = 1;
        pMes = 4;
        pAno = 7;
        pHora = separado ? 12 : 11;
    }
    // Seconds are optional: a missing or non-numeric pair reads as 0, while hour and minute must
    // be present or Parte throws.
    bool segundoOk = false;
    int segundo = Copiar(v, pHora + 6, 2).toInt(&segundoOk);
    if (!segundoOk || segundo < 0)
        segundo = 0;
    const TDateTime data = LerData(v, pAno, pMes, pDia);
    return ComHora(data, CodificarHora(Parte(v, pHora, 2), Parte(v, pHora + 3, 2), segundo));
}

TDateTime LerDataHoraCFe(const QString& v) {
    const TDateTime data = LerData(v, 1, 5, 7);
    return ComHora(data, CodificarHora(Parte(v, 9, 2), Parte(v, 11, 2), Parte(v, 13, 2)));
}

// 0 marks a type that is not decimal; rCampo then goes on to the date and time types.
int CasasDoTipo(TpcnTipoCampo tipo) {
    switch (tipo) {
    case tcDe2:
        return 2;
    case tcDe3:
        return 3;
    case tcDe4:
        return 4;
    case tcDe5:
        return 5;
    case tcDe6:
        return 6;
    case tcDe7:
        return 7;
    case tcDe8:
        return 8;
    case tcDe10:
        return 10;
    default:
        return 0;
    }
}

// The digits of the value as a whole number; 0 when there are none or too many.
template <typename T> T InteiroDosDigitos(const QString& valor) {
    bool ok = false;
    const qlonglong n = Aparar(SomenteDigitos(valor)).toLongLong(&ok);
    // For int, a number above its range gives 0 instead of wrapping.
    if (!ok || n > std::numeric_limits<T>::max())
        return 0;
    return static_cast<T>(n);
}

// With "=" at its end the name is searched as it is; otherwise name= and then "name ".
qsizetype PosicaoAtributo(QStringView grupo, const QString& atributo, qsizetype de) {
    // For "Id" the search tries "Id=" first, then "Id " for a blank before the "=".
    if (atributo.endsWith(u'='))
        return grupo.indexOf(atributo, de);
    const qsizetype p = grupo.indexOf(atributo + u'=', de);
    return p >= 0 ? p : grupo.indexOf(atributo + u' ', de);
}

} // namespace

// The value holds one of QString, int, qint64 or double, and each accessor converts from whichever
// is held.
QString TValorLeitor::Texto() const {
    if (const QString* t = std::get_if<QString>(&valor_))
        return *t;
    if (const int* i = std::get_if<int>(&valor_))
        return QString::number(*i);
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return QString::number(*l);
    return NumeroParaTexto(std::get<double>(valor_));
}

// A value outside int's range gives 0, not a truncated number: 3000000000 reads as 0.
int TValorLeitor::Inteiro() const {
    const qint64 v = Inteiro64();
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()
               ? 0
               : static_cast<int>(v);
}

qint64 TValorLeitor::Inteiro64() const {
    if (const QString* t = std::get_if<QString>(&valor_)) {
        bool ok = false;
        const qint64 v = Aparar(*t).toLongLong(&ok);
        // Text is trimmed before parsing; anything toLongLong rejects gives 0.
        return ok ? v : 0;
    }
    if (const int* i = std::get_if<int>(&valor_))
        return *i;
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return *l;
    // Truncated toward zero; 9.2e18 lies under 2^63 (about 9.22e18), so the cast cannot overflow,
    // and NaN, infinities and larger magnitudes give 0.
    const double d = std::trunc(std::get<double>(valor_));
    return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<qint64>(d) : 0;
}

double TValorLeitor::Numero() const {
    // Text goes through TextoParaNumeroPadrao with 0 as the value for unreadable input.
    if (const QString* t = std::get_if<QString>(&valor_))
        return TextoParaNumeroPadrao(*t, 0);
    if (const int* i = std::get_if<int>(&valor_))
        return *i;
    if (const qint64* l = std::get_if<qint64>(&valor_))
        return static_cast<double>(*l);
    return std::get<double>(valor_);
}

// A fresh generation for level 0 makes cursors resting on the old text restart; the tag index is
// rebuilt on next use. The current group is left as it was.
void TLeitor::SetArquivo(const QString& valor) {
    arquivo_ = valor;
    geracoes_[0] = proximaGeracao_++;
    indicesNivelProntos_[0] = false;
}

void TLeitor::SetGrupo(const QString& valor) {
    grupo_ = valor;
    indiceGrupoPronto_ = false;
}

// Range-checked access for callers; TextoDoNivel below skips the check for internal use.
QString TLeitor::TextoNivel(int nivel) const {
    if (nivel < 0 || nivel > MaiorNivel)
        throw EListError(nivel);
    return TextoDoNivel(nivel);
}

const QString& TLeitor::TextoDoNivel(int nivel) const {
    return nivel == 0 ? arquivo_ : niveis_[nivel];
}

// The generation is new even when the text repeats, so cursors of the level below restart from 0
// rather than trust old positions.
void TLeitor::DefinirNivel(int nivel, const QString& texto) {
    niveis_[nivel] = texto;
    geracoes_[nivel] = proximaGeracao_++;
    indicesNivelProntos_[nivel] = false;
}

// Emptying the deeper levels too keeps a missing group from leaving stale subgroups of an earlier
// cut to read.
void TLeitor::LimparNiveisDesde(int nivel) {
    for (int n = nivel; n <= MaiorNivel; ++n)
        DefinirNivel(n, QString());
}

// Where occurrence `item` is searched: past the closing tags of the occurrences before it.
// Reading occurrences 1, 2, 3 ... of one group resumes where the previous cut stopped, so a
// long list costs one pass over its parent, not one pass per occurrence.
qsizetype TLeitor::PularOcorrencias(int nivel, QStringView nomeFim, int item) {
    const QString& pai = TextoDoNivel(nivel - 1);
    const std::vector<MarcaDeTag>& marcas = IndiceDoNivel(nivel - 1);
    CursorOcorrencia& cursor = cursores_[nivel];
    qsizetype posicao = 0;
    int pulados = 0;
    // The cursor is reused only for the same parent text, the same closing name and an item not
    // before the stored one; reading item 2 after item 3 starts again from 0.
    if (cursor.geracaoPai == geracoes_[nivel - 1] && cursor.nomeFim == nomeFim &&
        cursor.item >= 1 && cursor.item <= item) {
        posicao = cursor.posicao;
        pulados = cursor.item - 1;
    }
    while (pulados < item - 1) {
        const qsizetype k = ProximoFecho(pai, marcas, nomeFim, posicao, pai.size(), false);
        if (k < 0) {
            // No closing tag is left: each remaining skip drops the name's length plus two.
            const qint64 resto = static_cast<qint64>(item - 1 - pulados) * (nomeFim.size() + 2);
            posicao = static_cast<qsizetype>(std::min<qint64>(posicao + resto, pai.size()));
            break;
        }
        // The next search starts past "</nome>", which is the name's length plus three characters.
        posicao = k + nomeFim.size() + 3;
        ++pulados;
    }
    // Item 0 or less skips nothing and is stored as 1, a cursor still valid at position 0.
    cursor = {geracoes_[nivel - 1], nomeFim.toString(), std::max(item, 1), posicao};
    return posicao;
}

// Cuts are searched through an index of the parent's tags, built once per level text: the
// many groups cut from one parent (most of them absent) cost one pass over it.
QString TLeitor::rExtrai(int nivel, const QString& TagInicio, const QString& TagFim, int item) {
    if (nivel < 1 || nivel > MaiorNivel)
        throw EListError(nivel);
    const QStringView inicio = ApararVista(TagInicio);
    QStringView nomeFim = ApararVista(TagFim);
    // An empty closing name means the group closes with the start tag's name.
    if (nomeFim.isEmpty())
        nomeFim = inicio;
    // Emptying the group first leaves no group to read fields from when the cut finds nothing.
    SetGrupo(QString());

    const QString& pai = TextoDoNivel(nivel - 1);
    const std::vector<MarcaDeTag>& marcas = IndiceDoNivel(nivel - 1);
    const qsizetype de = PularOcorrencias(nivel, nomeFim, item);
    // The occurrence lies in front of the next closing tag (one character past it is kept).
    const qsizetype a = ProximoFecho(pai, marcas, nomeFim, de, pai.size(), true);
    // Example: parent "<a><det>1</det><det>2</det></a>" (31 characters), item 2: the skip ends at
    // 15, the next "</det>" is at 21, so the limit is 28 and the start at 15 gives "<det>2</det>",
    // 12 characters.
    const qsizetype limite =
        std::min(pai.size(), a < 0 ? de + nomeFim.size() + 3 : a + nomeFim.size() + 4);
    // The start is sought only before that limit, so a group absent at this occurrence is not
    // taken from a later one. With no closing tag left, only a start at the skip point fits, and
    // the cut is that start tag alone.
    const qsizetype s = ProximoInicio(pai, marcas, inicio, de, limite);
    if (s < 0) {
        LimparNiveisDesde(nivel);
        return QString();
    }
    const qsizetype b = ProximoFecho(pai, marcas, nomeFim, s, limite, true);
    const qsizetype tamanho = b < 0 ? nomeFim.size() + 2 : b - s + nomeFim.size() + 3;
    const QString resultado =
        SemFinalEmBranco(QStringView(pai).mid(s, std::min(tamanho, limite - s))).toString();
    DefinirNivel(nivel, resultado);
    SetGrupo(resultado);
    return resultado;
}

// Fields are searched through an index of the group's tags, built once per group: reading
// the many fields of a group costs one pass over it instead of one search per field.
void TLeitor::IndexarTags(QStringView t, std::vector<MarcaDeTag>& marcas) {
    // Marks come in increasing position, which the binary search below relies on. tamanhoNome
    // counts everything between '<' and its end: "<det>" has 3, "</det>" 4, a start tag with
    // attributes more. A '<' met before any '>' ends the mark unclosed and starts the next one.
    marcas.clear();
    for (qsizetype i = t.indexOf(u'<'); i >= 0;) {
        qsizetype j = i + 1;
        while (j < t.size() && t[j] != u'>' && t[j] != u'<')
            ++j;
        const bool fechada = j < t.size() && t[j] == u'>';
        marcas.push_back({i, j - i - 1, fechada});
        i = j < t.size() && t[j] == u'<' ? j : t.indexOf(u'<', j);
    }
}

namespace {

template <typename Marca>
typename std::vector<Marca>::const_iterator PrimeiraMarcaAPartir(const std::vector<Marca>& marcas,
                                                                 qsizetype de) {
    return std::lower_bound(marcas.begin(), marcas.end(), de,
                            [](const Marca& m, qsizetype p) { return m.posicao < p; });
}

} // namespace

qsizetype TLeitor::ProximoFecho(QStringView t, const std::vector<MarcaDeTag>& marcas,
                                QStringView nome, qsizetype de, qsizetype limite, bool prefixado) {
    // The first exact "</nome>" within the limit wins, even after a prefixed one; the earliest
    // closing tag whose name is followed by ':' is returned only when no exact one exists; -1 when
    // neither.
    qsizetype comPrefixo = -1;
    for (auto it = PrimeiraMarcaAPartir(marcas, de); it != marcas.end(); ++it) {
        // "</nome>" and "</nome:" are both the name's length plus three characters long.
        if (it->posicao + nome.size() + 3 > limite)
            break;
        const bool exato = it->tamanhoNome == nome.size() + 1 && it->fechada;
        if (!exato && !(prefixado && it->tamanhoNome > nome.size() + 1))
            continue;
        // The first character is compared before the slice as a cheap filter.
        if (t[it->posicao + 1] != u'/' || t[it->posicao + 2] != nome[0] ||
            t.mid(it->posicao + 2, nome.size()) != nome)
            continue;
        if (exato)
            return it->posicao;
        if (prefixado && comPrefixo < 0 && t[it->posicao + 2 + nome.size()] == u':')
            comPrefixo = it->posicao;
    }
    return comPrefixo;
}

qsizetype TLeitor::ProximoInicio(QStringView t, const std::vector<MarcaDeTag>& marcas,
                                 QStringView nome, qsizetype de, qsizetype limite) {
    // Matches "<nome>" or "<nome" followed by ':' or an XML blank; an unclosed "<nome" of that
    // length and "<nome/>" do not match.
    if (nome.isEmpty())
        return -1;
    for (auto it = PrimeiraMarcaAPartir(marcas, de); it != marcas.end(); ++it) {
        // The name and the character after it must lie inside the limit.
        if (it->posicao + nome.size() + 2 > limite)
            break;
        if (it->tamanhoNome < nome.size() || t[it->posicao + 1] != nome[0] ||
            t.mid(it->posicao + 1, nome.size()) != nome)
            continue;
        if (it->tamanhoNome == nome.size()) {
            if (it->fechada)
                return it->posicao;
            continue;
        }
        const QChar depois = t[it->posicao + 1 + nome.size()];
        if (depois == u':' || EspacoXML(depois))
            return it->posicao;
    }
    return -1;
}

const std::vector<TLeitor::MarcaDeTag>& TLeitor::IndiceDoGrupo() {
    // Built on first use after SetGrupo clears the flag; the reference stays valid until the next
    // rebuild.
    if (!indiceGrupoPronto_) {
        IndexarTags(grupo_, indiceGrupo_);
        indiceGrupoPronto_ = true;
    }
    return indiceGrupo_;
}

const std::vector<TLeitor::MarcaDeTag>& TLeitor::IndiceDoNivel(int nivel) {
    // Rebuilt on first use after SetArquivo or DefinirNivel clears the flag for that level.
    if (!indicesNivelProntos_[nivel]) {
        IndexarTags(TextoDoNivel(nivel), indicesNivel_[nivel]);
        indicesNivelProntos_[nivel] = true;
    }
    return indicesNivel_[nivel];
}

// The first "<nome>" (or "</nome>" with fim) of the group, the name compared without regard
// to ASCII letter case; -1 when absent.
qsizetype TLeitor::PrimeiraTag(QStringView nome, bool fim) {
    if (nome.isEmpty())
        return -1;
    const qsizetype tamanho = nome.size() + (fim ? 1 : 0);
    for (const MarcaDeTag& m : IndiceDoGrupo()) {
        // Only marks that are exactly "<nome>" or "</nome>" qualify, so a tag with attributes is
        // never found here. The index points at the name's first character (past '/' for an end
        // tag) as a quick filter.
        if (!m.fechada || m.tamanhoNome != tamanho ||
            MaiusculaAscii(grupo_[m.posicao + tamanho - nome.size() + 1]) != MaiusculaAscii(nome[0]))
            continue;
        qsizetype k = m.posicao + 1;
        if (fim && grupo_[k++] != u'/')
            continue;
        bool igual = true;
        for (qsizetype c = 0; c < nome.size() && igual; ++c)
            igual = MaiusculaAscii(grupo_[k + c]) == MaiusculaAscii(nome[c]);
        if (igual)
            return m.posicao;
    }
    return -1;
}

// The trimmed text between the field's tags, entities still written as entities.
QString TLeitor::ValorBruto(const QString& TAG, const QString& TAGparada) {
    const QStringView tag = ApararVista(TAG);
    const qsizetype p = PrimeiraTag(tag, false);
    const qsizetype fim = PrimeiraTag(tag, true);
    const QStringView parada = ApararVista(TAGparada);
    // A stop tag that is not found falls back to the start position and so never blocks the read.
    qsizetype q = fim;
    if (!parada.isEmpty()) {
        q = PrimeiraTag(parada, false);
        if (q < 0)
            q = p;
    }
    // End or stop tag before the field's start: the field belongs to a later part and reads as
    // empty.
    if (q < p)
        return QString();
    // Without a plain start tag the value follows the last ">" in front of the stop.
    const qsizetype inicio =
        p >= 0 ? p + tag.size() + 2 : (q > 0 ? grupo_.lastIndexOf(u'>', q - 1) + 1 : 0);
    if (fim < 0 || fim < inicio)
        return QString();
    return ApararVista(QStringView(grupo_).mid(inicio, fim - inicio)).toString();
}

TValorLeitor TLeitor::rCampo(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada) {
    const QString bruto = ValorBruto(TAG, TAGparada);
    // Strings keep CDATA content raw; every other type has entities decoded first.
    if (Tipo == tcStr)
        return TValorLeitor(DecodificarTextoXML(bruto));
    const QString valor = DecodificarEntidades(bruto);
    switch (Tipo) {
    case tcEsp:
        return TValorLeitor(valor);
    case tcInt:
        // Empty gives 0 without conversion; otherwise only the digits SomenteDigitos keeps are
        // read.
        return TValorLeitor(valor.isEmpty() ? 0 : InteiroDosDigitos<int>(valor));
    case tcInt64:
        return TValorLeitor(valor.isEmpty() ? qint64(0) : InteiroDosDigitos<qint64>(valor));
    // These types are not read by this method and always throw, with the tag upper-cased and the
    // value.
    case tcBoolStr:
    case tcStrOrig:
    case tcNumStr:
        throw Exception(TextoNativo(QStringLiteral("Tag <%1> com conteúdo inválido. %2")
                                        .arg(MaiusculasAscii(Aparar(TAG)), valor)));
    default:
        break;
    }
    // Decimal types: with floatIsIntString_ the text carries implied decimals, else a written
    // separator.
    if (const int casas = CasasDoTipo(Tipo); casas > 0) {
        if (floatIsIntString_)
            return TValorLeitor(DecimalImplicitoParaNumero(valor, casas));
        return TValorLeitor(TextoParaNumeroPadrao(valor, 0));
    }
    // An empty date or time reads as 0.0 before any position is read, since Parte would throw on
    // it.
    if (valor.isEmpty())
        return TValorLeitor(0.0);
    switch (Tipo) {
    case tcDat:
        return TValorLeitor(LerData(valor, 1, 6, 9));
    case tcDatHor:
        return TValorLeitor(LerDataHora(valor));
    case tcHor:
        return TValorLeitor(
            CodificarHora(Parte(valor, 1, 2), Parte(valor, 4, 2), Parte(valor, 7, 2)));
    case tcDatCFe:
        return TValorLeitor(LerData(valor, 1, 5, 7));
    case tcHorCFe:
        return TValorLeitor(
            CodificarHora(Parte(valor, 1, 2), Parte(valor, 3, 2), Parte(valor, 5, 2)));
    case tcDatVcto:
        // DD/MM/YYYY: day from 1, month from 4, year from 7.
        return TValorLeitor(LerData(valor, 7, 4, 1));
    // Every type not named above reaches here, read as YYYYMMDDHHMMSS.
    default: // tcDatHorCFe
        return TValorLeitor(LerDataHoraCFe(valor));
    }
}

// Read without passing through a double when no implied decimals apply, rounded half-even to
// ten-thousandths; text Currency cannot read gives Currency() without an exception.
Currency TLeitor::rCampoMoeda(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada) {
    const QString valor = DecodificarEntidades(ValorBruto(TAG, TAGparada));
    const int casas = CasasDoTipo(Tipo);
    if (floatIsIntString_ && casas > 0)
        return Currency::fromDouble(DecimalImplicitoParaNumero(valor, casas));
    return Currency::fromText(valor);
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada) {
    const QString cnpj = rCampo(tcStr, QStringLiteral("CNPJ"), TAGparada).Texto();
    // A blank CNPJ falls back to CPF, which may itself be empty.
    if (!Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(tcStr, QStringLiteral("CPF"), TAGparada).Texto();
}

TValorLeitor TLeitor::rAtributo(const QString& Atributo, const QString& Tag) {
    const QString atributo = Aparar(Atributo);
    if (atributo.isEmpty())
        return TValorLeitor(QString());
    const QString tag = Aparar(Tag);
    const QStringView grupo(grupo_);
    // The tag is found by a plain substring search of its text.
    const qsizetype a = tag.isEmpty() ? -1 : grupo.indexOf(tag);
    qsizetype b = PosicaoAtributo(grupo, atributo, 0);
    // An attribute of the same name in front of the tag belongs to another element.
    if (a >= 0 && b < a)
        b = PosicaoAtributo(grupo, atributo, a);
    if (b < 0)
        return TValorLeitor(QString());
    QStringView r = grupo.mid(b + atributo.size());
    const qsizetype aspasDuplas = r.indexOf(u'"');
    const qsizetype apostrofo = r.indexOf(u'\'');
    // Whichever quote comes first after the name delimits the value.
    const QChar aspas =
        aspasDuplas >= 0 && (apostrofo < 0 || aspasDuplas < apostrofo) ? u'"' : u'\'';
    const qsizetype abre = r.indexOf(aspas);
    if (abre < 0)
        return TValorLeitor(QString());
    const qsizetype fecha = r.indexOf(aspas, abre + 1);
    if (fecha < 0)
        return TValorLeitor(QString());
    // Trimmed, and an empty value returns an empty string without decoding.
    const QString valor = Aparar(r.mid(abre + 1, fecha - abre - 1).toString());
    if (valor.isEmpty())
        return TValorLeitor(QString());
    return TValorLeitor(DecodificarTextoXML(valor));
}

qsizetype TLeitor::PosLast(const QString& SubStr, const QString& S) {
    if (SubStr.isEmpty())
        return 0;
    // 1-based position of the last occurrence; 0 when absent or when SubStr is empty.
    return S.lastIndexOf(SubStr) + 1;
}

void TLeitor::GroupStore() {
    pilhaGrupos_.append(grupo_);
}

void TLeitor::GroupRestore(bool ARemoveLast) {
    // An empty stack falls back to the whole file as the group.
    if (pilhaGrupos_.isEmpty()) {
        SetGrupo(arquivo_);
        return;
    }
    SetGrupo(pilhaGrupos_.last());
    // ARemoveLast false only peeks, so the same group can be restored again.
    if (ARemoveLast)
        pilhaGrupos_.removeLast();
}

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo) {
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(TextoNativo(
            QStringLiteral("Não foi possível abrir o arquivo: %1").arg(CaminhoArquivo)));
    // Only a file that cannot be opened throws; the stream overload always returns true.
    return CarregarArquivo(arquivo);
}

bool TLeitor::CarregarArquivo(QIODevice& Stream) {
    QByteArray bytes = Stream.readAll();
    // A UTF-8 byte order mark is dropped so it does not stand in front of the first tag.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetArquivo(UTF8ParaTexto(bytes));
    return true;
}

QString DecodificarTextoXML(const QString& texto) {
    const qsizetype cdata = texto.indexOf(kInicioCDATA);
    // With CDATA only the first opening marker and the first closing marker are removed; the rest,
    // entities included, is kept raw and untrimmed.
    if (cdata >= 0) {
        QString r = texto;
        r.remove(cdata, kInicioCDATA.size());
        const qsizetype fim = r.indexOf(kFimCDATA);
        if (fim >= 0)
            r.remove(fim, kFimCDATA.size());
        return r;
    }
    return Aparar(DecodificarEntidades(texto));
}

// 1-based like PosLast: PosicaoAPartir("b", "abcb", 3) searches from index 2 and returns 4; 0 when
// absent, SubStr empty or Offset below 1.
qsizetype PosicaoAPartir(const QString& SubStr, const QString& S, qsizetype Offset) {
    if (SubStr.isEmpty() || Offset < 1)
        return 0;
    return S.indexOf(SubStr, Offset - 1) + 1;
}

// Accepts "<nome" followed by '>', ':' or an XML blank, and with vazio by '/' for "<nome/>"; a
// longer name such as "<nomeX" is skipped.
qsizetype PosicaoDeInicioDeTag(QStringView texto, const QString& nome, qsizetype de, bool vazio) {
    const QString marca = u'<' + nome;
    for (qsizetype p = texto.indexOf(marca, de); p >= 0; p = texto.indexOf(marca, p + 1)) {
        const qsizetype depois = p + marca.size();
        // The name ending the text cannot start a tag, and no later match can exist.
        if (depois >= texto.size())
            return -1;
        const QChar c = texto[depois];
        if (c == u'>' || c == u':' || EspacoXML(c) || (vazio && c == u'/'))
            return p;
    }
    return -1;
}

// Accepts an optional sign and at least one digit: "+12" gives 12, while "", "-", "12a" and values
// beyond int's range throw EConvertError.
int TextoParaInteiro(const QString& texto) {
    qsizetype i = 0;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+'))
        ++i;
    bool soDigitos = i < texto.size();
    for (qsizetype j = i; j < texto.size(); ++j)
        soDigitos = soDigitos && texto[j] >= u'0' && texto[j] <= u'9';
    bool ok = false;
    const int valor = soDigitos ? texto.toInt(&ok) : 0;
    if (!ok)
        throw EConvertError(
            TextoNativo(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto)));
    return valor;
}
