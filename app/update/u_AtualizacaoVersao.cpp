// The data module's version check at start: the server's current version of the module
// against the running executable's, and the update window when the server's is newer.
#include "app/data/u_DM.h"

#include "app/library/u_BibliotecaSistema.h"
#include "app/update/u_frmAtualizacao.h"
#include "platform/widgets/interaction.h"

#include <memory>

namespace {

const QString kModulo = QStringLiteral("RORORUVERE");
const QString kEventoVersoes = QStringLiteral("GetVersoes");

// The parameters of the server event "GetVersoes", as the client events define them.
EventParams parametrosGetVersoes() {
    EventParams parametros;
    parametros.add(QStringLiteral("modulo"), EventParam::Direction::In);
    parametros.add(QStringLiteral("versao"), EventParam::Direction::Out);
    parametros.add(QStringLiteral("link"), EventParam::Direction::Out);
    parametros.add(QStringLiteral("msg"), EventParam::Direction::Out);
    return parametros;
}

} // namespace

void TDM::VerificaVersao(const QString& modulo, QString& versao, QString& link, QString& msg) {
    versao.clear();
    link.clear();
    msg.clear();
    EventParams parametros = parametrosGetVersoes();
    parametros.byName(QStringLiteral("modulo")).value = modulo;
    // Server events go through the client pooler: the data connection's settings, but not its
    // state, which the status bar follows. The service's own error text means no version; a
    // server that cannot be reached is a failure of the call itself and is raised.
    RemoteConnection pooler = DwConexao;
    pooler.setStatusHandler({});
    const QString erro = pooler.sendEvent(kEventoVersoes, parametros);
    if (erro.contains(QLatin1String("Socket")))
        throw ERemote(erro);
    if (!erro.isEmpty())
        return;
    versao = parametros.byName(QStringLiteral("versao")).value.toString();
    link = parametros.byName(QStringLiteral("link")).value.toString();
    msg = parametros.byName(QStringLiteral("msg")).value.toString();
}

void TDM::AtualizaSistema() {
    const QString versaoLocal = VersaoArquivo(ArquivoDoPrograma());
    QString versao, link, msg;
    VerificaVersao(kModulo, versao, link, msg);
    // Only a newer version is offered: an older one, or the same one written otherwise
    // ("1.0.0" for 1.0.0.0), would come back at every start.
    if (ComparaVersoes(versao, versaoLocal).value_or(0) <= 0)
        return;
    auto janela = std::make_unique<TfrmAtualizacao>();
    frmAtualizacao = janela.get();
    janela->linkDownload = link;
    janela->versaoRemota = versao;
    janela->panelBarra()->setTitle(QStringLiteral("Versão Atual : ") + versaoLocal +
                                   QStringLiteral(" Remota : ") + versao);
    interaction().execDialog(*janela);
}
