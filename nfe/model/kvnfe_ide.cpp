#include "nfe/model/kvnfe_ide.h"

#include "posprinter/util/kvutil_numero.h"

QString TInfNFe::VersaoStr() const {
    // Two decimals with "." whatever the machine: 4 gives "4.00", 3.1 gives "3.10".
    return QStringLiteral("versao=\"%1\"")
        .arg(NumeroParaTexto(Versao(), u'.', QStringLiteral("#0.00")));
}
