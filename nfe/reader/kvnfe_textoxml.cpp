#include "nfe/reader/kvnfe_textoxml.h"

#include "nfe/reader/kvleitor_indice.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_xml.h"

#include <algorithm>
#include <cstring>

#include <string.h>

namespace {

constexpr QChar kBOM = QChar(0xFEFF);

// The first occurrence of the pattern at or after `de`; -1 when none (the C library's search,
// many bytes at a time).
qsizetype ProcurarBytes(QByteArrayView bytes, QByteArrayView padrao, qsizetype de = 0) {
    if (de >= bytes.size())
        return -1;
    const void* p = memmem(bytes.data() + de, std::size_t(bytes.size() - de), padrao.data(),
                           std::size_t(padrao.size()));
    return p ? static_cast<const char*>(p) - bytes.data() : -1;
}

// The first characters of the text, as many as it has.
QByteArrayView Inicio(QByteArrayView bytes, qsizetype n) {
    return bytes.first(std::min(n, bytes.size()));
}

bool DeclaraCodificacao(QByteArrayView xml) {
    return Inicio(xml, 50).toByteArray().toLower().contains("encoding");
}

// The bytes without their first "<?" ... "?>", as RemoverDeclaracaoXML takes it out of a text.
QString SemDeclaracao(QByteArrayView bytes) {
    const qsizetype inicio = ProcurarBytes(bytes, "<?");
    const qsizetype fim = inicio < 0 ? -1 : ProcurarBytes(bytes, "?>", inicio + 2);
    if (fim < 0)
        return UTF8ParaTexto(bytes);
    // The declaration opens the text: the rest is decoded without a copy in front of it.
    if (inicio == 0)
        return UTF8ParaTexto(bytes.sliced(fim + 2));
    return UTF8ParaTexto(bytes.first(inicio)) + UTF8ParaTexto(bytes.sliced(fim + 2));
}

} // namespace

namespace {

// The bytes without a UTF-8 byte-order mark, and whether they declare UTF-8.
std::pair<QByteArrayView, bool> SemBOM(QByteArrayView bytes, bool& bom) {
    bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes = bytes.sliced(3);
    return {bytes, XMLDeclaraUTF8(QString::fromLatin1(Inicio(bytes, 50)))};
}

} // namespace

QString TextoDosBytes(QByteArrayView bytes) {
    bool bom = false;
    const auto [texto, utf8] = SemBOM(bytes, bom);
    if (utf8)
        return SemDeclaracao(texto);
    if (!bom && DeclaraCodificacao(texto))
        return AnsiParaTexto(texto.toByteArray());
    return UTF8ParaTexto(texto);
}

namespace {

// The first "<!" or "<?" at or after `de` among n characters; -1 when none. A vector's
// worth of places is tested at a time: a document has few of them among its many "<".
template <typename Char> qsizetype ProximaMarcacaoEm(const Char* c, qsizetype n, qsizetype de) {
    typedef Char Bloco __attribute__((vector_size(16)));
    constexpr qsizetype Largura = sizeof(Bloco) / sizeof(Char);
    qsizetype i = std::max<qsizetype>(de, 0);
    for (; i + Largura + 1 <= n; i += Largura) {
        Bloco x, y;
        std::memcpy(&x, c + i, sizeof x);
        std::memcpy(&y, c + i + 1, sizeof y);
        const auto achou = (x == Char('<')) & ((y == Char('!')) | (y == Char('?')));
        quint64 metades[2];
        std::memcpy(metades, &achou, sizeof metades);
        if ((metades[0] | metades[1]) == 0)
            continue;
        for (qsizetype k = 0; k < Largura; ++k)
            if (achou[k])
                return i + k;
    }
    for (; i + 1 < n; ++i)
        if (c[i] == Char('<') && (c[i + 1] == Char('!') || c[i + 1] == Char('?')))
            return i;
    return -1;
}

qsizetype ProximaMarcacaoNosBytes(QByteArrayView t, qsizetype de) {
    return ProximaMarcacaoEm(reinterpret_cast<const unsigned char*>(t.data()), t.size(), de);
}

// Whether the bytes hold a comment or an instruction besides the declaration `ignorar`
// points at (-1: none to pass over).
bool TemComentario(QByteArrayView t, qsizetype ignorar) {
    for (qsizetype p = ProximaMarcacaoNosBytes(t, 0); p >= 0;
         p = ProximaMarcacaoNosBytes(t, p + 1)) {
        const QByteArrayView aqui = t.sliced(p);
        if (aqui.startsWith("<!--") || (aqui.startsWith("<?") && p != ignorar))
            return true;
    }
    return false;
}

} // namespace

QString TextoSemComentariosDosBytes(QByteArrayView bytes) {
    bool bom = false;
    const auto [texto, utf8] = SemBOM(bytes, bom);
    // The declaration TextoDosBytes takes out is the one instruction nearly every file has.
    const qsizetype declaracao = utf8 ? ProcurarBytes(texto, "<?") : -1;
    if (!TemComentario(texto, declaracao))
        return TextoDosBytes(bytes);
    return SemComentarios(TextoDosBytes(bytes));
}

QString TextoDoXML(const QString& entrada) {
    QString xml = entrada;
    if (xml.startsWith(kBOM))
        xml.remove(0, 1);
    // A character off the ANSI page means the text was decoded already: narrowing it would
    // lose that character.
    if (!CabeEmAnsi(xml))
        return XMLDeclaraUTF8(xml) ? RemoverDeclaracaoXML(xml) : xml;
    return TextoDosBytes(TextoParaAnsi(xml));
}

namespace {

qsizetype ProximaMarcacao(QStringView t, qsizetype de) {
    return ProximaMarcacaoEm(t.utf16(), t.size(), de);
}

} // namespace

QString SemComentarios(QString texto) {
    const QStringView t(texto);
    QString resto; // built only once something goes
    qsizetype copiado = 0;
    for (qsizetype p = ProximaMarcacao(t, 0); p >= 0;) {
        const QStringView aqui = t.sliced(p);
        if (aqui.startsWith(u"<![CDATA[")) {
            // A section's content is data: "<!--" or "<?" inside it stays.
            const qsizetype fim = ProcurarTexto(t, u"]]>", p + 9);
            p = fim < 0 ? -1 : ProximaMarcacao(t, fim + 3);
            continue;
        }
        const bool comentario = aqui.startsWith(u"<!--");
        if (!comentario && !aqui.startsWith(u"<?")) {
            p = ProximaMarcacao(t, p + 1);
            continue;
        }
        if (resto.isNull())
            resto.reserve(texto.size());
        resto.append(t.sliced(copiado, p - copiado));
        const QStringView fecho = comentario ? QStringView(u"-->") : QStringView(u"?>");
        const qsizetype fim = ProcurarTexto(t, fecho, p + (comentario ? 4 : 2));
        copiado = fim < 0 ? t.size() : fim + fecho.size();
        p = ProximaMarcacao(t, copiado);
    }
    if (resto.isNull())
        return texto;
    resto.append(t.sliced(copiado));
    return resto;
}
