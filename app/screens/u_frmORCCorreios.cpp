// The orders screen's postal tracking: one request per code, its status line stored in the
// order row. A run belongs to the orders listed when it started; a change of status or the
// screen's close gives it up (what it stored stays) and happens once the run has let go.
#include "app/data/u_Correios.h"
#include "app/data/u_DM.h"
#include "app/library/u_Guarda.h"
#include "app/screens/u_frmORC.h"
#include "platform/data/kvremotewait.h"
#include "posprinter/util/kvutil_erros.h"

namespace {

const QString kNaoLocalizado = QStringLiteral("Objeto nao localizado");

// The characters the order's column for the status line holds.
int TamanhoStatusCorreios() {
    return DM->qryCADORC.fieldByName(QStringLiteral("KV_CORREIOS_STATUS")).size();
}

void AvisaFalhaRastreio(const Exception& erro) {
    DM->Alerta(QStringLiteral("Erro"),
               QStringLiteral("Erro ao rastrear objeto : ") + erro.message());
}

} // namespace

std::optional<QString> TfrmORC::ConsultaObjetoCorreios(const QString& objeto) {
    try {
        return LeStatusCorreios(objeto, nullptr);
    } catch (const EAbort&) {
        throw; // given up: nothing to tell
    } catch (const Exception& erro) {
        AvisaFalhaRastreio(erro);
        return std::nullopt;
    }
}

std::optional<QString> TfrmORC::LeStatusCorreios(const QString& objeto,
                                                 const std::shared_ptr<HttpCancel>& desistencia) {
    DM->ExibeStatus(QStringLiteral("Rastreando ") + objeto);
    QString resposta;
    try {
        // Showing the status lets waiting events through: one of them may have given the run
        // up.
        if (desistencia && desistencia->cancelled())
            throw ERemoteGivenUp();
        resposta = ConsultaCorreios(ConfiguracaoCorreiosAtual(), objeto, desistencia);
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
            status = LinhaStatusCorreios(resposta, TamanhoStatusCorreios());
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

QList<TfrmORC::ObjetoRastreado> TfrmORC::ObjetosListados() const {
    const RemoteDataSet& pedidos = DM->qryCADORC;
    const int loja = pedidos.fieldByName(QStringLiteral("LOJA")).index();
    const int id = pedidos.fieldByName(QStringLiteral("ID")).index();
    const int rastreio = pedidos.fieldByName(QStringLiteral("KV_RASTREIO")).index();
    QList<ObjetoRastreado> objetos;
    for (int linha = 0; linha < pedidos.recordCount(); ++linha) {
        const QString codigo = pedidos.valueAt(linha, rastreio).toString();
        if (!codigo.isEmpty())
            objetos.append(
                {{pedidos.valueAt(linha, loja).toString(), pedidos.valueAt(linha, id).toInt()},
                 codigo});
    }
    return objetos;
}

void TfrmORC::RastrearObjetosCorreios() {
    // A click that reached the button during a run starts no other.
    if (corrida_ || !DM->qryCADORC.active())
        return;
    CorridaRastreio corrida;
    corrida.objetos = ObjetosListados();
    corrida_ = &corrida;
    std::exception_ptr falha;
    try {
        RastreiaCorrida(corrida);
    } catch (...) {
        // Given up by a change of status or the close, the run ends quietly and they follow;
        // anything else goes on to the handler's guard ("Cancelar" as a silent abort).
        if (!corrida.desistida)
            falha = std::current_exception();
    }
    corrida_ = nullptr;
    if (falha)
        std::rethrow_exception(falha);
    if (corrida.depois)
        corrida.depois();
}

void TfrmORC::RastreiaCorrida(const CorridaRastreio& corrida) {
    for (const ObjetoRastreado& objeto : corrida.objetos) {
        std::optional<QString> status;
        try {
            status = LeStatusCorreios(objeto.codigo, corrida.desistencia);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& erro) {
            // The service cannot be reached (or refuses us): every other order would fail
            // the same way. Told once; every order keeps its last known status.
            AvisaFalhaRastreio(erro);
            return;
        }
        if (corrida.desistida)
            return;
        if (status)
            GravaStatusCorreios(objeto.pedido, *status);
        if (corrida.desistida)
            return;
    }
}

void TfrmORC::GravaStatusCorreios(const ChavePedido& pedido, const QString& status) {
    if (!VaiParaPedido(pedido))
        return;
    RemoteDataSet& pedidos = DM->qryCADORC;
    pedidos.edit();
    // The line was made to fit the column (LinhaStatusCorreios), its time whole.
    pedidos.fieldByName(QStringLiteral("KV_CORREIOS_STATUS")).setAsString(status);
    // The after-post handler saves the row; a failed save ends the run.
    pedidos.post();
}

bool TfrmORC::DesisteDoRastreio(std::function<void()> depois) {
    if (!corrida_)
        return false;
    corrida_->desistida = true;
    corrida_->depois = std::move(depois);
    corrida_->desistencia->cancel();
    return true;
}

TDateTime TfrmORC::JSONDate_To_Datetime(const QString& JSONDate) {
    return LeDataJSON(JSONDate);
}
