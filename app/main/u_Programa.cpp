#include "app/main/u_Programa.h"

#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_Guarda.h"
#include "app/main/u_frmPrincipal.h"
#include "app/main/u_frmSplash.h"
#include "platform/report/rpfonts.h"
#include "platform/widgets/interaction.h"
#include "platform/widgets/scriptedinteraction.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <future>

namespace {

// Every start-up step up to the message loop; the main window is not on screen yet.
TfrmPrincipal* CriaPrograma() {
    QApplication::setApplicationName(TituloAplicacao());
    // Qt reads the machine's whole font list the first time a font is looked up, several
    // milliseconds; a thread of its own reads it, and adds the program's screen font, while
    // the splash's widgets are made, which look up no font before they are shown.
    auto listaDeFontes = std::async(std::launch::async, [] {
        waitForFontConfiguration();
        QFontDatabase::families();
        addScreenFontFiles();
    });
    frmSplash = new TfrmSplash;
    listaDeFontes.get();
    // The splash is drawn in Tahoma too, like the screens after it.
    registerScreenFonts();
    // Qt looks a family's fallback fonts up once for the whole program, going through the
    // machine's font list: a thread does it for the splash's two fonts while its window is
    // created.
    auto substitutas = std::async(std::launch::async, [] {
        QFontMetrics(QApplication::font()).height();
        QFontMetrics(TfrmSplash::FonteProduto()).height();
    });
    frmSplash->show();
    substitutas.get();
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
    return principal;
}

} // namespace

TfrmPrincipal* IniciaPrograma() {
    TfrmPrincipal* principal = CriaPrograma();
    principal->showMaximized();
    return principal;
}

int ExecutaPrograma() {
    int resultado = 1;
    ExecutaGuardado([&] {
        TfrmPrincipal* principal = CriaPrograma();
        // The login is modal inside the main window's first show, before the window itself
        // comes on screen: the user types at once, and a refused login ends the program
        // without a main window ever drawn.
        principal->FormShow();
        principal->showMaximized();
        resultado = QApplication::exec();
    });
    return resultado;
}
