#include "nfe/danfe/kvdanfe_report.h"

#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_pasta.h"

#include <cmath>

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

// How many decimals the value really has, up to `maximo`: 55.7455 has 4, 10.5 has 1.
int DecimaisDoValor(double valor, int maximo) {
    const QString texto = QString::number(std::abs(valor), 'f', maximo);
    const qsizetype ponto = texto.indexOf(u'.');
    if (ponto < 0)
        return 0;
    qsizetype fim = texto.size();
    while (fim > ponto + 1 && texto[fim - 1] == u'0')
        --fim;
    return int(fim - ponto - 1);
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
    return FormatarSemPerderDecimais(dValor, FCasasDecimais->MaskqCom, FCasasDecimais->qCom(),
                                     kMaxDecimaisQuantidade);
}

QString TKvDFeReport::FormatarValorUnitario(double dValor) const {
    return FormatarSemPerderDecimais(dValor, FCasasDecimais->MaskvUnCom, FCasasDecimais->vUnCom(),
                                     kMaxDecimaisValorUnitario);
}

// The setting's decimals, or more where the value has them (a unit price of 55,7455 printed
// as 55,75 no longer gives the item's total): the DANFE never rounds away what the XML says.
QString TKvDFeReport::FormatarSemPerderDecimais(double dValor, const QString& mascara, int casas,
                                                int maximo) const {
    const int decimais = DecimaisDoValor(dValor, maximo);
    if (FCasasDecimais->Formato == tdetMascara)
        return FormatarNumeroBrasil(dValor, MascaraComDecimais(mascara, decimais));
    return FormatarNumeroBrasil(dValor, MascaraDecimais(qMax(casas, decimais)));
}
