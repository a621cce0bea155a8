/*
 * Keeps the registered main window in a file-local pointer; the functions return null or do
 * nothing while none is registered.
 */
#include "app/library/u_JanelaPrincipal.h"

namespace {

TJanelaPrincipal* janelaPrincipal = nullptr;

} // namespace

TJanelaPrincipal* JanelaPrincipal() {
    return janelaPrincipal;
}

void DefineJanelaPrincipal(TJanelaPrincipal* janela) {
    janelaPrincipal = janela;
}

QWidget* WidgetPrincipal() {
    return janelaPrincipal ? janelaPrincipal->Janela() : nullptr;
}

void EscrevePainelPrincipal(int painel, const QString& texto) {
    if (janelaPrincipal)
        janelaPrincipal->EscrevePainel(painel, texto);
}
