#include "posprinter/util/kvutil_codepage.h"

#include "posprinter/util/kvutil_texto.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// iconv's name for the native layout of QString's 16-bit units.
constexpr const char* kUtf16Native = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";
constexpr char kSubstituto = '?';

bool usaTabelaAnsi(int paginaCodigo) {
    return paginaCodigo == kPaginaCodigoAnsiSistema || paginaCodigo == kPaginaCodigoWindows1252;
}

// One iconv conversion, closed when it goes out of scope.
class Iconv {
public:
    Iconv(const char* para, const char* de) : cd_(iconv_open(para, de)) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + inLeft) as it can, appending to out. Returns 0 when all
    // of it was converted, else the errno that stopped it (EILSEQ or EINVAL) with in and
    // inLeft at the offending input.
    int convert(char*& in, size_t& inLeft, QByteArray& out) {
        while (inLeft > 0) {
            char chunk[4096];
            char* o = chunk;
            size_t oLeft = sizeof chunk;
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            const int erro = r == static_cast<size_t>(-1) ? errno : 0;
            out.append(chunk, static_cast<qsizetype>(o - chunk));
            if (erro != 0 && erro != E2BIG)
                return erro;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

QByteArray nomeIconv(int paginaCodigo) {
    return "CP" + QByteArray::number(paginaCodigo);
}

// Converts one code point alone; false when the page lacks it.
bool converterUm(Iconv& conv, char32_t c, QByteArray& out) {
    const QString s = QString::fromUcs4(&c, 1);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(s.utf16()));
    size_t inLeft = static_cast<size_t>(s.size()) * 2;
    QByteArray bytes;
    if (conv.convert(in, inLeft, bytes) != 0)
        return false;
    out.append(bytes);
    return true;
}

// Typographic punctuation that text pasted from other programs brings, and its plain form.
struct Pontuacao {
    char16_t tipografica;
    const char* simples;
};
constexpr Pontuacao kPontuacao[] = {
    {u'\u2018', "'"},  {u'\u2019', "'"}, {u'\u201A', "'"}, {u'\u201C', "\""},  {u'\u201D', "\""},
    {u'\u201E', "\""}, {u'\u2013', "-"}, {u'\u2014', "-"}, {u'\u2026', "..."}, {u'\u2022', "*"},
};

const char* pontuacaoSimples(char32_t c) {
    for (const Pontuacao& p : kPontuacao)
        if (p.tipografica == c)
            return p.simples;
    return nullptr;
}

// The best fit of a character the page lacks, or the substitute.
void converterAproximado(Iconv& conv, char32_t c, QByteArray& out) {
    for (char32_t fit = c; (fit = CaractereAproximado(fit)) != 0;)
        if (converterUm(conv, fit, out))
            return;
    if (const char* simples = pontuacaoSimples(c)) {
        out.append(simples);
        return;
    }
    out.append(kSubstituto);
}

// Signs plain ASCII lacks that a reader still needs ("Nº 1ª via 25°C", "m²"): each as the one
// letter or digit it reads as, where a page without them would print a blank.
constexpr Pontuacao kSinaisLegiveis[] = {
    {u'\u00AA', "a"}, {u'\u00BA', "o"}, {u'\u00B0', "o"}, {u'\u00A7', "S"},
    {u'\u20AC', "E"}, {u'\u00B9', "1"}, {u'\u00B2', "2"}, {u'\u00B3', "3"},
};

const char* sinalLegivel(char16_t c) {
    for (const Pontuacao& p : kSinaisLegiveis)
        if (p.tipografica == c)
            return p.simples;
    return nullptr;
}

// The text with its typographic punctuation and the signs above in plain ASCII.
QString pontuacaoEmAscii(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (const char* simples = pontuacaoSimples(c.unicode()))
            r += QLatin1String(simples);
        else if (const char* legivel = sinalLegivel(c.unicode()))
            r += QLatin1String(legivel);
        else
            r += c;
    }
    return r;
}

QByteArray codificarIconv(const QString& texto, int paginaCodigo) {
    Iconv conv(nomeIconv(paginaCodigo).constData(), kUtf16Native);
    if (!conv.ok())
        return {};
    QByteArray out;
    out.reserve(texto.size());
    const char* inicio = reinterpret_cast<const char*>(texto.utf16());
    char* in = const_cast<char*>(inicio);
    size_t inLeft = static_cast<size_t>(texto.size()) * 2;
    while (conv.convert(in, inLeft, out) != 0) {
        // The offending unit: a character the page lacks, or a lone surrogate.
        qsizetype i = (in - inicio) / 2;
        const qsizetype primeiro = i;
        const QChar c = texto[i];
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(c, texto[++i]);
        converterAproximado(conv, cp, out);
        const size_t usados = static_cast<size_t>(i - primeiro + 1) * 2;
        in += usados;
        inLeft -= usados;
    }
    return out;
}

QString decodificarIconv(const QByteArray& bytes, int paginaCodigo) {
    Iconv conv(kUtf16Native, nomeIconv(paginaCodigo).constData());
    if (!conv.ok())
        return {};
    QByteArray utf16;
    utf16.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    static const QByteArray kReplacement = [] {
        const char16_t c = 0xFFFD;
        return QByteArray(reinterpret_cast<const char*>(&c), 2);
    }();
    while (int erro = conv.convert(in, inLeft, utf16)) {
        utf16.append(kReplacement);
        if (erro != EILSEQ)
            break; // an incomplete sequence at the end
        ++in;
        --inLeft;
    }
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

// A single-byte printer page read once through iconv: the character of each byte (U+FFFD where
// the page leaves the byte undefined) and the byte iconv writes for each of those characters.
// Text is converted through it a character at a time; a character it does not hold goes
// through iconv as before. iconv converts these pages one character at a time without state,
// so both ways give the same bytes.
class TabelaPagina {
public:
    explicit TabelaPagina(int paginaCodigo) : paginaCodigo_(paginaCodigo) {
        for (int b = 0; b < 256; ++b) {
            const QString c = decodificarIconv(QByteArray(1, static_cast<char>(b)), paginaCodigo);
            if (c.size() != 1)
                return; // not a single-byte page after all: iconv does everything
            caractere_[static_cast<std::size_t>(b)] = c.at(0).unicode();
        }
        for (int b = 0; b < 256; ++b) {
            const char16_t c = caractere_[static_cast<std::size_t>(b)];
            if (QChar::isSurrogate(c) || c == 0xFFFD)
                continue;
            const QByteArray escrito = codificarSemAproximar(c);
            if (escrito.size() != 1)
                continue;
            if (c < latin1_.size())
                latin1_[c] = static_cast<unsigned char>(escrito.at(0));
            else
                bytes_.insert(c, escrito.at(0));
        }
        ok_ = true;
    }

    bool ok() const { return ok_; }

    QString Ler(const QByteArray& bytes) const {
        QString texto(bytes.size(), Qt::Uninitialized);
        char16_t* saida = reinterpret_cast<char16_t*>(texto.data());
        for (const char b : bytes)
            *saida++ = caractere_[static_cast<unsigned char>(b)];
        return texto;
    }

    QByteArray Escrever(const QString& texto) const {
        // One byte a character while the table holds them all, as it does for most texts.
        QByteArray bytes(texto.size(), Qt::Uninitialized);
        char* escrito = bytes.data();
        qsizetype i = 0;
        for (int b; i < texto.size() && (b = Byte(texto.at(i).unicode())) >= 0; ++i)
            *escrito++ = static_cast<char>(b);
        if (i == texto.size())
            return bytes;
        bytes.truncate(i);
        qsizetype semTabela = -1; // where the run of characters the table lacks began
        for (; i < texto.size(); ++i) {
            const int b = Byte(texto.at(i).unicode());
            if (b < 0) {
                if (semTabela < 0)
                    semTabela = i;
                continue;
            }
            if (semTabela >= 0)
                bytes += codificarIconv(texto.mid(semTabela, i - semTabela), paginaCodigo_);
            semTabela = -1;
            bytes += static_cast<char>(b);
        }
        if (semTabela >= 0)
            bytes += codificarIconv(texto.mid(semTabela), paginaCodigo_);
        return bytes;
    }

private:
    // The byte of a character the table holds, -1 for any other.
    int Byte(char16_t c) const {
        if (c < latin1_.size())
            return latin1_[c];
        const auto achado = bytes_.constFind(c);
        return achado == bytes_.cend() ? -1 : static_cast<unsigned char>(*achado);
    }

    // The character as iconv writes it, empty when the page lacks it.
    QByteArray codificarSemAproximar(char16_t c) const {
        Iconv conv(nomeIconv(paginaCodigo_).constData(), kUtf16Native);
        char* in = reinterpret_cast<char*>(&c);
        size_t inLeft = sizeof c;
        QByteArray out;
        if (!conv.ok() || conv.convert(in, inLeft, out) != 0)
            return {};
        return out;
    }

    int paginaCodigo_;
    bool ok_ = false;
    std::array<char16_t, 256> caractere_{};
    // The bytes of the characters up to U+00FF (-1 where the table has none), and of the rest.
    std::array<qint16, 256> latin1_ = CaracteresSemByte();
    QHash<char16_t, char> bytes_;

    static constexpr std::array<qint16, 256> CaracteresSemByte() {
        std::array<qint16, 256> a{};
        a.fill(-1);
        return a;
    }
};

// The table of one of the printers' single-byte pages; none for any other page.
const TabelaPagina* tabelaDaPagina(int paginaCodigo) {
    const auto pronta = [](const TabelaPagina& t) { return t.ok() ? &t : nullptr; };
    switch (paginaCodigo) {
    case 437: {
        static const TabelaPagina t(437);
        return pronta(t);
    }
    case 850: {
        static const TabelaPagina t(850);
        return pronta(t);
    }
    case 852: {
        static const TabelaPagina t(852);
        return pronta(t);
    }
    case 860: {
        static const TabelaPagina t(860);
        return pronta(t);
    }
    default:
        return nullptr;
    }
}

// Reads the whole input at once, so a sequence cut at the end is an error; a leading
// byte-order mark stays a character, as the bytes hold it.
QStringDecoder decodificadorUtf8() {
    return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                      QStringConverter::Flag::Stateless);
}

// LetraSemAcento for the bytes 192 to 255, in order.
constexpr std::array<char, 64> kSemAcento = {
    'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
    'D', 'N', 'O', 'O', 'O', 'O', 'O', 'x', '0', 'U', 'U', 'U', 'U', 'Y', 'b', 'B',
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
    'o', 'n', 'o', 'o', 'o', 'o', 'o', '/', '0', 'u', 'u', 'u', 'u', 'y', 'b', 'y'};

bool ehImprimivelSemPagina(unsigned char byte) {
    return byte == 8 || byte == 10 || byte == 13 || (byte >= 32 && byte <= 126);
}

const char* nomeControle(unsigned char byte) {
    switch (byte) {
    case 0:
        return "[NUL]";
    case 1:
        return "[SOH]";
    case 2:
        return "[STX]";
    case 3:
        return "[ETX]";
    case 5:
        return "[ENQ]";
    case 6:
        return "[ACK]";
    case 8:
        return "[BS]";
    case 9:
        return "[TAB]";
    case 10:
        return "[LF]";
    case 12:
        return "[FF]";
    case 13:
        return "[CR]";
    case 17:
        return "[WAK]";
    case 21:
        return "[NAK]";
    case 27:
        return "[ESC]";
    case 28:
        return "[FS]";
    case 29:
        return "[GS]";
    default:
        return nullptr;
    }
}

} // namespace

QString ConverterParaAnsi(const QString& texto) {
    return AnsiParaTexto(TextoParaAnsi(texto));
}

QByteArray TextoParaUTF8(const QString& texto) {
    return texto.toUtf8();
}

namespace {

// The length of the valid UTF-8 sequence that starts at p (1 for a plain ASCII byte); 0 when
// none starts there: a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a code past U+10FFFF.
int SequenciaUTF8(const unsigned char* p, const unsigned char* fim) {
    const unsigned char b = *p;
    if (b < 0x80)
        return 1;
    int n = 0;
    char32_t c = 0, minimo = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        c = b & 0x1F;
        minimo = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        c = b & 0x0F;
        minimo = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        c = b & 0x07;
        minimo = 0x10000;
    } else {
        return 0;
    }
    if (fim - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// Bytes that failed a strict decoding: the valid sequences keep their letters and each byte
// that starts none becomes "?", as the ANSI page writes a character it lacks. Without a single
// valid multi-byte sequence the bytes are an ANSI text, and read as one.
QString UTF8ComBytesInvalidos(QByteArrayView bytes) {
    const auto* inicio = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* fim = inicio + bytes.size();
    QString texto;
    texto.reserve(bytes.size());
    bool multibyte = false;
    const unsigned char* trecho = inicio; // the run of valid sequences not yet decoded
    for (const unsigned char* p = inicio; p < fim;) {
        const int n = SequenciaUTF8(p, fim);
        if (n > 0) {
            multibyte = multibyte || n > 1;
            p += n;
            continue;
        }
        texto += QString::fromUtf8(reinterpret_cast<const char*>(trecho), p - trecho);
        texto += u'?';
        trecho = ++p;
    }
    if (!multibyte)
        return AnsiParaTexto(bytes.toByteArray());
    texto += QString::fromUtf8(reinterpret_cast<const char*>(trecho), fim - trecho);
    return texto;
}

} // namespace

QString UTF8ParaTexto(QByteArrayView bytes) {
    QStringDecoder utf8 = decodificadorUtf8();
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        return UTF8ComBytesInvalidos(bytes);
    return texto;
}

QString BytesParaTexto(const QByteArray& bytes, bool utf8) {
    return utf8 ? UTF8ParaTexto(bytes) : AnsiParaTexto(bytes);
}

QByteArray TextoParaPaginaCodigo(const QString& texto, int paginaCodigo) {
    if (usaTabelaAnsi(paginaCodigo))
        return TextoParaAnsi(texto);
    if (paginaCodigo == kPaginaCodigoUTF8)
        return TextoParaUTF8(texto);
    if (const TabelaPagina* tabela = tabelaDaPagina(paginaCodigo))
        return tabela->Escrever(texto);
    return codificarIconv(texto, paginaCodigo);
}

QString PaginaCodigoParaTexto(const QByteArray& bytes, int paginaCodigo) {
    if (usaTabelaAnsi(paginaCodigo))
        return AnsiParaTexto(bytes);
    if (paginaCodigo == kPaginaCodigoUTF8)
        return decodificadorUtf8().decode(bytes);
    if (const TabelaPagina* tabela = tabelaDaPagina(paginaCodigo))
        return tabela->Ler(bytes);
    return decodificarIconv(bytes, paginaCodigo);
}

QByteArray ConverterPaginaCodigo(const QByteArray& bytes, int paginaDestino, int paginaOrigem) {
    return TextoParaPaginaCodigo(PaginaCodigoParaTexto(bytes, paginaOrigem), paginaDestino);
}

unsigned char LetraSemAcento(unsigned char byte) {
    return byte < 192 ? byte : static_cast<unsigned char>(kSemAcento[byte - 192]);
}

QString RemoverAcentos(const QString& texto) {
    QByteArray bytes = TextoParaAnsi(pontuacaoEmAscii(texto));
    for (char& b : bytes) {
        const unsigned char plano = LetraSemAcento(static_cast<unsigned char>(b));
        b = ehImprimivelSemPagina(plano) ? static_cast<char>(plano) : ' ';
    }
    return TextoNativo(AnsiParaTexto(bytes));
}

QString TraduzirNaoImprimiveis(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte <= 126)
            out.append(QLatin1Char(c));
        else if (const char* nome = nomeControle(byte))
            out.append(QLatin1String(nome));
        else
            out.append(u'[' + QString::number(byte) + u']');
    }
    return out;
}
