#include "app/library/u_Guarda.h"

#include "app/library/u_BibliotecaSistema.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"
#include "posprinter/util/kvexception.h"

void ExecutaGuardado(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const EAbort&) {
        // The handler has shown its message already.
    } catch (const EProcessoEncerrado&) {
        // Only the tests' interaction service returns from ending the process: let the test
        // see it.
        throw;
    } catch (const std::exception& erro) {
        MostraExcecao(erro);
    }
}

QString MensagemDe(const std::exception& erro) {
    const auto* nossa = dynamic_cast<const Exception*>(&erro);
    return nossa ? nossa->message() : QString::fromUtf8(erro.what());
}

void MostraExcecao(const std::exception& erro) {
    interaction().showMessage(MessageKind::Error, TituloAplicacao(), MensagemDe(erro));
}
