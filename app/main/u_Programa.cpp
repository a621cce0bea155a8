#include "app/main/u_Programa.h"

#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Guarda.h"
#include "app/main/u_frmPrincipal.h"
#include "app/main/u_frmSplash.h"
#include "platform/report/rpfonts.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QApplication>

TfrmPrincipal* IniciaPrograma() {
    QApplication::setApplicationName(TituloAplicacao());
    // The splash is drawn in Tahoma too, like the screens after it.
    registerScreenFonts();
    frmSplash = new TfrmSplash;
    frmSplash->show();
    frmSplash->DefineStatus(QStringLiteral("Criando Tela Principal"));
    TfrmPrincipal* principal = nullptr;
    try {
        principal = new TfrmPrincipal;
    } catch (...) {
        delete frmSplash;
        throw;
    }
    principal->EscrevePainel(TfrmPrincipal::pnVersao, frmSplash->lblVersao->text());
    principal->setWindowTitle(principal->windowTitle() + QStringLiteral("  |  ") +
                              frmSplash->lblCompilacao->text());
    delete frmSplash; // clears its global
    principal->showMaximized();
    return principal;
}

int ExecutaPrograma() {
    int resultado = 1;
    ExecutaGuardado([&] {
        IniciaPrograma()->FormShow();
        resultado = QApplication::exec();
    });
    return resultado;
}
