#include "posprinter/models/kvposprinter_base.h"

#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_preenchimento.h"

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

int TKvPosPrinterBase::Colunas() const {
    if (FonteStatus.Contem(ftCondensado))
        return ColunasFonteCondensada();
    if (FonteStatus.Contem(ftExpandido))
        return ColunasFonteExpandida();
    return ColunasFonteNormal;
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

QByteArray ApenasDigitos(const QByteArray& codigo) {
    QByteArray digitos;
    for (char c : codigo)
        if (c >= '0' && c <= '9')
            digitos.append(c);
    return digitos;
}

QByteArray ApenasDe(const QByteArray& codigo, const QByteArray& permitidos) {
    QByteArray filtrado;
    for (char c : codigo)
        if (permitidos.contains(c))
            filtrado.append(c);
    return filtrado;
}

// Digits only, padded on the left with "0" to the width or cut to it.
QByteArray DigitosNaLargura(const QByteArray& codigo, qsizetype largura) {
    return CompletarEsquerdaBytes(ApenasDigitos(codigo), largura, '0');
}

} // namespace

QByteArray TKvPosPrinterBase::AjustarCodBarras(const QByteArray& ABarCode,
                                               const QString& ABarCodeTag) const {
    static const QByteArray digitos = "0123456789";
    static const QByteArray letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString tag = ABarCodeTag.toLower();
    QByteArray codigo;
    if (tag == u"<upca>") {
        codigo = DigitosNaLargura(ABarCode, 11);
    } else if (tag == u"<ean13>") {
        codigo = DigitosNaLargura(ABarCode, 12);
    } else if (tag == u"<ean8>") {
        codigo = DigitosNaLargura(ABarCode, 7);
    } else if (tag == u"<upce>" || tag == u"<code128c>" || tag == u"<std>" || tag == u"<code11>" ||
               tag == u"<msi>") {
        codigo = ApenasDigitos(ABarCode);
    } else if (tag == u"<code39>") {
        codigo = ApenasDe(ABarCode, " $%*+-./" + digitos + letras);
    } else if (tag == u"<code93>") {
        for (char c : ABarCode)
            if (static_cast<unsigned char>(c) < 128)
                codigo.append(c);
    } else if (tag == u"<inter>") {
        codigo = ApenasDigitos(ABarCode);
        if (codigo.size() % 2 != 0)
            codigo.prepend('0');
    } else if (tag == u"<codabar>") {
        codigo = ApenasDe(ABarCode, "$+-./:ABCDabcd" + digitos);
    } else {
        codigo = ABarCode;
    }
    // Never cut: a code cut to fit would print as another, valid-looking code. The model's
    // command refuses what its count cannot hold.
    return codigo;
}
