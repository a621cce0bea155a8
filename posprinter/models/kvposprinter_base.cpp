#include "posprinter/models/kvposprinter_base.h"

#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>
#include <cmath>

TKvPosPrinterBase::TKvPosPrinterBase()
    : modeloTexto_(std::make_unique<TKvPosPrinterClass>(this)), modelo_(modeloTexto_.get()) {
    // Plain text has no condensed or expanded font: every font prints the normal columns.
    modeloTexto_->RazaoColunaFonte() = {1.0, 1.0};
    RegistrarVocabularioTags(tagProcessor_);
    tagProcessor_.OnTraduzirTag = [this](const QByteArray& tag, QByteArray& traduzida) {
        DoTraduzirTag(tag, traduzida);
    };
    tagProcessor_.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& conteudo,
                                              QByteArray& traduzido) {
        DoTraduzirTagBloco(tag, conteudo, traduzido);
    };
    tagProcessor_.OnAdicionarBlocoResposta = [this](const QByteArray& conteudo) {
        DoAdicionarBlocoResposta(conteudo);
    };
    tagProcessor_.OnLarguraCaractere = [this] { return LarguraCaractere(FonteStatus); };
}

TKvPosPrinterBase::~TKvPosPrinterBase() = default;

void TKvPosPrinterBase::SetPosPrinter(TKvPosPrinterClass* modelo) {
    modelo_ = modelo ? modelo : modeloTexto_.get();
}

namespace {

int ColunasPorRazao(int normal, double razao) {
    if (!(razao > 0))
        return normal;
    return static_cast<int>(std::trunc(normal / razao));
}

} // namespace

int TKvPosPrinterBase::ColunasFonteCondensada() const {
    return ColunasPorRazao(ColunasFonteNormal, modelo_->RazaoColunaFonte().Condensada);
}

int TKvPosPrinterBase::ColunasFonteExpandida() const {
    return ColunasPorRazao(ColunasFonteNormal, modelo_->RazaoColunaFonte().Expandida);
}

double TKvPosPrinterBase::LarguraCaractere(TKvPosFonte fonte) const {
    const TKvPosRazaoColunaFonte& razao = modelo_->RazaoColunaFonte();
    // A ratio that is not positive keeps the width it would change.
    const auto fator = [](double r) { return r > 0 ? r : 1.0; };
    double largura = 1.0;
    // Font B is the printer's small font, the one the condensed print uses.
    if (fonte.Contem(ftCondensado) || fonte.Contem(ftFonteB))
        largura *= fator(razao.Condensada);
    if (fonte.Contem(ftExpandido))
        largura *= fator(razao.Expandida);
    return largura;
}

int TKvPosPrinterBase::Colunas() const {
    return ColunasPorRazao(ColunasFonteNormal, LarguraCaractere(FonteStatus));
}

QString TKvPosPrinterBase::TextoDoConteudo(const QByteArray& conteudo) const {
    return PaginaCodigoParaTexto(conteudo, NumeroPaginaCodigo(PaginaDeCodigo));
}

QByteArray TKvPosPrinterBase::DadosQrCode(const QByteArray& conteudo) const {
    if (PaginaDeCodigo == pcUTF8)
        return conteudo;
    return TextoParaUTF8(TextoDoConteudo(conteudo));
}

namespace {

QByteArray ApenasDe(const QByteArray& codigo, const QByteArray& permitidos) {
    QByteArray filtrado;
    for (char c : codigo)
        if (permitidos.contains(c))
            filtrado.append(c);
    return filtrado;
}

// The symbologies of digits alone, with the name errors give them and, for those of a fixed
// length, the count of data digits (the printer adds the check digit).
struct SimbologiaNumerica {
    const char* tag;
    const char* nome;
    qsizetype dados; // 0: any length
};
constexpr SimbologiaNumerica kSimbologiasNumericas[] = {
    {"<upca>", "UPC-A", 11},
    {"<ean13>", "EAN-13", 12},
    {"<ean8>", "EAN-8", 7},
    {"<upce>", "UPC-E", 0},
    {"<code128c>", "Code 128 C", 0},
    {"<std>", "Standard 2 of 5", 0},
    {"<inter>", "Interleaved 2 of 5", 0},
    {"<code11>", "Code 11", 0},
    {"<msi>", "MSI", 0},
};

const SimbologiaNumerica* AcharSimbologiaNumerica(const QString& tag) {
    for (const SimbologiaNumerica& s : kSimbologiasNumericas)
        if (tag == QLatin1String(s.tag))
            return &s;
    return nullptr;
}

[[noreturn]] void RecusarNaoDigitos(const char* nome, const QString& codigo) {
    throw EPosPrinterException(
        TextoNativo(QStringLiteral("Código de barras %1 \"%2\" inválido: aceita apenas dígitos")
                        .arg(QLatin1String(nome), codigo)));
}

// The position of the n-th (from 1) character c of the text.
qsizetype Ocorrencia(const QString& texto, QChar c, qsizetype n) {
    qsizetype posicao = -1;
    while (n-- > 0)
        posicao = texto.indexOf(c, posicao + 1);
    return posicao;
}

// The characters of the text that a range of its folded bytes came from, for a range that
// starts after a ">" and ends at a "<" (a block's content): the fold keeps every "<" and ">"
// and makes none, so as many of each lead to the same place in the text.
QString TrechoAntesDaDobra(const QString& texto, const QByteArray& dobrado, qsizetype inicio,
                           qsizetype fim) {
    const qsizetype de =
        Ocorrencia(texto, u'>', std::count(dobrado.cbegin(), dobrado.cbegin() + inicio, '>')) + 1;
    const qsizetype ate =
        Ocorrencia(texto, u'<', std::count(dobrado.cbegin(), dobrado.cbegin() + fim + 1, '<'));
    return texto.mid(de, ate - de);
}

bool ForaDoAscii(QChar c) {
    return c.unicode() >= 0x80;
}

// Whether the text holds the opening tag of a numeric symbology, in any case: a look far cheaper
// than reading the text's tags, which most receipts never need.
bool TemTagNumerica(const QByteArray& texto) {
    for (qsizetype i = texto.indexOf('<'); i >= 0 && i + 1 < texto.size();
         i = texto.indexOf('<', i + 1)) {
        // Most tags of a receipt close something or start with another letter.
        const char inicial = static_cast<char>(texto[i + 1] | 0x20);
        for (const SimbologiaNumerica& s : kSimbologiasNumericas) {
            if (s.tag[1] != inicial)
                continue;
            const qsizetype tamanho = qstrlen(s.tag);
            if (texto.size() - i >= tamanho &&
                qstrnicmp(texto.constData() + i, s.tag, tamanho) == 0)
                return true;
        }
    }
    return false;
}

// The check digit of the EAN and UPC family: weights 3 and 1 from the rightmost data digit.
char DigitoVerificadorEAN(const QByteArray& dados) {
    int soma = 0;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const int peso = (dados.size() - i) % 2 == 1 ? 3 : 1;
        soma += (dados[i] - '0') * peso;
    }
    return static_cast<char>('0' + (10 - soma % 10) % 10);
}

// The data digits of a code with a fixed number of them and a check digit the printer adds:
// fewer digits are padded on the left with "0"; with the check digit given it must be the
// right one. Anything else is refused: a code cut or corrected to fit would print as a code
// nobody gave.
QByteArray DigitosComVerificador(const QByteArray& digitos, qsizetype dados, const char* nome) {
    if (digitos.size() > dados + 1)
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Código de barras %1 com %2 dígitos: o máximo é %3")
                            .arg(QLatin1String(nome))
                            .arg(digitos.size())
                            .arg(dados + 1)));
    if (digitos.size() <= dados)
        return CompletarEsquerdaBytes(digitos, dados, '0');
    const QByteArray semVerificador = digitos.left(dados);
    const char correto = DigitoVerificadorEAN(semVerificador);
    if (digitos.back() != correto)
        throw EPosPrinterException(TextoNativo(
            QStringLiteral("Dígito verificador do código de barras %1 %2 inválido: o correto é %3")
                .arg(QLatin1String(nome), QLatin1String(digitos), QChar::fromLatin1(correto))));
    return semVerificador;
}

} // namespace

QByteArray TKvPosPrinterBase::DigitosDoCodigo(const QByteArray& codigo, const char* nome) const {
    // A character dropped or a code padded from nothing would print as a code nobody gave.
    if (codigo.isEmpty())
        throw EPosPrinterException(
            TextoNativo(QStringLiteral("Código de barras %1 vazio").arg(QLatin1String(nome))));
    if (!std::all_of(codigo.begin(), codigo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        RecusarNaoDigitos(nome, TextoDoConteudo(codigo));
    return codigo;
}

void TKvPosPrinterBase::RecusarCodigosNumericosDobrados(const QString& texto,
                                                        const QByteArray& dobrado) const {
    // Only the page without one folds characters into others, digits among them; the tags
    // are read only in a text that has such characters and a numeric barcode's tag.
    if (NumeroPaginaCodigo(PaginaDeCodigo) != 0 || !TemTagNumerica(dobrado) ||
        std::none_of(texto.cbegin(), texto.cend(), ForaDoAscii))
        return;
    tagProcessor_.PercorrerBlocos(
        dobrado, [&](const TKvTag& bloco, qsizetype inicio, qsizetype fim) {
            const SimbologiaNumerica* numerica =
                AcharSimbologiaNumerica(QString::fromLatin1(bloco.Nome()));
            if (numerica == nullptr)
                return;
            const QString escrito = TrechoAntesDaDobra(texto, dobrado, inicio, fim);
            if (std::any_of(escrito.cbegin(), escrito.cend(), ForaDoAscii))
                RecusarNaoDigitos(numerica->nome, escrito);
        });
}

QByteArray TKvPosPrinterBase::AjustarCodBarras(const QByteArray& ABarCode,
                                               const QString& ABarCodeTag) const {
    static const QByteArray digitos = "0123456789";
    static const QByteArray letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString tag = ABarCodeTag.toLower();
    if (const SimbologiaNumerica* numerica = AcharSimbologiaNumerica(tag)) {
        QByteArray codigo = DigitosDoCodigo(ABarCode, numerica->nome);
        if (numerica->dados > 0)
            return DigitosComVerificador(codigo, numerica->dados, numerica->nome);
        if (tag == u"<inter>" && codigo.size() % 2 != 0)
            codigo.prepend('0');
        return codigo;
    }
    QByteArray codigo;
    if (tag == u"<code39>") {
        codigo = ApenasDe(ABarCode, " $%*+-./" + digitos + letras);
    } else if (tag == u"<code93>") {
        for (char c : ABarCode)
            if (static_cast<unsigned char>(c) < 128)
                codigo.append(c);
    } else if (tag == u"<codabar>") {
        codigo = ApenasDe(ABarCode, "$+-./:ABCDabcd" + digitos);
    } else {
        codigo = ABarCode;
    }
    // Never cut: a code cut to fit would print as another, valid-looking code. The model's
    // command refuses what its count cannot hold.
    return codigo;
}
