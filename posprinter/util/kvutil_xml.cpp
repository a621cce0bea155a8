/*
 * XML text helpers. Entity conversion reads or writes "&...;" forms, using a fixed name table plus
 * numeric references. The declaration routines find, remove or add the first "<?...?>". Tag
 * extraction finds an element by name with acharTag and cortarElemento, retrying once with the
 * prefix nomeComPrefixo reads from the text. Searches are plain text scans, so the first match of
 * a name wins.
 */
#include "posprinter/util/kvutil_xml.h"

#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_texto.h"

#include <array>
#include <optional>

namespace {

struct Entidade {
    QStringView nome; // between "&" and ";"
    char16_t caractere;
};

// Names compare exactly, so "&AMP;" is not known; by name, only these accented letters and the
// five markup characters resolve, and anything else needs a numeric reference.
constexpr std::array<Entidade, 31> kEntidades = {{
    {u"amp", u'&'},    {u"lt", u'<'},     {u"gt", u'>'},     {u"quot", u'"'},   {u"aacute", u'á'},
    {u"Aacute", u'Á'}, {u"acirc", u'â'},  {u"Acirc", u'Â'},  {u"atilde", u'ã'}, {u"Atilde", u'Ã'},
    {u"agrave", u'à'}, {u"Agrave", u'À'}, {u"eacute", u'é'}, {u"Eacute", u'É'}, {u"ecirc", u'ê'},
    {u"Ecirc", u'Ê'},  {u"iacute", u'í'}, {u"Iacute", u'Í'}, {u"oacute", u'ó'}, {u"Oacute", u'Ó'},
    {u"otilde", u'õ'}, {u"Otilde", u'Õ'}, {u"ocirc", u'ô'},  {u"Ocirc", u'Ô'},  {u"uacute", u'ú'},
    {u"Uacute", u'Ú'}, {u"uuml", u'ü'},   {u"Uuml", u'Ü'},   {u"ccedil", u'ç'}, {u"Ccedil", u'Ç'},
    {u"apos", u'\''},
}};

// The longest name between "&" and ";" worth looking at ("#x0010FFFF", "aacute"); the
// bound keeps a text full of lone "&" linear.
constexpr qsizetype kMaiorNome = 12;

int valorDigito(QChar c, bool hexa) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hexa && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hexa && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "#233" or "#xE9": the character it names, when that is a Unicode scalar value.
std::optional<char32_t> referenciaNumerica(QStringView nome) {
    if (nome.size() < 2 || nome[0] != u'#')
        return std::nullopt;
    const bool hexa = nome[1] == u'x' || nome[1] == u'X';
    const QStringView digitos = nome.mid(hexa ? 2 : 1);
    if (digitos.isEmpty())
        return std::nullopt;
    char32_t valor = 0;
    for (const QChar c : digitos) {
        const int v = valorDigito(c, hexa);
        if (v < 0)
            return std::nullopt;
        valor = valor * (hexa ? 16 : 10) + static_cast<char32_t>(v);
        // Checked after every digit, so a long run of digits stops before the value can overflow
        // char32_t.
        if (valor > 0x10FFFF)
            return std::nullopt;
    }
    // Zero and the UTF-16 surrogate range name no character, so "&#0;" and "&#xD800;" stay as
    // written.
    if (valor == 0 || (valor >= 0xD800 && valor <= 0xDFFF))
        return std::nullopt;
    return valor;
}

std::optional<char32_t> resolverEntidade(QStringView nome) {
    for (const Entidade& e : kEntidades)
        if (e.nome == nome)
            return e.caractere;
    return referenciaNumerica(nome);
}

// Every known entity replaced by its character, each written entity read once.
QString decodificarEntidades(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    const QStringView t(texto);
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype amp = t.indexOf(u'&', i);
        if (amp < 0) {
            out.append(t.mid(i));
            break;
        }
        out.append(t.mid(i, amp - i));
        i = amp + 1;
        // A name may be at most kMaiorNome characters: with "&" at amp, the ";" must appear before
        // amp + 2 + kMaiorNome.
        const qsizetype limite = std::min(t.size(), amp + 2 + kMaiorNome);
        qsizetype fim = amp + 1;
        // A second "&" ends the scan, so in "&&amp;" the first "&" stays as written and the second
        // begins "&amp;".
        while (fim < limite && t[fim] != u';' && t[fim] != u'&')
            ++fim;
        const std::optional<char32_t> c = fim < limite && t[fim] == u';'
                                              ? resolverEntidade(t.mid(amp + 1, fim - amp - 1))
                                              : std::nullopt;
        if (c) {
            out.append(QString::fromUcs4(&*c, 1));
            // The output is never scanned again: "&amp;lt;" becomes "&lt;", not "<".
            i = fim + 1;
        } else {
            // An unknown or unterminated name keeps only its "&"; scanning resumes right after it,
            // so the name's characters are copied as ordinary text.
            out.append(u'&');
        }
    }
    return out;
}

QString codificarEntidades(const QString& texto) {
    QString out;
    out.reserve(texto.size() + texto.size() / 8);
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'&':
            out.append(u"&amp;");
            break;
        case u'<':
            out.append(u"&lt;");
            break;
        case u'>':
            out.append(u"&gt;");
            break;
        case u'"':
            out.append(u"&quot;");
            break;
        case u'\'':
            // The apostrophe is written as the numeric "&#39;", while decoding also accepts
            // "&apos;".
            out.append(u"&#39;");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Where a tag mark ("<name" or "</name") occurs at or after 'de' with the name ending
// there (a blank or ">" follows, so a longer name is passed over), or -1.
qsizetype acharTag(const QString& xml, const QString& marca, qsizetype de, Qt::CaseSensitivity cs) {
    for (qsizetype p = xml.indexOf(marca, de, cs); p >= 0; p = xml.indexOf(marca, p + 1, cs)) {
        const qsizetype depois = p + marca.size();
        // A name that only begins the same way is passed over: a search for "<b" skips "<br>" and
        // also "<b/>", since neither "r" nor "/" is a blank or ">".
        if (depois < xml.size() && (xml[depois] == u'>' || xml[depois].isSpace()))
            return p;
    }
    return -1;
}

// The element or its content; nullopt when the opening or the closing tag is missing.
std::optional<QString> cortarElemento(const QString& xml, const QString& nome, bool inteiro,
                                      Qt::CaseSensitivity cs) {
    const QString fechamento = QStringLiteral("</") + nome;
    const qsizetype inicio = acharTag(xml, u'<' + nome, 0, cs);
    if (inicio < 0)
        return std::nullopt;
    if (inteiro) {
        const qsizetype fecha = acharTag(xml, fechamento, inicio + 1, cs);
        const qsizetype fim = fecha < 0 ? -1 : xml.indexOf(u'>', fecha + 2 + nome.size());
        if (fim < 0)
            return std::nullopt;
        return xml.mid(inicio, fim - inicio + 1);
    }
    // The content starts after the first ">" past the opening mark, which skips any attributes:
    // "<a x='1'>hi</a>" with "a" gives "hi". The first closing tag after that point ends it, even
    // when an element of the same name is nested inside.
    const qsizetype maior = xml.indexOf(u'>', inicio);
    if (maior < 0)
        return std::nullopt;
    const qsizetype conteudo = maior + 1;
    const qsizetype fecha = acharTag(xml, fechamento, conteudo, cs);
    if (fecha < 0)
        return std::nullopt;
    return xml.mid(conteudo, fecha - conteudo);
}

// The name with the namespace prefix the text writes it with ("ns:b" for "b"), or empty.
QString nomeComPrefixo(const QString& xml, const QString& nome) {
    // Only the first ":name" in the text is used, and the prefix is whatever lies between it and
    // the last "<" before it: "<ns:b>" gives "ns:b".
    const qsizetype doisPontos = xml.indexOf(u':' + nome);
    if (doisPontos < 1)
        return {};
    const qsizetype menor = xml.lastIndexOf(u'<', doisPontos);
    if (menor < 0)
        return {};
    return xml.mid(menor + 1, doisPontos - menor - 1) + u':' + nome;
}

} // namespace

QString ConverterEntidadesXML(const QByteArray& bytes, bool decodificar, bool utf8) {
    // Decoding reads the bytes with BytesParaTexto and the utf8 flag; encoding first reads them as
    // ANSI text.
    if (decodificar)
        return decodificarEntidades(BytesParaTexto(bytes, utf8));
    return codificarEntidades(AnsiParaTexto(bytes));
}

bool XMLDeclaraUTF8(const QString& xml) {
    // Only the first 50 characters are read, lower-cased, and "utf-8" must come after "encoding";
    // a declaration such as '<?xml version="1.0" encoding="UTF-8"?>' fits.
    const QString inicio = xml.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(u"encoding");
    return encoding >= 0 && inicio.indexOf(u"utf-8") > encoding;
}

QString XMLUTF8ParaTexto(const QString& xml) {
    if (!XMLDeclaraUTF8(xml))
        return xml;
    // A character off the ANSI page means the text was decoded already: narrowing it
    // would lose that character, so only the declaration goes.
    if (!CabeEmAnsi(xml))
        return RemoverDeclaracaoXML(xml);
    // Every character fits the ANSI page here, so the text is narrowed back with TextoParaAnsi and
    // read again with UTF8ParaTexto, and the declaration is dropped from the result.
    return RemoverDeclaracaoXML(UTF8ParaTexto(TextoParaAnsi(xml)));
}

QString GarantirXMLUTF8(const QString& xml) {
    if (XMLDeclaraUTF8(xml))
        return xml;
    // A text without a UTF-8 declaration gets kDeclaracaoXMLUTF8 in front, and its characters are
    // encoded with TextoParaUTF8 and read back through AnsiParaTexto.
    return QLatin1String(kDeclaracaoXMLUTF8) + AnsiParaTexto(TextoParaUTF8(xml));
}

QString DeclaracaoXML(const QString& xml) {
    const qsizetype inicio = xml.indexOf(u"<?");
    if (inicio < 0)
        return {};
    // The end is searched after the "<?", so "<?>" alone is not a declaration.
    const qsizetype fim = xml.indexOf(u"?>", inicio + 2);
    if (fim < 0)
        return {};
    return xml.mid(inicio, fim + 2 - inicio);
}

QString RemoverDeclaracaoXML(const QString& xml) {
    const QString declaracao = DeclaracaoXML(xml);
    if (declaracao.isEmpty())
        return xml;
    return QString(xml).remove(xml.indexOf(declaracao), declaracao.size());
}

QString InserirDeclaracaoXML(const QString& xml, const QString& declaracao) {
    // Nothing is added unless the new declaration starts with "<?" and ends with "?>" and the text
    // has none yet.
    if (declaracao.startsWith(u"<?") && declaracao.endsWith(u"?>") && DeclaracaoXML(xml).isEmpty())
        return declaracao + xml;
    return xml;
}

QString ConteudoDaTag(const QString& xml, const QString& nome, bool elementoInteiro,
                      bool tentarPrefixo, bool ignorarCaixa) {
    if (nome.isEmpty())
        return {};
    const Qt::CaseSensitivity cs = ignorarCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (std::optional<QString> achado = cortarElemento(xml, nome, elementoInteiro, cs))
        return *achado;
    if (!tentarPrefixo)
        return {};
    const QString prefixado = nomeComPrefixo(xml, nome);
    if (prefixado.isEmpty())
        return {};
    // The recursive call passes false for the prefix retry, so a name is prefixed at most once.
    return ConteudoDaTag(xml, prefixado, elementoInteiro, false, ignorarCaixa);
}

QString ConteudoDaPrimeiraTag(const QStringList& nomes, const QString& xml, bool elementoInteiro,
                              bool ignorarCaixa, bool tentarPrefixo) {
    for (const QString& nome : nomes) {
        // ConteudoDaTag takes its flags in a different order from this function's parameters; each
        // content is trimmed, and a blank one moves the search on to the next name.
        const QString conteudo =
            Aparar(ConteudoDaTag(xml, nome, elementoInteiro, tentarPrefixo, ignorarCaixa));
        if (!conteudo.isEmpty())
            return conteudo;
    }
    return {};
}

QString ConteudoDaTagComPrefixo(const QString& xml, const QString& nome, bool ignorarCaixa) {
    return ConteudoDaTag(xml, nome, false, true, ignorarCaixa);
}
