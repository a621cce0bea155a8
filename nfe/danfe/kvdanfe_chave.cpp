#include "nfe/danfe/kvdanfe_chave.h"

#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_configuracoes.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvnfe_model.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_masks.h"
#include "posprinter/util/kvutil_preenchimento.h"
#include "posprinter/util/kvutil_testes.h"

#include <algorithm>

namespace {

const QString kPesos = QStringLiteral("43298765432987654329876543298765432");

// Every field has its width in digits whatever the note holds (a municipality code of 0, a
// document written with its mask), so the data is always 36 digits and its barcode encodes
// the very digits printed under it.
QString Digitos(const QString& texto, int largura) {
    return CompletarZeros(SomenteDigitos(texto), largura);
}

QString CodigoUF(const TNFe& nfe) {
    if (nfe.Dest.EnderDest.UF == QLatin1String("EX"))
        return QStringLiteral("99");
    const TEnderecoNFe& endereco = nfe.Ide.tpNF == tnSaida
                                       ? static_cast<const TEnderecoNFe&>(nfe.Dest.EnderDest)
                                       : nfe.Emit.EnderEmit;
    // A municipality code missing from the note leaves the state to say its code.
    if (endereco.cMun == 0)
        return Digitos(QString::number(CodigoDaUF(endereco.UF)), 2);
    return Digitos(QString::number(endereco.cMun).left(2), 2);
}

QString CodigoEmissao(TpcnTipoEmissao tpEmis) {
    switch (tpEmis) {
    case teContingencia:
    case teFSDA:
    case teSVCAN:
    case teSVCRS:
        return CodigoDoValor(tpEmis);
    default:
        return QStringLiteral("0");
    }
}

// The total in cents, a half cent going to the even cent.
qint64 CentavosPar(Currency valor) {
    const qint64 raw = valor.raw();
    qint64 centavos = raw / 100;
    const qint64 resto = raw % 100;
    if (resto > 50 || (resto == 50 && centavos % 2 != 0))
        ++centavos;
    else if (resto < -50 || (resto == -50 && centavos % 2 != 0))
        --centavos;
    return centavos;
}

} // namespace

QString GerarChaveContingencia(const TNFe& FNFe) {
    const bool exterior = FNFe.Dest.EnderDest.UF == QLatin1String("EX");
    // The contingency data are digits only, and no rule of the layout writes the letters of
    // an alphanumeric CNPJ as digits there: its digits alone would name another recipient.
    if (!exterior && std::any_of(FNFe.Dest.CNPJCPF.begin(), FNFe.Dest.CNPJCPF.end(), EhLetra))
        throw EKvNFeException(
            QStringLiteral("Os dados de contingência do DANFE não podem ser gerados para o "
                           "destinatário de CNPJ alfanumérico %1: o DANFE não foi impresso.")
                .arg(FormatarDocumento(FNFe.Dest.CNPJCPF)));
    const TICMSTot& tot = FNFe.Total.ICMSTot;
    QString chave = CodigoUF(FNFe);
    chave += CodigoEmissao(FNFe.Ide.tpEmis);
    chave += exterior ? QString(14, u'0') : Digitos(FNFe.Dest.CNPJCPF, 14);
    chave += Digitos(ZerosAEsquerda(CentavosPar(tot.vNF), 14), 14);
    chave += tot.vICMS != Currency() ? u'1' : u'2';
    chave += tot.vST != Currency() ? u'1' : u'2';
    chave += InteiroComZeros(DecodificarDataHora(FNFe.Ide.dEmi).dia, 2);
    int digito = 0;
    GerarDigitoContingencia(chave, digito);
    return chave + QString::number(digito);
}

bool GerarDigitoContingencia(const QString& texto, int& digito) {
    const QString digitos = SomenteDigitos(texto);
    digito = 0;
    if (digitos.size() < kPesos.size())
        return false;
    int soma = 0;
    for (qsizetype i = 0; i < kPesos.size(); ++i)
        soma += digitos[i].digitValue() * kPesos[i].digitValue();
    const int resto = soma % 11;
    digito = resto <= 1 ? 0 : 11 - resto;
    return digitos.size() == kPesos.size();
}

namespace {

bool LetraOuDigito(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString LetrasEDigitos(const QString& texto) {
    QString out;
    for (QChar c : texto)
        if (LetraOuDigito(c))
            out += c;
    return out;
}

} // namespace

QString CaracteresDaChave(const QString& texto) {
    // A key starts with its state's code: letters before it are the Id's prefix.
    const QString chave = LetrasEDigitos(texto);
    qsizetype inicio = 0;
    while (inicio < chave.size() && !chave[inicio].isDigit())
        ++inicio;
    return chave.mid(inicio);
}

QString FormatarChaveAcesso(const QString& texto) {
    const QString chave = CaracteresDaChave(texto);
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

QString FormatarDocumento(const QString& texto) {
    const QString escrito = texto.trimmed();
    const QString valor = LetrasEDigitos(escrito);
    if (valor.isEmpty())
        return QString();
    const bool soDigitos = SomenteDigitos(valor) == valor;
    if (soDigitos && (valor.size() == 11 || valor.size() == 14))
        return FormatarCNPJCPF(valor);
    const bool cnpjAlfanumerico =
        valor.size() == 14 && SomenteDigitos(valor.right(2)) == valor.right(2);
    if (cnpjAlfanumerico)
        return AplicarMascara(valor, QStringLiteral("**.***.***/****-**"));
    return escrito;
}

QString ZerosAEsquerda(qint64 valor, int largura) {
    const QString texto = QString::number(valor).rightJustified(largura, u'0');
    return texto.right(largura);
}
