// The orders screen's postal tracking: one request per code, its status line stored in the
// order row.
#include "app/data/u_Correios.h"
#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/screens/u_frmORC.h"
#include "posprinter/util/kvutil_erros.h"

namespace {

const QString kNaoLocalizado = QStringLiteral("Objeto nao localizado");

void AvisaFalhaRastreio(const Exception& erro) {
    DM->Alerta(QStringLiteral("Erro"),
               QStringLiteral("Erro ao rastrear objeto : ") + erro.message());
}

} // namespace

std::optional<QString> TfrmORC::ConsultaObjetoCorreios(const QString& objeto) {
    try {
        return LeStatusCorreios(objeto);
    } catch (const Exception& erro) {
        AvisaFalhaRastreio(erro);
        return std::nullopt;
    }
}

std::optional<QString> TfrmORC::LeStatusCorreios(const QString& objeto) {
    DM->ExibeStatus(QStringLiteral("Rastreando ") + objeto);
    QString resposta;
    try {
        resposta = ConsultaCorreios(ConfiguracaoCorreiosAtual(), objeto);
    } catch (...) {
        DM->EscondeStatus();
        throw;
    }
    std::optional<QString> status;
    if (ObjetoNaoEncontrado(resposta)) {
        status = kNaoLocalizado;
    } else {
        // An answer that is not the service's JSON says nothing about the object.
        try {
            status = LinhaStatusCorreios(resposta);
        } catch (const ERespostaCorreios&) {
        } catch (const EConvertError&) {
        }
    }
    DM->EscondeStatus();
    return status;
}

QString TfrmORC::RastreiaObjetoCorreios(const QString& objeto) {
    return ConsultaObjetoCorreios(objeto).value_or(QString());
}

void TfrmORC::RastrearObjetosCorreios() {
    RemoteDataSet& pedidos = DM->qryCADORC;
    if (!pedidos.active())
        return;
    for (pedidos.first(); !pedidos.eof(); pedidos.next()) {
        const QString objeto = pedidos.fieldByName(QStringLiteral("KV_RASTREIO")).asString();
        if (objeto.isEmpty())
            continue;
        std::optional<QString> status;
        try {
            status = LeStatusCorreios(objeto);
        } catch (const Exception& erro) {
            // The service cannot be reached (or refuses us): every other order would fail
            // the same way. Told once; every order keeps its last known status.
            AvisaFalhaRastreio(erro);
            return;
        }
        if (!status)
            continue;
        pedidos.edit();
        Field& campo = pedidos.fieldByName(QStringLiteral("KV_CORREIOS_STATUS"));
        campo.setAsString(status->left(campo.size()));
        // The after-post handler saves the row; a failed save ends the loop.
        pedidos.post();
    }
}

TDateTime TfrmORC::JSONDate_To_Datetime(const QString& JSONDate) {
    return LeDataJSON(JSONDate);
}
