#pragma once
// The main window as the layers under it see it: its status-bar panels, the screen the user
// works in and the window itself, over which reports and status windows are placed. The main
// window registers itself on creation; without one (before it exists, in tests that run
// without it) every call below does nothing.
#include <QString>

class QWidget;

class TJanelaPrincipal {
public:
    // Status-bar panels, in their order.
    enum Painel { pnOperador, pnServidor, pnStatus, pnVersao, pnRegistro, pnQuantidade };

    virtual void EscrevePainel(int painel, const QString& texto) = 0;
    // Closes the screen the user is working in.
    virtual void FechaTelaAtiva() = 0;
    virtual QWidget* Janela() = 0;

protected:
    ~TJanelaPrincipal() = default;
};

// The registered main window, or none.
TJanelaPrincipal* JanelaPrincipal();
void DefineJanelaPrincipal(TJanelaPrincipal* janela);

// The main window's widget, or none.
QWidget* WidgetPrincipal();

// Writes a status-bar panel of the main window when there is one.
void EscrevePainelPrincipal(int painel, const QString& texto);
