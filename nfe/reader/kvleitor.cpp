#include "nfe/reader/kvleitor.h"

#include "nfe/reader/kvleitor_valores.h"

#include "nfe/model/kvobjectlist.h"
#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_testes.h"
#include "posprinter/util/kvutil_texto.h"
#include "posprinter/util/kvutil_xml.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace ValoresDoLeitor;

namespace {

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
    // Tag names, asked for again and again, have none.
    if (!texto.isEmpty() && texto.front().unicode() > 0x20 && texto.back().unicode() > 0x20)
        return texto;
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

// The XML entities of markup characters, which is what a value's "&" nearly always starts.
struct EntidadeBasica {
    QStringView nome;
    QChar caractere;
};
constexpr EntidadeBasica kEntidadesBasicas[] = {{u"&amp;", u'&'},   {u"&lt;", u'<'},
                                                {u"&gt;", u'>'},    {u"&quot;", u'"'},
                                                {u"&apos;", u'\''}, {u"&#39;", u'\''}};

// The text with those entities decoded in one left-to-right pass, as the library's routine
// decodes them; none when it holds any other "&" (or a lone surrogate, which that routine's
// way through UTF-8 changes), which is left to the routine.
std::optional<QString> EntidadesBasicas(QStringView t) {
    if (std::any_of(t.begin(), t.end(), [](QChar c) { return c.isSurrogate(); }))
        return std::nullopt;
    QString r;
    r.reserve(t.size());
    qsizetype copiado = 0;
    for (qsizetype i = t.indexOf(u'&'); i >= 0; i = t.indexOf(u'&', copiado)) {
        const QStringView aqui = t.sliced(i);
        const auto e =
            std::find_if(std::begin(kEntidadesBasicas), std::end(kEntidadesBasicas),
                         [&](const EntidadeBasica& e) { return aqui.startsWith(e.nome); });
        if (e == std::end(kEntidadesBasicas))
            return std::nullopt;
        r.append(t.sliced(copiado, i - copiado));
        r.append(e->caractere);
        copiado = i + e->nome.size();
    }
    r.append(t.sliced(copiado));
    return r;
}

// Entities decoded once, left to right, by the library's XML text routine.
QString DecodificarEntidades(const QString& texto) {
    if (!texto.contains(u'&'))
        return texto;
    if (std::optional<QString> basicas = EntidadesBasicas(texto))
        return *basicas;
    return ConverterEntidadesXML(TextoParaUTF8(texto), true, true);
}

// The value with its entities decoded: the value itself, without a copy, when it has none.
QStringView SemEntidades(QStringView bruto, QString& decodificado) {
    if (!bruto.contains(u'&'))
        return bruto;
    decodificado = DecodificarEntidades(bruto.toString());
    return decodificado;
}

QString DecodificarEntidades(QStringView bruto) {
    QString decodificado;
    return SemEntidades(bruto, decodificado).toString();
}

// DecodificarTextoXML of a trimmed value: without "&" or "<" (so no entity and no CDATA
// section) it is the value as it stands.
QString DecodificarValor(QStringView valor) {
    if (std::none_of(valor.begin(), valor.end(), [](QChar c) { return c == u'&' || c == u'<'; }))
        return valor.toString();
    return DecodificarTextoXML(valor.toString());
}

// The text of a number field: the value itself when it holds no entity and no CDATA section,
// else decoded into `decodificado` and trimmed.
QStringView TextoDoNumero(QStringView bruto, QString& decodificado) {
    if (std::none_of(bruto.begin(), bruto.end(), [](QChar c) { return c == u'&' || c == u'<'; }))
        return bruto;
    decodificado = DecodificarTextoXML(bruto.toString());
    return ApararVista(decodificado);
}

// A number field that is not a number is refused as a malformed date is: read as 0 or with
// its stray characters dropped it would print a wrong amount or a wrong note number.
[[noreturn]] void ConteudoInvalido(QStringView tag, QStringView valor) {
    throw EConvertError(TextoNativo(QStringLiteral("Tag <%1> com conteúdo inválido: %2")
                                        .arg(ApararVista(tag).toString(), valor.toString())));
}

// A negative number where the layout writes none is refused as malformed: read as it stands
// it would print a negative amount or note number the authority never accepted.
void RecusarSinal(QStringView tag, QStringView valor, bool semSinal) {
    if (semSinal && valor.startsWith(u'-'))
        ConteudoInvalido(tag, valor);
}

// Plain digits, as nearly every whole number is written, read without Qt's conversion.
std::optional<qint64> DigitosSimples(QStringView valor) {
    if (valor.isEmpty() || valor.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : valor) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        n = n * 10 + (u - u'0');
    }
    return n;
}

// A whole-number field within [-maximo - 1, maximo] (with semSinal, [0, maximo]); 0 when
// empty.
qint64 InteiroDoCampo(QStringView tag, QStringView bruto, qint64 maximo, bool semSinal) {
    if (const std::optional<qint64> simples = DigitosSimples(bruto)) {
        if (*simples > maximo)
            ConteudoInvalido(tag, bruto);
        return *simples;
    }
    QString decodificado;
    const QStringView valor = TextoDoNumero(bruto, decodificado);
    if (valor.isEmpty())
        return 0;
    RecusarSinal(tag, valor, semSinal);
    bool ok = false;
    const qint64 n = NumeroBemEscrito(valor, false) ? valor.toLongLong(&ok) : 0;
    if (!ok || n > maximo || n < -maximo - 1)
        ConteudoInvalido(tag, valor);
    return n;
}

// With "=" at its end the name is searched as it is; otherwise name= and then "name ".
qsizetype PosicaoAtributo(QStringView grupo, QStringView atributo, qsizetype de) {
    if (atributo.endsWith(u'='))
        return ProcurarTexto(grupo, atributo, de);
    const qsizetype p = ProcurarTexto(grupo, atributo.toString() + u'=', de);
    return p >= 0 ? p : ProcurarTexto(grupo, atributo.toString() + u' ', de);
}

} // namespace

QStringView TLeitor::Faixa::Vista() const {
    return texto ? QStringView(texto->texto).mid(inicio, fim - inicio) : QStringView();
}

QString TLeitor::Faixa::Copia() const {
    if (texto && inicio == 0 && fim == texto->texto.size())
        return texto->texto;
    return Vista().toString();
}

const QString& TLeitor::Arquivo() const {
    static const QString vazio;
    return documento_ ? documento_->texto : vazio;
}

// The same text set again keeps its index.
void TLeitor::SetArquivo(const QString& valor) {
    const bool mesmo = documento_ && documento_->texto.constData() == valor.constData() &&
                       documento_->texto.size() == valor.size();
    if (!mesmo)
        documento_ = std::make_shared<const TextoIndexado>(valor);
    SetArquivoInteiro();
}

void TLeitor::SetArquivoInteiro() {
    if (!documento_)
        documento_ = std::make_shared<const TextoIndexado>(QString());
    DefinirNivel(0, {documento_, 0, documento_->texto.size()});
}

void TLeitor::SetParteDoArquivo(qsizetype inicio, qsizetype fim) {
    const QString& documento = Arquivo();
    inicio = std::clamp<qsizetype>(inicio, 0, documento.size());
    fim = std::clamp<qsizetype>(fim, inicio, documento.size());
    const QStringView parte = QStringView(documento).mid(inicio, fim - inicio);
    if (!parte.contains(u'\r') || !parte.contains(u"\r\n")) {
        DefinirNivel(0, {documento_, inicio, fim});
        return;
    }
    // Every CR followed by LF goes (as replacing each CR LF by LF does, the two never
    // overlapping), in one copy.
    QString texto(parte.size(), Qt::Uninitialized);
    QChar* d = texto.data();
    for (qsizetype i = 0; i < parte.size(); ++i) {
        if (parte[i] != u'\r' || i + 1 == parte.size() || parte[i + 1] != u'\n')
            *d++ = parte[i];
    }
    texto.truncate(d - texto.constData());
    auto proprio = std::make_shared<const TextoIndexado>(std::move(texto));
    const qsizetype tamanho = proprio->texto.size();
    DefinirNivel(0, {std::move(proprio), 0, tamanho});
}

QString TLeitor::Grupo() const {
    return grupo_.Copia();
}

// The document set as the group is searched through the document's own index.
void TLeitor::SetGrupo(const QString& valor) {
    if (valor.isEmpty())
        grupo_ = {};
    else if (documento_ && documento_->texto.constData() == valor.constData() &&
             documento_->texto.size() == valor.size())
        grupo_ = {documento_, 0, valor.size()};
    else
        grupo_ = {std::make_shared<const TextoIndexado>(valor), 0, valor.size()};
}

void TLeitor::SetGrupoDoArquivo(qsizetype inicio) {
    if (!documento_) {
        grupo_ = {};
        return;
    }
    const qsizetype tamanho = documento_->texto.size();
    grupo_ = {documento_, std::clamp<qsizetype>(inicio, 0, tamanho), tamanho};
}

QString TLeitor::TextoNivel(int nivel) const {
    if (nivel < 0 || nivel > MaiorNivel)
        throw EListError(nivel);
    return niveis_[nivel].Copia();
}

void TLeitor::DefinirNivel(int nivel, Faixa faixa) {
    niveis_[nivel] = std::move(faixa);
    geracoes_[nivel] = proximaGeracao_++;
}

// The levels that hold a group are always the first ones (a group is cut only from the level
// above, and a failed cut empties its level and every one below): clearing stops at the
// first empty level.
void TLeitor::LimparNiveisDesde(int nivel) {
    for (int n = nivel; n <= MaiorNivel && niveis_[n].texto; ++n)
        DefinirNivel(n, {});
}

// Where occurrence `item` is searched: past the closing tags of the occurrences before it.
// Reading occurrences 1, 2, 3 ... of one group resumes where the previous cut stopped, so a
// long list costs one pass over its parent, not one pass per occurrence.
qsizetype TLeitor::PularOcorrencias(int nivel, const TIndiceTags::Nome& nomeFim, int item) {
    const Faixa& pai = niveis_[nivel - 1];
    const qsizetype tamanhoFim = nomeFim.texto.size();
    CursorOcorrencia& cursor = cursores_[nivel];
    qsizetype posicao = pai.inicio;
    int pulados = 0;
    if (cursor.geracaoPai == geracoes_[nivel - 1] && cursor.nomeFim == nomeFim.texto &&
        cursor.item >= 1 && cursor.item <= item) {
        posicao = cursor.posicao;
        pulados = cursor.item - 1;
    }
    while (pulados < item - 1) {
        const qsizetype k = ProximoFecho(pai, nomeFim, posicao, pai.fim, false);
        if (k < 0) {
            // No closing tag is left: each remaining skip drops the name's length plus two.
            const qint64 resto = static_cast<qint64>(item - 1 - pulados) * (tamanhoFim + 2);
            posicao = static_cast<qsizetype>(std::min<qint64>(posicao + resto, pai.fim));
            break;
        }
        posicao = k + tamanhoFim + 3;
        ++pulados;
    }
    if (cursor.nomeFim != nomeFim.texto) {
        // Copied into the room the previous name left, without a new allocation.
        cursor.nomeFim.resize(nomeFim.texto.size());
        std::copy(nomeFim.texto.begin(), nomeFim.texto.end(), cursor.nomeFim.begin());
    }
    cursor.geracaoPai = geracoes_[nivel - 1];
    cursor.item = std::max(item, 1);
    cursor.posicao = posicao;
    return posicao;
}

QString TLeitor::rExtrai(int nivel, QStringView TagInicio, QStringView TagFim, int item) {
    return Cortar(nivel, TagInicio, TagFim, item) ? grupo_.Copia() : QString();
}

// A group is a range of its parent's text, found through the index of the whole text: the
// many groups cut from one document (most of them absent) cost no pass over it.
bool TLeitor::Cortar(int nivel, QStringView TagInicio, QStringView TagFim, int item) {
    if (nivel < 1 || nivel > MaiorNivel)
        throw EListError(nivel);
    grupo_ = {};
    const Faixa& pai = niveis_[nivel - 1];
    if (!pai.texto) {
        LimparNiveisDesde(nivel);
        return false;
    }
    const TIndiceTags& indice = pai.texto->Indice();
    const TIndiceTags::Nome inicio = indice.Procurar(ApararVista(TagInicio));
    const QStringView fimAparado = ApararVista(TagFim);
    const TIndiceTags::Nome nomeFim = fimAparado.isEmpty() ? inicio : indice.Procurar(fimAparado);
    const qsizetype tamanhoFim = nomeFim.texto.size();

    const qsizetype de = PularOcorrencias(nivel, nomeFim, item);
    // The occurrence lies in front of the next closing tag (one character past it is kept).
    const qsizetype a = ProximoFecho(pai, nomeFim, de, pai.fim, true);
    const qsizetype limite = std::min(pai.fim, a < 0 ? de + tamanhoFim + 3 : a + tamanhoFim + 4);
    const qsizetype s = ProximoInicio(pai, inicio, de, limite);
    if (s < 0) {
        LimparNiveisDesde(nivel);
        return false;
    }
    const qsizetype b = ProximoFecho(pai, nomeFim, s, limite, true);
    const qsizetype tamanho = b < 0 ? tamanhoFim + 2 : b - s + tamanhoFim + 3;
    qsizetype fim = s + std::min(tamanho, limite - s);
    // Trailing blanks and control characters are not part of the group.
    const QString& texto = pai.texto->texto;
    while (fim > s && texto[fim - 1].unicode() <= 0x20)
        --fim;
    DefinirNivel(nivel, {pai.texto, s, fim});
    grupo_ = niveis_[nivel];
    return true;
}

namespace {

// Whether the text holds the name at the position; the caller knows the characters exist.
// Names are short: compared in place rather than through the library's call.
bool MesmoNome(QStringView t, qsizetype posicao, QStringView nome) {
    const char16_t* a = t.utf16() + posicao;
    const char16_t* b = nome.utf16();
    for (qsizetype i = 0; i < nome.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Tags are mostly written as the reader names them: the exact comparison comes first.
bool MesmoNomeSemCaixa(QStringView t, qsizetype posicao, QStringView nome) {
    return MesmoNome(t, posicao, nome) ||
           std::equal(nome.begin(), nome.end(), t.begin() + posicao,
                      [](QChar a, QChar b) { return MaiusculaAscii(a) == MaiusculaAscii(b); });
}

} // namespace

qsizetype TLeitor::ProximoFecho(const Faixa& faixa, const TIndiceTags::Nome& nome, qsizetype de,
                                qsizetype limite, bool prefixado) {
    if (!faixa.texto)
        return -1;
    const QStringView t = faixa.texto->texto;
    const qsizetype n = nome.texto.size();
    qsizetype exato = -1, comPrefixo = -1;
    faixa.texto->Indice().Candidatas(nome, true, de, [&](const TIndiceTags::Marca& m) {
        // "</nome>" and "</nome:" are both the name's length plus three characters long.
        if (m.posicao + n + 3 > limite)
            return true;
        const bool fechoExato = m.tamanhoNome == n + 1 && m.fechada;
        if (!fechoExato && !(prefixado && m.tamanhoNome > n + 1))
            return false;
        if (t[m.posicao + 1] != u'/' || !MesmoNome(t, m.posicao + 2, nome.texto))
            return false;
        if (fechoExato) {
            exato = m.posicao;
            return true;
        }
        if (comPrefixo < 0 && t[m.posicao + 2 + n] == u':')
            comPrefixo = m.posicao;
        return false;
    });
    return exato >= 0 ? exato : comPrefixo;
}

qsizetype TLeitor::ProximoInicio(const Faixa& faixa, const TIndiceTags::Nome& nome, qsizetype de,
                                 qsizetype limite) {
    if (nome.texto.isEmpty() || !faixa.texto)
        return -1;
    const QStringView t = faixa.texto->texto;
    const qsizetype n = nome.texto.size();
    qsizetype achado = -1;
    faixa.texto->Indice().Candidatas(nome, false, de, [&](const TIndiceTags::Marca& m) {
        // The name and the character after it must lie inside the limit.
        if (m.posicao + n + 2 > limite)
            return true;
        if (m.tamanhoNome < n || !MesmoNome(t, m.posicao + 1, nome.texto))
            return false;
        if (m.tamanhoNome == n) {
            if (!m.fechada)
                return false;
        } else {
            const QChar depois = t[m.posicao + 1 + n];
            if (depois != u':' && !EspacoXML(depois))
                return false;
        }
        achado = m.posicao;
        return true;
    });
    return achado;
}

qsizetype TLeitor::InicioDeTagNoArquivo(QStringView nome, qsizetype de) const {
    if (!documento_)
        return -1;
    const Faixa documento{documento_, 0, documento_->texto.size()};
    return ProximoInicio(documento, documento_->Indice().Procurar(nome), de, documento.fim);
}

qsizetype TLeitor::FimDeTagNoArquivo(QStringView nome, qsizetype de) const {
    if (!documento_)
        return -1;
    const Faixa documento{documento_, 0, documento_->texto.size()};
    return ProximoFecho(documento, documento_->Indice().Procurar(nome), de, documento.fim, false);
}

// The first "<nome>" (or "</nome>" with fim) of the group, the name compared without regard
// to ASCII case; -1 when absent.
qsizetype TLeitor::PrimeiraTag(const TIndiceTags::Nome& nome, bool fim) const {
    if (nome.texto.isEmpty() || !grupo_.texto)
        return -1;
    const QStringView t = grupo_.texto->texto;
    const qsizetype tamanho = nome.texto.size() + (fim ? 1 : 0);
    qsizetype achado = -1;
    grupo_.texto->Indice().Candidatas(nome, fim, grupo_.inicio, [&](const TIndiceTags::Marca& m) {
        // The tag and its ">" must lie inside the group.
        if (m.posicao + tamanho + 2 > grupo_.fim)
            return true;
        if (!m.fechada || m.tamanhoNome != tamanho || (fim && t[m.posicao + 1] != u'/') ||
            !MesmoNomeSemCaixa(t, m.posicao + tamanho - nome.texto.size() + 1, nome.texto))
            return false;
        achado = m.posicao;
        return true;
    });
    return achado;
}

// The trimmed text between the field's tags, entities still written as entities.
std::optional<QStringView> TLeitor::ValorBruto(QStringView TAG, QStringView TAGparada) const {
    if (!grupo_.texto)
        return std::nullopt;
    const TIndiceTags& indice = grupo_.texto->Indice();
    const TIndiceTags::Nome tag = indice.Procurar(ApararVista(TAG));
    // Without its end tag there is no value: nearly every field asked for and missing is
    // answered by one search.
    const qsizetype fim = PrimeiraTag(tag, true);
    if (fim < 0)
        return std::nullopt;
    const qsizetype p = PrimeiraTag(tag, false);
    const QStringView parada = ApararVista(TAGparada);
    qsizetype q = fim;
    if (!parada.isEmpty()) {
        q = PrimeiraTag(indice.Procurar(parada), false);
        if (q < 0)
            q = p;
    }
    if (q < p)
        return std::nullopt;
    // Without a plain start tag the value follows the last ">" in front of the stop.
    const QStringView t = grupo_.texto->texto;
    const qsizetype antesDaParada = std::max<qsizetype>(q - grupo_.inicio, 0);
    const qsizetype inicio =
        p >= 0 ? p + tag.texto.size() + 2
               : grupo_.inicio + 1 + t.mid(grupo_.inicio, antesDaParada).lastIndexOf(u'>');
    if (fim < inicio)
        return std::nullopt;
    return ApararVista(t.mid(inicio, fim - inicio));
}

bool TLeitor::CampoVazioFechado(QStringView TAG) const {
    // Nearly no document has an empty element: the index says so without a look-up.
    if (!grupo_.texto || !grupo_.texto->Indice().TemElementosVazios())
        return false;
    const TIndiceTags& indice = grupo_.texto->Indice();
    const QStringView nome = ApararVista(TAG);
    if (PrimeiraTag(indice.Procurar(nome.toString() + u'/'), false) >= 0)
        return true;
    // "<nome />", or "<nome" and attributes before the "/": indexed by the name alone.
    const QStringView t = grupo_.texto->texto;
    bool vazio = false;
    indice.Candidatas(
        indice.Procurar(nome), false, grupo_.inicio, [&](const TIndiceTags::Marca& m) {
            if (m.posicao + m.tamanhoNome + 2 > grupo_.fim)
                return true;
            const QStringView dentro = t.mid(m.posicao + 1, m.tamanhoNome);
            vazio = m.fechada && dentro.size() > nome.size() && dentro.endsWith(u'/') &&
                    EspacoXML(dentro[nome.size()]) && MesmoNomeSemCaixa(t, m.posicao + 1, nome);
            return vazio;
        });
    return vazio;
}

QStringView TLeitor::TextoDeNumero(QStringView TAG, QStringView TAGparada) const {
    const std::optional<QStringView> bruto = ValorBruto(TAG, TAGparada);
    if (!numerosDoLeiaute_)
        return bruto.value_or(QStringView());
    if (bruto ? bruto->isEmpty() : CampoVazioFechado(TAG))
        ConteudoInvalido(TAG, u"(vazio)");
    return bruto.value_or(QStringView());
}

QStringView TLeitor::rCampoTexto(QStringView TAG, QString& decodificado) {
    const QStringView bruto = ValorBruto(TAG, {}).value_or(QStringView());
    if (std::none_of(bruto.begin(), bruto.end(), [](QChar c) { return c == u'&' || c == u'<'; }))
        return bruto;
    decodificado = DecodificarTextoXML(bruto.toString());
    return decodificado;
}

TValorLeitor TLeitor::rCampo(TpcnTipoCampo Tipo, QStringView TAG, QStringView TAGparada) {
    switch (Tipo) {
    case tcStr:
        return TValorLeitor(DecodificarValor(ValorBruto(TAG, TAGparada).value_or(QStringView())));
    case tcEsp:
        return TValorLeitor(
            DecodificarEntidades(ValorBruto(TAG, TAGparada).value_or(QStringView())));
    case tcInt:
        return TValorLeitor(
            static_cast<int>(InteiroDoCampo(TAG, TextoDeNumero(TAG, TAGparada),
                                            std::numeric_limits<int>::max(), numerosDoLeiaute_)));
    case tcInt64:
        return TValorLeitor(InteiroDoCampo(TAG, TextoDeNumero(TAG, TAGparada),
                                           std::numeric_limits<qint64>::max(), numerosDoLeiaute_));
    case tcBoolStr:
    case tcStrOrig:
    case tcNumStr:
        throw Exception(TextoNativo(
            QStringLiteral("Tag <%1> com conteúdo inválido. %2")
                .arg(MaiusculasAscii(ApararVista(TAG)),
                     DecodificarEntidades(ValorBruto(TAG, TAGparada).value_or(QStringView())))));
    default:
        break;
    }
    const int casas = CasasDoTipo(Tipo);
    if (casas > 0)
        return TValorLeitor(NumeroDecimal(Tipo, TAG, TextoDeNumero(TAG, TAGparada)));
    const QString valor = DecodificarEntidades(ValorBruto(TAG, TAGparada).value_or(QStringView()));
    if (valor.isEmpty())
        return TValorLeitor(0.0);
    try {
        return ConverterDataHora(Tipo, valor);
    } catch (const EConvertError& e) {
        // Where the value stands is what the user needs to find it.
        throw EConvertError(TextoNativo(QStringLiteral("Tag <%1> com conteúdo inválido: %2 (%3)")
                                            .arg(ApararVista(TAG).toString(), valor, e.message())));
    }
}

double TLeitor::NumeroDecimal(TpcnTipoCampo Tipo, QStringView TAG, QStringView bruto) const {
    if (!floatIsIntString_) {
        if (const std::optional<double> simples = NumeroSimples(bruto))
            return *simples;
    }
    QString decodificado;
    const QString valor = TextoDoNumero(bruto, decodificado).toString();
    if (valor.isEmpty())
        return 0.0;
    if (!NumeroBemEscrito(valor, !floatIsIntString_))
        ConteudoInvalido(TAG, valor);
    RecusarSinal(TAG, valor, numerosDoLeiaute_);
    try {
        const double numero = floatIsIntString_
                                  ? DecimalImplicitoParaNumero(valor, CasasDoTipo(Tipo))
                                  : TextoParaNumero(valor);
        if (std::isfinite(numero))
            return numero;
    } catch (const EConvertError&) {
    }
    ConteudoInvalido(TAG, valor); // too many digits for a number
}

// A date or time kind of rCampo from its non-empty value; EConvertError when it does not
// match its pattern.
TValorLeitor TLeitor::ConverterDataHora(TpcnTipoCampo Tipo, const QString& valor) {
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
        return TValorLeitor(LerData(valor, 7, 4, 1));
    default: // tcDatHorCFe
        return TValorLeitor(LerDataHoraCFe(valor));
    }
}

Currency TLeitor::rCampoMoeda(TpcnTipoCampo Tipo, QStringView TAG, QStringView TAGparada) {
    const QStringView bruto = TextoDeNumero(TAG, TAGparada);
    if (bruto.isEmpty()) // a missing field, the most common case
        return Currency();
    const int casas = CasasDoTipo(Tipo);
    const bool implicito = floatIsIntString_ && casas > 0;
    if (!implicito) {
        if (const std::optional<Currency> simples = MoedaSimples(bruto))
            return *simples;
    }
    QString decodificado;
    const QStringView valor = TextoDoNumero(bruto, decodificado);
    if (valor.isEmpty())
        return Currency();
    if (!NumeroBemEscrito(valor, !implicito))
        ConteudoInvalido(TAG, valor);
    RecusarSinal(TAG, valor, numerosDoLeiaute_);
    if (implicito)
        return Currency::fromDouble(DecimalImplicitoParaNumero(valor.toString(), casas));
    bool ok = false;
    const Currency moeda = Currency::fromText(valor, &ok);
    if (!ok)
        ConteudoInvalido(TAG, valor);
    return moeda;
}

double TLeitor::rCampoDecimal(TpcnTipoCampo Tipo, QStringView TAG, QString& escrito) {
    const QStringView bruto = TextoDeNumero(TAG, {});
    const double numero = NumeroDecimal(Tipo, TAG, bruto);
    QString decodificado;
    escrito = TextoDoNumero(bruto, decodificado).toString();
    return numero;
}

QString TLeitor::rCampoCNPJCPF(QStringView TAGparada) {
    const QString cnpj = rCampo(tcStr, u"CNPJ", TAGparada).Texto();
    if (!Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(tcStr, u"CPF", TAGparada).Texto();
}

TValorLeitor TLeitor::rAtributo(QStringView Atributo, QStringView Tag) {
    const QStringView atributo = ApararVista(Atributo);
    if (atributo.isEmpty())
        return TValorLeitor(QString());
    const QStringView tag = ApararVista(Tag);
    const QStringView grupo = grupo_.Vista();
    const qsizetype a = tag.isEmpty() ? -1 : ProcurarTexto(grupo, tag);
    qsizetype b = PosicaoAtributo(grupo, atributo, 0);
    // An attribute of the same name in front of the tag belongs to another element.
    if (a >= 0 && b < a)
        b = PosicaoAtributo(grupo, atributo, a);
    if (b < 0)
        return TValorLeitor(QString());
    QStringView r = grupo.mid(b + atributo.size());
    // The value is enclosed by whichever quote comes first: found without a look for the
    // other through the rest of the document.
    const auto primeira =
        std::find_if(r.begin(), r.end(), [](QChar c) { return c == u'"' || c == u'\''; });
    if (primeira == r.end())
        return TValorLeitor(QString());
    const QChar aspas = *primeira;
    const qsizetype abre = primeira - r.begin();
    const qsizetype fecha = r.indexOf(aspas, abre + 1);
    if (fecha < 0)
        return TValorLeitor(QString());
    const QStringView valor = ApararVista(r.mid(abre + 1, fecha - abre - 1));
    if (valor.isEmpty())
        return TValorLeitor(QString());
    return TValorLeitor(DecodificarValor(valor));
}

qsizetype TLeitor::PosLast(const QString& SubStr, const QString& S) {
    if (SubStr.isEmpty())
        return 0;
    return S.lastIndexOf(SubStr) + 1;
}

void TLeitor::GroupStore() {
    pilhaGrupos_.push_back(grupo_);
}

void TLeitor::GroupRestore(bool ARemoveLast) {
    if (pilhaGrupos_.empty()) {
        SetGrupo(Arquivo());
        return;
    }
    grupo_ = pilhaGrupos_.back();
    if (ARemoveLast)
        pilhaGrupos_.pop_back();
}

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo) {
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(TextoNativo(
            QStringLiteral("Não foi possível abrir o arquivo: %1").arg(CaminhoArquivo)));
    return CarregarArquivo(arquivo);
}

bool TLeitor::CarregarArquivo(QIODevice& Stream) {
    QByteArray bytes = Stream.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetArquivo(UTF8ParaTexto(bytes));
    return true;
}

QString DecodificarTextoXML(const QString& texto) {
    // A section starts with "<", which nearly no value holds: one quick look spares the
    // search for its whole opening.
    const qsizetype cdata = texto.contains(u'<') ? texto.indexOf(kInicioCDATA) : -1;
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

qsizetype PosicaoAPartir(const QString& SubStr, const QString& S, qsizetype Offset) {
    if (SubStr.isEmpty() || Offset < 1)
        return 0;
    return S.indexOf(SubStr, Offset - 1) + 1;
}

qsizetype PosicaoDeInicioDeTag(QStringView texto, const QString& nome, qsizetype de, bool vazio) {
    const QString marca = u'<' + nome;
    for (qsizetype p = ProcurarTexto(texto, marca, de); p >= 0;
         p = ProcurarTexto(texto, marca, p + 1)) {
        const qsizetype depois = p + marca.size();
        if (depois >= texto.size())
            return -1;
        const QChar c = texto[depois];
        if (c == u'>' || c == u':' || EspacoXML(c) || (vazio && c == u'/'))
            return p;
    }
    return -1;
}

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
