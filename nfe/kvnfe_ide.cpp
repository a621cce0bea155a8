#include "nfe/kvnfe_ide.h"

#include <charconv>

namespace {

// The version with two decimals and "." ("#0.00"): 4 gives "4.00", 3.1 gives "3.10".
// TODO: use NumeroParaTexto(versao, '.', "#0.00") of the printing utilities once they land.
QString TextoDaVersao(double versao) {
    char texto[64];
    const auto fim =
        std::to_chars(texto, texto + sizeof texto, versao, std::chars_format::fixed, 2);
    return QString::fromLatin1(texto, fim.ptr - texto);
}

} // namespace

QString TInfNFe::VersaoStr() const {
    const QString versao = versao_ <= 0 ? QStringLiteral("2.00") : TextoDaVersao(versao_);
    return QStringLiteral("versao=\"%1\"").arg(versao);
}
