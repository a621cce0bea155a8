#include "app/u_Guarda.h"

#include "app/u_Programa.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"
#include "posprinter/kvexception.h"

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

void MostraExcecao(const std::exception& erro) {
    const auto* nossa = dynamic_cast<const Exception*>(&erro);
    const QString texto = nossa ? nossa->message() : QString::fromUtf8(erro.what());
    interaction().showMessage(MessageKind::Error, TituloAplicacao(), texto);
}
