// The handlers wired to the shared datasets: every change to a remote row is applied by the
// dataset's after-post handler; the user rows get their defaults, their key and the refusal
// of deletion; the CRM summary its done percentage.
#include "app/data/u_DM.h"

#include "app/library/u_BibliotecaSistema.h"
#include "posprinter/util/kvexception.h"

#include <cmath>

const QStringList& FlagsDeDireito() {
    static const QStringList flags = {QStringLiteral("CRM"),
                                      QStringLiteral("PEDIDOS"),
                                      QStringLiteral("PED_FINANCEIRO"),
                                      QStringLiteral("PED_SEPARACAO"),
                                      QStringLiteral("PED_FATURAMENTO"),
                                      QStringLiteral("PED_EXPEDICAO"),
                                      QStringLiteral("PED_FINALIZAR"),
                                      QStringLiteral("USUARIOS")};
    return flags;
}

double PercentualRealizado(qint64 realizado, qint64 total) {
    if (realizado <= 0 || total <= 0)
        return 0;
    // Four decimal places, a tie going to the even digit (the default rounding mode).
    const double percentual = double(realizado) / double(total) * 100;
    return std::nearbyint(percentual * 10000) / 10000;
}

// --- users ---------------------------------------------------------------------------

void TDM::qryUsuariosAfterInsert(RemoteDataSet& DataSet) {
    // A new user starts with every right.
    for (const QString& flag : FlagsDeDireito())
        DataSet.fieldByName(flag).setAsString(QStringLiteral("S"));
    DataSet.fieldByName(QStringLiteral("INATIVO")).setAsString(QStringLiteral("N"));
}

void TDM::qryUsuariosBeforePost(RemoteDataSet& DataSet) {
    ObtemID(QStringLiteral("KV_USUARIOS"), QStringLiteral("IDUSUARIO"),
            QStringLiteral("GEN_KV_USUARIOS_ID"), DataSet, false);
}

void TDM::qryUsuariosAfterPost(RemoteDataSet& DataSet) {
    SalvarRegistro(DataSet, false);
    if (!qryLogin.active())
        return;
    // A change to the logged-in user's own row counts at once. The row is read back by the
    // name and password it has now, so renaming oneself or changing one's password does not
    // log one out (an inactivated row is still not found).
    const QString id = QStringLiteral("IDUSUARIO");
    if (UsuarioLogado() &&
        qryLogin.fieldByName(id).asInteger() == DataSet.fieldByName(id).asInteger()) {
        for (const char* coluna : {"NOME", "SENHA"}) {
            const QString nome = QString::fromLatin1(coluna);
            qryLogin.paramByName(nome).setAsString(DataSet.fieldByName(nome).asString());
        }
    }
    qryLogin.refresh();
}

void TDM::qryUsuariosBeforeDelete(RemoteDataSet& DataSet) {
    ExibeMsgErro(QStringLiteral("Erro"),
                 QStringLiteral("Não é permitido excluir. INATIVE O REGISTRO!"));
    DataSet.cancel();
    throw EAbort();
}

// --- CRM -----------------------------------------------------------------------------

void TDM::qryCRM_ResumoCalcFields(RemoteDataSet& DataSet) {
    DataSet.fieldByName(QStringLiteral("PERC_REALIZADO"))
        .setAsFloat(
            PercentualRealizado(DataSet.fieldByName(QStringLiteral("TOTAL REALIZADO")).asLargeInt(),
                                DataSet.fieldByName(QStringLiteral("TOTAL GERAL")).asLargeInt()));
}

// --- orders --------------------------------------------------------------------------

void TDM::qryCADORCAfterPost(RemoteDataSet& DataSet) {
    SalvarRegistro(DataSet, true);
    // The status the client holds: an order still at "Pedido Separado" is being invoiced.
    if (DataSet.fieldByName(QStringLiteral("KV_STATUS")).asInteger() == 2 &&
        Questionar(QStringLiteral("Nota Fiscal"), QStringLiteral("Deseja carregar a nota fiscal?")))
        CarregaXMLPedido();
}

void TDM::qryKV_MOVORCAfterPost(RemoteDataSet& DataSet) {
    SalvarRegistro(DataSet, false);
}

void TDM::qryListaMovOrcAfterPost(RemoteDataSet& DataSet) {
    SalvarRegistro(DataSet, false);
}

void TDM::qryXML_CADORCAfterPost(RemoteDataSet& DataSet) {
    SalvarRegistro(DataSet, true);
}
