#include "nfe/danfe/kvdanfe_report.h"

#include "posprinter/util/kvutil_decimal.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_pasta.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The folder part of a path (through its last separator) and the name after it. Both "/" and
// "\" separate, so names written on the Windows installations split the same way.
qsizetype UltimoSeparador(const QString& caminho) {
    return qMax(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
}

QString PastaDe(const QString& caminho) {
    return caminho.left(UltimoSeparador(caminho) + 1);
}

QString NomeDe(const QString& caminho) {
    return caminho.mid(UltimoSeparador(caminho) + 1);
}

// How many decimals the value has, written without trailing zeros: 55.7455 has 4, 10.5 has 1.
int DecimaisDoValor(const TDecimal& valor) {
    return std::max(0, int(valor.digitos.size()) - valor.expoente);
}

// A number written as the XML writes one (an optional sign, digits and one "." or ","), by its
// digits; none for anything else.
std::optional<TDecimal> DecimalDoTexto(QStringView texto) {
    TDecimal d;
    if (texto.startsWith(u'-') || texto.startsWith(u'+')) {
        d.negativo = texto.front() == u'-';
        texto = texto.sliced(1);
    }
    int inteiros = -1;
    for (QChar c : texto) {
        if ((c == u'.' || c == u',') && inteiros < 0)
            inteiros = int(d.digitos.size());
        else if (c >= u'0' && c <= u'9')
            d.digitos.push_back(char(c.unicode()));
        else
            return std::nullopt;
    }
    if (d.digitos.empty())
        return std::nullopt;
    d.expoente = inteiros < 0 ? int(d.digitos.size()) : inteiros;
    const std::size_t primeiro = std::min(d.digitos.find_first_not_of('0'), d.digitos.size());
    d.digitos.erase(0, primeiro);
    d.expoente -= int(primeiro);
    while (!d.digitos.empty() && d.digitos.back() == '0')
        d.digitos.pop_back();
    if (d.zero())
        d.expoente = 0;
    return d;
}

// The value by its digits: those of the text the XML wrote it with, when that text is the
// value (a value changed in code no longer is), else those of the double.
TDecimal DigitosDoValor(double valor, const QString& escrito) {
    if (!escrito.isEmpty()) {
        if (const std::optional<TDecimal> d = DecimalDoTexto(escrito);
            d && DecimalParaDouble(*d) == valor)
            return *d;
    }
    return DecimalDe(valor);
}

// A number mask that writes at least `decimais` decimals: the mask's own when it has as many,
// else its decimals completed with zeros.
QString MascaraComDecimais(const QString& mascara, int decimais) {
    const qsizetype ponto = mascara.indexOf(u'.');
    const qsizetype tem = ponto < 0 ? 0 : mascara.size() - ponto - 1;
    if (tem >= decimais)
        return mascara;
    return (ponto < 0 ? mascara + u'.' : mascara) + QString(decimais - tem, u'0');
}

bool TemExtensao(const QString& caminho) {
    const QString nome = NomeDe(caminho);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto >= 0 && ponto < nome.size() - 1;
}

} // namespace

QString SistemaPadraoDANFE() {
    return QStringLiteral("Zarazorede - Componentes NF-e");
}

// ---- TCasasDecimais ----

TCasasDecimais::TCasasDecimais(QObject* AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("CasasDecimais"));
}

void TCasasDecimais::SetqCom(int Value) {
    FqCom = qBound(0, Value, 4);
}

void TCasasDecimais::SetvUnCom(int Value) {
    FvUnCom = qBound(0, Value, 10);
}

// ---- TExpandeLogoMarcaConfig ----

TExpandeLogoMarcaConfig::TExpandeLogoMarcaConfig(QObject* AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("ExpandeLogoMarcaConfig"));
}

// ---- TKvDFeReport ----

TKvDFeReport::TKvDFeReport(QObject* AOwner)
    : QObject(AOwner), Sistema(SistemaPadraoDANFE()),
      FExpandeLogoMarcaConfig(new TExpandeLogoMarcaConfig(this)),
      FCasasDecimais(new TCasasDecimais(this)) {}

TKvDFeReport::~TKvDFeReport() = default;

void TKvDFeReport::SetNumCopias(int Value) {
    if (Value >= 0)
        FNumCopias = Value;
}

QString TKvDFeReport::PathPDF() const {
    QString pasta = FPathPDF.trimmed();
    if (pasta.isEmpty())
        pasta = PastaDoPrograma() + QStringLiteral("pdf/");
    if (UsaSeparadorPathPDF)
        pasta = SepararPathPDF(pasta);
    return PastaComBarra(pasta);
}

void TKvDFeReport::SetPathPDF(const QString& Value) {
    if (Value == FPathPDF)
        return;
    QString pasta = Value.trimmed();
    if (TemExtensao(pasta)) {
        SetNomeDocumento(NomeDe(pasta));
        pasta = PastaDe(pasta);
    }
    if (!pasta.isEmpty())
        FPathPDF = PastaComBarra(pasta);
}

void TKvDFeReport::SetNomeDocumento(const QString& Value) {
    if (Value == FNomeDocumento)
        return;
    QString nome = Value.trimmed();
    const QString pasta = PastaDe(nome);
    if (!pasta.isEmpty()) {
        FPathPDF = PastaComBarra(pasta);
        nome = NomeDe(nome);
    }
    if (nome.isEmpty())
        return;
    if (!TemExtensao(nome))
        nome += QStringLiteral(".pdf");
    FNomeDocumento = nome;
}

QString TKvDFeReport::SepararPathPDF(const QString& aPath) const {
    return aPath;
}

QString TKvDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
    double inteira = 0;
    const double fracao = std::modf(dValor, &inteira);
    if (!(fracao > 0) && !dForcarDecimais)
        return FormatarNumeroGeral(dValor, FormatoRegionalAtual());
    return FormatarSemPerderDecimais(DecimalDe(dValor), FCasasDecimais->MaskqCom,
                                     FCasasDecimais->qCom(), kMaxDecimaisQuantidade);
}

QString TKvDFeReport::FormatarValorUnitario(double dValor) const {
    return FormatarValorUnitario(dValor, QString());
}

QString TKvDFeReport::FormatarValorUnitario(double dValor, const QString& escrito) const {
    return FormatarSemPerderDecimais(DigitosDoValor(dValor, escrito), FCasasDecimais->MaskvUnCom,
                                     FCasasDecimais->vUnCom(), kMaxDecimaisValorUnitario);
}

// The setting's decimals, or more where the value has them (a unit price of 55,7455 printed
// as 55,75 no longer gives the item's total): the DANFE never rounds away what the XML says.
// The decimals are counted on the value's decimal digits, never on a binary double's.
QString TKvDFeReport::FormatarSemPerderDecimais(const TDecimal& valor, const QString& mascara,
                                                int casas, int maximo) const {
    // Digits past the most the XML carries are rounded away before they are counted.
    TDecimal arredondado = valor;
    ArredondarDecimal(arredondado, maximo);
    const int decimais = DecimaisDoValor(arredondado);
    if (FCasasDecimais->Formato == tdetMascara)
        return FormatarNumeroBrasil(valor, MascaraComDecimais(mascara, decimais));
    return FormatarNumeroBrasil(valor, MascaraDecimais(qMax(casas, decimais)));
}
